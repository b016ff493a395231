#include "ScopedFileLock.h"

#if JUCE_WINDOWS

// Windows has no flock. The framework's lock there is a named mutex, which belongs to
// the thread that took it, so a fresh one for each acquisition keeps out other
// processes, threads and copies alike, and its wait is timed.
ScopedFileLock::ScopedFileLock (const juce::File& lockFile, int timeoutMs)
    : mutex (std::make_unique<juce::InterProcessLock> ("ScopedFileLock "
                                                       + juce::String::toHexString (lockFile.getFullPathName().toLowerCase().hashCode64())))
{
    current = mutex->enter (juce::jmax (0, timeoutMs)) ? State::held : State::busy;
}

ScopedFileLock::~ScopedFileLock()
{
    if (isHeld())
        mutex->exit();
}

#else

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

static int openWithTheSystem (const char* path, int flags, unsigned int mode)
{
    return ::open (path, flags, (mode_t) mode);
}

ScopedFileLock::ScopedFileLock (const juce::File& lockFile, int timeoutMs)
    : ScopedFileLock (lockFile, timeoutMs, openWithTheSystem)
{
}

// flock locks the open file description, not the process: a descriptor opened for
// this acquisition alone keeps out every other one. Polled, as flock has no timeout.
ScopedFileLock::ScopedFileLock (const juce::File& lockFile, int timeoutMs, OpenFunction openFile)
{
    lockFile.getParentDirectory().createDirectory();
    // NFS and SMB emulate flock with byte-range locks, and an exclusive one needs the
    // file open for writing. Where writing is refused (no write access, a read-only or
    // immutable file, mounts that answer EPERM), a local lock file this user may only
    // read still works opened for reading. Not inherited by child processes, which would
    // keep it locked after we let go.
    const auto path = lockFile.getFullPathName();
    fd = openFile (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = openFile (path.toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            current = State::held;
            return;
        }

        if (errno != EWOULDBLOCK && errno != EINTR)
            break; // no locks on this file system

        if (std::chrono::steady_clock::now() >= deadline)
        {
            current = State::busy;
            break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    ::close (fd);
    fd = -1;
}

ScopedFileLock::~ScopedFileLock()
{
    if (fd >= 0)
        ::close (fd); // releases the lock
}

#endif
