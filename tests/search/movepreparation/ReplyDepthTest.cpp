// The reply depth of the candidate evaluator when White takes a black figure that the heuristic choice
// offered to the SH_DONTLETFIGUREUNBLOCK list (also as the depth the evaluation leaves in the ply stack), and
// the candidate test it rests on.
#include <algorithm>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/movepreparation/CandidateMoveEvaluator.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/WhiteMoveEvaluation.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

TSearchStateData& State(TChessboard& b) { return b.PlyStack->SearchState.Data; }

// Lists `listed` (one entry) and offers `candidate` (none when null) as the heuristic choice does.
void SetUpList(TChessboard& b, const char* listed, const char* candidate)
{
    State(b).UnblockCount = 1;
    State(b).UnblockCurrentFields[0] = Sq(listed);
    b.DontLetFigureUnblock[0] = Sq(listed);
    State(b).UnblockCandidateCount = 0;
    if (candidate) {
        State(b).UnblockCandidateFields[0] = Sq(candidate);
        State(b).UnblockCandidateCount = 1;
    }
}

TEST(ReplyDepth, TakingAnOfferedListedFigure)
{
    const struct { const char* Fen; const char* Listed; const char* Candidate; u16 Expected; const char* What; } kCases[] = {
        {"8/7r/8/8/7Q/8/2k5/K7 w - -", "h7", "h7", 7, "the offered rook taken"},
        {"8/7r/8/8/7Q/8/2k5/K7 w - -", "h7", nullptr, 3, "no candidates"},
        {"8/7r/8/8/7Q/8/2k5/K7 w - -", "h7", "g7", 3, "the rook not offered"},
        {"8/7r/8/8/7Q/8/2k5/K7 w - -", "g7", "h7", 3, "the rook not listed"},
        {"8/7r/8/8/7Q/8/3k4/K7 w - -", "h7", "h7", 3, "the kings three steps apart"},
        {"6b1/7r/8/8/7Q/8/2k5/K7 w - -", "h7", "h7", 3, "the queen held by the bishop on h7"},
        {"8/7r/8/8/7Q/8/2k5/K4RR1 w - -", "h7", "h7", 3, "three white officers"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        SetUpList(*b, c.Listed, c.Candidate);
        const TMove move{Sq("h4"), Sq("h7"), 0, 0};
        TChessboard& child = CopyIntoChildSlot(*b);
        TMove m = move;
        ASSERT_TRUE(child.MakeWhiteMove(&m)) << c.Fen;
        EXPECT_EQ(ChooseReplyDepth(*b, child, move, 0, false, false, 10), c.Expected) << c.What;
    }
}

// At the root of a long problem a quiet move with few replies is answered in the deepest mode; in one-colour
// play that mode too is cut back to three plies.
TEST(ReplyDepth, OneColourPlayCutsTheDeepestModeBack)
{
    for (const bool oneColour : {false, true}) {
        TFenBoard b("8/8/8/8/8/2k5/8/K6R w - -", 21);
        ASSERT_EQ(b->PliesLeft, b->RootPliesLeft);
        const TMove move{Sq("h1"), Sq("h2"), 0, 0};
        TChessboard& child = CopyIntoChildSlot(*b);
        TMove m = move;
        ASSERT_TRUE(child.MakeWhiteMove(&m));
        if (oneColour) {
            b->Heur |= SH_ONECOLORPLAYPOSSIBLE;
            b->ModeFlags = (u8)((b->ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | 1);
        }
        EXPECT_EQ(ChooseReplyDepth(*b, child, move, 0, false, false, 8), oneColour ? 3 : 255);
    }
}

// The evaluation leaves the depth it chose in the ply stack, for the quicker-mate analyses below the move.
TEST(ReplyDepth, TheEvaluationLeavesItsDepth)
{
    for (const auto& [candidate, expected] : {std::pair<const char*, u16>{"h7", 7}, {nullptr, 3}}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/7r/8/8/7Q/8/2k5/K7 w - - 0 1", 3, error)) << error;
        SetUpList(p.Root(), "h7", candidate);
        TWhiteMoveEvaluation record{};
        record.move = TMove{Sq("h4"), Sq("h7"), 0, 0};
        record.promotablePawnField = 255;
        record.minKingZoneScoreAfterCapture = 32767;
        p.State().EvaluatorDepthCap = 0;
        EvaluateWhiteCandidateMove(p.Root(), record, 0, false, 0);
        EXPECT_EQ(p.State().EvaluatorDepthCap, expected) << (candidate ? "the offered rook taken" : "no candidates");
    }
}

// A pass takes nothing, whatever stands on the squares that mark it (a1 for the per-position solve's pass):
// a black rook there does not make it a capture that deepens the replies.
TEST(ReplyDepth, APassTakesNothing)
{
    TFenBoard b("7K/8/8/8/8/2k5/8/r7 w - -", 15);
    const TMove pass{0, 0, 0, 0};
    TChessboard& child = CopyIntoChildSlot(*b);
    ASSERT_TRUE(MakeWhitePassMove(child));
    EXPECT_EQ(ChooseReplyDepth(*b, child, pass, 1, false, false, 10), 1);
    // A real capture on a1 at the same depth is deepened.
    TFenBoard c("7K/8/8/8/8/2k5/8/r6R w - -", 15);
    const TMove take{Sq("h1"), Sq("a1"), 0, 0};
    TChessboard& taken = CopyIntoChildSlot(*c);
    TMove m = take;
    ASSERT_TRUE(taken.MakeWhiteMove(&m));
    EXPECT_EQ(ChooseReplyDepth(*c, taken, take, 1, false, false, 10), 3);
}

// The offered rook taken with fewer plies left than the chosen depth (seven plies, five after the reply): the
// replies are searched within the plies there are, and the search below them leaves the evaluator's child and
// the node as they were (a deeper search would build its children in their ply-stack slots).
TEST(ReplyDepth, ADeeperDepthStaysWithinThePliesLeft)
{
    TSearchProblem p;
    std::string error;
    // The black pawn keeps the endgame tables out: their answer would settle every reply before a search.
    ASSERT_TRUE(p.SetUp("8/7r/8/p7/7Q/8/2k5/K7 w - - 0 1", 4, error)) << error;
    SetUpList(p.Root(), "h7", "h7");
    TChessboard& root = p.Root();
    const TChessboard before = root;
    TWhiteMoveEvaluation record;
    MakeWhiteMoveEvaluation(record, TMove{Sq("h4"), Sq("h7"), 0, 0}, 0, 255);
    EvaluateWhiteCandidateMove(root, record, 0, false, 0);
    EXPECT_EQ(p.State().EvaluatorDepthCap, 7);
    ASSERT_NE(record.child, nullptr);
    TChessboard expected = before;
    expected.Parent = &root;
    TMove m{Sq("h4"), Sq("h7"), 0, 0};
    ASSERT_TRUE(expected.MakeWhiteMove(&m));
    EXPECT_EQ(record.child->Parent, &root);
    EXPECT_EQ(record.child->PliesLeft, root.PliesLeft - 1);
    EXPECT_TRUE(std::equal(std::begin(expected.Fields), std::end(expected.Fields), record.child->Fields));
    EXPECT_TRUE(std::equal(std::begin(before.Fields), std::end(before.Fields), root.Fields));
    EXPECT_EQ(root.PliesLeft, before.PliesLeft);
}

TEST(ReplyDepth, UnblockCandidateTest)
{
    TFenBoard b("8/7r/8/8/7Q/8/2k5/K7 w - -");
    SetUpList(*b, "h7", "h7");
    EXPECT_TRUE(IsDontLetFigureUnblockCandidate(*b, Sq("h7")));
    EXPECT_FALSE(IsDontLetFigureUnblockCandidate(*b, Sq("g7")));
    State(*b).UnblockCount = 0;
    EXPECT_FALSE(IsDontLetFigureUnblockCandidate(*b, Sq("h7"))) << "an empty list";
    SetUpList(*b, "h7", nullptr);
    EXPECT_FALSE(IsDontLetFigureUnblockCandidate(*b, Sq("h7"))) << "no candidates";
}

} // namespace
