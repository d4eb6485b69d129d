#include "platform/Threads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#endif
#endif

struct TPlatformThread::TState {
    TThreadBody Body;
    TThreadPriority Priority = TThreadPriority::Normal;
    std::exception_ptr Exception;
    std::atomic<uint64_t> ThreadId{0};
#ifdef _WIN32
    HANDLE Handle = nullptr;
#else
    pthread_t Thread{};
    std::mutex Mutex;
    std::condition_variable Finished;
    bool bFinished = false;
#endif
};

namespace {

// Runs the body on the new thread; the state stays alive through the owner, which joins before it goes.
void RunThreadBody(TPlatformThread::TState& state)
{
    state.ThreadId.store(GetOwnThreadId(), std::memory_order_release);
#ifndef _WIN32
    SetOwnThreadPriority(state.Priority);
#endif
    try {
        state.Body();
    } catch (...) {
        state.Exception = std::current_exception();
    }
    // Release what the body captured on its own thread, as a returning std::thread would.
    state.Body = nullptr;
}

#ifdef _WIN32

DWORD WINAPI ThreadEntry(LPVOID parameter)
{
    RunThreadBody(*static_cast<TPlatformThread::TState*>(parameter));
    return 0;
}

int ToWin32Priority(TThreadPriority priority)
{
    switch (priority) {
    case TThreadPriority::Idle: return THREAD_PRIORITY_IDLE;
    case TThreadPriority::Lowest: return THREAD_PRIORITY_LOWEST;
    case TThreadPriority::BelowNormal: return THREAD_PRIORITY_BELOW_NORMAL;
    case TThreadPriority::Normal: return THREAD_PRIORITY_NORMAL;
    case TThreadPriority::AboveNormal: return THREAD_PRIORITY_ABOVE_NORMAL;
    case TThreadPriority::Highest: return THREAD_PRIORITY_HIGHEST;
    case TThreadPriority::TimeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
    }
    return THREAD_PRIORITY_NORMAL;
}

#else

// The end of every thread, told to the waits on many threads (WaitForAnyThread): a thread's own condition
// wakes only the Join of that one thread. Never destroyed, so a thread ending during the program's exit still
// finds it.
struct TThreadEnds {
    std::mutex Mutex;
    std::condition_variable Ended;
};

TThreadEnds& ThreadEnds()
{
    static TThreadEnds* ends = new TThreadEnds;
    return *ends;
}

void* ThreadEntry(void* parameter)
{
    auto& state = *static_cast<TPlatformThread::TState*>(parameter);
    RunThreadBody(state);
    {
        std::lock_guard lock(state.Mutex);
        state.bFinished = true;
    }
    state.Finished.notify_all();
    // A wait on many threads looks at the ends while it holds this lock, so once the lock was had here it has
    // seen this end or waits on the condition and is woken.
    TThreadEnds& ends = ThreadEnds();
    { std::lock_guard lock(ends.Mutex); }
    ends.Ended.notify_all();
    return nullptr;
}

bool HasReturned(TPlatformThread::TState& state)
{
    std::lock_guard lock(state.Mutex);
    return state.bFinished;
}

size_t RoundStackSize(size_t stackSize)
{
    long page = sysconf(_SC_PAGESIZE);
    size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096;
    size_t size = std::max<size_t>(stackSize, 64 * 1024);
    return (size + pageSize - 1) / pageSize * pageSize;
}

#endif

} // namespace

TPlatformThread::~TPlatformThread()
{
    if (m_State)
        Join(kInfiniteWait);
}

bool TPlatformThread::Start(TThreadBody body, size_t stackSize, TThreadPriority priority)
{
    return StartThread(std::move(body), stackSize, priority, false);
}

bool TPlatformThread::StartWithCommittedStack(TThreadBody body, size_t stackSize, TThreadPriority priority)
{
    return StartThread(std::move(body), stackSize, priority, true);
}

