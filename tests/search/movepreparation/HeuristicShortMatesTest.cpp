// The short mate questions with the heuristics-testing reply filter, against the exact search on a seeded
// set of legal positions: without heuristics (or in the last pass) they answer exactly what the exact
// search answers, and whatever they wrote to the register's own table is re-checked by a fresh exact
// search; under heuristics before the last pass nothing of theirs enters the own table. Also the
// conditions of their register use and the depth probes of the target-line searches.
#include <algorithm>
#include <cstring>
#include <random>

#include "core/Fen.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/quickmates/HeuristicShortMates.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/search/SeededMatePositions.h"
#include "tests/support/PlacementText.h"
#include "tests/support/RegisterAudit.h"

namespace {

TEST(HeuristicShortMates, ExactWithoutHeuristicsOrInTheLastPass)
{
    int mates = 0, failures = 0;
    std::string error;
    const std::vector<std::string> fens = SeededPositions(3170, 120);
    for (size_t i = 0; i < fens.size(); ++i) {
        const std::string& fen = fens[i];
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp(fen, kProblemMoves, error)) << error;
        EnableRegister(p);
        const bool three = HasWhiteMateInThreeWithHeuristics(ShortCopy(p, 5));
        EXPECT_EQ(three, ExactSearchMates(fen, 5)) << fen << ": mate in three";
        ++(three ? mates : failures);
        EXPECT_EQ(HasWhiteMateInThreeWithHeuristics(ShortCopy(p, 5)), three) << fen << ": asked again, from the register";
        // The last pass tests no heuristic in the filter, whatever the board's heuristics.
        TChessboard& last = ShortCopy(p, 5);
        last.Heur = SH_KEEPKINGONTHEEDGE;
        last.Pass = 2;
        EXPECT_EQ(HasWhiteMateInThreeWithHeuristics(last), three) << fen << ": last pass";
        if (i % 4 == 0) {
            const bool four = HasWhiteMateInFourWithHeuristics(ShortCopy(p, 7));
            EXPECT_EQ(four, ExactSearchMates(fen, 7)) << fen << ": mate in four";
            if (three) {
                EXPECT_TRUE(four) << fen;
            }
        }
        const TRegisterAuditReport audit = AuditTemporaryRegister(*p.Problem.TemporaryRegister, 7);
        EXPECT_TRUE(audit.Wrong.empty()) << fen << "\n" << DescribeFindings(audit);
    }
    // The set tests both answers.
    EXPECT_GT(mates, 10);
    EXPECT_GT(failures, 10);
}

TEST(HeuristicShortMates, HeuristicResultsStayOutOfTheOwnTable)
{
    std::string error;
    int noMates = 0, doubtful = 0;
    for (const std::string& fen : SeededPositions(3171, 60)) {
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp(fen, kProblemMoves, error)) << error;
        EnableRegister(p);
        TChessboard& copy = ShortCopy(p, 5);
        copy.Heur = SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK;
        copy.HeurParams = 3;
        copy.Pass = 0;
        const TChessboard before = copy;
        const bool mate = HasWhiteMateInThreeWithHeuristics(copy);
        EXPECT_EQ(std::memcmp(&copy, &before, sizeof copy), 0) << fen << ": the board is left as it was";
        // Only the search's own answer can key this position at 5 plies: never in the own table.
        EXPECT_EQ(p.Problem.TemporaryRegister->Find(5, copy, 0, 0), TR_NO_ANSWER) << fen;
        if (!mate) ++noMates;
        if (!mate && p.Problem.TemporaryRegister->Find(5, copy, copy.Heur, copy.HeurParams) == TR_DOUBTFUL) ++doubtful;
        const TRegisterAuditReport audit = AuditTemporaryRegister(*p.Problem.TemporaryRegister, 5);
        EXPECT_TRUE(audit.Wrong.empty()) << fen << "\n" << DescribeFindings(audit);
    }
    // The no-mates went to the heuristics' sub-register.
    EXPECT_GT(noMates, 5);
    EXPECT_GT(doubtful, 0);
}

TEST(HeuristicShortMates, ClampedMateInTwoRunsOnACopyCutToThreePlies)
{
    struct TCase {
        const char* Fen;
        bool Mate;
    } cases[] = {
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", false},
    };
    std::string error;
    for (const TCase& c : cases)
        for (u16 plies : {5, 7, 9}) {
            TSearchProblem p;
            ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
            TChessboard& board = ShortCopy(p, plies);
            const TChessboard before = board;
            EXPECT_EQ(HasWhiteMateInTwoClamped(board), c.Mate) << c.Fen << " at " << plies << " plies";
            EXPECT_EQ(std::memcmp(&board, &before, sizeof board), 0) << c.Fen << ": the board is left as it was";
            // The question ran on a copy of 3 plies beside the board, whatever the plies left above 3.
            const TChessboard& copy = *board.PlyStack->ChildSlot(plies);
            EXPECT_EQ(copy.PliesLeft, 3) << c.Fen << " at " << plies << " plies";
            EXPECT_EQ(copy.Parent, board.Parent) << c.Fen << " at " << plies << " plies";
        }
}

