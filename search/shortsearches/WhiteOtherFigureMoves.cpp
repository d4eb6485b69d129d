/*
 * Builds White's full move list, keeps in place the moves whose origin field fits the question,
 * and only then runs the legality filter, whose count is returned or compared with zero.
 */
#include "search/shortsearches/WhiteOtherFigureMoves.h"

#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/LegalityFilters.h"

u8 GenerateWhiteLegalMovesOfOtherFigures(const TChessboard& board, int file, int rank, TMove* out)
{
    // An off-board file or rank gives -1, which equals no From value, so no figure is left out.
    const int skipped = IsOnBoard(file, rank) ? MakeSquare(file, rank) : -1;
    const u8 n = GenerateFullWhiteMoveList(board, out);
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (out[i].From != skipped) out[kept++] = out[i];
    return KeepLegalWhiteMoves(board, out, kept);
}

bool HasWhiteLegalMoveWithOtherFigure(const TChessboard& board, int file, int rank, u8)
{
    TMove moves[MaxMovesPerPosition];
    return GenerateWhiteLegalMovesOfOtherFigures(board, file, rank, moves) != 0;
}

bool CanWhiteFigureMove(const TChessboard& board, int field, u8)
{
    if (field < 0 || field > 63 || !IsWhiteFigure(board.Fields[field])) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    // The kept count never overtakes the read index, so the list can be compacted in place.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (moves[i].From == field) moves[kept++] = moves[i];
    return KeepLegalWhiteMoves(board, moves, kept) != 0;
}
