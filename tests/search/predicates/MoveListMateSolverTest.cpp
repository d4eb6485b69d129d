// The move-list mate solver against plain exhaustive play on seeded random positions, its solution tree,
// and what it leaves in the temporary register.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/SolutionTree.h"
#include "core/SpecialHeuristicNames.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/MoveListMateSolver.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/RandomPositions.h"

namespace {

// A problem whose root comes from the random sampler; `plies` odd.
bool SetUpRandomProblem(TSearchProblem& p, std::mt19937& random, const std::string& men, int plies)
{
    if (!SetUpRandomPosition(p.Position, random, men, plies)) return false;
    p.Problem.SetStipulation((i16)((plies + 1) / 2));
    p.Problem.SafeMode = 1;
    p.Problem.MultithreadingLevels = 0;
    p.Problem.SchedulerLevels = 0;
    p.Root().Problem = &p.Problem;
    return true;
}

constexpr TMove NoMove{255, 255, 0, 0};

struct TSampleCounts {
    int Positions = 0;
    int ExactMates = 0;
    int SolverMates = 0;
};

// Every mate the solver reports in exact mode is one that plain play confirms, and so is the first move
// it names; positions without a black knight lose no mate.
void CompareWithExhaustivePlay(const std::string& men, int plies, int samples, unsigned seed, TSampleCounts& counts)
{
    std::mt19937 random(seed);
    for (int k = 0; k < samples; ++k) {
        TSearchProblem p;
        ASSERT_TRUE(SetUpRandomProblem(p, random, men, plies)) << men;
        const TChessboard start = p.Root();
        const bool exact = DoesWhiteMateByExhaustivePlay(p.Root());
        p.Root() = start;
        TMove move = NoMove;
        const i8 r = SolveWhiteNodeForMoveList(p.Root(), (u16)plies, &move, true, nullptr);
        const std::string where = FieldsText(start) + " plies " + std::to_string(plies);
        ++counts.Positions;
        counts.ExactMates += exact ? 1 : 0;
        counts.SolverMates += r == 1 ? 1 : 0;
        ASSERT_TRUE(r == 0 || r == 1) << where;
        if (r == 1) {
            EXPECT_TRUE(exact) << where;
            p.Root() = start;
            if (move.From != NoMove.From) {
                EXPECT_TRUE(p.MatesByExhaustivePlay(move)) << where << " " << MoveName(move);
            }
        }
        if (exact && start.BlackKnights == 0) {
            EXPECT_EQ(r, 1) << where;
        }
    }
}

} // namespace

TEST(MoveListMateSolver, ExactModeMatesAreConfirmedByPlainPlay)
{
    TSampleCounts counts;
    CompareWithExhaustivePlay("Qn", 1, 120, 11, counts);
    CompareWithExhaustivePlay("Rnp", 1, 120, 12, counts);
    CompareWithExhaustivePlay("QRn", 3, 60, 13, counts);
    CompareWithExhaustivePlay("RBnp", 3, 60, 14, counts);
    CompareWithExhaustivePlay("QNn", 3, 60, 15, counts);
    CompareWithExhaustivePlay("QR", 3, 40, 16, counts);
    EXPECT_GT(counts.SolverMates, 20);
    EXPECT_GT(counts.ExactMates, counts.Positions / 10);
}

