/*
 * A gtest fixture for tests that read or write the settings files. Its tests build
 * PropertiesFile-style XML with properties and put it in the user or common file with write.
 * TearDown deletes both files' directories, so no test sees a file left by another.
 */
#pragma once

#include "processor/UserSettings.h"

#include <gtest/gtest.h>

// Writes the user's (or the machine-wide) settings file in the test process's own
// home and removes both after.
class SettingsFile : public ::testing::Test
{
protected:
    void TearDown() override
    {
        UserSettings::userFile().getParentDirectory().deleteRecursively();
        UserSettings::commonFile().getParentDirectory().deleteRecursively();
    }

    static void write (const juce::String& xml, const juce::File& f = UserSettings::userFile())
    {
        // The folder is created first, since replaceWithText cannot create a file inside a
        // directory that does not exist yet.
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithText (xml));
    }

    static juce::String properties (std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n");
        for (const auto& [key, value] : keys)
            xml << "  <VALUE name=\"" << key << "\" val=\"" << value << "\"/>\n";
        return xml + "</PROPERTIES>\n";
    }

    static void writeKey (const char* key, const juce::String& value) { write (properties ({ { key, value.toRawUTF8() } })); }
};
