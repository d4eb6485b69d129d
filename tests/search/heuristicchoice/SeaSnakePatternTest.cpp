// The sea-snake pattern on hand-made positions: a pendulum bishop, a pendulum rook, a black king walled in
// by white pawns, a pinned black rook that closes the white king's way (one white figure to relocate, and
// the near miss with two), the pattern one White move ahead, and the small tests of White's figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/seasnake/CandidateFieldSet.h"
#include "search/seasnake/IslandPathSearch.h"
#include "search/seasnake/SeaSnakeAnalysis.h"
#include "search/seasnake/SeaSnakeFigureMoves.h"
#include "search/boardmeasures/BoardScans.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// The black bishop swings between g8 and h7: f7 is its own pawn (held by f6), g6 is White's (the pawn on
// h5). The black king a8 has no field (a7 held by b6, b8 by a7, b7 its own blocked pawn); the d-pawn
// gives Black its spare moves.
const char* const PendulumBishop = "k5b1/Pp3p2/1P3P2/3p3P/8/3P4/8/4K3 w - -";
// The same bishop; the black king c8 is walled in by the white pawns b6 and d6, which gives the pattern
// without Black having a spare move.
const char* const WalledKing = "2k3b1/5p2/1P1P1P2/7P/8/8/8/4K3 w - -";
// The black rook g7 is pinned by the bishop b2, and its g-file shuts the white king into h1-h5; the
// black knight a1 is held by the rook d3 (b3) and the knight e1 (c2). The knight can keep c2 from
// nowhere else: it is the figure to relocate. The near miss holds b3 with a knight on d2 as well.
const char* const PinnedRook = "1b5k/5Prp/7P/8/8/3R3K/1B6/n3N3 w - -";
const char* const TwoToRelocate = "1b5k/5Prp/7P/8/8/7K/1B1N4/n3N3 w - -";

struct TSnakeProblem {
    TSearchProblem P;
    explicit TSnakeProblem(const char* fen, int n = 10)
    {
        std::string error;
        EXPECT_TRUE(P.SetUp(fen, n, error)) << fen << ": " << error;
    }
    TChessboard& B() { return P.Root(); }
};

TEST(SeaSnakePattern, RecordsOfHandMadePositions)
{
    struct TCase {
        const char* Fen;
        u8 Walled;
        const char* What;
    };
    const TCase cases[] = {
        {PendulumBishop, 0, "pendulum bishop"},
        {WalledKing, 1, "walled king"},
    };
    for (const TCase& c : cases) {
        TSnakeProblem t(c.Fen);
        TSeaSnakeFinding f;
        FindSeaSnakePattern(t.B(), f, false);
        const TSeaSnakeRecord& r = f.Record;
        ASSERT_TRUE(r.HasPattern()) << c.What;
        EXPECT_EQ(r.PendulumField2, Sq("g8")) << c.What;
        EXPECT_EQ(r.PendulumField1, Sq("h7")) << c.What;
        EXPECT_EQ(r.PendulumFigure, BBISHOP) << c.What;
        // Beside h7, nearer the white king than g7, and Black's bishop never reaches it.
        EXPECT_EQ(r.SeaSnakeApproachField, Sq("h6")) << c.What;
        EXPECT_LT(r.SeaSnakeTurnBackField, 64) << c.What;
        EXPECT_EQ(r.FigureHasExits, 0) << c.What;
        // The bishop's region is its two fields: every other diagonal neighbour is Black's or White's.
        ASSERT_EQ(r.BishopRegionCount, 2) << c.What;
        EXPECT_EQ(r.BishopRegionLarge, 0) << c.What;
        EXPECT_EQ(r.PinnedRookField, NoSquare) << c.What;
        EXPECT_EQ(r.RelocationFigureField, NoSquare) << c.What;
        EXPECT_EQ(r.BlackKingWalled, c.Walled) << c.What;
        // White has no figure besides its pawns: no duties.
        EXPECT_TRUE(f.FigureMap.empty()) << c.What;
        EXPECT_FALSE(f.Rejected) << c.What;
    }
    // With 14 plies or fewer the pattern is not looked for.
    TSnakeProblem shallow(PendulumBishop, 7);
    TSeaSnakeFinding f;
    FindSeaSnakePattern(shallow.B(), f, false);
    EXPECT_FALSE(f.HasPattern());
}

