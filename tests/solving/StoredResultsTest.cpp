// What a finished solve leaves in the start position's ".cpdb" file: the single key of a one-solution run, the
// key list of an all-solutions run, nothing for short problems, stopped runs or a memory-only register.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "platform/Files.h"
#include "problems/ProblemContext.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/ChessboardRegister.h"
#include "solving/results/StoredResults.h"
#include "tests/app/TempFolder.h"
#include "tests/support/TestBoards.h"

namespace {

class StoredResultsTest : public testing::Test {
protected:
    // The register's files are named relative to the current folder, the program folder of a real run.
    void SetUp() override
    {
        m_SavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder.Path());
        MakeResultsFolder();
    }
    // The folder of the solved-problem files, which the user's program folder provides.
    void MakeResultsFolder() { std::filesystem::create_directories(m_Folder.Path() / "SolvedProblemsDB"); }
    void TearDown() override
    {
        m_Fen.reset();
        std::filesystem::current_path(m_SavedFolder);
    }
    TProblemContext& SetUpProblem(int moves, bool bAll, u8 threads = 1)
    {
        std::string error;
        m_Fen = std::make_unique<TFenProblem>();
        EXPECT_TRUE(m_Fen->SetUp("6k1/8/6K1/8/8/8/8/R1R5 w - - 0 1", moves, error)) << error;
        TProblemContext& problem = m_Fen->Problem();
        problem.SolvingMode = bAll ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
        problem.Threads = threads;
        TieSolvedProblemRegister(problem, problem.StartBoard->Fields);
        return problem;
    }
    // The one ".cpdb" file of the folder; empty when there is none.
    std::string CpdbBytes()
    {
        std::string bytes;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(m_Folder.Path(), error); it != std::filesystem::recursive_directory_iterator();
             ++it)
            if (it->path().extension() == ".cpdb") ReadWholeFile(it->path(), bytes);
        return bytes;
    }

    // The ".cpdb.BAK" copies of the folder.
    std::vector<std::filesystem::path> CpdbBackups()
    {
        std::vector<std::filesystem::path> found;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(m_Folder.Path(), error); it != std::filesystem::recursive_directory_iterator();
             ++it)
            if (it->path().filename().string().ends_with(".cpdb.BAK")) found.push_back(it->path());
        return found;
    }
    void RemoveCpdbBackups()
    {
        for (const auto& path : CpdbBackups()) std::filesystem::remove(path);
    }
    std::string CpdbBackupBytes()
    {
        std::string bytes;
        for (const auto& path : CpdbBackups()) ReadWholeFile(path, bytes);
        return bytes;
    }

    TTempProgramFolder m_Folder;
    std::filesystem::path m_SavedFolder;
    std::unique_ptr<TFenProblem> m_Fen;
    const TMove m_KeyA{Sq("a1"), Sq("a8"), 0, 0};
    const TMove m_KeyC{Sq("c1"), Sq("c8"), 0, 0};
};

TEST_F(StoredResultsTest, OneSolutionRunsStoreTheirKeyOnce)
{
    TProblemContext& problem = SetUpProblem(7, false);
    ASSERT_TRUE(StoreSolveResult(problem, {m_KeyA}, 0, 1234, false));
    const std::string first = CpdbBytes();
    ASSERT_EQ(first.size(), 48u);
    EXPECT_EQ(problem.SolvedProblemRegister->Summary.PartialHasKeyMove, 1u);
    EXPECT_EQ(problem.SolvedProblemRegister->Summary.PartialKeyTo, Sq("a8"));
    EXPECT_EQ(problem.SolvedProblemRegister->Summary.Plies, 13);
    // The same key again: the record stays as it was, and the file is written again with the same bytes,
    // its old version becoming the backup.
    RemoveCpdbBackups();
    EXPECT_TRUE(StoreSolveResult(problem, {m_KeyA}, 0, 99, false));
    EXPECT_EQ(CpdbBytes(), first);
    EXPECT_EQ(CpdbBackupBytes(), first);
    EXPECT_EQ(problem.SolvedProblemRegister->Summary.PartialMilliseconds, 1234u);
    // No key is a result too.
    EXPECT_TRUE(StoreSolveResult(problem, {}, 0, 5, false));
    EXPECT_EQ(problem.SolvedProblemRegister->Summary.PartialHasKeyMove, 0u);
}

TEST_F(StoredResultsTest, AllSolutionsRunsStoreTheKeyList)
{
    TProblemContext& problem = SetUpProblem(7, true);
    ASSERT_TRUE(StoreSolveResult(problem, {m_KeyA, m_KeyC}, 0, 50, false));
    EXPECT_EQ(CpdbBytes().size(), 48u + 2 * 4);
    EXPECT_EQ(problem.SolvedProblemRegister->Summary.CompleteMoveCount, 2u);
    EXPECT_EQ(problem.SolvedProblemRegister->Summary.HasCompleteResult, 1);
}

