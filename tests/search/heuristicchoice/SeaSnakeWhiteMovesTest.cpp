// White's sea-snake move list: the king's walk over its island in order, the fall-backs that drop the plan,
// a stop that leaves without a list read as "no move", and the figure captures of pawns kept in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/seasnake/SeaSnakeFigureMoves.h"
#include "search/seasnake/SeaSnakeMoveOrder.h"
#include "search/seasnake/SeaSnakeRootOrder.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/boardfacts/SpecialHeuristicServices.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/RegisterAudit.h"
#include "search/nodes/FindMate.h"
#include "search/seasnake/IslandPathSearch.h"
#include "search/probes/BlackEscapeProbes.h"

namespace {

// A bishop swinging between d5 and e6, the white king heading for e5 over an open island.
struct TSnakeBoard {
    TSearchProblem P;
    TSnakeBoard(const char* fen, int n, bool withIsland)
    {
        std::string error;
        EXPECT_TRUE(P.SetUp(fen, n, error)) << fen << ": [" << error << "]";
        TSeaSnakeRecord& r = P.State().SeaSnakeRecord;
        r = EmptySeaSnakeRecord();
        r.PendulumField2 = Sq("d5");
        r.PendulumField1 = Sq("e6");
        r.PendulumFigure = BBISHOP;
        r.SeaSnakeApproachField = Sq("e5");
        P.State().SeaSnakeOnlyAfterCount = 0;
        B().Heur |= SH_SEASNAKE;
        if (withIsland) {
            u8 open[64];
            std::fill(open, open + 64, 1);
            const TKingExitMap exits;
            EXPECT_TRUE(GetWhiteKingIslandRecord(B(), open, Sq("d5"), Sq("e6"), Sq("e5"), exits));
        }
    }
    TChessboard& B() { return P.Root(); }
};

// The board two plies below the root after the given White and Black moves: the generator's steps that
// answer Black's last move run only below the root.
TChessboard& TwoPliesBelow(TChessboard& root, const char* whiteFrom, const char* whiteTo, const char* blackFrom, const char* blackTo)
{
    TChessboard& child = CopyIntoChildSlot(root);
    TMove white{Sq(whiteFrom), Sq(whiteTo), 0, 0};
    EXPECT_TRUE(child.MakeWhiteMove(&white));
    TChessboard& grandchild = CopyIntoChildSlot(child);
    TMove black{Sq(blackFrom), Sq(blackTo), 0, 0};
    EXPECT_GT(grandchild.MakeBlackMove(&black, false), 0);
    return grandchild;
}

void StoreOpenIsland(TChessboard& b, const char* field2, const char* field1, const char* approach)
{
    u8 open[64];
    std::fill(open, open + 64, 1);
    const TKingExitMap exits;
    EXPECT_TRUE(GetWhiteKingIslandRecord(b, open, Sq(field2), Sq(field1), Sq(approach), exits));
}

u8 FullCount(const TChessboard& b)
{
    TMove all[MaxMovesPerPosition];
    return GenerateFullWhiteMoveList(b, all);
}

TEST(SeaSnakeWhiteMoves, KingWalksTowardsTheApproachFieldAndTheDepthDropsThePlan)
{
    TSnakeBoard t("k7/8/8/3b4/8/8/7K/8 w - -", 5, true);
    TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
    const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
    EXPECT_EQ(m.MateFound, 0);
    EXPECT_EQ(m.Left, 0);
    ASSERT_EQ(m.Count, 5);
    for (u8 i = 0; i < m.Count; ++i) EXPECT_EQ(out[i].From, Sq("h2"));
    EXPECT_EQ(out[0].To, Sq("g3")) << "the step nearest the approach field comes first";
    EXPECT_TRUE(t.B().Heur & SH_SEASNAKE);

    // Nine plies are too few once the plan may start only after two moves: every White move, plan dropped.
    TSnakeBoard shallow("k7/8/8/3b4/8/8/7K/8 w - -", 5, true);
    shallow.P.State().SeaSnakeOnlyAfterCount = 2;
    const TSeaSnakeMoves all = GenerateSeaSnakeWhiteMoves(shallow.B(), scratch, out);
    EXPECT_EQ(all.Count, FullCount(shallow.B()));
    EXPECT_FALSE(shallow.B().Heur & SH_SEASNAKE);
    // Eleven plies keep it.
    TSnakeBoard deeper("k7/8/8/3b4/8/8/7K/8 w - -", 6, true);
    deeper.P.State().SeaSnakeOnlyAfterCount = 2;
    EXPECT_EQ(GenerateSeaSnakeWhiteMoves(deeper.B(), scratch, out).Count, 5);
    EXPECT_TRUE(deeper.B().Heur & SH_SEASNAKE);

    // Without an island for the position the plan is dropped too, and nothing is claimed.
    TSnakeBoard bare("k7/8/8/3b4/8/8/7K/8 w - -", 5, false);
    const TSeaSnakeMoves none = GenerateSeaSnakeWhiteMoves(bare.B(), scratch, out);
    EXPECT_EQ(none.Count, FullCount(bare.B()));
    EXPECT_EQ(none.MateFound, 0);
    EXPECT_FALSE(bare.B().Heur & SH_SEASNAKE);
}

// The push pawns' moves join the king's walk: the pawn on a listed square, or the first white pawn above it
// on its file. With the list empty (as the analysis leaves it) the king's moves stand alone.
TEST(SeaSnakeWhiteMoves, PushPawnsMoveBesideTheKing)
{
    struct TCase {
        const char* Square;  // nullptr: the list stays empty
        u8 Count;
    } cases[] = {{nullptr, 5}, {"a2", 7}, {"a1", 7}};
    for (const TCase& c : cases) {
        TSnakeBoard t("k7/8/8/3b4/8/8/P6K/8 w - -", 5, true);
        auto& pawns = t.P.State().SeaSnakePushPawnFields;
        pawns.Count = 0;
        if (c.Square) pawns.Fields[pawns.Count++] = Sq(c.Square);
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(m.MateFound, 0);
        ASSERT_EQ(m.Count, c.Count) << (c.Square ? c.Square : "none");
        int pawnMoves = 0;
        for (u8 i = 0; i < m.Count; ++i) pawnMoves += out[i].From == Sq("a2");
        EXPECT_EQ(pawnMoves, c.Count - 5);
    }
}

// Only the depth drops the plan on entry: under a record without a pattern (nothing swings) the king still
// walks its island, with every pendulum square missing.
TEST(SeaSnakeWhiteMoves, ARecordWithoutAPatternKeepsThePlan)
{
    TSnakeBoard t("k7/8/8/8/8/8/7K/8 w - -", 5, false);
    t.P.State().SeaSnakeRecord = EmptySeaSnakeRecord();
    u8 open[64];
    std::fill(open, open + 64, 1);
    const TKingExitMap exits;
    ASSERT_TRUE(GetWhiteKingIslandRecord(t.B(), open, NoSquare, NoSquare, NoSquare, exits));
    TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
    const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
    EXPECT_EQ(m.Left, 0);
    EXPECT_EQ(m.MateFound, 0);
    EXPECT_TRUE(t.B().Heur & SH_SEASNAKE);
    ASSERT_EQ(m.Count, 5);
    for (u8 i = 0; i < m.Count; ++i) EXPECT_EQ(out[i].From, Sq("h2"));
}

// The king walled in by its own men, and nothing besides the walk to add: the plan's list is empty and
// stays so (the plan is not dropped for every White move).
TEST(SeaSnakeWhiteMoves, AnEmptyWalkStaysEmpty)
{
    TSnakeBoard t("k7/8/8/3b4/8/8/PP6/KB6 w - -", 5, true);
    TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
    const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
    EXPECT_EQ(m.Count, 0);
    EXPECT_EQ(m.MateFound, 0);
    EXPECT_EQ(m.Left, 0);
    EXPECT_TRUE(t.B().Heur & SH_SEASNAKE);
}

// The pendulum figure taken (below the root: a rook's tempo, and the bishop's swing gives check): a king capture
// is kept only where the sea snake's own step search lets the king stand (never on the figure's first field,
// which holds no pawn), a rook's capture beside it stays.
TEST(SeaSnakeWhiteMoves, TheKingTakesThePendulumOnlyWhereItsStepSearchAllows)
{
    struct TCase {
        const char* Fen;
        const char* RookFrom;
        const char* RookTo;
        const char* SwingFrom;
        const char* Pendulum;
    };
    const TCase cases[] = {{"k7/8/4b3/8/4K3/8/3R4/8 w - -", "d2", "d1", "e6", "d5"}, {"k7/8/8/3b1K2/8/8/4R3/8 w - -", "e2", "e1", "d5", "e6"}};
    for (const TCase& c : cases) {
        TSnakeBoard t(c.Fen, 6, false);
        TChessboard& b = TwoPliesBelow(t.B(), c.RookFrom, c.RookTo, c.SwingFrom, c.Pendulum);
        StoreOpenIsland(b, "d5", "e6", "e5");
        const u8 p = Sq(c.Pendulum);
        TSeaSnakeRecord record = t.P.State().SeaSnakeRecord;
        TFieldList<23> onward;
        u8 conditional = 0;
        const bool kingMayStand =
            IslandStepSearch<IslandSeaSnakeLevel>(b, SquareFile(p), SquareRank(p), record, onward, &conditional) != 0;
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(b, scratch, out);
        bool king = false, rook = false;
        for (u8 i = 0; i < m.Count; ++i) {
            if (out[i].To != p) continue;
            (out[i].From == b.WhiteKingSquare() ? king : rook) = true;
        }
        EXPECT_TRUE(rook) << c.Fen;
        EXPECT_EQ(king, kingMayStand) << c.Fen;
        if (p == Sq("d5")) EXPECT_FALSE(king) << "the first field holds the figure, not a pawn";
    }
}

TEST(SeaSnakeWhiteMoves, AStopLeavesWithoutAListAndStoresNothing)
{
    TSnakeBoard t("k7/8/8/3b4/8/8/7K/8 w - -", 5, true);
    const size_t entries = t.P.Problem.IslandCache.Size();
    t.P.Problem.SolveState.RequestStop();
    TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
    const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
    EXPECT_EQ(m.Left, 1) << "an empty list must not read as White having no move";
    EXPECT_EQ(m.Count, 0);
    EXPECT_EQ(m.MateFound, 0);
    EXPECT_EQ(t.P.Problem.IslandCache.Size(), entries);
}

// A stop that lands while the king's route is chosen (the route hook requests it, after the route's own
// polls): the list leaves as on any stop, and the node that asked for it stores nothing and has no answer.
int RoutesSeen = 0;
TSolveState* StopOnRoute = nullptr;
void RequestStopOnRoute(const TChessboard&, u8, u8)
{
    ++RoutesSeen;
    StopOnRoute->RequestStop();
}

TEST(SeaSnakeWhiteMoves, AStopDuringTheKingsRouteLeavesAndFindMateStoresNothing)
{
    {
        TSnakeBoard t("k7/8/8/3b4/8/8/7K/8 w - -", 5, true);
        const size_t entries = t.P.Problem.IslandCache.Size();
        // The king's target, which the deeper nodes of the walk read, is not noted for a node that left.
        u8& target = t.P.State().SeaSnakeKingTargets[t.B().PliesLeft / 2];
        target = 77;
        RoutesSeen = 0;
        StopOnRoute = &t.P.Problem.SolveState;
        SeaSnakeRouteAuditHook = &RequestStopOnRoute;
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        SeaSnakeRouteAuditHook = nullptr;
        EXPECT_EQ(RoutesSeen, 1) << "the stop must come from inside the route, not before it";
        EXPECT_EQ(m.Left, 1);
        EXPECT_EQ(m.Count, 0);
        EXPECT_EQ(m.MateFound, 0);
        EXPECT_EQ(t.P.Problem.IslandCache.Size(), entries);
        EXPECT_EQ(target, 77);
    }
    TSnakeBoard t("k7/8/8/3b4/8/8/7K/8 w - -", 5, true);
    SetTemporaryRegisterBucketCount(t.P.Problem, 1u << 12);
    RoutesSeen = 0;
    StopOnRoute = &t.P.Problem.SolveState;
    SeaSnakeRouteAuditHook = &RequestStopOnRoute;
    const TSearchResult result = FindMate<SM_SOLVE, false>(t.B(), false);
    SeaSnakeRouteAuditHook = nullptr;
    EXPECT_EQ(RoutesSeen, 1);
    EXPECT_EQ(result, SR_NOMATE);
    EXPECT_EQ(t.P.Problem.TemporaryRegister->Find(t.B().PliesLeft, t.B(), 0, 0), SR_NOANSWER);
}

// The walled king's step: the plan dropped, every White move goes through the move preparation and the list
// is what the preparation gives, in its order. The node is decided only when the preparation proves mating
// moves in front (its out value positive); here no look-up proves one, so it is not decided.
TEST(SeaSnakeWhiteMoves, TheWalledKingsStepGivesEveryMoveAndDecidesOnlyOnAProvedMate)
{
    // Black's king steps into the wall of the pawns on c6 and e6; White has no officer.
    TSnakeBoard t("4k3/8/2P1P3/8/8/8/8/4K3 w - -", 5, false);
    t.P.State().SeaSnakeRecord.BlackKingWalled = 1;
    TChessboard& child = CopyIntoChildSlot(t.B());
    TMove white{Sq("e1"), Sq("f1"), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&white));
    TChessboard& grandchild = CopyIntoChildSlot(child);
    TMove black{Sq("e8"), Sq("d8"), 0, 0};
    ASSERT_GT(grandchild.MakeBlackMove(&black, false), 0);
    // With an island stored the king's walk alone would be listed: every move shows the wall was seen.
    u8 open[64];
    std::fill(open, open + 64, 1);
    const TKingExitMap exits;
    ASSERT_TRUE(GetWhiteKingIslandRecord(grandchild, open, Sq("d5"), Sq("e6"), Sq("e5"), exits));
    TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
    const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(grandchild, scratch, out);
    EXPECT_EQ(m.Left, 0);
    EXPECT_EQ(m.Count, FullCount(grandchild));
    EXPECT_FALSE(grandchild.Heur & SH_SEASNAKE);
    TMove prepared[MaxMovesPerPosition];
    i32 proved = 0;
    u8 hint = 0;
    const u8 n = PrepareWhiteMoveList(grandchild, GenerateFullWhiteMoveList(grandchild, prepared), prepared, &proved, &hint, false, nullptr);
    EXPECT_EQ(proved, 0);
    EXPECT_EQ(m.MateFound, proved > 0 ? 1 : 0);
    ASSERT_EQ(m.Count, n);
    for (u8 i = 0; i < n; ++i) {
        EXPECT_EQ(out[i].From, prepared[i].From) << int(i);
        EXPECT_EQ(out[i].To, prepared[i].To) << int(i);
        EXPECT_EQ(out[i].SortKey, prepared[i].SortKey) << int(i);
    }
}