// The black rook swings between h8 and g8: g7 and h7 are its own pawns, stuck behind g6 and h6 (which f5
// and g5 protect), and f8 holds its bishop, shut in by the same pawns and by e7 (which can step once). The
// white king can reach f7, beside g8, over the squares Black does not cover.
const char* const PendulumRook = "k4br1/Pp2p1pp/1P4PP/3pPPP1/8/3P4/8/4K3 w - -";

TEST(SeaSnakePattern, PendulumRook)
{
    TSnakeProblem t(PendulumRook);
    TSeaSnakeFinding f;
    FindSeaSnakePattern(t.B(), f, false);
    const TSeaSnakeRecord& r = f.Record;
    ASSERT_TRUE(r.HasPattern());
    EXPECT_EQ(r.PendulumFigure, BROOK);
    // The field next to the approach field is the first field.
    EXPECT_EQ(r.PendulumField1, Sq("g8"));
    EXPECT_EQ(r.PendulumField2, Sq("h8"));
    EXPECT_EQ(r.SeaSnakeApproachField, Sq("f7"));
    EXPECT_LT(r.SeaSnakeTurnBackField, 64);
    EXPECT_EQ(r.FigureHasExits, 0);
    EXPECT_EQ(r.BishopRegionCount, 0) << "a rook has no bishop region";
    EXPECT_EQ(r.PinnedRookField, NoSquare);
    EXPECT_TRUE(f.Lists.B.Contains(Sq("f8"))) << "the shut-in bishop is held";
    EXPECT_FALSE(f.Rejected);
}

