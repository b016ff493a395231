/*
 * Replaces the global operator new and delete with malloc and free, counting each allocation made
 * on a thread while a ScopedAllocationCounter is alive on that thread.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local std::size_t allocations = 0;
// Both are per thread, so a counter sees only its own thread's allocations; nested counters each
// read how far the tally has grown since they began.
thread_local int activeCounters = 0;

void* countedAlloc (std::size_t size)
{
    if (activeCounters > 0)
        ++allocations;

    // malloc (0) may return null, which here would throw bad_alloc.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

ScopedAllocationCounter::ScopedAllocationCounter() : start (allocations) { ++activeCounters; }
ScopedAllocationCounter::~ScopedAllocationCounter() { --activeCounters; }
std::size_t ScopedAllocationCounter::count() const noexcept { return allocations - start; }

// Sanitizer builds keep their own allocator.
#if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
void* operator new (std::size_t size) { return countedAlloc (size); }
void* operator new[] (std::size_t size) { return countedAlloc (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#endif