bool TPlatformThread::StartThread(TThreadBody body, size_t stackSize, TThreadPriority priority, bool bCommit)
{
    if (m_State || !body)
        return false;
    auto state = std::make_shared<TState>();
    state->Body = std::move(body);
    state->Priority = priority;
#ifdef _WIN32
    // Suspended first: the body starts only once its handle, its id and its priority are set. Started at once, a
    // body that asks for its own id (the workers name their thread in the solve state by it) or a stop that
    // joins it straight away could find them not yet set, and it would run its first steps at another priority.
    DWORD flags = CREATE_SUSPENDED | (stackSize && !bCommit ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0);
    DWORD id = 0;
    HANDLE handle = CreateThread(nullptr, stackSize, ThreadEntry, state.get(), flags, &id);
    if (!handle)
        return false;
    SetThreadPriority(handle, ToWin32Priority(priority));
    state->Handle = handle;
    state->ThreadId.store(id, std::memory_order_release);
    m_State = std::move(state);
    ResumeThread(handle);
#else
    (void)bCommit;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    bool bOk = stackSize == 0 || pthread_attr_setstacksize(&attributes, RoundStackSize(stackSize)) == 0;
    bOk = bOk && pthread_create(&state->Thread, &attributes, ThreadEntry, state.get()) == 0;
    pthread_attr_destroy(&attributes);
    if (!bOk)
        return false;
    m_State = std::move(state);
#endif
    return true;
}

bool TPlatformThread::Join(uint32_t timeoutMs)
{
    if (!m_State)
        return true;
#ifdef _WIN32
    DWORD wait = timeoutMs == kInfiniteWait ? INFINITE : static_cast<DWORD>(timeoutMs);
    if (WaitForSingleObject(m_State->Handle, wait) != WAIT_OBJECT_0)
        return false;
    CloseHandle(m_State->Handle);
#else
    {
        std::unique_lock lock(m_State->Mutex);
        auto isFinished = [this] { return m_State->bFinished; };
        if (timeoutMs == kInfiniteWait)
            m_State->Finished.wait(lock, isFinished);
        else if (!m_State->Finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), isFinished))
            return false;
    }
    pthread_join(m_State->Thread, nullptr);
#endif
    if (m_State->Exception)
        m_Exception = m_State->Exception;
    m_State.reset();
    return true;
}

uint64_t TPlatformThread::GetThreadId() const
{
    if (!m_State)
        return 0;
    // Outside Windows the id is only known once the new thread has run its first line.
    uint64_t id;
    while ((id = m_State->ThreadId.load(std::memory_order_acquire)) == 0)
        std::this_thread::yield();
    return id;
}

std::exception_ptr TPlatformThread::TakeException()
{
    return std::exchange(m_Exception, nullptr);
}

bool WaitForAllThreads(TPlatformThread* const* threads, size_t count, uint32_t timeoutMs)
{
    using TClock = std::chrono::steady_clock;
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    bool bAll = true;
    for (size_t i = 0; i < count; ++i) {
        if (!threads[i])
            continue;
        uint32_t wait = kInfiniteWait;
        if (timeoutMs != kInfiniteWait) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
            wait = static_cast<uint32_t>(std::max<long long>(left, 0));
        }
        bAll = threads[i]->Join(wait) && bAll;
    }
    return bAll;
}

int WaitForAnyThread(TPlatformThread* const* threads, size_t count, uint32_t timeoutMs)
{
    if (count > kMaxWaitThreads)
        throw std::invalid_argument("WaitForAnyThread: more threads than one wait takes");
#ifdef _WIN32
    HANDLE handles[kMaxWaitThreads];
    int positions[kMaxWaitThreads];
    DWORD waited = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!threads[i])
            continue;
        if (!threads[i]->m_State)
            return static_cast<int>(i);
        handles[waited] = threads[i]->m_State->Handle;
        positions[waited++] = static_cast<int>(i);
    }
    if (waited == 0)
        return -1;
    // Waiting for any one, the answer names the lowest of the handles that are signalled.
    DWORD wait = timeoutMs == kInfiniteWait ? INFINITE : static_cast<DWORD>(timeoutMs);
    // A time-out or a failed wait (WAIT_TIMEOUT, WAIT_FAILED, both beyond any index) names no thread.
    const DWORD answer = WaitForMultipleObjects(waited, handles, FALSE, wait);
    if (answer == WAIT_FAILED)
        return kWaitFailed;
    const DWORD index = answer - WAIT_OBJECT_0;
    return index < waited ? positions[index] : kWaitTimedOut;