// Heuristic mode: each branch of the knight-capture shortcut on one position.
TEST(MoveListMateSolver, KnightCaptureShortcutBranches)
{
    struct TCase {
        const char* Fen;
        bool Prove;
        i8 Expected;
        const char* Move;  // the first move written, "" when none
    };
    const TCase cases[] = {
        // Rxg2 takes the knight; the black king in the corner then has no flight square: a heuristic
        // mate at depth 1, though it is stalemate.
        {"7k/8/7K/8/8/8/6n1/6R1 w - - 0 1", false, 1, "g1g2"},
        // The same in exact mode asks the plain search, which finds no mate.
        {"7k/8/7K/8/8/8/6n1/6R1 w - - 0 1", true, 0, ""},
        // Rxh5 would leave the king no flight square, but the pawn on g6 takes back: never tried.
        {"7k/5K2/6p1/7n/8/8/4B3/7R w - - 0 1", false, 0, ""},
        // A mate in one is found by the pre-test: no move written.
        {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", true, 1, ""},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 1, error)) << error;
        TMove move = NoMove;
        EXPECT_EQ(SolveWhiteNodeForMoveList(p.Root(), 1, &move, c.Prove, nullptr), c.Expected) << c.Fen << " prove " << c.Prove;
        EXPECT_EQ(move.From == NoMove.From ? std::string() : MoveName(move), std::string(c.Move)) << c.Fen;
    }
}

// In exact mode a safe knight capture is judged by the ordinary search with all the plies the child has,
// at any probe depth: at depth 1, 1.Rxa1 Kg8 2.Ra8# is found though the solver's own tree is one ply deep.
TEST(MoveListMateSolver, KnightCaptureIsJudgedWithTheBoardsPlies)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/8/n5R1 w - - 0 1", 2, error)) << error;
    TMove move = NoMove;
    EXPECT_EQ(SolveWhiteNodeForMoveList(p.Root(), 1, &move, true, nullptr), 1);
    EXPECT_EQ(MoveName(move), "g1a1");
}

