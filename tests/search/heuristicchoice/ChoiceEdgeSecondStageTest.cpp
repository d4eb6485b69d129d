// The second stage of the choice of the edge heuristics, step by step on hand-made positions, with the facts
// of the choice given by hand and trial searches answered by a counting stand-in runner; and the double
// check that keeps the black king hemmed in.
#include <gtest/gtest.h>

#include <cstring>

#include "core/SpecialHeuristicNames.h"
#include "search/heuristicchoice/ChoiceEdgeSecondStage.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/shortsearches/SurroundedKingDoubleCheck.h"
#include "tests/search/SearchTestSupport.h"

namespace {

constexpr u32 KEEP = SH_KEEPKINGONTHEEDGE;
constexpr u32 EXT = SH_KEEPKINGWITHINEXTEDGE;
constexpr u32 SURR = SH_ASSERTBLACKKINGSURROUNDED;

// Trial searches answered without searching, and counted: 0 no mate, 1 mate, 2 mate only under the plain
// (not strict) edge rule.
int gTrialCount = 0;
u8 gTrialAnswer = 0;
u8 CountingTrialRunner(TChessboard& board, u16, u16, bool)
{
    ++gTrialCount;
    if (gTrialAnswer == 2) return board.PlyStack->SearchState.Data.KeepKingOnTheEdgeStrict ? 0 : 1;
    return gTrialAnswer;
}

struct TChoiceBoard {
    explicit TChoiceBoard(const char* fen, int moves = 5)
    {
        std::string error;
        EXPECT_TRUE(p.SetUp(fen, moves, error)) << fen << ": " << error;
        D().TrialSearchRunner = &CountingTrialRunner;
        gTrialCount = 0;
        gTrialAnswer = 0;
        c.Facts.ED = B().BlackKingEdgeDistance();
    }
    TChessboard& B() { return p.Root(); }
    TSearchStateData& D() { return p.State(); }
    TSearchProblem p;
    TSpecialHeuristicsChoice c;
};

} // namespace

TEST(ChoiceEdgeSecondStage, DoubleCheckKeepingKingSurrounded)
{
    const struct {
        const char* Fen;
        u8 Expected;
        const char* Why;
    } cases[] = {
        {"R2N3k/6pp/8/8/8/8/8/K7 w - - 0 1", 1, "Nf7 gives double check; the step to g8, free before, is illegal after"},
        {"R1N3k1/6p1/8/4K3/8/8/8/8 w - - 0 1", 1,
         "Ne7 gives double check leaving f7 and h7 (2 fields); Kf7 and Kh7 leave at most 1 each"},
        {"R1N3k1/6p1/8/8/8/8/8/K7 w - - 0 1", 0, "without the white king on e5, Kf7 finds e7, e6 and f6 free"},
        {"R2N3k/8/8/8/8/8/8/K7 w - - 0 1", 0, "after Nf7 the king walks to g7 and finds four free fields there"},
        {"R2B3k/6pp/8/8/8/8/8/K7 w - - 0 1", 0, "the front bishop only uncovers the rook: no double check"},
        {"R3B2k/6pp/8/8/8/8/8/K7 w - - 0 1", 0, "a front bishop on the other colour than the king never counts"},
        {"3N3k/6pp/8/8/8/8/8/K7 w - - 0 1", 0, "no rook behind the knight: no battery"},
        {"R1nN3k/6pp/8/8/8/8/8/K7 w - - 0 1", 0, "a black knight between the rook and the front unit: no battery"},
        {"2N4k/6pp/8/8/8/8/8/K6N w - - 0 1", 0, "knights only: White has no line piece"},
        {"B3R2K/8/8/3pP3/4k3/8/8/3R1R2 w - d6 0 1", 0,
         "exd6 e.p. opens the e-file and the long diagonal at once, but the pawn on d6 gives no check itself"},
        {"B3R2K/8/8/3pP3/4k3/8/8/3R1R2 w - - 0 1", 0, "without the en passant capture nothing gives double check"},
    };
    for (const auto& c : cases) {
        TChoiceBoard t(c.Fen, 3);
        const TChessboard before = t.B();
        EXPECT_EQ(HasDoubleCheckKeepingKingSurrounded(t.B(), 0), c.Expected) << c.Fen << ": " << c.Why;
        EXPECT_EQ(std::memcmp(&before, &t.B(), sizeof before), 0) << c.Fen << ": the board is read only";
    }
}

