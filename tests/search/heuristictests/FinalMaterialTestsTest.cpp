// The final material tests of the position test against endings solved without the engine: the verdict
// "White's material cannot mate in time" (2) never stands where a mate fits in the plies left, checked on
// every placement of king and rook against king (by retrograde analysis) and on seeded endings of minor
// figures against the bare king (by plain exhaustive play); and the self-blocked mates of a lone minor
// figure are never given up as impossible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/heuristictests/FinalMaterialTests.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/heuristictests/SpecialHeuristicTest.h"
#include "search/kingwalks/BlackKingZoneCounts.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/RandomPositions.h"
#include "tests/support/RookEndingOracle.h"

namespace {

// Puts the men on the root board (nothing else on it); false when the placement is not a position.
bool Place(TChessboard& b, std::initializer_list<std::pair<int, u8>> men, u16 plies)
{
    std::memset(b.Fields, EMPTY, 64);
    for (const auto& [sq, code] : men) {
        if (b.Fields[sq] != EMPTY) return false;
        b.Fields[sq] = code;
    }
    if (!b.RecomputeFromSquares(true)) return false;
    b.Parent = nullptr;
    b.PliesLeft = plies;
    // White to move: Black may not stand in check.
    return !(plies & 1) || b.BlackKingChecker < 0;
}

std::string FenOf(const TChessboard& b)
{
    char text[TChessboard::FenBufferSize];
    return b.WriteFENChars(text, true, 0);
}

TSearchProblem& SharedProblem()
{
    static TSearchProblem p;
    static bool ready = false;
    if (!ready) {
        std::string error;
        ready = p.SetUp("k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, error);
        EXPECT_TRUE(ready) << error;
    }
    return p;
}

// Every placement of king and rook against king, with White or Black to move and up to ten White moves
// left: no prune at all where the retrograde analysis finds a mate in time, and the verdict 2 where it is
// given stands on a proof that holds.
TEST(FinalMaterialTests, RookAgainstBareKingAgreesWithRetrogradeAnalysis)
{
    constexpr int kMaxMoves = 10;
    const TRookEndingOracle oracle(kMaxMoves);
    TChessboard& b = SharedProblem().Root();
    size_t provedPrunes = 0, heuristicPrunes = 0;
    for (int wk = 0; wk < 64; ++wk)
        for (int wr = 0; wr < 64; ++wr)
            for (int bk = 0; bk < 64; ++bk) {
                if (KingDistance(wk, bk) < 2) continue;
                for (int plies = 1; plies <= 2 * kMaxMoves; ++plies) {
                    if (!Place(b, {{wk, WKING}, {wr, WROOK}, {bk, BKING}}, (u16)plies)) continue;
                    const int k = (plies + 1) / 2;
                    const bool mates = (plies & 1) ? oracle.WhiteMatesWithin(wk, wr, bk, k) : oracle.BlackIsMatedWithin(wk, wr, bk, plies / 2);
                    for (const u32 heur : {0u, (u32)SH_KEYLINE}) {
                        b.Heur = heur;
                        const TSpecialHeuristicsVerdict v = CheckSpecialHeuristics<false>(b, nullptr);
                        if (v == SHV_PRUNE_MATERIAL) ++provedPrunes;
                        if (v == SHV_PRUNE) ++heuristicPrunes;
                        if (mates) ASSERT_LE(v, 0) << "K" << wk << " R" << wr << " k" << bk << " plies " << plies << " heur " << heur << ": verdict " << (int)v;
                    }
                    if (mates) ASSERT_FALSE(IsMateOutOfReachProved(b)) << "K" << wk << " R" << wr << " k" << bk << " plies " << plies;
                }
            }
    EXPECT_GT(provedPrunes, 100000u);
    (void)heuristicPrunes;
}

struct TMinorEnding {
    const char* Name;
    std::vector<u8> White;  // white figures besides the king
};

// Seeded placements of minor figures against the bare king, White or Black to move with one to four plies
// left: wherever the test answers 2, plain exhaustive play finds no mate; and it does answer 2 on some.
TEST(FinalMaterialTests, MinorFiguresAgainstBareKingNeverMateWhereTheTestSaysImpossible)
{
    const TMinorEnding endings[] = {
        {"KBK", {WBISHOP}}, {"KNK", {WKNIGHT}}, {"KBBK", {WBISHOP, WBISHOP}}, {"KBNK", {WBISHOP, WKNIGHT}}, {"KNNK", {WKNIGHT, WKNIGHT}},
    };
    TChessboard& b = SharedProblem().Root();
    for (const TMinorEnding& ending : endings) {
        std::mt19937 random(20261217u + (unsigned)ending.White.size() * 7u + (unsigned)ending.White[0]);
        size_t impossible = 0, checked = 0;
        for (int trial = 0; trial < 400; ++trial) {
            // The black king mostly near an edge and the kings mostly close, where mates are.
            const int bk = (int)(random() % 64);
            const int wk = MakeSquare(std::clamp(SquareFile(bk) + (int)(random() % 7) - 3, 0, 7), std::clamp(SquareRank(bk) + (int)(random() % 7) - 3, 0, 7));
            if (KingDistance(wk, bk) < 2) continue;
            std::vector<std::pair<int, u8>> men = {{wk, WKING}, {bk, BKING}};
            for (const u8 code : ending.White) men.push_back({(int)(random() % 64), code});
            const u16 plies = (u16)(1 + random() % 4);
            std::memset(b.Fields, EMPTY, 64);
            bool clash = false;
            for (const auto& [sq, code] : men) {
                if (b.Fields[sq] != EMPTY) clash = true;
                b.Fields[sq] = code;
            }
            if (clash || !b.RecomputeFromSquares(true)) continue;
            b.Parent = nullptr;
            b.PliesLeft = plies;
            b.Heur = trial % 2 ? (u32)SH_KEYLINE : 0u;  // with heuristics the rules run, without them only the proof
            if ((plies & 1) && b.BlackKingChecker >= 0) continue;
            const TSpecialHeuristicsVerdict v = CheckSpecialHeuristics<false>(b, nullptr);
            if (v != SHV_PRUNE_MATERIAL) continue;
            ++impossible;
            TChessboard copy = b;
            const bool mates = (plies & 1) ? DoesWhiteMateByExhaustivePlay(copy) : IsMatedByExhaustivePlay(copy);
            ++checked;
            EXPECT_FALSE(mates) << ending.Name << " " << FenOf(b) << " plies " << plies;
        }
        EXPECT_GT(impossible, 20u) << ending.Name;
        EXPECT_EQ(checked, impossible);
    }
}

// Positions where a mate fits in the plies left though White has a lone minor figure (the black men block
// their own king) or too little for a mate of the bare king: the verdict is never 2; where the material
// cannot mate a bare king at all, it is 2.
TEST(FinalMaterialTests, VerdictTwoOnlyWhereProved)
{
    struct TCase {
        const char* Fen;
        u16 Plies;
        bool MayBeImpossible;
    };
    const TCase cases[] = {
        // Smothered mates by a lone knight, the black officers next to their king.
        {"6rk/6nb/8/6N1/8/8/8/K7 w - - 0 1", 3, false},
        {"6rk/6nb/8/6N1/8/8/8/K7 w - - 0 1", 5, false},
        // The self-block by pawns, the white king guarding the last field.
        {"5K1k/6pp/8/6N1/8/8/8/8 w - - 0 1", 3, false},
        // A bishop mates a king walled in by its own men.
        {"6bk/7p/8/8/8/8/8/K1B5 w - - 0 1", 3, false},
        // A lone minor figure against the bare king never mates.
        {"7k/8/8/8/8/8/8/KB6 w - - 0 1", 5, true},
        {"7k/8/8/3N4/8/8/8/K7 w - - 0 1", 9, true},
        // A lone rook with the black king in the middle and two White moves: too far from the edge.
        {"8/8/8/3k4/8/8/8/K6R w - - 0 1", 3, true},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        TChessboard& b = p.Root();
        b.PliesLeft = c.Plies;
        // Without heuristics and with one whose own section does nothing here (the material rules then run
        // in full, the lone figure's rule among them).
        for (const u32 heur : {0u, (u32)SH_KEYLINE}) {
            b.Heur = heur;
            const TSpecialHeuristicsVerdict v = CheckSpecialHeuristics<false>(b, nullptr);
            if (c.MayBeImpossible) {
                EXPECT_EQ(v, SHV_PRUNE_MATERIAL) << c.Fen << " plies " << c.Plies << " heur " << heur;
            } else {
                EXPECT_NE(v, SHV_PRUNE_MATERIAL) << c.Fen << " plies " << c.Plies << " heur " << heur;
            }
        }
        if (!c.MayBeImpossible) {
            TChessboard copy = b;
            EXPECT_TRUE(DoesWhiteMateByExhaustivePlay(copy)) << c.Fen << " is meant to hold a mate";
        }
    }
}

// A lone minor figure against black figures that stand away from their king: under heuristics the figure is
// given up (the black figures are not next to the king, and the board's figure fields are tracked), as a
// heuristic's prune, not as the verdict 2; without heuristics nothing is pruned, since no proof holds.
// The lone queen's rule against a black queen, as a walk over the squares reads it: the first black queen
// from a1 on, the black king's free fields, the queen's distance and line to the king, and whether the black
// queen can be won. -13 for a prune, 0 for a keep.
int LoneQueenRuleReference(const TChessboard& b)
{
    if (b.PliesLeft == 0 || b.WhiteQueens != 1 || b.BlackQueens == 0) return 0;
    if (KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank) < 4) return 0;
    int queen = -1;
    for (int sq = 0; sq < 64 && queen < 0; ++sq)
        if (b.Fields[sq] == BQUEEN) queen = sq;
    if (queen < 0) return 0;
    const int n = FreeFieldsOfLiftedBlackKing(b);
    const int qf = SquareFile(queen), qr = SquareRank(queen);
    if (KingDistance(qf, qr, b.BlackKingFile, b.BlackKingRank) <= 1 ? n <= 2 : n < 4 || AreOnOneLine(qf, qr, b.BlackKingFile, b.BlackKingRank))
        return 0;
    return !HasBlackQueenNoSafeSquare(b, queen) && !IsFieldAttackedByWhite(b, qf, qr) ? -13 : 0;
}

// A lone white queen against black queens (one or two, with other black men or not) is kept or given up as
// the reference says, on random positions at several ply counts.
TEST(FinalMaterialTests, LoneQueenAgainstBlackQueenAnswersAsTheReference)
{
    std::mt19937 random(20270101);
    const char* materials[] = {"Qq", "Qqq", "Qqp", "Qqr", "Qqbn", "Qqqpp"};
    int pruned = 0, kept = 0;
    for (const char* men : materials)
        for (int plies = 1; plies <= 12; ++plies)
            for (int i = 0; i < 150; ++i) {
                TBenchPosition position;
                ASSERT_TRUE(SetUpRandomPosition(position, random, men, plies));
                TChessboard& b = position.Root();
                b.Heur = SH_KEYLINE;
                TSpecialHeuristicsTestContext c{b, nullptr};
                i32 reason = 0;
                const TSpecialHeuristicsVerdict verdict = TestFinalMaterial(c, reason);
                const int expected = LoneQueenRuleReference(b);
                ASSERT_EQ(verdict, expected ? SHV_PRUNE : SHV_KEEP) << FenOf(b) << " plies " << plies;
                if (expected) ASSERT_EQ(reason, expected) << FenOf(b);
                expected ? ++pruned : ++kept;
            }
    EXPECT_GT(pruned, 200);
    EXPECT_GT(kept, 1000);
}

TEST(FinalMaterialTests, LoneMinorFigureGivenUpUnderHeuristicsOnly)
{
    const char* fens[] = {
        "k7/8/8/8/8/8/6r1/K5N1 w - - 0 1",   // the black king in the corner: the boxed-in rule would not prune
        "8/8/8/3k4/8/8/6b1/K5N1 w - - 0 1",  // the black king in the middle
    };
    for (const char* fen : fens) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 3, error)) << error;
        TChessboard& b = p.Root();
        b.PliesLeft = 5;
        ASSERT_TRUE(b.FigureFieldsValid) << fen;
        b.Heur = SH_KEYLINE;
        p.State().LastPruneReason = 0;
        EXPECT_EQ(CheckSpecialHeuristics<true>(b, nullptr), SHV_PRUNE) << fen;
        EXPECT_EQ(p.State().LastPruneReason, -3) << fen;
        b.Heur = 0;
        EXPECT_EQ(CheckSpecialHeuristics<false>(b, nullptr), SHV_KEEP) << fen;
    }
}

} // namespace

