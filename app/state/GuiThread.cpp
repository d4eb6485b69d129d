#include "app/state/GuiThread.h"

#include <deque>
#include <mutex>

#include "app/state/ShellState.h"

namespace {

std::mutex QueueLock;
std::deque<std::function<void()>> Queue;
bool bQueueClosed = false;
// One notification message in flight at a time is enough: the receiver empties the whole queue.
std::atomic<bool> NotificationPending{false};

void Notify()
{
    if (NotificationPending.exchange(true)) return;
    // A message to the window survives modal loops (which drop thread messages); before the window exists the
    // message loop picks up the thread message.
    const HWND window = MainWindow;
    const BOOL bPosted = window ? PostMessageW(window, WM_KV_RUN_GUI_TASKS, 0, 0)
                                : PostThreadMessageW(GuiThreadId, WM_KV_RUN_GUI_TASKS, 0, 0);
    if (!bPosted) NotificationPending = false;
}

}  // namespace

void InitGuiThread() { GuiThreadId = GetCurrentThreadId(); }

bool IsGuiThread() { return GetCurrentThreadId() == GuiThreadId; }

bool PostToGuiThread(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> guard(QueueLock);
        if (bQueueClosed) return false;
        Queue.push_back(std::move(task));
    }
    Notify();
    return true;
}

void RunPendingGuiTasks()
{
    NotificationPending = false;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> guard(QueueLock);
            if (Queue.empty()) return;
            task = std::move(Queue.front());
            Queue.pop_front();
        }
        task();
    }
}

void CloseGuiTaskQueue()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(QueueLock);
        bQueueClosed = true;
        dropped.swap(Queue);
    }
}
