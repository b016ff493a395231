#pragma once

#include <cstddef>

// Counts calls of the global operator new made on the calling thread while a
// ScopedAllocationCounter lives there. Other threads and other tests are not
// affected: outside a counting scope, new and delete just forward to malloc and free.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    size_t getCount() const noexcept;
    size_t getBytes() const noexcept;

private:
    size_t startCount, startBytes;
    bool wasCounting;
};

// While one lives, the next count calls of the global operator new on the calling
// thread fail as they would with no memory left (std::bad_alloc, or null from the
// nothrow forms), once the first `succeeding` calls have gone through. Other
// threads are not affected.
class ScopedAllocationFailure
{
public:
    explicit ScopedAllocationFailure (size_t count, size_t succeeding = 0) noexcept;
    ~ScopedAllocationFailure();

    size_t getFailuresLeft() const noexcept;

private:
    size_t previous, previousSucceeding;
};

// Bytes the C heap holds in use (arena and mapped blocks), for memory figures.
// Returns 0 where the C library cannot say.
size_t heapBytesInUse() noexcept;
