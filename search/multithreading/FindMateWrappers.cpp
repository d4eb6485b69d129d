// Wrappers the core search node runs around its own work: the re-search under the strict
// SH_KEEPKINGONTHEEDGE, and the one-colour check with an extra black bishop on every square of its colour.
#include <set>

#include "core/PlyStack.h"
#include "search/nodes/FindMate.h"
#include "search/heuristicchoice/HeuristicHooks.h"
#include "search/predicates/PositionPredicateServices.h"
#include "search/nodes/SearchNodeSupport.h"
#include "core/SpecialHeuristicNames.h"

namespace {

// White figures other than pawns and the king that reach a square next to the black king.
bool HasWhiteFigureNearBlackKing(const TChessboard& board)
{
    const int king = board.BlackKingSquare();
    if (king < 0 || king > 63) return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int file = SquareFile(king) + df, rank = SquareRank(king) + dr;
            if ((df == 0 && dr == 0) || file < 0 || file > 7 || rank < 0 || rank > 7) continue;
            u8 pairs[2 * 64];
            const u8 n = board.ListWhiteFiguresReachingField(file, rank, pairs);
            for (int i = 0; i < n; ++i) {
                const u8 figure = board.Fields[pairs[2 * i] + 8 * pairs[2 * i + 1]];
                if (FigureType(figure) != FT_PAWN && FigureType(figure) != FT_KING) return true;
            }
        }
    return false;
}

// The squares of the colour of a1 for mode 1, the other colour for mode 2, rank by rank.
bool IsVariantSquare(int square, u8 mode) { return SquareColour(square) == (mode == 1 ? 0 : 1); }

} // namespace

template <int Mode, bool LogMoves>
TSearchResult RunFindMateWithKeepKingOnTheEdge(TChessboard& board)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    const u32 heur = board.Heur, heurParams = board.HeurParams;
    const u8 strict = s.KeepKingOnTheEdgeStrict;
    board.Heur |= SH_KEEPKINGONTHEEDGE;
    if (board.WhiteQueens == 0 && board.WhiteRooks == 0 && board.WhiteBishops + board.WhiteKnights <= 2 &&
        HasWhiteFigureNearBlackKing(board))
        board.Heur |= SH_AREKINGSNEAR;
    s.KeepKingOnTheEdgeStrict = 1;
    board.HeurParams = ComputeHeurParams(board);
    const TSearchResult r = FindMate<Mode, LogMoves>(board, true);
    board.Heur = heur;
    board.HeurParams = heurParams;
    s.KeepKingOnTheEdgeStrict = strict;
    return r > 0 ? r : (TSearchResult)SR_NOMATE;
}

template <int Mode, bool LogMoves>
bool CheckFindMateWithExtraBlackBishop(TChessboard& board)
{
    const u8 mode = board.OneColourMode();
    if (mode != 1 && mode != 2) return false;
    board.ModeFlags = (u8)(board.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK);
    board.HeurParams = ComputeHeurParams(board);
    const TChessboard kept = board;
    for (int square = 0; square < 64; ++square) {
        if (!IsVariantSquare(square, mode)) continue;
        board = kept;
        board.LastMove.From = board.LastMove.To = (u8)square;
        if (board.Fields[square] != EMPTY) continue;
        board.Fields[square] = BBISHOP;
        ++board.BlackBishops;
        if (board.PliesLeft > 2 && !(board.Heur & SH_ZUGZWANGTRIANGLES) && FindQuickerMateWithAdditionalMoves(board)) continue;
        if (FindMate<Mode, LogMoves>(board, true) < 1) {
            // The node goes on with the failed variant: the bishop stays, the one-colour mode comes back.
            board.ModeFlags = (u8)(board.ModeFlags | mode);
            board.HeurParams = ComputeHeurParams(board);
            return false;
        }
    }
    return true;
}

template TSearchResult RunFindMateWithKeepKingOnTheEdge<SM_SOLVE, false>(TChessboard&);
template TSearchResult RunFindMateWithKeepKingOnTheEdge<SM_SOLVE, true>(TChessboard&);
template bool CheckFindMateWithExtraBlackBishop<SM_SOLVE, false>(TChessboard&);
template bool CheckFindMateWithExtraBlackBishop<SM_SOLVE, true>(TChessboard&);
