// The moves log: the line formats of one thread's file, and the files of a multithreaded solve, one per
// worker, each complete, that together hold every first move exactly once.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "core/ChessboardId.h"
#include "core/MoveText.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "search/boardfacts/MovesLog.h"
#include "search/boardfacts/SpecialHeuristicsDescription.h"
#include "core/SpecialHeuristicNames.h"
#include "searchthreads/FindMateLaunchers.h"
#include "searchthreads/MultithreadedSolve.h"
#include "searchthreads/SolveWorkerThread.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/RegisterProbe.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/GlobalGuard.h"
#include "tests/support/TestFolder.h"

namespace {

const std::string Dashes(52, '-');

std::vector<std::string> ReadLines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(MovesLog, LineFormatsOfOneThread)
{
    TTestFolder folder;
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 2, error)) << error;
    p.Problem.Id = 7;
    TChessboard& root = p.Root();
    root.Pass = 2;
    TSearchStateData& s = p.State();
    s.ContextNumber = 65535;  // written as -1 in the file name
    {
        TWorkingFolder in(folder.Path());
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        child = root;
        child.Parent = &root;
        TMove m{53, 61, FT_ROOK, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&m));
        LogNodeResultToMovesLog(child, SR_MATE);  // no file open yet: nothing
        LogMoveToMovesLog(child, m, 1);
        LogMoveToMovesLog(child, TMove{63, 62, 0, 0}, 0);
        for (const u32 reason : {0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
            s.DoubtfulReason = reason;
            LogNodeResultToMovesLog(child, SR_DOUBTFUL);
        }
        LogNodeResultToMovesLog(child, SR_REPETITION);
        LogNodeResultToMovesLog(child, (TSearchResult)77);
        LogNodeResultToMovesLog(root, SR_MATE);  // the root's own line is never written
        LogLineToMovesLog(child, "Mate found (pos.in temp.reg.)");
        char text[16];
        Move2String(m, text, WPAWN, false);
        TChessboardId id;
        id.FromChessboard(child.Fields);
        const std::vector<std::string> expected = {
            Dashes,
            "\t1." + std::string(text) + " " + ToAlphanum6(id) + " Pass 2",
            "\t\t1 ... h8-g8",
            "\t1.doubtful (" + std::string(GetSpecialHeuristicName(0x80000000u)) + ")",
            "\t1.doubtful/impossible (-2)",
            "\t1.doubtful (-1 (temp.reg.))",
            "\t1.position repetition",
            "\t1.result error",
            "\tMate found (pos.in temp.reg.)",
        };
        root.ReleasePlyStack();  // closes the file this ply stack opened
        EXPECT_EQ(ReadLines(folder / "MovesLogger_problem7_thread-1.log"), expected);
    }
}

// The two nesting counters of the auxiliary searches silence every writer: the deepening count (iterative
// deepenings nested in the search, quicker-mate analyses) and the count of the special heuristics' position
// tests. The mate probes' counter and the reply filters' flag are no such counters: lines go on meanwhile.
TEST(MovesLog, TheTwoNestingCountersSilenceTheLog)
{
    struct TCounter {
        u8 TSearchStateData::*Field;
        const char* Name;
        bool Silences;
        u8 Value;
    };
    const TCounter counters[] = {
        {&TSearchStateData::DeepeningNesting, "deepening nesting", true, 1},
        {&TSearchStateData::SpecialHeuristicsTestDepth, "special-heuristics test", true, 1},
        {&TSearchStateData::MateProbeNesting, "probe nesting", false, 1},
        {&TSearchStateData::ReplyFilterRunning, "reply filter", false, 1},
    };
    for (const TCounter& c : counters) {
        TTestFolder folder;
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 2, error)) << error;
        p.Problem.Id = 8;
        TChessboard& root = p.Root();
        root.Pass = 2;
        TSearchStateData& s = p.State();
        s.ContextNumber = 65535;  // written as -1 in the file name
        TWorkingFolder in(folder.Path());
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        child = root;
        child.Parent = &root;
        TMove m{53, 61, FT_ROOK, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&m));
        LogMoveToMovesLog(child, TMove{63, 62, 0, 0}, 0);
        const u8 before = s.*c.Field;
        s.*c.Field = c.Value;
        LogMoveToMovesLog(child, TMove{63, 55, 0, 0}, 0);
        LogNodeResultToMovesLog(child, SR_MATE);
        LogLineToMovesLog(child, c.Name);
        s.*c.Field = before;
        root.ReleasePlyStack();
        std::vector<std::string> expected = {Dashes, "\t\t1 ... h8-g8"};
        if (!c.Silences) expected.insert(expected.end(), {"\t\t1 ... h8-h7", "\t1.mate", "\t" + std::string(c.Name)});
        EXPECT_EQ(ReadLines(folder / "MovesLogger_problem8_thread-1.log"), expected) << c.Name;
    }
}

