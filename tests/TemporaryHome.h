#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Test and benchmark programs never read or write the real user's settings: each
// process gets a home of its own for its lifetime, with the user's and the
// machine-wide settings folders inside it.
class TemporaryHome
{
public:
    explicit TemporaryHome (const juce::String& name)
        : home (juce::File::createTempFile (name))
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_DIRS", home.getChildFile ("etc-xdg").getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome() { home.deleteRecursively(); }

private:
    const juce::File home;
};
