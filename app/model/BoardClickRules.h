// Rules of the clicks around the board that need no window: what a click on a cell of the moves list and on
// the threads icon asks for.
#pragma once
#include <functional>
#include <optional>

struct TChessboard;

// The moves between the displayed position and the position after the clicked move of the moves list (row,
// column as laid out by the last paint, lastRow/lastColumn its last filled cell, redoCount the replayable moves
// listed after the displayed position): negative to take back, positive to replay. None for a cell after the
// last filled one.
std::optional<int> MovesListClickDistance(int row, int column, int lastRow, int lastColumn, int redoCount);

// The threads per level after a click on the threads icon: one more when asked and when t + t^2 + ... + t^L
// (L the multithreading levels) stays within the thread budget, else one fewer; held in 1..32.
int StepThreadsPerLevel(int current, bool bMore, unsigned levels);

// The moves the take-back of the move-back arrow can undo from `shown` towards `start`, at most `limit`: it steps
// to the parent as long as the board lies below its search root and has a parent, and ends at the start board.
int CountMovesToTakeBack(const TChessboard& shown, const TChessboard* start, int limit);

// A right click on the move-back or redo arrow makes min(available, 10) steps; every step but the last is told
// that more follow (so the positions passed on the way get no tablebase look-up, the last one does). `step`
// answers whether it changed the position; one that did not ends the run. Returns the steps made.
int RunRightClickMoveSteps(int available, const std::function<bool(bool bMoreFollow)>& step);