// Below the probe's root the registers answer a node for its own plies, not for the probe depth: a mate
// within the node's plies is a mate of the node even at depth 1. Near the leaves only a deepening with an
// allowance of moves asks the temporary register.
TEST(MoveListMateSolver, RegistersAnswerForTheNodesPlies)
{
    struct TCase {
        const char* Name;
        int Plies;
        bool Deepening;
        i8 Expected;
    };
    const TCase cases[] = {
        {"a mate within the node's plies answers a shallow probe", 9, false, 1},
        {"one ply left, outside a deepening: not asked", 1, false, 0},
        {"one ply left, in a deepening with an allowance: asked", 1, true, 1},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        // No mate in one (Rh1+ Kg8) and no knight: only the register can answer 1 at depth 1.
        ASSERT_TRUE(p.SetUp("7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 6, error)) << error;
        TChessboard& b = p.Root();
        b.PliesLeft = (u16)c.Plies;  // below the probe root, whose plies are the problem's 11
        TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
        reg.SetBucketCount(SmallRegisterBucketCount, false);
        reg.Capacity.store(100000);
        // The entry stands for a proved mate within the node's plies (the test places it).
        ASSERT_TRUE(reg.InsertEntry((u16)c.Plies, b, true)) << c.Name;
        p.State().DeepeningNesting = c.Deepening ? 1 : 0;
        p.State().AdditionalMovesAllowance = c.Deepening ? 1 : 0;
        TMove move = NoMove;
        EXPECT_EQ(SolveWhiteNodeForMoveList(b, 1, &move, true, nullptr), c.Expected) << c.Name;
    }
}

TEST(MoveListMateSolver, BlackNodeWithoutRepliesIsMateOnlyInCheck)
{
    TSearchProblem mated, stalemated;
    std::string error;
    ASSERT_TRUE(mated.SetUp("R5k1/8/6K1/8/8/8/8/8 b - - 0 1", 1, error)) << error;
    ASSERT_TRUE(stalemated.SetUp("7k/8/6QK/8/8/8/8/8 b - - 0 1", 1, error)) << error;
    mated.Root().PliesLeft = stalemated.Root().PliesLeft = 2;
    EXPECT_TRUE(SolveBlackNodeForMoveList(mated.Root(), 2, true, nullptr));
    EXPECT_FALSE(SolveBlackNodeForMoveList(stalemated.Root(), 2, true, nullptr));
}

TEST(MoveListMateSolver, SolutionTreeHoldsTheKeyAndEveryReply)
{
    // Mate in two: 1.Rb7 (the king shut in on the eighth rank) then Ra1/Rb8 mates; the knight cannot help.
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("6k1/8/5K2/8/8/8/1R6/R6n w - - 0 1", 2, error)) << error;
    const TChessboard start = p.Root();
    TSolutionNode root;
    TMove move = NoMove;
    ASSERT_EQ(SolveWhiteNodeForMoveList(p.Root(), 3, &move, true, &root), 1);
    ASSERT_EQ(root.Children.size(), 1u);
    const TSolutionNode& key = *root.Children[0];
    EXPECT_EQ(key.From, move.From);
    EXPECT_EQ(key.To, move.To);
    p.Root() = start;
    EXPECT_TRUE(p.MatesByExhaustivePlay(move)) << MoveName(move);
    EXPECT_FALSE(key.Children.empty());
    // A reply answered by the mate-in-one test keeps no child; one answered by a move keeps that move.
    for (const auto& reply : key.Children) EXPECT_LE(reply->Children.size(), 1u) << (int)reply->From << "-" << (int)reply->To;
}

// The register holds after a probe only what is true: a mate where plain play confirms one at the
// register's depth, and a failed probe only as a doubtful result within the depth searched.
TEST(MoveListSolverStore, ProbeResultsMatchPlainPlay)
{
    std::mt19937 random(21);
    int mates = 0, failures = 0;
    for (int k = 0; k < 40; ++k) {
        TSearchProblem p;
        ASSERT_TRUE(SetUpRandomProblem(p, random, "QRn", 11));
        TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
        reg.SetBucketCount(SmallRegisterBucketCount, false);
        reg.Capacity.store(100000);
        TChessboard& root = p.Root();
        root.Heur |= SH_CAPTUREKNIGHT;
        const TChessboard start = root;
        TMove move = NoMove;
        const i8 r = SolveWhiteNodeForMoveList(root, 3, &move, true, nullptr);
        const i8 stored = reg.Find(11, start, start.Heur, start.HeurParams);
        root = start;
        if (r == 1) {
            ++mates;
            // A mate of the pre-test is neither written out nor stored; one of the move loop is stored as a
            // mate within the root's plies, which the ordinary search confirms with an empty register.
            if (move.From == NoMove.From) {
                root.PliesLeft = 1;
                EXPECT_TRUE(DoesWhiteMateByExhaustivePlay(root)) << FieldsText(start);
                EXPECT_EQ(stored, TR_NO_ANSWER) << FieldsText(start);
            } else {
                EXPECT_EQ(stored, TR_MATE) << FieldsText(start);
                reg.Clear(0, true);
                EXPECT_EQ(p.FindMateWithFirstMove(move), SR_MATE) << FieldsText(start) << " " << MoveName(move);
            }
        } else {
            ++failures;
            EXPECT_EQ(stored, TR_NO_ANSWER) << "a three-ply probe answers for 11 plies: " << FieldsText(start);
            EXPECT_EQ(reg.Find(3, start, start.Heur, start.HeurParams), TR_DOUBTFUL) << FieldsText(start);
        }
    }
    EXPECT_GT(mates, 0);
    EXPECT_GT(failures, 0);
}

TEST(MoveListSolverStore, GuardsTable)
{
    struct TCase {
        const char* Name;
        int RootPlies;
        int Plies;
        u8 OneColour;
        bool StopAll;
        bool Cancelled;  // the scheduler cancelled the thread's search
        i8 Result;
        i8 ExpectedMain;      // Find at the node's plies without heuristics
        i8 ExpectedDoubtful;  // Find at the depth (3) under the board's heuristics
    };
    const TCase cases[] = {
        {"mate stored within the node's plies", 11, 11, 0, false, false, 1, TR_MATE, TR_NO_ANSWER},
        {"no mate only as doubtful within the depth", 11, 11, 0, false, false, -1, TR_NO_ANSWER, TR_DOUBTFUL},
        {"short problem", 9, 9, 0, false, false, 1, TR_NO_ANSWER, TR_NO_ANSWER},
        {"one-colour play", 11, 11, 1, false, false, 1, TR_NO_ANSWER, TR_NO_ANSWER},
        {"marked root of one-colour play", 11, 11, 3, false, false, 1, TR_MATE, TR_NO_ANSWER},
        {"stop for all threads", 11, 11, 0, true, false, 1, TR_NO_ANSWER, TR_NO_ANSWER},
        {"search cancelled by the scheduler", 11, 11, 0, false, true, -1, TR_NO_ANSWER, TR_NO_ANSWER},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("6k1/8/6K1/8/8/8/8/R6n w - - 0 1", (c.RootPlies + 1) / 2, error)) << error;
        TChessboard& b = p.Root();
        b.PliesLeft = (u16)c.Plies;
        b.Heur |= SH_CAPTUREKNIGHT;
        b.ModeFlags = (u8)((b.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | c.OneColour);
        if (c.StopAll) {
            p.Problem.SolveState.Target.store(65535);
            p.Problem.SolveState.State.store(3);
        }
        p.State().CancelCount.store(c.Cancelled ? 1 : 0);
        TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
        reg.SetBucketCount(SmallRegisterBucketCount, false);
        reg.Capacity.store(100000);
        StoreMoveListSolveResult(b, 3, c.Result);
        EXPECT_EQ(reg.Find((u16)c.Plies, b, 0, 0), c.ExpectedMain) << c.Name;
        EXPECT_EQ(reg.Find(3, b, b.Heur, b.HeurParams), c.ExpectedDoubtful) << c.Name;
    }
}

// A mate proved with a known mate inside the deepening's allowance holds only within the node's plies plus
// the allowance's moves: it must not be stored as a mate within the probe depth. An allowance below zero
// adds nothing: the mate is then filed within the node's plies, never within fewer than were searched.
TEST(MoveListSolverStore, MateWithAllowanceIsStoredWithTheExtendedPlies)
{
    struct TCase {
        const char* Name;
        bool Used;
        i16 Allowance;
        i8 At3, At7, At11;
    };
    const TCase cases[] = {
        {"plain mate", false, 2, TR_NO_ANSWER, TR_MATE, TR_MATE},
        {"allowance used", true, 2, TR_NO_ANSWER, TR_NO_ANSWER, TR_MATE},
        {"allowance below zero", true, -2, TR_NO_ANSWER, TR_MATE, TR_MATE},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("6k1/8/6K1/8/8/8/8/R6n w - - 0 1", 6, error)) << error;
        TChessboard& b = p.Root();
        b.PliesLeft = 7;
        b.Heur |= SH_CAPTUREKNIGHT;
        p.State().AdditionalMovesUsed = c.Used ? 1 : 0;
        p.State().AdditionalMovesAllowance = c.Allowance;
        TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
        reg.SetBucketCount(SmallRegisterBucketCount, false);
        reg.Capacity.store(100000);
        StoreMoveListSolveResult(b, 3, 1);
        EXPECT_EQ(reg.Find(3, b, 0, 0), c.At3) << c.Name;
        EXPECT_EQ(reg.Find(7, b, 0, 0), c.At7) << c.Name;
        EXPECT_EQ(reg.Find(11, b, 0, 0), c.At11) << c.Name;
    }
}

