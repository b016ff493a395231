#pragma once

#include <cstddef>

// Counts the locks and waits the calling thread makes while a ScopedLockCounter
// lives there: every mutex, read-write lock, condition and semaphore call and every
// yield or sleep (the way a spin lock waits). The test executable interposes the C
// library's functions for this; sanitizer builds keep their own and count nothing.
class ScopedLockCounter
{
public:
    ScopedLockCounter() noexcept;
    ~ScopedLockCounter();

    size_t getCount() const noexcept;
    static bool isAvailable() noexcept;

private:
    size_t startCount;
    bool wasCounting;
};
