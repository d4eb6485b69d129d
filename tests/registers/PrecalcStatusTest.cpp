// The walk over the position types and the lists of missing precalculated data per category.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/SpecialHeuristicNames.h"
#include "platform/TextUtils.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "problems/ProblemContext.h"
#include "solving/control/SolvingWindow.h"
#include "solving/state/SolvingRegistry.h"
#include "solving/state/SolvingWindowHooks.h"
#include "solving/tools/PrecalcCheck.h"
#include "solving/tools/PrecalcCheckCommand.h"
#include "solving/tools/PrecalcFilesStatus.h"
#include "tests/registers/PrecalcTestSupport.h"

namespace {

std::vector<std::string> Walk(int length, bool pawns)
{
    std::vector<std::string> names;
    std::string name(length, 'Q');
    do names.push_back(name);
    while (AdvancePositionTypeName(length, name, pawns) && names.size() < 100000);
    return names;
}

TEST(PrecalcStatus, WalkOfTypeNames)
{
    const std::vector<std::string> two = Walk(2, false);
    const std::vector<std::string> firstNine(two.begin(), two.begin() + 9);
    EXPECT_EQ(firstNine, (std::vector<std::string>{"QQ", "QR", "QB", "QN", "Qq", "Qr", "Qb", "Qn", "RR"}));
    EXPECT_EQ(two.back(), "Nn");
    EXPECT_EQ(two.size(), 26u) << "8 + 7 + 6 + 5 names";
    EXPECT_EQ(Walk(1, true), (std::vector<std::string>{"Q", "R", "B", "N", "P"}));
    EXPECT_EQ(Walk(1, false), (std::vector<std::string>{"Q", "R", "B", "N"}));
    const std::vector<std::string> withPawns = Walk(2, true);
    EXPECT_EQ(withPawns.back(), "Pp");
    for (const std::vector<std::string>& walk : {two, withPawns, Walk(3, true), Walk(5, false)})
        for (size_t i = 0; i < walk.size(); ++i) {
            EXPECT_NE(walk[i].find_first_of("QRBNP"), std::string::npos) << "a white man first: " << walk[i];
            EXPECT_TRUE(std::is_sorted(walk[i].begin(), walk[i].end(), [](char a, char b) {
                return std::strchr("QRBNPqrbnp", a) < std::strchr("QRBNPqrbnp", b);
            })) << walk[i];
            if (i) EXPECT_NE(walk[i], walk[i - 1]);
        }

    const struct {
        const char* name;
        bool notExpected;
    } cases[] = {{"NN", true}, {"Bp", true}, {"QR", false}, {"Nqr", true}, {"Bnp", true}, {"Npq", false}, {"Nr", true}, {"Q", false}};
    for (const auto& c : cases) EXPECT_EQ(IsPrecalcDataNotExpected(c.name), c.notExpected) << c.name;
}

using PrecalcStatusFiles = TPrecalcFixture;

TEST_F(PrecalcStatusFiles, MissingTypesPerCategory)
{
    EXPECT_EQ(ListMissingPrecalcTypes(3, false), (std::vector<std::string>{"Q", "R"})) << "B and N need no data";
    // The types without data stay recorded as unavailable, as the register status lists them; a file put in
    // place later counts once the register has forgotten them.
    std::map<std::string, TSubregisterListEntry> listing;
    m_Register.ListLoadedSubregisters(listing);
    for (const char* name : {"Q", "R", "B", "N"}) {
        ASSERT_EQ(listing.count(name), 1u) << name;
        EXPECT_EQ(listing[name].Size, -1) << name;
    }
    WriteGenerated("Q");
    EXPECT_EQ(ListMissingPrecalcTypes(3, false), (std::vector<std::string>{"Q", "R"}));
    ReleaseGlobalRegisterBuffers(m_Register, false);
    EXPECT_EQ(ListMissingPrecalcTypes(3, false), (std::vector<std::string>{"R"}));
    WriteGenerated("R");
    ReleaseGlobalRegisterBuffers(m_Register, false);
    EXPECT_TRUE(ListMissingPrecalcTypes(3, false).empty());
    EXPECT_EQ(ListMissingPrecalcTypes(3, true), (std::vector<std::string>{"P"}));
    m_Register.ListLoadedSubregisters(listing);
    for (const auto& [name, entry] : listing) EXPECT_EQ(entry.Subregister, nullptr) << name << " stays loaded";

    // Each probed type is unloaded alone: a type loaded before the walk (by an earlier solve) stays.
    const TChessboard rook = BoardOfFields(BoardFromPlacement("4k3/8/8/8/8/8/8/R3K3").Fields, 5);
    ReleaseGlobalSubregister(GetOrLoadSubregisterByMaterial(rook));
    std::vector<std::string> probed;
    ListMissingPrecalcTypes(3, false, [&](const std::string& name) {
        probed.push_back(name);
        return false;
    });
    EXPECT_EQ(probed, (std::vector<std::string>{"Q"}));
    m_Register.ListLoadedSubregisters(listing);
    ASSERT_EQ(listing.count("R"), 1u);
    EXPECT_NE(listing["R"].Subregister, nullptr) << "the idle rook table stays loaded";
    EXPECT_TRUE(listing.count("Q") == 0 || listing["Q"].Subregister == nullptr) << "the probed queen table goes";
    const std::vector<std::string> four = ListMissingPrecalcTypes(4, false);
    EXPECT_EQ(four.front(), "QQ");
    EXPECT_EQ(std::count(four.begin(), four.end(), "NN"), 0);
    EXPECT_EQ(FormatMissingPrecalcList(3, false, {"R", "Q"}),
              "List of missing precalculated data for positions with 3 pieces without pawns:\nR; Q\n\n"
              "Should program look for missing precalculated data for positions with more pieces?");
    EXPECT_EQ(FormatMissingPrecalcList(7, true, {"QRBNP"}), "List of missing precalculated data for positions with 7 pieces with pawns:\nQRBNP");
}

// The window's side of the status command's checks: the shown problem and board, the status text, and a
// repaint (the check repaints before its loop) that may act as the user does while the check runs.
TProblemContext* ShownProblem = nullptr;
TChessboard* ShownBoard = nullptr;
std::wstring ShownStatus;
std::function<void()> OnFirstRepaint;
int Repaints = 0;

class PrecalcStatusRun : public TPrecalcFixture {
protected:
    void SetUp() override
    {
        TPrecalcFixture::SetUp();
        PrecalcCheckThreadCount = 3;
        m_Problem = std::make_unique<TProblemContext>();
        m_Problem->Id = 7;
        m_Displayed = BoardOfFields(BoardFromPlacement("4k3/8/8/8/8/8/8/4K3").Fields, 5);
        m_Displayed.Problem = m_Problem.get();
        ShownProblem = m_Problem.get();
        ShownBoard = &m_Displayed;
        ShownStatus.clear();
        OnFirstRepaint = nullptr;
        Repaints = 0;
        m_SavedWindow = GetSolvingWindowHooks();
        TSolvingWindowHooks window = m_SavedWindow;
        window.GetCurrentProblem = [] { return ShownProblem; };
        window.Repaint = [] {
            if (Repaints++ == 0 && OnFirstRepaint) OnFirstRepaint();
        };
        InstallSolvingWindowHooks(window);
        m_SavedTools = GetPrecalcToolWindowHooks();
        TPrecalcToolWindowHooks tools;
        tools.GetDisplayedBoard = [] { return ShownBoard; };
        tools.SetStatus = [](const std::wstring& text) { ShownStatus = text; };
        InstallPrecalcToolWindowHooks(tools);
    }
    void TearDown() override
    {
        InstallPrecalcToolWindowHooks(m_SavedTools);
        InstallSolvingWindowHooks(m_SavedWindow);
        PrecalcCheckUnattended = false;
        PrecalcCheckThreadCount = 0;
        ShownProblem = nullptr;
        ShownBoard = nullptr;
        OnFirstRepaint = nullptr;
        m_Problem.reset();
        TPrecalcFixture::TearDown();
    }

