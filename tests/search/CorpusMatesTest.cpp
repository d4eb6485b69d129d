// The core search against direct-mate problems with complete key sets: with no special heuristic
// active it must be an exact AND/OR search, so exactly the keys mate and every other first move is
// refuted (no mate, never doubtful). Castling, en passant, promotions, cooks, a stalemate trap and
// problems without solution are among them, for both sides.
#include <cstdio>
#include <cstring>

#include "search/probes/IterativeDeepening.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/TestFolder.h"

namespace {

// The corpus, then positions constructed for the defender's rules.
const TMateCase kConstructed[] = {
    // Key sets by plain exhaustive play.
    {"4k2r/Q7/5p2/5K2/8/8/8/8 w k - 0 1", 2, "-"},           // no solution: 0-0 refutes 1.Ke6
    {"4k2r/R7/6p1/4K3/8/8/8/1R6 w k - 0 1", 2, "b1b8"},      // 0-0 refutes 1.Kd6 and 1.Ke6
    {"4k2r/8/4K3/8/2B4R/4p3/R7/8 w k - 0 1", 2, "a2a8 h4h8"},  // cook; 0-0 refutes 1.Rh7
    {"QK6/8/1k6/8/p2R4/8/1P6/8 w - - 0 1", 2, "d4d5"},       // 1.b4 is refuted only by axb3 e.p.
    {"6k1/7R/6K1/8/8/8/6p1/6R1 w - - 0 1", 2, "h7f7"},       // the black promotion refutes the rook moves
    {"8/Q7/8/8/8/1K6/6pR/5k2 w - - 0 1", 2, "a7e3"},         // promotions on g1 refute all but the key
};

std::vector<TMateCase> AllCases()
{
    std::vector<TMateCase> cases(std::begin(kCorpusMates), std::end(kCorpusMates));
    cases.insert(cases.end(), std::begin(kConstructed), std::end(kConstructed));
    return cases;
}
const std::vector<TMateCase> kCases = AllCases();

class CorpusMates : public ::testing::TestWithParam<TMateCase> {};

std::string CaseName(const ::testing::TestParamInfo<TMateCase>& info)
{
    char name[32];
    std::snprintf(name, sizeof name, "P%zu_mate_in_%d", info.index, info.param.N);
    return name;
}

// Every first move searched on its own: the keys mate, every other move is refuted outright.
TEST_P(CorpusMates, FindMateMatesExactlyWithTheKeys)
{
    const TMateCase& c = GetParam();
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
    std::vector<std::string> mates;
    for (const TMove& move : p.LegalFirstMoves()) {
        const TSearchResult r = p.FindMateWithFirstMove(move);
        ASSERT_TRUE(r == SR_MATE || r == SR_NOMATE) << MoveName(move) << " gave " << (int)r;
        if (r == SR_MATE) mates.push_back(MoveName(move));
    }
    std::sort(mates.begin(), mates.end());
    EXPECT_EQ(mates, SplitWords(c.Keys)) << c.Fen;
}

// Plain exhaustive play finds the same keys (the problems in at most three moves, where it is quick):
// the key sets of the constructed positions rest on it.
class ExhaustivePlay : public ::testing::TestWithParam<TMateCase> {};

TEST_P(ExhaustivePlay, FindsExactlyTheKeys)
{
    const TMateCase& c = GetParam();
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
    std::vector<std::string> mates;
    for (const TMove& move : p.LegalFirstMoves())
        if (p.MatesByExhaustivePlay(move)) mates.push_back(MoveName(move));
    std::sort(mates.begin(), mates.end());
    EXPECT_EQ(mates, SplitWords(c.Keys)) << c.Fen;
}

// The whole node, and its logging twin, mate exactly when the problem has a key.
TEST_P(CorpusMates, WholeRootMatesWhenThereIsAKey)
{
    const TMateCase& c = GetParam();
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
    const TSearchResult expected = SplitWords(c.Keys).empty() ? SR_NOMATE : SR_MATE;
    const TChessboard before = p.Root();
    EXPECT_EQ((FindMate<SM_SOLVE, false>(p.Root(), true)), expected);
    {
        // The logging twin writes its moves log into the working folder.
        const TTestFolder folder;
        const TWorkingFolder in(folder.Path());
        EXPECT_EQ((FindMate<SM_SOLVE, true>(p.Root(), true)), expected);
        TSearchStateData& d = p.State();
        if (d.MovesLogFile) std::fclose(d.MovesLogFile);  // closed before its folder goes
        d.MovesLogFile = nullptr;
    }
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << "the search changed its root board";
}

// The fixed-depth searches answer the same question as the core search at the problem's depth.
TEST_P(CorpusMates, ShortMateSearchesAgree)
{
    const TMateCase& c = GetParam();
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
    const bool expected = !SplitWords(c.Keys).empty();
    TChessboard& root = p.Root();
    if (c.N == 1) {
        EXPECT_EQ(root.HasWhiteMateInOne(), expected);
    }
    if (c.N <= 2) {
        EXPECT_EQ(HasWhiteMateInTwo(root), expected);
    }
    if (c.N == 3) {
        EXPECT_EQ(HasWhiteMateInThree(root), expected);
    }
    if (c.N == 4) {
        EXPECT_EQ(HasWhiteMateInFour(root), expected);
    }
}

// The deepening probe finds the mate at some depth up to the problem's, counts no nodes and leaves
// the board and its working fields as they were.
TEST_P(CorpusMates, DeepeningProbeFindsTheMateAndRestoresEverything)
{
    const TMateCase& c = GetParam();
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
    const bool expected = !SplitWords(c.Keys).empty();
    p.Problem.NodeCounter = 12345;
    const TChessboard before = p.Root();
    EXPECT_EQ(DeepeningSearch<7>(p.Root()), expected);
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
    EXPECT_EQ(p.Problem.NodeCounter.load(), 12345u);
    EXPECT_EQ(p.State().DeepeningNesting, 0);
    EXPECT_EQ(p.State().DepthReduction, 0);
    EXPECT_EQ(p.State().AdditionalMovesAllowance, 0);
}

// Quick mode cuts repeating lines; in the final pass stage that stays exact.
TEST_P(CorpusMates, QuickModeInFinalPassStageIsExact)
{
    const TMateCase& c = GetParam();
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
    p.Problem.SafeMode = 0;
    p.Root().Pass = 2;
    std::vector<std::string> mates;
    for (const TMove& move : p.LegalFirstMoves()) {
        const TSearchResult r = p.FindMateWithFirstMove(move);
        ASSERT_TRUE(r == SR_MATE || r == SR_NOMATE || r == SR_REPETITION) << MoveName(move) << " gave " << (int)r;
        if (r == SR_MATE) mates.push_back(MoveName(move));
    }
    std::sort(mates.begin(), mates.end());
    EXPECT_EQ(mates, SplitWords(c.Keys));
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusMates, ::testing::ValuesIn(kCases), CaseName);

std::vector<TMateCase> ShortCases()
{
    std::vector<TMateCase> cases;
    for (const TMateCase& c : kCases)
        if (c.N <= 3) cases.push_back(c);
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Corpus, ExhaustivePlay, ::testing::ValuesIn(ShortCases()));

TEST(DispatchSearchVariant, SearchesNothingOutsideItsRange)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2, error)) << error;
    for (const i16 plies : {0, -1, 19, 40}) EXPECT_FALSE(DispatchSearchVariant(p.Root(), plies)) << plies;
    EXPECT_EQ(p.Problem.NodeCounter.load(), 0u);
    EXPECT_TRUE(DispatchSearchVariant(p.Root(), 3));
    // One ply is not enough for this mate in two.
    EXPECT_FALSE(DispatchSearchVariant(p.Root(), 2));
}

} // namespace
