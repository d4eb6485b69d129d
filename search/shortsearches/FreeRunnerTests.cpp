/*
 * Decides whether a white pawn can run to the last rank without Black stopping it, once for a
 * standing pawn and once for a pawn that has just moved. Both tests go through the same stages and
 * give up at the first obstacle: black officers, then the black king's distance to the promotion
 * square, then the file ahead. They share the final path test but weigh the king differently,
 * because after a move it is Black's turn. Neither checks that a white pawn really stands on the
 * given square.
 */
#include "search/shortsearches/FreeRunnerTests.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/shortsearches/PromotionGuards.h"
#include "search/boardfacts/MinorFiguresAgainstPawns.h"

namespace {

// Nothing stops the pawn on `file` on the ranks from `start` up: no black figure or white pawn on the
// file, no black pawn beside it.
bool IsPathFree(const TChessboard& b, int file, int start)
{
    // A start of 8 skips the loop and gives true. White officers on the file do not count as
    // obstacles.
    for (int r = start; r <= 7; ++r) {
        const u8 c = b.Fields[MakeSquare(file, r)];
        if (IsBlackFigure(c) || c == WPAWN) return false;
        if (file > 0 && b.Fields[MakeSquare(file - 1, r)] == BPAWN) return false;
        if (file < 7 && b.Fields[MakeSquare(file + 1, r)] == BPAWN) return false;
    }
    return true;
}

}  // namespace

bool IsWhitePawnFreeRunner(const TChessboard& b, int f, int r)
{
    // A lone black bishop may still miss the pawn's path; any other black officer stops it.
    const int officers = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights;
    if (officers > 0) {
        // With exactly one officer left, a bishop count other than 1 means it is a queen, rook or
        // knight.
        if (officers > 1 || b.BlackBishops != 1) return false;
        int bishop = -1;
        for (int s = 0; s < 64 && bishop < 0; ++s)
            if (b.Fields[s] == BBISHOP) bishop = s;
        if (bishop < 0 || CanBlackBishopCatchWhitePawn(b, bishop, f, r)) return false;
    }
    // The rule of the square: inside it the king must still find a way onto the pawn's file.
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int kd = std::max(std::abs(kf - f), std::abs(kr - 7));
    const int pd = std::max(0, 7 - r);
    // For a pawn on e5 `pd` is 3. A king on b7 is three files from e8, so `kd` is 3 and it counts
    // as inside.
    if (kd <= pd) {
        if (std::abs(kf - f) <= 1) return false;
        TFieldList<64> region;
        CollectBlackKingReachableFields(b, region);
        // One reachable field on the pawn's file is enough to refuse, whatever its rank.
        for (int i = 0; i < region.Count; ++i)
            if (SquareFile(region.Fields[i]) == f) return false;
    }
    return IsPathFree(b, f, r + 1);
}

bool IsMovedWhitePawnFreeRunner(const TChessboard& b, u8 fromRank, i8 f, u8 toRank)
{
    // `e` is one rank below the target, which credits Black with the move: e2-e4 gives 2 and `pd`
    // 5, though four steps remain.
    const int e = toRank - fromRank <= 1 ? fromRank : fromRank + 1;
    const int pd = std::max(0, 7 - e);
    const int officers = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights;
    if (officers > 0) {
        if (officers == b.BlackKnights) {
            // The rank test must come first, as it keeps the lookup on the board.
            if (toRank >= 7 || b.Fields[MakeSquare(f, toRank + 1)] != EMPTY) return false;
            for (int s = 0; s < 64; ++s)
                if (b.Fields[s] == BKNIGHT && CanBlackKnightStopWhitePawn(b, s, f, toRank + 1)) return false;
        } else {
            if (officers > 1 || b.BlackBishops != 1) return false;
            int bishop = -1;
            for (int s = 0; s < 64 && bishop < 0; ++s)
                if (b.Fields[s] == BBISHOP) bishop = s;
            if (bishop < 0 || CanBlackBishopCatchWhitePawn(b, bishop, f, toRank)) return false;
        }
    }
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int kd = std::max(std::abs(kf - f), std::abs(kr - 7));
    if (kd <= pd) {
        if (std::abs(kf - f) == std::abs(kr - 7)) {
            const int df = (f > kf) - (f < kf);
            int c = 0;
            // Black figures on the king's diagonal to the promotion square each cost it one move.
            // King b5 against an e-pawn has `kd` 3; one figure on c6 makes 4, still in time if
            // `pd` is 5.
            for (int x = kf + df, y = kr + 1; y < 7; x += df, ++y)
                if (IsBlackFigure(b.Fields[MakeSquare(x, y)])) ++c;
            if (c + kd < pd) return false;
            if (c == 1 && c + kd == pd)
                for (int x = kf + df, y = kr + 1; y <= 6; x += df, ++y) {
                    if (b.Fields[MakeSquare(x, y)] != BPAWN) continue;
                    // A black figure right below the pawn keeps it from stepping out of the king's
                    // way, so the king stays blocked.
                    if (IsBlackFigure(b.Fields[MakeSquare(x, y - 1)])) break;
                    if (y != 5) return false;
                    if (!IsFieldAttackedByFreeWhitePawn(b, x, 4)) return false;
                    if (b.Fields[MakeSquare(x, 6)] == BPAWN) break;
                    if (!IsFieldAttackedByWhite(b, x, 5)) return false;
                    break;
                }
        } else if ((std::abs(f - kf) <= 2 || b.WhiteRooks + b.WhiteQueens == 0) && b.WhiteQueens == 0) {
            // Reached only without a white queen, when the king is within two files or White has
            // no rook either.
            return false;
        }
    }
    return IsPathFree(b, f, toRank + 1);
}