// A failure of a node on the probe's full line (its plies minus the depth equal to the probe's base plies)
// is filed for all its plies only as a heuristic verdict: in the sub-register of the board's own special
// heuristics, during a heuristic pass. Under no special heuristic, or in the final pass, the sub-register
// is one the exact pass asks, and the failure is filed within the depth the node searched, as off the full
// line. A result of 0 or of 2 and more is filed within its depth too: neither becomes an exact "no mate" in
// the own table, on the full line or off it.
TEST(MoveListSolverStore, FailureOnTheProbesFullLineIsFiledForItsPliesOnlyAsAHeuristicVerdict)
{
    struct TCase {
        const char* Name;
        i8 Result;
        bool OnFullLine;
        bool Heuristic;   // the board under the capture-knight heuristic, else under none
        u8 Pass;
        i8 AtPlies;       // Find at the node's plies under the board's heuristics
    };
    const TCase cases[] = {
        {"failure on the full line, heuristic pass", -1, true, true, 1, TR_DOUBTFUL},
        {"failure off the full line", -1, false, true, 1, TR_NO_ANSWER},
        {"failure on the full line without special heuristics", -1, true, false, 1, TR_NO_ANSWER},
        {"failure on the full line in the final pass", -1, true, true, 2, TR_NO_ANSWER},
        {"answer 0 on the full line", 0, true, true, 1, TR_NO_ANSWER},
        {"answer 0 off the full line", 0, false, true, 1, TR_NO_ANSWER},
        {"answer 2 on the full line", 2, true, true, 1, TR_NO_ANSWER},
        {"answer 2 off the full line", 2, false, true, 1, TR_NO_ANSWER},
        {"answer 0 on the full line without special heuristics", 0, true, false, 1, TR_NO_ANSWER},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("6k1/8/6K1/8/8/8/8/R6n w - - 0 1", 6, error)) << error;
        TChessboard& b = p.Root();
        if (c.Heuristic) b.Heur |= SH_CAPTUREKNIGHT;
        else b.Heur = 0;
        b.Pass = c.Pass;
        p.State().StaticProbePlies[0] = c.OnFullLine ? (u16)(b.PliesLeft - 3) : (u16)0;
        p.State().StaticProbePlies[1] = 3;
        TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
        reg.SetBucketCount(SmallRegisterBucketCount, false);
        reg.Capacity.store(100000);
        StoreMoveListSolveResult(b, 3, c.Result);
        EXPECT_EQ(reg.Find(b.PliesLeft, b, b.Heur, b.HeurParams), c.AtPlies) << c.Name;
        EXPECT_EQ(reg.Find(3, b, b.Heur, b.HeurParams), TR_DOUBTFUL) << c.Name;
        EXPECT_EQ(reg.TableCount.load(), 0u) << c.Name << ": never a fact";
    }
}