    struct TRunLog {
        std::vector<std::string> Lines;
        std::vector<std::string> Shown;  // "men/with or without pawns: names"
        // Whether the problem was being solved, with its state at run, while a check ran.
        std::vector<bool> SolvingDuringCheck;
    };
    TPrecalcStatusCallbacks Callbacks(TRunLog& log, bool bGoOn)
    {
        TPrecalcStatusCallbacks callbacks;
        callbacks.Log = [&log](const std::string& line) { log.Lines.push_back(line); };
        callbacks.ShowMissing = [&log, bGoOn](int men, bool pawns, const std::vector<std::string>& missing, bool) {
            std::string text = std::to_string(men) + (pawns ? "p:" : ":");
            for (const std::string& name : missing) text += " " + name;
            log.Shown.push_back(text);
            return bGoOn;
        };
        callbacks.CheckType = [this, &log](const std::string& name) {
            Repaints = 0;
            const std::function<void()> user = OnFirstRepaint;
            OnFirstRepaint = [this, &log, user] {
                log.SolvingDuringCheck.push_back(ProblemsBeingSolved.Contains(m_Problem->Id) && m_Problem->SolveState.GetState() == SS_RUN);
                if (user) user();
            };
            const TPrecalcTypeCheck check = VerifyPrecalcTypeForStatus(name, [&log](const std::string& line) { log.Lines.push_back(line); });
            OnFirstRepaint = user;
            return check;
        };
        return callbacks;
    }
    size_t FailureLines(const std::string& type) const
    {
        std::ifstream in(std::filesystem::path(PrecalcFailureFilePath(type, false)), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        return (size_t)std::count(text.begin(), text.end(), '\n');
    }
    // The rook's table with some mates in three written as mates in one: the check must find them.
    int WriteCorruptedRook()
    {
        const TGeneratedTable& table = *SharedGenerator().Find("R");
        std::vector<u8> bytes;
        {
            std::ifstream in(PlainPath("R"), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        EXPECT_EQ(bytes.size(), table.White.size());
        int corrupted = 0;
        for (size_t i = 1; i < bytes.size() && corrupted < 40; i += 97)
            if (table.White[i] == 3) bytes[i] = 1, ++corrupted;
        WriteFile(PlainPath("R"), bytes);
        return corrupted;
    }

    std::unique_ptr<TProblemContext> m_Problem;
    TChessboard m_Displayed;
    TSolvingWindowHooks m_SavedWindow;
    TPrecalcToolWindowHooks m_SavedTools;
};

TEST_F(PrecalcStatusRun, ListsAndChecksEveryPresentTypeFromTheResumeType)
{
    WriteGenerated("Q");
    WriteGenerated("R");
    ASSERT_GT(WriteCorruptedRook(), 5);

    TRunLog plain;
    EXPECT_FALSE(RunPrecalcFilesStatus(false, std::nullopt, Callbacks(plain, false))) << "No to the first list";
    EXPECT_TRUE(plain.Lines.empty());
    EXPECT_EQ(plain.Shown, (std::vector<std::string>{"3p: P"})) << "no list for a category without a missing type";
    EXPECT_EQ(PlacementOfFields(m_Displayed.Fields), "4k3/8/8/8/8/8/8/4K3") << "nothing checked, nothing shown";

    TRunLog all;
    EXPECT_FALSE(RunPrecalcFilesStatus(true, std::nullopt, Callbacks(all, false)));
    ASSERT_EQ(all.Lines.size(), 4u);
    EXPECT_EQ(all.Lines[0], "Starting verification of precalculated data for position type Q");
    EXPECT_EQ(all.Lines[1], "Verification of precalculated data for position type Q complete - all OK");
    EXPECT_EQ(all.Lines[2], "Starting verification of precalculated data for position type R");
    const size_t faults = FailureLines("R");
    EXPECT_GT(faults, 5u) << "the faults are listed in the type's failure file";
    EXPECT_EQ(all.Lines[3], "Verification of precalculated data for position type R complete: " + std::to_string(faults) + " failure(s) detected");
    EXPECT_EQ(FailureLines("Q"), 0u);
    // Each check ran unattended on the shown problem, marked as being solved, and left no mark behind.
    EXPECT_EQ(all.SolvingDuringCheck, (std::vector<bool>{true, true}));
    EXPECT_FALSE(ProblemsBeingSolved.Contains(m_Problem->Id));
    EXPECT_TRUE(PrecalcCheckUnattended);
    EXPECT_FALSE(m_Problem->SolveState.IsStopped());
    // The last checked type's sample position stays shown, with the check's final status text.
    EXPECT_EQ(PlacementOfFields(m_Displayed.Fields), "5K1k/8/8/8/8/8/R7/8");
    EXPECT_EQ(ShownStatus.rfind(L"Complete (" + std::to_wstring(faults) + L" fault(s) found, ", 0), 0u) << WideToAnsi(ShownStatus);

    TRunLog resumed;
    RunPrecalcFilesStatus(true, std::string("R"), Callbacks(resumed, false));
    ASSERT_EQ(resumed.Lines.size(), 2u) << "nothing checked before R";
    EXPECT_EQ(resumed.Lines[0], "Starting verification of precalculated data for position type R");

    // A board of the two kings alone names no type: nothing is checked, the lists are still shown.
    TRunLog kings;
    EXPECT_FALSE(RunPrecalcFilesStatus(true, std::string(), Callbacks(kings, false)));
    EXPECT_TRUE(kings.Lines.empty());
    EXPECT_EQ(kings.Shown, (std::vector<std::string>{"3p: P"}));
}

// A check that never reaches its loop (here R's, answered for it) is logged as a failure, neither "all OK" nor
// "stopped by user", and the command goes on with the next type and the lists.
TEST_F(PrecalcStatusRun, ACheckThatCannotRunIsAFailureAndTheCommandGoesOn)
{
    WriteGenerated("Q");
    WriteGenerated("R");
    TRunLog log;
    TPrecalcStatusCallbacks callbacks = Callbacks(log, false);
    const auto real = callbacks.CheckType;
    callbacks.CheckType = [real](const std::string& name) {
        if (name != "Q") return TPrecalcTypeCheck{0, false, "the check did not run"};
        return real(name);
    };
    EXPECT_FALSE(RunPrecalcFilesStatus(true, std::nullopt, callbacks));
    ASSERT_EQ(log.Lines.size(), 3u);
    EXPECT_EQ(log.Lines[1], "Verification of precalculated data for position type Q complete - all OK");
    EXPECT_EQ(log.Lines[2], "Verification of position type R failed: the check did not run");
    EXPECT_EQ(log.Shown, (std::vector<std::string>{"3p: P"})) << "the lists still follow";
}

// The user's stop and pause reach the check through the shown problem's solve state: a stop ends the command
// after the type's line (no list follows), a pause holds the check until it is lifted.
TEST_F(PrecalcStatusRun, StopAndPauseOfTheSolvingCommandsReachTheCheck)
{
    WriteGenerated("Q");
    TRunLog stopped;
    OnFirstRepaint = [this] { m_Problem->SolveState.RequestStop(); };
    EXPECT_FALSE(RunPrecalcFilesStatus(true, std::nullopt, Callbacks(stopped, true)));
    ASSERT_EQ(stopped.Lines.size(), 2u) << "a stop ends the command";
    EXPECT_EQ(stopped.Lines[1], "Verification of precalculated data for position type Q complete - all OK but stopped by user.");
    EXPECT_TRUE(stopped.Shown.empty());
    EXPECT_EQ(ShownStatus, L"Cancelled");
    EXPECT_FALSE(ProblemsBeingSolved.Contains(m_Problem->Id));

    TRunLog paused;
    std::thread resume;
    OnFirstRepaint = [this, &resume] {
        ASSERT_TRUE(m_Problem->SolveState.Pause(SS_ALL_THREADS));
        resume = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            m_Problem->SolveState.Resume();
        });
    };
    const auto start = std::chrono::steady_clock::now();
    RunPrecalcFilesStatus(true, std::nullopt, Callbacks(paused, false));
    const auto waited = std::chrono::steady_clock::now() - start;
    if (resume.joinable()) resume.join();
    ASSERT_GE(paused.Lines.size(), 2u);
    EXPECT_EQ(paused.Lines[1], "Verification of precalculated data for position type Q complete - all OK");
    EXPECT_GE(waited, std::chrono::milliseconds(400)) << "the check waited while paused";
}

TEST(PrecalcStatus, TypeNameOfABoard)
{
    TChessboard board = BoardOfFields(BoardFromPlacement("k7/pp6/8/8/8/8/1R6/KQ1n4").Fields);
    EXPECT_EQ(GetPositionTypeName(board), "QRnpp");
    EXPECT_EQ(GetPrecalcStatusResumeTypeName(board), "QRnpp");
    // A blockade of a custom type (here one the continuation analysis shows with the single-queen-mate pattern)
    // resumes at its custom type's name, which no name of the walk equals.
    TProblemContext problem;
    problem.ContinuationAnalysisActive = 1;
    TChessboard blockade = BoardOfFields(BoardFromPlacement("4k3/8/8/8/1p6/pP6/P1R5/3Q3K").Fields);
    EXPECT_EQ(GetPrecalcStatusResumeTypeName(blockade), "QRPPpp") << "not recognised as a custom type";
    blockade.Problem = &problem;
    blockade.Heur |= SH_SINGLEQUEENMATE;
    EXPECT_EQ(GetPrecalcStatusResumeTypeName(blockade), "Qkp(b7)+Kh1+Rc2+Pa2b3+pa3");
}

} // namespace
