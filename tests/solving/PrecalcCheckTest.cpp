// The window's check of precalculated data over a whole generated type: an entry corrupted on purpose in
// the plain data file is listed in the failure file and, in fix mode, mended in the file to the value the
// engine's own search confirms, and to nothing else; stop, second pass, partial data and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>

#include "bench/SolveCommands.h"
#include "problems/ProblemContext.h"
#include "globalregister/PrecalcVerification.h"
#include "globalregister/PositionIndex.h"
#include "solving/tools/PrecalcCheck.h"
#include "solving/tools/PrecalcConfirmation.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

struct TScriptedUi {
    std::vector<std::wstring> Asked;
    std::vector<TPrecalcAnswer> Answers;  // in order; No when they run out
    std::wstring Status;
    TPrecalcCheckUi Ui()
    {
        TPrecalcCheckUi ui;
        ui.Ask = [this](const std::wstring& text, const std::wstring&, TPrecalcButtons, TPrecalcIcon) {
            Asked.push_back(text);
            if (Asked.size() > Answers.size()) return TPrecalcAnswer::No;
            return Answers[Asked.size() - 1];
        };
        ui.SetStatus = [this](const std::wstring& text) { Status = text; };
        return ui;
    }
    bool AskedAbout(const std::wstring& part) const
    {
        for (const std::wstring& a : Asked)
            if (a.find(part) != std::wstring::npos) return true;
        return false;
    }
};

class PrecalcCheck : public TPrecalcFixture {
protected:
    void SetUp() override
    {
        TPrecalcFixture::SetUp();
        PrecalcCheckUnattended = false;
        PrecalcCheckThreadCount = 3;
        EngineSettings.UseDataPackedForRandomAccess = 0;
        m_Problem = std::make_unique<TProblemContext>();
    }
    void TearDown() override
    {
        PrecalcCheckConfirmation = ConfirmPrecalcValueByOwnSearch;
        PrecalcCheckThreadCount = 0;
        PrecalcCheckUnattended = false;
        m_Problem.reset();
        TPrecalcFixture::TearDown();
    }

    // An index of the type whose generated value is `moves`, with Black not in check.
    static u64 IndexWithMate(const std::string& type, u8 moves)
    {
        const TGeneratedTable& table = *SharedGenerator().Find(type);
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
        for (u64 i = 5000; i < table.White.size(); ++i)
            if (table.White[i] == moves && IndexToBoard(shape, i, board) && BoardOfFields(board.Fields).BlackKingChecker < 0) return i;
        return 0;
    }
    std::vector<u8> ReadBytes(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
    }
    std::string FailureText(const std::string& type, bool second) const
    {
        // A text file: its lines end in CR LF on Windows; the lines are compared without the CR.
        std::ifstream in(std::filesystem::path(PrecalcFailureFilePath(type, second)), std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }
    // Writes the generated table with one entry changed; returns the original bytes.
    std::vector<u8> WriteCorrupted(const std::string& type, u64 index, u8 value)
    {
        WriteGenerated(type);
        std::vector<u8> bytes = ReadBytes(PlainPath(type));
        std::vector<u8> corrupted = bytes;
        corrupted[index] = value;
        WriteFile(PlainPath(type), corrupted);
        return bytes;
    }
    u32 Run(const std::string& type, TScriptedUi& ui, bool partial = false)
    {
        // Any position of the type: the check takes the displayed board's type.
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
        u64 i = 1000;
        while (!IndexToBoard(shape, i, board)) ++i;
        m_Displayed = BoardOfFields(board.Fields, 3);
        m_Displayed.Problem = m_Problem.get();
        m_Problem->SolveState.BeginSolve();
        const TPrecalcCheckUi callbacks = ui.Ui();
        return RunPrecalcCheck(*m_Problem, m_Displayed, partial, callbacks);
    }
    static size_t CountLines(const std::string& text) { return (size_t)std::count(text.begin(), text.end(), '\n'); }
    static std::string LineStart(u64 index) { return std::to_string(index) + ","; }
    // The failure line of the index, without its line end; empty when there is none.
    static std::string LineOf(const std::string& text, u64 index)
    {
        const std::string start = LineStart(index);
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.rfind(start, 0) == 0) return line;
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return "";
    }

    std::unique_ptr<TProblemContext> m_Problem;
    TChessboard m_Displayed{};
};