// The island of the pendulum rook's record is searched after the turn-round whether or not the record knew
// the rook's second field: without it the record turned round has no first field and comes back rejected,
// but the take-back test and the island search ran on it all the same.
TEST(SeaSnakePattern, TheIslandIsSearchedAfterTheTurnRound)
{
    const struct {
        u8 SecondField;
        u8 FirstFieldAfter;
        const char* Why;
    } cases[] = {
        {Sq("h8"), Sq("h8"), "both fields known: turned round towards f7"},
        {NoSquare, NoSquare, "no second field: turned round, rejected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TSnakeProblem t(PendulumRook);
        TSeaSnakeRecord record = EmptySeaSnakeRecord();
        record.PendulumField2 = Sq("g8");
        record.PendulumField1 = c.SecondField;
        record.PendulumFigure = BROOK;
        TKingExitMap exits;
        const TFieldList<23> listed{};
        PrepareSeaSnakeIslandPath(t.B(), record, listed, exits, true);
        EXPECT_EQ(record.SeaSnakeApproachField, Sq("f7"));
        EXPECT_EQ(record.PendulumField2, c.FirstFieldAfter);
        EXPECT_EQ(record.PendulumField1, Sq("g8"));
        EXPECT_GT(t.P.Problem.IslandCache.Size(), 0u) << "the island search ran and stored its island";
    }
}

TSeaSnakeRecord PinnedRookRecord()
{
    TSeaSnakeRecord r = EmptySeaSnakeRecord();
    r.PendulumField2 = Sq("b8");
    r.PendulumField1 = Sq("a7");
    r.PendulumFigure = BBISHOP;
    return r;
}

TEST(SeaSnakePattern, PinnedRookRelocationAndTheNearMiss)
{
    {
        TSnakeProblem t(PinnedRook, 12);
        const TSeaSnakeRecord pattern = PinnedRookRecord();
        EXPECT_EQ(FindPinnedRookBlockingKingPath(t.B(), pattern), Sq("g7"));
        EXPECT_TRUE(CanKingReachFigureWithoutPinnedRook(t.B(), Sq("g7"), Sq("b8"), Sq("a7")));
        TSeaSnakeRecord r = pattern;
        TCandidateFieldSet set;
        CollectHeldFigureTargets(t.B(), r, set.Targets);
        const TChessboard before = t.B();
        ASSERT_TRUE(AnalyseCandidateFieldSet(t.B(), r, set));
        EXPECT_EQ(std::memcmp(before.Fields, t.B().Fields, 64), 0);
        EXPECT_EQ(r.PinnedRookField, Sq("g7"));
        EXPECT_EQ(r.RelocationFigureField, Sq("e1"));
        // The king's walk once the rook falls, from h3 to the bishop.
        ASSERT_GE(set.Relocations.size(), 3u);
        EXPECT_EQ(set.Relocations.front()[0], Sq("h3"));
        EXPECT_EQ(set.Relocations.back()[0], Sq("b8"));
        EXPECT_EQ(KingDistance(set.Relocations[set.Relocations.size() - 2][0], Sq("b8")), 1);
        // The duties: the pinning bishop holds the rook, the rook d3 the knight's b3, the knight e1 (which
        // no move of its own lets keep it) c2.
        ASSERT_EQ(set.FigureMap.count(Sq("b2")), 1u);
        EXPECT_EQ(set.FigureMap[Sq("b2")].front().BlackFigureField, Sq("g7"));
        ASSERT_EQ(set.FigureMap.count(Sq("d3")), 1u);
        const TSeaSnakeFigureDuty& rookDuty = set.FigureMap[Sq("d3")].front();
        EXPECT_EQ(rookDuty.BlackFigureField, Sq("a1"));
        EXPECT_TRUE(rookDuty.Fields.Contains(Sq("b3")));
        ASSERT_EQ(set.FigureMap.count(Sq("e1")), 1u);
        EXPECT_TRUE(set.FigureMap[Sq("e1")].front().Fields.Contains(Sq("c2")));
    }
    {
        TSnakeProblem t(TwoToRelocate, 12);
        TSeaSnakeRecord r = PinnedRookRecord();
        TCandidateFieldSet set;
        CollectHeldFigureTargets(t.B(), r, set.Targets);
        EXPECT_FALSE(AnalyseCandidateFieldSet(t.B(), r, set));
        EXPECT_TRUE(set.Relocations.empty());
        EXPECT_EQ(r.PinnedRookField, NoSquare);
        EXPECT_EQ(r.RelocationFigureField, NoSquare);
    }
    // Without the pin nothing closes the king's way: a figure tied to its post fails the whole analysis.
    TSnakeProblem free("1b5k/5P1p/7P/8/8/3R3K/8/n3N3 w - -", 12);
    TSeaSnakeRecord r = PinnedRookRecord();
    EXPECT_EQ(FindPinnedRookBlockingKingPath(free.B(), r), 0);
    TCandidateFieldSet set;
    CollectHeldFigureTargets(free.B(), r, set.Targets);
    EXPECT_FALSE(AnalyseCandidateFieldSet(free.B(), r, set));
}

// The sea-snake list's moves of the pattern's white figures keep what they hold: the rook d3 may move only
// along its rank, and no move of the knight e1 keeps c2. The held rook g7's steps count although it is
// pinned: after b2-d4 one of the rook's listed squares that it reaches has no White attacker, so the bishop
// does not go there either.
TEST(SeaSnakePattern, FigureMapMovesKeepTheDuties)
{
    TSnakeProblem t(PinnedRook, 12);
    TSeaSnakeRecord r = PinnedRookRecord();
    TCandidateFieldSet set;
    CollectHeldFigureTargets(t.B(), r, set.Targets);
    ASSERT_TRUE(AnalyseCandidateFieldSet(t.B(), r, set));
    t.P.Problem.SeaSnakeFigureMap = set.FigureMap;
    TMove moves[MaxMovesPerPosition];
    const u8 n = AppendFigureMapMoves(t.B(), moves, 0);
    const auto listed = [&](const char* from, const char* to) {
        for (int i = 0; i < n; ++i)
            if (moves[i].From == Sq(from) && moves[i].To == Sq(to)) return true;
        return false;
    };
    EXPECT_TRUE(listed("d3", "e3"));
    EXPECT_TRUE(listed("d3", "c3"));
    EXPECT_FALSE(listed("d3", "d4")) << "b3 would be left";
    EXPECT_FALSE(listed("b2", "d4"));
    EXPECT_FALSE(listed("b2", "a3")) << "the rook would be let out";
    for (int i = 0; i < n; ++i) EXPECT_NE(moves[i].From, Sq("e1"));
}

std::string ListedSquares(const TSearchStateData::TRulesFieldList<23>& list)
{
    std::string squares;
    for (int i = 0; i < list.Count; ++i) squares += SquareName(list.Fields[i]) + " ";
    return squares;
}

// Before the passes: with the analysis asked for, the problem's candidates are those of the position's own
// trap and candidate analysis; without it they are emptied; once the island is cached nothing is redone.
TEST(SeaSnakePattern, IslandPreparationReplacesTheCandidates)
{
    for (const u8 detection : {1, 0}) {
        TSnakeProblem t(PinnedRook, 12);
        TSearchStateData& d = t.B().PlyStack->SearchState.Data;
        d.SeaSnakeRecord = PinnedRookRecord();
        d.bSeaSnakeRecordKept = 1;
        d.bSeaSnakeDetection = detection;
        TSeaSnakeFigureMap& map = t.P.Problem.SeaSnakeFigureMap;
        map[Sq("h1")];
        d.SeaSnakeSquareList.Fields[0] = Sq("h1");
        d.SeaSnakeSquareList.Count = 1;
        const TChessboard before = t.B();
        PrepareSeaSnakePendulumData(t.B());
        EXPECT_EQ(ListedSquares(d.SeaSnakeSquareList), detection ? "" : "h1 ")
            << "the list becomes the analysis's (no square here); without the analysis it stays";
        EXPECT_EQ(std::memcmp(before.Fields, t.B().Fields, 64), 0) << "the board is restored";
        EXPECT_EQ(map.count(Sq("h1")), 0u) << "the old candidates are replaced";
        std::string keys;
        for (const auto& entry : map) keys += SquareName(entry.first) + " ";
        EXPECT_EQ(keys, detection ? "e1 b2 d3 " : "") << (int)detection;
        // The island is cached: a second call leaves the candidates alone.
        map[Sq("h1")];
        PrepareSeaSnakePendulumData(t.B());
        EXPECT_EQ(map.count(Sq("h1")), 1u);
    }
}

// A black figure that has just come out is taken when every reply to the capture is met. The rook h7: Qxh7
// leaves the king Kb8 only, and Qb7 mates. The rook g7 beside the king walled in: Qxg7+ leaves only Kxg7,
// after which White has nothing left to mate with; such a reply fails the capture, walled king or not.
TEST(SeaSnakePattern, BrokenOutFigureIsTakenWhenBlackIsThenLost)
{
    struct TCase {
        const char* Fen;
        const char* Target;
        u8 Walled;
        const char* From;
        const char* Why;
    };
    const TCase cases[] = {
        {"k7/7r/1K6/8/8/8/7Q/8 w - -", "h7", 0, "h2", "Qxh7: Kb8 Qb7 mate"},
        {"k7/7r/1K6/8/8/8/7Q/8 w - -", "h7", 1, "h2", "the same with the king walled in"},
        {"7k/6r1/8/8/8/8/8/K5Q1 w - -", "g7", 0, nullptr, "Qxg7+ Kxg7: White cannot mate any more"},
        {"7k/6r1/8/8/8/8/8/K5Q1 w - -", "g7", 1, nullptr, "the walled king's test fails the reply too"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TSnakeProblem t(c.Fen, 5);
        t.P.State().SeaSnakeRecord.BlackKingWalled = c.Walled;
        TMove moves[MaxMovesPerPosition];
        const u8 n = AppendBrokenOutFigureCaptures(t.B(), Sq(c.Target), moves, 0);
        if (!c.From) {
            // The only reply leaves White unable to mate: MakeBlackMove says so.
            TChessboard& child = CopyIntoChildSlot(t.B());
            TMove capture{Sq("g1"), Sq("g7"), 0, 0};
            ASSERT_TRUE(child.MakeWhiteMove(&capture));
            TChessboard& after = CopyIntoChildSlot(child);
            TMove reply{Sq("h8"), Sq("g7"), 0, 0};
            ASSERT_LT(after.MakeBlackMove(&reply, false), 0);
            EXPECT_EQ(n, 0);
            continue;
        }
        ASSERT_EQ(n, 1);
        EXPECT_EQ(moves[0].From, Sq(c.From));
        EXPECT_EQ(moves[0].To, Sq(c.Target));
        // A stopped solve takes nothing.
        t.P.Problem.SolveState.RequestStop();
        EXPECT_EQ(AppendBrokenOutFigureCaptures(t.B(), Sq(c.Target), moves, 0), 0);
    }
}

TEST(SeaSnakePattern, LookAheadFindsThePatternAMoveAhead)
{
    // The white king on d4 blocks Black's only spare pawn: no pattern yet. Any king move that lets the pawn
    // go gives it; Kxd5 takes the pawn instead, and the pawn moves leave the king where it is.
    TSnakeProblem t("k5b1/Pp3p2/1P3P2/3p3P/3K4/8/8/8 w - -");
    TSeaSnakeFinding now;
    FindSeaSnakePattern(t.B(), now, false);
    EXPECT_FALSE(now.HasPattern());
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(t.B(), moves);
    ASSERT_EQ(FindSeaSnakeAfterWhiteMove(t.B(), n, moves), 1);
    const std::vector<TMove>& after = t.P.Problem.SeaSnakeOnlyAfterMoves;
    ASSERT_FALSE(after.empty());
    for (const TMove& m : after) {
        EXPECT_EQ(m.From, Sq("d4"));
        EXPECT_NE(m.To, Sq("d5"));
    }
    const TSeaSnakeRecord& r = t.P.State().SeaSnakeRecord;
    EXPECT_EQ(std::min(r.PendulumField2, r.PendulumField1), Sq("h7"));
    EXPECT_EQ(std::max(r.PendulumField2, r.PendulumField1), Sq("g8"));
}

// Kd3 and Ke3 both give the pattern, with the same lists and figure map but with the pendulum's fields the
// other way round: both moves are accepted, and the record in force is that of the later one, as Ke3 alone
// leaves it.
TEST(SeaSnakePattern, LookAheadTakesTheRecordOfEachAcceptedMove)
{
    const char* const fen = "k5b1/Pp3p2/1P3P2/3p3P/3K4/8/8/8 w - -";
    const TMove kd3{Sq("d4"), Sq("d3"), 0, 0}, ke3{Sq("d4"), Sq("e3"), 0, 0};
    std::vector<TSeaSnakeRecord> alone;
    for (const TMove& m : {kd3, ke3}) {
        TSnakeProblem t(fen);
        TMove one = m;
        ASSERT_EQ(FindSeaSnakeAfterWhiteMove(t.B(), 1, &one), 1);
        alone.push_back(t.P.State().SeaSnakeRecord);
    }
    ASSERT_NE(std::memcmp(&alone[0], &alone[1], sizeof alone[0]), 0) << "the records must differ, or nothing shows";
    TSnakeProblem t(fen);
    TMove moves[] = {kd3, ke3};
    ASSERT_EQ(FindSeaSnakeAfterWhiteMove(t.B(), 2, moves), 1);
    ASSERT_EQ(t.P.Problem.SeaSnakeOnlyAfterMoves.size(), 2u) << "equal patterns keep both moves";
    EXPECT_EQ(std::memcmp(&t.P.State().SeaSnakeRecord, &alone[1], sizeof alone[1]), 0);
}

// An analysis that runs to its end without a pattern marks the rejection: a look-ahead candidate's (the
// knight's return to g1 shuts the white king in) as the position's own; an analysis with a pattern leaves an
// earlier mark in place and sets none.
TEST(SeaSnakePattern, ARejectedAnalysisMarksTheRejectionAndNothingClearsIt)
{
    struct TCase {
        const char* Fen;
        const char* From;
        const char* To;
        u8 Before, Found, After;
        const char* Why;
    };
    const TCase cases[] = {
        {"k5b1/Pp3p2/1P3P2/3p3P/8/3P3N/6PP/7K w - -", "h3", "g1", 0, 0, 1, "the look-ahead's candidate is rejected"},
        {"k5b1/Pp3p2/1P3P2/3p3P/3K4/8/8/8 w - -", "d4", "d3", 1, 1, 1, "a pattern a move ahead keeps the mark"},
        {"k5b1/Pp3p2/1P3P2/3p3P/3K4/8/8/8 w - -", "d4", "d3", 0, 1, 0, "and sets none"},
        {PendulumBishop, nullptr, nullptr, 1, 1, 1, "the position's own pattern keeps the mark"},
        {PendulumBishop, nullptr, nullptr, 0, 1, 0, "and sets none"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TSnakeProblem t(c.Fen);
        TSearchStateData& d = t.P.State();
        d.bSeaSnakeRejected = c.Before;
        if (c.From) {
            TMove m{Sq(c.From), Sq(c.To), 0, 0};
            EXPECT_EQ(FindSeaSnakeAfterWhiteMove(t.B(), 1, &m), c.Found);
        } else {
            TSeaSnakeRecord record{};
            u8 area[138] = {};
            std::vector<TSeaSnakeRelocationEntry> relocations;
            EXPECT_EQ(AnalyseSeaSnake(t.B(), record, area, relocations).HasPattern(), c.Found != 0);
        }
        EXPECT_EQ(d.bSeaSnakeRejected, c.After);
    }
}

// What a kept look-ahead pattern leaves: the ply stack's sea-snake lists and record, the king's walk past a
// pinned rook, the problem's figure map, the only-after moves and the island cache's size.
std::vector<u8> LookAheadTrace(TSnakeProblem& t)
{
    std::vector<u8> v;
    const auto bytes = [&](const void* p, size_t n) { v.insert(v.end(), (const u8*)p, (const u8*)p + n); };
    const auto list = [&](const auto& l) {
        v.push_back(l.Count);
        bytes(l.Fields, l.Count);
    };
    const TSearchStateData& d = t.P.State();
    bytes(&d.SeaSnakeRecord, sizeof d.SeaSnakeRecord);
    v.push_back(d.bSeaSnakeRejected);
    v.push_back(d.SeaSnakeFreeFigureCount);
    bytes(d.SeaSnakeFreeFigureFields, d.SeaSnakeFreeFigureCount);
    list(d.SeaSnakeSafeFields);
    list(d.SeaSnakeFieldsA);
    list(d.SeaSnakeFieldsB);
    list(d.SeaSnakeFieldsC);
    list(d.SeaSnakeTrappedBishopPawns);
    bytes(d.SeaSnakePathArea, sizeof d.SeaSnakePathArea);
    v.push_back(d.SeaSnakeWhiteFigureCount);
    bytes(d.SeaSnakeWhiteFigureFields, d.SeaSnakeWhiteFigureCount);
    v.push_back((u8)d.SeaSnakeOnlyAfterCount);
    list(d.SeaSnakeSquareList);
    for (const auto& step : t.B().PlyStack->SearchState.Records) bytes(step.data(), step.size());
    for (const TMove& m : t.P.Problem.SeaSnakeOnlyAfterMoves) v.insert(v.end(), {m.From, m.To});
    v.push_back((u8)t.P.Problem.IslandCache.Size());
    for (const auto& [square, duties] : t.P.Problem.SeaSnakeFigureMap) {
        v.push_back(square);
        for (const TSeaSnakeFigureDuty& duty : duties) {
            v.push_back(duty.BlackFigureField);
            list(duty.Fields);
        }
    }
    return v;
}

// A look-ahead that found the pattern leaves its record in the ply stack; a second look-ahead over the same
// position (the root's own detection after the choice's probe) finds the same pattern again.
TEST(SeaSnakePattern, LookAheadFindsThePatternAgainAfterAnEarlierOne)
{
    TSnakeProblem t("k5b1/Pp3p2/1P3P2/3p3P/3K4/8/8/8 w - -");
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(t.B(), moves);
    ASSERT_EQ(FindSeaSnakeAfterWhiteMove(t.B(), n, moves), 1);
    const TSeaSnakeRecord first = t.P.State().SeaSnakeRecord;
    const std::vector<TMove> after = t.P.Problem.SeaSnakeOnlyAfterMoves;
    ASSERT_EQ(FindSeaSnakeAfterWhiteMove(t.B(), n, moves), 1);
    EXPECT_EQ(std::memcmp(&first, &t.P.State().SeaSnakeRecord, sizeof first), 0);
    EXPECT_EQ(t.P.Problem.SeaSnakeOnlyAfterMoves.size(), after.size());
    // A position without a pattern ahead leaves the record of the earlier look-ahead in place.
    TSnakeProblem none("k7/8/8/8/8/8/8/K7 w - -");
    none.P.State().SeaSnakeRecord = first;
    const u8 m = GenerateFullWhiteMoveList(none.B(), moves);
    EXPECT_EQ(FindSeaSnakeAfterWhiteMove(none.B(), m, moves), 0);
    EXPECT_EQ(std::memcmp(&first, &none.P.State().SeaSnakeRecord, sizeof first), 0);
}

// Each of the pawn's steps and each king step gives the pattern, leaning on a white pawn on another square
// (c2, c3 or c4): three patterns. The look-ahead keeps the first and drops the ones of moves nearer the
// king; what it leaves must be what the kept move alone leaves, nothing of the dropped analyses.
TEST(SeaSnakePattern, LookAheadLeavesNothingOfThePatternsItDrops)
{
    const char* const fen = "k5b1/Pp3p2/1P3P2/3p3P/8/8/2P5/3K4 w - -";
    const TMove c4{Sq("c2"), Sq("c4"), 0, 0}, kd2{Sq("d1"), Sq("d2"), 0, 0}, c3{Sq("c2"), Sq("c3"), 0, 0};
    std::vector<std::vector<u8>> alone, pawns;
    for (const TMove& m : {c4, kd2, c3}) {
        TSnakeProblem t(fen);
        TMove one = m;
        ASSERT_EQ(FindSeaSnakeAfterWhiteMove(t.B(), 1, &one), 1) << int(m.From) << "-" << int(m.To);
        alone.push_back(LookAheadTrace(t));
        const auto& leaned = t.P.State().SeaSnakeFieldsB;
        pawns.emplace_back(leaned.Fields, leaned.Fields + leaned.Count);
    }
    ASSERT_NE(pawns[0], pawns[1]) << "the patterns must differ, or nothing is dropped";
    ASSERT_NE(pawns[0], pawns[2]);
    TSnakeProblem t(fen);
    TMove moves[] = {c4, kd2, c3};
    ASSERT_EQ(FindSeaSnakeAfterWhiteMove(t.B(), 3, moves), 1);
    ASSERT_EQ(t.P.Problem.SeaSnakeOnlyAfterMoves.size(), 1u);
    EXPECT_EQ(t.P.Problem.SeaSnakeOnlyAfterMoves[0].To, Sq("c4"));
    EXPECT_EQ(LookAheadTrace(t), alone[0]);
    EXPECT_EQ(t.P.Problem.IslandCache.Size(), 1u);
}

TEST(SeaSnakePattern, WhitePawnsAndRays)
{
    struct TCase {
        const char* Fen;
        const char* Pawn;
        bool Moves;
        u8 Beside;
    };
    const TCase cases[] = {
        {"7k/8/8/8/3p4/8/4P3/K7 w - -", "e2", true, 0},   // an open file
        {"7k/4p3/8/8/8/8/4P3/K7 w - -", "e2", false, 0},  // a black pawn up the file
        {"7k/4p3/8/8/8/3n4/4P3/K7 w - -", "e2", true, 0}, // a black unit to take
        {"8/4p3/2k5/4P3/8/8/8/K7 w - -", "e5", false, 1}, // d6 is beside the king, and no figure covers it
        {"8/4p3/2k5/4P3/8/8/8/K2R4 w - -", "e5", false, 0},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        u8 beside = 7;
        EXPECT_EQ(CanWhitePawnStillMove(*b, Sq(c.Pawn), beside), c.Moves) << c.Fen;
        EXPECT_EQ(beside, c.Beside) << c.Fen;
    }
    TFenBoard rays("k7/8/5Q2/8/3b4/8/1B6/7K w - -");
    EXPECT_EQ(FindWhiteBishopOrQueenAlongRay(rays->Fields, 3, 3, 1, 1), Sq("f6"));
    EXPECT_EQ(FindWhiteBishopOrQueenAlongRay(rays->Fields, 3, 3, -1, -1), Sq("b2"));
    EXPECT_EQ(FindWhiteBishopOrQueenAlongRay(rays->Fields, 1, 1, 1, 1), NoSquare) << "the black bishop stands first";
    EXPECT_EQ(FindWhiteBishopOrQueenAlongRay(rays->Fields, 3, 3, 1, -1), NoSquare) << "nothing on the ray";
}

// The black rook g7, pinned by the bishop b2, closes the g-file to the white king on its way to the
// pendulum bishop on h4 (its other field g5). g3, which the bishop covers from h4 but not from g5, stays
// closed all the same: the rook attacks it, and the king cannot step onto an attacked square whatever
// the pendulum figure does.
TEST(SeaSnakePattern, SquaresOtherBlackFiguresAttackStayClosedToTheKing)
{
    TFenBoard b("7k/6r1/8/8/7b/4K3/1B6/8 w - -", 15);
    EXPECT_TRUE(CanKingReachFigureWithoutPinnedRook(*b, Sq("g7"), Sq("h4"), Sq("g5")));
    EXPECT_TRUE(CanKingReachFigureWithoutPinnedRook(*b, Sq("g7"), Sq("h4"), 0));
}

// With the white king on c6, next to b7 and d7, Black could move nothing but the pendulum bishop: the king
// c8 is boxed in (b8 and d8 by the pawn c7) and f7 is blocked. The kings stand two steps apart, so the
// analysis puts the white king on its junction field (a1) first, and there the black king has b7 and d7:
// the bishop's fields stand as they do with the king on e1.
TEST(SeaSnakePattern, PendulumFieldsAreJudgedWithTheKingOnTheJunctionField)
{
    for (const char* fen : {"2k3b1/2P2p2/1PKP1P2/7P/8/8/8/8 w - -", "2k3b1/2P2p2/1P1P1P2/7P/8/8/8/4K3 w - -"}) {
        TSnakeProblem t(fen);
        TSeaSnakeFinding f;
        FindSeaSnakePattern(t.B(), f, false);
        ASSERT_TRUE(f.HasPattern()) << fen;
        EXPECT_EQ(std::min(f.Record.PendulumField2, f.Record.PendulumField1), Sq("h7")) << fen;
        EXPECT_EQ(std::max(f.Record.PendulumField2, f.Record.PendulumField1), Sq("g8")) << fen;
        EXPECT_EQ(f.Record.PendulumFigure, BBISHOP) << fen;
        EXPECT_EQ(f.Record.BlackKingWalled, 1) << fen;
    }
}

} // namespace
