// The progress texts of a solve and the engine's support routines around the problem object.
#include <cstring>

#include "core/PlyStack.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardmeasures/EngineSupport.h"
#include "search/boardmeasures/ProgressLine.h"
#include "search/boardtests/SolveDriverServices.h"
#include "core/SpecialHeuristicNames.h"
#include "tests/solving/SolveTestSupport.h"
#include "tests/support/TestBoards.h"

namespace {

constexpr TMove Move(const char* from, const char* to, u8 promotion = 0) { return TMove{Sq(from), Sq(to), promotion, 0}; }

TEST(ProgressTexts, ThreadsAndSolutionsText)
{
    const struct { u8 Mode; size_t Threads; const char* Text; } kCases[] = {
        {1, 4, "SnglSolution, 4thrd(s)"}, {5, 12, "SnglSolution,12thrd(s)"}, {2, 1, "AllSolutions, 1thrd(s)"},
        {6, 64, "AllSolutions,64thrd(s)"}, {0, 3, " 3thrd(s)"}, {4, 100, "100thrd(s)"}};
    for (const auto& c : kCases) {
        std::string out = "old";
        EXPECT_EQ(FormatThreadsAndSolutionsText(out, c.Mode, c.Threads), c.Text);
        EXPECT_EQ(out, c.Text);
    }
}

TEST(ProgressTexts, MoveCapFollowsTheRootPlies)
{
    EXPECT_EQ(ProgressLineMoveCap(40), 24);
    EXPECT_EQ(ProgressLineMoveCap(41), 48);
    EXPECT_EQ(ProgressLineMoveCap(140), 144);
    EXPECT_EQ(ProgressLineMoveCap(141), 288);
}

// A line of three moves from the root, an en-passant capture among them; the progress line shows the
// moves up to the board's parent.
TEST(ProgressTexts, ProgressLineOfABoardDeepInTheSearch)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/8/8/1p6/8/P7/K6R w - - 0 1", 4, true, false, error)) << error;
    TChessboard& root = p.Board();
    p.Problem().ProgressPercent = 12.5f;
    p.Problem().NodeCounter = 4711;
    char line[ProgressLineSize];
    FormatProgressLine(root, line);
    EXPECT_STREQ(line, "Pass 1, 12.5% 4711             \r");
    EXPECT_TRUE(CollectProgressLine(&root, root.RootPliesLeft).empty()) << "the search root: no move made yet";

    TChessboard boards[4];
    const TMove line3[] = {Move("a2", "a4"), Move("b4", "a3"), Move("h1", "h8")};
    TChessboard* parent = &root;
    for (int i = 0; i < 3; ++i) {
        TChessboard& b = boards[i];
        b = *parent;
        b.Parent = parent;
        TMove m = line3[i];
        const bool made = (i % 2 == 0) ? b.MakeWhiteMove(&m) : b.MakeBlackMove(&m, false) != 0;
        ASSERT_TRUE(made) << i;
        parent = &b;
    }
    boards[2].Heur = SH_KEEPKINGONTHEEDGE;
    FormatProgressLine(boards[2], line);
    EXPECT_STREQ(line, "Pass 1SH:4h, 7. a2-a4, b4:a3, 12.5% 4711             \r");
    // The line the console shows: down to the board's parent.
    const std::vector<TProgressLineMove> moves = CollectProgressLine(boards[2].Parent, boards[2].RootPliesLeft);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].After, &boards[1]);
    EXPECT_EQ(moves[1].Entry.Text, "b4:a3");
    EXPECT_EQ(moves[1].Entry.PliesBefore, 6);
    EXPECT_EQ(moves[1].Entry.PliesFromRoot, 2);
    EXPECT_EQ(std::memcmp(moves[1].Entry.Fields, boards[1].Fields, 64), 0);
}

TEST(ProgressTexts, RegisterCountsFollowThePassAndHeuristics)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/8/8/8/8/P7/K6R w - - 0 1", 6, true, false, error)) << error;
    TChessboard& root = p.Board();
    p.Problem().TemporaryRegister->SetBucketCount(SmallRegisterBucketCount, true);
    ASSERT_TRUE(p.Problem().TemporaryRegister->MakeRoomForEntry());
    p.Problem().TemporaryRegister->InsertEntry(5, root, true);
    char line[ProgressLineSize];
    FormatProgressLine(root, line);
    EXPECT_STREQ(line, "Pass 1,TR:1(1), 0.0% 0             \r");
}

