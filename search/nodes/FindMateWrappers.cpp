// Wrappers the core search nodes run around their own work, in every search mode: the re-search under the
// strict SH_KEEPKINGONTHEEDGE (of a White node, and of the defender loop of the defence analysis), and the
// one-colour check with an extra black bishop on every square of its colour.
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/HeuristicHooks.h"
#include "search/quickermate/DefenceQuickerMate.h"
#include "search/nodes/FindMate.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/boardfacts/KingZoneGeometry.h"

namespace {

// The board's heuristics and the strictness flag as they were before the run, put back however the run ends;
// the stack's count of strict-edge runs is raised for the run's length.
class TStrictEdgeRunScope {
public:
    TStrictEdgeRunScope(TChessboard& board, TSearchStateData& state)
        : Board(board), State(state), Heur(board.Heur), HeurParams(board.HeurParams), Strict(state.KeepKingOnTheEdgeStrict)
    {
        ++State.StrictEdgeRunCount;
    }
    ~TStrictEdgeRunScope()
    {
        --State.StrictEdgeRunCount;
        Board.Heur = Heur;
        Board.HeurParams = HeurParams;
        State.KeepKingOnTheEdgeStrict = Strict;
    }
    TStrictEdgeRunScope(const TStrictEdgeRunScope&) = delete;
    TStrictEdgeRunScope& operator=(const TStrictEdgeRunScope&) = delete;

private:
    TChessboard& Board;
    TSearchStateData& State;
    const u32 Heur, HeurParams;
    const u8 Strict;
};

// The board's heuristics and the strictness flag as they were before a defender run, put back however the
// run ends.
class TDefenderEdgeRunScope {
public:
    TDefenderEdgeRunScope(TChessboard& board, TSearchStateData& state)
        : Board(board), State(state), Heur(board.Heur), HeurParams(board.HeurParams), Strict(state.KeepKingOnTheEdgeStrict)
    {
    }
    ~TDefenderEdgeRunScope() { Restore(); }
    void Restore()
    {
        Board.Heur = Heur;
        Board.HeurParams = HeurParams;
        State.KeepKingOnTheEdgeStrict = Strict;
    }
    TDefenderEdgeRunScope(const TDefenderEdgeRunScope&) = delete;
    TDefenderEdgeRunScope& operator=(const TDefenderEdgeRunScope&) = delete;

private:
    TChessboard& Board;
    TSearchStateData& State;
    const u32 Heur, HeurParams;
    const u8 Strict;
};

// The quicker-mate test of the mode, tried on each variant of the one-colour check before its search.
template <int Mode>
bool TryQuickerMate(TChessboard& board)
{
    if constexpr (Mode == SM_SOLVE) return FindQuickerMateWithAdditionalMoves(board);
    else return CheckQuickerMateInDefenceAnalysis<Mode>(board);
}

// The fields of one colour rank by rank: a1's colour for one-colour mode 1, the other for mode 2.
int VariantField(int n, u8 mode)
{
    const int rank = n / 4;
    const int shift = (rank % 2 == 0) ? 1 - (mode % 2) : (mode % 2);
    return 8 * rank + 2 * (n % 4) + shift;
}

} // namespace

template <int Mode, bool LogMoves>
TSearchResult RunFindMateWithKeepKingOnTheEdge(TChessboard& board)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    TSearchResult r;
    {
        const TStrictEdgeRunScope scope(board, s);
        board.Heur |= SH_KEEPKINGONTHEEDGE;
        if (board.WhiteQueens == 0 && board.WhiteRooks == 0 && board.WhiteBishops + board.WhiteKnights <= 2 &&
            CountWhiteFiguresGuardingBlackKingZone(board) != 0)
            board.Heur |= SH_AREKINGSNEAR;
        s.KeepKingOnTheEdgeStrict = 1;
        board.HeurParams = ComputeHeurParams(board);
        r = FindMate<Mode, LogMoves>(board, true);
    }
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
    // Both ends put the node back as it came: without the extra bishop, its one-colour mode in force again.
    // A failed check lets the node go on searching its one-colour board (a heuristic pass's simplification,
    // which the final pass does not make), not a variant with a bishop that the position does not have.
    auto restore = [&] {
        board = kept;
        board.ModeFlags = (u8)(board.ModeFlags | mode);
        board.HeurParams = ComputeHeurParams(board);
    };
    for (int n = 0; n < 32; ++n) {
        const int field = VariantField(n, mode);
        board = kept;
        board.LastMove.From = board.LastMove.To = (u8)field;
        if (board.Fields[field] != EMPTY) continue;
        board.Fields[field] = BBISHOP;
        ++board.BlackBishops;
        if (board.PliesLeft > 2 && !(board.Heur & SH_ZUGZWANGTRIANGLES) && TryQuickerMate<Mode>(board)) continue;
        if (FindMate<Mode, LogMoves>(board, true) < 1) {
            restore();
            return false;
        }
    }
    restore();
    return true;
}

template <int Mode, bool LogMoves>
TSearchResult RunDefenderRepliesWithKeepKingOnTheEdge(TChessboard& board)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    TDefenderEdgeRunScope scope(board, s);
    board.Heur |= SH_KEEPKINGONTHEEDGE;
    s.KeepKingOnTheEdgeStrict = 1;
    board.HeurParams = ComputeHeurParams(board);
    TSearchResult r = SearchDefenderReplies<Mode, LogMoves>(board);
    if (r <= 0) {
        scope.Restore();
        r = SearchDefenderReplies<Mode, LogMoves>(board);
    }
    return r;
}

template TSearchResult RunFindMateWithKeepKingOnTheEdge<SM_SOLVE, false>(TChessboard&);
template TSearchResult RunFindMateWithKeepKingOnTheEdge<SM_SOLVE, true>(TChessboard&);
template bool CheckFindMateWithExtraBlackBishop<SM_SOLVE, false>(TChessboard&);
template bool CheckFindMateWithExtraBlackBishop<SM_SOLVE, true>(TChessboard&);
template TSearchResult RunFindMateWithKeepKingOnTheEdge<SM_DEFENCEROOT, false>(TChessboard&);
template TSearchResult RunFindMateWithKeepKingOnTheEdge<SM_DEFENCEROOT, true>(TChessboard&);
template TSearchResult RunFindMateWithKeepKingOnTheEdge<SM_DEFENCE, false>(TChessboard&);
template TSearchResult RunFindMateWithKeepKingOnTheEdge<SM_DEFENCE, true>(TChessboard&);
template bool CheckFindMateWithExtraBlackBishop<SM_DEFENCEROOT, false>(TChessboard&);
template bool CheckFindMateWithExtraBlackBishop<SM_DEFENCEROOT, true>(TChessboard&);
template bool CheckFindMateWithExtraBlackBishop<SM_DEFENCE, false>(TChessboard&);
template bool CheckFindMateWithExtraBlackBishop<SM_DEFENCE, true>(TChessboard&);
template TSearchResult RunDefenderRepliesWithKeepKingOnTheEdge<SM_DEFENCEROOT, false>(TChessboard&);
template TSearchResult RunDefenderRepliesWithKeepKingOnTheEdge<SM_DEFENCEROOT, true>(TChessboard&);
template TSearchResult RunDefenderRepliesWithKeepKingOnTheEdge<SM_DEFENCE, false>(TChessboard&);
template TSearchResult RunDefenderRepliesWithKeepKingOnTheEdge<SM_DEFENCE, true>(TChessboard&);
