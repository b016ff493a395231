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
// Reading and writing the file are serialised by a lock shared by every process.
class UserSettings
{
public:
    UserSettings();

    static juce::PropertiesFile::Options options();
    static juce::File userFile();
    static juce::File commonFile();

    // The lock every reader and writer of the settings files holds, across processes.
    static juce::InterProcessLock& fileLock();

    // Opens both files on first use; keys the user's file lacks come from the common one.
    juce::PropertiesFile* getUserSettings();
    juce::PropertiesFile* getCommonSettings();

    // Replaces this instance's copy of the user's file with what the file holds now.
    void reload();

    // Writes one key into the user's file (creating its folder), keeping every other key
    // as the file holds it; false when it could not be written.
    bool save (const juce::String& key, const juce::var& value);

private:
    void readUserFile();

    std::unique_ptr<juce::PropertiesFile> commonProps, userProps;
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