// The root line of a pass under its special heuristics: the letter counts the relaxations of the pass ('a' as
// the heuristics were chosen), and the heuristics are described as everywhere else in the program.
TEST(MovesLog, PassLineCountsTheRelaxationsAndDescribesTheHeuristics)
{
    for (const u8 relaxations : {0, 2}) {
        TTestFolder folder;
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 2, error)) << error;
        p.Problem.Id = 11;
        TChessboard& root = p.Root();
        root.Pass = 1;
        root.Heur = SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE;
        root.HeurParams = 5;
        TSearchStateData& s = p.State();
        s.ContextNumber = 65535;  // written as -1 in the file name
        s.KeepKingOnTheEdgeStrict = 1;
        s.RelaxationStep = relaxations;
        // The FindForcedMate allowance is another count: it does not show in the letter.
        s.FFMRelaxationCount = 3;
        TWorkingFolder in(folder.Path());
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        child = root;
        child.Parent = &root;
        TMove m{53, 61, FT_ROOK, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&m));
        LogMoveToMovesLog(child, m, 1);
        char text[16];
        Move2String(m, text, WPAWN, false);
        TChessboardId id;
        id.FromChessboard(child.Fields);
        const std::string description = GetSpecialHeuristicsDescription(child);
        EXPECT_NE(description.find("SH_DONTLETKINGMOVE"), std::string::npos) << description;
        const std::string pass = std::string("1") + (char)('a' + relaxations) + " Heur=" + std::to_string((i32)child.Heur) +
                                 " HeurParams=5 " + description;
        root.ReleasePlyStack();
        EXPECT_EQ(ReadLines(folder / "MovesLogger_problem11_thread-1.log"),
                  (std::vector<std::string>{Dashes, "\t1." + std::string(text) + " " + ToAlphanum6(id) + " Pass " + pass}));
    }
}

// A worker's ply stack starts as a copy of its launcher's, the log handle included: its result and text lines
// go into the launcher's file until its first move line opens a file of its own, headed as a worker's; its
// release closes only that file, and the launcher writes on into its own.
// A worker of the multithreaded solve driver starts without its root's file, also the one that carries the
// root's own context number: the root's file stays open and the root's, and the worker opens a file of its own
// at its first move line.
TEST(MovesLog, ASolveWorkerLeavesItsRootsFileToTheRoot)
{
    TTestFolder folder;
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 2, error)) << error;
    p.Problem.Id = 13;
    TChessboard& root = p.Root();
    root.Pass = 2;
    TWorkingFolder in(folder.Path());
    OpenMovesLog(root.PlyStack->SearchState);
    FILE* const live = root.PlyStack->SearchState.Data.MovesLogFile;
    ASSERT_NE(live, nullptr);
    for (const u16 index : {(u16)0, (u16)3}) {
        TSolveJobs jobs;
        TSolverThreadContext context;
        InitSolverThreadContext(context, root, jobs, index, 4);
        TChessboard& workerRoot = *context.Board;
        EXPECT_EQ(workerRoot.PlyStack->SearchState.Data.MovesLogFile, nullptr) << index;
        TChessboard& child = *workerRoot.PlyStack->ChildSlot(workerRoot.PliesLeft);
        child = workerRoot;
        child.Parent = &workerRoot;
        TMove m{53, 61, FT_ROOK, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&m));
        LogMoveToMovesLog(child, m, 1);
    }
    EXPECT_EQ(root.PlyStack->SearchState.Data.MovesLogFile, live);
    EXPECT_GE(std::fputs("root after its workers\n", live), 0);
    root.ReleasePlyStack();
    const std::vector<std::string> workerLines = ReadLines(folder / "MovesLogger_problem13_thread3.log");
    ASSERT_GE(workerLines.size(), 2u);
    EXPECT_EQ(workerLines[0], Dashes);
}