TEST(SeaSnakeMoveOrder, FigureCapturesOfPawnsGoFirstUnlessAMoveHoldsTheFirstKey)
{
    struct TCase {
        i8 Smallest;
        i8 Key;
    };
    for (const TCase c : {TCase{-128, 127}, TCase{-127, -128}, TCase{-100, -101}, TCase{127, 126}})
        EXPECT_EQ(KeyBeforeSmallest(c.Smallest), c.Key) << int(c.Smallest);

    // A pawn move takes the first key: the rook's capture of the c3 pawn keeps to the end, behind the king.
    TSnakeBoard t("k7/8/8/3b4/8/2p5/P6K/2R5 w - -", 5, false);
    u8 open[64];
    std::fill(open, open + 64, 1);
    TMove moves[] = {{Sq("c1"), Sq("c3"), 0, 0}, {Sq("h2"), Sq("h3"), 0, 0}, {Sq("a2"), Sq("a3"), 0, 0}};
    OrderSeaSnakeWhiteMoves(t.B(), 3, moves, Sq("e5"), Sq("e5"), NoSquare, open);
    EXPECT_EQ(moves[0].From, Sq("a2"));
    EXPECT_EQ((i8)moves[0].SortKey, SeaSnakeFirstKey);
    EXPECT_EQ(moves[1].From, Sq("h2"));
    EXPECT_EQ(moves[2].From, Sq("c1"));
    EXPECT_EQ((i8)moves[2].SortKey, SeaSnakeLastKey);

    // In the pawn phase the capture of a black pawn not diagonally above the approach field is keyed by its
    // figure: the rook's capture keeps its distance key (8 * 2 + 2, less 20 on the island) in place of the
    // last key. With the approach field diagonally below the pawn (b2 below c3) it is re-keyed as before.
    {
        TSnakeBoard v("k7/8/8/3b4/8/2p5/P6K/2R5 w - -", 5, false);
        v.B().NodeFlags |= 0x1000;
        const auto rookKey = [&](u8 approach) {
            TMove phase[] = {{Sq("c1"), Sq("c3"), 0, 0}, {Sq("h2"), Sq("h3"), 0, 0}, {Sq("a2"), Sq("a3"), 0, 0}};
            OrderSeaSnakeWhiteMoves(v.B(), 3, phase, Sq("e5"), approach, NoSquare, open);
            EXPECT_EQ(phase[0].From, Sq("a2"));
            const TMove* rook = std::find_if(phase, phase + 3, [](const TMove& m) { return m.From == Sq("c1"); });
            return (i8)rook->SortKey;
        };
        EXPECT_EQ(rookKey(Sq("e5")), -2);
        EXPECT_EQ(rookKey(Sq("b2")), SeaSnakeLastKey);
    }

    // The thorough twin keys the pawn move one higher, and the capture goes before it and the king.
    TMove twin[] = {{Sq("h2"), Sq("h3"), 0, 0}, {Sq("a2"), Sq("a3"), 0, 0}, {Sq("c1"), Sq("c3"), 0, 0}};
    OrderSeaSnakeWhiteMovesByIsland(t.B(), 3, twin, Sq("e5"), Sq("e5"), NoSquare, open);
    EXPECT_EQ(twin[0].From, Sq("c1"));
    EXPECT_EQ((i8)twin[0].SortKey, SeaSnakeFirstKey);
    EXPECT_EQ(twin[1].From, Sq("a2"));
    EXPECT_EQ((i8)twin[1].SortKey, SeaSnakeFirstKey + 1);
    EXPECT_EQ(twin[2].From, Sq("h2"));

    // Every capture of a pawn by a figure other than the king is re-keyed, not only those still holding the
    // last key: the pawn's capture a2xb3 held the first key, and so the smallest key before it, 127, goes to
    // both captures, behind the king.
    TSnakeBoard u("k7/8/8/3b4/8/1pp5/P6K/2R5 w - -", 5, false);
    TMove both[] = {{Sq("c1"), Sq("c3"), 0, 0}, {Sq("a2"), Sq("b3"), 0, 0}, {Sq("h2"), Sq("h3"), 0, 0}};
    OrderSeaSnakeWhiteMoves(u.B(), 3, both, Sq("e5"), Sq("e5"), NoSquare, open);
    EXPECT_EQ(both[0].From, Sq("h2"));
    EXPECT_EQ(both[1].From, Sq("c1"));
    EXPECT_EQ((i8)both[1].SortKey, SeaSnakeLastKey);
    EXPECT_EQ(both[2].From, Sq("a2"));
    EXPECT_EQ((i8)both[2].SortKey, SeaSnakeLastKey);

    // In the pawn phase (node flag 0x1000) the rook takes the c3 pawn for the walk only when the approach
    // field lies diagonally below it (d2); otherwise the capture is keyed as the rook's move: 8 * 2 + 2 on the
    // open island, less 20.
    struct TPhaseCase {
        const char* Approach;
        i8 RookKey;
    };
    for (const TPhaseCase pc : {TPhaseCase{"e5", (i8)(8 * 2 + 2 - 20)}, TPhaseCase{"d2", SeaSnakeLastKey}}) {
        TSnakeBoard v("k7/8/8/3b4/8/2p5/P6K/2R5 w - -", 5, false);
        v.B().NodeFlags |= 0x1000;
        TMove phase[] = {{Sq("c1"), Sq("c3"), 0, 0}, {Sq("h2"), Sq("h3"), 0, 0}, {Sq("a2"), Sq("a3"), 0, 0}};
        OrderSeaSnakeWhiteMoves(v.B(), 3, phase, Sq("e5"), Sq(pc.Approach), NoSquare, open);
        const TMove* rook = std::find_if(phase, phase + 3, [](const TMove& m) { return m.From == Sq("c1"); });
        ASSERT_NE(rook, phase + 3);
        EXPECT_EQ((i8)rook->SortKey, pc.RookKey) << pc.Approach;
    }
}

