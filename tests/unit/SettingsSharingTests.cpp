#include "SettingsFileFixture.h"
#include "processor/Mv500AudioProcessor.h"
#include "processor/ScopedFileLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <thread>
#include <vector>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
#endif

namespace
{
// The file the other process of the lock tests writes, and how long it holds the
// lock first; set only for that process.
constexpr const char* holderFileVariable = "QX230_SETTINGS_HOLDER_FILE";
constexpr const char* holderMsVariable = "QX230_SETTINGS_HOLDER_MS";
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

juce::MemoryBlock fileBytes()
{
    juce::MemoryBlock bytes;
    UserSettings::userFile().loadFileAsData (bytes);
    return bytes;
}

// Another process (SettingsFileHolder below) holding the lock of the user's file for
// holdMs, then writing Analog 0 into it. Killed if a test ends before it does, so it
// never holds the file for the tests after.
struct OtherProcessHoldingTheFile
{
    explicit OtherProcessHoldingTheFile (int holdMs)
    {
        setenv (holderFileVariable, UserSettings::userFile().getFullPathName().toRawUTF8(), 1);
        setenv (holderMsVariable, juce::String (holdMs).toRawUTF8(), 1);
        const bool started = process.start (juce::StringArray {
            juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
            "--gtest_also_run_disabled_tests", "--gtest_filter=SettingsFileHolder.DISABLED_HoldsTheLockWhileItWritesAKey" });
        unsetenv (holderFileVariable);
        unsetenv (holderMsVariable);

        // A byte at a time: a longer read would wait for the whole length or the end.
        for (char c = 0; started && ! isHolding() && process.readProcessOutput (&c, 1) == 1;)
            output += c;
    }

    ~OtherProcessHoldingTheFile()
    {
        if (process.isRunning())
            process.kill();
        process.waitForProcessToFinish (10000);
    }

    bool isHolding() const { return output.contains (holdingMarker); }
    bool finishes() { return process.waitForProcessToFinish (10000) && process.getExitCode() == 0; }

    juce::ChildProcess process;
    juce::String output;
};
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
        EXPECT_EQ (SettingsValues::readOversampling (*p.appProperties.getUserSettings()), 2) << "the instance's copy took what was not saved";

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
    OtherProcessHoldingTheFile other (500); // long enough for a save here to run into it
    ASSERT_TRUE (other.isHolding()) << other.output;

    Mv500AudioProcessor p;
    EXPECT_TRUE (p.appProperties.save (SettingsKeys::oversampling, 4));
    ASSERT_TRUE (other.finishes()) << other.output;

    const auto file = readFile();
    EXPECT_EQ (file->getIntValue (SettingsKeys::oversampling), 4);
    EXPECT_EQ (file->getIntValue (SettingsKeys::analog, 1), 0) << "the other process's key was lost";
}

// Another process holds the lock far longer (it hangs, or is stopped in a debugger):
// building an instance, opening the menu and "Save as default" each give up after a
// short wait, with what the instance holds, and the file keeps what it held.
TEST_F (SettingsFile, NothingWaitsLongForAnotherProcessHoldingTheFile)
{
    writeKey (SettingsKeys::oversampling, "8");
    const auto before = fileBytes();
    OtherProcessHoldingTheFile other (8000);
    ASSERT_TRUE (other.isHolding()) << other.output;

    std::unique_ptr<Mv500AudioProcessor> p;
    bool saved = true;
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "building an instance", [&] { p = std::make_unique<Mv500AudioProcessor>(); } },
        { "opening the settings menu", [&] { p->appProperties.reload(); } },
        { "Save as default", [&] { saved = p->appProperties.save (SettingsKeys::oversampling, 4); } },
    };
    for (const auto& [what, step] : steps)
    {
        const auto start = std::chrono::steady_clock::now();
        step();
        EXPECT_LT (msSince (start), UserSettings::fileLockWaitMs + marginMs) << what;
    }

    EXPECT_EQ (p->oversamplingFactor.load(), 2) << "the file was read while another held it";
    EXPECT_EQ (SettingsValues::readOversampling (*p->appProperties.getUserSettings()), 2);
    EXPECT_FALSE (saved);
    EXPECT_TRUE (fileBytes() == before) << fileBytes().toString();

    // The other writes its key and lets go; closing this instance then writes nothing.
    ASSERT_TRUE (other.finishes()) << other.output;
    p.reset();
    const auto file = readFile();
    EXPECT_EQ (file->getAllProperties().size(), 2);
    EXPECT_EQ (file->getIntValue (SettingsKeys::oversampling), 8);
}