TEST(EngineSupport, ParseSetOfFields)
{
    const struct { const char* Text; const char* Squares; } kGood[] = {
        {"e5,f6", "e5 f6"}, {"e5 f6", "e5 f6"}, {"E5\t,\n f6", "e5 f6"}, {"a1 a1 h8", "a1 h8"}, {"", ""}, {" c3", "c3"}};
    for (const auto& c : kGood) {
        TFieldList<64> list;
        ParseSetOfFields(list, c.Text);
        std::string names;
        for (int i = 0; i < list.Count; ++i) names += (names.empty() ? "" : " ") + SquareName(list.Fields[i]);
        EXPECT_EQ(names, c.Squares) << c.Text;
    }
    for (const char* bad : {"e5;f6", "e5,", "e5 ", "e", "e9", "i4", "5e", "e5f"}) {
        TFieldList<64> list;
        try {
            ParseSetOfFields(list, bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::string& text) {
            EXPECT_EQ(text, std::string("Error in ParseSetOfFields: ") + bad);
        }
    }
}

TEST(EngineSupport, HeuristicOptionsKeepTheEdgeHeuristicsExclusive)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/8/3r4/8/8/P7/K6R w - - 0 1", 4, true, false, error)) << error;
    TProblemContext& problem = p.Problem();
    TChessboard& board = p.Board();
    problem.HeaderHeuristics[(i32)SH_KEEPKINGONTHEEDGE] = "";
    problem.HeaderHeuristics[(i32)SH_KEEPKINGWITHINEXTEDGE] = "";
    problem.HeaderHeuristics[(i32)SH_ZUGZWANG] = "off";
    board.Heur = SH_ASSERTBLACKKINGSURROUNDED;
    ApplyProblemHeuristicOptions(problem, board);
    EXPECT_EQ(board.Heur, (u32)SH_KEEPKINGWITHINEXTEDGE);

    problem.HeaderHeuristics.clear();
    problem.HeaderHeuristics[(i32)SH_DONTLETFIGUREUNBLOCK] = "d5,a2";
    board.Pass = 1;
    ApplyProblemHeuristicOptions(problem, board);
    EXPECT_TRUE(board.Heur & SH_DONTLETFIGUREUNBLOCK);
    // Every listed square is watched, in the order of the value, whatever stands on it.
    EXPECT_EQ(board.DontLetFigureUnblock[0], Sq("d5"));
    EXPECT_EQ(board.DontLetFigureUnblock[1], Sq("a2"));
    EXPECT_EQ(board.DontLetFigureUnblock[2], 255);
    // The problem's list is the ply stack's watched list too, which the nodes below the root read.
    const TSearchStateData& watched = board.PlyStack->SearchState.Data;
    EXPECT_EQ(watched.UnblockCount, 2);
    EXPECT_EQ(watched.UnblockCurrentFields[0], Sq("d5"));
    EXPECT_EQ(watched.UnblockCurrentFields[1], Sq("a2"));
    EXPECT_EQ(watched.UnblockRootFields[0], Sq("d5"));

    // The list holds eight squares: a longer value keeps its first eight.
    problem.HeaderHeuristics[(i32)SH_DONTLETFIGUREUNBLOCK] = "a3,b3,c3,d3,e3,f3,g3,h3,a4,b4";
    ApplyProblemHeuristicOptions(problem, board);
    EXPECT_EQ(watched.UnblockCount, 8);
    EXPECT_EQ(board.DontLetFigureUnblock[0], Sq("a3"));
    EXPECT_EQ(board.DontLetFigureUnblock[7], Sq("h3"));
    EXPECT_EQ(watched.UnblockCurrentFields[7], Sq("h3"));
    problem.HeaderHeuristics[(i32)SH_DONTLETFIGUREUNBLOCK] = "d5,a2";

    problem.HeaderHeuristics[(i32)SH_DONTLETFIGUREUNBLOCK] = "d5;a2";
    EXPECT_THROW(ApplyProblemHeuristicOptions(problem, board), std::string);
}