TEST(ChoiceEdgeSecondStage, QueenLineTest)
{
    const struct {
        const char* Fen;
        const char* Queen;
        bool Expected;
    } cases[] = {
        {"7k/8/6Q1/8/8/8/8/K7 w - - 0 1", "g6", true},     // two fields from the king
        {"7k/8/8/8/8/8/6Q1/K7 w - - 0 1", "g2", true},     // up the g-file to g7
        {"7k/8/8/8/6p1/8/6Q1/K7 w - - 0 1", "g2", false},  // the file is blocked, the diagonal leads off
        {"7k/Q7/8/8/8/8/8/K7 w - - 0 1", "a7", true},      // along the seventh rank to g7
        {"7k/Qp6/8/8/8/8/8/K7 w - - 0 1", "a7", false},    // the rank blocked on b7
        {"7k/8/8/8/8/8/8/KQ6 w - - 0 1", "b1", true},      // the diagonal walk reaches h7
        {"7k/8/8/8/4p3/8/8/KQ6 w - - 0 1", "b1", false},   // the walk blocked on e4
        {"7k/8/8/8/8/8/8/K1Q5 w - - 0 1", "c1", false},    // the walk passes h6 and leaves the board
        {"7k/8/8/8/8/8/8/K2Q4 w - - 0 1", "d1", false},    // too far off every diagonal
    };
    for (const auto& c : cases) {
        TChoiceBoard t(c.Fen);
        EXPECT_EQ(PassesQueenLineTest(t.B(), Sq(c.Queen)), c.Expected) << c.Fen;
    }
}

TEST(ChoiceEdgeSecondStage, EdgeFlag)
{
    // A king off the edge with White's rook and pawns against Black's pawns.
    const char* fen = "8/5ppp/5k2/8/8/8/5PPP/R5K1 w - - 0 1";
    const struct {
        u8 Open, C578, Fig;
        u16 WMat, BMat;
        u8 Expected;
    } cases[] = {
        {0, 0, 8, 8, 3, 0},  // the first stage chose the strict rule: no edge flag
        {1, 1, 8, 8, 3, 0},  // the king is open on one side only
        {1, 0, 6, 8, 3, 0},  // few figures
        {1, 0, 8, 8, 3, 1},  // White's material at least Black's
        {1, 0, 8, 8, 8, 1},
    };
    for (const auto& c : cases) {
        TChoiceBoard t(fen);
        t.c.OPEN = c.Open;
        t.c.C578 = c.C578;
        t.c.Facts.FIG = c.Fig;
        t.c.Facts.WMAT = c.WMat;
        t.c.Facts.BMAT = c.BMat;
        t.c.Facts.BKFREE = 5;
        ChooseStep26(t.B(), t.c);
        EXPECT_EQ(t.c.OPEN, c.Expected) << int(c.Open) << " " << int(c.C578) << " " << int(c.Fig);
    }
}

