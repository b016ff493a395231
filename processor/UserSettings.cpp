#include "UserSettings.h"

#include "ProductInfo.h"
#include "StateBlock.h"

UserSettings::UserSettings() = default;

juce::PropertiesFile::Options UserSettings::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = cProductName;
    o.filenameSuffix = "settings";
    o.folderName = "Corvane Plugins";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

static juce::File settingsFileIn (const juce::File& configDir)
{
    const auto o = UserSettings::options();
    return configDir.getChildFile (o.folderName).getChildFile (o.applicationName).withFileExtension (o.filenameSuffix);
}

juce::File UserSettings::userFile()
{
   #if JUCE_LINUX || JUCE_BSD
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto configDir = juce::File::isAbsolutePath (xdg) ? juce::File (xdg) : juce::File ("~/.config");
    return settingsFileIn (configDir);
   #else
    return options().getDefaultFile();
   #endif
}

juce::File UserSettings::commonFile()
{
   #if JUCE_LINUX || JUCE_BSD
    // The first absolute folder of $XDG_CONFIG_DIRS, else /etc/xdg.
    for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_DIRS", {}), ":", {}))
        if (juce::File::isAbsolutePath (dir))
            return settingsFileIn (juce::File (dir));

    return settingsFileIn (juce::File ("/etc/xdg"));
   #else
    auto o = options();
    o.commonToAllUsers = true;
    return o.getDefaultFile();
   #endif
}

juce::PropertiesFile* UserSettings::getUserSettings()
{
    if (userProps == nullptr)
    {
        auto common = options();
        common.commonToAllUsers = true;
        commonProps = std::make_unique<juce::PropertiesFile> (commonFile(), common);
        userProps = std::make_unique<juce::PropertiesFile> (userFile(), options());
        userProps->setFallbackPropertySet (commonProps.get());
    }

    return userProps.get();
}

juce::PropertiesFile* UserSettings::getCommonSettings()
{
    getUserSettings();
    return commonProps.get();
}

bool UserSettings::saveIfNeeded()
{
    return (userProps == nullptr || userProps->saveIfNeeded()) && (commonProps == nullptr || commonProps->saveIfNeeded());
}

// PropertySet::getDoubleValue with the overflow-free number reader.
static double readNumber (const juce::PropertySet& s, juce::StringRef key, double fallback)
{
    for (auto* set = &s; set != nullptr; set = set->getFallbackPropertySet())
        if (set->containsKey (key))
            return StateBlock::parseNumber (set->getValue (key));

    return fallback;
}

double SettingsValues::readCalibrationDb (const juce::PropertySet& s)
{
    return validCalibrationDb (readNumber (s, SettingsKeys::calibration, 18.0));
}

int SettingsValues::readOversampling (const juce::PropertySet& s)
{
    return validOversampling (s.getIntValue (SettingsKeys::oversampling, 2));
}

bool SettingsValues::readAnalog (const juce::PropertySet& s)
{
    return s.getIntValue (SettingsKeys::analog, 1) != 0;
}

float SettingsValues::readUiZoom (const juce::PropertySet& s)
{
    return validUiZoom (readNumber (s, SettingsKeys::uiZoom, 1.0));
}

SettingsValues SettingsValues::read (const juce::PropertySet& s)
{
    return { readCalibrationDb (s), readOversampling (s), readAnalog (s), readUiZoom (s) };
}
