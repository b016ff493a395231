#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
thread_local bool counting = false;
thread_local size_t count = 0;
thread_local size_t bytes = 0;
thread_local size_t failuresLeft = 0;

void* allocate (size_t size)
{
    if (counting)
    {
        ++count;
        bytes += size;
    }

    if (failuresLeft > 0)
    {
        --failuresLeft;
        throw std::bad_alloc();
    }

    if (auto* p = std::malloc (size > 0 ? size : 1))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (size_t size) { return allocate (size); }
void* operator new[] (size_t size) { return allocate (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (count), startBytes (bytes), wasCounting (counting)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() { counting = wasCounting; }

size_t ScopedAllocationCounter::getCount() const noexcept { return count - startCount; }
size_t ScopedAllocationCounter::getBytes() const noexcept { return bytes - startBytes; }

ScopedAllocationFailure::ScopedAllocationFailure (size_t failures) noexcept : previous (failuresLeft)
{
    failuresLeft = failures;
}

ScopedAllocationFailure::~ScopedAllocationFailure() { failuresLeft = previous; }

size_t ScopedAllocationFailure::getFailuresLeft() const noexcept { return failuresLeft; }

size_t heapBytesInUse() noexcept
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}
