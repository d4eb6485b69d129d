// The choice of the custom FindForcedMate relaxation settings by a table of hand positions at the
// rules' edges (the mating net on the edge and Black's promotions against a nearly stalemated king),
// and the board and the rest of the search state left as they were on every corpus root.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "core/SpecialHeuristicNames.h"
#include "search/forcedmaterequest/FFMCustomRelaxation.h"
#include "search/boardmeasures/BoardScans.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/FenPositions.h"

namespace {

// Checks SetFFMCustomRelaxation, which reads the root board, its Heur bits and two numbers in the
// search state and answers through CustomThreatLevel and FFMCustomRelaxationSteps. The table test
// writes those inputs by hand, calls the function once for each row and compares both answers. A
// smaller test pins the rank limit of the black pawn count. The corpus test switches on all four
// rule bits below and compares raw bytes before and after the call, so a stray write to the board
// or the search state shows up.
constexpr u32 Edge = SH_KEEPKINGONTHEEDGE;
constexpr u32 PromotedQueen = SH_DONTLETPROMOTEDQUEENMOVE;
constexpr u32 PromotedFigure = SH_DONTLETPROMOTEDFIGUREMOVE;
constexpr u32 QueenCheck = SH_DONTLETBLACKQUEENCHECKTWICE;

struct TCustomCase {
    const char* Fen;
    u32 Heur;
    // Start value for FFMRelaxationCount; the expected CustomSteps is this number or, in the
    // raised rows, 3.
    u8 RelaxationSteps;
    // Written straight into ChoiceBlackMaterial, so it need not agree with the figures in Fen:
    // rows with the same board and rules differ just by 24 or 25 here.
    u16 BlackMaterial;
    // Expected CustomThreatLevel, 1 when either pattern applies; where it is 0, CustomSteps is 0
    // too.
    u8 Custom;
    u8 CustomSteps;
    const char* What;
};

// Most rows change one condition of a matching row, so a failure points at that condition. In the
// edge group, a promoted-figure rule with material 25 and three low black pawns lifts 2 steps to
// 3, while 4 stays 4: the lift is a minimum, not an addition. Material 24 or two pawns leave 2.
// The promotion group needs the queen-check rule and a promoted-figure rule together, and its
// matching rows hand the start value through, 2 as 2 and 3 as 3.
const TCustomCase kCases[] = {
    // The mating net on the edge.
    {"4k3/8/4K3/8/8/8/8/3Q4 w - -", Edge, 2, 0, 1, 2, "queen and king against the king on the edge"},
    {"4k3/8/4K3/8/8/p7/pp6/3Q4 w - -", Edge | PromotedQueen, 2, 25, 1, 3, "promoted-figure rule, material 25, three pawns"},
    {"4k3/8/4K3/8/8/p7/pp6/3Q4 w - -", Edge | PromotedFigure, 2, 25, 1, 3, "the other promoted-figure rule"},
    {"4k3/8/4K3/8/8/p7/pp6/3Q4 w - -", Edge | PromotedQueen, 2, 24, 1, 2, "material 24 keeps the steps"},
    {"4k3/8/4K3/8/8/p7/pp6/3Q4 w - -", Edge, 2, 25, 1, 2, "no promoted-figure rule keeps the steps"},
    {"4k3/8/4K3/8/8/8/pp6/3Q4 w - -", Edge | PromotedQueen, 2, 25, 1, 2, "two pawns keep the steps"},
    {"4k3/8/4K3/8/8/p7/pp6/3Q4 w - -", Edge | PromotedQueen, 4, 25, 1, 4, "four steps already: kept"},
    {"4k3/8/8/8/4K3/8/8/3Q4 w - -", Edge, 2, 0, 0, 0, "kings four apart"},
    {"4k3/8/4K3/8/8/8/8/1RBQ4 w - -", Edge, 2, 0, 0, 0, "three white officers"},
    {"8/4k3/8/4K3/8/8/8/3Q4 w - -", Edge, 2, 0, 0, 0, "the king off the edge"},
    {"4k3/8/4K3/8/8/8/8/3Q4 w - -", 0, 2, 0, 0, 0, "without the edge rule"},
    // Black's promotions against a nearly stalemated king.
    {"6bk/6pp/8/8/4K3/8/ppp5/8 w - -", QueenCheck | PromotedQueen, 2, 0, 1, 2, "three pawns on the second rank, king boxed in"},
    {"6bk/6pp/8/8/4K3/8/ppp5/8 w - -", QueenCheck, 2, 0, 0, 0, "no promoted-figure rule"},
    {"6bk/6pp/8/8/4K3/8/ppp5/8 w - -", PromotedQueen, 2, 0, 0, 0, "no queen-check rule"},
    {"6bk/6pp/8/8/4K3/p7/pp6/8 w - -", QueenCheck | PromotedQueen, 2, 0, 0, 0, "only two pawns on the second rank"},
    {"6bk/3P2pp/8/8/4K3/8/ppp5/8 w - -", QueenCheck | PromotedQueen, 2, 0, 0, 0, "White promotes on an empty free field"},
    {"3r3k/3P2pp/8/8/4K3/8/ppp5/8 w - -", QueenCheck | PromotedQueen, 2, 0, 1, 2, "the pawn is blocked"},
    {"6rk/3P2pp/8/8/4K3/8/ppp5/8 w - -", QueenCheck | PromotedQueen, 2, 0, 1, 2, "the promotion field is covered by a rook"},
    {"2r4k/3P2pp/8/8/4K3/8/ppp5/8 w - -", QueenCheck | PromotedQueen, 2, 0, 0, 0, "the pawn takes a free rook and promotes"},
    {"7k/7p/8/8/4K3/8/ppp5/8 w - -", QueenCheck | PromotedQueen, 2, 0, 0, 0, "two free fields of the black king"},
    {"6bk/6pp/8/K7/8/8/ppp2nPP/6NQ w - -", QueenCheck | PromotedQueen, 2, 0, 1, 2, "an attacked queen without a move"},
    {"6bk/6pp/8/K7/8/8/ppp2nP1/6NQ w - -", QueenCheck | PromotedQueen, 2, 0, 0, 0, "an attacked queen with a safe move"},
    {"6bk/6pp/8/K7/8/8/ppp3PP/6NQ w - -", QueenCheck | PromotedQueen, 2, 0, 0, 0, "an unattacked queen"},
    {"6bk/6pp/8/K7/3Q4/8/ppp2nPP/6NQ w - -", QueenCheck | PromotedQueen, 2, 0, 0, 0, "two queens"},
    {"6bk/6pp/8/8/4K3/8/ppp5/8 b - -", QueenCheck | PromotedQueen, 3, 0, 1, 3, "Black to move, White without pawns"},
};

TEST(FFMCustomRelaxation, Table)
{
    for (const TCustomCase& c : kCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 5, error)) << c.Fen << ": " << error;
        TChessboard& b = p.Root();
        b.Heur = c.Heur;
        TSearchStateData& d = p.State();
        // Both answers start at 0, so a non-zero result must come from the call below.
        d.CustomThreatLevel = 0;
        d.FFMCustomRelaxationSteps = 0;
        d.FFMRelaxationCount = c.RelaxationSteps;
        d.ChoiceBlackMaterial = c.BlackMaterial;
        // Copied after Heur is set; an earlier copy would differ from the board by the test's own
        // write.
        const TChessboard before = b;
        SetFFMCustomRelaxation(b);
        EXPECT_EQ(c.Custom, d.CustomThreatLevel) << c.What;
        EXPECT_EQ(c.CustomSteps, d.FFMCustomRelaxationSteps) << c.What;
        EXPECT_EQ(0, std::memcmp(&before, &b, sizeof before)) << c.What << ": board changed";
    }
}