TEST(MovesLog, WorkerWritesIntoItsLaunchersFileUntilItsFirstMoveLine)
{
    TTestFolder folder;
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 2, error)) << error;
    p.Problem.Id = 12;
    TChessboard& root = p.Root();
    root.Pass = 2;
    p.State().ContextNumber = 4;
    TWorkingFolder in(folder.Path());
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    child = root;
    child.Parent = &root;
    TMove m{53, 61, FT_ROOK, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&m));
    LogMoveToMovesLog(child, m, 1);
    TChessboard workerRoot = root;
    workerRoot.PlyStack = nullptr;
    workerRoot.PlyStack = ClonePlyStack(*root.PlyStack, &workerRoot);
    workerRoot.PlyStack->SearchState.Data.ContextNumber = 5;
    TChessboard worker = child;
    worker.PlyStack = workerRoot.PlyStack;
    LogNodeResultToMovesLog(worker, SR_NOMATE);
    LogLineToMovesLog(worker, "before the first move");
    LogMoveToMovesLog(worker, TMove{63, 62, 0, 0}, 0);
    LogNodeResultToMovesLog(worker, SR_MATE);
    workerRoot.ReleasePlyStack();
    LogNodeResultToMovesLog(child, SR_DOUBTFUL);
    char text[16];
    Move2String(m, text, WPAWN, false);
    TChessboardId id;
    id.FromChessboard(child.Fields);
    root.ReleasePlyStack();
    EXPECT_EQ(ReadLines(folder / "MovesLogger_problem12_thread4.log"),
              (std::vector<std::string>{Dashes, "\t1." + std::string(text) + " " + ToAlphanum6(id) + " Pass 2", "\t1.no mate",
                                        "\tbefore the first move", "\t1.doubtful (0 (temp.reg.))"}));
    EXPECT_EQ(ReadLines(folder / "MovesLogger_problem12_thread5.log"),
              (std::vector<std::string>{Dashes, "NextMultithreadingLevel analysis...", "\t\t1 ... h8-g8", "\t1.mate"}));
}

// A scheduler's worker starts in the file of the node it works for and opens its own at its first move line:
// its release closes its own file (all its lines are in it at once) and leaves the node's open.
TEST(MovesLog, ASchedulerWorkerClosesItsOwnFileAndLeavesItsNodesOpen)
{
    TTestFolder folder;
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 2, error)) << error;
    p.Problem.Id = 14;
    TChessboard& root = p.Root();
    root.Pass = 2;
    p.State().ContextNumber = 4;
    TWorkingFolder in(folder.Path());
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    child = root;
    child.Parent = &root;
    TMove m{53, 61, FT_ROOK, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&m));
    LogMoveToMovesLog(child, m, 1);
    FILE* const nodes = p.State().MovesLogFile;
    ASSERT_NE(nodes, nullptr);
    TChessboard workerRoot = root;
    workerRoot.PlyStack = nullptr;
    workerRoot.PlyStack = ClonePlyStack(*root.PlyStack, &workerRoot);
    workerRoot.PlyStack->SearchState.Data.ContextNumber = 5;
    workerRoot.PlyStack->SearchState.Data.SchedulerKey = 1;
    TChessboard worker = child;
    worker.PlyStack = workerRoot.PlyStack;
    LogLineToMovesLog(worker, "in the node's file");
    LogMoveToMovesLog(worker, TMove{63, 62, 0, 0}, 0);
    LogNodeResultToMovesLog(worker, SR_MATE);
    ASSERT_NE(workerRoot.PlyStack->SearchState.Data.MovesLogFile, nodes);
    workerRoot.ReleasePlyStack();
    EXPECT_EQ(ReadLines(folder / "MovesLogger_problem14_thread5.log"),
              (std::vector<std::string>{Dashes, "NextMultithreadingLevel analysis...", "\t\t1 ... h8-g8", "\t1.mate"}))
        << "the worker's own file is closed at its release";
    EXPECT_EQ(p.State().MovesLogFile, nodes);
    LogLineToMovesLog(child, "the node writes on");
    root.ReleasePlyStack();
    const std::vector<std::string> nodeLines = ReadLines(folder / "MovesLogger_problem14_thread4.log");
    ASSERT_FALSE(nodeLines.empty());
    EXPECT_EQ(nodeLines.back(), "\tthe node writes on");
    EXPECT_NE(std::find(nodeLines.begin(), nodeLines.end(), "\tin the node's file"), nodeLines.end());
}

