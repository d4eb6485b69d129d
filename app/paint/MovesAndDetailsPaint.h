// Drawing the moves list ("Moves made so far") and the position details list in the panel right of the board,
// and the cell maps that the mouse handling reads afterwards.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "app/model/VariantIcons.h"
#include "core/Chessboard.h"

struct TCellRect {
    int left, top, right, bottom;
    bool operator<(const TCellRect& other) const
    {
        return std::tie(left, top, right, bottom) < std::tie(other.left, other.top, other.right, other.bottom);
    }
};

// Rebuilt by every paint, read on the GUI thread only: a click in a cell makes its move.
extern std::map<TCellRect, std::string> DetailsMoveCells;
extern int16_t MovesPanelRowHeight;
extern uint16_t MovesPanelScroll;
// The visible row and column of the last filled cell of the moves list as the last paint drew it; -1 while
// the panel shows no moves list (details, a solve, position-setting mode or nothing to list).
extern int16_t MovesPanelLastRow;
extern int16_t MovesPanelLastColumn;
extern uint16_t MovesPanelRedoCount;
extern RECT MainVariantMarkRect;
// The cells of the moves panel, 21 rows of two, each with its tool-tip.
constexpr int kMovesPanelCells = 42;
// Empties the tool-tips of the cells that had a comment in the last paint of the moves list.
void ClearCommentedCellTooltips();
// The variants icons of the moves list, rebuilt by every paint under the status-text lock; the mouse reads
// them under the same lock.
extern TVariantIconMaps VariantIconMaps;

// The tabs "Moves made so far" and "Position details", laid out while they replace the set-up palette (else
// empty); a click on one of them chooses the list the panel shows.
extern RECT MovesTabRect, DetailsTabRect;
// The panel shows the position details instead of the moves made so far; cleared when another problem is shown.
extern bool DetailsTabSelected;
// The last paint drew the position details list (also one without a cell: an entry without moves, or the
// note of the stipulation's end) rather than the moves list.
extern bool DetailsListDrawn;
// The precalculated data of the board of the paint: a reference to the sub-register of the position's type,
// taken at the start of a paint when the register is not keeping everything, the current problem is not being
// solved, the board's record is plausible and the board has at most 7 men or the single-queen-mate pattern
// holds on it; given back when the paint has ended. Null otherwise.
class TGlobalSubregister;
extern TGlobalSubregister* PaintDetailsSubregister;
void TakePaintDetailsReference(TChessboard* board, bool bSolving);
void ReleasePaintDetailsReference();
// The displayed position has precalculated data (the paint's reference) or a tablebase cache entry: the tabs
// are shown and the details list can be drawn.
bool HasPositionDetailsData(const TChessboard& board);
// Draws both tabs in place of the palette and publishes their rectangles.
void PaintListTabs(HDC dc);

struct TListsPaintState {
    bool bSolving = false;            // the current problem is being solved: no list
    bool bDetailsTabSelected = false;  // the details tab, when there are data for it
    bool bPositionSettingMode = false;
    uint16_t StipulationPlies = 0;
};

// Draws the details list when its tab is selected and the tablebase cache answers the displayed position,
// else the moves list of the line that led to the displayed board.
void PaintMovesAndDetailsLists(HDC dc, const TChessboard& displayed, const TListsPaintState& state);