// A look-ahead's mate holds only under the heuristics it ran with: the refill puts it into their
// sub-register, where the depth-limited probes of those heuristics find it, and never among the facts.
TEST(EngineSupport, RememberedPositionsRefillTheSubRegisterOfTheirHeuristics)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/8/5K2/8/8/8/1R6 w - - 0 1", 6, true, false, error)) << error;
    TProblemContext& problem = p.Problem();
    const u32 heur = SH_KEEPKINGONTHEEDGE, params = 5;
    u8 position[64];
    std::memcpy(position, p.Board().Fields, 64);
    EXPECT_TRUE(RememberEvaluatedPosition(problem, position, 7, heur, params));
    EXPECT_FALSE(RememberEvaluatedPosition(problem, position, 7, heur, params));
    EXPECT_TRUE(RememberEvaluatedPosition(problem, position, 9, heur, params));
    EXPECT_TRUE(RememberEvaluatedPosition(problem, position, 7, 0, 0));
    EXPECT_EQ(problem.EvaluatedPositions.size(), 3u);
    problem.TemporaryRegister->SetBucketCount(SmallRegisterBucketCount, true);
    problem.InsertPositionIntoRegister(p.Board());
    EXPECT_EQ(problem.TemporaryRegister->Find(9, p.Board(), 0, 0), TR_NO_ANSWER);
    EXPECT_EQ(problem.TemporaryRegister->GetElementsCount(), problem.TemporaryRegister->GetDoubtfulElementsCount());
    EXPECT_TRUE(problem.TemporaryRegister->HasHeuristicMateInDepthRange(9, 9, p.Board(), heur, params));
    EXPECT_FALSE(problem.TemporaryRegister->HasHeuristicMateInDepthRange(9, 9, p.Board(), heur, params + 1));
}

// The refill makes room before each entry and then enters it only below the capacity: a clean-up that
// cannot run again so soon leaves the entry out rather than grow the register past what it may hold.
TEST(EngineSupport, RememberedPositionsRefillNeverGrowsTheRegisterPastItsCapacity)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/8/5K2/8/8/8/1R6 w - - 0 1", 6, true, false, error)) << error;
    TProblemContext& problem = p.Problem();
    u8 position[64];
    std::memcpy(position, p.Board().Fields, 64);
    for (u8 to : {Sq("b2"), Sq("b3"), Sq("b4")}) {
        u8 moved[64];
        std::memcpy(moved, position, 64);
        std::swap(moved[Sq("b1")], moved[to]);
        EXPECT_TRUE(RememberEvaluatedPosition(problem, moved, 7, SH_KEEPKINGONTHEEDGE, 5));
    }
    TAggregatedTemporaryChessboardRegister& reg = *problem.TemporaryRegister;
    reg.SetBucketCount(SmallRegisterBucketCount, true);
    reg.Capacity.store(1);
    problem.InsertPositionIntoRegister(p.Board());
    EXPECT_EQ(reg.GetElementsCount(), 1u);
}

TEST(EngineSupport, CountsFlaggedAndListedMoves)
{
    const TMove moves[] = {{1, 2, KeepMark, 3}, {1, 3, KeepMark, 0}, {1, 4, 0, 9}, {1, 5, KeepMark | FT_QUEEN, 1}};
    EXPECT_EQ(CountFlaggedMoves(4, moves), 2);
    EXPECT_EQ(CountFlaggedMoves(0, moves), 0);
    TMove list[] = {moves[0], moves[1], moves[2], moves[3]};
    TKeyMoveList keys;
    keys.Add(TMove{1, 3, 0, 0});
    keys.Add(TMove{1, 5, FT_QUEEN, 0});
    EXPECT_EQ(RemoveListedMoves(4, list, keys), 2);
    EXPECT_EQ(list[0].To, 2);
    EXPECT_EQ(list[1].To, 4);
}

TEST(EngineSupport, ExpectedFirstMoveOrderMarksTheFirstMissAndStops)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/8/5K2/8/8/8/1R6 w - - 0 1", 4, true, false, error)) << error;
    TProblemContext& problem = p.Problem();
    const TMove list[] = {Move("b1", "b2"), Move("b1", "b3")};
    problem.ExpectedSortWhiteMoves = {Move("b1", "b2"), Move("b1", "b3")};
    CheckExpectedSortWhiteMoves(problem, list, 2, nullptr);
    EXPECT_FALSE(problem.SolveState.IsStopped());
    problem.ExpectedSortWhiteMoves.push_back(Move("f5", "f6"));
    CheckExpectedSortWhiteMoves(problem, list, 2, nullptr);
    EXPECT_TRUE(problem.SolveState.IsStopped());
    // The miss is marked beside the list; every expected move keeps its squares (a square past 63 would
    // index past the board when the problem file is written or the order compared again).
    EXPECT_EQ(problem.ExpectedSortWhiteMovesFlag, 3);
    EXPECT_EQ(problem.ExpectedSortWhiteMoves[2].From, Sq("f5"));
    EXPECT_EQ(problem.ExpectedSortWhiteMoves[2].To, Sq("f6"));
    EXPECT_EQ(problem.ExpectedSortWhiteMoves[1].From, Sq("b1"));
    // The run's test line reads the miss once: the mark is taken back for the next run.
    EXPECT_EQ(CheckExpectedSortWhiteMoves(problem), "ExpectedSortWhiteMoves failed: move 3");
    EXPECT_EQ(problem.ExpectedSortWhiteMovesFlag, 0);
    EXPECT_EQ(CheckExpectedSortWhiteMoves(problem), "");
    // Checking the order only stops the solve in any case.
    TDriverProblem q;
    ASSERT_TRUE(q.SetUp("7k/8/8/5K2/8/8/8/1R6 w - - 0 1", 4, true, false, error)) << error;
    q.Problem().OptionFlags = PO_EXPECTEDSORTWHITEMOVESONLY;
    CheckExpectedSortWhiteMoves(q.Problem(), list, 2, &q.Board());
    EXPECT_TRUE(q.Problem().SolveState.IsStopped());
}

