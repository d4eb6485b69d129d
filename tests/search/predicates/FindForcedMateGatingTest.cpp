// The FindForcedMate gating tests of the choice of heuristics: the quick mate search under
// SH_ASSERTBLACKKINGSURROUNDED puts back the board and the king-zone mark on every corpus root and
// never reports a mate that plain play does not confirm; the hemmed-in and confined-king tests by
// tables of hand positions at their rules' edges.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/forcedmaterequest/FindForcedMateGating.h"
#include "search/boardfacts/HeavyFigureExits.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/FenPositions.h"
#include "tests/support/TestBoards.h"

namespace {

// The problem of `fen` with White to mate in `n`, with `heur` in force and the mark preset.
bool SetUpGate(TSearchProblem& p, const std::string& fen, int n, u32 heur, u8 mark)
{
    std::string error;
    if (!p.SetUp(fen, n, error)) {
        ADD_FAILURE() << fen << ": " << error;
        return false;
    }
    p.Root().Heur = heur;
    p.Root().HeurParams = ComputeHeurParams(p.Root());
    p.State().KingZoneMark = mark;
    return true;
}

// The board and the mark come back byte for byte, whatever the search found and whatever Heur the
// root had; the move preparation's changes to Heur (SH_KEYFIELD among them) do not stay either.
TEST(FindForcedMateGating, QuickMateSearchRestoresBoardAndMarkOnCorpusRoots)
{
    const u32 heurs[] = {0, SH_FINDFORCEDMATE, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE};
    for (const TMateCase& c : kCorpusMates) {
        for (int i = 0; i < 6; ++i) {
            const u8 mark = (u8)(i & 1);
            TSearchProblem p;
            if (!SetUpGate(p, c.Fen, c.N, heurs[i / 2], mark)) continue;
            const TChessboard before = p.Root();
            // Mates in two are searched through to their last White move (the nodes just above the
            // end included); the longer ones to the move preparation of the root.
            const u16 depth = c.N <= 2 ? 1 : 0;
            FindQuickMateWithSurroundedKing(p.Root(), depth, true);
            EXPECT_EQ(0, std::memcmp(&before, &p.Root(), sizeof before)) << c.Fen << " heur " << heurs[i / 2] << ": board changed";
            EXPECT_EQ(mark, p.State().KingZoneMark) << c.Fen << " heur " << heurs[i / 2];
        }
    }
}

// With one move fewer than the corpus mate needs there is no mate: the search must answer 0 with the
// mark set (a found mate would answer 1), at the top and in the inner calls.
TEST(FindForcedMateGating, QuickMateSearchFindsNoMateWhereThereIsNone)
{
    for (const TMateCase& c : kCorpusMates) {
        if (c.N < 3) continue;
        TSearchProblem p;
        if (!SetUpGate(p, c.Fen, c.N - 1, 0, 1)) continue;
        ASSERT_FALSE(DoesWhiteMateByExhaustivePlay(p.Root())) << c.Fen;
        EXPECT_EQ(0, FindQuickMateWithSurroundedKing(p.Root(), 1, true)) << c.Fen;
        EXPECT_EQ(0, FindQuickMateWithSurroundedKing(p.Root(), 1, false)) << c.Fen;
    }
}

// Every mate in two of the corpus, searched with the mark cleared and set: where the answers differ the
// answer came from a mate the search found (a mate in one and SH_KEYFIELD answer 1 either way), and plain
// play must confirm it.
TEST(FindForcedMateGating, QuickMateAnswerIsTheMarkOfAConfirmedMate)
{
    int found = 0;
    for (const TMateCase& c : kCorpusMates) {
        if (c.N != 2) continue;
        u8 answers[2] = {};
        for (const u8 mark : {u8{0}, u8{1}}) {
            TSearchProblem p;
            if (!SetUpGate(p, c.Fen, c.N, 0, mark)) continue;
            answers[mark] = FindQuickMateWithSurroundedKing(p.Root(), 1, true);
        }
        EXPECT_LE(answers[0], answers[1]) << c.Fen;
        if (answers[0] == answers[1]) continue;
        ++found;
        TSearchProblem p;
        if (SetUpGate(p, c.Fen, c.N, 0, 0)) EXPECT_TRUE(DoesWhiteMateByExhaustivePlay(p.Root())) << c.Fen;
    }
    EXPECT_GT(found, 0) << "the search found no corpus mate in two at all";
}

struct TQuickMateCase {
    const char* Fen;
    int N;
    u16 Depth;
    bool TopLevel;
    u8 Mark;
    u8 Answer;
    const char* What;
};

const TQuickMateCase kQuickMateCases[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1, 0, true, 0, 1, "a mate in one answers 1 before the mark is read"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1, 0, false, 0, 1, "an inner call finds it by its deepening"},
    {"6k1/5ppp/8/8/8/8/8/2B3K1 w - -", 1, 0, true, 1, 0, "no mate in one at depth 0: 0, whatever the mark"},
    {"7k/8/5K2/8/8/8/8/1R6 w - -", 2, 0, false, 0, 1, "inner call: a mate in two found by the deepening"},
    {"7k/8/5K2/8/8/8/8/1R6 w - -", 2, 0, true, 1, 0, "top call at depth 0 does not search the mate in two"},
    {"7k/8/5K2/8/8/8/8/1R6 w - -", 2, 1, true, 1, 1, "top call at depth 1: the mate in two answers with the mark"},
    {"7k/8/5K2/8/8/8/8/1R6 w - -", 2, 1, true, 0, 0, "the same with the mark cleared"},
    {"k7/8/1K6/8/8/8/8/8 w - -", 2, 1, true, 1, 0, "a lone king does not mate"},
};

