/*
 * Answers yes-or-no questions about one position by reading its squares, without making a move or
 * changing the board. The two king tests share one scan and differ just in the bounds they hand
 * it, while the pawn and pin tests walk the squares themselves.
 */
#include "search/predicates/KingNeighbourAndLineQueries.h"

#include <algorithm>

#include "core/BoardQueries.h"

namespace {

// A neighbour of the black king inside files/ranks [lo, hi] that White does not attack.
bool HasUnattackedNeighbourWithin(const TChessboard& b, int lo, int hi)
{
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            // The bounds also keep the scan on the board, as both callers stay within 1 to 6. With
            // the king on g8 (6, 7) and bounds 1 to 6, just f7 and g7 are left to test.
            if (f < lo || f > hi || r < lo || r > hi) continue;
            if (!IsFieldAttackedByWhite(b, f, r)) return true;
        }
    return false;
}

}  // namespace

bool BlackKingHasUnattackedInnerNeighbour(const TChessboard& board) { return HasUnattackedNeighbourWithin(board, 1, 6); }

bool BlackKingHasUnattackedCentralNeighbour(const TChessboard& board) { return HasUnattackedNeighbourWithin(board, 2, 5); }

bool HasBlackPawnInRectangle(const TChessboard& board, int firstFile, int firstRank, int lastFile)
{
    if (firstRank >= 7 || board.BlackPawns == 0) return false;
    for (int f = std::max(firstFile, 0); f <= lastFile && f < 8; ++f)
        for (int r = std::max(firstRank, 0); r < 8; ++r)
            if (board.Fields[MakeSquare(f, r)] == BPAWN) return true;
    return false;
}

bool DoesWhiteSliderPinBlackFigure(const TChessboard& board, int field)
{
    if (field < 0 || field > 63) return false;
    const u8 slider = board.Fields[field];
    const bool diagonal = slider == WBISHOP || slider == WQUEEN, straight = slider == WROOK || slider == WQUEEN;
    if (!diagonal && !straight) return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const bool isDiagonal = df != 0 && dr != 0;
            if (isDiagonal ? !diagonal : !straight) continue;
            int f = SquareFile(field) + df, r = SquareRank(field) + dr;
            while (IsOnBoard(f, r) && board.Fields[MakeSquare(f, r)] == EMPTY) f += df, r += dr;
            if (!IsOnBoard(f, r)) continue;
            const u8 first = board.Fields[MakeSquare(f, r)];
            if (!IsBlackFigure(first) || first == BKING || first == BPAWN || first == BQUEEN) continue;
            // A black bishop on a diagonal or a black rook on a straight line could move along it,
            // so neither counts. With a white rook on e1 and the black king on e8, a lone black
            // knight or bishop on e5 gives true, a black rook there does not.
            if (first == (isDiagonal ? BBISHOP : BROOK)) continue;
            f += df, r += dr;
            while (IsOnBoard(f, r) && board.Fields[MakeSquare(f, r)] == EMPTY) f += df, r += dr;
            if (IsOnBoard(f, r) && board.Fields[MakeSquare(f, r)] == BKING) return true;
        }
    return false;
}
