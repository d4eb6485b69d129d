#include "app/board/DetailsCellClick.h"

#include <string>

#include "app/board/BoardCommands.h"
#include "app/model/MoveEntry.h"
#include "app/paint/MovesAndDetailsPaint.h"
#include "core/DialogMoveText.h"
#include "app/model/MoveRedoLists.h"
#include "app/state/ControlState.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "core/PlyStack.h"
#include "platform/LanguageTexts.h"
#include "platform/Sync.h"
#include "problems/ProblemContext.h"
#include "solving/progress/StatusText.h"

namespace {

bool FindCellMoveText(int x, int y, std::string& text)
{
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    for (const auto& [cell, moveText] : DetailsMoveCells)
        // Both edges belong to the cell, which records its last column and row as its right and bottom (the
        // cells of a row and column leave no gap and never overlap).
        if (x >= cell.left && x <= cell.right && y >= cell.top && y <= cell.bottom) {
            text = moveText;
            return true;
        }
    return false;
}

}  // namespace

bool PlayDetailsCellMove(int x, int y)
{
    if (!CurrentProblem || !DisplayedChessboard || IsShownProblemBusy() || VariantAnimationState.load() != 0) return false;
    std::string text;
    if (!FindCellMoveText(x, y, text)) return false;
    TChessboard& shown = *DisplayedChessboard;
    if (shown.PliesLeft == 0) {
        SetStatusText(SelectLanguageText(L"Nie mo\u017cna wykona\u0107 wi\u0119cej posuni\u0119\u0107 z powodu warunku #",
                                         L"No more moves can be made because of stipulation #",
                                         L"No more moves can be made because of stipulation #") +
                      std::to_wstring(shown.RootPliesLeft / 2 + 1));
        InvalidateMainWindow();
        return true;
    }
    TMove move{};
    try {
        ParseDialogMoveText(shown, move, text);
    } catch (...) {
        return false;
    }
    if (!IsMoveLegal(shown, move) || !shown.PlyStack) return false;
    TChessboard* child = shown.PlyStack->ChildSlot(shown.PliesLeft);
    *child = shown;
    child->Parent = &shown;
    TMove played = move;
    const bool bMade = shown.IsWhiteToMove() ? child->MakeWhiteMoveForGUI(&played) : child->MakeBlackMoveForGUI(&played) != 0;
    if (!bMade) return false;
    // A move from the details list says only what the position threatens: no mate mark, no register verdict.
    const std::wstring status = ThreatOrStalemateText(*child, true);
    UpdateRedoMovesAfterMove(MoveToU32(move), -1);
    SetDisplayedChessboard(child, false, false);
    SetStatusText(status);
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
    return true;
}
