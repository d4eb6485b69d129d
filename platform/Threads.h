// Threads with an explicit stack size and priority.
//
// The solver's worker threads recurse deeply (a board snapshot per ply), so their stack size is chosen by the
// caller instead of taken from the platform default (1 MB on Windows). std::thread cannot do that, hence this
// thin wrapper over CreateThread / pthread_create.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

// Portable thread priority; the solver runs its workers below normal so that the desktop stays responsive.
enum class TThreadPriority : int8_t {
    Idle,
    Lowest,
    BelowNormal,
    Normal,
    AboveNormal,
    Highest,
    TimeCritical,
};

// A priority given as the system's level number (-15 idle, -2 lowest, -1 below normal, 0 normal, 1 above normal,
// 2 highest, 15 time-critical), as a problem keeps its thread priority. A level between two of them takes the
// nearer one below normal or above it (up to highest).
inline TThreadPriority ThreadPriorityFromLevel(int32_t level)
{
    if (level <= -15) return TThreadPriority::Idle;
    if (level <= -2) return TThreadPriority::Lowest;
    if (level == -1) return TThreadPriority::BelowNormal;
    if (level == 0) return TThreadPriority::Normal;
    if (level == 1) return TThreadPriority::AboveNormal;
    if (level >= 15) return TThreadPriority::TimeCritical;
    return TThreadPriority::Highest;
}

inline constexpr uint32_t kInfiniteWait = 0xFFFFFFFFu;

class TPlatformThread {
public:
    using TThreadBody = std::function<void()>;

    TPlatformThread() = default;
    // Waits for a thread that is still running: the body may refer to objects of the owner.
    ~TPlatformThread();
    TPlatformThread(const TPlatformThread&) = delete;
    TPlatformThread& operator=(const TPlatformThread&) = delete;

    // Starts the body on a new thread. stackSize 0 takes the platform default; other sizes are rounded up to what
    // the platform accepts. The priority is best effort outside Windows (only lowering is attempted).
    // Returns false (and runs nothing) when the thread cannot be created or one is already started.
    bool Start(TThreadBody body, size_t stackSize = 0, TThreadPriority priority = TThreadPriority::BelowNormal);
    // The same, with the stack size given as the stack committed at the start (on Windows; the program's own
    // reservation, or more, stays behind it) rather than as the whole reservation. Elsewhere the size is the
    // stack's size, as above.
    bool StartWithCommittedStack(TThreadBody body, size_t stackSize, TThreadPriority priority);

    // Waits up to timeoutMs (kInfiniteWait: no limit) for the body to return; true once it has returned.
    // After a true result the thread's resources are released and another Start is allowed.
    bool Join(uint32_t timeoutMs = kInfiniteWait);

    bool IsStarted() const { return m_State != nullptr; }
    // The numeric id of the started thread (as GetOwnThreadId() returns inside it), 0 when none is started.
    uint64_t GetThreadId() const;

    // An exception that escaped the body; the thread ends normally instead of terminating the process.
    std::exception_ptr TakeException();

    struct TState;

private:
    bool StartThread(TThreadBody body, size_t stackSize, TThreadPriority priority, bool bCommit);
    friend int WaitForAnyThread(TPlatformThread* const* threads, size_t count, uint32_t timeoutMs);
    friend int WaitForEveryThread(TPlatformThread* const* threads, size_t count, uint32_t timeoutMs);

    std::shared_ptr<TState> m_State;
    std::exception_ptr m_Exception;
};

// Starts the body on a thread that nobody joins; false (and nothing runs) when no thread can be created.
// An exception escaping the body is dropped. On Windows this is a plain CreateThread: a detached
// std::thread of the mingw-w64 runtime can vanish before its body runs when it is detached at once on a
// loaded machine.
bool StartDetachedThread(std::function<void()> body);

// Waits for every started thread of the list within one overall timeout; true when all of them have returned.
bool WaitForAllThreads(TPlatformThread* const* threads, size_t count, uint32_t timeoutMs = kInfiniteWait);

// The most threads one WaitForAnyThread looks at (the Win32 limit of one wait on many handles).
inline constexpr size_t kMaxWaitThreads = 64;

// The answers of the waits on many threads besides a position: the time ran out, or the wait itself failed
// (a system wait that gives an error; the waits built on condition variables never fail).
inline constexpr int kWaitTimedOut = -1;
inline constexpr int kWaitFailed = -2;

// Waits up to timeoutMs (kInfiniteWait: no limit) until a thread of the list has returned from its body and
// answers its position, the lowest one when several have; kWaitTimedOut when none has within the time (at
// once when the list holds no thread), kWaitFailed when the wait failed. Null entries are passed over; a
// thread not started counts as returned, as its Join returns at once. The thread that was named is not
// joined: its Join then returns at once. Called by the owner of the threads, as Join is; more than
// kMaxWaitThreads entries throw std::invalid_argument.
int WaitForAnyThread(TPlatformThread* const* threads, size_t count, uint32_t timeoutMs = kInfiniteWait);

// Waits up to timeoutMs until every thread of the list has returned from its body, joining none of them:
// 0 when all have (at once for a list without a started thread), kWaitTimedOut, or kWaitFailed. Null
// entries are passed over; the same limit of kMaxWaitThreads entries holds.
int WaitForEveryThread(TPlatformThread* const* threads, size_t count, uint32_t timeoutMs = kInfiniteWait);

// The numeric id of the calling thread (Win32 thread id, Linux task id).
uint64_t GetOwnThreadId();
void SetOwnThreadPriority(TThreadPriority priority);
void SleepMilliseconds(uint32_t milliseconds);
