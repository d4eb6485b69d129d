// The FindForcedMate gating tests of the choice of heuristics.
#include "search/forcedmaterequest/FindForcedMateGating.h"

#include "core/AttacksGeometry.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/IterativeDeepening.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/HeavyFigureExits.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "search/boardtests/PawnDomination.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }

bool IsBlackOfficer(u8 code)
{
    return code == BBISHOP || code == BROOK || code == BQUEEN || code == BKNIGHT;
}

u8 CountBlackOfficersAround(const TChessboard& b, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    u8 n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && OnBoard(f + df, r + dr) && IsBlackOfficer(b.Fields[MakeSquare(f + df, r + dr)])) ++n;
    return n;
}

// The first white queen next to `field`, files outer and ranks inner; -1 none.
int FindWhiteQueenAround(const TChessboard& b, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && OnBoard(f + df, r + dr) && b.Fields[MakeSquare(f + df, r + dr)] == WQUEEN)
                return MakeSquare(f + df, r + dr);
    return -1;
}

u8 CountDominatedWhiteOfficers(const TChessboard& b)
{
    u8 m = 0;
    for (int sq = 0; sq < 64; ++sq) {
        switch (b.Fields[sq]) {
        case WBISHOP: m += IsWhiteBishopDominatedByBlackPawns(b, sq) ? 1 : 0; break;
        case WROOK: m += IsWhiteRookDominatedByBlackPawns(b, sq) ? 1 : 0; break;
        case WKNIGHT: m += IsWhiteKnightDominatedByBlackPawns(b, sq) ? 1 : 0; break;
        default: break;
        }
    }
    return m;
}

// The quick mate is a test of a few moves, but unbounded it does not end in any solve time: on a crowded
// board the seven-ply deepening at every inner White node makes the five-move tree run for many minutes.
// On a root of the corpus it gave no answer within a quarter of an hour, all before the solve's first
// pass: the solve never started, a plain failure. A search that has looked at this many inner White
// nodes without a mate has found no quick one, and the choice goes on as when there is none. Only the
// heuristics of the passes before the last hang on the answer; the last pass searches without them, so no
// key depends on it.
constexpr u32 QuickMateInnerNodeBudget = 200;

struct TQuickMateBudget {
    u32 InnerNodes = 0;
    bool Exhausted() const { return InnerNodes > QuickMateInnerNodeBudget; }
};

u8 FindQuickMate(TChessboard& b, u16 depth, bool topLevel, TQuickMateBudget& budget);

// (child after White's move, depth of the node that made it) Every legal reply is answered by a quick
// mate, with at least one reply; or there is none and Black is mated.
bool AreAllRepliesMated(TChessboard& child, u16 depth, TQuickMateBudget& budget)
{
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(child, replies);
    bool anyReply = false;
    for (u8 i = 0; i < count; ++i) {
        TChessboard& g = CopyIntoChildSlot(child);
        TMove m = replies[i];
        const i8 made = g.MakeBlackMove(&m, false);
        if (made == 0) continue;
        // Polled per reply as per White move below: the quick search nests a preparation and a deepening
        // search under every reply, far longer together than the 100 ms in which a stop, skip or pause must
        // take hold (a pause is waited out inside the poll); a stop or skip answers "not mated", never a mate.
        if (made < 0 || ShouldLeaveProbe(child) || budget.Exhausted()) return false;
        anyReply = true;
        // A reply that goes back to a position of the line refutes the White move, a return to the search
        // root too: this test only decides a heuristic, so the root's exception of the key searches (whose
        // keys an all-solutions solve would lose) does not apply.
        // The walk without the ply-parity condition of the searches' stored verdicts: this answer is no
        // stored verdict, and an equal earlier board of the line counts whatever its plies.
        if (g.Problem && RepeatsEarlierPositionForOrdering(g, g.Problem->StipulationPlies)) return false;
        if (FindQuickMate(g, (u16)(depth - 1), false, budget) == 0) return false;
    }
    return anyReply || child.BlackKingChecker >= 0;
}

