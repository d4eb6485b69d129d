// The sea-snake record: its byte layout, the empty record, and the record a reset leaves in the ply stack.
#include <cstring>

#include "core/SeaSnakeRecord.h"
#include "search/seasnake/SeaSnakeAnalysis.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/FullMoveLists.h"

namespace {

TEST(SeaSnakeRecord, EmptyRecordBytes)
{
    const TSeaSnakeRecord empty = EmptySeaSnakeRecord();
    u8 bytes[34];
    std::memcpy(bytes, &empty, sizeof bytes);
    for (int i = 0; i < 34; ++i) {
        const bool none = i <= 4 || i == 31 || i == 32;
        if (none) {
            EXPECT_EQ(bytes[i], 255) << "byte " << i;
        } else if (i < 7 || i >= 30) {
            EXPECT_EQ(bytes[i], 0) << "byte " << i;
        }
    }
    EXPECT_FALSE(empty.HasPattern());
}

TEST(SeaSnakeRecord, ResetLeavesTheEmptyRecordUnlessPreset)
{
    TFenBoard b("4k3/8/8/8/8/8/8/4K3 w - -");
    TSearchState& state = b->PlyStack->SearchState;
    TSeaSnakeRecord pattern = EmptySeaSnakeRecord();
    pattern.PendulumField2 = Sq("c6");
    pattern.PendulumField1 = Sq("b5");
    state.Data.SeaSnakeRecord = pattern;
    state.Data.SeaSnakeFieldsA.Count = 3;
    ResetSearchState(state, true);
    EXPECT_FALSE(state.Data.SeaSnakeRecord.HasPattern());
    EXPECT_EQ(state.Data.SeaSnakeRecord.PinnedRookField, 255);
    EXPECT_EQ(state.Data.SeaSnakeFieldsA.Count, 0);
    // A record preset from the heuristics dialog is used unchanged.
    state.Data.SeaSnakeRecord = pattern;
    state.Data.bSeaSnakeRecordPreset = 1;
    ResetSearchState(state, true);
    EXPECT_EQ(state.Data.SeaSnakeRecord.PendulumField2, Sq("c6"));
    EXPECT_EQ(state.Data.SeaSnakeRecord.PendulumField1, Sq("b5"));
}

TEST(SeaSnakeRecord, AnalysisFindsNoPatternYet)
{
    TFenBoard b("4k3/8/8/8/8/8/8/4K3 w - -", 21);
    TSeaSnakeRecord record{};
    u8 area[138] = {};
    std::vector<TSeaSnakeRelocationEntry> relocations;
    const TSeaSnakeRecord result = AnalyseSeaSnake(*b, record, area, relocations);
    EXPECT_FALSE(result.HasPattern());
    EXPECT_EQ(std::memcmp(&result, &record, sizeof record), 0);
}

// The analysis answers the empty record at once with 14 plies or fewer, with the white king in check, and
// when Black has nothing to move besides a figure that could swing; the look-ahead then writes nothing: no
// list of the ply stack, no island, no move of the problem.
TEST(SeaSnakeRecord, GatesAndTheLookAheadWritesNothingWithoutAPattern)
{
    struct TCase {
        const char* Fen;
        int N;
    };
    const TCase cases[] = {
        {"7k/5ppp/8/8/8/8/5PPP/6K1 w - -", 7},   // 13 plies
        {"7k/5ppp/8/8/8/8/5PPP/3r2K1 w - -", 9}, // the white king in check
        {"7k/8/8/8/8/8/8/6K1 w - -", 9},         // Black has nothing to move but the king
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << c.Fen << ": " << error;
        TSeaSnakeFinding finding;
        FindSeaSnakePattern(p.Root(), finding, true);
        EXPECT_FALSE(finding.HasPattern()) << c.Fen;
        EXPECT_FALSE(finding.Rejected) << c.Fen;
    }
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5ppp/8/8/8/8/5PPP/6K1 w - -", 10, error)) << error;
    TSearchStateData& d = p.State();
    d.SeaSnakeFieldsA.Count = 5;
    d.SeaSnakeSafeFields.Count = 7;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(p.Root(), moves);
    EXPECT_EQ(FindSeaSnakeAfterWhiteMove(p.Root(), n, moves), 0);
    EXPECT_EQ(FindSeaSnakeAfterForcedReply(p.Root()), 0);
    EXPECT_EQ(d.SeaSnakeFieldsA.Count, 5);
    EXPECT_EQ(d.SeaSnakeSafeFields.Count, 7);
    EXPECT_FALSE(d.SeaSnakeRecord.HasPattern());
    EXPECT_EQ(p.Problem.IslandCache.Size(), 0u);
    EXPECT_TRUE(p.Problem.SeaSnakeOnlyAfterMoves.empty());
    // A stopped solve ends the look-ahead with nothing found.
    p.Problem.SolveState.RequestStop();
    EXPECT_EQ(FindSeaSnakeAfterWhiteMove(p.Root(), n, moves), 0);
}

// The White moves that leave Black one sensible reply into a forced line of White's, in move order; none in
// a quiet pawn position, and none once a stop is asked for.
TEST(SeaSnakeLookAhead, WhiteMovesWithAForcedBlackReply)
{
    const struct { const char* Fen; const char* Moves; } cases[] = {
        {"k7/2K5/8/8/8/8/8/1R6 w - -", "b1c1"},
        {"k7/8/1K6/8/8/8/8/7R w - -", "h1h6"},
        {"7k/7p/5K1P/8/8/8/8/6R1 w - -", "g1g6 g1g8 g1h1 g1e1 g1d1 g1c1 g1b1 g1a1 f6g5"},
        {"7k/5ppp/8/8/8/8/5PPP/6K1 w - -", ""},
    };
    for (const auto& c : cases) {
        for (const bool stopped : {false, true}) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, 9, error)) << error;
            if (stopped) p.Problem.SolveState.RequestStop();
            TMove list[MaxMovesPerPosition];
            const u8 n = ListWhiteMovesWithForcedBlackReply(p.Root(), list);
            std::string names;
            for (int i = 0; i < n; ++i) names += (i ? " " : "") + MoveName(list[i]);
            EXPECT_EQ(names, stopped ? "" : c.Moves) << c.Fen << (stopped ? " stopped" : "");
        }
    }
}

} // namespace