TEST(ChoiceEdgeSecondStage, SurroundedKingOffTheEdge)
{
    const char* fen = "8/5ppp/5k2/8/8/8/5PPP/R5K1 w - - 0 1";  // four white units besides the king
    const struct {
        u32 Heur;
        u8 EdgeFlag, OffNow, BkFree, Mob;
        u16 WMat, BMat;
        u32 Expected;
    } cases[] = {
        {KEEP, 1, 2, 3, 2, 8, 8, SURR},                       // enough officers: the edge rule gives way
        {KEEP, 0, 2, 3, 2, 8, 8, KEEP},                       // the edge flag keeps the edge rule
        {KEEP | SH_SINGLEQUEENMATE, 1, 2, 3, 2, 8, 8, KEEP | SH_SINGLEQUEENMATE},
        {KEEP, 1, 1, 3, 2, 8, 8, KEEP},                       // one officer, four units, three free fields
        {KEEP, 1, 1, 2, 2, 8, 8, SURR},                       // ... but two free fields
        {KEEP | EXT, 1, 2, 3, 2, 8, 8, EXT | SURR},           // the extended edge stays
        {KEEP, 1, 2, 3, 2, 10, 8, KEEP},                      // White's material ahead: no analysis
        {KEEP, 1, 2, 5, 2, 8, 8, KEEP},                       // too many free fields
        {KEEP, 1, 2, 3, 1, 8, 8, KEEP},                       // one mobile black figure
    };
    for (const auto& c : cases) {
        TChoiceBoard t(fen);
        t.B().Heur = c.Heur;
        t.c.OPEN = c.EdgeFlag;
        t.c.Facts.ED = 2;
        t.c.Facts.OFFNOW = (i8)c.OffNow;
        t.c.Facts.BKFREE = c.BkFree;
        t.c.Facts.MOB = c.Mob;
        t.c.Facts.WMAT = c.WMat;
        t.c.Facts.BMAT = c.BMat;
        AnalyseSurroundedBlackKing(t.B(), t.c);
        EXPECT_EQ(t.B().Heur, c.Expected) << std::hex << c.Heur << " flag " << int(c.EdgeFlag) << " off "
                                          << int(c.OffNow) << " free " << int(c.BkFree);
    }
}

TEST(ChoiceEdgeSecondStage, StrictTrialFailureGoesBackToTheLoopOnlyOnce)
{
    // The black king off the edge, held by the strict edge rule with the key white figure chosen; the strict
    // trial fails.
    const struct {
        u8 Round;
        u8 Ed;
        bool Back;
        u32 Heur;
    } cases[] = {
        {1, 1, true, SH_KEYWHITEFIGURE},         // first round: back to step 23
        {2, 1, false, SH_KEYWHITEFIGURE},        // second round: on to step 29
        {1, 0, false, KEEP | SH_KEYWHITEFIGURE}, // a king on the edge keeps the plain edge rule
    };
    for (const auto& c : cases) {
        TChoiceBoard t("8/8/3k4/8/8/8/8/R5K1 w - - 0 1");
        t.B().Heur = KEEP | SH_KEYWHITEFIGURE;
        t.D().KeepKingOnTheEdgeStrict = 1;
        t.c.EdgeLoopRound = c.Round;
        t.c.Facts.ED = c.Ed;
        t.c.Facts.BKFREE = 5;
        t.c.S0 = 1;  // an earlier strict trial without the key figure mated: it no longer counts
        ChooseStep28(t.B(), t.c);
        EXPECT_EQ(t.c.BackToEdgeLoop, c.Back) << int(c.Round) << " " << int(c.Ed);
        EXPECT_EQ(t.D().KeepKingOnTheEdgeStrict, 0);
        EXPECT_EQ(t.B().Heur & (KEEP | SH_KEYWHITEFIGURE), c.Heur);
        EXPECT_EQ(t.c.S0, 0) << "the strict trial ran again and stored its failure";
        EXPECT_EQ(gTrialCount, 1);
    }

    // A strict trial that mates keeps everything and goes on.
    TChoiceBoard t("8/8/3k4/8/8/8/8/R5K1 w - - 0 1");
    t.B().Heur = KEEP | SH_KEYWHITEFIGURE;
    t.D().KeepKingOnTheEdgeStrict = 1;
    t.c.Facts.ED = 1;
    t.c.Facts.BKFREE = 5;
    gTrialAnswer = 1;
    ChooseStep28(t.B(), t.c);
    EXPECT_FALSE(t.c.BackToEdgeLoop);
    EXPECT_EQ(t.D().KeepKingOnTheEdgeStrict, 1);
    EXPECT_EQ(t.B().Heur & KEEP, KEEP);
}