TEST_F(PrecalcCheck, LostMateIsListedAndMendedOnlyToTheConfirmedValue)
{
    const u64 index = IndexWithMate("R", 3);
    ASSERT_NE(index, 0u);
    struct Case {
        TPrecalcAnswer fix;
        TPrecalcFixConfirmation confirm;
        bool mended;
        const char* what;
    };
    const Case cases[] = {
        {TPrecalcAnswer::No, ConfirmPrecalcValueByOwnSearch, false, "look only: the file stays as it is"},
        {TPrecalcAnswer::Yes, [](const TChessboard&, i16, i16, const TSolveState*) { return false; }, false, "the search does not confirm: nothing written"},
        {TPrecalcAnswer::Yes, ConfirmPrecalcValueByOwnSearch, true, "the engine's search confirms the mate in three"},
    };
    for (const Case& c : cases) {
        const std::vector<u8> original = WriteCorrupted("R", index, 0);
        std::filesystem::remove(std::filesystem::path(PrecalcFailureFilePath("R", false)));
        PrecalcCheckConfirmation = c.confirm;
        TScriptedUi ui;
        ui.Answers = {c.fix};
        EXPECT_EQ(Run("R", ui), 0u) << c.what;
        EXPECT_TRUE(ui.AskedAbout(L"Should program try to fix data")) << c.what;
        const std::string failures = FailureText("R", false);
        const std::string line = LineOf(failures, index);
        ASSERT_FALSE(line.empty()) << c.what << ": " << failures;
        EXPECT_EQ(line.substr(line.size() - 4), ",0,5") << line;
        const TPrecalcCheckCounts counts = GetLastPrecalcCheckCounts();
        EXPECT_GE(counts.Found, 1u);
        EXPECT_EQ(counts.Fixed, c.mended ? 1u : 0u) << c.what;
        EXPECT_EQ(PrecalcCheckLastFaultCount.load(), counts.Found);
        const std::vector<u8> after = ReadBytes(PlainPath("R"));
        ASSERT_EQ(after.size(), original.size());
        EXPECT_EQ(after[index], c.mended ? 3 : 0) << c.what;
        // Predecessors of the corrupted entry may compute other values; none of them may be written.
        std::vector<u8> rest = after, originalRest = original;
        rest[index] = originalRest[index] = 0;
        EXPECT_TRUE(rest == originalRest) << c.what;
        EXPECT_EQ(ui.Status.rfind(L"Complete (", 0), 0u) << c.what;
        EXPECT_TRUE(m_Problem->SolveState.IsStopped()) << "an attended run ends with the state at stop";
    }
}

// A fix whose write to the file fails: a value the engine's search confirmed still goes into memory (it is
// proved), one it did not confirm does not (a wrong value there would spread to the predecessors as a false
// mate). The write is made to fail by a limit on the size of the files the process writes, below the entry's
// offset: the failure file stays far smaller.
TEST_F(PrecalcCheck, AConfirmedFixWhoseWriteFailsIsStillSetInMemory)
{
#ifdef _WIN32
    GTEST_SKIP() << "the failing write is made with a file size limit of the process, which Windows has not";
#else
    const u64 index = IndexWithMate("R", 3);
    ASSERT_GE(index, 5000u);
    const struct {
        TPrecalcFixConfirmation confirm;
        u16 inMemory;  // in plies, as the register answers
        const char* what;
    } cases[] = {
        {ConfirmPrecalcValueByOwnSearch, 5, "confirmed: the mate in three (5 plies) set in memory though the file kept its fault"},
        {[](const TChessboard&, i16, i16, const TSolveState*) { return false; }, 0, "not confirmed: memory keeps the old entry"},
    };
    for (const auto& c : cases) {
        WriteCorrupted("R", index, 0);
        std::filesystem::remove(std::filesystem::path(PrecalcFailureFilePath("R", false)));
        PrecalcCheckConfirmation = c.confirm;
        TScriptedUi ui;
        ui.Answers = {TPrecalcAnswer::Yes};
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = (rlim_t)index;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const u32 rc = Run("R", ui);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedSignal);
        EXPECT_EQ(rc, 0u) << c.what;
        EXPECT_EQ(GetLastPrecalcCheckCounts().Fixed, 0u) << c.what << ": the write failed";
        EXPECT_EQ(ReadBytes(PlainPath("R"))[index], 0) << c.what;
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterialForBoard(m_Displayed);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(ReadMateByIndex(*sub, index), c.inMemory) << c.what;
        ReleaseGlobalSubregister(sub);
        ReleaseGlobalRegisterBuffers(m_Register, false);
    }
#endif
}

