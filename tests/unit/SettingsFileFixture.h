#pragma once

#include "processor/UserSettings.h"

#include <gtest/gtest.h>

// Writes the user's settings file in the test process's own home and removes it after.
class SettingsFile : public ::testing::Test
{
protected:
    void TearDown() override { UserSettings::userFile().getParentDirectory().deleteRecursively(); }

    static void write (const juce::String& xml)
    {
        const auto f = UserSettings::userFile();
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithText (xml));
    }

    static void writeKeys (std::initializer_list<std::pair<const char*, juce::String>> keys)
    {
        juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n");
        for (const auto& [key, value] : keys)
            xml << "  <VALUE name=\"" << key << "\" val=\"" << value << "\"/>\n";
        write (xml + "</PROPERTIES>\n");
    }

    static void writeKey (const char* key, const juce::String& value) { writeKeys ({ { key, value } }); }
};