TEST(ChoiceEdgeSecondStage, TrialsOfTheEdgeRule)
{
    const struct {
        u8 Ed, Strict, Exceptions;
        u16 Defer;
        u8 Answer;
        u32 ExpectedKeep;  // KEEP kept, or 0 when it went
        bool Replaced;     // the surrounded rule or the extended edge took its place
        u8 ExpectedStrict, ExpectedExceptions;
        int ExpectedTrials;
        const char* Why;
    } cases[] = {
        {0, 1, 0, 0, 1, KEEP, false, 1, 0, 1, "the strict trial mates"},
        {1, 1, 0, 0, 0, 0, false, 0, 0, 1, "off the edge a failed strict trial drops the edge rule"},
        {0, 1, 1, 0, 0, 0, true, 0, 0, 2,
         "strict with exceptions fails; the plain trial with exceptions reads its byte; the plain trial runs"},
        {0, 1, 1, 0, 2, KEEP, false, 0, 0, 2,
         "the plain trial with exceptions would mate, but its byte already says no: the plain rule without them"},
        {0, 0, 1, 0, 2, KEEP, false, 0, 1, 1, "a plain trial with exceptions of its own that mates keeps them"},
        {0, 1, 1, 5, 0, KEEP, false, 0, 0, 2, "deferred checks keep the plain edge rule"},
        {0, 0, 0, 0, 0, 0, true, 0, 0, 1, "the plain trial fails"},
        {0, 0, 0, 0, 1, KEEP, false, 0, 0, 1, "the plain trial mates"},
        {1, 0, 0, 0, 0, 0, true, 0, 0, 0, "off the edge the plain rule always gives way, without a search"},
    };
    for (const auto& c : cases) {
        TChoiceBoard t("7k/8/6K1/8/8/8/8/R7 w - - 0 1");
        t.B().Heur = KEEP;
        t.D().KeepKingOnTheEdgeStrict = c.Strict;
        t.D().bKeepKingAllowExceptions = c.Exceptions;
        t.D().DeferCheckMoves = c.Defer;
        t.c.Facts.ED = c.Ed;
        gTrialAnswer = c.Answer;
        ChooseStep38(t.B(), t.c);
        EXPECT_EQ(t.B().Heur & KEEP, c.ExpectedKeep) << c.Why;
        EXPECT_EQ((t.B().Heur & (SURR | EXT)) != 0, c.Replaced) << c.Why;
        EXPECT_EQ(t.D().KeepKingOnTheEdgeStrict, c.ExpectedStrict) << c.Why;
        EXPECT_EQ(t.D().bKeepKingAllowExceptions, c.ExpectedExceptions) << c.Why;
        EXPECT_EQ(gTrialCount, c.ExpectedTrials) << c.Why;
    }
}

TEST(ChoiceEdgeSecondStage, ExtendedEdgeForAKingOnTheSecondLine)
{
    // No king rule yet, a white rook, the trial mates: the extended edge; its result is cached for step 36.
    TChoiceBoard t("8/6k1/8/8/8/8/8/R5K1 w - - 0 1");
    t.c.Facts.ED = 1;
    gTrialAnswer = 1;
    ChooseStep35(t.B(), t.c);
    EXPECT_EQ(t.B().Heur & EXT, EXT);
    EXPECT_EQ(t.c.X, 1);
    EXPECT_EQ(gTrialCount, 1);

    // The flag of step 25 or a king elsewhere than on the second line: nothing.
    const struct {
        u8 Ed, K;
    } idle[] = {{1, 1}, {0, 0}, {2, 0}};
    for (const auto& c : idle) {
        TChoiceBoard u("8/6k1/8/8/8/8/8/R5K1 w - - 0 1");
        u.c.Facts.ED = c.Ed;
        u.c.K = c.K;
        gTrialAnswer = 1;
        ChooseStep35(u.B(), u.c);
        EXPECT_EQ(u.B().Heur, 0u);
        EXPECT_EQ(gTrialCount, 0);
    }

    // A failing trial sets nothing.
    TChoiceBoard v("8/6k1/8/8/8/8/8/R5K1 w - - 0 1");
    v.c.Facts.ED = 1;
    ChooseStep35(v.B(), v.c);
    EXPECT_EQ(v.B().Heur, 0u);
    EXPECT_EQ(v.c.X, 0);
}

