#pragma once

#include <juce_core/juce_core.h>

// An exclusive lock on a file, held from construction (when it could be had in time)
// until destruction. It keeps out every other holder: other processes, other threads,
// and another copy of this code loaded into the same process (a host with both the
// VST3 and the LV2 open), because each acquisition locks a descriptor of its own.
// The framework's InterProcessLock does not: its lock belongs to the whole process,
// and its timed wait queues behind an untimed one on the same object.
class ScopedFileLock
{
public:
    enum class State
    {
        held,
        busy,       // another holder kept it for the whole wait
        unavailable // the lock file could not be opened or locked at all
    };

    // Creates the file, and its folder, when missing. Waits at most timeoutMs.
    ScopedFileLock (const juce::File& lockFile, int timeoutMs);

   #if ! JUCE_WINDOWS
    // The same, opening the file through openFile (the system's open(2) by default).
    using OpenFunction = int (*) (const char* path, int flags, unsigned int mode);
    ScopedFileLock (const juce::File& lockFile, int timeoutMs, OpenFunction openFile);
   #endif
    ~ScopedFileLock();

    State state() const noexcept { return current; }
    bool isHeld() const noexcept { return current == State::held; }

private:
   #if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> mutex;
   #else
    int fd = -1;
   #endif
    State current = State::unavailable;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileLock)
};
