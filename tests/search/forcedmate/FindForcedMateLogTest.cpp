// The FindForcedMate passes with the moves log: the lines of the logging roots and steps against a checked-in
// log of a mate in four, the logging roots answering, storing and counting exactly as the plain ones on the
// soundness cases, the solve's key sets with the log on as with it off, and no file at all with it off.
#include <cstdio>
#include <cstdlib>

#include "core/MoveText.h"
#include "search/forcedmate/FindForcedMateStep.h"
#include "search/boardfacts/MovesLog.h"
#include "tests/search/forcedmate/FindForcedMateLogSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

TMove FirstMoveNamed(TSearchProblem& p, const std::string& name)
{
    for (const TMove& m : p.LegalFirstMoves())
        if (MoveName(m) == name) return m;
    ADD_FAILURE() << "no first move " << name;
    return TMove{};
}

// A mate in three of the soundness cases, the quickest to sweep.
constexpr TMateCase kSmallMateInThree{"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, "h1h3"};

std::string GoldenLogPath()
{
    const char* root = std::getenv("KV_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/fixtures/ffm-golden-moves-log.txt";
}

// Two mates in four: one whose key gives check (so that level 0 plays it too), and one whose key does not,
// with a check that does not mate, below which White has nodes without a candidate.
struct TGoldenPass {
    const char* Fen;
    const char* Kept;
    bool MatesAtLevelZero, MatesAbove;
};
constexpr TGoldenPass kGoldenPasses[] = {
    {"2n1k2r/R2R2p1/2P1K2p/8/8/8/8/8 w k - 0 1", "d7d8", true, true},
    {"5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1", "e1c1", false, true},
    {"5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1", "h7f7", false, false},
};

// Levels 0, 3 and 8 in each group, one thread: a key's pass writes its pass line, the replies and the mate
// line under the key; the other check's pass writes the steps below it down to the nodes without a
// candidate, whose doubtful lines name FindForcedMate. The file equals the checked-in log (KV_FFM_LOG_OUT=path
// copies the file written, to compare by eye).
TEST(FindForcedMateLog, GoldenLogOfMatesInFour)
{
    TTestFolder folder;
    const std::filesystem::path file = folder / "MovesLogger_problem4_thread0.log";
    int answers = 0, mates = 0;
    {
        const TWorkingFolder in(folder.Path());
        for (const TGoldenPass& pass : kGoldenPasses) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(pass.Fen, 4, error)) << error;
            p.Problem.SafeMode = 0;
            p.Problem.Id = 4;
            const TMove kept = FirstMoveNamed(p, pass.Kept);
            OpenMovesLog(p.Root().PlyStack->SearchState);
            FILE* log = p.State().MovesLogFile;
            ASSERT_NE(log, nullptr);
            for (const u8 level : {0, 3, 8})
                for (const u8 group : kFFMGroups) {
                    std::fprintf(log, "# %s kept %s level %d group %d\n", pass.Fen, pass.Kept, (int)level, (int)group);
                    PrepareForcedMatePass(p, kept, level, group);
                    const bool mate = DispatchFindForcedMatePass<true>(p.Root());
                    EXPECT_EQ(mate, level == 0 ? pass.MatesAtLevelZero : pass.MatesAbove) << pass.Fen << " " << pass.Kept << " level " << (int)level
                                                                                         << " group " << (int)group;
                    std::fprintf(log, "# answer %d\n", mate ? 1 : 0);
                    ++answers;
                    mates += mate ? 1 : 0;
                }
        }  // each problem's ply stack closes the file it opened
    }
    ASSERT_TRUE(std::filesystem::exists(file)) << "the log of context 0";
    if (const char* out = std::getenv("KV_FFM_LOG_OUT")) std::filesystem::copy_file(file, out, std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> got = ReadLogLines(file);
    const std::vector<std::string> expected = ReadLogLines(GoldenLogPath());
    ASSERT_FALSE(expected.empty()) << GoldenLogPath();
    EXPECT_EQ(got, expected);
    // What the log must show, whatever else changes in it: a pass line for every pass that played its kept
    // move, the mate line one tab deep for every mate, and a doubtful line that names FindForcedMate.
    int passLines = 0, mateLines = 0, doubtful = 0;
    for (const std::string& line : got) {
        if (line.rfind("\t1.", 0) == 0 && line.find(" Pass ") != std::string::npos) ++passLines;
        if (line == "\t1.mate") ++mateLines;
        if (line.find("doubtful (" + std::string(GetSpecialHeuristicName(SH_FINDFORCEDMATE)) + ")") != std::string::npos) ++doubtful;
    }
    EXPECT_EQ(answers, 27);
    EXPECT_EQ(passLines, 27 - 3) << "no pass line where level 0 refuses the quiet key";
    EXPECT_EQ(mateLines, mates);
    EXPECT_GT(doubtful, 0);
}

// The lines of a step whose White move mates through its move loop (the children stubbed as mated): the move
// line, the replies, and the mate line under the mating move, one tab below the node, never on the node
// itself (which, at the search root, the log leaves out). A stop pending at the move writes no result line.
TEST(FindForcedMateLog, StepMateLineStandsUnderTheMatingMove)
{
    TTestFolder folder;
    struct TRun {
        const char* Name;
        bool Stop;
    } runs[] = {{"mate", false}, {"stop", true}};
    for (const TRun& run : runs) {
        std::vector<std::string> lines;
        {
            const TWorkingFolder in(folder.Path());
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp("7k/pp6/8/3q4/8/8/6R1/K1BQ4 w - - 0 1", 4, error)) << error;
            p.Problem.SafeMode = 0;
            p.Problem.Id = 9;
            PrepareForcedMatePass(p, FirstMoveNamed(p, "d1d5"), 3, 0);
            static TMove candidate;
            candidate = FirstMoveNamed(p, "d1d5");
            FFMStepCallees.GenerateCandidates = [](TChessboard&, TMove* list) -> u8 {
                list[0] = candidate;
                return 1;
            };
            FFMStepCallees.SearchChild = [](TChessboard&, u16) { return true; };
            FFMStepCallees.QuickerMate = [](TChessboard&, int) { return false; };
            if (run.Stop) p.Problem.SolveState.RequestStop();
            const bool mate = FindForcedMateThreadLevel<3, 0, true, true, false, 9>(p.Root(), 0x7FFE);
            FFMStepCallees = TFFMStepCallees{};
            EXPECT_EQ(mate, !run.Stop) << run.Name;
            if (p.State().MovesLogFile) std::fflush(p.State().MovesLogFile);
            lines = ReadLogLines(folder / "MovesLogger_problem9_thread0.log");
        }
        std::filesystem::remove(folder / "MovesLogger_problem9_thread0.log");
        if (run.Stop) {
            EXPECT_TRUE(lines.empty()) << run.Name << ": " << (lines.empty() ? "" : lines.back());
            continue;
        }
        ASSERT_GE(lines.size(), 4u) << run.Name;
        EXPECT_EQ(lines[1].rfind("\t1.Qd1:d5 ", 0), 0u) << lines[1];
        EXPECT_EQ(lines[2].rfind("\t\t1 ... ", 0), 0u) << lines[2];
        EXPECT_EQ(lines.back(), "\t1.mate");
    }
}