namespace {

// Without heuristics the rules still decide where the position test prunes: only where a rule prunes and the
// proof holds, under the rule's own reason; a position no rule prunes is kept though its material cannot mate.
TEST(FinalMaterialTests, WithoutHeuristicsTheRulesPruneWhereTheProofHolds)
{
    const struct {
        const char* Fen;
        u16 Plies;
        TSpecialHeuristicsVerdict Expected;
        i32 Reason;
    } cases[] = {
        {"7k/8/8/8/8/8/8/KB6 w - - 0 1", 5, SHV_PRUNE_MATERIAL, -3},  // the lone figure's rule
        {"7k/8/8/8/8/8/8/KB6 w - - 0 1", 1, SHV_KEEP, 0},             // a king on the edge: no rule prunes
        {"8/8/8/3k4/8/8/8/K6R w - - 0 1", 3, SHV_PRUNE_MATERIAL, -2}, // the lone rook's rule
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        TChessboard& b = p.Root();
        b.PliesLeft = c.Plies;
        b.Heur = 0;
        p.State().LastPruneReason = 0;
        EXPECT_EQ(CheckSpecialHeuristics<true>(b, nullptr), c.Expected) << c.Fen << " plies " << c.Plies;
        EXPECT_EQ(p.State().LastPruneReason, c.Reason) << c.Fen << " plies " << c.Plies;
    }
}

} // namespace