TEST(HeuristicShortMates, RegisterUseConditions)
{
    // A mate in two for a root of 9 plies: neither looked up nor stored.
    std::string error;
    TSearchProblem shortRoot;
    ASSERT_TRUE(shortRoot.SetUp("1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", 5, error)) << error;
    EnableRegister(shortRoot);
    EXPECT_TRUE(HasWhiteMateInThreeWithHeuristics(ShortCopy(shortRoot, 5)));
    EXPECT_EQ(shortRoot.Problem.TemporaryRegister->GetElementsCount(), 0u);

    TSearchProblem p;
    ASSERT_TRUE(p.SetUp("1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", kProblemMoves, error)) << error;
    EnableRegister(p);
    // A cancelled search keeps its answer to itself.
    p.State().CancelCount.store(1);
    EXPECT_TRUE(HasWhiteMateInThreeWithHeuristics(ShortCopy(p, 5)));
    EXPECT_EQ(p.Problem.TemporaryRegister->GetElementsCount(), 0u);
    p.State().CancelCount.store(0);
    EXPECT_TRUE(HasWhiteMateInThreeWithHeuristics(ShortCopy(p, 5)));
    EXPECT_EQ(p.Problem.TemporaryRegister->Find(5, ShortCopy(p, 5), 0, 0), TR_MATE);
    // A no-mate entry of the heuristics' sub-register is trusted before the last pass only.
    TSearchProblem q;
    ASSERT_TRUE(q.SetUp("1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", kProblemMoves, error)) << error;
    EnableRegister(q);
    TChessboard& copy = ShortCopy(q, 5);
    copy.Heur = SH_KEEPKINGONTHEEDGE;
    q.Problem.TemporaryRegister->Add(5, copy, copy.Heur, copy.HeurParams);
    copy.Pass = 1;
    EXPECT_FALSE(HasWhiteMateInThreeWithHeuristics(copy)) << "the doubtful entry answers";
    copy.Pass = 2;
    EXPECT_TRUE(HasWhiteMateInThreeWithHeuristics(copy)) << "the last pass searches";
}

TEST(HeuristicShortMates, AllBlackRepliesAllowMateInThree)
{
    struct TCase {
        const char* Fen;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", true, "stalemate: Black has no move at all"},
        {"k7/8/1K6/8/8/8/8/7Q b - - 0 1", true, "every king move leaves a quick mate"},
        {"k7/8/8/8/8/8/8/K6R b - - 0 1", false, "the lone rook needs longer"},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
        EXPECT_EQ(DoAllBlackRepliesAllowMateInThree(p.Root()), c.Expected) << c.Why;
    }
}

// Every "all replies allow a mate" (no heuristics) is checked reply by reply with the exact search.
TEST(HeuristicShortMates, AllRepliesAllowMateAgainstTheExactSearch)
{
    int confirmed = 0;
    std::string error;
    for (std::string fen : SeededPositions(3172, 150)) {
        fen.replace(fen.find(" w "), 3, " b ");
        TSearchProblem p;
        if (!p.SetUp(fen, kProblemMoves, error)) continue;
        EnableRegister(p);
        TChessboard& root = p.Root();
        if (!DoAllBlackRepliesAllowMateInThree(root)) continue;
        TMove replies[MaxMovesPerPosition];
        const u8 n = GenerateFullBlackMoveList(root, replies);
        for (int i = 0; i < n; ++i) {
            TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
            child = root;
            child.Parent = &root;
            TMove m = replies[i];
            if (!child.MakeBlackMoveForGUI(&m)) continue;
            const std::string after = GetFENString(child, true) + " w - - 0 1";
            EXPECT_TRUE(ExactSearchMates(after, 5)) << fen << " after " << LongAlgebraic(replies[i]);
        }
        ++confirmed;
    }
    EXPECT_GT(confirmed, 5);
}

// With a target square the drivers find a line at once, and hand back its first move: a legal move of the
// position, and the one the target search leaves in ShortWinMove.
TEST(TargetLineDepth, TheLineFoundStartsWithALegalMove)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("6k1/5ppp/8/8/8/8/8/1Q4K1 w - - 0 1", 4, error)) << error;
    p.State().TargetField = (i8)MakeSquare(1, 7);
    std::vector<std::string> legal;
    for (const TMove& m : p.LegalFirstMoves()) legal.push_back(MoveName(m));
    auto isLegal = [&](const TMove& m) { return std::find(legal.begin(), legal.end(), MoveName(m)) != legal.end(); };
    for (auto probe : {FindWhiteTargetLineDepth, FindWhiteTargetLineDepthWatchingBlackPawn, FindWhiteTargetLineDepthQueenAgainstRook}) {
        TMove move{};
        EXPECT_EQ(probe(p.Root(), &move), 1);
        EXPECT_TRUE(isLegal(move)) << MoveName(move);
        EXPECT_EQ(MoveName(move), MoveName(p.State().ShortWinMove));
    }
}

TEST(TargetLineDepth, NoTargetNoSearch)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", kProblemMoves, error)) << error;
    p.State().TargetField = -1;
    const TMove untouched{1, 2, 3, 4};
    for (auto probe : {FindWhiteTargetLineDepth, FindWhiteTargetLineDepthWatchingBlackPawn, FindWhiteTargetLineDepthQueenAgainstRook}) {
        TMove move = untouched;
        EXPECT_EQ(probe(p.Root(), &move), 0);
        EXPECT_EQ(std::memcmp(&move, &untouched, sizeof move), 0);
    }
}

}  // namespace
