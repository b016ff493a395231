/*
 * Counts, per thread, calls to the C library's locking, waiting, yielding and sleeping functions.
 * It does this by defining functions of the same names in the executable; each one bumps a
 * thread-local counter and forwards to the next definition that dlsym finds. The wrappers are
 * compiled only for glibc builds without the address or thread sanitizer. Elsewhere
 * ScopedLockCounter still builds, but its count stays at zero and isAvailable returns false. A
 * counter saves the count and the previous flag when built and restores the flag when destroyed,
 * so scopes nest.
 */
#include "LockCounter.h"

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define QX230_COUNT_LOCKS 0
#elif defined (__GLIBC__)
 #define QX230_COUNT_LOCKS 1
#else
 #define QX230_COUNT_LOCKS 0
#endif

namespace
{
// Thread-local, so only calls made by the thread that set the flag are counted.
thread_local bool counting = false;
thread_local size_t count = 0;
} // namespace

#if QX230_COUNT_LOCKS
 #include <atomic>
 #include <dlfcn.h>
 #include <pthread.h>
 #include <sched.h>
 #include <semaphore.h>
 #include <time.h>

// Definitions in the executable take precedence over the C library's for every call
// made from the executable (our code and the JUCE modules compiled into it). Each
// counts when asked to, then calls the C library's own function.
 #define QX230_INTERPOSE(ret, name, params, args, ...)                                         \
    extern "C" ret name params __VA_ARGS__                                                  \
    {                                                                                       \
        using Fn = ret (*) params;                                                          \
        static std::atomic<Fn> real { nullptr };                                            \
        auto fn = real.load (std::memory_order_relaxed);                                    \
        if (fn == nullptr)                                                                  \
            real.store (fn = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, #name)), std::memory_order_relaxed); \
        if (counting)                                                                       \
            ++count;                                                                        \
        return fn args;                                                                     \
    }

// Each wrapper looks up the real function through RTLD_NEXT on first use. Threads that race on the
// lookup all store the same address, so relaxed atomics are enough. The count goes up before
// forwarding, so a trylock that returns busy, or a wait that times out, still counts.
QX230_INTERPOSE (int, pthread_mutex_lock, (pthread_mutex_t* m), (m), noexcept)
QX230_INTERPOSE (int, pthread_mutex_trylock, (pthread_mutex_t* m), (m), noexcept)
QX230_INTERPOSE (int, pthread_mutex_timedlock, (pthread_mutex_t* m, const struct timespec* t), (m, t), noexcept)
QX230_INTERPOSE (int, pthread_rwlock_rdlock, (pthread_rwlock_t* l), (l), noexcept)
QX230_INTERPOSE (int, pthread_rwlock_wrlock, (pthread_rwlock_t* l), (l), noexcept)
QX230_INTERPOSE (int, pthread_cond_wait, (pthread_cond_t* c, pthread_mutex_t* m), (c, m))
QX230_INTERPOSE (int, pthread_cond_timedwait, (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
QX230_INTERPOSE (int, sem_wait, (sem_t* s), (s))
QX230_INTERPOSE (int, sem_timedwait, (sem_t* s, const struct timespec* t), (s, t))
QX230_INTERPOSE (int, sched_yield, (void), (), noexcept)
QX230_INTERPOSE (int, nanosleep, (const struct timespec* t, struct timespec* r), (t, r))
QX230_INTERPOSE (int, usleep, (useconds_t u), (u))
#endif

ScopedLockCounter::ScopedLockCounter() noexcept
    : startCount (count), wasCounting (counting)
{
    // Counting starts at once, so locks taken later in this constructor's caller are included.
    counting = true;
}

// Restoring the previous flag keeps an enclosing counter active after a nested one ends.
ScopedLockCounter::~ScopedLockCounter() { counting = wasCounting; }

// The counter is never reset, so the result is the growth since construction.
size_t ScopedLockCounter::getCount() const noexcept { return count - startCount; }

// This reports only whether the wrappers were compiled in, so a test can skip instead of reading a
// count that is always zero.
bool ScopedLockCounter::isAvailable() noexcept { return QX230_COUNT_LOCKS != 0; }
