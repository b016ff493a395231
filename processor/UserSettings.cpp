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
    o.processLock = &fileLock();
    return o;
}

namespace
{
// The framework's inter-process lock lets every thread of the process that holds it
// in at once, so the threads of this process are kept apart by a mutex of their own.
struct SettingsFileLock
{
    juce::CriticalSection withinProcess;
    juce::InterProcessLock acrossProcesses { juce::String (cProductName) + " settings " + juce::SystemStats::getLogonName() };
};

SettingsFileLock& settingsFileLock()
{
    static SettingsFileLock lock;
    return lock;
}

// Runs a step on the file while no other thread or process uses it; false, without
// running it, when another process holds the file longer than a click should wait.
template <typename Step>
bool holdingTheFile (Step&& step)
{
    auto& lock = settingsFileLock();
    const juce::ScopedLock withinProcess (lock.withinProcess);
    if (! lock.acrossProcesses.enter (2000))
        return false;

    const juce::ScopeGuard release { [&lock] { lock.acrossProcesses.exit(); } };
    return step();
}
} // namespace

juce::InterProcessLock& UserSettings::fileLock()
{
    return settingsFileLock().acrossProcesses;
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

// Callers hold the file.
void UserSettings::readUserFile()
{
    auto& props = *getUserSettings();
    const juce::ScopedLock readers (props.getLock());
    // Keys no longer in the file go too; nothing here is left to write.
    props.getAllProperties().clear();
    props.reload();
}

void UserSettings::reload()
{
    holdingTheFile ([this]
    {
        readUserFile();
        return true;
    });
}

bool UserSettings::save (const juce::String& key, const juce::var& value)
{
    return holdingTheFile ([this, &key, &value]
    {
        readUserFile();
        auto& props = *getUserSettings();
        props.setValue (key, value);

        if (props.saveIfNeeded())
            return true;

        // Nothing retries it later: a delayed write would carry a stale copy of the other keys.
        props.setNeedsToBeSaved (false);
        return false;
    });
}

// PropertySet::getDoubleValue with the overflow-free number reader. Each set is
// locked while it is read, as the message thread may be reloading it.
static double readNumber (const juce::PropertySet& s, juce::StringRef key, double fallback)
{
    for (auto* set = &s; set != nullptr; set = set->getFallbackPropertySet())
    {
        const juce::ScopedLock reading (set->getLock());
        if (set->containsKey (key))
            return StateBlock::parseNumber (set->getValue (key));
    }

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