// The judge of fixes: only the exact mate length the search finds, never with the data's help, never
// after a stop.
TEST_F(PrecalcCheck, OwnSearchConfirmsOnlyTheExactMate)
{
    WriteGenerated("R");
    const u64 index = IndexWithMate("R", 3);
    const TGlobalSubregister shape(PosTypeToMaterialKey("R"));
    TChessboard decoded = BoardFromPlacement("8/8/8/8/8/8/8/8");
    ASSERT_TRUE(IndexToBoard(shape, index, decoded));
    const TChessboard board = BoardOfFields(decoded.Fields, 5);
    const struct {
        i16 moves, stored;
        bool confirmed;
    } cases[] = {{3, 0, true}, {2, 0, false}, {4, 0, false}, {0, 3, false}, {0, 2, true}, {-1, 3, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ConfirmPrecalcValueByOwnSearch(board, c.moves, c.stored), c.confirmed) << c.moves << " / " << c.stored;
    TSolveState stopped;
    stopped.StopAllThreads();
    EXPECT_FALSE(ConfirmPrecalcValueByOwnSearch(board, 3, 0, &stopped));
}

// A successor whose type has no data is settled by its material, a mate in one or a mate in two; anything
// longer stays undecided (the check then reports the missing data instead of guessing).
TEST(PrecalcDecisionWithoutData, MaterialMateInOneAndMateInTwoDecide)
{
    const struct {
        const char* fen;
        i8 decided;
    } cases[] = {
        {"k7/8/8/8/8/8/8/4K1N1 w - - 0 1", 0},   // a lone knight cannot mate
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1},    // Ra8#
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 3},    // Kf7 and the rook mates on the h-file or the 8th rank
        {"k7/8/8/8/8/8/8/4K2R w - - 0 1", -1},   // a long mate: not for the short tests
    };
    for (const auto& c : cases) {
        TFenProblem fen;
        std::string error;
        ASSERT_TRUE(fen.SetUp(c.fen, 6, error)) << error;
        TChessboard& board = *fen.Problem().StartBoard;
        EXPECT_EQ(DecideMateWithoutRegister(board), c.decided) << c.fen;
        EXPECT_EQ(DecideMateByShortSearches(board), c.decided) << c.fen;
        // The check's own work boards: a ply stack of their own and no problem behind them.
        TChessboard work;
        work.InitEmpty(true);
        std::copy(std::begin(board.Fields), std::end(board.Fields), work.Fields);
        work.RecomputeFromSquares(true);
        work.PliesLeft = work.RootPliesLeft = 13;
        EXPECT_EQ(DecideMateWithoutRegister(work), c.decided) << c.fen << " on a work board";
        work.ReleasePlyStack();
    }
}

TEST_F(PrecalcCheck, SoundDataGiveNoFaultAndUnattendedRunsAskNothing)
{
    WriteGenerated("N");
    EngineSettings.GlobalRegisterForceDiskAccess = true;
    EngineSettings.UseDataPackedForRandomAccess = 2;
    PrecalcCheckUnattended = true;
    TScriptedUi ui;
    EXPECT_EQ(Run("N", ui), 0u);
    EXPECT_TRUE(ui.Asked.empty());
    EXPECT_EQ(ui.Status, L"Complete (0 fault(s) found, 0 fixable, 0 fixed)");
    EXPECT_FALSE(m_Problem->SolveState.IsStopped()) << "an unattended run leaves the state as it ended";
    EXPECT_TRUE(EngineSettings.GlobalRegisterForceDiskAccess) << "options come back after the run";
    EXPECT_EQ(EngineSettings.UseDataPackedForRandomAccess.load(), 2);
}

TEST_F(PrecalcCheck, OptionQuestionsEndOrChangeTheRun)
{
    WriteGenerated("N");
    EngineSettings.GlobalRegisterForceDiskAccess = true;
    TScriptedUi refused;
    refused.Answers = {TPrecalcAnswer::No};
    EXPECT_EQ(Run("N", refused), 1u);
    EXPECT_TRUE(refused.AskedAbout(L"GlobalRegisterForceDiskAccess"));
    EXPECT_EQ(refused.Asked.size(), 1u);

    TScriptedUi changed;
    changed.Answers = {TPrecalcAnswer::Cancel, TPrecalcAnswer::No};
    EXPECT_EQ(Run("N", changed), 0u);
    EXPECT_TRUE(EngineSettings.GlobalRegisterForceDiskAccess) << "changed for the run only";
}

