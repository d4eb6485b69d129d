// The checker scans, the black king's region and the sweeping rook's in-place capture analysis on
// seeded random positions, against plain models built from the figures' geometry alone.
#include <cstring>

#include "core/PlyStack.h"
#include "search/boardmeasures/CheckerQueries.h"
#include "search/kingwalks/KingRegion.h"
#include "search/probes/SweepingRookLookAheads.h"
#include "search/trialsearches/SweepingRookPlan.h"
#include "search/shortsearches/PassProbes.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

bool AttackedBy(const u8* f, bool white, int target)
{
    for (int s = 0; s < 64; ++s)
        if (f[s] != EMPTY && IsWhiteFigure(f[s]) == white && GeometricallyAttacks(f, s, target)) return true;
    return false;
}

// A scan's checker must be a figure of the checking side that reaches the king; none only without check.
TEST(SampledPredicates, CheckerScansNameARealChecker)
{
    int checks = 0;
    for (int men : {4, 8, 12}) {
        TPositionSampler sampler(5133 + men, men);
        for (int round = 0; round < 2000; ++round) {
            for (bool whiteToMove : {true, false}) {
                const TChessboard b = PlainBoard(sampler.NextFen(whiteToMove));
                const int king = whiteToMove ? b.WhiteKingSquare() : b.BlackKingSquare();
                const u8 checker = whiteToMove ? FindBlackCheckerByScan(b) : FindWhiteCheckerByScan(b);
                const bool inCheck = AttackedBy(b.Fields, !whiteToMove, king);
                checks += inCheck;
                ASSERT_EQ(checker != NoSquare, inCheck) << FieldsText(b);
                if (inCheck) {
                    ASSERT_TRUE(IsWhiteFigure(b.Fields[checker]) == !whiteToMove && GeometricallyAttacks(b.Fields, checker, king)) << FieldsText(b);
                }
            }
        }
    }
    EXPECT_GT(checks, 100);
}

// The region as a plain breadth-first walk over squares without black figures that no white figure
// reaches with the black king lifted.
TEST(SampledPredicates, BlackKingRegionAgreesWithAPlainWalk)
{
    for (int men : {3, 6, 10}) {
        TPositionSampler sampler(5145 + men, men);
        for (int round = 0; round < 1500; ++round) {
            const TChessboard b = PlainBoard(sampler.NextFen(false));
            u8 f[64];
            std::memcpy(f, b.Fields, 64);
            const int k = b.BlackKingSquare();
            f[k] = EMPTY;
            std::set<int> expected;
            if (!AttackedBy(b.Fields, true, k)) expected.insert(k);
            std::vector<int> frontier{k};
            std::set<int> seen{k};
            while (!frontier.empty()) {
                std::vector<int> next;
                for (int s : frontier)
                    for (int df = -1; df <= 1; ++df)
                        for (int dr = -1; dr <= 1; ++dr) {
                            const int x = SquareFile(s) + df, y = SquareRank(s) + dr;
                            if (!IsOnBoard(x, y)) continue;
                            const int t = MakeSquare(x, y);
                            if (t == k || IsBlackFigure(f[t]) || expected.count(t) || AttackedBy(f, true, t)) continue;
                            expected.insert(t);
                            next.push_back(t);
                        }
                frontier = next;
            }
            TFieldList<64> list;
            CollectBlackKingReachableFields(b, list);
            ASSERT_EQ(Squares(list.Fields, list.Count), expected) << FieldsText(b);
        }
    }
}

// The capture analysis swaps rook and pawn on the board itself: whatever it finds, the squares and
// counters are as they were, and the mate threat after a black pass agrees with the plain threat test.
TEST(SampledPredicates, SweepingRookAnalysisLeavesTheBoard)
{
    int rooks = 0;
    TPositionSampler sampler(5121, 10);
    for (int round = 0; round < 400; ++round) {
        const bool whiteToMove = round % 2 == 0;
        auto position = Position(sampler.NextFen(whiteToMove, false), whiteToMove ? 7 : 8);
        TChessboard& b = position->Root();
        const TChessboard before = b;
        if (b.WhiteRooks) ++rooks;
        if (whiteToMove) FindSweepingRookPawnTarget(b);
        for (int s = 0; s < 56; ++s)
            if (b.Fields[s] == WROOK) GetSweepingRookPawnAboveField(b, (u8)s);
        ASSERT_EQ(0, std::memcmp(before.Fields, b.Fields, 64)) << FieldsText(before);
        ASSERT_EQ(0, std::memcmp(before.FigureCounts(), b.FigureCounts(), 10)) << FieldsText(before);
        if (!whiteToMove && b.BlackKingChecker < 0) {
            ASSERT_EQ(HasWhiteMateInOneAfterBlackPass(b), TestMateThreatAfterBlackPass(b)) << FieldsText(b);
        }
    }
    EXPECT_GT(rooks, 50);
}

}  // namespace
