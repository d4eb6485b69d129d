// White's short move list under SH_SEASNAKE: the king walks its island towards the approach field, the
// pendulum figure is taken when it may be, and the plan is dropped (all of White's moves, the heuristic
// cleared) wherever it no longer holds. The list only narrows and orders a heuristic pass; the only
// answer it ever claims is a mate found by the mate-in-one search, which proves itself within the node.
#include <algorithm>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/seasnake/IslandKingTests.h"
#include "search/seasnake/IslandPathSearch.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/seasnake/PendulumCaptures.h"
#include "search/seasnake/SeaSnakeFigureMoves.h"
#include "search/seasnake/SeaSnakeMoveOrder.h"
#include "search/seasnake/SeaSnakePawnMoves.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/SpecialHeuristicServices.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/IterativeDeepening.h"
#include "search/searchstate/SearchRecursion.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/figuretraps/FigureTrapTests.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "search/boardtests/PawnDomination.h"
#include "search/boardfacts/WhiteCaptures.h"

std::atomic<TSeaSnakeDecisionAudit> SeaSnakeDecisionAuditHook{nullptr};
std::atomic<TSeaSnakeRouteAudit> SeaSnakeRouteAuditHook{nullptr};

namespace {

// NodeFlags: the node answered a capture with check by taking the checking figure back, or the king's check
// after a capture; two plies on the island is computed afresh.
constexpr u16 NodeFlagSeaSnakeRetreat = 0x2000;
// PositionFlags: the strict edge rule does not apply for the move pair after such a retreat.
constexpr u16 PositionFlagStrictEdgeSuspended = 0x8000;
// NodeFlags: the pawn phase. White has taken a trapped black figure that moved, and its pawns may now run;
// the boards of the line below inherit it.
constexpr u16 NodeFlagSeaSnakePawnPhase = 0x1000;

void AddReleasedPawnField(TSearchStateData& s, u8 square)
{
    auto& list = s.SeaSnakeReleasedPawnFields;
    if (!list.Contains(square) && list.Count < 23) list.Fields[list.Count++] = square;
}

// In the pawn phase a black pawn's capture frees the white pawn that stood below it: that pawn joins the
// released ones.
void NoteReleasedPawn(TChessboard& b)
{
    if (!(b.NodeFlags & NodeFlagSeaSnakePawnPhase) || !b.Parent) return;
    const TMove& last = b.LastMove;
    if (last.To > 63 || last.From > 63 || last.From < 8 || b.Fields[last.To] != BPAWN) return;
    if (SquareFile(last.From) == SquareFile(last.To)) return;
    const u8 below = (u8)(last.From - 8);
    if (b.Fields[below] == WPAWN) AddReleasedPawnField(b.PlyStack->SearchState.Data, below);
}

TSeaSnakeMoves DropSeaSnake(TChessboard& b, TMove* out)
{
    b.Heur &= ~SH_SEASNAKE;
    b.HeurParams = ComputeHeurParams(b);
    return {GenerateFullWhiteMoveList(b, out), 0, 0};
}

// The forcing mate found by the mate-in-one search, as the only move: a mate proved within the node's
// plies, which is all that may decide it. A White node has at least the one ply the mate needs (its plies
// are odd), so the test runs at every depth the generator sees.
bool FindProvedMate(TChessboard& b, TMove* out, bool (*find)(TChessboard&) = FindWhiteMateInOneVariant)
{
    if (!find(b)) return false;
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

// The black king has stepped into the wall of White's pawns: the plan is dropped, and all of White's moves
// go through the move preparation, whose count is the list. Its out value counts the moves that the
// tablebase answer proves to mate within the node's plies, placed in front: when it is positive the first
// move mates and the node is decided on that proved mate.
TSeaSnakeMoves PrepareWalledKingMoves(TChessboard& b, TMove* out)
{
    const TSeaSnakeMoves all = DropSeaSnake(b, out);
    i32 proved = 0;
    u8 hint = 0;
    const u8 n = SearchRecursion::PrepareWhiteMoveList(b, all.Count, out, &proved, &hint, false, nullptr);
    if (proved > 0 && n > 0) {
        if (const TSeaSnakeDecisionAudit hook = SeaSnakeDecisionAuditHook.load(std::memory_order_acquire)) hook(b, out[0], b.PliesLeft);
        return {n, 1, 0};
    }
    return {n, 0, 0};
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

// White's moves onto `square`, pins and checks not looked at (the node refuses a move that leaves the king
// in check).
u8 ListWhiteMovesOntoSquare(const TChessboard& b, int square, TMove* out)
{
    return b.FigureFieldsValid ? b.ListWhiteMovesToFieldVariant(out, square) : b.ListWhiteMovesToField(out, square);
}

// Appends the moves in their order, as long as the caller's buffer has room (it holds as many moves as White
// can have; a fuller list would write past it).
u8 AppendMoves(TMove* out, u8 n, const TMove* extra, u8 k)
{
    for (int i = 0; i < k && n < MaxMovesPerPosition; ++i) out[n++] = extra[i];
    return n;
}

// The pawn captures and pushes that the plan keeps for later: appended behind the king's walk.
// Eight pawns give at most seven moves each, and the king eight more.
constexpr int PawnMoveCapacity = 80;

struct TKeptPawnMoves {
    TMove Captures[PawnMoveCapacity];
    u8 CaptureCount = 0;
    TMove Pushes[PawnMoveCapacity];
    u8 PushCount = 0;
};

// The result of the pawn steps: a list to return, or nothing yet (the walk goes on).
struct TPawnStep {
    bool Done = false;
    TSeaSnakeMoves Moves{0, 0, 0};
};

TPawnStep Return(u8 n, u8 decided) { return TPawnStep{true, {n, decided, 0}}; }

bool IsPawnMoveFree(const TChessboard& b, int from, int to) { return !IsMoveBlockedByPin(b, from, b.WhiteKingSquare(), to, true); }

// The white pawns that may capture: those standing where the pattern's capturing pawns stood at the root
// (or where those pawns went), and those beside a black pawn that has just arrived.
TCapturePawns CollectCapturePawns(const TChessboard& b)
{
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    TCapturePawns pawns;
    for (int i = 0; i < s.SeaSnakeFieldsB.Count; ++i) {
        const u8 root = s.SeaSnakeFieldsB.Fields[i];
        const u8 now = b.Fields[root] == WPAWN ? root : b.TraceFigureFromRoot(root);
        if (now < 64 && b.Fields[now] == WPAWN) pawns.AddUnique(now);
    }
    const int t = b.LastMove.To;
    if (b.Parent && t < 64 && b.Fields[t] == BPAWN && SquareRank(t) > 0) {
        for (int df : {-1, 1}) {
            const int f = SquareFile(t) + df, r = SquareRank(t) - 1;
            if (IsOnBoard(f, r) && b.Fields[MakeSquare(f, r)] == WPAWN && !pawns.Contains((u8)MakeSquare(f, r))) AddSeaSnakeCapturePawn(b, pawns, f, r);
        }
    }
    return pawns;
}

bool IsEnPassantTarget(const TChessboard& b, int r, int tf)
{
    const TMove& last = b.LastMove;
    return r == 4 && b.Parent && last.To == MakeSquare(tf, 4) && last.From == MakeSquare(tf, 6) && b.Fields[last.To] == BPAWN;
}

// A black figure that has just stepped in front of the pawn beside its king: the pawn takes it when no
// other black figure covers the square and White still does with the pawn gone.
bool IsJustArrivedFigureCapture(TChessboard& b, int from, int to)
{
    if (!b.Parent || b.LastMove.To != to || !IsBlackFigure(b.Fields[to]) || b.Fields[to] == BPAWN || b.Fields[to] == BKING) return false;
    const int bk = b.BlackKingSquare();
    if (std::abs(SquareFile(bk) - SquareFile(to)) != 1 || SquareRank(bk) != SquareRank(from) + 2) return false;
    TRemovedFigure lifted(&b, (u8)from);
    return !b.IsFieldAttackedByBlackExceptKing(SquareFile(to), SquareRank(to)) && b.IsFieldAttackedByWhiteByScan(SquareFile(to), SquareRank(to));
}

struct TCaptureScan {
    u8 Count = 0;
    bool Keep = true;
    u8 Special = 0;
    // A search with the plan set aside proved the node won when the capture of a just-arrived figure was met.
    bool Decided = false;
    TMove Capture{};
};

// Runs `search` under the heuristics `heur` for its time (the parameters recomputed), then puts the board's
// own back: true on a mate it proved.
template <class TSearch>
bool IsMatedUnderHeuristics(TChessboard& b, u32 heur, TSearch search)
{
    const u32 own = b.Heur;
    const auto params = b.HeurParams;
    b.Heur = heur;
    b.HeurParams = ComputeHeurParams(b);
    const bool mated = search(b);
    b.Heur = own;
    b.HeurParams = params;
    return mated;
}

// The same with the plan dropped (SH_SEASNAKE off).
template <class TSearch>
bool IsMatedWithPlanSetAside(TChessboard& b, TSearch search)
{
    return IsMatedUnderHeuristics(b, b.Heur & ~(u32)SH_SEASNAKE, search);
}

// A deepening search of nine plies with the plan dropped for its time: true on a mate it proved.
bool IsMatedInNinePliesWithoutPlan(TChessboard& b)
{
    return IsMatedWithPlanSetAside(b, [](TChessboard& c) { return DeepeningSearch<9>(c); });
}

void ScanPawnCaptures(TChessboard& b, const TCapturePawns& pawns, u8 pendulum, const u8* island, TMove* out, TCaptureScan& scan)
{
    const TSeaSnakeRecord& rec = b.PlyStack->SearchState.Data.SeaSnakeRecord;
    for (int i = 0; i < pawns.Count; ++i) {
        const int sq = pawns.Fields[i], f = SquareFile(sq), r = SquareRank(sq);
        if (r >= 7) continue;
        for (int df : {-1, 1}) {
            const int tf = f + df;
            if (tf < 0 || tf > 7) continue;
            const int to = MakeSquare(tf, r + 1);
            const u8 code = b.Fields[to];
            if (code == BPAWN || (code == EMPTY && IsEnPassantTarget(b, r, tf))) {
                if (!IsPawnMoveFree(b, sq, to)) continue;
                const i8 c = ClassifySeaSnakePawnCapture(b, f, r, tf, r + 1);
                u8 seen = 0;
                if (c == 0 || IsPawnMoveRefutedByPendulumCheck(b, f, r, tf, r + 1, pendulum, seen, island, rec.PendulumField1)) continue;
                out[scan.Count++] = TMove{(u8)sq, (u8)to, (u8)(r + 1 == 7 ? FT_QUEEN : 0), 0};
                if (seen != 1) scan.Keep = false;
                if (c < 0) ++scan.Special;
            } else if (IsPawnMoveFree(b, sq, to) && IsJustArrivedFigureCapture(b, sq, to)) {
                const TMove capture{(u8)sq, (u8)to, (u8)(r + 1 == 7 ? FT_QUEEN : 0), 0};
                if (IsMatedInNinePliesWithoutPlan(b)) {
                    scan.Decided = true;
                    scan.Capture = capture;
                    return;
                }
                if (ShouldLeaveProbe(b)) return;
                out[scan.Count++] = capture;
            }
        }
        // With the pendulum figure off its fields, a black officer that Black's last move put in front of
        // the pawn and that checks the king is taken.
        if (pendulum < 64) continue;
        for (int df : {-1, 1}) {
            const int tf = f + df;
            if (tf < 0 || tf > 7) continue;
            const int to = MakeSquare(tf, r + 1);
            if (!IsBlackOfficer(b.Fields[to]) || b.WhiteKingChecker != (i8)to || b.LastMove.To != to || !IsPawnMoveFree(b, sq, to)) continue;
            const TMove capture{(u8)sq, (u8)to, (u8)(r + 1 == 7 ? FT_QUEEN : 0), 0};
            out[scan.Count++] = capture;
        }
    }
}

// The king's moves behind the pawn moves: all of them, or only its captures.
u8 AppendKingMoves(const TChessboard& b, TMove* out, u8 n, bool capturesOnly)
{
    TMove king[16];
    u8 k = b.GenerateWhiteFigureMoves(b.WhiteKingSquare(), king);
    if (capturesOnly) {
        u8 m = 0;
        for (int i = 0; i < k; ++i)
            if (IsBlackFigure(b.Fields[king[i].To])) king[m++] = king[i];
        k = m;
    }
    return AppendMoves(out, n, king, k);
}

// Black's last move took a white bishop, rook, queen or knight.
bool HasBlackTakenWhiteOfficer(const TChessboard& b)
{
    if (!b.Parent || b.LastMove.To > 63) return false;
    const u8 taken = b.Parent->Fields[b.LastMove.To];
    return IsWhiteFigure(taken) && taken != WKING && taken != WPAWN;
}

// The island of the position: looked up, or, once Black has taken a white officer (the king's walk may have
// changed with it), computed by the pattern's path search when the cache has none.
TIslandCache::TSnapshot PositionIsland(TChessboard& b)
{
    const TSeaSnakeRecord& r = b.PlyStack->SearchState.Data.SeaSnakeRecord;
    return HasBlackTakenWhiteOfficer(b) ? QueryWhiteKingIsland(b, r.PendulumField2, r.PendulumField1)
                                        : GetWhiteKingIsland(b, r.PendulumField2, r.PendulumField1);
}

// The pendulum figure's captures when no pawn may take: king captures only onto the island.
TPawnStep TakePendulumInstead(TChessboard& b, TMove* out)
{
    const u8 n = ListPendulumCaptures(b, out);
    if (n == 0) return {};
    const TIslandCache::TSnapshot j = PositionIsland(b);
    u8 kept = n;
    if (j) {
        kept = 0;
        for (int i = 0; i < n; ++i)
            if (b.Fields[out[i].From] != WKING || j->SquareClasses[out[i].To] != 0) out[kept++] = out[i];
    }
    if (kept == 0) return {};
    if (FindProvedMate(b, out)) return Return(1, 1);
    return Return(kept, 0);
}

// A push goes at once when a black pawn can take the pushed pawn where no free white pawn retakes and
// White's other figures are free to answer.
bool IsPushUrgent(const TChessboard& b, const TMove& m)
{
    const int f = SquareFile(m.From), r = SquareRank(m.From);
    if (r >= 6 || b.BlackPawns == 0) return false;
    for (int df : {-1, 1}) {
        const int bf = f + df;
        if (!IsOnBoard(bf, r + 1) || b.Fields[MakeSquare(bf, r + 1)] != BPAWN) continue;
        if (IsMoveBlockedByPin(b, MakeSquare(bf, r + 1), b.BlackKingSquare(), m.From, false)) continue;
        if (!IsFieldAttackedByFreeWhitePawn(b, f, r) && AreOtherWhiteFiguresFree(b, f, r)) return true;
    }
    return false;
}

// Steps of the pawns: captures that the plan allows (with the king's moves behind them when the plan
// holds), else the pendulum figure's capture, else pushes; moves not wanted now are kept in `kept`.
TPawnStep RunPawnSteps(TChessboard& b, u8 pendulum, TMove* out, TKeptPawnMoves& kept)
{
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const TSeaSnakeRecord& rec = s.SeaSnakeRecord;
    // In check as well: the capture of a checking figure is one of the pawns' moves.
    if (s.SeaSnakeFieldsB.Count == 0) return {};
    const TCapturePawns pawns = CollectCapturePawns(b);
    const TIslandCache::TSnapshot island = GetWhiteKingIsland(b, rec.PendulumField2, rec.PendulumField1);
    const u8* map = island ? island->SquareClasses : nullptr;
    TCaptureScan scan;
    ScanPawnCaptures(b, pawns, pendulum, map, out, scan);
    if (scan.Decided) {
        out[0] = scan.Capture;
        if (const TSeaSnakeDecisionAudit hook = SeaSnakeDecisionAuditHook.load(std::memory_order_acquire)) hook(b, TMove{NoSquare, NoSquare, 0, 0}, b.PliesLeft);
        return Return(1, 1);
    }
    if (ShouldLeaveProbe(b)) return TPawnStep{true, {0, 0, 1}};
    if (scan.Count > 0) {
        if (FindProvedMate(b, out)) return Return(1, 1);
        u8 n = scan.Count;
        if (n > 1) OrderSeaSnakePawnCaptures(b, out, n);
        if (scan.Keep || scan.Special > 0) {
            TMove pushes[PawnMoveCapacity];
            const u8 p = ListSeaSnakePawnPushes(b, pawns, pendulum, pushes, map, rec.PendulumField1);
            n = AppendMoves(out, n, pushes, p);
            n = AppendKingMoves(b, out, n, false);
        }
        if (n > scan.Special) {
            if (!scan.Keep && scan.Special == 0) n = AppendKingMoves(b, out, n, true);
            return Return(n, 0);
        }
        kept.CaptureCount = std::min<u8>(n, PawnMoveCapacity);
        std::copy(out, out + kept.CaptureCount, kept.Captures);
    } else {
        const TPawnStep pendulumStep = TakePendulumInstead(b, out);
        if (pendulumStep.Done) return pendulumStep;
    }
    const u8 n = ListSeaSnakePawnPushes(b, pawns, pendulum, out, map, rec.PendulumField1);
    if (ShouldLeaveProbe(b)) return TPawnStep{true, {0, 0, 1}};
    if (n == 0) return {};
    if (FindProvedMate(b, out)) return Return(1, 1);
    for (int i = 0; i < n; ++i)
        if (IsPushUrgent(b, out[i])) return Return(n, 0);
    kept.PushCount = std::min<u8>(n, PawnMoveCapacity);
    std::copy(out, out + kept.PushCount, kept.Pushes);
    return {};
}

// A kept push joins the king's walk when it runs into a black pawn, or when the pawn can run to its
// last rank in the plies left over squares that no black figure takes and that White covers beside the
// black king.
bool IsKeptPushWorthwhile(const TChessboard& b, const TMove& m)
{
    const int f = SquareFile(m.To);
    for (int r = SquareRank(m.To) + 1; r <= 6; ++r) {
        const u8 code = b.Fields[MakeSquare(f, r)];
        if (code == EMPTY) continue;
        if (code == BPAWN) return true;
        break;
    }
    const int start = SquareRank(m.From) + 1;
    if (7 - start > (b.PliesLeft + 1) / 2) return false;
    const int bk = b.BlackKingSquare();
    for (int r = start; r <= 7; ++r) {
        const int sq = MakeSquare(f, r);
        u8 who = 0;
        if (sq != m.To && b.Fields[sq] != EMPTY) return false;
        if (b.FindBlackAttackerOfFieldExceptKing(f, r, &who)) return false;
        if (KingDistance(sq, bk) == 1 && !b.FindWhiteAttackerOfField(f, r, &who)) return false;
    }
    return true;
}

// The moves besides the king's walk, in this order: after a black pawn move the repeatable
// checking captures of pawns; with time for them, the moves of the pattern's white figures that keep what
// they hold; the pawn captures kept for later; the captures of a black figure that has just broken out.
u8 AppendFigureMoves(TChessboard& b, TMove* out, u8 n, const TKeptPawnMoves& kept)
{
    TMove extra[MaxMovesPerPosition];
    u8 k = 0;
    // After a black pawn move a checking capture of a pawn that Black can only answer by stepping to and fro.
    if (b.Parent && b.LastMove.To < 64 && b.Fields[b.LastMove.To] == BPAWN) k = AppendCheckingCapturesOfBlackPawns(b, k, extra);
    if (b.PliesLeft > 13 && !b.Problem->SeaSnakeFigureMap.empty()) k = AppendFigureMapMoves(b, extra, k);
    n = AppendMoves(out, n, extra, k);
    n = AppendMoves(out, n, kept.Captures, kept.CaptureCount);
    if (b.Parent && b.LastMove.To < 64 && IsBlackOfficer(b.Fields[b.LastMove.To])) {
        k = AppendBrokenOutFigureCaptures(b, b.LastMove.To, extra, 0);
        n = AppendMoves(out, n, extra, k);
    }
    return n;
}

// After the king's moves, the moves of the push pawns: for each of their squares the white pawn on it, or
// the first white pawn above it on its file. The list of push pawns is empty (nothing fills it), so the
// king's moves stand alone here.
u8 AppendPushPawnMoves(TChessboard& b, TMove* out, u8 n)
{
    const auto& pawns = b.PlyStack->SearchState.Data.SeaSnakePushPawnFields;
    for (int i = 0; i < pawns.Count; ++i) {
        int sq = pawns.Fields[i];
        while (sq < 64 && b.Fields[sq] != WPAWN) sq += 8;
        if (sq > 63) continue;
        TMove moves[32];
        const u8 k = b.GenerateWhiteFigureMoves(sq, moves);
        n = AppendMoves(out, n, moves, k);
    }
    return n;
}

// The kept pushes behind them: every one when a white pawn stands on the king's way (the pawn must make room).
u8 AppendKeptPushes(const TChessboard& b, TMove* out, u8 n, const TKeptPawnMoves& kept, bool pawnOnPath)
{
    for (int i = 0; i < kept.PushCount; ++i)
        if (pawnOnPath || IsKeptPushWorthwhile(b, kept.Pushes[i])) n = AppendMoves(out, n, &kept.Pushes[i], 1);
    return n;
}

// The king stands on the approach field with the pendulum figure on its far field, out of reach.
bool ArePushesFirst(const TChessboard& b, u8 pendulum)
{
    const TSeaSnakeRecord& rec = b.PlyStack->SearchState.Data.SeaSnakeRecord;
    const int king = b.WhiteKingSquare();
    return king == rec.SeaSnakeApproachField && pendulum < 64 && pendulum == rec.PendulumField2 && KingDistance(king, pendulum) > 1;
}

// There, or when the king has to lose a move, the kept pushes go first: when there are any, the king stands
// on its island and the figure cannot reach it.
bool IsPushFirstPosition(TChessboard& b, u8 pendulum, const u8* island, const TKeptPawnMoves& kept)
{
    const int king = b.WhiteKingSquare();
    // Open is any non-zero class, the free class 255 among them. The island's walk readers take a class
    // below 1 (signed) as closed, but this test asks only whether the king stands on the island at all, and
    // the push-first test of this generator reads the record so: a king on a free square keeps the pushes.
    if (kept.PushCount == 0 || b.WhiteKingChecker >= 0 || island[king] == 0) return false;
    return pendulum > 63 || !CanPendulumFigureThreatenWhiteKing(b, pendulum);
}

// The king's target: the approach field, or, when it has to lose a move, the turn-back field; from beside
// the approach field a far turn-back field gives way to the first island square of the box around the king
// and the approach field (widened by a square where the two share a file or a rank).
u8 ChooseKingTarget(const TSeaSnakeRecord& r, int king, u8 turnBack, const u8* island)
{
    const u8 approach = r.SeaSnakeApproachField;
    if (!turnBack || approach > 63) return approach;
    const u8 target = r.SeaSnakeTurnBackField < 64 ? r.SeaSnakeTurnBackField : approach;
    if (KingDistance(target, approach) <= 1 || KingDistance(king, approach) != 1) return target;
    int f0 = std::min(SquareFile(king), SquareFile(approach)), f1 = std::max(SquareFile(king), SquareFile(approach));
    int r0 = std::min(SquareRank(king), SquareRank(approach)), r1 = std::max(SquareRank(king), SquareRank(approach));
    if (f0 == f1) {
        f0 = std::max(0, f0 - 1);
        f1 = std::min(7, f1 + 1);
    }
    if (r0 == r1) {
        r0 = std::max(0, r0 - 1);
        r1 = std::min(7, r1 + 1);
    }
    for (int f = f0; f <= f1; ++f)
        for (int rank = r0; rank <= r1; ++rank) {
            const int sq = MakeSquare(f, rank);
            if (sq != king && sq != approach && (i8)island[sq] > 0) return (u8)sq;
        }
    return target;
}

// The white king is in check below the root where this position has no island of its own. When the check
// came inside the island of the position before Black's move, the king's answers after which the
// quicker-mate analysis proves every reply mated are the list, ordered towards the target of the move
// before; without such an answer the list is empty and the plan stays. False (nothing written) when
// the check came outside that island: the node is then one without an island like any other.
bool AnswerCheckOffIsland(TChessboard& b, TMove* out, TSeaSnakeMoves& answer)
{
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const TSeaSnakeRecord& r = s.SeaSnakeRecord;
    if (!b.Parent) return false;
    // The parent's island is looked up under its key whatever `MakeKey` answers: false says only that the
    // key leaves out no black figure besides the king (the pendulum figure was not found on or beside its
    // fields), and the island of such a position is stored under that same key. The cache is only read: the
    // look-up that grows an entry would overwrite the boards of the parent's child slot, this node's own.
    TIslandKey key;
    MakeKey(*b.Parent, r.PendulumField2, r.PendulumField1, key);
    const TIslandCache::TSnapshot before = b.Problem->IslandCache.Find(key);
    const int king = b.WhiteKingSquare();
    // Open is non-zero here, the free class 255 included: the check is answered off the island only when the
    // king stood on the parent's island at all, whatever class its walk readers give the square.
    if (!before || before->SquareClasses[king] == 0) return false;
    if (b.LastMove.To < 64 && b.Parent->Fields[b.LastMove.To] != EMPTY) b.NodeFlags |= NodeFlagSeaSnakeRetreat;
    const u8 n = FindSeaSnakeCheckEvasionMoves(b, out);
    if (ShouldLeaveProbe(b)) {
        answer = {0, 0, 1};
        return true;
    }
    // Without such an answer the list stays empty under the plan (a heuristic node: doubtful, not refuted).
    answer = {n, 0, 0};
    if (b.PliesLeft < 14) return true;
    u8 target = s.SeaSnakeKingTargets[(b.PliesLeft + 2) / 2];
    if (target > 63 || target == king) target = r.SeaSnakeApproachField;
    OrderSeaSnakeWhiteMovesByIsland(b, n, out, target, r.SeaSnakeApproachField, NoSquare, before->SquareClasses);
    return true;
}

// The square is attacked by a black unit outside the pattern's safe figures other than the one on `excluded`.
bool IsAttackedOutsideSafeFigures(const TChessboard& b, int f, int r, int excluded, bool exceptKing)
{
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    u8 attackers[32];
    const u8 n = exceptKing ? b.ListBlackFiguresAttackingFieldExceptKing(f, r, attackers) : ListBlackFiguresAttackingFieldLegal(b, f, r, attackers);
    for (int i = 0; i < n; ++i) {
        const u8 a = attackers[i] & 63;
        if (a != excluded && !s.SeaSnakeSafeFields.Contains(a)) return true;
    }
    return false;
}

// A white pawn on (file, rank) would meet Black on its way up: the file path test of the board facts, with
// the figures the sea-snake analysis set aside and the unit on `excluded` left out.
bool IsWhitePawnPathGuarded(const TChessboard& b, int file, int rank, int excluded)
{
    return IsFilePathAboveFieldContestedByBlack(b, file, rank, excluded);
}

// The way up the file above `t` is free of black units and of their attacks (the pattern's safe figures and
// the figure on `t` left aside); where White covers a square, the black king's attack does not count.
bool IsPawnWayUpClear(const TChessboard& b, int t)
{
    const int f = SquareFile(t);
    for (int r = SquareRank(t) + 1; r <= 7; ++r) {
        if (IsBlackFigure(b.Fields[MakeSquare(f, r)])) return false;
        if (IsAttackedOutsideSafeFigures(b, f, r, t, b.IsFieldAttackedByWhiteByScan(f, r))) return false;
    }
    return true;
}

// Diagonally above `t` stands a trapped black figure, or a black knight or rook that cannot move: the
// pawn's capture is worth the retake test even with its way up not clear.
bool IsBesideHeldFigure(const TChessboard& b, int t)
{
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int f = SquareFile(t), r = SquareRank(t) + 1;
    if (r > 7) return false;
    for (int df : {-1, 1})
        if (IsOnBoard(f + df, r) && s.SeaSnakeTrappedFigureFields.Contains((u8)MakeSquare(f + df, r)) && IsBlackFigure(b.Fields[MakeSquare(f + df, r)])) return true;
    for (int df : {-1, 1}) {
        if (!IsOnBoard(f + df, r)) continue;
        const u8 code = b.Fields[MakeSquare(f + df, r)];
        if ((code == BKNIGHT && !CanBlackKnightMove(b, f + df, r)) || (code == BROOK && !CanBlackRookMove(b, f + df, r))) return true;
    }
    return false;
}

// Every black unit outside the safe figures that can take back on `t` is a black pawn stuck behind a white
// pawn (directly below it, or two below with the square between empty and the black pawn on the 4th rank or
// above) whose white pawn Black does not meet on its way up.
bool AreRetakersStuck(const TChessboard& b, int t)
{
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    u8 takers[32];
    const u8 n = ListBlackFiguresAttackingFieldLegal(b, SquareFile(t), SquareRank(t), takers);
    for (int i = 0; i < n; ++i) {
        const u8 q = takers[i] & 63;
        if (s.SeaSnakeSafeFields.Contains(q)) continue;
        if (b.Fields[q] != BPAWN) return false;
        const int f = SquareFile(q), r = SquareRank(q);
        int rank;
        if (r >= 1 && b.Fields[q - 8] == WPAWN) rank = r - 1;
        else if (r >= 3 && b.Fields[q - 8] == EMPTY && b.Fields[q - 16] == WPAWN) rank = r - 2;
        else return false;
        if (IsWhitePawnPathGuarded(b, f, rank, t)) return false;
    }
    return true;
}

// Black has moved a trapped figure: White's moves onto its square are the list. The first king capture or
// pawn capture (no promotion) whose pawn can then run, or that Black can take back only with a stuck black
// pawn, starts the pawn phase on that square. Without a move onto the square the plan is dropped.
TSeaSnakeMoves AnswerTrappedFigureMove(TChessboard& b, TMove* out)
{
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int t = b.LastMove.To;
    const u8 n = ListWhiteMovesOntoSquare(b, t, out);
    if (n == 0) return DropSeaSnake(b, out);
    for (int i = 0; i < n; ++i) {
        const u8 mover = b.Fields[out[i].From];
        if (mover != WKING && (mover != WPAWN || out[i].PromotionType() != 0)) continue;
        if (mover == WPAWN && !IsPawnWayUpClear(b, t) && !IsBesideHeldFigure(b, t)) continue;
        if (!AreRetakersStuck(b, t)) continue;
        if (!(b.NodeFlags & NodeFlagSeaSnakePawnPhase)) s.SeaSnakeReleasedPawnFields.Count = 0;
        b.NodeFlags |= NodeFlagSeaSnakePawnPhase;
        AddReleasedPawnField(s, (u8)t);
        break;
    }
    return {n, 0, 0};
}

// Black moved a figure off a square of the trapped figures. The list of the trapped black figures is its
// own (empty, nothing fills it): the stuck white pawns of the pattern are no squares Black moves from.
bool IsTrappedFigureMove(const TChessboard& b)
{
    const auto& trapped = b.PlyStack->SearchState.Data.SeaSnakeTrappedFigureFields;
    return trapped.Count > 0 && b.LastMove.From < 64 && b.LastMove.To < 64 && trapped.Contains(b.LastMove.From);
}

// Black has just promoted: the plan goes on only with a mate, or with the king taking the new figure when
// it stands beside it undefended; otherwise the node has no move of the plan.
TSeaSnakeMoves AnswerBlackPromotion(TChessboard& b, TMove* out)
{
    if (FindProvedMate(b, out, FindMateAfterBlackPromotion)) return {1, 1, 0};
    const int square = b.LastMove.To;
    if (square < 64 && KingDistance(b.WhiteKingSquare(), square) == 1 && !b.IsFieldAttackedByBlack(SquareFile(square), SquareRank(square))) {
        // The capture is offered only when the board accepts it. The attack test looks at the square with
        // the king still on its own: a black line piece checking the king (a line the pawn's departure
        // opened) reaches the promotion square through the king's square once the king has stepped onto it
        // when that square lies behind the king on the line, and the capture would be an illegal move
        // offered as the node's only move.
        TMove take{(u8)b.WhiteKingSquare(), (u8)square, 0, 0};
        TChessboard& child = CopyIntoChildSlot(b);
        TMove made = take;
        if (child.MakeWhiteMove(&made)) {
            out[0] = take;
            return {1, 0, 0};
        }
    }
    return {0, 0, 0};
}

// Where the unit that stood on `rootSquare` at the search root stands now (after a look-ahead the line
// starts with the moves before the pattern, which the trace leaves out); 255 once it was taken.
u8 PresentSquareOfRootFigure(const TChessboard& b, u8 rootSquare)
{
    const bool lookAhead = !b.Problem->SeaSnakeOnlyAfterMoves.empty();
    return lookAhead ? TraceRootFigureSquare(b, rootSquare) : b.TraceFigureFromRoot(rootSquare);
}

// The king's island may have changed since the move before: Black moved a pawn off the pendulum fields,
// White's last move was a pawn move or took a black pawn, the plan was not in force two plies up, or White
// moved a figure whose duties the pattern keeps.
bool ShouldRefreshIsland(const TChessboard& b)
{
    if (!b.Parent) return false;
    const TSeaSnakeRecord& r = b.PlyStack->SearchState.Data.SeaSnakeRecord;
    const int to = b.LastMove.To;
    if (to < 64 && b.Fields[to] == BPAWN && to != r.PendulumField1 && to != r.PendulumField2) return true;
    const TChessboard* parent = b.Parent;
    const TChessboard* grand = parent->Parent;
    if (!grand) return false;
    if (grand->NodeFlags & NodeFlagSeaSnakeRetreat) return true;
    // A grandparent without the plan: refreshed, whatever White's move was.
    if (!(grand->Heur & SH_SEASNAKE)) return true;
    const int whiteTo = parent->LastMove.To, whiteFrom = parent->LastMove.From;
    if (whiteTo > 63 || whiteFrom > 63 || whiteFrom == whiteTo) return false;
    // A white pawn move, a promotion among them (the pawn stood on the square the move left).
    if (grand->Fields[whiteFrom] == WPAWN || grand->Fields[whiteTo] == BPAWN) return true;
    // In the pawn phase every capture of White's may have changed the king's island.
    if ((b.NodeFlags & NodeFlagSeaSnakePawnPhase) && grand->Fields[whiteTo] != EMPTY) return true;
    for (const auto& entry : b.Problem->SeaSnakeFigureMap)
        if (PresentSquareOfRootFigure(b, entry.first) == whiteTo) return true;
    return false;
}

// The island of the position computed afresh by the path search the pattern chose (a fresh memo). The
// search writes the turn-back square its walk found into the sea-snake record, so that this node's king
// target is chosen from the square of the position it stands in; with a turn-back square the island is
// stored with `GetWhiteKingIslandRecord` (a final entry the key holds stays as it is).
void RefreshIsland(TChessboard& b)
{
    TSeaSnakeRecord& record = b.PlyStack->SearchState.Data.SeaSnakeRecord;
    const u8 turnBackBefore = record.SeaSnakeTurnBackField;
    TKingExitMap exits;
    const TIslandPathRecord found = IslandPathSearchForPosition(b, record, exits);
    // A stop or skip cuts the walk short: the square it leaves (none) is no finding, and a stopped search
    // keeps nothing, so the record keeps the square it had and no island is stored.
    if (ShouldLeaveProbe(b)) {
        record.SeaSnakeTurnBackField = turnBackBefore;
        return;
    }
    if (record.SeaSnakeTurnBackField != NoSquare)
        GetWhiteKingIslandRecord(b, found.WalkGrid, record.PendulumField2, record.PendulumField1, record.SeaSnakeApproachField, exits);
}

// White's figure took with check, and the black king stepped aside without taking it back: the figure
// returns to where it came from (the plan goes on from there), when that is a legal move. The return
// suspends the strict edge rule for the next move pair. A return the board refuses (the figure pinned now,
// or its way back shut) is not offered: as the only move of the node it would be an illegal move handed to
// the search, and a node whose one move cannot be made would read as a node without a legal move, a
// verdict no search proved. The plan's later steps give the list instead.
bool FindRetreatAfterCheckingCapture(TChessboard& b, TMove& retreat)
{
    const TChessboard* parent = b.Parent;
    const TChessboard* grand = parent ? parent->Parent : nullptr;
    if (!grand || !(grand->Heur & SH_SEASNAKE)) return false;
    const TMove white = parent->LastMove;
    const int q = white.To;
    if (q > 63 || white.From > 63 || white.From == q) return false;
    if (b.Fields[q] == WKING || b.Fields[q] == WPAWN || !IsWhiteFigure(b.Fields[q])) return false;
    if (parent->BlackKingChecker < 0 || grand->Fields[q] == EMPTY) return false;
    const TMove& black = b.LastMove;
    if (black.To > 63 || black.To == q || b.Fields[black.To] != BKING) return false;
    retreat = TMove{(u8)q, white.From, 0, 1};
    TChessboard& child = CopyIntoChildSlot(b);
    TMove made = retreat;
    return child.MakeWhiteMove(&made) != 0;
}

// A black pawn that has just stepped onto a pendulum field, or next to the king that has just stepped onto
// the first field, leaves the island of two plies up in force when this position has none of its own. The
// cache is only read: growing the entry of the board two plies up would overwrite the boards of the line.
TIslandCache::TSnapshot GrandparentIsland(const TChessboard& b)
{
    const TChessboard* parent = b.Parent;
    const TChessboard* grand = parent ? parent->Parent : nullptr;
    if (!grand || b.PliesLeft >= b.RootPliesLeft) return nullptr;
    const TSeaSnakeRecord& r = b.PlyStack->SearchState.Data.SeaSnakeRecord;
    const int to = b.LastMove.To;
    if (to > 63 || b.Fields[to] != BPAWN) return nullptr;
    const bool ontoPendulumField = to == r.PendulumField1 || to == r.PendulumField2;
    const bool kingOnFirstField = b.WhiteKingSquare() == r.PendulumField1 && parent->LastMove.To == r.PendulumField1;
    if (!ontoPendulumField && !kingOnFirstField) return nullptr;
    // Looked up under the key whatever `MakeKey` answers: a false answer only says that the pendulum figure
    // was not left out of the key (not found on or beside its fields), not that the position has no island.
    TIslandKey key;
    MakeKey(*grand, r.PendulumField2, r.PendulumField1, key);
    return b.Problem->IslandCache.Find(key);
}

struct TBishopManoeuvre {
    bool Left = false;
    bool Decided = false;
    bool HasMove = false;
    TMove Move{};
};

// A search with the plan dropped for its time (the quicker-mate analysis with few plies left, else a
// deepening search of 13 plies): true on a mate it proved within the node's plies.
bool IsMatedWithoutPlan(TChessboard& b)
{
    return IsMatedWithPlanSetAside(b, [](TChessboard& c) {
        return c.PliesLeft < 13 ? FindQuickerMateWithAdditionalMoves(c) : DeepeningSearch<13>(c);
    });
}

// The pendulum figure has left its fields: the quicker-mate analysis with the plan and the edge rule set
// aside and the black king held surrounded for its time; true on a mate it proved within the node's plies.
bool IsQuickerMateAfterBreak(TChessboard& b)
{
    const u32 heur = (b.Heur & ~(u32)(SH_SEASNAKE | SH_KEEPKINGONTHEEDGE)) | (u32)SH_ASSERTBLACKKINGSURROUNDED;
    return IsMatedUnderHeuristics(b, heur, [](TChessboard& c) { return FindQuickerMateWithAdditionalMoves(c); });
}

// The white king walks past a pinned black rook along the walk the analysis kept: when the next step of the
// walk puts a figure on a square free of White, a bishop that may go there is the move (the rook stays
// pinned); near the walk's end a search with the plan dropped may decide the node at once.
TBishopManoeuvre RunBishopManoeuvre(TChessboard& b)
{
    TBishopManoeuvre result;
    const TSeaSnakeRecord& r = b.PlyStack->SearchState.Data.SeaSnakeRecord;
    const std::vector<std::array<u8, 25>>& steps = b.PlyStack->SearchState.Records;
    if (r.PinnedRookField > 63 || b.Fields[r.PinnedRookField] != BROOK || b.WhiteKingChecker >= 0) return result;
    const int king = b.WhiteKingSquare();
    size_t i = 0;
    while (i < steps.size() && steps[i][0] != king) ++i;
    if (i == steps.size()) return result;
    if (i + 1 < steps.size() && steps[i + 1][24] == 1 && steps[i + 1][1] < 64 && !IsWhiteFigure(b.Fields[steps[i + 1][1]])) {
        const u8 square = steps[i + 1][1];
        TMove moves[32];
        const u8 n = CollectWhiteFigureLegalTargets(b, square, moves);
        for (int k = 0; k < n && !result.HasMove; ++k)
            if (b.Fields[moves[k].From] == WBISHOP && !IsMoveBlockedByPin(b, moves[k].From, king, moves[k].To, true)) {
                result.Move = moves[k];
                result.HasMove = true;
            }
    }
    // A decision without a move names no key: at the search root the list goes on instead.
    if (i > 0 && steps.size() <= i + 3 && b.PliesLeft < b.RootPliesLeft) {
        if (IsMatedWithoutPlan(b)) {
            if (const TSeaSnakeDecisionAudit hook = SeaSnakeDecisionAuditHook.load(std::memory_order_acquire))
                hook(b, TMove{NoSquare, NoSquare, 0, 0}, b.PliesLeft);
            result.Decided = true;
            return result;
        }
        if (ShouldLeaveProbe(b)) result.Left = true;
    }
    return result;
}

// The empty squares the black pawns of the 2nd to 7th ranks could still step over, each down its file.
int CountBlackPawnRunSquares(const TChessboard& b)
{
    int k = 0;
    for (int sq = 8; sq < 56; ++sq) {
        if (b.Fields[sq] != BPAWN) continue;
        for (int below = sq - 8; below >= 0 && b.Fields[below] == EMPTY; below -= 8) ++k;
    }
    return k;
}

// The position has lost its island (a black move changed what the king may walk on): the plan is dropped.
// With time left a deepening search decides the node, longer the more room Black's pawns have to spend
// tempi (unless a black figure can wait as well): a mate it proves within the node's plies decides it, and
// without one the node has no move of the plan left to search. A stop or skip meanwhile leaves as on any stop.
TSeaSnakeMoves SearchWithoutIsland(TChessboard& b, TMove* out)
{
    b.Heur &= ~SH_SEASNAKE;
    b.HeurParams = ComputeHeurParams(b);
    if (b.PliesLeft <= 13) return {GenerateFullWhiteMoveList(b, out), 0, 0};
    const int k = CountBlackPawnRunSquares(b);
    bool mated;
    if (k < 6 || HasBlackFigureMoveAvoidingMateInOne(b)) mated = DeepeningSearch<13>(b);
    else if (k == 6) mated = DeepeningSearch<15>(b);
    else if (k == 7) mated = DeepeningSearch<17>(b);
    else mated = DeepeningSearch<19>(b);
    if (!mated && ShouldLeaveProbe(b)) return {0, 0, 1};
    if (mated) {
        if (const TSeaSnakeDecisionAudit hook = SeaSnakeDecisionAuditHook.load(std::memory_order_acquire)) hook(b, TMove{NoSquare, NoSquare, 0, 0}, b.PliesLeft);
        return {0, 1, 0};
    }
    return {0, 0, 0};
}

} // namespace

TSeaSnakeMoves GenerateSeaSnakeWhiteMoves(TChessboard& b, TMove* scratch, TMove* out)
{
    (void)scratch;
    if (!b.PlyStack || !b.Problem) return DropSeaSnake(b, out);
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    const TSeaSnakeRecord& r = s.SeaSnakeRecord;
    if (b.PliesLeft <= 2 * s.SeaSnakeOnlyAfterCount + 5) return DropSeaSnake(b, out);
    NoteReleasedPawn(b);
    b.NodeFlags &= (u16)~NodeFlagSeaSnakeRetreat;
    const u8 pendulum = FindPendulumSquare(b, r);
    if (pendulum > 63 && IsPendulumBreak(b, r) && HasBlackFigureMoveAvoidingMate(b) > 0) {
        if (FindProvedMate(b, out)) return {1, 1, 0};
        // Below the root a figure that has somewhere to go may still be outrun: the quicker-mate analysis
        // decides the node on a mate it proves (a decision names no first move, so the root lists on).
        if (r.FigureHasExits && b.PliesLeft < b.RootPliesLeft && IsQuickerMateAfterBreak(b)) {
            if (const TSeaSnakeDecisionAudit hook = SeaSnakeDecisionAuditHook.load(std::memory_order_acquire))
                hook(b, TMove{NoSquare, NoSquare, 0, 0}, b.PliesLeft);
            // Decided with no move written: a count of 1 would hand the node a list whose one move the buffer
            // never received.
            return {0, 1, 0};
        }
        if (ShouldLeaveProbe(b)) return {0, 0, 1};
        const u8 n = FindSeaSnakeBreakMoves(b, out);
        if (ShouldLeaveProbe(b)) return {0, 0, 1};
        if (n > 0) return {n, 0, 0};
        // No quick win: the plan is dropped and White's moves onto the escaped figure's square are the list,
        // none when nothing reaches it. Only a heuristic pass searches under the plan, and its node counts as
        // doubtful: a short or empty list here never reads as no mate.
        b.Heur &= ~SH_SEASNAKE;
        b.HeurParams = ComputeHeurParams(b);
        return {ListWhiteMovesOntoSquare(b, b.LastMove.To, out), 0, 0};
    }
    if (IsWalledKingStep(b, r)) return PrepareWalledKingMoves(b, out);
    // At the search root (no parent) the generator goes straight to the bishop manoeuvre: the Black-move
    // answers, the pawn captures and pushes, the pendulum capture and the retreat are the plan's answers
    // to the move that led to the node, and the root has none. The pendulum captures' own case for a board
    // without a parent (the island looked up, not computed) is therefore not reached. The root's list only
    // orders the first moves (each one is still searched behind the plan's), and a heuristic node under
    // the plan counts as doubtful: a shorter list never reads as no mate.
    TKeptPawnMoves kept;
    if (b.Parent) {
        // The promotion figure only: the byte also carries the reply filters' marks (0x20, 0x80) on moves that
        // promote nothing.
        if (b.LastMove.PromotionType() != 0) return AnswerBlackPromotion(b, out);
        if (IsTrappedFigureMove(b)) return AnswerTrappedFigureMove(b, out);
        const TPawnStep pawnStep = RunPawnSteps(b, pendulum, out, kept);
        if (pawnStep.Done) return pawnStep.Moves;
        if (pendulum < 64 && (b.WhiteKingChecker < 0 || b.WhiteKingChecker == pendulum)) {
            const u8 listed = ListPendulumCaptures(b, out);
            // The king takes the figure only where the sea snake's own step search lets it stand.
            const int king = b.WhiteKingSquare();
            u8 n = 0;
            for (int i = 0; i < listed; ++i) {
                const TMove m = out[i];
                if (m.From == king) {
                    TSeaSnakeRecord record = r;
                    TFieldList<23> onward;
                    u8 conditional = 0;
                    if (!IslandStepSearch<IslandSeaSnakeLevel>(b, SquareFile(m.To), SquareRank(m.To), record, onward, &conditional)) continue;
                }
                out[n++] = m;
            }
            if (ShouldLeaveProbe(b)) return {0, 0, 1};
            if (n > 0) return {n, 0, 0};
        }
        TMove retreat;
        if (FindRetreatAfterCheckingCapture(b, retreat)) {
            out[0] = retreat;
            b.NodeFlags |= NodeFlagSeaSnakeRetreat;
            if ((b.Heur & SH_KEEPKINGONTHEEDGE) && s.KeepKingOnTheEdgeStrict) {
                b.PositionFlags |= PositionFlagStrictEdgeSuspended;
                b.HeurParams = ComputeHeurParams(b);
            }
            return {1, 0, 0};
        }
    }
    const TBishopManoeuvre manoeuvre = RunBishopManoeuvre(b);
    if (manoeuvre.Left) return {0, 0, 1};
    if (manoeuvre.Decided) return {0, 1, 0};
    // The bishop's move follows the moves written so far: the pushes of the pawn steps. Only the capture
    // step empties the list it moved aside; the pushes kept for later stay where they were written, and
    // they are returned in their order with the bishop's move behind them (taken from the kept list: the
    // pendulum capture's trial list may have written over the buffer and kept none). Every other step that
    // writes moves returns with them. The main path never sees this move.
    if (manoeuvre.HasMove) {
        u8 n = kept.PushCount;
        std::copy(kept.Pushes, kept.Pushes + n, out);
        n = AppendMoves(out, n, &manoeuvre.Move, 1);
        return {n, 0, 0};
    }
    // The move pair after a retreat is over: the strict edge rule holds again.
    if (b.Parent && b.Parent->Parent && (b.Parent->Parent->NodeFlags & NodeFlagSeaSnakeRetreat) && (b.PositionFlags & PositionFlagStrictEdgeSuspended)) {
        b.PositionFlags &= (u16)~PositionFlagStrictEdgeSuspended;
        b.HeurParams = ComputeHeurParams(b);
    }
    // The island is then what the cache holds: one it did not keep is no island for this node.
    if (ShouldRefreshIsland(b)) RefreshIsland(b);
    TIslandCache::TSnapshot island = PositionIsland(b);
    if (!island) island = GrandparentIsland(b);
    if (!island) {
        if (!b.Parent || b.PliesLeft >= b.RootPliesLeft) return DropSeaSnake(b, out);
        TSeaSnakeMoves answer{0, 0, 0};
        if (b.WhiteKingChecker >= 0 && AnswerCheckOffIsland(b, out, answer)) return answer;
        return SearchWithoutIsland(b, out);
    }
    // With its island the checked king goes on with the plan's own list: its king moves answer the check.
    // A stop or a skip met here leaves the node as on any stop: no list, and nothing read into its absence.
    if (ShouldLeaveProbe(b)) return {0, 0, 1};
    const int king = b.WhiteKingSquare();
    u8 pawnOnPath = 0;
    u8 next = NextKingSquare(b, r, *island);
    u8 turnBack = 0;
    // In the pawn phase the king does not lose moves on its walk: it takes the island's next step.
    const bool pawnPhase = (b.NodeFlags & NodeFlagSeaSnakePawnPhase) != 0;
    if (pawnPhase) {
        next = island->FirstSteps[king];
    } else {
        turnBack = FindWhiteKingRouteOnIsland(b, island.get(), (i8)(pendulum < 64 ? pendulum : -1), pawnOnPath, &next);
        if (const TSeaSnakeRouteAudit hook = SeaSnakeRouteAuditHook.load(std::memory_order_acquire)) hook(b, turnBack, next);
    }
    if (ShouldLeaveProbe(b)) return {0, 0, 1};
    if (king == r.PendulumField1) next = r.SeaSnakeApproachField;
    else if (king == r.SeaSnakeApproachField && r.PendulumField2 < 64 && b.Fields[r.PendulumField2] == EMPTY) next = r.PendulumField1;
    if ((turnBack || ArePushesFirst(b, pendulum)) && IsPushFirstPosition(b, pendulum, island->SquareClasses, kept)) {
        u8 n = std::min<u8>(kept.PushCount, 16);
        std::copy(kept.Pushes, kept.Pushes + n, out);
        n = AppendMoves(out, n, kept.Captures, kept.CaptureCount);
        return {n, 0, 0};
    }
    // In the pawn phase, unless the king walks on towards the approach field (its walk known, and the field
    // not yet in reach or guarded by Black), the freed pawns move while the pendulum figure is out of reach.
    if (pawnPhase && b.WhiteKingChecker < 0) {
        const u8 approach = r.SeaSnakeApproachField;
        const bool walking = king != approach && island->PathResults[king] >= 0 &&
                             (approach > 63 || KingDistance(king, approach) != 1 || b.IsFieldAttackedByBlack(SquareFile(approach), SquareRank(approach)));
        if (!walking) {
            u8 swing = FindPendulumSquare(b, r);
            if (swing > 63) swing = r.PendulumField2;
            if (swing < 64 && KingDistance(king, swing) > 1) {
                u8 n = ListReleasedPawnMoves(b, out);
                if (ShouldLeaveProbe(b)) return {0, 0, 1};
                if (n > 0) {
                    b.NodeFlags |= NodeFlagSeaSnakeRetreat;
                    n = AppendMoves(out, n, kept.Captures, kept.CaptureCount);
                    return {n, 0, 0};
                }
            }
        }
    }
    // The king's target is noted only for a move of the walk (the pushes above leave the note of the move
    // before in place).
    const u8 target = ChooseKingTarget(r, king, turnBack, island->SquareClasses);
    s.SeaSnakeKingTargets[b.PliesLeft / 2] = target;
    u8 n = b.GenerateWhiteFigureMoves(b.WhiteKingSquare(), out);
    n = AppendPushPawnMoves(b, out, n);
    n = AppendFigureMoves(b, out, n, kept);
    n = AppendKeptPushes(b, out, n, kept, pawnOnPath != 0);
    if (ShouldLeaveProbe(b)) return {0, 0, 1};
    // An empty list stays empty: the plan has no move here, and the heuristic node reads it as doubtful.
    const u8 approach = r.SeaSnakeApproachField;
    // With the first field free of Black once the figure is gone, the king may go round it over a black
    // pawn: the twin weighs that detour.
    if (IsPendulumField1Unguarded(b)) OrderSeaSnakeWhiteMovesByIsland(b, n, out, target, approach, next, island->SquareClasses);
    else OrderSeaSnakeWhiteMoves(b, n, out, target, approach, next, island->SquareClasses);
    return {n, 0, 0};
}
