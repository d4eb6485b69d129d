// The forcing-line members of the position test (the family's scheme is SearchForcingLineMate), the
// register look-up of a known mate and the deepening search with the edge heuristic.
#include "search/probes/ForcingLineMates.h"

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/probes/IterativeDeepening.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/probes/ChecksOnlyMate.h"

namespace {

constexpr u16 SacrificeLineDepth = 7;
constexpr u16 OnlyDefenceLineDepth = 5;

} // namespace

bool SearchChecksOnlyMateWithSacrifices(TChessboard& board)
{
    return SearchForcingLineMate(board, SacrificeLineDepth, TForcingLine::Sacrifices, false);
}

bool SearchChecksOnlyMateWithSacrificesStep(TChessboard& board, u16 depth)
{
    return SearchForcingLineMate(board, depth, TForcingLine::Sacrifices, true);
}

bool SearchOnlyDefenceMate(TChessboard& board, u16)
{
    return SearchForcingLineMate(board, OnlyDefenceLineDepth, TForcingLine::OnlyDefence, false);
}

bool SearchOnlyDefenceMateStep(TChessboard& board, u16 depth)
{
    return SearchForcingLineMate(board, depth, TForcingLine::OnlyDefence, true);
}

bool IsMateKnownInTemporaryRegister(const TChessboard& board)
{
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(board);
    if (!reg || !board.PlyStack || !IsProblemLongEnoughForRegister(board)) return false;
    if (board.PliesLeft < 3) {
        const TSearchStateData& s = board.PlyStack->SearchState.Data;
        if (s.DeepeningNesting == 0 || s.AdditionalMovesAllowance < 1) return false;
    }
    if (!CanUseTemporaryRegister(board)) return false;
    return reg->Find(board.PliesLeft, board, board.Heur, board.HeurParams) == TR_MATE;
}

namespace {

// The edge rule's parameters of a thread, as the deepening search with the edge heuristic sets them and
// puts them back.
struct TEdgeRuleParameters {
    u8 Strict, AllowExceptions, DynRelaxCaptures, DynRelaxOnAdvancedPawn, InclCorner;

    static TEdgeRuleParameters Of(const TSearchStateData& s)
    {
        return {s.KeepKingOnTheEdgeStrict, s.bKeepKingAllowExceptions, s.DynRelaxCaptures, s.bDynRelaxOnAdvancedPawn, s.bInclCorner};
    }
    void ApplyTo(TSearchStateData& s) const
    {
        s.KeepKingOnTheEdgeStrict = Strict;
        s.bKeepKingAllowExceptions = AllowExceptions;
        s.DynRelaxCaptures = DynRelaxCaptures;
        s.bDynRelaxOnAdvancedPawn = DynRelaxOnAdvancedPawn;
        s.bInclCorner = InclCorner;
    }
};

// The rule in its plain lenient form: no strictness, no exceptions, no dynamic relaxation, the squares
// next to the corners counted as edge squares.
constexpr TEdgeRuleParameters kLenientEdgeRule{0, 0, 0, 0, 1};

} // namespace

template <int N>
bool RunDeepeningSearchWithKeepKingOnTheEdge(TChessboard& board)
{
    static_assert(N == 9 || N == 11);
    const u32 heur = board.Heur, heurParams = board.HeurParams;
    const bool deferredCheck = (board.PositionFlags & PF_KING_EDGE_EXCEPTION_USED) != 0;
    const int bk = board.BlackKingSquare();
    const bool nearEdge = board.BlackKingEdgeDistance() == 0 || bk == 9 || bk == 14 || bk == 49 || bk == 54;
    TSearchStateData* s = board.PlyStack ? &board.PlyStack->SearchState.Data : nullptr;
    const TEdgeRuleParameters saved = s ? TEdgeRuleParameters::Of(*s) : kLenientEdgeRule;
    if (nearEdge) {
        // The rule the search runs under is the lenient one whatever the outer search had set: its
        // parameters, and a pending deferred edge check of the board, belong to the outer heuristics.
        board.Heur |= SH_KEEPKINGONTHEEDGE;
        if (s) kLenientEdgeRule.ApplyTo(*s);
        board.PositionFlags &= (u16)~PF_KING_EDGE_EXCEPTION_USED;
        board.HeurParams = ComputeHeurParams(board);
    }
    const bool mate = DeepeningSearch<N>(board);
    board.Heur = heur;
    board.HeurParams = heurParams;
    if (s) saved.ApplyTo(*s);
    if (deferredCheck) board.PositionFlags |= PF_KING_EDGE_EXCEPTION_USED;
    return mate;
}

template bool RunDeepeningSearchWithKeepKingOnTheEdge<9>(TChessboard&);
template bool RunDeepeningSearchWithKeepKingOnTheEdge<11>(TChessboard&);