u8 FindQuickMate(TChessboard& b, u16 depth, bool topLevel, TQuickMateBudget& budget)
{
    // The search below makes its children in the ply stack's slots and reads its state: a board without
    // one (a hand-made board) has nowhere to search, and the answer is 0, nothing found.
    if (!b.PlyStack) return 0;
    if (!topLevel && ++budget.InnerNodes > QuickMateInnerNodeBudget) return 0;
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    TChessboard saved;
    u8 savedMark = 0;
    if (topLevel) {
        if (b.HasWhiteMateInOne()) return 1;
        saved = b;
        savedMark = d.KingZoneMark != 0 ? 1 : 0;
        b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
        b.HeurParams = ComputeHeurParams(b);
    } else if (DeepeningSearch<7>(b)) {
        return 1;
    }
    auto finish = [&](u8 answer) {
        if (topLevel) {
            b = saved;
            d.KingZoneMark = savedMark;
        }
        return answer;
    };
    // The move preparation is made for nodes with a White move, a Black reply and a White move ahead;
    // closer to the end the mate-in-one test or the deepening above has said all there is. A solve asks the
    // quick mate only of roots with more than 23 plies, whose nodes keep far more than that; asked of a
    // shorter board (a root of the corpus), the preparation's own look-aheads below 3 plies make the search
    // run without end: no answer in two minutes, where it answers in a second with this bound.
    if (b.PliesLeft < 3) return finish(0);
    TMove moves[MaxMovesPerPosition];
    u8 count = GenerateFullWhiteMoveList(b, moves);
    count = SearchRecursion::PrepareWhiteMoveList(b, count, moves, nullptr, nullptr, false, nullptr);
    if (b.Heur & SH_KEYFIELD) return finish(1);
    if (depth == 0) return finish(0);
    for (u8 i = 0; i < count; ++i) {
        // A stop or skip, or the spent budget, ends the search with no mate claimed. The poll runs before
        // every White move: each move's replies are searched in turn, and a stop, skip or pause must land
        // within 100 ms, not after the whole list.
        if (ShouldLeaveProbe(b) || budget.Exhausted()) return finish(0);
        TChessboard& c = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (!c.MakeWhiteMove(&m)) continue;
        if (!AreAllRepliesMated(c, depth, budget)) continue;
        return topLevel ? finish(d.KingZoneMark) : 1;
    }
    return finish(0);
}

} // namespace

bool IsBlackRookHemmedIn(const TChessboard& board, int field)
{
    const TChessboard& b = board;
    if (CountBlackOfficersAround(b, field) == 0) return false;
    if (CountBlackRookEscapeRoutes(b, field) != 1) return false;
    if (b.BlackRooks + b.BlackQueens < 3) return true;
    TFieldList<23> around{};
    if (ListBlackRooksAndQueensAroundField(b, SquareFile(field), SquareRank(field), around) > 0) return true;
    int free = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (b.Fields[sq] == BROOK && CountBlackRookEscapeRoutes(b, sq) >= 2) ++free;
        else if (b.Fields[sq] == BQUEEN && CountBlackQueenEscapeRoutes(b, sq) >= 2) ++free;
    }
    return free < 2;
}

bool HasHemmedInBlackHeavyFigure(const TChessboard& board)
{
    const TChessboard& b = board;
    if (b.BlackQueens + b.BlackRooks == 0) return false;
    for (int sq = 0; sq < 64; ++sq) {
        if (b.Fields[sq] != BQUEEN || CountBlackQueenEscapeRoutes(b, sq) != 1) continue;
        const int queen = FindWhiteQueenAround(b, sq);
        if (queen < 0) return true;
        u8 list[32];
        if (b.ListBlackFiguresAttackingFieldExceptKing(SquareFile(queen), SquareRank(queen), list) < 2) return true;
    }
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == BROOK && IsBlackRookHemmedIn(b, sq)) return true;
    return false;
}

u8 FindQuickMateWithSurroundedKing(TChessboard& board, u16 depth, bool topLevel)
{
    TQuickMateBudget budget;
    return FindQuickMate(board, depth, topLevel, budget);
}

bool IsConfinedBlackKingAttackable(const TChessboard& board, i16 whiteMaterial, i16 blackMaterial, u8 freeFields)
{
    const TChessboard& b = board;
    if (b.BlackKingEdgeDistance() == 0 || freeFields > 3 || whiteMaterial > blackMaterial) return false;
    const int officers = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights;
    // Officers less those shut in behind blocked pawns: the ones that take part in the play.
    if (officers - CountShutInWhiteFigures(b) > 2) return false;
    if (freeFields < 2) return true;
    const int dominated = CountDominatedWhiteOfficers(b);
    const int close = KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank) <= 2 ? 1 : 0;
    return close - dominated + officers > 1;
}