// A lock file that can never be opened (a link to itself stands for a read-only
// home): the file is still read, but a save fails rather than race another's.
TEST_F (SettingsFile, WithoutItsLockFileTheFileIsReadButNotWritten)
{
    writeKey (SettingsKeys::oversampling, "8");
    const auto before = fileBytes();
    const auto lockFile = UserSettings::lockFileFor (UserSettings::userFile());
    ASSERT_TRUE (lockFile.createSymbolicLink (lockFile, true));

    Mv500AudioProcessor p;
    EXPECT_EQ (p.oversamplingFactor.load(), 8);
    EXPECT_FALSE (p.appProperties.save (SettingsKeys::oversampling, 4));
    EXPECT_TRUE (fileBytes() == before) << fileBytes().toString();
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

#if ! JUCE_WINDOWS
namespace
{
// An open(2) that refuses to open for writing with refusedWith (0: opens all) and
// records the access mode of each call.
int refusedWith = 0;
std::vector<int> accessModesAsked;

int openRefusingWrites (const char* path, int flags, unsigned int mode)
{
    accessModesAsked.push_back (flags & O_ACCMODE);
    if ((flags & O_ACCMODE) != O_RDONLY && refusedWith != 0)
    {
        errno = refusedWith;
        return -1;
    }
    return ::open (path, flags, (mode_t) mode);
}
} // namespace

// Network file systems (NFS, SMB) grant an exclusive flock only on a file open for
// writing, so the lock file is opened for writing; only where writing is refused is it
// opened for reading, which still keeps other holders out on a local disk.
TEST (SettingsFileLock, OpensItsFileForWritingAndForReadingOnlyWhereWritingIsRefused)
{
    const struct
    {
        int refusal;
        ScopedFileLock::State state;
        std::vector<int> modes;
    } cases[] = {
        { 0, ScopedFileLock::State::held, { O_RDWR } },
        { EACCES, ScopedFileLock::State::held, { O_RDWR, O_RDONLY } },
        { EROFS, ScopedFileLock::State::held, { O_RDWR, O_RDONLY } },
        { EPERM, ScopedFileLock::State::held, { O_RDWR, O_RDONLY } }, // immutable file, some FUSE and SMB mounts
        { EIO, ScopedFileLock::State::unavailable, { O_RDWR } },
    };

    const auto folder = juce::File::createTempFile ("qx230-lock");
    const auto lockFile = folder.getChildFile ("settings.lock");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::strerror (c.refusal));
        refusedWith = c.refusal;
        accessModesAsked.clear();
        const ScopedFileLock held (lockFile, 0, openRefusingWrites);
        EXPECT_EQ (held.state(), c.state);
        EXPECT_EQ (accessModesAsked, c.modes);
        if (held.isHeld())
            EXPECT_EQ (ScopedFileLock (lockFile, 0).state(), ScopedFileLock::State::busy) << "another got in";
    }
    refusedWith = 0;
    folder.deleteRecursively();
}
#endif

// The other process of the tests above; runs only when one of them starts it.
TEST (SettingsFileHolder, DISABLED_HoldsTheLockWhileItWritesAKey)
{
    const juce::File file (juce::SystemStats::getEnvironmentVariable (holderFileVariable, {}));
    if (! juce::File::isAbsolutePath (file.getFullPathName()))
        GTEST_SKIP() << "started by the tests of another process holding the settings file only";

    const ScopedFileLock held (UserSettings::lockFileFor (file), 10000);
    ASSERT_TRUE (held.isHeld());
    juce::PropertiesFile settings (file, UserSettings::options());
    std::cout << holdingMarker << std::endl;

    std::this_thread::sleep_for (std::chrono::milliseconds (juce::SystemStats::getEnvironmentVariable (holderMsVariable, "500").getIntValue()));
    settings.setValue (SettingsKeys::analog, juce::var (0)); // a plain 0 would pick the XML overload
    ASSERT_TRUE (settings.save());
}