TEST_F(PrecalcCheck, MissingDataAreReported)
{
    TScriptedUi ui;
    ui.Answers = {TPrecalcAnswer::No};
    EXPECT_EQ(Run("Q", ui), 1u);
    EXPECT_TRUE(ui.AskedAbout(L"No information about positions of this type"));
}

TEST_F(PrecalcCheck, StopCancelsTheRun)
{
    WriteGenerated("N");
    TScriptedUi ui;
    ui.Answers = {TPrecalcAnswer::No};
    TPrecalcCheckUi callbacks = ui.Ui();
    auto ask = callbacks.Ask;
    // The user's stop reaches the run through the problem's solve state, as the window's stop command does.
    callbacks.Ask = [&](const std::wstring& t, const std::wstring& c, TPrecalcButtons b, TPrecalcIcon i) {
        const TPrecalcAnswer a = ask(t, c, b, i);
        if (t.find(L"Should program") != std::wstring::npos) m_Problem->SolveState.RequestStop();
        return a;
    };
    const TGlobalSubregister shape(PosTypeToMaterialKey("N"));
    TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
    u64 i = 1000;
    while (!IndexToBoard(shape, i, board)) ++i;
    m_Displayed = BoardOfFields(board.Fields, 3);
    m_Problem->SolveState.BeginSolve();
    EXPECT_EQ(RunPrecalcCheck(*m_Problem, m_Displayed, false, callbacks), 0u);
    EXPECT_EQ(ui.Status, L"Cancelled");
    EXPECT_TRUE(ui.AskedAbout(L"Check failed because of the following reason:\nCancelled by user"));
}

TEST_F(PrecalcCheck, SecondPassVisitsTheFirstPassFaults)
{
    const u64 index = IndexWithMate("R", 3);
    WriteCorrupted("R", index, 0);
    TScriptedUi first;
    first.Answers = {TPrecalcAnswer::No};
    ASSERT_EQ(Run("R", first), 0u);
    ASSERT_FALSE(LineOf(FailureText("R", false), index).empty());

    TScriptedUi second;
    second.Answers = {TPrecalcAnswer::No, TPrecalcAnswer::Yes};
    ASSERT_EQ(Run("R", second), 0u);
    EXPECT_TRUE(second.AskedAbout(L"already exists\nApply second-pass fixes to data?"));
    EXPECT_FALSE(LineOf(FailureText("R", true), index).empty());
    EXPECT_LE(GetLastPrecalcCheckCounts().Found, CountLines(FailureText("R", false)));

    TScriptedUi refused;
    refused.Answers = {TPrecalcAnswer::No, TPrecalcAnswer::Yes};
    EXPECT_EQ(Run("R", refused), 1u) << "a second-pass file already there must be merged by hand";
    EXPECT_TRUE(refused.AskedAbout(L"Istnieje plik 2-giego passu"));
}

TEST_F(PrecalcCheck, PartialDataMissBeyondTheirLongestMateIsNoFault)
{
    WriteGenerated("R");
    std::vector<u8> bytes = ReadBytes(PlainPath("R"));
    for (size_t i = 1; i < bytes.size(); ++i)
        if (bytes[i] > 5) bytes[i] = 0;
    WriteFile(PlainPath("R"), bytes);
    // The longest mate is learnt from the data alone: a cache file of the longest-mate browsing, written before
    // the data were generated further (here it says 9), is neither read nor written.
    const std::filesystem::path folder = std::filesystem::path(EngineSettings.ProgramFolder) / "MaxMateIndexesCache";
    std::filesystem::create_directories(folder);
    const std::vector<u8> stale = {9, 0, 0, 0, 0, 0, 0, 0};
    const std::filesystem::path cacheFile = folder / (PosTypeToFileStem("R") + ".idx");
    WriteFile(cacheFile, stale);
    TScriptedUi partial;
    partial.Answers = {TPrecalcAnswer::No};
    ASSERT_EQ(Run("R", partial, true), 0u);
    EXPECT_TRUE(partial.AskedAbout(L"Max. mate in the partially generated file is #5"));
    EXPECT_EQ(GetLastPrecalcCheckCounts().Found, 0u);
    EXPECT_EQ(ReadBytes(cacheFile), stale);

    TScriptedUi full;
    full.Answers = {TPrecalcAnswer::No, TPrecalcAnswer::No};
    ASSERT_EQ(Run("R", full), 0u);
    EXPECT_GT(GetLastPrecalcCheckCounts().Found, 0u) << "checked as complete data, the cut entries are faults";
}

} // namespace