// What the sea-snake list decided during a solve, for the exact search to check afterwards.
struct TSeaSnakeDecision {
    std::string Fen;
    TMove Move;
    u16 Plies;
};
std::vector<TSeaSnakeDecision>& SeaSnakeDecisions()
{
    static std::vector<TSeaSnakeDecision> decisions;
    return decisions;
}
void RecordSeaSnakeDecision(const TChessboard& board, const TMove& move, u16 plies)
{
    std::string fen;
    if (RegisterEntryFen(board.Fields, fen)) SeaSnakeDecisions().push_back({fen, move, plies});
}

// The bishop has just left its fields b7/c8 (and Black's rook could still hold out): the list decides the
// node by Qb8, a mate it proved. The hook hands every such decision of the solve to the exact search.
TEST(SeaSnakeWhiteMoves, EveryDecisionOfASolveIsAMateOfTheExactSearch)
{
    SeaSnakeDecisions().clear();
    SeaSnakeDecisionAuditHook = &RecordSeaSnakeDecision;
    TSearchProblem p;
    std::string error;
    // Seven plies: below six the list gives up the plan before it looks.
    ASSERT_TRUE(p.SetUp("k7/p1K5/8/3b4/8/8/7r/1Q6 w - -", 4, error)) << error;
    TSeaSnakeRecord& r = p.State().SeaSnakeRecord;
    r = EmptySeaSnakeRecord();
    r.PendulumField2 = Sq("b7");
    r.PendulumField1 = Sq("c8");
    r.PendulumFigure = BBISHOP;
    p.Root().LastMove = TMove{Sq("b7"), Sq("d5"), 0, 0};
    p.Root().Heur |= SH_SEASNAKE;
    const TSearchResult result = FindMate<SM_SOLVE, false>(p.Root(), false);
    SeaSnakeDecisionAuditHook = nullptr;
    EXPECT_EQ(result, SR_MATE);
    ASSERT_FALSE(SeaSnakeDecisions().empty()) << "the list decided nothing";
    for (const TSeaSnakeDecision& d : SeaSnakeDecisions()) {
        EXPECT_EQ(d.Move.From, Sq("b1")) << d.Fen;
        EXPECT_EQ(d.Move.To, Sq("b8")) << d.Fen;
        TSearchProblem exact;
        bool usable = false;
        EXPECT_TRUE(FreshSearchMates(exact, d.Fen, 1, usable)) << d.Fen;
        EXPECT_TRUE(usable) << d.Fen;
        EXPECT_LE(1, d.Plies) << d.Fen;
    }
}

// The bishop has left its fields b7/c8 and White has no quick win: the list is White's moves onto the
// bishop's square, with the plan dropped; when nothing reaches it the list stays empty (not every move).
// With a quick win at hand the winning moves are the list (Qb8 mates at once).
TEST(SeaSnakeWhiteMoves, ABreakWithoutAQuickWinTakesTheFigure)
{
    const auto setUp = [](TSearchProblem& p, const char* fen) {
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 4, error)) << error;
        TSeaSnakeRecord& r = p.State().SeaSnakeRecord;
        r = EmptySeaSnakeRecord();
        r.PendulumField2 = Sq("b7");
        r.PendulumField1 = Sq("c8");
        r.PendulumFigure = BBISHOP;
        p.Root().LastMove = TMove{Sq("b7"), Sq("d5"), 0, 0};
        p.Root().Heur |= SH_SEASNAKE;
    };
    struct TCase {
        const char* Fen;
        const char* Taker;
        const char* Why;
    };
    const TCase cases[] = {
        {"k7/p7/8/3b4/8/8/7r/3RK3 w - -", "d1", "Rxd5"},
        {"k7/p7/8/3b4/8/8/7r/R3K3 w - -", nullptr, "no White move reaches d5"},
    };
    TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TSearchProblem slow;
        setUp(slow, c.Fen);
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(slow.Root(), scratch, out);
        EXPECT_EQ(m.MateFound, 0);
        EXPECT_EQ(m.Left, 0);
        EXPECT_FALSE(slow.Root().Heur & SH_SEASNAKE);
        if (!c.Taker) {
            EXPECT_EQ(m.Count, 0);
            continue;
        }
        ASSERT_EQ(m.Count, 1);
        EXPECT_EQ(out[0].From, Sq(c.Taker));
        EXPECT_EQ(out[0].To, Sq("d5"));
    }

    TSearchProblem quick;
    setUp(quick, "k7/p1K5/8/3b4/8/8/7r/1Q6 w - -");
    const u8 n = FindSeaSnakeBreakMoves(quick.Root(), out);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, FullCount(quick.Root()));
    EXPECT_TRUE(std::any_of(out, out + n, [](const TMove& mv) { return mv.From == Sq("b1") && mv.To == Sq("b8"); }));
}

// Both lists of White's moves whose replies are all met: a stalemate (no reply at all) and a mate are
// listed, a king step after which Black's king walks out to a7 unmated is not.
TEST(SeaSnakeWhiteMoves, ListsOfMovesWhoseRepliesAreMet)
{
    using TLister = u8 (*)(TChessboard&, TMove*);
    const std::pair<TLister, const char*> listers[] = {{&FindSeaSnakeBreakMoves, "mate within two moves"},
                                                       {&FindSeaSnakeCheckEvasionMoves, "quicker mate"}};
    for (const auto& [list, name] : listers) {
        std::string error;
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp("k7/2K5/8/8/8/8/8/1Q6 w - -", 2, error)) << error;
        p.Root().LastMove = TMove{Sq("b8"), Sq("a8"), 0, 0};
        TMove out[MaxMovesPerPosition];
        const u8 n = list(p.Root(), out);
        const auto listed = [&](const char* from, const char* to) {
            return std::any_of(out, out + n, [&](const TMove& mv) { return mv.From == Sq(from) && mv.To == Sq(to); });
        };
        EXPECT_TRUE(listed("b1", "b6")) << name << ": the stalemate";
        EXPECT_TRUE(listed("b1", "b8")) << name << ": the mate";
        EXPECT_FALSE(listed("c7", "d6")) << name << ": Ka7 is not mated";
    }
}

// Black's take-back of its last move needs no mate, but it rejects White's move when it repeats a position
// within the stipulation. White's queen went g1-h1 and the black king b8-a8; the queen's return leaves Black
// only Kb8, which takes the king's step back onto the position four plies up (the search root).
TEST(SeaSnakeWhiteMoves, ATakeBackThatRepeatsAPositionRejectsTheMove)
{
    using TLister = u8 (*)(TChessboard&, TMove*);
    const std::pair<TLister, const char*> listers[] = {{&FindSeaSnakeBreakMoves, "mate within two moves"},
                                                       {&FindSeaSnakeCheckEvasionMoves, "quicker mate"}};
    struct TCase {
        bool Line;          // the node reached by g1h1 b8a8 from the root; else set up on its own
        u16 Stipulation;    // 0: the problem's own (seven plies)
        bool Listed;
        const char* Why;
    };
    const TCase cases[] = {
        {true, 0, false, "Kb8 returns to the root position, seven plies left within the stipulation"},
        {true, 5, true, "the root lies above a stipulation of five plies: no repetition"},
        {false, 0, true, "no earlier position to return to: the take-back is harmless"},
    };
    for (const auto& [list, name] : listers)
        for (const TCase& c : cases) {
            std::string error;
            TSearchProblem p;
            TChessboard* node = nullptr;
            if (c.Line) {
                ASSERT_TRUE(p.SetUp("1k6/8/2K5/8/8/8/8/6Q1 w - -", 4, error)) << error;
                node = PlayLine(p.Root(), {"g1h1", "b8a8"});
                ASSERT_NE(node, nullptr);
            } else {
                ASSERT_TRUE(p.SetUp("k7/8/2K5/8/8/8/8/7Q w - -", 3, error)) << error;
                node = &p.Root();
                node->LastMove = TMove{Sq("b8"), Sq("a8"), 0, 0};
            }
            if (c.Stipulation) p.Problem.StipulationPlies = c.Stipulation;
            TMove out[MaxMovesPerPosition];
            const u8 n = list(*node, out);
            const bool listed = std::any_of(out, out + n, [](const TMove& mv) { return mv.From == Sq("h1") && mv.To == Sq("g1"); });
            EXPECT_EQ(listed, c.Listed) << name << ": " << c.Why;
        }
}

