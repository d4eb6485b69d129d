// The board predicates the choice of heuristics asks: the forced-check and forced-line tests of the edge
// stage and the watched-figure step, the late SH_SAVEQUEEN/ROOK rule of the bishop holding Black's pawns,
// and the safe-mode decision of the doubtful-position step. Each changes what the choice does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/SpecialHeuristicNames.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/shortsearches/ChoiceBoardPredicates.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TPosition {
    TPosition(const char* fen, int n)
    {
        std::string error;
        EXPECT_TRUE(p.SetUp(fen, n, error)) << fen << ": " << error;
    }
    TChessboard& B() { return p.Root(); }
    TSearchStateData& D() { return p.State(); }
    TSearchProblem p;
};

bool IsListedForUnblock(const TChessboard& b, const char* square)
{
    for (const u8 listed : b.DontLetFigureUnblock)
        if (listed == Sq(square)) return true;
    return false;
}

} // namespace

TEST(ChoicePredicates, WhiteMoveAfterWhichBlackCanOnlyCheck)
{
    // Qd7-c7 takes every king move; Black's one move b3-b2 checks the king on c1. Without the pawn no
    // black reply can check, and a stalemate is no forced check either. The board stays as it was.
    struct TCase {
        const char* Fen;
        bool Expected;
    } cases[] = {
        {"k7/3Q4/8/8/8/1p6/8/2K5 w - - 0 1", true},
        {"k7/3Q4/8/8/8/8/8/2K5 w - - 0 1", false},
    };
    for (const TCase& c : cases) {
        TPosition t(c.Fen, 3);
        const TChessboard before = t.B();
        EXPECT_EQ(TestWhiteMoveWithForcedBlackCheck(t.B()), c.Expected) << c.Fen;
        EXPECT_EQ(std::memcmp(before.Fields, t.B().Fields, sizeof before.Fields), 0) << c.Fen;
    }
}

TEST(ChoicePredicates, ForcedLineClassificationCountsSingleReplies)
{
    // Qb7+ (Kxb7 only) and Qc7 (b3-b2 only) each leave one reply: more than one forcing move. With Black's
    // rook free on an open board no White move leaves a single reply.
    TPosition forcing("k7/3Q4/8/8/8/1p6/8/2K5 w - - 0 1", 3);
    EXPECT_EQ(ClassifyForcedLinePosition(forcing.B()), 2);
    TPosition open("8/8/3k4/8/3r4/8/8/K6R w - - 0 1", 3);
    EXPECT_EQ(ClassifyForcedLinePosition(open.B()), 0);
}

TEST(ChoicePredicates, LateSaveQueenRookRuleWhenTheBishopsHoldTheBlackPawns)
{
    // The bishops on c2 and e2 hold the fronts of the pawns on b4, d4 and f4, and Black has nothing else to
    // move but its king: the late rule adds SH_SAVEQUEEN/ROOK with every black pawn watched. With a black
    // knight free to move it does not.
    TPosition held("7k/8/8/8/1p1p1p2/8/2B1B3/K7 w - - 0 1", 9);
    TSpecialHeuristicsChoice choice;
    held.B().Heur = 0;
    ChooseStep60(held.B(), choice);
    EXPECT_TRUE(held.B().Heur & SH_SAVEQUEENROOK);
    EXPECT_EQ(held.D().bSaveQueenRookLate, 1);
    for (const char* pawn : {"b4", "d4", "f4"}) EXPECT_TRUE(IsListedForUnblock(held.B(), pawn)) << pawn;

    TPosition free("7k/8/8/8/1p1p1p2/8/2B1B3/K5n1 w - - 0 1", 9);
    free.B().Heur = 0;
    ChooseStep60(free.B(), choice);
    EXPECT_FALSE(free.B().Heur & SH_SAVEQUEENROOK);
    EXPECT_EQ(free.D().bSaveQueenRookLate, 0);
}

TEST(ChoicePredicates, DoubtfulPositionStepAsksForSafeMode)
{
    // A lone black rook against queen and king is a type the heuristics cannot be trusted with: in quick
    // mode the step switches the solve to safe mode; with too few plies it does not (safe mode stays on).
    struct TCase {
        int N;
        u8 SafeMode;
        bool Requested;
    } cases[] = {{7, 0, true}, {6, 0, false}, {7, 1, false}};
    for (const TCase& c : cases) {
        TPosition t("k7/8/8/8/8/8/1r6/K1Q5 w - - 0 1", c.N);
        t.p.Problem.SafeMode = c.SafeMode;
        TSpecialHeuristicsChoice choice;
        ChooseStep56(t.B(), choice);
        EXPECT_EQ(t.p.Problem.SafeMode.load() != 0, c.Requested || c.SafeMode) << "mate in " << c.N << ", safe mode " << (int)c.SafeMode;
    }
}
