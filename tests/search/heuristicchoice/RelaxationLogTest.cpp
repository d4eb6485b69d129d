// The relaxation log: off means no file; each relaxation writes its BEFORE and AFTER lines in order, also the
// nested one of a board with Black to move; and the AFTER line of a relaxation left by an exception is
// written too, without taking memory when none can be had, so that a failing allocation cannot end the
// program while it unwinds; a solve writes them for each relaxation between its passes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/SpecialHeuristicNames.h"
#include "platform/System.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/heuristicchoice/RelaxationLog.h"
#include "search/boardtests/SolveDriverServices.h"
#include "tests/search/KeySetTestSupport.h"
#include "tests/search/SearchTestSupport.h"

// Every allocation of this test program fails while this is set.
static std::atomic<bool> FailAllocations{false};

void* operator new(std::size_t size)
{
    if (FailAllocations.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The no-throw forms too (the ply stack takes its boards with them), so that every allocation of the
// program pairs with the deletes above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (FailAllocations.load(std::memory_order_relaxed)) return nullptr;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Runs the test in a folder of its own (the log is written to the current folder) with the log switched on.
class TLogFolder {
public:
    explicit TLogFolder(bool on)
        : m_Before(std::filesystem::current_path()),
          m_Folder(std::filesystem::temp_directory_path() / ("kv_relaxlog_" + std::to_string(GetOwnProcessId()) + "_" +
                                                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                                             ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          m_Option(EngineSettings.TryRelaxSpecialHeuristicsLog.load())
    {
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        std::filesystem::current_path(m_Folder);
        EngineSettings.TryRelaxSpecialHeuristicsLog = on;
    }
    ~TLogFolder()
    {
        EngineSettings.TryRelaxSpecialHeuristicsLog = m_Option;
        std::filesystem::current_path(m_Before);
        std::filesystem::remove_all(m_Folder);
    }
    bool Exists() const { return std::filesystem::exists(m_Folder / "TryRelaxSpecialHeuristics.log"); }
    std::vector<std::string> Lines() const
    {
        std::ifstream file(m_Folder / "TryRelaxSpecialHeuristics.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path m_Before, m_Folder;
    bool m_Option;
};

// The part after the time stamp ("2024-03-05 07:04:09 "): the step, the thread and the description.
std::string AfterStamp(const std::string& line) { return line.size() > 20 ? line.substr(20) : line; }

struct TLogBoard {
    TLogBoard()
    {
        std::string error;
        EXPECT_TRUE(p.SetUp("8/8/8/4k3/8/8/8/RRB3K1 w - - 0 1", 4, error)) << error;
        B().Heur = SH_SWEEPINGWHITEROOK | SH_ZUGZWANG;
        B().HeurParams = ComputeHeurParams(B());
        p.State().ContextNumber = 3;
    }
    TChessboard& B() { return p.Root(); }
    TSearchProblem p;
};

TEST(RelaxationLog, OffWritesNothing)
{
    TLogFolder folder(false);
    TLogBoard t;
    TryRelaxSpecialHeuristics(t.B());
    EXPECT_FALSE(folder.Exists());
}

TEST(RelaxationLog, LinesOfEachRelaxation)
{
    TLogFolder folder(true);
    TLogBoard t;
    TryRelaxSpecialHeuristics(t.B());
    std::vector<std::string> lines = folder.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(AfterStamp(lines[0]), "BEFORE th=3 SH_SWEEPINGWHITEROOK, SH_ZUGZWANG");
    EXPECT_EQ(AfterStamp(lines[1]), "AFTER  th=3 SH_ZUGZWANG");

    // Black to move: the position before it relaxes inside, its lines between the board's own.
    TChessboard& child = *t.B().PlyStack->ChildSlot(t.B().PliesLeft);
    child = t.B();
    child.Parent = &t.B();
    TMove move{Sq("a1"), Sq("a2"), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&move));
    TryRelaxSpecialHeuristics(child);
    lines = folder.Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(AfterStamp(lines[2]), "BEFORE th=3 SH_ZUGZWANG");
    EXPECT_EQ(AfterStamp(lines[3]), "BEFORE th=3 SH_ZUGZWANG");
    EXPECT_EQ(AfterStamp(lines[4]).substr(0, 12), "AFTER  th=3 ");
    EXPECT_EQ(AfterStamp(lines[5]).substr(0, 12), "AFTER  th=3 ");

    // Switched off in the ply stack: the lines are still written.
    t.B().Heur = SH_ZUGZWANG;
    t.B().HeurParams = ComputeHeurParams(t.B());
    t.p.State().bRelaxationEnabled = 0;
    EXPECT_EQ(TryRelaxSpecialHeuristics(t.B()), 0);
    EXPECT_EQ(folder.Lines().size(), 8u);
}

TEST(RelaxationLog, TimeStamp)
{
    std::tm time{};
    time.tm_year = 2024 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 7;
    time.tm_min = 4;
    time.tm_sec = 9;
    char stamp[RelaxationLogTimeSize];
    FormatRelaxationLogTime(time, stamp);
    EXPECT_STREQ(stamp, "2024-03-05 07:04:09");
}

// A relaxation left by bad_alloc while no memory can be had: the guard still writes its AFTER line, and
// the exception reaches the caller instead of ending the program.
TEST(RelaxationLog, AfterLineWhileAnExceptionUnwinds)
{
    TLogFolder folder(true);
    TLogBoard t;
    bool caught = false;
    try {
        const TRelaxationLogGuard after(t.B());
        FailAllocations = true;
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        FailAllocations = false;
        caught = true;
    }
    FailAllocations = false;
    EXPECT_TRUE(caught);
    const std::vector<std::string> lines = folder.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(AfterStamp(lines[0]).substr(0, 12), "AFTER  th=3 ");
    EXPECT_NE(lines[0].find("Heur=" + std::to_string(SH_SWEEPINGWHITEROOK | SH_ZUGZWANG)), std::string::npos);
}

// The BEFORE line itself fails for want of memory: the relaxation is left by that failure, and its AFTER
// line is still written.
TEST(RelaxationLog, AfterLineWhenTheBeforeLineFails)
{
    TLogFolder folder(true);
    TLogBoard t;
    bool caught = false;
    try {
        FailAllocations = true;
        TryRelaxSpecialHeuristics(t.B());
    } catch (const std::bad_alloc&) {
        caught = true;
    }
    FailAllocations = false;
    EXPECT_TRUE(caught);
    const std::vector<std::string> lines = folder.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(AfterStamp(lines[0]).substr(0, 12), "AFTER  th=3 ");
    EXPECT_NE(lines[0].find("Heur=" + std::to_string(SH_SWEEPINGWHITEROOK | SH_ZUGZWANG)), std::string::npos);
}

// Any other exception leaves memory to be had: its AFTER line describes the heuristics as every other one.
TEST(RelaxationLog, AfterLineOfAnExceptionWithMemoryDescribesTheHeuristics)
{
    TLogFolder folder(true);
    TLogBoard t;
    bool caught = false;
    try {
        const TRelaxationLogGuard after(t.B());
        throw std::runtime_error("relaxation failed");
    } catch (const std::runtime_error&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    const std::vector<std::string> lines = folder.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(AfterStamp(lines[0]), "AFTER  th=3 SH_SWEEPINGWHITEROOK, SH_ZUGZWANG");
}

}  // namespace

// A solve whose passes find no mate relaxes between them: each relaxation of the solve leaves its BEFORE and
// AFTER lines, in pairs.
TEST(RelaxationLog, SolveWithoutMateLogsEveryRelaxationOfItsPasses)
{
    TLogFolder folder(true);
    const TKeySetSolve solve = SolveKeySet("k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3, TSolveMode::Quick, 1);
    EXPECT_EQ(solve.Result, "nomate");
    const std::vector<std::string> lines = folder.Lines();
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(lines.size() % 2, 0u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(AfterStamp(lines[i]).substr(0, 12), i % 2 == 0 ? "BEFORE th=0 " : "AFTER  th=0 ") << lines[i];
    EXPECT_EQ(AfterStamp(lines.front()), "BEFORE th=0 SH_3MOVESTOMATE");
    // The last relaxation leaves no heuristic for the last pass.
    EXPECT_EQ(AfterStamp(lines.back()), "AFTER  th=0 ");
}