// Below the root a position that lost its island drops the plan; with more than 13 plies a deepening search
// decides it: a mate it proves decides the node without a list (the hook sees it), without one the node has
// no move left, and a stop leaves as on any stop. With 13 plies or fewer every move is searched.
TEST(SeaSnakeWhiteMoves, APositionWithoutItsIslandIsDecidedByADeepeningSearch)
{
    struct TCase {
        const char* Fen;
        int Moves;
        bool Stop;
        bool All;
        u8 MateFound, Left;
        const char* Why;
        bool AtRoot = false;
    } cases[] = {
        {"k7/8/1K6/8/8/8/8/6Q1 w - -", 8, false, false, 1, 0, "Qg8 mates: the deepening proves it"},
        {"k7/8/8/8/8/8/8/K7 w - -", 8, false, false, 0, 0, "bare kings: no mate, no move"},
        {"k7/8/8/8/8/8/8/K7 w - -", 8, true, false, 0, 1, "a stop proves nothing"},
        {"k7/8/1K6/8/8/8/8/6Q1 w - -", 7, false, true, 0, 0, "thirteen plies: every move"},
        {"k7/8/1K6/8/8/8/8/6Q1 w - -", 8, false, true, 0, 0, "at the search root a decision would name no key", true},
    };
    for (const TCase& c : cases) {
        SeaSnakeDecisions().clear();
        SeaSnakeDecisionAuditHook = &RecordSeaSnakeDecision;
        TSnakeBoard t(c.Fen, c.Moves, false);
        TChessboard before = t.B();
        t.B().Parent = &before;
        if (!c.AtRoot) t.B().RootPliesLeft = (u16)(t.B().PliesLeft + 2);
        if (c.Stop) t.P.Problem.SolveState.RequestStop();
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        SeaSnakeDecisionAuditHook = nullptr;
        EXPECT_EQ(m.Count, c.All ? FullCount(t.B()) : 0) << c.Why;
        EXPECT_EQ(m.MateFound, c.MateFound) << c.Why;
        EXPECT_EQ(m.Left, c.Left) << c.Why;
        EXPECT_FALSE(t.B().Heur & SH_SEASNAKE) << c.Why;
        EXPECT_EQ(SeaSnakeDecisions().size(), c.MateFound ? 1u : 0u) << c.Why;
        for (const TSeaSnakeDecision& d : SeaSnakeDecisions()) {
            EXPECT_EQ(d.Move.From, NoSquare) << c.Why;
            EXPECT_EQ(d.Plies, 2 * c.Moves - 1) << c.Why;
            TSearchProblem exact;
            bool usable = false;
            EXPECT_TRUE(FreshSearchMates(exact, d.Fen, (d.Plies + 1) / 2, usable)) << d.Fen;
            EXPECT_TRUE(usable) << d.Fen;
        }
        t.B().Parent = nullptr;
    }
}

// Black has just promoted on a1: a mate in one after the promotion decides the node with its move; else the
// king takes the new knight beside it when Black does not cover a1, and the node has no move of the plan
// otherwise.
TEST(SeaSnakeWhiteMoves, ABlackPromotionIsTakenOrLeavesNoMove)
{
    struct TCase {
        const char* Fen;
        u8 Count;
        u8 Mate;
        const char* From;
        const char* To;
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/8/8/1K4R1/n7 w - -", 1, 0, "b2", "a1", "Kb2xa1: the knight stands alone"},
        {"r6k/8/8/8/8/8/1K4R1/n7 w - -", 0, 0, nullptr, nullptr, "the rook a8 covers a1"},
        {"7k/5K2/8/8/8/8/6R1/n7 w - -", 1, 1, "g2", "h2", "Rh2 mates after the promotion"},
    };
    for (const TCase& c : cases) {
        TSnakeBoard t(c.Fen, 8, true);
        TChessboard before = t.B();
        t.B().Parent = &before;
        t.B().LastMove = TMove{Sq("a2"), Sq("a1"), FT_KNIGHT, 0};
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(m.Count, c.Count) << c.Why;
        EXPECT_EQ(m.MateFound, c.Mate) << c.Why;
        EXPECT_EQ(m.Left, 0) << c.Why;
        if (c.Count == 1) {
            EXPECT_EQ(out[0].From, Sq(c.From)) << c.Why;
            EXPECT_EQ(out[0].To, Sq(c.To)) << c.Why;
        }
        t.B().Parent = nullptr;
    }
}

// Black moves a trapped figure (here the knight f6, listed among the trapped figures, to h5): White's moves
// onto its square are the list, and a capture whose pawn can run, or that only a stuck black pawn can answer,
// starts the pawn phase on that square. With no move onto the square the plan is dropped.
TEST(SeaSnakeWhiteMoves, ATrappedFigureThatMovesIsTakenAndMayStartThePawnPhase)
{
    struct TCase {
        const char* Fen;
        const char* To;
        bool SafeBishop;
        bool Phase;
        const char* Why;
    } cases[] = {
        {"k7/8/8/3b3n/6P1/8/7K/8 w - -", "h5", false, true, "gxh5: the h-file above is free of Black"},
        {"k6r/8/8/3b3n/6P1/8/7K/8 w - -", "h5", false, false, "the rook h8 stands on the pawn's way"},
        {"k7/8/6p1/3b3n/6P1/8/7K/8 w - -", "h5", false, false, "the pawn g6 takes back, nothing stops it on g5"},
        {"k7/8/6p1/3b2Pn/6P1/8/7K/8 w - -", "h5", false, false, "g6 is stuck behind g5, but the bishop covers g8"},
        {"k7/8/6p1/3b2Pn/6P1/8/7K/8 w - -", "h5", true, true, "g6 is stuck behind g5 and the bishop is a safe figure"},
    };
    for (const TCase& c : cases) {
        TSnakeBoard t(c.Fen, 8, true);
        TSearchStateData& s = t.P.State();
        s.SeaSnakeTrappedFigureFields.Count = 1;
        s.SeaSnakeTrappedFigureFields.Fields[0] = Sq("f6");
        s.SeaSnakeReleasedPawnFields.Count = 0;
        s.SeaSnakeSafeFields.Count = 0;
        if (c.SafeBishop) {
            s.SeaSnakeSafeFields.Count = 1;
            s.SeaSnakeSafeFields.Fields[0] = Sq("d5");
        }
        TChessboard before = t.B();
        t.B().Parent = &before;
        t.B().LastMove = TMove{Sq("f6"), Sq(c.To), 0, 0};
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(m.MateFound, 0) << c.Why;
        EXPECT_EQ(m.Left, 0) << c.Why;
        ASSERT_EQ(m.Count, 1) << c.Why;
        EXPECT_EQ(out[0].From, Sq("g4")) << c.Why;
        EXPECT_EQ(out[0].To, Sq("h5")) << c.Why;
        EXPECT_TRUE(t.B().Heur & SH_SEASNAKE) << c.Why;
        EXPECT_EQ((t.B().NodeFlags & 0x1000) != 0, c.Phase) << c.Why;
        EXPECT_EQ(s.SeaSnakeReleasedPawnFields.Count, c.Phase ? 1 : 0) << c.Why;
        if (c.Phase) EXPECT_EQ(s.SeaSnakeReleasedPawnFields.Fields[0], Sq("h5")) << c.Why;
        t.B().Parent = nullptr;
    }
    // Nothing of White's reaches h7: the plan is dropped and every White move is the list.
    TSnakeBoard t("k7/7n/8/3b4/6P1/8/7K/8 w - -", 8, true);
    t.P.State().SeaSnakeTrappedFigureFields.Count = 1;
    t.P.State().SeaSnakeTrappedFigureFields.Fields[0] = Sq("f6");
    TChessboard before = t.B();
    t.B().Parent = &before;
    t.B().LastMove = TMove{Sq("f6"), Sq("h7"), 0, 0};
    TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
    const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
    EXPECT_EQ(m.MateFound, 0);
    EXPECT_EQ(m.Count, FullCount(t.B()));
    EXPECT_FALSE(t.B().Heur & SH_SEASNAKE);
    t.B().Parent = nullptr;
}

// The stuck white pawns of the pattern are a list of their own: a Black move from one of their squares is
// no move of a trapped figure (the trapped figures' list is empty), and the generator goes on with its plan.
TEST(SeaSnakeWhiteMoves, StuckWhitePawnSquaresAreNoTrappedFigures)
{
    TSnakeBoard t("k7/7n/8/3b4/6P1/8/7K/8 w - -", 8, true);
    t.P.State().SeaSnakeTrappedFigureFields.Count = 0;
    t.P.State().SeaSnakeSquareList.Count = 1;
    t.P.State().SeaSnakeSquareList.Fields[0] = Sq("f6");
    TChessboard before = t.B();
    t.B().Parent = &before;
    t.B().LastMove = TMove{Sq("f6"), Sq("h7"), 0, 0};
    TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
    (void)GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
    // The trapped-figure answer would have dropped the plan (nothing of White's reaches h7).
    EXPECT_TRUE(t.B().Heur & SH_SEASNAKE);
    t.B().Parent = nullptr;
}

