/*
 * Reads a position and answers yes-or-no questions about it, or narrows a list of squares by such
 * a question. The test for squares beside the black king settles the geometry first and reads the
 * board only for squares that pass it; its list filter applies that test square by square. The
 * functions can be called in any order, and the filters write only to the caller's output list.
 */
#include "search/boardtests/ChoiceHelpers.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/TrappedFigures.h"

bool IsKeepKingAlmostStrict(const TChessboard& board)
{
    // Without a ply stack there is no search state to read, so the answer is no even with the flag
    // set.
    if (!(board.Heur & SH_KEEPKINGONTHEEDGE) || !board.PlyStack) return false;
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    return d.KeepKingOnTheEdgeStrict != 0 && d.bKeepKingAllowExceptions != 0;
}

bool CanBlackPawnPromoteInTime(const TChessboard& board)
{
    for (int sq = 0; sq < 64; ++sq) {
        if (board.Fields[sq] != BPAWN) continue;
        const int rank = SquareRank(sq);
        const int distance = rank == 6 ? 5 : rank;
        // The return sits inside the loop, so later pawns are not asked. A pawn on rank index 3
        // needs 4 full moves: 8 plies left pass, while 7 give 7 / 2 = 3 and fail.
        return (u8)(board.PliesLeft / 2) >= distance + 1;
    }
    return false;
}

bool ReachesSquareBesideBlackKing(const TChessboard& board, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    const int dx = kf - f, dy = kr - r;
    if (AbsInt(dx) <= 1 && AbsInt(dy) <= 1) return true;
    if (AbsInt(dx) >= 2 && AbsInt(dy) >= 2) return false;
    // Along the file when the square stands within one file of the king, else along the rank.
    const int target = AbsInt(dx) <= AbsInt(dy) ? MakeSquare(f, kr - Sign(dy)) : MakeSquare(kf - Sign(dx), r);
    const bool targetFree = board.Fields[target] != WPAWN;
    if (board.Fields[square] == WROOK) return targetFree;
    return IsLineBetweenEmpty(board.Fields, f, r, SquareFile(target), SquareRank(target)) && targetFree;
}

TFieldList<23>& FilterFieldsReachingSquareBesideBlackKing(const TChessboard& board, TFieldList<23>& out,
                                                          const TFieldList<23>& in)
{
    // Clearing first means `in` and `out` must be two different lists.
    out.Clear();
    for (int i = 0; i < in.Count; ++i)
        if (in.Fields[i] < 64 && ReachesSquareBesideBlackKing(board, in.Fields[i])) out.AddUnique(in.Fields[i]);
    return out;
}

TFieldList<23>& FilterRookLineFields(const TChessboard& board, TFieldList<23>& out, const TFieldList<23>& in)
{
    out.Clear();
    for (int i = 0; i < in.Count; ++i)
        if (in.Fields[i] < 64 && (board.Fields[in.Fields[i]] & 0x08)) out.AddUnique(in.Fields[i]);
    return out;
}

bool AreAllBlackFiguresTrapped(const TChessboard& b)
{
    // Knights enter the sum unreduced while the other kinds enter as untrapped counts. With 2
    // knights and a trapped queen the sum is 0 + 2 = 2, which matches only when both knights are
    // trapped too; one free rook makes it 3.
    const u8 free = (u8)((u8)(b.BlackQueens - CountTrappedBlackQueens(b)) + b.BlackKnights + (u8)(b.BlackRooks - CountTrappedBlackRooks(b)) +
                         (u8)(b.BlackBishops - CountTrappedBlackBishops(b)));
    return free == CountTrappedBlackKnights(b);
}
