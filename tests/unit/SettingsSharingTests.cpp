#include "SettingsFileFixture.h"
#include "processor/Mv500AudioProcessor.h"
#include "processor/ScopedFileLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <thread>

namespace
{
// The file the other process of the lock test writes; set only for that process.
constexpr const char* holderFileVariable = "QX230_SETTINGS_HOLDER_FILE";
constexpr const char* holdingMarker = "holding the settings lock";

// What a wait for another holder may take past its time limit, on a loaded machine.
constexpr long long marginMs = 1500;

long long msSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
}

std::unique_ptr<juce::PropertiesFile> readFile()
{
    return std::make_unique<juce::PropertiesFile> (UserSettings::userFile(), UserSettings::options());
}
} // namespace

TEST_F (SettingsFile, SaveChangesOneKeyOfWhatTheFileHoldsNow)
{
    write (properties ({ { "Calibration", "20" }, { "UIZoom", "0.8" } }));
    Mv500AudioProcessor p;

    // Since this instance read it, another has saved a key and dropped one.
    write (properties ({ { "Calibration", "20" }, { "Analog", "0" } }));
    p.appProperties.reload();
    EXPECT_FALSE (SettingsValues::readAnalog (*p.appProperties.getUserSettings()));
    EXPECT_EQ (SettingsValues::readUiZoom (*p.appProperties.getUserSettings()), 1.0f);

    write (properties ({ { "Calibration", "20" }, { "Analog", "0" }, { "UIZoom", "0.9" } }));
    ASSERT_TRUE (p.appProperties.save (SettingsKeys::oversampling, 8));
    const auto file = readFile();
    EXPECT_EQ (file->getAllProperties().size(), 4);
    EXPECT_EQ (file->getIntValue (SettingsKeys::oversampling), 8);
    EXPECT_EQ (file->getIntValue (SettingsKeys::analog, 1), 0);
    EXPECT_NEAR (file->getDoubleValue (SettingsKeys::uiZoom), 0.9, 1e-9);
    EXPECT_NEAR (file->getDoubleValue (SettingsKeys::calibration), 20.0, 1e-9);
}

TEST_F (SettingsFile, FailedSaveIsNotWrittenLaterWithAStaleCopy)
{
    {
        Mv500AudioProcessor p;
        ASSERT_TRUE (UserSettings::userFile().createDirectory()); // nothing can be written there
        EXPECT_FALSE (p.appProperties.save (SettingsKeys::oversampling, 8));

        // Another instance saves meanwhile; this one closes afterwards.
        ASSERT_TRUE (UserSettings::userFile().deleteRecursively());
        write (properties ({ { "Analog", "0" } }));
    }

    const auto file = readFile();
    EXPECT_EQ (file->getAllProperties().size(), 1);
    EXPECT_EQ (file->getIntValue (SettingsKeys::analog, 1), 0);
}

// Another process holds the settings lock between reading the file and writing its
// own key into it; a save here must wait for it, and both keys stay.
TEST_F (SettingsFile, SaveWaitsForAnotherProcessHoldingTheFile)
{
    const auto path = UserSettings::userFile().getFullPathName();
    setenv (holderFileVariable, path.toRawUTF8(), 1);
    juce::ChildProcess other;
    const bool started = other.start (juce::StringArray {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_also_run_disabled_tests", "--gtest_filter=SettingsFileHolder.DISABLED_HoldsTheLockWhileItWritesAKey" });
    unsetenv (holderFileVariable);
    ASSERT_TRUE (started);

    // A byte at a time: a longer read would wait for the whole length or the end.
    juce::String output;
    for (char c = 0; ! output.contains (holdingMarker) && other.readProcessOutput (&c, 1) == 1;)
        output += c;
    ASSERT_TRUE (output.contains (holdingMarker)) << output;

    Mv500AudioProcessor p;
    EXPECT_TRUE (p.appProperties.save (SettingsKeys::oversampling, 4));
    ASSERT_TRUE (other.waitForProcessToFinish (10000));
    EXPECT_EQ (other.getExitCode(), 0u);

    const auto file = readFile();
    EXPECT_EQ (file->getIntValue (SettingsKeys::oversampling), 4);
    EXPECT_EQ (file->getIntValue (SettingsKeys::analog, 1), 0) << "the other process's key was lost";
}

// Two copies of the plug-in in one host process (the VST3 and the LV2 side by side)
// each have a lock of their own: taken on two threads, they still exclude each other.
TEST (SettingsFileLock, ConcurrentCopiesInOneProcessExcludeEachOther)
{
    const auto folder = juce::File::createTempFile ("qx230-lock");
    const auto lockFile = folder.getChildFile ("not yet there/settings.lock");

    std::promise<void> taken, letGo;
    bool firstHeld = false;
    std::thread first ([&, letGoSignal = letGo.get_future()]
    {
        const ScopedFileLock held (lockFile, 0);
        firstHeld = held.isHeld();
        taken.set_value();
        letGoSignal.wait();
        std::this_thread::sleep_for (std::chrono::milliseconds (200)); // while the other waits
    });
    taken.get_future().wait();
    EXPECT_TRUE (firstHeld);

    {
        const auto start = std::chrono::steady_clock::now();
        const ScopedFileLock second (lockFile, 250);
        EXPECT_EQ (second.state(), ScopedFileLock::State::busy);
        EXPECT_LT (msSince (start), 250 + marginMs);
    }

    letGo.set_value();
    const ScopedFileLock second (lockFile, 5000);
    EXPECT_TRUE (second.isHeld()) << "not had once the first let go";
    first.join();
    folder.deleteRecursively();
}

// The other process of the test above; runs only when that test starts it.
TEST (SettingsFileHolder, DISABLED_HoldsTheLockWhileItWritesAKey)
{
    const juce::File file (juce::SystemStats::getEnvironmentVariable (holderFileVariable, {}));
    if (! juce::File::isAbsolutePath (file.getFullPathName()))
        GTEST_SKIP() << "started by SaveWaitsForAnotherProcessHoldingTheFile only";

    const juce::InterProcessLock::ScopedLockType held (UserSettings::fileLock());
    ASSERT_TRUE (held.isLocked());
    juce::PropertiesFile settings (file, UserSettings::options());
    std::cout << holdingMarker << std::endl;

    std::this_thread::sleep_for (std::chrono::milliseconds (500)); // long enough for a save there to run into it
    settings.setValue (SettingsKeys::analog, juce::var (0)); // a plain 0 would pick the XML overload
    ASSERT_TRUE (settings.save());
}
