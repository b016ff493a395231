#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The user settings file and its machine-wide fallback. Same options and format
// as juce::ApplicationProperties, but on Linux the files follow the XDG
// convention: $XDG_CONFIG_HOME (or ~/.config) and $XDG_CONFIG_DIRS (or /etc/xdg),
// under "Corvane Plugins".
class UserSettings
{
public:
    UserSettings();

    static juce::PropertiesFile::Options options();
    static juce::File userFile();
    static juce::File commonFile();

    // Opens both files on first use; keys the user's file lacks come from the common one.
    juce::PropertiesFile* getUserSettings();
    juce::PropertiesFile* getCommonSettings();

    // Writes whichever file has unsaved changes now (creating its folder); false when one could not be written.
    bool saveIfNeeded();

private:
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
