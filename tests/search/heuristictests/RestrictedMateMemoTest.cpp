// The memo of the restricted mate in three: a repeated question answers as a fresh search and leaves the
// thread's search state as the fresh search leaves it, over seeded positions; and the same squares with
// another field outside them (the plies left, the heuristics) are a different question.
#include <cstring>
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/RestrictedMateProbes.h"
#include "tests/search/SeededMatePositions.h"
#include "tests/support/TestBoards.h"

namespace {

std::vector<u8> StateImage(const TChessboard& b)
{
    const auto* p = reinterpret_cast<const u8*>(&b.PlyStack->SearchState.Data);
    return std::vector<u8>(p, p + sizeof(TSearchStateData));
}

void RestoreState(TChessboard& b, const std::vector<u8>& image)
{
    std::memcpy(reinterpret_cast<u8*>(&b.PlyStack->SearchState.Data), image.data(), image.size());
}

// Asks the board's question twice through the memo (the second is answered by it) and once fresh from the
// same state; returns the answer.
bool ExpectRepeatAsFresh(TSearchProblem& p, u16 plies, u32 heur, const std::string& fen)
{
    auto copy = [&]() -> TChessboard& {
        TChessboard& b = ShortCopy(p, plies);
        b.Heur = heur;
        return b;
    };
    const bool first = HasWhiteMateInThreeRestricted(copy());
    const std::vector<u8> before = StateImage(p.Root());
    const bool repeated = HasWhiteMateInThreeRestricted(copy());
    const std::vector<u8> afterRepeat = StateImage(p.Root());
    RestoreState(p.Root(), before);
    // Forgotten answers: the memo holds nothing for the next question, which is searched afresh.
    ForgetRestrictedMateAnswers();
    const bool fresh = HasWhiteMateInThreeRestricted(copy());
    const std::vector<u8> afterFresh = StateImage(p.Root());
    EXPECT_EQ(first, fresh) << fen << " plies " << plies;
    EXPECT_EQ(repeated, fresh) << fen << " plies " << plies;
    EXPECT_TRUE(afterRepeat == afterFresh) << fen << " plies " << plies << ": the search state differs";
    return fresh;
}

TEST(RestrictedMateMemo, RepeatedQuestionsAnswerAsFreshSearches)
{
    std::string error;
    int mates = 0, total = 0, byPlies = 0;
    for (const std::string& fen : SeededPositions(9151, 120)) {
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp(fen, kProblemMoves, error)) << error;
        const bool atThree = ExpectRepeatAsFresh(p, 3, 0, fen);
        const bool atFive = ExpectRepeatAsFresh(p, 5, 0, fen);
        mates += atThree + atFive;
        total += 2;
        // The same squares, another number of plies left: the memo keeps them apart.
        byPlies += atThree != atFive;
    }
    // Both answers occur, so both kinds of entry were replayed; some squares answer by their plies.
    EXPECT_GT(mates, 0);
    EXPECT_LT(mates, total);
    EXPECT_GT(byPlies, 0);
}

// The same board under the king-edge heuristic and without it, asked in turn: each answers as its fresh
// search.
TEST(RestrictedMateMemo, HeuristicsAreOtherQuestions)
{
    const char* fen = "k7/8/2K5/8/8/8/8/7R w - - 0 1";
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(fen, kProblemMoves, error)) << error;
    EXPECT_TRUE(ExpectRepeatAsFresh(p, 5, 0, fen));
    ExpectRepeatAsFresh(p, 5, SH_KEEPKINGONTHEEDGE, fen);
    EXPECT_TRUE(ExpectRepeatAsFresh(p, 5, 0, fen));
}

// Plays the moves from the root, each in the child slot of the board before it, and returns the last board.
TChessboard& PlayLine(TSearchProblem& p, const std::vector<TMove>& line)
{
    TChessboard* b = &p.Root();
    for (const TMove& move : line) {
        TChessboard& child = CopyIntoChildSlot(*b);
        TMove m = move;
        const bool made = child.IsWhiteToMove() ? child.MakeWhiteMove(&m) : child.MakeBlackMove(&m, false) == 1;
        EXPECT_TRUE(made);
        b = &child;
    }
    return *b;
}

// The same board reached by two move orders (another parent board), and a board whose black knight is a
// promoted pawn (the walk that looks for the origin of a taken black figure goes up the line): each
// question asked again, after the other line's, answers as its fresh search and leaves the same state.
TEST(RestrictedMateMemo, TranspositionsAndPromotedFiguresAnswerAsFreshSearches)
{
    const char* fen = "7k/8/5K2/8/8/8/p7/1Q6 w - - 0 1";
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(fen, kProblemMoves, error)) << error;
    auto mv = [](int from, int to, u8 promotion = 0) { return TMove{(u8)from, (u8)to, promotion, 0}; };
    const std::vector<std::vector<TMove>> lines = {
        {mv(1, 2), mv(63, 62), mv(45, 44), mv(62, 63)},    // Qc1 Kg8 Ke6 Kh8
        {mv(45, 44), mv(63, 62), mv(1, 2), mv(62, 63)},    // Ke6 Kg8 Qc1 Kh8
        {mv(1, 10), mv(8, 0, BKNIGHT), mv(45, 44), mv(63, 62)},  // Qc2 a1=N Ke6 Kg8
        {mv(45, 44), mv(8, 0, BKNIGHT), mv(1, 10), mv(63, 62)},  // Ke6 a1=N Qc2 Kg8
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& line : lines) {
            const std::vector<u8> before = StateImage(p.Root());
            const bool asked = HasWhiteMateInThreeRestricted(PlayLine(p, line));
            const std::vector<u8> afterAsked = StateImage(p.Root());
            RestoreState(p.Root(), before);
            ForgetRestrictedMateAnswers();
            const bool fresh = HasWhiteMateInThreeRestricted(PlayLine(p, line));
            EXPECT_EQ(asked, fresh) << "round " << round;
            EXPECT_TRUE(afterAsked == StateImage(p.Root())) << "round " << round << ": the search state differs";
            // Ask it again so that the next line's question meets a filled memo.
            RestoreState(p.Root(), afterAsked);
            HasWhiteMateInThreeRestricted(PlayLine(p, line));
            RestoreState(p.Root(), afterAsked);
        }
}

} // namespace
