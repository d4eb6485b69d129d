/*
 * Turns clicks around the board into counts of moves or threads by plain arithmetic, with no state
 * kept between calls.
 */
#include "app/model/BoardClickRules.h"

#include <algorithm>

#include "core/Chessboard.h"
#include "solving/dialogs/OptionsDialogLogic.h"

std::optional<int> MovesListClickDistance(int row, int column, int lastRow, int lastColumn, int redoCount)
{
    if (row < 0 || column < 0 || column > 1) return std::nullopt;
    if (row > lastRow || (row == lastRow && column > lastColumn)) return std::nullopt;
    // Cells count half-moves: with the last cell at (3, 1) and redoCount 2 the display stands at 7
    // - 2 = 5, so a click on (2, 0) gives 4 - 5 = -1.
    return (2 * row + column) - (2 * lastRow + lastColumn - redoCount);
}

int StepThreadsPerLevel(int current, bool bMore, unsigned levels)
{
    int next = current;
    // An increase that the thread budget refuses leaves the count as it is.
    if (!bMore) next = current - 1;
    else if (IsThreadBudgetAcceptable((uint64_t)current + 1, levels)) next = current + 1;
    return std::clamp(next, 1, 32);
}

int CountMovesToTakeBack(const TChessboard& shown, const TChessboard* start, int limit)
{
    int count = 0;
    // A start board that is null or no ancestor does no harm: the depth test or a missing parent
    // ends the walk.
    for (const TChessboard* board = &shown; board != start && count < limit; board = board->Parent) {
        const int depth = (int)board->RootPliesLeft - (int)board->PliesLeft;
        if (depth <= 0 || !board->Parent) break;
        ++count;
        // One ply below the root, or a child of the start board: that take-back shows the start board.
        if (depth == 1 || board->Parent == start) break;
    }
    return count;
}

int RunRightClickMoveSteps(int available, const std::function<bool(bool bMoreFollow)>& step)
{
    const int steps = std::clamp(available, 0, 10);
    int made = 0;
    while (made < steps) {
        const bool bMoreFollow = made + 1 < steps;
        if (!step(bMoreFollow)) break;
        ++made;
    }
    return made;
}
