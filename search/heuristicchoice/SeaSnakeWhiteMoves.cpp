// White's short move list under SH_SEASNAKE: the king walks its island towards the approach field, the
// pendulum figure is taken when it may be, and the plan is dropped (all of White's moves, the heuristic
// cleared) wherever it no longer holds. The list only narrows and orders a heuristic pass; the only
// answer it ever claims is a mate found by the mate-in-one search, which proves itself within the node.
#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/heuristicchoice/HeuristicParams.h"
#include "search/heuristicchoice/IslandCacheAccess.h"
#include "search/heuristicchoice/PendulumCaptures.h"
#include "search/heuristicchoice/SeaSnakeFigureMoves.h"
#include "search/heuristicchoice/SeaSnakeMoveOrder.h"
#include "search/heuristicchoice/SpecialHeuristicServices.h"
#include "search/nodes/FullMoveLists.h"
#include "search/nodes/SolveStatePolling.h"
#include "search/predicates/FigureTrapTests.h"
#include "search/predicates/ForcingMateInOne.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/probes/WhiteCaptures.h"

std::atomic<TSeaSnakeDecisionAudit> SeaSnakeDecisionAuditHook{nullptr};

namespace {

TSeaSnakeMoves DropSeaSnake(TChessboard& b, TMove* out)
{
    b.Heur &= ~SH_SEASNAKE;
    b.HeurParams = ComputeHeurParams(b);
    return {GenerateFullWhiteMoveList(b, out), 0, 0};
}

// The forcing mate found by the mate-in-one search, as the only move: a mate proved within the node's
// plies, which is all that may decide it.
bool FindProvedMate(TChessboard& b, TMove* out)
{
    if (b.PliesLeft < 3 || !FindWhiteMateInOneVariant(b)) return false;
    out[0] = b.PlyStack->SearchState.Data.MateInOneMove;
    out[0].SortKey = 0;
    if (const TSeaSnakeDecisionAudit hook = SeaSnakeDecisionAuditHook.load(std::memory_order_acquire)) hook(b, out[0], b.PliesLeft);
    return true;
}

u8 FindPendulumSquare(const TChessboard& b, const TSeaSnakeRecord& r)
{
    if (r.PendulumField2 < 64 && b.Fields[r.PendulumField2] == r.PendulumFigure) return r.PendulumField2;
    if (r.PendulumField1 < 64 && b.Fields[r.PendulumField1] == r.PendulumFigure) return r.PendulumField1;
    return FindAdjacentFigureOfRecord(b, r);
}

// Black's last move took the pendulum figure off its two fields: from one of them, or from a square beside
// the approachable field across one of them.
bool IsPendulumBreak(const TChessboard& b, const TSeaSnakeRecord& r)
{
    const int from = b.LastMove.From, to = b.LastMove.To;
    if (to > 63 || b.Fields[to] != r.PendulumFigure) return false;
    if (from == r.PendulumField2 || from == r.PendulumField1) return true;
    if (r.PendulumField1 > 63 || KingDistance(from, r.PendulumField1) != 1 || KingDistance(to, r.PendulumField1) != 1) return false;
    const int middle = (from + to) / 2;
    return middle == r.PendulumField1 || middle == r.PendulumField2;
}

bool IsWalledKingStep(const TChessboard& b, const TSeaSnakeRecord& r)
{
    return b.Parent && b.LastMove.To < 64 && b.Fields[b.LastMove.To] == BKING && r.BlackKingWalled && IsBlackKingWalledByWhitePawns(b);
}

// The king's next square: towards the approach field from the pendulum's first field, off it onto the
// free first field, otherwise the next step of the island walk.
u8 NextKingSquare(const TChessboard& b, const TSeaSnakeRecord& r, const TIslandCacheEntry& island)
{
    const int king = b.WhiteKingSquare();
    if (king == r.PendulumField1) return r.SeaSnakeApproachField;
    if (king == r.SeaSnakeApproachField && r.PendulumField2 < 64 && b.Fields[r.PendulumField2] == EMPTY) return r.PendulumField1;
    return island.FirstSteps[king];
}

bool IsBlackOfficer(u8 code) { return IsBlackFigure(code) && code != BKING && code != BPAWN; }

// The moves besides the king's walk: the captures of a black figure that has just broken out, and, with
// time for them, the moves of the pattern's white figures that keep what they hold; each move once.
u8 AppendFigureMoves(TChessboard& b, TMove* out, u8 n)
{
    TMove extra[MaxMovesPerPosition];
    u8 k = 0;
    if (b.Parent && b.LastMove.To < 64 && IsBlackOfficer(b.Fields[b.LastMove.To])) k = AppendBrokenOutFigureCaptures(b, b.LastMove.To, extra, k);
    if (b.PliesLeft > 13 && !b.Problem->SeaSnakeFigureMap.empty()) k = AppendFigureMapMoves(b, extra, k);
    for (int i = 0; i < k && n < MaxMovesPerPosition; ++i) {
        bool listed = false;
        for (int j = 0; j < n && !listed; ++j)
            listed = out[j].From == extra[i].From && out[j].To == extra[i].To && out[j].Promotion == extra[i].Promotion;
        if (!listed) out[n++] = extra[i];
    }
    return n;
}

} // namespace