TEST(ChoiceEdgeSecondStage, DefaultsAndFixUps)
{
    const char* fen = "8/8/3k4/8/8/8/8/R5K1 w - - 0 1";
    // Step 39: no edge rule, few free fields, no flag K and enough officers.
    const struct {
        u32 Heur;
        u8 BkFree, K;
        i8 OffNow;
        u32 Expected;
    } step39[] = {
        {0, 2, 0, 3, SURR}, {0, 3, 0, 3, 0}, {0, 2, 1, 3, 0}, {0, 2, 0, 2, 0}, {EXT, 2, 0, 3, EXT},
    };
    for (const auto& c : step39) {
        TChoiceBoard t(fen);
        t.B().Heur = c.Heur;
        t.c.Facts.BKFREE = c.BkFree;
        t.c.K = c.K;
        t.c.Facts.OFFNOW = c.OffNow;
        ChooseStep39(t.B(), t.c);
        EXPECT_EQ(t.B().Heur, c.Expected);
    }

    // Step 29: the surrounded rule drops SH_DONTRECEDEBLACKKING; no rule and no free field: surrounded.
    TChoiceBoard t(fen);
    t.B().Heur = SURR | SH_DONTRECEDEBLACKKING;
    t.c.Facts.BKFREE = 3;
    ChooseStep29(t.B(), t.c);
    EXPECT_EQ(t.B().Heur, SURR);
    TChoiceBoard u(fen);
    u.c.Facts.BKFREE = 0;
    u.c.Facts.QR = 1;
    ChooseStep29(u.B(), u.c);
    EXPECT_EQ(u.B().Heur, SURR);

    // Step 29: a key rook on the black king's edge file turns the surrounded rule into the edge rule.
    TChoiceBoard w("7k/8/8/8/7P/8/8/6KR w - - 0 1");
    w.B().Heur = SURR | SH_KEYWHITEFIGURE;
    w.D().KeyWhiteFigureField = Sq("h1");
    w.c.Facts.BKFREE = 3;
    ChooseStep29(w.B(), w.c);
    EXPECT_EQ(w.B().Heur, KEEP | SH_KEYWHITEFIGURE);
}

TEST(ChoiceEdgeSecondStage, SeaSnakeAndBishopEnding)
{
    // Step 65: a walled-in king under the sea snake needs no edge rule.
    const struct {
        u32 Heur;
        u8 Walled;
        u32 Expected;
    } step65[] = {
        {SH_SEASNAKE | KEEP | EXT | SURR, 1, SH_SEASNAKE | SURR},
        {SH_SEASNAKE | KEEP, 0, SH_SEASNAKE | KEEP},
        {KEEP, 1, KEEP},
    };
    for (const auto& c : step65) {
        TChoiceBoard t("8/8/3k4/8/8/8/8/R5K1 w - - 0 1");
        t.B().Heur = c.Heur;
        t.D().SeaSnakeRecord.BlackKingWalled = c.Walled;
        ChooseStep65(t.B(), t.c);
        EXPECT_EQ(t.B().Heur, c.Expected);
    }

    // Step 58: one-colour bishops against edge pawns drive the king to a corner, whatever came before.
    TChoiceBoard t("8/8/8/8/3k4/p7/8/K1B1B3 w - - 0 1");
    t.B().Heur = KEEP | EXT | SURR | SH_DONTLETPROMOTEDFIGUREMOVE;
    ChooseStep58(t.B(), t.c);
    EXPECT_EQ(t.B().Heur, SH_KEEPKINGNEARCORNER | SH_DONTLETPROMOTEDQUEENMOVE);
    EXPECT_GT(t.D().CornerDistance, 0);
    TChoiceBoard u("8/8/8/8/3k4/p7/8/K1B1N3 w - - 0 1");  // a knight: no such ending
    u.B().Heur = KEEP;
    ChooseStep58(u.B(), u.c);
    EXPECT_EQ(u.B().Heur, KEEP);
}

