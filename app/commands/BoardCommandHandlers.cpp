/*
 * Turns the id of a board, move, stipulation or clipboard command into one call, whose arguments
 * tell apart the variants of the same action. Of the context only the id is read; the problem to
 * paste into is the global CurrentProblem. An id without a case does nothing.
 */
#include "app/commands/BoardCommandHandlers.h"

#include "app/board/BoardCommands.h"
#include "app/clipboard/ClipboardCommands.h"
#include "app/program/CommandIds.h"
#include "app/state/ProblemDisplay.h"

void OnBoardCommand(const TCommandContext& context)
{
    switch (context.id) {
    case CMD_COPY_FULL_FEN: CopyFENToClipboard(false); break;
    case CMD_COPY_FEN: CopyFENToClipboard(true); break;
    case CMD_COPY:
    // An accelerator keeps its own id when FindCommand resolves it to CMD_COPY, so it needs a
    // label here beside the command's.
    case ACC_COPY: CopyProblemTextToClipboard(true, true); break;
    case CMD_COPY_WITHOUT_VARIANTS: CopyProblemTextToClipboard(false, true); break;
    case CMD_COPY_WITHOUT_VARIANTS_OR_TAGS: CopyProblemTextToClipboard(false, false); break;
    case CMD_COPY_MOVES_LONG: CopyMovesToClipboard(false); break;
    case CMD_COPY_MOVES_SHORT: CopyMovesToClipboard(true); break;
    case CMD_PASTE:
    case ACC_PASTE: PasteFromClipboard(CurrentProblem, false); break;
    case CMD_PASTE_MIRROR: PasteFromClipboard(CurrentProblem, true); break;
    case CMD_TOGGLE_POSITION_SETTING: TogglePositionSettingMode(); break;
    case CMD_SWAP_COLOURS: SwapStartPositionColours(); break;
    case CMD_ROTATE_POSITION: RotateStartPosition(); break;
    // The argument is a square offset: one file is 1 and one rank is 8, with up and right
    // positive.
    case CMD_SHIFT_LEFT: ShiftStartPosition(-1); break;
    case CMD_SHIFT_RIGHT: ShiftStartPosition(+1); break;
    case CMD_SHIFT_UP: ShiftStartPosition(+8); break;
    case CMD_SHIFT_DOWN: ShiftStartPosition(-8); break;
    case CMD_MOVE_BACK: TakeBackMove(true, false); break;
    case CMD_REDO_MOVE: RedoMove(false); break;
    case CMD_UNDO_EDIT: UndoPositionEdit(); break;
    case CMD_REDO_EDIT: RedoPositionEdit(); break;
    case CMD_STIPULATION_PLUS_1: AdjustStipulation(+1); break;
    case CMD_STIPULATION_MINUS_1: AdjustStipulation(-1); break;
    case CMD_STIPULATION_PLUS_10: AdjustStipulation(+10); break;
    case CMD_STIPULATION_MINUS_10: AdjustStipulation(-10); break;
    default: break;
    }
}