TEST_F(StoredResultsTest, ShortStoppedOrMemoryOnlyRunsStoreNothing)
{
    {
        TProblemContext& problem = SetUpProblem(6, false);  // 11 plies
        EXPECT_FALSE(StoreSolveResult(problem, {m_KeyA}, 0, 1, false));
    }
    {
        TProblemContext& problem = SetUpProblem(7, false);
        EXPECT_FALSE(StoreSolveResult(problem, {m_KeyA}, 0, 1, true));  // one thread, stopped
        problem.SolvingMode = SMF_ALLSOLUTIONS;
        problem.Threads = 4;
        EXPECT_FALSE(StoreSolveResult(problem, {m_KeyA}, 0, 1, true));  // stopped before all keys were known
        problem.SolvingMode = SMF_SINGLESOLUTION;
        EXPECT_TRUE(StoreSolveResult(problem, {m_KeyA}, 0, 1, true));  // several threads proved a key
    }
    EXPECT_EQ(CpdbBytes().size(), 48u);
    std::filesystem::remove_all(m_Folder.Path() / "SolvedProblemsDB");
    MakeResultsFolder();
    {
        TProblemContext& problem = SetUpProblem(7, false);
        problem.SolvedProblemRegister->bTemporary = 1;
        EXPECT_FALSE(StoreSolveResult(problem, {m_KeyC}, 0, 1, false));
    }
    EXPECT_EQ(CpdbBytes(), "");
}

// Stops that are not the user's leave the same stop state: the solving-time budget, the stop of every solve
// before a file operation or at the close, a failed check of the expected order of White's moves. A run they
// cut short stores what a stopped run stores: never a key list (all-solutions: the list may miss keys).
TEST_F(StoredResultsTest, EveryStopIsAStopForTheStoredResults)
{
    struct TCase {
        bool bAll;
        u8 threads;
        bool bStored;
    } cases[] = {
        {true, 4, false},   // the key list found until the stop is no complete answer
        {true, 1, false},
        {false, 1, false},  // one thread: the key found is not proved
        {false, 4, true},   // several threads proved the key
    };
    for (const TCase& c : cases) {
        TProblemContext& problem = SetUpProblem(7, c.bAll, c.threads);
        problem.SolveState.BeginSolve();
        problem.SolveState.StopAllThreads();
        EXPECT_EQ(StoreSolveResult(problem, {m_KeyA}, 1, 10, false), c.bStored) << "all " << c.bAll << ", threads " << (int)c.threads;
        EXPECT_EQ(problem.SolvedProblemRegister->Summary.HasCompleteResult, 0) << "all " << c.bAll << ", threads " << (int)c.threads;
        std::filesystem::remove_all(m_Folder.Path() / "SolvedProblemsDB");
        MakeResultsFolder();
    }
    EXPECT_EQ(CpdbBytes(), "");
}

// A program folder without the folder of the solved-problem files: the summary is not saved, and no folder is
// made for it.
TEST_F(StoredResultsTest, NoResultsFolderNoSave)
{
    std::filesystem::remove_all(m_Folder.Path() / "SolvedProblemsDB");
    TProblemContext& problem = SetUpProblem(7, false);
    EXPECT_FALSE(StoreSolveResult(problem, {m_KeyA}, 0, 1234, false));
    EXPECT_EQ(problem.SolvedProblemRegister->Summary.PartialHasKeyMove, 1u);  // the record is kept for this run
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Path() / "SolvedProblemsDB"));
}

}  // namespace

// Both records share one plies field: a record found for other plies than the latest update's no longer
// answers, so that a key list of a mate in 8 is never read as the keys of a mate in 7 (false keys), nor a
// single key found in 7 moves kept for a request of fewer.
TEST_F(StoredResultsTest, AnUpdateForOtherPliesRetiresTheOtherRecord)
{
    TProblemContext& problem = SetUpProblem(7, true);
    TChessboardRegister<bool>& reg = *problem.SolvedProblemRegister;
    std::vector<TMove> keys;
    u8 flag = 0;
    TStoredResultInfo info;
    ASSERT_TRUE(UpdateKeyListRecord(reg, {m_KeyA, m_KeyC}, 0, 15, 50));
    ASSERT_TRUE(FindStoredResult(problem, 15, keys, flag, info));
    EXPECT_EQ(keys.size(), 2u);

    ASSERT_TRUE(UpdateSingleKeyRecord(reg, &m_KeyA, 13, 70));
    EXPECT_EQ(reg.Summary.Plies, 13);
    EXPECT_EQ(reg.Summary.HasCompleteResult, 0) << "the list of 15 plies must not answer for 13";
    EXPECT_EQ(CpdbBytes().size(), 48u) << "and it is no longer written";
    ASSERT_TRUE(FindStoredResult(problem, 13, keys, flag, info));
    EXPECT_EQ(keys.size(), 1u) << "13 plies: the single key";
    EXPECT_TRUE(UpdateSingleKeyRecord(reg, &m_KeyA, 17, 1)) << "the same key again still writes the file";
    EXPECT_EQ(reg.Summary.Plies, 13) << "but leaves the summary as it was";

    ASSERT_TRUE(UpdateKeyListRecord(reg, {m_KeyC}, 0, 11, 5));
    EXPECT_EQ(reg.Summary.HasPartialResult, 0) << "a key found in 13 plies says nothing about 11";
    EXPECT_FALSE(FindStoredResult(problem, 13, keys, flag, info));
    ASSERT_TRUE(FindStoredResult(problem, 11, keys, flag, info));
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(CpdbBytes().size(), 48u + 4);

    // The same plies keep both records.
    ASSERT_TRUE(UpdateSingleKeyRecord(reg, &m_KeyA, 11, 9));
    EXPECT_EQ(reg.Summary.HasCompleteResult, 1);
}
