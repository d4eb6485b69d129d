/*
 * Builds the lookup from figure code to picture index and counts a board's ancestors through its
 * Parent links.
 */
#include "app/model/BoardViewFacts.h"

#include <algorithm>
#include <iterator>

#include "core/Chessboard.h"

void FillFigureBitmapIndex(uint8_t (&table)[kFigureBitmapIndexSize])
{
    // Unlisted codes share index 0 with the white pawn, so a 0 here doesn't prove a figure.
    std::fill(std::begin(table), std::end(table), (uint8_t)0);
    static constexpr uint8_t Order[] = {WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN, WKING, BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN, BKING};
    for (uint8_t index = 0; index < std::size(Order); ++index) table[Order[index]] = index;
    table[160] = 6;
}

unsigned CountBoardsToRoot(const TChessboard* board)
{
    unsigned count = 0;
    for (; board; board = board->Parent) ++count;
    return count;
}
