/*
 * Replaces every global operator new and delete so that a test can count its own thread's
 * allocations and make chosen ones fail. All forms go through allocate, which counts when the
 * thread's flag is set, applies any pending failure schedule, then takes memory from malloc or
 * posix_memalign; every delete form hands the pointer to free. ScopedAllocationCounter and
 * ScopedAllocationFailure save the thread-local state when built and put it back when destroyed,
 * so scopes nest. heapBytesInUse reports glibc's mallinfo2 totals, or 0 without them.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
// Thread-local, so calls made on other threads never touch these flags or totals.
thread_local bool counting = false;
thread_local size_t count = 0;
thread_local size_t bytes = 0;
// With failures 2 and succeeding 1, the first call succeeds (successes 1 to 0), the next two throw
// (failures 2 to 0), and every later call succeeds.
thread_local size_t failuresLeft = 0;
thread_local size_t successesBeforeFailure = 0;

// An alignment of 0 stands for the plain forms.
void* allocate (size_t size, std::align_val_t alignment = {})
{
    // A call is counted before any failure is injected, so failed calls still show up in the
    // count.
    if (counting)
    {
        ++count;
        bytes += size;
    }

    if (failuresLeft > 0)
    {
        if (successesBeforeFailure == 0)
        {
            --failuresLeft;
            throw std::bad_alloc();
        }

        --successesBeforeFailure;
    }

    // Rounding 0 up to 1 stops malloc (0) from returning null, which the check below would take
    // for an out-of-memory failure.
    size = std::max (size, (size_t) 1);
    void* p = nullptr;
    // posix_memalign needs an alignment that is at least sizeof (void*), so smaller requested
    // alignments are raised to it.
    if (alignment == std::align_val_t {})
        p = std::malloc (size);
    else if (posix_memalign (&p, std::max ((size_t) alignment, sizeof (void*)), size) != 0)
        p = nullptr;

    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

template <typename... Args>
void* allocateOrNull (Args... args) noexcept
{
    // The nothrow forms turn any bad_alloc, injected ones included, into a null result.
    try { return allocate (args...); } catch (...) { return nullptr; }
}
} // namespace

// Every replaceable form, aligned ones included: a program that exports these
// (a host test) counts the calls of the plug-ins it loads too.
void* operator new (size_t size) { return allocate (size); }
void* operator new[] (size_t size) { return allocate (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new (size_t size, std::align_val_t a) { return allocate (size, a); }
void* operator new[] (size_t size, std::align_val_t a) { return allocate (size, a); }
void* operator new (size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateOrNull (size, a); }
void* operator new[] (size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateOrNull (size, a); }
// Every block comes from malloc or posix_memalign, and free releases both, so the size and
// alignment arguments can be ignored.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }

// The totals are never reset; the counter remembers where they stood, and its getters return the
// difference.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (count), startBytes (bytes), wasCounting (counting)
{
    counting = true;
}

// Restoring the earlier flag lets an enclosing counter keep counting after a nested one ends.
ScopedAllocationCounter::~ScopedAllocationCounter() { counting = wasCounting; }

size_t ScopedAllocationCounter::getCount() const noexcept { return count - startCount; }
size_t ScopedAllocationCounter::getBytes() const noexcept { return bytes - startBytes; }

// Replaces any schedule already set rather than adding to it; the destructor brings the earlier
// one back.
ScopedAllocationFailure::ScopedAllocationFailure (size_t failures, size_t succeeding) noexcept
    : previous (failuresLeft), previousSucceeding (successesBeforeFailure)
{
    failuresLeft = failures;
    successesBeforeFailure = succeeding;
}

ScopedAllocationFailure::~ScopedAllocationFailure()
{
    failuresLeft = previous;
    successesBeforeFailure = previousSucceeding;
}

size_t ScopedAllocationFailure::getFailuresLeft() const noexcept { return failuresLeft; }

size_t heapBytesInUse() noexcept
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // Bytes in use in the arenas plus bytes in separately mapped blocks.
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}
