// White's threat and shortest mates against plain exhaustive play, with their texts, and the unique-line
// answers against an exhaustive reference of the same question.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "solving/analysis/ThreatSearch.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/solving/UniqueLineReference.h"

namespace {

using TMoveSet = std::set<std::string>;

// White to move: the White first moves that mate within `plies` plies, by exhaustive play.
TMoveSet MatingMovesByExhaustivePlay(const std::string& placement, u16 plies)
{
    TSearchProblem reference;
    std::string error;
    // A direct mate in n moves takes 2n - 1 plies, so 1, 3 and 5 plies become stipulations 1, 2
    // and 3. EXPECT is used because the ASSERT macros return without a value and so cannot stand
    // in a function that returns one.
    EXPECT_TRUE(reference.SetUp(placement + " w - - 0 1", (plies + 1) / 2, error)) << error;
    TMoveSet mating;
    for (const TMove& move : reference.LegalFirstMoves())
        if (reference.MatesByExhaustivePlay(move)) mating.insert(MoveName(move));
    return mating;
}

// The shortest mates of the placement with White to move, up to `limit` plies: one length and its moves, or
// nothing.
std::map<u16, TMoveSet> ShortestMatesByExhaustivePlay(const std::string& placement, u16 limit)
{
    // White delivers mate on an odd ply, hence the step of two. Lengths are tried upwards, so the
    // moves found at the first non-empty length have no shorter mate, and longer mates are left
    // out of the answer.
    for (u16 plies = 1; plies <= limit; plies += 2) {
        const TMoveSet mating = MatingMovesByExhaustivePlay(placement, plies);
        if (!mating.empty()) return {{plies, mating}};
    }
    return {};
}

// Reduces the search's answer to the form of the reference, without texts or list order. A move
// listed twice would vanish in the set, which is why the tests also compare the returned count.
std::map<u16, TMoveSet> Names(const TShortestMateMap& mates)
{
    std::map<u16, TMoveSet> names;
    // The entry for a length appears only when a move is inserted, so a length with an empty list
    // would not show up here.
    for (const auto& [plies, moves] : mates)
        for (const TMoveText& m : moves) names[plies].insert(MoveName(m.Move));
    return names;
}

// A move that is not listed gives the empty text, which fails the comparison with any expected
// text.
std::string TextOf(const TShortestMateMap& mates, const std::string& move)
{
    for (const auto& [plies, moves] : mates)
        for (const TMoveText& m : moves)
            if (MoveName(m.Move) == move) return m.Text;
    return "";
}

struct TThreatCase {
    const char* placement;  // Black to move, no castling, no en passant
    int stipulation;        // the board keeps 2n plies
    u16 limit;
    const char* what;
};

TEST(ThreatSearch, ThreatAfterBlackPassIsWhitesShortestMateByExhaustivePlay)
{
    // The last column only labels a failure; the expected moves are worked out afresh for each
    // row.
    const TThreatCase cases[] = {
        {"7k/1p6/6K1/8/8/8/8/R7", 2, 7, "a check that mates at once"},
        {"7k/1p6/6K1/8/8/8/8/R7", 3, 3, "the mate on the back rank alone, not the quieter rook moves that mate in two"},
        {"7k/1p6/6K1/8/8/8/8/R7", 1, 7, "seven plies asked, one left: mates in one only"},
        {"7k/8/5K2/8/8/8/8/R7", 2, 3, "no mate in one, mates in two"},
        {"k7/8/1K6/8/8/8/8/8", 2, 3, "nothing to threaten with"},
        {"7k/8/5K2/8/8/8/8/R7", 3, 5, "quiet moves that mate in two"},
        {"7k/8/5K2/8/8/8/8/R7", 2, 7, "the same, but only three plies left: no threat"},
        {"k7/8/1K6/8/8/8/8/6B1", 3, 5, "a bishop alone threatens nothing"},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1", 3, 5, "back-rank mate"},
        {"r5k1/5ppp/8/8/8/8/5PPP/3R2K1", 2, 3, "the back rank is guarded"},
    };
    for (const TThreatCase& c : cases) {
        SCOPED_TRACE(std::string(c.placement) + ": " + c.what);
        TSearchProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(std::string(c.placement) + " b - - 0 1", c.stipulation, error)) << error;
        TChessboard& board = problem.Root();
        ASSERT_FALSE(board.IsWhiteToMove());
        TShortestMateMap threats;
        const u16 found = FindThreatAfterBlackPass(board, c.limit, threats);
        // The limit comes down to the plies left; after the pass White has one ply fewer.
        u16 limit = c.limit;
        while (limit > board.PliesLeft) limit = (u16)(limit - 2);
        // Steps of two keep the limit odd: with stipulation 2 the board has 4 plies, and 7 goes to
        // 5, then 3, which is already what White has after the pass. PliesLeft is read after the
        // search, so the search has to leave the root's count as it was.
        if (limit > board.PliesLeft - 1) limit = (u16)(board.PliesLeft - 1);
        // The pass is modelled by the same placement set up with White to move.
        const auto expected = ShortestMatesByExhaustivePlay(c.placement, limit);
        EXPECT_EQ(Names(threats), expected);
        // The reference map holds at most one length, so its first entry has all the moves; the
        // empty case must be split off before begin() is read.
        EXPECT_EQ(found, expected.empty() ? 0u : expected.begin()->second.size());
    }
}