// In the pawn phase a black pawn's capture frees the white pawn below the square it left: that pawn joins the
// released ones (not outside the phase, and not when no white pawn stood there).
TEST(SeaSnakeWhiteMoves, ABlackPawnCaptureInThePawnPhaseReleasesThePawnBelow)
{
    struct TCase {
        const char* Fen;
        const char* From;
        const char* To;
        bool Phase;
        bool Released;
        const char* Why;
    } cases[] = {
        {"k7/8/8/3b4/5pP1/8/7K/8 w - -", "g5", "f4", true, true, "gxf4 frees the pawn g4"},
        {"k7/8/8/3b4/5pP1/8/7K/8 w - -", "g5", "f4", false, false, "outside the pawn phase"},
        {"k7/8/8/3b4/5p2/8/7K/8 w - -", "g5", "f4", true, false, "no white pawn stood below g5"},
    };
    for (const TCase& c : cases) {
        TSnakeBoard t(c.Fen, 8, true);
        TSearchStateData& s = t.P.State();
        s.SeaSnakeReleasedPawnFields.Count = 0;
        if (c.Phase) t.B().NodeFlags |= 0x1000;
        TChessboard before = t.B();
        t.B().Parent = &before;
        t.B().LastMove = TMove{Sq(c.From), Sq(c.To), 0, 0};
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(s.SeaSnakeReleasedPawnFields.Count, c.Released ? 1 : 0) << c.Why;
        EXPECT_EQ(s.SeaSnakeReleasedPawnFields.Contains(Sq("g4")), c.Released) << c.Why;
        t.B().Parent = nullptr;
    }
}

// In the pawn phase, with the king beside the approach field e5 and the pendulum figure out of its reach, the
// freed pawns move: g4-g5 is the list, marked as the node that computes the island afresh two plies on.
// Outside the phase the king walks.
TEST(SeaSnakeWhiteMoves, ThePawnPhaseMovesTheReleasedPawns)
{
    for (const bool phase : {true, false}) {
        TSnakeBoard t("k7/8/8/3b4/5KP1/8/8/8 w - -", 8, true);
        TSearchStateData& s = t.P.State();
        s.SeaSnakeReleasedPawnFields.Count = 1;
        s.SeaSnakeReleasedPawnFields.Fields[0] = Sq("g4");
        if (phase) t.B().NodeFlags |= 0x1000;
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(m.MateFound, 0) << phase;
        EXPECT_EQ(m.Left, 0) << phase;
        if (phase) {
            ASSERT_EQ(m.Count, 1);
            EXPECT_EQ(out[0].From, Sq("g4"));
            EXPECT_EQ(out[0].To, Sq("g5"));
            EXPECT_TRUE(t.B().NodeFlags & 0x2000);
        } else {
            ASSERT_GT(m.Count, 0);
            EXPECT_EQ(out[0].From, Sq("f4")) << "the king's walk comes first";
            EXPECT_FALSE(t.B().NodeFlags & 0x2000);
        }
    }
}

// The king walks past the pinned black rook h3 along the kept walk: where the walk's next step names a
// square free of White, the bishop a2 that can go there is the move; near the walk's end a search with the
// plan dropped decides the node (Qg8 mates).
TEST(SeaSnakeWhiteMoves, TheBishopManoeuvreAlongTheKingsWalk)
{
    struct TCase {
        const char* Fen;
        std::vector<const char*> Walk;
        u8 Count, MateFound;
        const char* Why;
        bool AtRoot = false;
    } cases[] = {
        {"k7/8/8/8/8/7r/B7/4K3 w - -", {"e1", "e2", "e3", "e4", "e5"}, 1, 0, "at the walk's start: Bc4"},
        {"k7/8/1K6/8/8/7r/B7/6Q1 w - -", {"a5", "b6", "c7"}, 0, 1, "one step before the end: Qg8 mates"},
        {"k7/8/1K6/8/8/7r/B7/6Q1 w - -", {"a5", "b6", "c7"}, 1, 0, "at the search root: Bc4, no decision", true},
        {"k7/8/8/8/8/7r/B7/4K3 w - -", {"d1", "d2"}, 0, 0, "the king is off the walk"},
    };
    for (const TCase& c : cases) {
        SeaSnakeDecisions().clear();
        SeaSnakeDecisionAuditHook = &RecordSeaSnakeDecision;
        TSnakeBoard t(c.Fen, 8, true);
        t.P.State().SeaSnakeRecord.PinnedRookField = Sq("h3");
        if (!c.AtRoot) t.B().RootPliesLeft = (u16)(t.B().PliesLeft + 2);
        std::vector<std::array<u8, 25>>& steps = t.B().PlyStack->SearchState.Records;
        steps.clear();
        for (const char* square : c.Walk) {
            std::array<u8, 25> step{};
            step[0] = Sq(square);
            step[1] = Sq("c4");
            step[24] = 1;
            steps.push_back(step);
        }
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        SeaSnakeDecisionAuditHook = nullptr;
        EXPECT_EQ(m.MateFound, c.MateFound) << c.Why;
        EXPECT_EQ(m.Left, 0) << c.Why;
        if (c.Count == 1) {
            ASSERT_EQ(m.Count, 1) << c.Why;
            EXPECT_EQ(out[0].From, Sq("a2")) << c.Why;
            EXPECT_EQ(out[0].To, Sq("c4")) << c.Why;
        } else if (c.MateFound) {
            EXPECT_EQ(m.Count, 0) << c.Why;
        } else {
            EXPECT_FALSE(m.Count == 1 && out[0].From == Sq("a2") && out[0].To == Sq("c4")) << c.Why;
        }
        EXPECT_EQ(SeaSnakeDecisions().size(), c.MateFound ? 1u : 0u) << c.Why;
        for (const TSeaSnakeDecision& d : SeaSnakeDecisions()) {
            TSearchProblem exact;
            bool usable = false;
            EXPECT_TRUE(FreshSearchMates(exact, d.Fen, (d.Plies + 1) / 2, usable)) << d.Fen;
        }
    }
}

// Below the root, a black pawn move off the pendulum fields makes the list compute the king's island afresh
// (none was cached for the new position): the walk goes on with the plan; a pass of Black's leaves the
// cache as it was, and without an island the plan is dropped.
TEST(SeaSnakeWhiteMoves, ABlackPawnMoveRefreshesTheIsland)
{
    struct TCase {
        TMove Last;
        bool Refreshed;
        const char* Why;
    } cases[] = {
        {TMove{Sq("a4"), Sq("a3"), 0, 0}, true, "the pawn a4-a3"},
        {TMove{Sq("a8"), Sq("a8"), 0, 0}, false, "a pass of the king"},
    };
    for (const TCase& c : cases) {
        TSnakeBoard t("k7/8/8/3b4/8/p7/7K/8 w - -", 5, false);
        TChessboard before = t.B();
        t.B().Parent = &before;
        t.B().LastMove = c.Last;
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(m.Left, 0) << c.Why;
        EXPECT_EQ(t.P.Problem.IslandCache.Size() > 0, c.Refreshed) << c.Why;
        EXPECT_EQ((t.B().Heur & SH_SEASNAKE) != 0, c.Refreshed) << c.Why;
        EXPECT_GT(m.Count, 0) << c.Why;
        t.B().Parent = nullptr;
    }
}

// The root under the plan: the plan's moves first in the plan's order, then the other root moves in the
// order given, each root move keyed by its answer count (a refused move's -1 as 255); a plan move the caller
// did not give (one the tablebase cut from the root list) keeps its place with the generator's bytes.
TEST(SeaSnakeRootOrder, PlanMovesFirstThenTheRestEachWithItsAnswerCount)
{
    const char* fen = "k7/8/8/3b4/8/P7/7K/8 w - -";
    TSnakeBoard reference(fen, 5, true);
    TMove scratch[MaxMovesPerPosition], plan[MaxMovesPerPosition];
    const u8 planned = GenerateSeaSnakeWhiteMoves(reference.B(), scratch, plan).Count;
    ASSERT_EQ(planned, 5);

    const TMove push{Sq("a3"), Sq("a4"), 0, 0};
    const TMove refused{Sq("h2"), Sq("h3"), 0, 0};
    const TMove dropped{Sq("h2"), Sq("g3"), 0, 0};
    for (const bool withDropped : {true, false}) {
        SCOPED_TRACE(withDropped ? "every root move given" : "h2-g3 not given");
        TSnakeBoard t(fen, 5, true);
        std::vector<TMove> given{push};
        TMove all[MaxMovesPerPosition];
        const u8 total = GenerateFullWhiteMoveList(t.B(), all);
        for (u8 i = 0; i < total; ++i)
            if (all[i].From == Sq("h2") && (withDropped || all[i].To != dropped.To)) given.push_back(all[i]);
        TAnswerCountMap map;
        for (const TMove& m : given) {
            const i32 key = m.To == push.To ? 0 : m.To == refused.To ? -1 : 2 + m.To % 5;
            map[key].push_back(m);
        }
        std::vector<TMove> list = given;
        list.resize(MaxMovesPerPosition);
        const u8 n = OrderRootMovesBySeaSnake(t.B(), (u8)given.size(), list.data(), map);
        ASSERT_EQ(n, given.size() + (withDropped ? 0 : 1));
        u8 at = 0;
        for (u8 i = 0; i < planned; ++i) {
            EXPECT_EQ(list[at].From, plan[i].From);
            EXPECT_EQ(list[at].To, plan[i].To);
            if (!withDropped && plan[i].To == dropped.To) EXPECT_EQ(list[at].SortKey, plan[i].SortKey) << "the generator's key";
            else EXPECT_EQ((i8)list[at].SortKey, GetAnswerCountFromMap(plan[i], map));
            ++at;
        }
        EXPECT_EQ(list[at].From, push.From);
        EXPECT_EQ(list[at].To, push.To);
        EXPECT_EQ(list[at].SortKey, 0);
        for (u8 i = 0; i < n; ++i)
            if (list[i].To == refused.To) EXPECT_EQ(list[i].SortKey, 255);
    }
}

