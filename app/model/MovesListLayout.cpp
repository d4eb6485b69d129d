/*
 * Turns the ply counts of a line into placed, coloured cells in two columns, and picks the mark
 * shown after a made move. The layout first settles how many cells fit and which redo moves to
 * drop, then walks from the newest index back, so redo cells precede made ones in the result.
 */
#include "app/model/MovesListLayout.h"

#include <algorithm>

namespace {

// Red is the lowest byte: Rgb(0, 64, 0) is 0x004000.
constexpr uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

uint32_t CellColour(bool bRedo, int absolute, const TMovesListInput& input)
{
    // Tested first, so the main variant's colour wins where both agreements cover the cell.
    if (absolute < input.MainVariantAgreement) return bRedo ? Rgb(166, 240, 166) : Rgb(0, 64, 0);
    if (absolute < input.BestVariantAgreement) return bRedo ? Rgb(166, 166, 240) : Rgb(0, 0, 64);
    return bRedo ? Rgb(186, 186, 186) : Rgb(0, 0, 0);
}

void PlaceCell(TMovesListCell& cell, int first, int rowHeight)
{
    cell.Row = (cell.Index - first) / 2;
    cell.Column = (cell.Index - first) % 2;
    cell.Left = 475 + 80 * cell.Column;
    cell.Top = 130 + rowHeight * cell.Row;
    // A cell is 75 pixels wide and a row high, its right and bottom edges inside it, as every rectangle the
    // window records from a place and a size.
    cell.Right = cell.Left + 75 - 1;
    cell.Bottom = cell.Top + rowHeight - 1;
}

}  // namespace

TMovesListLayout LayOutMovesList(const TMovesListInput& input)
{
    TMovesListLayout layout;
    const int p = input.PliesLeft;
    const int r = input.RedoCount;
    // Rounds an even count down to odd: 3 and 4 plies both give 3, so with one ply left two moves
    // are made.
    const int odd = ((input.StipulationPlies + 1) & ~1) - 1;
    const int made = std::max(0, odd - p);
    const bool bExtra = r == 0 && input.bBranchingVariantsHere;
    if ((made == 0 && r == 0 && !bExtra) || input.bPositionSettingMode) return layout;
    layout.bListed = true;

    const int n = made + r;
    const int h = n <= 24 ? 25 : 16;
    // Unless made was clamped, n is odd here, and a capacity of 41 keeps n - capacity even, so
    // even indexes stay in column 0.
    const bool bEvenStart = n != 0 && (p % 2 + r) % 2 == 0;
    int capacity = bEvenStart ? 41 : 42;
    int kept = r, skipped = 0, offset = 0;
    const int played = input.RootPlies - p;
    // Drops the redo moves farthest ahead, in pairs to keep the columns: 10 played and 40 to redo
    // at capacity 42 end with skipped 8, kept 32, offset -8.
    if (kept > capacity - 20 && played + kept > capacity) {
        while (played + kept > capacity && kept > capacity - 20) {
            skipped += 2;
            kept -= 2;
            offset -= 2;
        }
        // Takes one dropped move back; the first index turns odd, and the odd offset keeps even
        // absolute indexes in column 0.
        if (bEvenStart) {
            ++capacity;
            --skipped;
            ++kept;
            ++offset;
        }
    }
    const bool bDropped = skipped > 0;
    layout.RowHeight = h;
    layout.Capacity = capacity;
    layout.KeptRedo = kept;
    const int shown = std::min(n, capacity);
    layout.LastRow = (shown - 1) / 2;
    layout.LastColumn = (shown - 1) % 2;
    layout.FirstIndex = std::max(n - capacity, 0);
    const int first = layout.FirstIndex;

    if (bExtra) {
        TMovesListCell extra;
        extra.Index = n;
        extra.bExtra = true;
        extra.AbsoluteIndex = offset + n;
        PlaceCell(extra, first, h);
        layout.Cells.push_back(extra);
    }
    int madeDrawn = 0;
    bool bEllipsisPlaced = false, bMarkPlaced = false;
    for (int i = n - 1, drawn = 0; i >= first; --i, ++drawn) {
        TMovesListCell cell;
        cell.Index = i;
        cell.AbsoluteIndex = offset + i;
        cell.bRedo = drawn < kept;
        if (cell.bRedo) {
            // The redo list ends with the next move, so low entries lie farthest ahead.
            cell.RedoEntry = skipped + drawn;
        } else {
            if (madeDrawn >= made) break;  // the start of the line
            cell.MadeBack = madeDrawn++;
        }
        PlaceCell(cell, first, h);
        cell.Colour = CellColour(cell.bRedo, cell.AbsoluteIndex, input);
        if (cell.Column == 0) cell.NumberText = std::to_string(std::clamp((offset + i) / 2 + 1, 0, 255)) + ".";
        if (!cell.bRedo && cell.Column == 0 && !bMarkPlaced) {
            layout.MainVariantMarkTop = 131 + h * cell.Row;
            bMarkPlaced = true;
        }
        if (bDropped && cell.Column == 1 && !bEllipsisPlaced) cell.bEllipsis = bEllipsisPlaced = true;
        layout.Cells.push_back(cell);
    }
    // Played plies left undrawn, in pairs: 50 played and 42 drawn give 4.
    layout.Scroll = (input.RootPlies - (p + madeDrawn)) / 2;
    return layout;
}

std::string MadeMoveMark(const TMadeMoveMarkInput& in)
{
    // A mate is also a check, so the stronger marks must be tested first.
    if (in.bLatestAndLastCell && !in.bSolving && in.bMated) return "x";
    if (in.bDoubleCheck) return "++";
    if (in.bCheck) return "+";
    if (in.bLatestAndLastCell && in.bBlackStalemated) return "=";
    return {};
}