TEST(ChoiceEdgeSecondStage, DoubleCheckAndStrictSurroundedRule)
{
    // Step 34: the double check only counts on a board without a king rule yet.
    const struct {
        const char* Fen;
        u32 Heur, Expected;
    } step34[] = {
        {"R2N3k/6pp/8/8/8/8/8/K7 w - - 0 1", 0, SURR},
        {"R2N3k/6pp/8/8/8/8/8/K7 w - - 0 1", EXT, EXT},
        {"R2N3k/8/8/8/8/8/8/K7 w - - 0 1", 0, 0},
    };
    for (const auto& c : step34) {
        TChoiceBoard t(c.Fen, 3);
        t.B().Heur = c.Heur;
        ChooseStep34(t.B(), t.c);
        EXPECT_EQ(t.B().Heur, c.Expected) << c.Fen;
    }

    // Step 66: a king packed in by four of its own figures, every neighbour attacked, no free field.
    const char* packed = "3rkb2/3nq3/2N1Q1N1/8/8/8/8/4K3 w - - 0 1";
    const struct {
        u32 Heur;
        u16 WMat, BMat;
        u8 Expected;
    } step66[] = {
        {SURR, 15, 23, 1},  // Black's material ahead, three white officers
        {SURR, 23, 23, 0},  // material level
        {EXT, 15, 23, 0},   // no surrounded rule to make strict
    };
    for (const auto& c : step66) {
        TChoiceBoard t(packed);
        t.B().Heur = c.Heur;
        t.c.Facts.WMAT = c.WMat;
        t.c.Facts.BMAT = c.BMat;
        t.c.Facts.OFFNOW = 3;
        ChooseStep66(t.B(), t.c);
        EXPECT_EQ(t.D().SurroundedKingStrict, c.Expected) << std::hex << c.Heur << std::dec << " " << c.WMat;
    }
}

TEST(ChoiceEdgeSecondStage, SurroundedKingOnTheEdge)
{
    // A king on the edge line with a pawn in front of it, held by the strict edge rule.
    const struct {
        const char* Fen;
        u8 EdgeFlag, BkFree;
        u32 ExpectedHeur;
        u8 ExpectedStrict;
        const char* Why;
    } cases[] = {
        {"4k3/4p3/8/8/8/8/1R6/R6K w - - 0 1", 1, 3, KEEP, 0, "two rooks against more material: the edge rule loosens"},
        {"4k3/4p3/8/8/8/8/1Q6/Q6K w - - 0 1", 1, 3, SURR, 1, "two queens: the surrounded rule"},
        {"4k3/4p3/8/8/8/8/1Q6/Q6K w - - 0 1", 0, 3, KEEP, 1, "no edge flag: nothing changes"},
        {"4k3/4p3/8/8/8/8/1Q6/Q6K w - - 0 1", 1, 4, KEEP, 1, "four free fields: nothing changes"},
    };
    for (const auto& c : cases) {
        TChoiceBoard t(c.Fen);
        t.B().Heur = KEEP;
        t.D().KeepKingOnTheEdgeStrict = 1;
        t.c.OPEN = c.EdgeFlag;
        t.c.Facts.ED = 0;
        t.c.Facts.OFF = 2;
        t.c.Facts.QR = 2;
        t.c.Facts.BKFREE = c.BkFree;
        t.c.Facts.MOB = 2;
        t.c.Facts.WMAT = 10;
        t.c.Facts.BMAT = 11;
        AnalyseSurroundedBlackKing(t.B(), t.c);
        EXPECT_EQ(t.B().Heur, c.ExpectedHeur) << c.Why;
        EXPECT_EQ(t.D().KeepKingOnTheEdgeStrict, c.ExpectedStrict) << c.Why;
    }
}