TEST(SeaSnakeRootOrder, TheAnswerCountIsTheLowestKeyHoldingTheMove)
{
    const TMove m{Sq("e2"), Sq("e4"), 0, 0};
    TMove marked = m;
    marked.Promotion |= 0x80;
    TAnswerCountMap map;
    map[7].push_back(m);
    map[3].push_back(TMove{Sq("d2"), Sq("d4"), 0, 0});
    map[3].push_back(marked);
    EXPECT_EQ(GetAnswerCountFromMap(m, map), 3) << "the marks above the promotion figure are not compared";
    try {
        GetAnswerCountFromMap(TMove{Sq("a2"), Sq("a3"), 0, 0}, map);
        ADD_FAILURE() << "a move of no entry must throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error in GetAnswerCountFromMap!");
    }
}

// A rook took on a3 with check and the black king stepped aside: the rook goes back to h3, the node is marked,
// and with the strict edge rule in force the next move pair runs without it (the parameters follow). Without
// the plan two plies up, without a capture or without a check the walk goes on as usual.
TEST(SeaSnakeWhiteMoves, ACheckingCaptureLeftStandingGoesBack)
{
    struct TCase {
        bool GrandSnake, Captured, Checked, Retreat;
        const char* Why;
    } cases[] = {
        {true, true, true, true, "the rook took with check"},
        {false, true, true, false, "the plan was not in force two plies up"},
        {true, false, true, false, "the rook's move took nothing"},
        {true, true, false, false, "the rook's move gave no check"},
    };
    for (const TCase& c : cases) {
        TSnakeBoard t("8/1k6/8/3b4/8/R7/7K/8 w - -", 5, true);
        t.B().Heur |= SH_KEEPKINGONTHEEDGE;
        t.P.State().KeepKingOnTheEdgeStrict = 1;
        t.B().HeurParams = ComputeHeurParams(t.B());
        const u32 paramsBefore = t.B().HeurParams;
        TChessboard grand = t.B(), parent = t.B();
        grand.Fields[Sq("a3")] = c.Captured ? BPAWN : EMPTY;
        grand.Fields[Sq("h3")] = WROOK;
        if (!c.GrandSnake) grand.Heur &= ~SH_SEASNAKE;
        parent.Parent = &grand;
        parent.LastMove = TMove{Sq("h3"), Sq("a3"), 0, 0};
        parent.BlackKingChecker = c.Checked ? (i8)Sq("a3") : (i8)-1;
        t.B().Parent = &parent;
        t.B().LastMove = TMove{Sq("a8"), Sq("b7"), 0, 0};
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(m.MateFound, 0) << c.Why;
        const bool retreat = m.Count == 1 && out[0].From == Sq("a3") && out[0].To == Sq("h3");
        EXPECT_EQ(retreat, c.Retreat) << c.Why;
        EXPECT_EQ((t.B().NodeFlags & 0x2000) != 0, c.Retreat) << c.Why;
        EXPECT_EQ((t.B().PositionFlags & 0x8000) != 0, c.Retreat) << c.Why;
        if (c.Retreat) {
            EXPECT_EQ(out[0].SortKey, 1);
            EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));
            EXPECT_NE(t.B().HeurParams, paramsBefore) << "the strict edge rule is part of the parameters";
        }
        t.B().Parent = nullptr;
    }
}

// Two plies after the retreat the island is computed afresh and the strict edge rule holds again; the
// node's own mark from before is cleared on entry. A node that the plan answers before its island is
// refreshed (here Black's promotion, which leaves no move of the plan) keeps the suspension as it stands.
TEST(SeaSnakeWhiteMoves, TheMovePairAfterARetreatEndsTheSuspension)
{
    struct TCase {
        TMove Last;
        bool Refreshed;
        const char* Why;
    };
    const TCase cases[] = {
        {TMove{Sq("b8"), Sq("a8"), 0, 0}, true, "a king step: the island is refreshed"},
        {TMove{Sq("b2"), Sq("b1"), FT_KNIGHT, 0}, false, "a promotion: answered before the refresh"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TSnakeBoard t("k7/8/8/3b4/8/8/7K/8 w - -", 5, false);
        t.B().Heur |= SH_KEEPKINGONTHEEDGE;
        t.P.State().KeepKingOnTheEdgeStrict = 1;
        TChessboard grand = t.B(), parent = t.B();
        grand.NodeFlags |= 0x2000;
        parent.Parent = &grand;
        parent.LastMove = TMove{Sq("g2"), Sq("h2"), 0, 0};
        t.B().Parent = &parent;
        t.B().LastMove = c.Last;
        t.B().NodeFlags |= 0x2000;
        t.B().PositionFlags |= 0x8000;
        t.B().HeurParams = ComputeHeurParams(t.B());
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(m.Left, 0);
        EXPECT_EQ(m.Count > 0, c.Refreshed);
        EXPECT_EQ(t.B().NodeFlags & 0x2000, 0);
        EXPECT_EQ((t.B().PositionFlags & 0x8000) != 0, !c.Refreshed);
        EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));
        EXPECT_EQ(t.P.Problem.IslandCache.Size() > 0, c.Refreshed) << "the island is computed afresh";
        t.B().Parent = nullptr;
    }
}

// Nh6xf7+ leaves Black only Kg8, and Nf7-h6+ only Kh8 again while the bishop holds f8: the capture can be
// repeated and joins the list; without the bishop Kf8 is a way out. After a black pawn move the generator
// lists it beside the king's walk.
TEST(SeaSnakeWhiteMoves, RepeatableCheckingCapturesOfPawnsJoinAfterAPawnMove)
{
    struct TCase {
        const char* Fen;
        bool Repeatable;
    } cases[] = {
        {"7k/5p1p/5P1N/p7/8/B7/8/K7 w - -", true},
        {"7k/5p1p/5P1N/p7/8/8/8/K7 w - -", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fen);
        TSnakeBoard t(c.Fen, 7, true);
        TMove captures[MaxMovesPerPosition];
        const u8 n = AppendCheckingCapturesOfBlackPawns(t.B(), 0, captures);
        ASSERT_EQ(n, c.Repeatable ? 1 : 0);
        if (n == 1) {
            EXPECT_EQ(captures[0].From, Sq("h6"));
            EXPECT_EQ(captures[0].To, Sq("f7"));
        }
        TChessboard before = t.B();
        before.Fields[Sq("a6")] = BPAWN;
        before.Fields[Sq("a5")] = EMPTY;
        t.B().Parent = &before;
        t.B().LastMove = TMove{Sq("a6"), Sq("a5"), 0, 0};
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(m.Left, 0);
        const bool listed = std::any_of(out, out + m.Count, [](const TMove& x) { return x.From == Sq("h6") && x.To == Sq("f7"); });
        EXPECT_EQ(listed, c.Repeatable);
        t.B().Parent = nullptr;
    }
}

// Black's pawn has just stepped onto the pendulum's first field and the new position has no island of its
// own: two plies below the root the island of two plies up keeps the plan going; without that one the plan
// is dropped and every move searched.
TEST(SeaSnakeWhiteMoves, APawnOntoAPendulumFieldKeepsTheIslandOfTwoPliesUp)
{
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "the island two plies up is cached" : "no island anywhere");
        TSnakeBoard t("k7/8/4p3/3b4/8/8/7K/8 w - -", 5, false);
        TChessboard grand = t.B();
        grand.Fields[Sq("e6")] = EMPTY;
        grand.Fields[Sq("e7")] = BPAWN;
        if (stored) {
            u8 open[64];
            std::fill(open, open + 64, 1);
            const TKingExitMap exits;
            ASSERT_TRUE(GetWhiteKingIslandRecord(grand, open, Sq("d5"), Sq("e6"), Sq("e5"), exits));
        }
        TChessboard parent = grand;
        parent.Parent = &grand;
        parent.LastMove = TMove{Sq("g2"), Sq("h2"), 0, 0};
        t.B().Parent = &parent;
        t.B().LastMove = TMove{Sq("e7"), Sq("e6"), 0, 0};
        t.B().RootPliesLeft = (u16)(t.B().PliesLeft + 2);
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(m.Left, 0);
        EXPECT_EQ(m.MateFound, 0);
        EXPECT_EQ((t.B().Heur & SH_SEASNAKE) != 0, stored);
        ASSERT_GT(m.Count, 0);
        if (stored)
            for (u8 i = 0; i < m.Count; ++i) EXPECT_EQ(out[i].From, Sq("h2")) << "the king walks the island";
        else
            EXPECT_EQ(m.Count, FullCount(t.B()));
        t.B().Parent = nullptr;
    }
}