// The core-search launcher's workers open no file before their first move line: workers whose node the
// register answers at once write their result lines into the launching thread's file, and no file of theirs
// appears.
TEST(MovesLog, CoreSearchWorkersAnsweredAtOnceWriteIntoTheLaunchersFile)
{
    TTestFolder folder;
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 6, error)) << error;
    p.Problem.Id = 13;
    ASSERT_NE(p.Problem.TemporaryRegister, nullptr);
    p.Problem.TemporaryRegister->SetMemoryBudget(16ull << 20);
    p.Problem.TemporaryRegister->SetBucketCount(SmallRegisterBucketCount, true);
    p.Problem.SolveState.BeginSolve();
    TChessboard& root = p.Root();
    root.Pass = 2;
    TSearchStateData& s = p.State();
    s.ContextNumber = 0;
    s.ThreadCap = 2;
    s.RootBoard = &root;
    TWorkingFolder in(folder.Path());
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    child = root;
    child.Parent = &root;
    TMove white{45, 52, 0, 0};  // Kf6-e7
    ASSERT_TRUE(child.MakeWhiteMove(&white));
    LogMoveToMovesLog(child, white, 1);
    TChessboard& node = *root.PlyStack->ChildSlot(child.PliesLeft);
    node = child;
    node.Parent = &child;
    TMove black{55, 54, 0, 0};  // Kh7-g7
    ASSERT_GT(node.MakeBlackMove(&black, false), 0);
    // A no-mate planted in the register for the node: every worker's node answers from it, before any move.
    ASSERT_TRUE(p.Problem.TemporaryRegister->InsertEntry(node.PliesLeft, node, false));
    ASSERT_EQ(p.Problem.TemporaryRegister->Find(node.PliesLeft, node, node.Heur, node.HeurParams), 0);
    ASSERT_TRUE(IsRegisterApplicable(node));
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(node, moves);
    ASSERT_GE(n, 2);
    const TSearchResult r = FindMateMultithreadingLevel<SM_SOLVE, true>(node, n, moves, true);
    EXPECT_EQ(r, SR_NOMATE);
    char text[16];
    Move2String(white, text, WKING, false);
    TChessboardId id;
    id.FromChessboard(child.Fields);
    root.ReleasePlyStack();
    EXPECT_EQ(ReadLines(folder / "MovesLogger_problem13_thread0.log"),
              (std::vector<std::string>{Dashes, "\t1." + std::string(text) + " " + ToAlphanum6(id) + " Pass 2", "\t\t1 ...no mate",
                                        "\t\t1 ...no mate"}));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, (std::vector<std::string>{"MovesLogger_problem13_thread0.log"}));
}