// A logging root that a stop, or a skip of a move above it, leaves before its kept move answers no mate and
// writes no line at all: the log never shows a result the pass did not reach.
TEST(FindForcedMateLog, RootLeftByAStopOrASkipWritesNothing)
{
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (const bool stop : {true, false}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(kGoldenPasses[0].Fen, 4, error)) << error;
        p.Problem.SafeMode = 0;
        PrepareForcedMatePass(p, FirstMoveNamed(p, kGoldenPasses[0].Kept), 3, 1);
        TSolveState& st = p.Problem.SolveState;
        st.BeginSolve();
        if (stop) st.RequestStop();
        else ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, (u16)(p.Root().PliesLeft + 1), 1));
        EXPECT_FALSE(DispatchFindForcedMatePass<true>(p.Root())) << (stop ? "stop" : "skip");
        EXPECT_TRUE(FilesIn(folder.Path()).empty()) << (stop ? "stop" : "skip");
    }
}

// A soundness case (a mate in three) at every level and group, its key and three other first moves, and a mate
// in six deep enough for the register: the logging roots answer, store and count as the plain ones. (The long
// twin sweeps every first move of the corpus.)
TEST(FindForcedMateLog, LoggingRootsAnswerStoreAndCountAsThePlainOnes)
{
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (u8 level = 0; level <= FFMMaxThreatLevel; ++level)
        for (const u8 group : kFFMGroups) ExpectLoggingRootsAsPlain(kSmallMateInThree, level, group, 4);
    size_t stored = 0;
    for (const u8 group : kFFMGroups) stored += ExpectLoggingRootsAsPlain({"4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 6, "a1a8"}, 3, group, 4);
    EXPECT_GT(stored, 0u) << "the mate in six stores facts";
}

// A solve with FindForcedMate forced at a level and group, in a scratch folder: with the log off no file
// appears; with it on, one file per solve thread, each opening with its rule, and the key set is the one
// without the log.
TEST(FindForcedMateLog, SolveKeySetsWithAndWithoutTheLog)
{
    const TMateCase c = kSmallMateInThree;
    struct TRun {
        int Threads;
        u8 Level, Group;
    } runs[] = {{1, 3, 1}, {1, 8, 0}, {1, 2, 255}, {2, 3, 255}};
    for (const TRun& run : runs) {
        ForcedPassSettings() = {run.Level, run.Group};
        bool (*const pass)(TChessboard&) = run.Threads > 1 ? &PassAtForcedLevelOnAnyThread : &PassAtForcedLevel;
        const std::string where = std::to_string(run.Threads) + " thread(s), level " + std::to_string(run.Level) + " group " + std::to_string(run.Group);
        std::vector<std::string> keys[2];
        for (const bool log : {false, true}) {
            TTestFolder folder;
            const TGlobalGuard logMoves(EngineSettings.LogMoves, log);
            {
                const TWorkingFolder in(folder.Path());
                std::string result;
                keys[log] = SolveWithForcedFindForcedMate(c, pass, result, run.Threads);
                EXPECT_EQ(keys[log], SortedExpectedKeys(c)) << where << (log ? " log on" : " log off") << ": " << result;
            }
            const std::vector<std::filesystem::path> files = FilesIn(folder.Path());
            if (!log) {
                EXPECT_TRUE(files.empty()) << where << ": a file with the log off: " << (files.empty() ? "" : files[0].string());
                continue;
            }
            EXPECT_GE(files.size(), 1u) << where;
            for (const std::filesystem::path& file : files) {
                const std::vector<std::string> lines = ReadLogLines(file);
                ASSERT_FALSE(lines.empty()) << file;
                EXPECT_EQ(lines[0], std::string(52, '-')) << file;
            }
        }
        EXPECT_EQ(keys[1], keys[0]) << where;
    }
}

} // namespace
