// The process-wide progress hook that the search nodes call at their progress points.
#pragma once

struct TChessboard;

// Called with a board and 0 at a progress point, or with no board and a thread key when a thread ends.
using TProgressCallback = void (*)(const TChessboard* board, unsigned long long threadKey);

// Installed by the solving control; null while none is installed.
extern TProgressCallback ProgressCallback;