#else
    auto firstReturned = [&]() -> int {
        bool any = false;
        for (size_t i = 0; i < count; ++i) {
            if (!threads[i])
                continue;
            any = true;
            if (!threads[i]->m_State || HasReturned(*threads[i]->m_State))
                return static_cast<int>(i);
        }
        return any ? -1 : -2;
    };
    TThreadEnds& ends = ThreadEnds();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(ends.Mutex);
    for (bool last = false;;) {
        const int found = firstReturned();
        if (found >= 0)
            return found;
        if (found == -2 || last)
            return -1;
        if (timeoutMs == kInfiniteWait)
            ends.Ended.wait(lock);
        else
            last = ends.Ended.wait_until(lock, deadline) == std::cv_status::timeout;
    }
#endif
}

int WaitForEveryThread(TPlatformThread* const* threads, size_t count, uint32_t timeoutMs)
{
    if (count > kMaxWaitThreads)
        throw std::invalid_argument("WaitForEveryThread: more threads than one wait takes");
#ifdef _WIN32
    HANDLE handles[kMaxWaitThreads];
    DWORD waited = 0;
    for (size_t i = 0; i < count; ++i)
        if (threads[i] && threads[i]->m_State)
            handles[waited++] = threads[i]->m_State->Handle;
    if (waited == 0)
        return 0;
    DWORD wait = timeoutMs == kInfiniteWait ? INFINITE : static_cast<DWORD>(timeoutMs);
    const DWORD answer = WaitForMultipleObjects(waited, handles, TRUE, wait);
    if (answer == WAIT_FAILED)
        return kWaitFailed;
    return answer - WAIT_OBJECT_0 < waited ? 0 : kWaitTimedOut;
#else
    auto allReturned = [&] {
        for (size_t i = 0; i < count; ++i)
            if (threads[i] && threads[i]->m_State && !HasReturned(*threads[i]->m_State))
                return false;
        return true;
    };
    TThreadEnds& ends = ThreadEnds();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(ends.Mutex);
    for (bool last = false;;) {
        if (allReturned())
            return 0;
        if (last)
            return kWaitTimedOut;
        if (timeoutMs == kInfiniteWait)
            ends.Ended.wait(lock);
        else
            last = ends.Ended.wait_until(lock, deadline) == std::cv_status::timeout;
    }
#endif
}

#ifdef _WIN32
namespace {
DWORD WINAPI DetachedThreadEntry(LPVOID parameter)
{
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
    try {
        (*body)();
    } catch (...) {
    }
    return 0;
}
} // namespace
#endif

bool StartDetachedThread(std::function<void()> body)
{
    if (!body)
        return false;
#ifdef _WIN32
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    HANDLE handle = CreateThread(nullptr, 0, DetachedThreadEntry, owned.get(), 0, nullptr);
    if (!handle)
        return false;
    owned.release();
    CloseHandle(handle);
    return true;
#else
    try {
        std::thread([body = std::move(body)] {
            try {
                body();
            } catch (...) {
            }
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
#endif
}

uint64_t GetOwnThreadId()
{
#ifdef _WIN32
    return GetCurrentThreadId();
#elif defined(__linux__)
    return static_cast<uint64_t>(syscall(SYS_gettid));
#else
    return static_cast<uint64_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()) | 1);
#endif
}

void SetOwnThreadPriority(TThreadPriority priority)
{
#ifdef _WIN32
    SetThreadPriority(GetCurrentThread(), ToWin32Priority(priority));
#elif defined(__linux__)
    // Linux threads carry their own nice value. Raising it back needs privileges, so only lowering is tried.
    int delta = 0;
    switch (priority) {
    case TThreadPriority::Idle: delta = 19; break;
    case TThreadPriority::Lowest: delta = 10; break;
    case TThreadPriority::BelowNormal: delta = 5; break;
    default: return;
    }
    // The step is taken from the process's own nice value, so repeated calls do not add up.
    id_t self = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    int current = getpriority(PRIO_PROCESS, self);
    int target = std::min(base + delta, 19);
    if (errno == 0 && target > current)
        setpriority(PRIO_PROCESS, self, target);
#else
    (void)priority;
#endif
}

void SleepMilliseconds(uint32_t milliseconds)
{
#ifdef _WIN32
    Sleep(milliseconds);
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
#endif
}