// The black rook checks the king from h4, inside the island of the position before its move: the node is
// marked (its island is computed afresh two plies on) only when the rook's move took a white unit. No king
// move has every reply mated: the list is empty, and the plan stays.
TEST(SeaSnakeWhiteMoves, ACheckByACaptureInsideTheIslandMarksTheNode)
{
    for (const bool capture : {true, false}) {
        SCOPED_TRACE(capture ? "Rh8xh4+" : "Rh8-h4+");
        TSnakeBoard t("k7/8/8/3b4/7r/8/7K/8 w - -", 5, false);
        ASSERT_GE(t.B().WhiteKingChecker, 0);
        TChessboard parent = t.B();
        // A node below the root of the search.
        t.B().RootPliesLeft = (u16)(t.B().PliesLeft + 2);
        parent.Fields[Sq("h4")] = capture ? WPAWN : EMPTY;
        parent.Fields[Sq("h8")] = BROOK;
        u8 open[64];
        std::fill(open, open + 64, 1);
        const TKingExitMap exits;
        ASSERT_TRUE(GetWhiteKingIslandRecord(parent, open, Sq("d5"), Sq("e6"), Sq("e5"), exits));
        t.B().Parent = &parent;
        t.B().LastMove = TMove{Sq("h8"), Sq("h4"), 0, 0};
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(m.Left, 0);
        EXPECT_EQ(m.MateFound, 0);
        EXPECT_EQ(m.Count, 0);
        EXPECT_TRUE(t.B().Heur & SH_SEASNAKE);
        EXPECT_EQ((t.B().NodeFlags & 0x2000) != 0, capture);
        t.B().Parent = nullptr;
    }
}

// The pendulum bishop has left its fields for a2, nowhere beside them: the key of a position then leaves out
// no black figure besides the white king, and the island stored under that key is found all the same, two
// plies up after a black pawn's step onto a pendulum field (the king walks it) and before the rook's check
// (the check is answered inside that island: the plan stays, the capture marks the node).
TEST(SeaSnakeWhiteMoves, AnIslandWhoseKeyKeepsThePendulumFigureIsFound)
{
    {
        SCOPED_TRACE("the island two plies up");
        TSnakeBoard t("k7/8/4p3/8/8/8/b6K/8 w - -", 5, false);
        TChessboard grand = t.B();
        grand.Fields[Sq("e6")] = EMPTY;
        grand.Fields[Sq("e7")] = BPAWN;
        TIslandKey key;
        EXPECT_FALSE(MakeKey(grand, Sq("d5"), Sq("e6"), key));
        StoreOpenIsland(grand, "d5", "e6", "e5");
        TChessboard parent = grand;
        parent.Parent = &grand;
        parent.LastMove = TMove{Sq("g2"), Sq("h2"), 0, 0};
        t.B().Parent = &parent;
        t.B().LastMove = TMove{Sq("e7"), Sq("e6"), 0, 0};
        t.B().RootPliesLeft = (u16)(t.B().PliesLeft + 2);
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        t.B().Parent = nullptr;
        EXPECT_EQ(m.Left, 0);
        EXPECT_EQ(m.MateFound, 0);
        EXPECT_TRUE(t.B().Heur & SH_SEASNAKE);
        ASSERT_GT(m.Count, 0);
        for (u8 i = 0; i < m.Count; ++i) EXPECT_EQ(out[i].From, Sq("h2")) << "the king walks the island";
    }
    for (const bool capture : {true, false}) {
        SCOPED_TRACE(capture ? "Rh8xh4+" : "Rh8-h4+");
        TSnakeBoard t("k7/8/8/8/7r/8/b6K/8 w - -", 5, false);
        ASSERT_GE(t.B().WhiteKingChecker, 0);
        TChessboard parent = t.B();
        t.B().RootPliesLeft = (u16)(t.B().PliesLeft + 2);
        parent.Fields[Sq("h4")] = capture ? WPAWN : EMPTY;
        parent.Fields[Sq("h8")] = BROOK;
        TIslandKey key;
        EXPECT_FALSE(MakeKey(parent, Sq("d5"), Sq("e6"), key));
        StoreOpenIsland(parent, "d5", "e6", "e5");
        t.B().Parent = &parent;
        t.B().LastMove = TMove{Sq("h8"), Sq("h4"), 0, 0};
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        t.B().Parent = nullptr;
        EXPECT_EQ(m.Left, 0);
        EXPECT_EQ(m.MateFound, 0);
        EXPECT_TRUE(t.B().Heur & SH_SEASNAKE) << "the check is answered inside the parent's island";
        EXPECT_EQ((t.B().NodeFlags & 0x2000) != 0, capture);
    }
}

// After White's pawn move the island is computed afresh, and the node carries the turn-back square of that
// search in the sea-snake record, which its king target is chosen from; after a king move nothing is
// refreshed and the record keeps the square it had.
TEST(SeaSnakeWhiteMoves, APawnMoveGivesTheNodeItsFreshTurnBackSquare)
{
    const struct {
        const char* WhiteFrom;
        const char* WhiteTo;
        bool Refreshed;
        const char* Why;
    } cases[] = {
        {"a2", "a3", true, "a white pawn move"},
        {"h2", "h3", false, "a white king move"},
    };
    const u8 stale = Sq("a1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // The turn-back square the path search finds for the position after the two moves.
        TSnakeBoard fresh("k7/8/8/3b4/8/8/P6K/8 w - -", 6, false);
        TChessboard& after = TwoPliesBelow(fresh.B(), c.WhiteFrom, c.WhiteTo, "a8", "b8");
        TSeaSnakeRecord record = fresh.P.State().SeaSnakeRecord;
        record.SeaSnakeTurnBackField = stale;
        TKingExitMap exits;
        IslandPathSearchForPosition(after, record, exits);
        const u8 found = record.SeaSnakeTurnBackField;

        TSnakeBoard t("k7/8/8/3b4/8/8/P6K/8 w - -", 6, true);
        t.P.State().SeaSnakeRecord.SeaSnakeTurnBackField = stale;
        TChessboard& b = TwoPliesBelow(t.B(), c.WhiteFrom, c.WhiteTo, "a8", "b8");
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(b, scratch, out);
        EXPECT_EQ(m.Left, 0);
        EXPECT_EQ(t.P.State().SeaSnakeRecord.SeaSnakeTurnBackField, c.Refreshed ? found : stale);
        if (c.Refreshed) EXPECT_NE(found, stale) << "the search finds a square of its own";
    }
}

// The black rook checks the king from h4 and the position has its island: the checked king keeps the plan,
// its own moves are the list (the plan is not dropped for every move of White), no mark is set.
TEST(SeaSnakeWhiteMoves, ACheckedKingWithItsIslandKeepsThePlan)
{
    TSnakeBoard t("k7/8/8/3b4/7r/8/7K/8 w - -", 5, true);
    ASSERT_GE(t.B().WhiteKingChecker, 0);
    t.B().RootPliesLeft = (u16)(t.B().PliesLeft + 2);
    TChessboard parent = t.B();
    parent.Fields[Sq("h4")] = EMPTY;
    parent.Fields[Sq("h8")] = BROOK;
    t.B().Parent = &parent;
    t.B().LastMove = TMove{Sq("h8"), Sq("h4"), 0, 0};
    TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
    const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
    t.B().Parent = nullptr;
    EXPECT_EQ(m.Left, 0);
    EXPECT_EQ(m.MateFound, 0);
    EXPECT_TRUE(t.B().Heur & SH_SEASNAKE);
    EXPECT_EQ(t.B().NodeFlags & 0x2000, 0);
    ASSERT_GT(m.Count, 0);
    for (int i = 0; i < m.Count; ++i) EXPECT_EQ(out[i].From, Sq("h2"));
}