TEST(MoveListSolverStore, EligibilityFollowsEnPassantAndCastlingRights)
{
    struct TCase {
        const char* Name;
        const char* Fen;
        std::vector<TMove> Line;  // alternating moves from the side to move
        bool Expected;
    };
    const TCase cases[] = {
        {"double step beside a white pawn", "4k3/3p4/8/4P3/8/8/Q7/4K3 b - - 0 1", {{Sq("d7"), Sq("d5"), 0, 0}}, false},
        {"double step with a pawn only across the board edge", "4k3/7p/8/P7/8/8/Q7/4K3 b - - 0 1", {{Sq("h7"), Sq("h5"), 0, 0}}, true},
        {"rook went away and came back", "4k3/8/8/8/8/8/Q7/R3K2R w KQ - 0 1",
         {{Sq("h1"), Sq("h2"), 0, 0}, {Sq("e8"), Sq("d8"), 0, 0}, {Sq("h2"), Sq("h1"), 0, 0}, {Sq("d8"), Sq("e8"), 0, 0}}, false},
        {"king walk without rooks in the corners", "4k3/8/8/8/8/8/Q7/4K3 w - - 0 1",
         {{Sq("e1"), Sq("e2"), 0, 0}, {Sq("e8"), Sq("d8"), 0, 0}, {Sq("e2"), Sq("e1"), 0, 0}, {Sq("d8"), Sq("e8"), 0, 0}}, true},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        const bool whiteFirst = std::string(c.Fen).find(" w ") != std::string::npos;
        ASSERT_TRUE(p.Position.SetUp(c.Fen, whiteFirst ? 11 : 12, error)) << error;
        p.Root().Problem = &p.Problem;
        TChessboard* b = &p.Root();
        for (TMove m : c.Line) {
            TChessboard& child = *b->PlyStack->ChildSlot(b->PliesLeft);
            child = *b;
            child.Parent = b;
            const bool made = b->IsWhiteToMove() ? child.MakeWhiteMove(&m) : child.MakeBlackMove(&m, false) == 1;
            ASSERT_TRUE(made) << c.Name << " " << MoveName(m);
            b = &child;
        }
        EXPECT_EQ(IsEligibleForTemporaryRegister(*b), c.Expected) << c.Name;
    }
}
