// The mate-in-two probe of the candidate evaluators and the mate-or-safe-queen chain against plain
// exhaustive play on sampled positions, their register stores, and the heuristic-position map.
#include <string>

#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/CandidateEvaluatorProbes.h"
#include "search/shortsearches/MateOrSafeQueenChain.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/shortsearches/MateOrSafeQueen.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/FenPositions.h"
#include "tests/support/PlayAnswers.h"
#include "tests/support/PositionSampler.h"

namespace {

void EnableRegister(TSearchProblem& p)
{
    SetTemporaryRegisterBucketCount(p.Problem, 1u << 14);
    p.Problem.TemporaryRegister->SetMemoryBudget(16ull << 20);
}

// The root of a long problem asked as the evaluators ask: the position with 3 plies left.
TChessboard& AsMateInTwoQuestion(TSearchProblem& p)
{
    TChessboard& root = p.Root();
    root.PliesLeft = 3;
    return root;
}

// Every answer of the probe is that of plain exhaustive play; each answer is in the register afterwards,
// and a mate leaves a first move that mates in two.
TEST(CandidateProbes, MateInTwoAgainstExhaustivePlay)
{
    TPositionSampler sampler(4242, 10);
    int mates = 0, others = 0;
    for (int i = 0; i < 800; ++i) {
        const std::string fen = sampler.NextFen(true, false);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 6, error)) << error;
        EnableRegister(p);
        TChessboard& board = AsMateInTwoQuestion(p);
        const bool probe = FindAndRecordWhiteMateInTwo(board);
        auto plain = WithPlies(board, 3);
        const bool exact = DoesWhiteMateByExhaustivePlay(plain->Root());
        ASSERT_EQ(probe, exact) << fen;
        EXPECT_EQ(p.Problem.TemporaryRegister->Find(3, board, 0, 0), probe ? TR_MATE : TR_NO_MATE) << fen;
        if (probe) {
            ++mates;
            // The recorded first move mates in two by itself.
            TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
            child = board;
            child.Parent = &board;
            TMove first = p.State().MateInOneMove;
            ASSERT_TRUE(child.MakeWhiteMoveForGUI(&first)) << fen;
            EXPECT_TRUE(IsMatedByExhaustivePlay(child)) << fen << " " << MoveName(p.State().MateInOneMove);
        } else {
            ++others;
        }
    }
    EXPECT_GT(mates, 20);
    EXPECT_GT(others, 100);
}

// The answer is still given, but kept out of the register where it is no fact about the squares: a short
// problem, a special heuristic in force, the store veto.
TEST(CandidateProbes, MateInTwoStoresOnlyFacts)
{
    const char* mateFen = "1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1";
    struct TCase {
        int Moves;
        u32 Heur;
        u8 Veto;
        bool Stored;
    };
    const TCase cases[] = {{6, 0, 0, true}, {5, 0, 0, false}, {6, SH_DONTLETFIGUREUNBLOCK, 0, false}, {6, 0, 1, false}};
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(mateFen, c.Moves, error)) << error;
        EnableRegister(p);
        TChessboard& board = AsMateInTwoQuestion(p);
        board.Heur = c.Heur;
        p.State().RegisterStoreVeto = c.Veto;
        EXPECT_TRUE(FindAndRecordWhiteMateInTwo(board));
        EXPECT_EQ(p.Problem.TemporaryRegister->Find(3, board, 0, 0), c.Stored ? TR_MATE : TR_NO_ANSWER)
            << c.Moves << " moves, heur " << c.Heur << ", veto " << (int)c.Veto;
    }
}

// Without white pawns no queen can appear, so the chain is the question "mate in two" from its third
// level and "mate in three" from its second: its answers equal those of plain play.
TEST(CandidateProbes, MateOrSafeQueenChainAgainstExhaustivePlay)
{
    struct TRun {
        unsigned Seed;
        int MaxMen, Positions, Plies;
        bool (*Level)(TChessboard&);
        int MinMates;
    };
    const TRun runs[] = {{5151, 10, 2000, 3, &CanForceMateOrSafeQueenLevel3, 25}, {6262, 7, 800, 5, &CanForceMateOrSafeQueenLevel2, 8}};
    for (const TRun& run : runs) {
        TPositionSampler sampler(run.Seed, run.MaxMen);
        int mates = 0, compared = 0;
        for (int i = 0; i < run.Positions; ++i) {
            const std::string fen = sampler.NextFen(true, false);
            if (fen.substr(0, fen.find(' ')).find('P') != std::string::npos) continue;
            auto position = Position(fen, run.Plies);
            const bool chain = run.Level(position->Root());
            auto plain = WithPlies(position->Root(), run.Plies);
            ASSERT_EQ(chain, DoesWhiteMateByExhaustivePlay(plain->Root())) << fen << " in " << run.Plies << " plies";
            mates += chain;
            ++compared;
        }
        EXPECT_GT(compared, run.Positions / 4) << run.Plies;
        EXPECT_GE(mates, run.MinMates) << run.Plies;
    }
}