// The black knight has just come to c3 with check, in front of the capturing pawn d2: with the pendulum
// figure off its fields the pawn's capture of the checking knight leads the plan's list (the king in check
// does not put the pawns' step aside); with the figure on its field the pawns' step lists no such capture.
TEST(SeaSnakeWhiteMoves, TheCheckedKingsPawnTakesTheCheckingFigure)
{
    struct TCase {
        const char* Fen;
        bool Taken;
        const char* Why;
    };
    const TCase cases[] = {
        {"k7/8/8/8/8/2n5/3P4/3K4 w - -", true, "the bishop is off its fields"},
        {"k7/8/8/3b4/8/2n5/3P4/3K4 w - -", false, "the bishop stands on d5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TSnakeBoard t(c.Fen, 5, true);
        ASSERT_EQ(t.B().WhiteKingChecker, (i8)Sq("c3"));
        t.P.State().SeaSnakeFieldsB.Fields[0] = Sq("d2");
        t.P.State().SeaSnakeFieldsB.Count = 1;
        TChessboard before = t.B();
        before.Fields[Sq("c3")] = EMPTY;
        before.Fields[Sq("b5")] = BKNIGHT;
        t.B().Parent = &before;
        t.B().RootPliesLeft = (u16)(t.B().PliesLeft + 2);
        t.B().LastMove = TMove{Sq("b5"), Sq("c3"), 0, 0};
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        t.B().Parent = nullptr;
        EXPECT_EQ(m.Left, 0);
        EXPECT_EQ(m.MateFound, 0);
        EXPECT_TRUE(t.B().Heur & SH_SEASNAKE);
        const bool taken = std::any_of(out, out + m.Count, [](const TMove& x) { return x.From == Sq("d2") && x.To == Sq("c3"); });
        EXPECT_EQ(taken, c.Taken);
        if (c.Taken) {
            ASSERT_GT(m.Count, 0);
            EXPECT_EQ(out[0].From, Sq("d2"));
            EXPECT_EQ(out[0].To, Sq("c3"));
        }
    }
}

// The white king stands on the approach field h6 with the bishop on its far field g8: the kept pushes of the
// pawn a2 are the list, and the king's target of the move before stays noted (no walk move is made here).
// With the king still on its way the king walks, and its target is noted.
TEST(SeaSnakeWhiteMoves, PushesFirstLeaveTheKingsTargetAlone)
{
    struct TCase {
        const char* Fen;
        const char* KingFrom;
        const char* KingTo;
        bool Pushes;
        const char* Why;
    };
    // Below the root: the white king's step onto its square and the black king's to a8 lead there.
    const TCase cases[] = {
        {"1k4b1/8/8/7K/8/8/P7/8 w - -", "h5", "h6", true, "the bishop on g8: the pushes first"},
        {"1k4b1/8/8/8/4K3/8/P7/8 w - -", "e4", "f4", false, "the king on f4: the king's walk"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 8, error)) << error;
        TSeaSnakeRecord& r = p.State().SeaSnakeRecord;
        r = EmptySeaSnakeRecord();
        r.PendulumField2 = Sq("g8");
        r.PendulumField1 = Sq("h7");
        r.PendulumFigure = BBISHOP;
        r.SeaSnakeApproachField = Sq("h6");
        p.State().SeaSnakeOnlyAfterCount = 0;
        p.State().SeaSnakeFieldsB.Fields[0] = Sq("a2");
        p.State().SeaSnakeFieldsB.Count = 1;
        p.Root().Heur |= SH_SEASNAKE;
        TChessboard& b = TwoPliesBelow(p.Root(), c.KingFrom, c.KingTo, "b8", "a8");
        StoreOpenIsland(b, "g8", "h7", "h6");
        u8& target = p.State().SeaSnakeKingTargets[b.PliesLeft / 2];
        target = 77;
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(b, scratch, out);
        EXPECT_EQ(m.Left, 0);
        EXPECT_EQ(m.MateFound, 0);
        ASSERT_GT(m.Count, 0);
        const bool pushesOnly = std::all_of(out, out + m.Count, [](const TMove& x) { return x.From == Sq("a2"); });
        EXPECT_EQ(pushesOnly, c.Pushes);
        if (c.Pushes) EXPECT_EQ(target, 77);
        else EXPECT_NE(target, 77);
    }
}

// The black king has just taken a white rook on a8 and the position has no island cached: the pattern's path
// search computes and stores it; after a quiet king step nothing is computed.
TEST(SeaSnakeWhiteMoves, ACapturedWhiteOfficerHasTheIslandComputed)
{
    for (const bool capture : {true, false}) {
        SCOPED_TRACE(capture ? "Kb8xa8" : "Kb8-a8");
        TSnakeBoard t("k7/8/8/3b4/8/8/7K/8 w - -", 5, false);
        TChessboard before = t.B();
        before.Fields[Sq("a8")] = capture ? WROOK : EMPTY;
        before.Fields[Sq("b8")] = BKING;
        t.B().Parent = &before;
        t.B().LastMove = TMove{Sq("b8"), Sq("a8"), 0, 0};
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(t.B(), scratch, out);
        EXPECT_EQ(m.Left, 0);
        EXPECT_GT(m.Count, 0);
        EXPECT_EQ(t.P.Problem.IslandCache.Size() > 0, capture);
        t.B().Parent = nullptr;
    }
}

} // namespace

namespace {

// The bishop has just left its fields b7/c8 and nothing mates at once (the shortest mate takes four moves).
// A figure with exits lets the quicker-mate analysis, run with the plan and the edge rule set aside and the
// black king held surrounded, decide the node on its mate, which the exact search confirms within the node's
// plies; Heur and its parameters are the node's own afterwards. Without exits the break moves are listed.
TEST(SeaSnakeWhiteMoves, ABreakOfAFigureWithExitsIsDecidedByTheQuickerMateAnalysis)
{
    const char* fen = "k7/p1K5/8/3b4/8/8/8/6R1 w - -";
    for (const bool exits : {true, false}) {
        SCOPED_TRACE(exits ? "with exits" : "without exits");
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 5, error)) << error;
        TSeaSnakeRecord& r = p.State().SeaSnakeRecord;
        r = EmptySeaSnakeRecord();
        r.PendulumField2 = Sq("b7");
        r.PendulumField1 = Sq("c8");
        r.PendulumFigure = BBISHOP;
        r.FigureHasExits = exits ? 1 : 0;
        p.State().SeaSnakeOnlyAfterCount = 0;
        TChessboard& b = p.Root();
        // A node two plies below the root of the search.
        b.PositionFlags &= (u16)~PF_FRESH_BOARD;
        b.RootPliesLeft = (u16)(b.PliesLeft + 2);
        b.LastMove = TMove{Sq("b7"), Sq("d5"), 0, 0};
        b.Heur |= SH_SEASNAKE | SH_KEEPKINGONTHEEDGE;
        b.HeurParams = ComputeHeurParams(b);
        const u32 heur = b.Heur;
        const auto params = b.HeurParams;
        SeaSnakeDecisions().clear();
        SeaSnakeDecisionAuditHook = &RecordSeaSnakeDecision;
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(b, scratch, out);
        SeaSnakeDecisionAuditHook = nullptr;
        EXPECT_EQ(m.Left, 0);
        EXPECT_EQ(m.MateFound != 0, exits);
        if (!exits) {
            EXPECT_TRUE(SeaSnakeDecisions().empty());
            continue;
        }
        EXPECT_EQ(m.Count, 0);
        EXPECT_EQ(b.Heur, heur);
        EXPECT_EQ(b.HeurParams, params);
        ASSERT_EQ(SeaSnakeDecisions().size(), 1u);
        const TSeaSnakeDecision& d = SeaSnakeDecisions()[0];
        EXPECT_EQ(d.Plies, b.PliesLeft);
        TSearchProblem exact, shorter;
        bool usable = false;
        EXPECT_TRUE(FreshSearchMates(exact, d.Fen, d.Plies, usable));
        EXPECT_TRUE(usable);
        // Not a mate the mate-in-one search of the list would have found first.
        EXPECT_FALSE(FreshSearchMates(shorter, d.Fen, 5, usable));
    }
}

// A black knight has just stepped in front of White's capturing pawn beside its king (Nf6-d5, Kc6, pawn e4,
// the rook covering d5): a search of nine plies with the plan dropped decides the node when it proves the
// mate (the exact search agrees), the capture leading the buffer; without a mate in reach the capture is
// listed and nothing is decided.
TEST(SeaSnakeWhiteMoves, ACaptureOfAJustArrivedFigureDecidesOnAProvedMate)
{
    struct TCase {
        const char* Fen;
        bool Mates;
    };
    const TCase cases[] = {{"8/8/2k5/3n4/4P3/8/1Q6/K2R4 w - -", true}, {"8/8/2k5/3n4/4P3/8/8/K2R4 w - -", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fen);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 5, error)) << error;
        TSeaSnakeRecord& r = p.State().SeaSnakeRecord;
        r = EmptySeaSnakeRecord();
        r.PendulumField2 = Sq("h8");
        r.PendulumField1 = Sq("g8");
        r.PendulumFigure = BBISHOP;
        p.State().SeaSnakeOnlyAfterCount = 0;
        p.State().SeaSnakeFieldsB.Fields[0] = Sq("e4");
        p.State().SeaSnakeFieldsB.Count = 1;
        TChessboard& b = p.Root();
        b.PositionFlags &= (u16)~PF_FRESH_BOARD;
        TChessboard before = b;
        before.Fields[Sq("f6")] = BKNIGHT;
        before.Fields[Sq("d5")] = EMPTY;
        b.Parent = &before;
        b.LastMove = TMove{Sq("f6"), Sq("d5"), 0, 0};
        b.Heur |= SH_SEASNAKE;
        b.HeurParams = ComputeHeurParams(b);
        SeaSnakeDecisions().clear();
        SeaSnakeDecisionAuditHook = &RecordSeaSnakeDecision;
        TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
        const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(b, scratch, out);
        SeaSnakeDecisionAuditHook = nullptr;
        b.Parent = nullptr;
        EXPECT_EQ(m.Left, 0);
        EXPECT_EQ(m.MateFound != 0, c.Mates);
        EXPECT_TRUE(b.Heur & SH_SEASNAKE);
        ASSERT_GT(m.Count, 0);
        EXPECT_EQ(out[0].From, Sq("e4"));
        EXPECT_EQ(out[0].To, Sq("d5"));
        if (!c.Mates) {
            EXPECT_TRUE(SeaSnakeDecisions().empty());
            continue;
        }
        EXPECT_EQ(m.Count, 1);
        ASSERT_EQ(SeaSnakeDecisions().size(), 1u);
        TSearchProblem exact, shorter;
        bool usable = false;
        EXPECT_TRUE(FreshSearchMates(exact, SeaSnakeDecisions()[0].Fen, SeaSnakeDecisions()[0].Plies, usable));
        EXPECT_TRUE(usable);
        // Beyond the mate-in-one search that the list asks first.
        EXPECT_FALSE(FreshSearchMates(shorter, SeaSnakeDecisions()[0].Fen, 5, usable));
    }
}

} // namespace