TEST(ThreatSearch, NoThreatWithBlackInCheckOrNoPliesLeft)
{
    TSearchProblem problem;
    std::string error;
    // The rook on h1 checks the king along the open h-file. From a1 it would threaten Ra1-a8 mate,
    // so only the check takes the threat away.
    ASSERT_TRUE(problem.SetUp("7k/1p6/6K1/8/8/8/8/7R b - - 0 1", 3, error)) << error;
    TShortestMateMap threats;
    EXPECT_EQ(FindThreatAfterBlackPass(problem.Root(), 7, threats), 0u);
    EXPECT_TRUE(threats.empty());

    TSearchProblem last;
    ASSERT_TRUE(last.SetUp("7k/1p6/6K1/8/8/8/8/R7 b - - 0 1", 1, error)) << error;
    // Stipulation 1 still leaves Black and White a ply each, so the count is cleared by hand to
    // reach the case with no plies.
    last.Root().PliesLeft = 0;
    EXPECT_EQ(FindThreatAfterBlackPass(last.Root(), 7, threats), 0u);
    EXPECT_TRUE(threats.empty());
}

TEST(ThreatSearch, ShortestMatesListEveryMoveOfTheShortestLengthWithItsText)
{
    // The texts pin the notation: a colon for the capture, a hyphen for a quiet move, and no sign
    // for check or mate.
    struct {
        const char* placement;  // White to move
        int stipulation;
        const char* move;  // one of the mates, with its text
        const char* text;
    } cases[] = {
        {"k2r4/pp6/8/8/8/8/8/K2R4", 1, "d1d8", "Rd1:d8"},
        {"7k/8/5K2/8/8/8/8/R7", 2, "f6f7", "Kf6-f7"},
        {"7k/1p6/6K1/8/8/8/8/R7", 3, "a1a8", "Ra1-a8"},
        {"k7/2Q5/1K6/8/8/8/8/8", 1, "c7b7", "Qc7-b7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        TSearchProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(std::string(c.placement) + " w - - 0 1", c.stipulation, error)) << error;
        TShortestMateMap mates;
        const u16 found = FindShortestWhiteMates(problem.Root(), 7, mates);
        // The limit of 7 is more than any of these boards has left, so the reference goes only as
        // deep as the board's own plies.
        const auto expected = ShortestMatesByExhaustivePlay(c.placement, problem.Root().PliesLeft);
        // Stops here on an empty reference, since begin() is read below.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Names(mates), expected);
        EXPECT_EQ(found, expected.begin()->second.size());
        EXPECT_EQ(TextOf(mates, c.move), c.text);
    }
    // A stalemating move never counts, and a bishop alone mates nowhere.
    TSearchProblem stalemate;
    std::string error;
    ASSERT_TRUE(stalemate.SetUp("k7/8/1K6/8/8/8/8/6B1 w - - 0 1", 3, error)) << error;
    TShortestMateMap none;
    EXPECT_EQ(FindShortestWhiteMates(stalemate.Root(), 5, none), 0u);
    EXPECT_TRUE(none.empty());
}

TEST(ThreatSearch, ThreatAfterWhiteMove)
{
    TSearchProblem problem;
    std::string error;
    // Three plies: White's move, Black's pass, and one ply for the threat, so only a mate in one
    // can be found.
    ASSERT_TRUE(problem.SetUp("7k/1p6/6K1/8/8/8/8/R7 w - - 0 1", 2, error)) << error;
    TChessboard& board = problem.Root();
    const auto move = [](const char* from, const char* to) { return TMove{Sq(from), Sq(to), 0, 0}; };
    TShortestMateMap threats;
    EXPECT_EQ(FindThreatAfterWhiteMove(board, move("a1", "a8"), threats), 0u) << "the move mates";
    EXPECT_TRUE(threats.empty());
    // Starts from the same root as the call before, so that call must not have left its move on
    // the board.
    EXPECT_EQ(FindThreatAfterWhiteMove(board, move("a1", "a2"), threats), 1u);
    EXPECT_EQ(Names(threats), (std::map<u16, TMoveSet>{{1, {"a2a8"}}}));
    EXPECT_EQ(TextOf(threats, "a2a8"), "Ra2-a8");

    TSearchProblem last;
    ASSERT_TRUE(last.SetUp("7k/1p6/6K1/8/8/8/8/R7 w - - 0 1", 1, error)) << error;
    TShortestMateMap none;
    EXPECT_EQ(FindThreatAfterWhiteMove(last.Root(), move("a1", "a2"), none), 0u) << "one ply left";
    EXPECT_TRUE(none.empty());
}

TEST(ThreatSearch, UniqueWhiteLinesAgreeWithExhaustivePlay)
{
    struct {
        const char* fen;
        int stipulation;
    } cases[] = {
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", 1},   // Kg8 Ra8 mate: the only mate
        {"7k/8/6K1/8/8/8/8/RR6 b - - 0 1", 1},  // two rooks mate on the back rank
        {"7k/8/5K2/8/8/8/8/R7 b - - 0 1", 2},
        {"6k1/8/5K2/8/8/8/8/1R6 b - - 0 1", 2},
        {"k7/8/2K5/8/8/8/8/1R6 b - - 0 1", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(c.fen, c.stipulation, error)) << error;
        // The reference writes its child positions into the ply stack of the board it is given, so
        // it gets a problem of its own.
        TSearchProblem reference;
        ASSERT_TRUE(reference.SetUp(c.fen, c.stipulation, error)) << error;
        EXPECT_EQ(HasUniqueWhiteLineAfterDefence(problem.Root()), HasUniqueLineByExhaustivePlay(reference.Root()));
    }
    // The first and the second case, as the known answers.
    TSearchProblem single;
    std::string error;
    ASSERT_TRUE(single.SetUp("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 1, error)) << error;
    EXPECT_TRUE(HasUniqueWhiteLineAfterDefence(single.Root()));
    TSearchProblem twoRooks;
    ASSERT_TRUE(twoRooks.SetUp("7k/8/6K1/8/8/8/8/RR6 b - - 0 1", 1, error)) << error;
    // After the forced Kg8 both Ra8 and Rb8 mate; two mating moves are not a unique line.
    EXPECT_FALSE(HasUniqueWhiteLineAfterDefence(twoRooks.Root()));

    // After a White move: the same question one ply further on; the problem's solving mode comes back.
    TSearchProblem before;
    ASSERT_TRUE(before.SetUp("7k/8/8/6K1/8/8/8/R7 w - - 0 1", 2, error)) << error;
    before.Problem.SolvingMode = SMF_SINGLESOLUTION;
    TSearchProblem beforeReference;
    ASSERT_TRUE(beforeReference.SetUp("7k/8/8/6K1/8/8/8/R7 w - - 0 1", 2, error)) << error;
    // Kg5-g6 leads to the first position of the table with two plies left, where Kg8 allows Ra8
    // mate alone.
    const TMove kingStep{Sq("g5"), Sq("g6"), 0, 0};
    EXPECT_EQ(HasUniqueWhiteLineAfterMove(before.Root(), kingStep),
              HasUniqueLineAfterMoveByExhaustivePlay(beforeReference.Root(), kingStep));
    EXPECT_EQ(before.Problem.SolvingMode, SMF_SINGLESOLUTION);
}

}  // namespace