TEST(CandidateProbes, SafeQueenRules)
{
    struct TCase {
        const char* Fen;
        bool Level4;
        const char* Why;
    };
    const TCase cases[] = {
        {"8/P7/8/8/8/8/8/K5k1 w - - 0 1", true, "a queen far from the black king"},
        {"8/4KPk1/8/8/8/8/8/8 w - - 0 1", true, "next to the king, defended by White's king"},
        {"r7/4KPk1/8/8/8/8/8/8 w - - 0 1", false, "the rook a8 takes it"},
        {"8/5Pk1/8/4K3/8/8/8/8 w - - 0 1", false, "next to the king, undefended"},
        {"8/8/8/8/8/8/8/K5k1 w - - 0 1", false, "no pawn, no mate"},
    };
    for (const TCase& c : cases) {
        auto position = Position(c.Fen, 7);
        EXPECT_EQ(CanForceMateOrSafeQueenLevel4(position->Root()), c.Level4) << c.Why;
    }
    // An underpromotion is never a safe queen.
    auto rook = Position("8/P7/8/8/8/8/8/K5k1 w - - 0 1", 7);
    TChessboard& root = rook->Root();
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    child = root;
    child.Parent = &root;
    TMove underpromotion{Sq("a7"), Sq("a8"), FT_ROOK, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&underpromotion));
    EXPECT_FALSE(IsSafeQueenPromotion(child, TMove{Sq("a7"), Sq("a8"), FT_ROOK, 0}));

    // A mate in two is found by the chain only when the board has the plies for it.
    auto two = Position("1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", 3);
    EXPECT_TRUE(CanForceMateOrSafeQueenLevel3(two->Root()));
    EXPECT_TRUE(CanWhiteForceMateOrSafeQueenInFour(two->Root()));
    auto one = Position("1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", 1);
    EXPECT_FALSE(CanForceMateOrSafeQueenLevel3(one->Root()));

    // A move that stalemates Black is no success: king and queen against the king in the corner.
    auto stale = Position("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 3);
    TChessboard& s = stale->Root();
    auto plain = WithPlies(s, 3);
    EXPECT_EQ(CanForceMateOrSafeQueenLevel3(s), DoesWhiteMateByExhaustivePlay(plain->Root()));
}

u64 HeuristicKey(u32 heur, u32 heurParams) { return (u64)heur | ((u64)heurParams << 32); }

TEST(HeuristicPositionMap, RecordsAndCredits)
{
    TProblemContext problem;
    auto position = Position("1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", 5);
    auto other = Position("k7/8/K1R5/2p5/8/8/8/8 w - - 0 1", 5);
    const TChessboard& b = position->Root();
    const u32 heur = SH_DONTLETFIGUREUNBLOCK, params = 17;

    InsertHeuristicPosition(problem, 5, b, heur, params, 0);   // cost nothing: not recorded
    EXPECT_FALSE(LookupSolvedPositionInHeurMap(problem, 5, b, heur, params));
    InsertHeuristicPosition(problem, 5, b, heur, params, 40);
    InsertHeuristicPosition(problem, 5, b, heur, params, 25);  // the later solve wins
    InsertHeuristicPosition(problem, 5, b, 0, 0, 9);           // a plain result: another entry

    problem.NodeCounter = 0;
    problem.DefenceNodeCounter = 0;
    EXPECT_TRUE(LookupSolvedPositionInHeurMap(problem, 5, b, heur, params));
    EXPECT_EQ(problem.NodeCounter.load(), 25u);
    EXPECT_EQ(problem.DefenceNodeCounter.load(), 25u);
    EXPECT_TRUE(FindSolvedPositionInHeurMap(problem, 5, b, 0, 0));
    EXPECT_EQ(problem.NodeCounter.load(), 34u);
    EXPECT_EQ(problem.DefenceNodeCounter.load(), 25u);   // the mode-0 look-up credits the node counter only
    EXPECT_FALSE(LookupSolvedPositionInHeurMap(problem, 5, b, heur, params + 1));
    EXPECT_FALSE(LookupSolvedPositionInHeurMap(problem, 5, other->Root(), heur, params));

    ClearHeuristicPositions(problem);
    EXPECT_FALSE(LookupSolvedPositionInHeurMap(problem, 5, b, heur, params));
    // Both look-ups give a missing key an empty group.
    ASSERT_EQ(problem.HeuristicPositions.count(HeuristicKey(heur, params)), 1u);
    EXPECT_TRUE(problem.HeuristicPositions.at(HeuristicKey(heur, params)).empty());
    EXPECT_FALSE(FindSolvedPositionInHeurMap(problem, 5, b, 0, 0));
    ASSERT_EQ(problem.HeuristicPositions.count(0), 1u);
    EXPECT_TRUE(problem.HeuristicPositions.at(0).empty());
    EXPECT_EQ(problem.NodeCounter.load(), 34u);
    EXPECT_EQ(problem.DefenceNodeCounter.load(), 25u);
}

} // namespace