TEST(FindForcedMateGating, QuickMateTable)
{
    for (const TQuickMateCase& c : kQuickMateCases) {
        TSearchProblem p;
        if (!SetUpGate(p, c.Fen, c.N, 0, c.Mark)) continue;
        const TChessboard before = p.Root();
        EXPECT_EQ(c.Answer, FindQuickMateWithSurroundedKing(p.Root(), c.Depth, c.TopLevel)) << c.What;
        EXPECT_EQ(0, std::memcmp(&before, &p.Root(), sizeof before)) << c.What << ": board changed";
        EXPECT_EQ(c.Mark, p.State().KingZoneMark) << c.What;
    }
}

// Far from the leaves (21 plies and more) the move preparation judges at the root whether the black king is
// surrounded (fewer than two free fields with the king lifted, two or more white officers), and a mate the
// quick search finds answers with that judgement, whatever the mark was before; the mark then comes back.
TEST(FindForcedMateGating, QuickMateAnswersWithThePreparationsJudgementOfTheKing)
{
    const struct {
        const char* Fen;
        u8 Mark;    // before the search
        u8 Answer;
        const char* What;
    } cases[] = {
        {"7k/R7/5K2/8/8/8/8/2B5 w - -", 0, 1, "the king with one free field against rook and bishop"},
        {"7k/8/5K2/8/8/8/8/1R4B1 w - -", 1, 0, "the king with two free fields"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        if (!SetUpGate(p, c.Fen, 11, SH_FINDFORCEDMATE, c.Mark)) continue;
        EXPECT_EQ(c.Answer, FindQuickMateWithSurroundedKing(p.Root(), 2, true)) << c.What;
        EXPECT_EQ(c.Mark, p.State().KingZoneMark) << c.What;
        // Both answers follow a mate in two.
        TSearchProblem exact;
        std::string error;
        ASSERT_TRUE(exact.SetUp(c.Fen, 2, error)) << error;
        EXPECT_TRUE(DoesWhiteMateByExhaustivePlay(exact.Root())) << c.What;
    }
}

struct THemmedCase {
    const char* Fen;
    const char* Rook;  // "-": no single rook asked
    bool RookHemmed;
    bool Hemmed;
    const char* What;
};

const THemmedCase kHemmedCases[] = {
    {"rn2k3/8/8/3q4/8/8/8/4K3 b - -", "a8", true, true, "one way out beside its knight, only two heavy figures"},
    {"r3k3/8/8/3q4/8/8/8/4K3 b - -", "a8", false, false, "no officer beside the rook"},
    {"r3k3/1n6/8/3q4/8/8/8/4K3 b - -", "a8", false, false, "an officer beside, but two ways out"},
    {"rn2k3/8/8/3q4/8/8/7r/4K3 b - -", "a8", false, false, "three heavy figures, the other two free"},
    {"rn2k3/1q6/8/8/8/8/7r/4K3 b - -", "a8", true, true, "three heavy figures, the queen beside the rook"},
    {"rn2k3/8/8/3q4/8/r7/7r/4K3 b - -", "a8", false, false, "three free others"},
    {"rn2k3/r7/8/3q4/8/8/8/4K3 b - -", "-", false, false, "the a7 rook blocks the a8 rook's only way, and has two of its own"},
    {"8/8/8/8/8/8/8/k3K3 b - -", "-", false, false, "no black rook or queen"},
    {"qn2k3/np6/8/8/8/8/8/4K3 b - -", "-", false, false, "a queen with no way out is not hemmed in by the one-way rule"},
};

TEST(FindForcedMateGating, HemmedInTable)
{
    for (const THemmedCase& c : kHemmedCases) {
        TFenBoard b(c.Fen, 8);
        const TChessboard before = *b;
        if (std::strcmp(c.Rook, "-") != 0) {
            EXPECT_EQ(c.RookHemmed, IsBlackRookHemmedIn(*b, Sq(c.Rook))) << c.What;
        }
        EXPECT_EQ(c.Hemmed, HasHemmedInBlackHeavyFigure(*b)) << c.What;
        EXPECT_EQ(0, std::memcmp(&before, &*b, sizeof before)) << c.What << ": board changed";
    }
}

struct TConfinedCase {
    const char* Fen;
    i16 White;
    i16 Black;
    u8 Free;
    bool Attackable;
    const char* What;
};

const TConfinedCase kConfinedCases[] = {
    {"8/8/8/3k4/8/8/8/K7 w - -", 0, 0, 1, true, "one free field, nothing in play, equal material"},
    {"3k4/8/8/8/8/8/8/K7 w - -", 0, 0, 1, false, "a king on the edge"},
    {"8/8/8/3k4/8/8/8/K7 w - -", 4, 3, 1, false, "more White material"},
    {"8/8/8/3k4/8/8/8/K7 w - -", 0, 0, 4, false, "four free fields"},
    {"8/8/8/3k4/8/8/8/KRBN4 w - -", 11, 11, 1, false, "three white officers in play"},
    {"8/8/8/3k4/1p6/1Pp5/2P5/N1RBK3 w - -", 11, 11, 1, true, "the knight shut in behind blocked pawns leaves two in play"},
    {"8/8/8/3k4/8/8/8/K1R5 w - -", 5, 5, 2, false, "two free fields, one officer, kings far apart"},
    {"8/8/8/3k4/8/3K4/8/3R4 w - -", 5, 5, 2, true, "two free fields, one officer, kings two apart"},
    {"8/8/8/3k4/8/8/8/KRR5 w - -", 10, 10, 3, true, "three free fields and two officers"},
};

TEST(FindForcedMateGating, ConfinedKingTable)
{
    for (const TConfinedCase& c : kConfinedCases) {
        TFenBoard b(c.Fen, 9);
        EXPECT_EQ(c.Attackable, IsConfinedBlackKingAttackable(*b, c.White, c.Black, c.Free)) << c.What;
    }
}

} // namespace

namespace {

// A crowded mate in thirteen of the long-mate collection, on which the choice asks the quick mate with the
// surrounded king before the first pass: it answers 0 (no quick mate) within a generous limit, where an
// unbounded search ran for a quarter of an hour without an answer and the solve never started.
TEST(FindForcedMateGating, QuickMateAnswersOnACrowdedLongMate)
{
    TSearchProblem p;
    if (!SetUpGate(p, "7K/3R2p1/1p2p3/b1kP1p1n/B2p1B2/3P2P1/b1N3n1/r7 w - - 0 1", 13, SH_FINDFORCEDMATE, 0)) return;
    const TChessboard before = p.Root();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, FindQuickMateWithSurroundedKing(p.Root(), 5, true));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 60.0) << "the quick mate took " << seconds << " s";
    EXPECT_EQ(0, std::memcmp(&before, &p.Root(), sizeof before)) << "board changed";
}

} // namespace