// Step 35 with the surrounded rule and no queen-and-pawns pattern: two white rooks and a bishop, the black king
// on g7 with six neighbours on the rooks' ranks. The extended edge is tried (with the corner field included)
// only when the blocked-figure analysis at the root left Black no free officer.
TEST(ChoiceEdgeSecondStage, ExtendedEdgeBesideTheSurroundedRuleNeedsNoFreeBlackOfficer)
{
    const struct {
        i8 FreeOfficers;
        u8 Answer;
        int Trials;
        u32 Heur;
        u8 InclCorner;
        const char* What;
    } kCases[] = {
        {0, 1, 1, EXT, 1, "no free black officer, the trial mates: the extended edge replaces the surrounded rule"},
        {0, 0, 1, SURR, 0, "no free black officer, the trial fails: the corner field is given back"},
        {1, 1, 0, SURR, 0, "a free black officer: no trial"},
        {3, 1, 0, SURR, 0, "three free black officers: no trial"},
    };
    for (const auto& c : kCases) {
        TChoiceBoard t("R7/6k1/R7/8/8/8/8/1BK5 w - - 0 1");
        ASSERT_EQ(t.c.Facts.ED, 1);
        t.c.Facts.KDist = 6;
        t.B().Heur = SURR;
        t.D().FreeBlackOfficersAtRoot = c.FreeOfficers;
        t.D().bInclCorner = 0;
        gTrialAnswer = c.Answer;
        ChooseStep35(t.B(), t.c);
        EXPECT_EQ(gTrialCount, c.Trials) << c.What;
        EXPECT_EQ(t.B().Heur, c.Heur) << c.What;
        EXPECT_EQ(t.D().bInclCorner, c.InclCorner) << c.What;
    }
}

// Step 52 reads the black units that avoided a mate in one when the preliminaries listed them (step 5), not a
// list made anew: on this board a new list would hold more units than the rook, yet the step-5 list names it
// alone.
TEST(ChoiceEdgeSecondStage, LoneBlackRookBesideACorneredKing)
{
    const char* fen = "7k/8/8/8/8/8/r7/R3K2n w - - 0 1";
    const struct {
        bool MU;
        const char* Listed;
        u8 Strict;
        const char* Fen;
        u32 Heur;
        const char* What;
    } kCases[] = {
        {true, "a2", 1, fen, SURR, "the rook alone: the strict edge rule becomes the surrounded rule"},
        {true, "h1", 1, fen, KEEP, "the listed unit is a knight"},
        {false, "a2", 1, fen, KEEP, "more than one unit avoided the mate"},
        {true, "a2", 0, fen, KEEP, "the edge rule is not strict"},
        {true, "a2", 1, "7k/6p1/8/8/8/8/r7/R3K2n w - - 0 1", KEEP, "a black pawn beside the king"},
        {true, "a2", 1, "7k/8/5p2/8/8/8/rB6/R3K2n w - - 0 1", KEEP, "a white bishop on the king's diagonal (blocked or not)"},
    };
    for (const auto& c : kCases) {
        TChoiceBoard t(c.Fen);
        t.B().Heur = KEEP;
        t.D().KeepKingOnTheEdgeStrict = c.Strict;
        t.c.Facts.MU = c.MU;
        t.c.Facts.MobileUnits.Clear();
        t.c.Facts.MobileUnits.AddUnique(Sq(c.Listed));
        ChooseStep52(t.B(), t.c);
        EXPECT_EQ(t.B().Heur, c.Heur) << c.What;
    }
}
