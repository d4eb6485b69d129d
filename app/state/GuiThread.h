// Handing work to the GUI thread. Worker threads never touch windows: they post a task, and the GUI thread runs
// it from its message loop (also while a modal dialog or message box runs its own loop).
#pragma once
#include <functional>

// Records the calling thread as the GUI thread; call once, before any other thread exists.
void InitGuiThread();
bool IsGuiThread();

// Queues the task for the GUI thread; false (the task dropped) once the program is shutting down.
bool PostToGuiThread(std::function<void()> task);
// Runs the queued tasks; called by the main window procedure and the message loop.
void RunPendingGuiTasks();
// Drops the queued tasks and refuses new ones (shut-down).
void CloseGuiTaskQueue();
