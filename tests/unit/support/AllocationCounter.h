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

// Bytes the C heap holds in use (arena and mapped blocks), for memory figures.
// Returns 0 where the C library cannot say.
size_t heapBytesInUse() noexcept;