TEST(MovesLog, EveryWorkerWritesAFileOfItsOwn)
{
    TTestFolder folder;
    const TGlobalGuard logMoves(EngineSettings.LogMoves, true);
    // A worker that finds every move taken may search one beside its taker (the default); then the move is in
    // two files. Without that sharing each first move is searched by one worker only.
    const TGlobalGuard noSharing(EngineSettings.LetAnalyzeTheSameMoveInTwoThreads, false);
    TFenProblem fen;
    std::string error;
    ASSERT_TRUE(fen.SetUp("k7/P1p5/1K6/8/N7/8/8/8 w - - 0 1", 2, error)) << error;
    TProblemContext& problem = fen.Problem();
    problem.Id = 3;
    SetUpTemporaryRegisterForSolve(problem);
    problem.SolvingMode = SMF_ALLSOLUTIONS;
    problem.Threads = 3;
    problem.MultithreadingLevels = 1;
    problem.SolveState.BeginSolve();
    TKeyMoveList keys;
    {
        TWorkingFolder in(folder.Path());
        EXPECT_EQ(SolveMultithreaded<true>(problem.StartBoard, problem.Plies, &keys, false), 1);
    }
    ASSERT_EQ(keys.Size(), 1u);
    EXPECT_EQ(MoveName(keys.Moves[0]), "b6a6");
    std::multiset<std::string> firstMoves;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        const std::vector<std::string> lines = ReadLines(entry.path());
        ++files;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], Dashes) << entry.path();
        for (const std::string& line : lines)
            if (line.size() > 3 && line[0] == '\t' && line[1] == '1' && line[2] == '.' && line.find(" Pass ") != std::string::npos)
                firstMoves.insert(line.substr(3, line.find(' ') - 3));
    }
    EXPECT_GE(files, 1);
    EXPECT_LE(files, 3);
    TBenchPosition position;
    ASSERT_TRUE(position.SetUp("k7/P1p5/1K6/8/N7/8/8/8 w - - 0 1", 3, error));
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(position.Root(), moves);
    int legal = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard child = position.Root();
        child.Parent = &position.Root();
        TMove m = moves[i];
        if (child.MakeWhiteMove(&m)) ++legal;
    }
    EXPECT_EQ((int)firstMoves.size(), legal) << "every first move once, in one file";
    EXPECT_EQ(std::set<std::string>(firstMoves.begin(), firstMoves.end()).size(), firstMoves.size());
}

// A logging solve whose White nodes time-slice their moves over scheduler workers: the workers write their
// lines into the log of the thread that owns their node (no second file, no line cut in two), the keys stay,
// and the log holds the lines of the workers' searches, as the same solve without the scheduler does.
TEST(MovesLog, SchedulerWorkersWriteIntoTheLogOfTheirNode)
{
    const TGlobalGuard logMoves(EngineSettings.LogMoves, true);
    std::vector<std::vector<std::string>> logs;
    for (const int schedulerLevels : {3, 0}) {
        TTestFolder folder;
        TFenProblem fen;
        std::string error;
        // Blocked pawn pairs make it more than seven men: the root of a smaller position is marked small and
        // the scheduler takes no part.
        ASSERT_TRUE(fen.SetUp("8/5P1k/5K2/8/8/p1p1p3/P1P1P3/8 w - - 0 1", 9, error)) << error;
        TSolveRunOptions options;
        options.bAllSolutions = true;
        options.SchedulerLevels = schedulerLevels;
        options.bNoHeuristics = true;
        TSolveRunReport report;
        {
            TWorkingFolder in(folder.Path());
            report = SolveProblemForBench(fen.Problem(), options);
        }
        std::vector<std::string> keys;
        for (const TMove& m : report.KeyMoves) keys.push_back(MoveName(m));
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"f6e6", "f6e7", "f7f8r"})) << report.Result << " " << report.Error;
        if (schedulerLevels) EXPECT_GT(report.SchedulerWorkers, 0u) << "the logging nodes used no scheduler";
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u);
        const std::vector<std::string> lines = ReadLines(files[0]);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], Dashes);
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 1), "\t") << "line " << i << ": " << lines[i];
        logs.push_back(lines);
    }
    // The lines of the replies three plies and more below the root come from the workers' searches.
    const auto deepLines = [](const std::vector<std::string>& lines) {
        std::multiset<std::string> deep;
        for (const std::string& line : lines)
            if (line.rfind("\t\t\t\t", 0) == 0 && line.find(" ... ") != std::string::npos) deep.insert(line);
        return deep;
    };
    EXPECT_FALSE(deepLines(logs[0]).empty());
    EXPECT_FALSE(deepLines(logs[1]).empty());
}

} // namespace
