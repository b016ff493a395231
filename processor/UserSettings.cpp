#include "UserSettings.h"

#include "ProductInfo.h"
#include "ScopedFileLock.h"
#include "StateBlock.h"

UserSettings::UserSettings() = default;

// No processLock: the framework's lock waits without a time limit. The user's file is
// only read and written here, under the file's own lock.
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
    return o;
}

// Beside the file it guards: whoever uses that file, from any process or copy of this
// code, finds the same lock, and it is the user's own as the file is. Never removed, as
// a holder of a removed lock file would not keep out one that creates it anew.
juce::File UserSettings::lockFileFor (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".lock");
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

namespace
{
// The user's file as it is now. Held only while the lock is, so it is written only
// when asked (no timer), and a failed write is dropped before it goes.
struct UserFileOnDisk : juce::PropertiesFile
{
    UserFileOnDisk() : juce::PropertiesFile (UserSettings::userFile(), options()) {}
    ~UserFileOnDisk() override { setNeedsToBeSaved (false); }

    static Options options()
    {
        auto o = UserSettings::options();
        o.millisecondsBeforeSaving = -1;
        return o;
    }
};
} // namespace

juce::PropertySet* UserSettings::getUserSettings()
{
    if (userProps == nullptr)
    {
        // Nothing here writes the machine-wide file, so it is read without the lock.
        auto common = options();
        common.commonToAllUsers = true;
        commonProps = std::make_unique<juce::PropertiesFile> (commonFile(), common);
        userProps = std::make_unique<juce::PropertySet> (options().ignoreCaseOfKeyNames);
        userProps->setFallbackPropertySet (commonProps.get());
        readUserFile();
    }

    return userProps.get();
}

juce::PropertiesFile* UserSettings::getCommonSettings()
{
    getUserSettings();
    return commonProps.get();
}

void UserSettings::takeFrom (juce::PropertiesFile& onDisk)
{
    const juce::ScopedLock readers (userProps->getLock());
    // Keys no longer in the file go too.
    userProps->getAllProperties() = onDisk.getAllProperties();
}

void UserSettings::reload()
{
    if (userProps == nullptr)
        getUserSettings(); // reads it
    else
        readUserFile();
}

void UserSettings::readUserFile()
{
    // Without a lock file at all, reading goes on: the file is always replaced whole
    // (written to a temporary file, then renamed), so a reader never sees half of it.
    const ScopedFileLock held (lockFileFor (userFile()), fileLockWaitMs);
    if (held.state() == ScopedFileLock::State::busy)
        return;

    UserFileOnDisk onDisk;
    takeFrom (onDisk);
}

bool UserSettings::save (const juce::String& key, const juce::var& value)
{
    getUserSettings();
    // Writing without the lock could drop a key another instance is saving meanwhile.
    const ScopedFileLock held (lockFileFor (userFile()), fileLockWaitMs);
    if (! held.isHeld())
        return false;

    UserFileOnDisk onDisk;
    onDisk.setValue (key, value);
    // A failed save leaves this instance's copy as it was.
    const bool saved = onDisk.saveIfNeeded();
    if (saved)
        takeFrom (onDisk);
    return saved;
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
