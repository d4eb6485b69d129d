#include "app/model/BoardClickRules.h"

#include <algorithm>

#include "solving/dialogs/OptionsDialogLogic.h"

std::optional<int> MovesListClickDistance(int row, int column, int lastRow, int lastColumn, int redoCount)
{
    if (row < 0 || column < 0 || column > 1) return std::nullopt;
    if (row > lastRow || (row == lastRow && column > lastColumn)) return std::nullopt;
    return (2 * row + column) - (2 * lastRow + lastColumn - redoCount);
}

int StepThreadsPerLevel(int current, bool bMore, unsigned levels)
{
    int next = current;
    if (!bMore) next = current - 1;
    else if (IsThreadBudgetAcceptable((uint64_t)current + 1, levels)) next = current + 1;
    return std::clamp(next, 1, 32);
}