TEST(FFMCustomRelaxation, CountsBlackPawnsFromTheSecondRank)
{
    // Black pawns stand on a7, b6, c3 and d2. The second argument is the highest rank counted,
    // numbered from 0: limit 1 finds d2, limit 2 adds c3, and limit 6 reaches b6 and a7 as well.
    TFenBoard b("4k3/p7/1p6/8/8/2p5/3p4/4K3 w - -", 9);
    EXPECT_EQ(0, CountBlackPawnsOnLowRanks(b->Fields, 0));
    EXPECT_EQ(1, CountBlackPawnsOnLowRanks(b->Fields, 1));
    EXPECT_EQ(2, CountBlackPawnsOnLowRanks(b->Fields, 2));
    EXPECT_EQ(4, CountBlackPawnsOnLowRanks(b->Fields, 6));
}

// With every rule the test reads in force, each corpus root (both sides to move) keeps its board and
// every search-state byte but the two settings.
TEST(FFMCustomRelaxation, TouchesOnlyTheTwoSettingsOnCorpusRoots)
{
    for (const TMateCase& c : kCorpusMates) {
        for (const bool blackToMove : {false, true}) {
            std::string fen = c.Fen;
            const size_t side = fen.find(" w ");
            // Both strings are three characters long, so the rest of the position text keeps its
            // place.
            if (blackToMove && side != std::string::npos) fen.replace(side, 3, " b ");
            TSearchProblem p;
            std::string error;
            if (!p.SetUp(fen, c.N, error)) continue;  // a side to move the position does not allow
            TChessboard& b = p.Root();
            b.Heur = Edge | PromotedQueen | PromotedFigure | QueenCheck;
            // One step with material 30 lets the raise show: the count stays 1 or becomes 3, the
            // two values accepted below.
            p.State().FFMRelaxationCount = 1;
            p.State().ChoiceBlackMaterial = 30;
            const TChessboard before = b;
            alignas(TSearchStateData) unsigned char state[sizeof(TSearchStateData)];
            // The snapshot must follow the two writes above, or they would count as changes made
            // by the call.
            std::memcpy(state, static_cast<const void*>(&p.State()), sizeof state);
            SetFFMCustomRelaxation(b);
            EXPECT_EQ(0, std::memcmp(&before, &b, sizeof before)) << fen << ": board changed";
            TSearchStateData& d = p.State();
            // Read before the restore below overwrites both fields.
            const u8 custom = d.CustomThreatLevel, steps = d.FFMCustomRelaxationSteps;
            EXPECT_TRUE(custom == 0 || steps == 1 || steps == 3) << fen;
            // Putting the old bytes of the two permitted fields back lets one comparison cover the
            // whole record; any difference left lies outside them.
            std::memcpy(&d.CustomThreatLevel, state + offsetof(TSearchStateData, CustomThreatLevel), 1);
            std::memcpy(&d.FFMCustomRelaxationSteps, state + offsetof(TSearchStateData, FFMCustomRelaxationSteps), 1);
            EXPECT_EQ(0, std::memcmp(state, static_cast<const void*>(&d), sizeof state)) << fen << ": other search state changed";
        }
    }
}

} // namespace