TSeaSnakeMoves GenerateSeaSnakeWhiteMoves(TChessboard& b, TMove* scratch, TMove* out)
{
    (void)scratch;
    if (!b.PlyStack || !b.Problem) return DropSeaSnake(b, out);
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    const TSeaSnakeRecord& r = s.SeaSnakeRecord;
    if (!r.HasPattern() || b.PliesLeft <= 2 * s.SeaSnakeOnlyAfterCount + 5) return DropSeaSnake(b, out);
    const u8 pendulum = FindPendulumSquare(b, r);
    if (pendulum > 63 && IsPendulumBreak(b, r) && HasBlackFigureMoveAvoidingMate(b) > 0) {
        if (FindProvedMate(b, out)) return {1, 1, 0};
        const u8 n = ListWhiteMovesMatingInThree(b, out);
        if (ShouldLeaveProbe(b)) return {0, 0, 1};
        if (n > 0) return {n, 0, 0};
        // No quick win: the escaped figure is taken, or (when it cannot be) every move is searched.
        b.Heur &= ~SH_SEASNAKE;
        b.HeurParams = ComputeHeurParams(b);
        const u8 takes = CollectWhiteLegalMovesToField(b, b.LastMove.To, out);
        if (takes > 0) return {takes, 0, 0};
        return DropSeaSnake(b, out);
    }
    // The walled king's list once went through the move preparation and took its value for a mate; that
    // value is a guess, so the node searches all of White's moves instead.
    if (IsWalledKingStep(b, r)) return DropSeaSnake(b, out);
    if (b.Parent && b.LastMove.Promotion != 0) return DropSeaSnake(b, out);
    if (pendulum < 64 && (b.WhiteKingChecker < 0 || b.WhiteKingChecker == pendulum)) {
        const u8 n = ListPendulumCaptures(b, out);
        if (n > 0) return {n, 0, 0};
    }
    if (b.WhiteKingChecker >= 0) return DropSeaSnake(b, out);
    const TIslandCache::TSnapshot island = GetWhiteKingIsland(b, r.PendulumField2, r.PendulumField1);
    if (!island) return DropSeaSnake(b, out);
    // A stop or a skip met here leaves the node as on any stop: no list, and nothing read into its absence.
    if (ShouldLeaveProbe(b)) return {0, 0, 1};
    u8 n = b.GenerateWhiteFigureMoves(b.WhiteKingSquare(), out);
    n = AppendFigureMoves(b, out, n);
    if (ShouldLeaveProbe(b)) return {0, 0, 1};
    if (n == 0) return DropSeaSnake(b, out);
    const u8 approach = r.SeaSnakeApproachField;
    OrderSeaSnakeWhiteMoves(b, n, out, approach, approach, NextKingSquare(b, r, *island), island->SquareClasses);
    return {n, 0, 0};
}
