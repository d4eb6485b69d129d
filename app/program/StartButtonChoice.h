// Which picture the start/stop button shows: what a press would do and whether the problem's register of
// solved positions already knows the answer. Portable, so that the choice is tested without a window.
#pragma once
#include <cstdint>

#include "problems/ProblemContext.h"

enum class TStartButtonPicture : uint16_t {
    Start = 379,
    StartUnknownDefence = 380,  // START with "!": Black to move, no stored defence
    StartKnownDefence = 381,    // START with a book and "!"
    StartMateKnown = 383,       // START with a pile of books: the summary records this mate
    StartAnswerKnown = 384,     // START with a book: a stored answer
    StartGreyed = 385,          // Black to move with no plies left
    Stop = 387,
    Paused = 389,
};

struct TStartButtonInputs {
    bool bBusy = false;    // the problem is being solved, or a run, presentation or regression test goes on
    bool bPaused = false;  // that work is paused
    bool bSettingMode = false;
};

// `problem` is the current problem, null when there is none: then only the busy rules apply, and otherwise
// the button shows the plain START (the register and the problem's type and start board are asked of a
// problem only).
TStartButtonPicture ChooseStartButtonPicture(const TChessboard& board, const TProblemContext* problem,
                                             const TStartButtonInputs& inputs);