TEST(EngineSupport, SortIndicationsOfTheLine)
{
    TSortIndicationMap map;
    SortIndication rookToB7;
    rookToB7.To = Sq("b7");
    SortIndication anyKingMove;
    anyKingMove.Figure = WKING;
    anyKingMove.To = Sq("f6");
    map[1] = {rookToB7};
    map[0] = {anyKingMove};
    EXPECT_EQ(FindSortIndicationsAtDepth(map, 1)->size(), 1u);
    EXPECT_EQ(FindSortIndicationsAtDepth(map, 2), nullptr);

    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/8/5K2/8/8/8/1R6 w - - 0 1", 4, true, false, error)) << error;
    // The board two plies after the first move: the walk steps back to the first move and judges it.
    for (const auto& [move, fits] : {std::pair{Move("b1", "b7"), true}, {Move("f5", "f6"), true}, {Move("b1", "b2"), false}}) {
        TChessboard line[3];
        line[0] = p.Board();
        line[0].Parent = &p.Board();
        TMove m = move;
        ASSERT_TRUE(line[0].MakeWhiteMove(&m));
        line[1] = line[0];
        line[1].Parent = &line[0];
        TMove reply = Move("h8", "g8");
        ASSERT_EQ(line[1].MakeBlackMove(&reply, false), 1);
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(line[1], moves);
        bool made = false;
        for (int i = 0; i < n && !made; ++i) {
            line[2] = line[1];
            line[2].Parent = &line[1];
            TMove w = moves[i];
            made = line[2].MakeWhiteMove(&w);
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(FindSortIndicationForLine(map, 2, line[2]), fits) << MoveName(move);
    }
}

TEST(EngineSupport, CountsMovesThatCheckOrThreatenMate)
{
    TDriverProblem p;
    std::string error;
    // Qa8 gives check; Qb1 threatens Qb8 mate; Kg6-h5 threatens nothing; Kg6-g7 is illegal.
    ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/Q7/8 w - - 0 1", 3, true, false, error)) << error;
    const TMove moves[] = {Move("a2", "a8"), Move("a2", "b1"), Move("g6", "h5"), Move("g6", "g7")};
    EXPECT_EQ(CountMovesThreateningMate(p.Board(), 4, moves), 2);
    EXPECT_EQ(CountMovesThreateningMate(p.Board(), 0, moves), 0);
}

TEST(EngineSupport, CountQuietMovesThreateningMate)
{
    TDriverProblem p;
    std::string error;
    // The rook threatens the back-rank mate from d1; Rb8 mates at once (a check, not a quiet move); on e1 the
    // bishop takes it; from h1 the rook reaches no mate.
    ASSERT_TRUE(p.SetUp("6k1/5ppp/8/8/8/K1b5/8/1R6 w - - 0 1", 5, true, false, error)) << error;
    struct TCase {
        const char* From;
        const char* To;
        u8 Counts;
        const char* Why;
    } cases[] = {
        {"b1", "b8", 0, "a checking move never counts"},
        {"b1", "d1", 1, "a quiet threat of Rd8 mate from a safe field"},
        {"b1", "e1", 0, "the threat of Re8 mate with a rook the bishop wins"},
        {"b1", "h1", 0, "no mate threatened"},
    };
    std::vector<TMove> all;
    for (const TCase& c : cases) {
        const TMove move = Move(c.From, c.To);
        all.push_back(move);
        EXPECT_EQ(CountQuietMovesThreateningMate(p.Board(), 1, &move), c.Counts) << c.Why;
    }
    EXPECT_EQ(CountQuietMovesThreateningMate(p.Board(), (u8)all.size(), all.data()), 1);
}

} // namespace
