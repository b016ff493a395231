#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The user settings file and its machine-wide fallback. Same options and format
// as juce::ApplicationProperties, but on Linux the files follow the XDG
// convention: $XDG_CONFIG_HOME (or ~/.config) and $XDG_CONFIG_DIRS (or /etc/xdg),
// under "Corvane Plugins".
//
// Every instance keeps its own copy of the user's file, and other instances (in
// this process or another) write the same file: the copy is read again before it
// is shown, and a save changes one key of what the file holds at that moment.
// Every read and write of the user's file holds the file's lock (lockFileFor), and
// none waits for it longer than fileLockWaitMs: a host's thread must not hang on
// another process that hangs.
class UserSettings
{
public:
    UserSettings();

    static juce::PropertiesFile::Options options();
    static juce::File userFile();
    static juce::File commonFile();

    // The lock file of a settings file, and how long anything here waits for it.
    static juce::File lockFileFor (const juce::File& settingsFile);
    static constexpr int fileLockWaitMs = 2000;

    // Opens both on first use, reading the user's file unless its lock is held by
    // another past the wait; keys the user's copy lacks come from the common file.
    // The copy is only ever written to the file by save().
    juce::PropertySet* getUserSettings();
    juce::PropertiesFile* getCommonSettings();

    // Replaces this instance's copy of the user's file with what the file holds now;
    // keeps the copy when another holds the file past the wait.
    void reload();

    // Writes one key into the user's file (creating its folder), keeping every other key
    // as the file holds it; false when it could not be written, or its lock could not
    // be had, and then nothing is written later either and this instance's copy is
    // left as it was.
    bool save (const juce::String& key, const juce::var& value);

private:
    void readUserFile();
    void takeFrom (juce::PropertiesFile& onDisk);

    std::unique_ptr<juce::PropertiesFile> commonProps;
    std::unique_ptr<juce::PropertySet> userProps;
};

// The four keys and how each is read.
namespace SettingsKeys
{
inline constexpr const char* calibration = "Calibration";
inline constexpr const char* oversampling = "Oversampling";
inline constexpr const char* analog = "Analog";
inline constexpr const char* uiZoom = "UIZoom";
} // namespace SettingsKeys

struct SettingsValues
{
    double calibrationDb = 18.0;
    int oversampling = 2;
    bool analog = true;
    float uiZoom = 1.0f;

    // Out-of-range or unparsable values fall back to the defaults; the zoom is clamped.
    static double readCalibrationDb (const juce::PropertySet&);
    static int readOversampling (const juce::PropertySet&);
    static bool readAnalog (const juce::PropertySet&);
    static float readUiZoom (const juce::PropertySet&);
    static SettingsValues read (const juce::PropertySet&);

    static double validCalibrationDb (double dB) noexcept { return dB >= 16.0 && dB <= 24.0 ? dB : 18.0; }
    static int validOversampling (int factor) noexcept { return factor >= 1 && factor <= 16 ? factor : 2; }
    // Clamped before narrowing, so no double is out of float's range.
    static float validUiZoom (double zoom) noexcept
    {
        if (std::isnan (zoom)) return 1.0f;
        return (float) (zoom < 0.7 ? 0.7 : (zoom > 1.0 ? 1.0 : zoom));
    }
};
