// The process-wide progress hook that the search nodes call at their progress points.
//
// The engine never reaches the window: the solving control installs this hook when a solve starts and the
// nodes call it; the pointer is atomic because the GUI thread installs it while worker threads read it.
#pragma once
#include <atomic>

struct TChessboard;

// Called with a board and 0 at a progress point, or with no board and a thread key when a thread ends.
using TProgressCallback = void (*)(const TChessboard* board, unsigned long long threadKey);

// Installed by the solving control; null while none is installed.
extern std::atomic<TProgressCallback> ProgressCallback;
