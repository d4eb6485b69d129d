// The services the analyses call: the required-data checks on generated precalculated data, the exchange
// of temporary-register contents (plain and scoped), the flagged move records and the heuristics probe.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <stdexcept>
#include <vector>

#include "bench/SolveCommands.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/searchstate/ProgressCallback.h"
#include "solving/analysis/AnalysisHelpers.h"
#include "solving/analysis/TemporaryRegisterExchange.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/registers/RegisterTestSupport.h"
#include "tests/solving/SolveTestSupport.h"
#include "tests/support/TestBoards.h"
#include "tests/support/GlobalGuard.h"
#include "tests/support/ThreadWaits.h"

namespace {

// --- required data ---

class RequiredData : public TPrecalcFixture {
protected:
    bool IsLoaded(const std::string& type)
    {
        TLoadedGuardForTest guard(m_Register);
        const auto it = m_Register.m_mapLoaded.find(PosTypeToMaterialKey(type));
        return it != m_Register.m_mapLoaded.end() && it->second != nullptr;
    }
    struct TLoadedGuardForTest {
        explicit TLoadedGuardForTest(TGlobalRegister& reg) : Reg(reg) { Reg.m_csLoaded.Lock(); }
        ~TLoadedGuardForTest() { Reg.m_csLoaded.Unlock(); }
        TGlobalRegister& Reg;
    };
    TProblemContext Problem;
};

TEST_F(RequiredData, WithoutListsNothingIsLoaded)
{
    WriteGenerated("Q");
    EXPECT_TRUE(CheckRequiresClause(Problem));
    EXPECT_TRUE(CheckAllSolutionsRequiresClause(Problem));
    EXPECT_FALSE(IsLoaded("Q"));
}

TEST_F(RequiredData, TypesWithDataPassAndAMissingTypeFails)
{
    WriteGenerated("Q");
    WriteGenerated("R");
    Problem.RequiredTexts = {"Q", "R"};
    EXPECT_TRUE(CheckRequiresClause(Problem));
    EXPECT_TRUE(IsLoaded("Q"));
    EXPECT_TRUE(IsLoaded("R"));
    // The reference of the check is given back: nobody holds the data.
    std::map<std::string, TSubregisterListEntry> listed;
    m_Register.ListLoadedSubregisters(listed);
    for (const auto& [type, entry] : listed) EXPECT_EQ(entry.UseCount, 0) << type;

    Problem.AllSolutionsRequiredTexts = {"Q", "N"};
    EXPECT_FALSE(CheckAllSolutionsRequiresClause(Problem));
    EXPECT_TRUE(CheckRequiresClause(Problem));
}

TEST_F(RequiredData, TheCheckStopsAtTheFirstMissingType)
{
    WriteGenerated("R");
    // Ordered: "N" comes first and has no data, so "R" is never tried.
    Problem.RequiredTexts = {"N", "R"};
    EXPECT_FALSE(CheckRequiresClause(Problem));
    EXPECT_FALSE(IsLoaded("R"));
}

// Each letter is read through the letter-to-figure table: one it does not know leaves its square empty, and
// the type is probed with the figures it names; only a type too long for the probe board fails unprobed.
TEST_F(RequiredData, UnknownLettersAreEmptySquaresOfTheProbe)
{
    WriteGenerated("Q");
    Problem.RequiredTexts = {"ZQ"};
    EXPECT_TRUE(CheckRequiresClause(Problem));
    EXPECT_TRUE(IsLoaded("Q"));
    Problem.RequiredTexts = {"Zr"};
    EXPECT_FALSE(CheckRequiresClause(Problem)) << "a rook of Black has no data";
    Problem.RequiredTexts = {std::string(60, 'X') + "Q"};
    EXPECT_FALSE(CheckRequiresClause(Problem)) << "longer than the probe board";
}

// --- register exchange ---

constexpr u32 HeurA = 4096, ParamsA = 7, HeurB = 1, ParamsB = 3;

struct TRegisterPicture {
    u32 TableCount = 0;
    u32 Doubtful = 0;
    u32 Buckets = 0;
    u32 Capacity = 0;
    std::vector<i64> SubKeys;
    std::map<i64, u32> DoubtfulCounters;
    std::vector<i8> Answers;

    bool operator==(const TRegisterPicture&) const = default;
};

// What a register holds, asked about positions 0..39 at 5 plies under both heuristics keys.
TRegisterPicture Picture(const TAggregatedTemporaryChessboardRegister& reg)
{
    TRegisterPicture p;
    p.TableCount = reg.TableCount.load();
    p.Doubtful = reg.DoubtfulElementsIn.load();
    p.Buckets = reg.Table.GetBucketCount();
    p.Capacity = reg.Capacity.load();
    for (const auto& [key, sub] : reg.SubRegisters) {
        p.SubKeys.push_back(key);
        EXPECT_EQ(sub->Owner, &reg);
    }
    p.DoubtfulCounters = reg.DoubtfulCounters;
    for (u32 i = 0; i < 40; ++i) {
        const TPosition pos = MakePosition(i * 97 + 5);
        p.Answers.push_back(reg.Find(5, pos.data(), HeurA, ParamsA));
        p.Answers.push_back(reg.Find(5, pos.data(), HeurB, ParamsB));
    }
    return p;
}

class RegisterExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareRegister(A, SmallRegisterBucketCount);
        PrepareRegister(B, LargeRegisterBucketCount, 32ull << 20);
        for (u32 i = 0; i < 40; ++i) {
            const TPosition pos = MakePosition(i * 97 + 5);
            if (i % 3 == 0) A.InsertEntryInMode(5, pos.data(), true, true);
            if (i % 5 == 1) A.Add(7, pos.data(), HeurA, ParamsA);
            if (i % 4 == 2) B.InsertEntryInMode(9, pos.data(), false, true);
            if (i % 7 == 3) B.Add(7, pos.data(), HeurB, ParamsB);
        }
        A.AddDoubtful(HeurA, ParamsA);
        B.AddDoubtful(HeurB, ParamsB);
        B.AddDoubtful(HeurB, ParamsB);
    }

    TAggregatedTemporaryChessboardRegister A, B;
};

TEST_F(RegisterExchange, ContentsChangeHandsAndComeBackExactly)
{
    const TRegisterPicture a = Picture(A), b = Picture(B);
    ASSERT_FALSE(a == b);
    ASSERT_GT(a.TableCount, 0u);
    ASSERT_GT(b.Doubtful, 0u);

    EXPECT_EQ(SwapTemporaryRegisterContents(A, B), a.TableCount);
    TRegisterPicture swappedA = Picture(A), swappedB = Picture(B);
    // Capacities stay with their registers; everything else moved.
    EXPECT_EQ(swappedA.Capacity, a.Capacity);
    EXPECT_EQ(swappedB.Capacity, b.Capacity);
    swappedA.Capacity = b.Capacity;
    swappedB.Capacity = a.Capacity;
    EXPECT_EQ(swappedA, b);
    EXPECT_EQ(swappedB, a);

    // A result stored after the exchange is counted by the register that holds the sub-register now.
    const TPosition extra = MakePosition(5000);
    A.Add(7, extra.data(), HeurB, ParamsB);
    EXPECT_EQ(A.DoubtfulElementsIn.load(), b.Doubtful + 1);

    EXPECT_EQ(SwapTemporaryRegisterContents(A, B), b.TableCount);
    TRegisterPicture backA = Picture(A), backB = Picture(B);
    EXPECT_EQ(backA, a);
    EXPECT_EQ(backB.Doubtful, b.Doubtful + 1);
    backB.Doubtful = b.Doubtful;
    EXPECT_EQ(backB.Answers.size(), b.Answers.size());
    EXPECT_EQ(backB.SubKeys, b.SubKeys);
    EXPECT_EQ(backB.TableCount, b.TableCount);
}

TEST_F(RegisterExchange, ARegisterExchangedWithItselfIsUnchanged)
{
    const TRegisterPicture a = Picture(A);
    EXPECT_EQ(SwapTemporaryRegisterContents(A, A), a.TableCount);
    EXPECT_EQ(Picture(A), a);
}

TEST_F(RegisterExchange, TheScopedExchangeGivesTheRegisterBackOnEveryWayOut)
{
    TProblemContext problem;
    TAggregatedTemporaryChessboardRegister& own = *problem.TemporaryRegister;
    PrepareRegister(own, SmallRegisterBucketCount);
    SwapTemporaryRegisterContents(own, A);  // the problem's register now holds A's entries
    const TRegisterPicture before = Picture(own);
    TAggregatedTemporaryChessboardRegister local;
    PrepareRegister(local, SmallRegisterBucketCount);

    // Left by an exception: the search's entries are dropped with the local register.
    try {
        TScopedTemporaryRegisterExchange exchange(problem, local);
        EXPECT_TRUE(exchange.IsInForce());
        EXPECT_EQ(own.TableCount.load(), 0u);
        EXPECT_TRUE(own.SubRegisters.empty());
        own.InsertEntryInMode(3, MakePosition(9999).data(), true, true);
        throw std::runtime_error("search failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Picture(own), before);
    EXPECT_EQ(local.TableCount.load(), 1u);

    // Restored early: the destructor does not exchange again.
    {
        TScopedTemporaryRegisterExchange exchange(problem, local);
        EXPECT_EQ(own.TableCount.load(), 1u);
        exchange.Restore();
        EXPECT_FALSE(exchange.IsInForce());
        EXPECT_EQ(Picture(own), before);
        exchange.Restore();
        EXPECT_EQ(Picture(own), before);
    }
    EXPECT_EQ(Picture(own), before);
}

TEST_F(RegisterExchange, ALookUpDuringTheExchangeSeesOneRegisterOrTheOther)
{
    // The exchange holds both registers' locks: a look-up meanwhile answers from A's contents or from B's,
    // never from a half-exchanged register.
    std::vector<TPosition> positions;
    std::vector<std::pair<i8, i8>> answers;  // (A's answer, B's answer) before any exchange
    for (u32 i = 0; i < 40; ++i) {
        positions.push_back(MakePosition(i * 97 + 5));
        answers.emplace_back(A.Find(5, positions.back().data(), HeurA, ParamsA), B.Find(5, positions.back().data(), HeurA, ParamsA));
    }
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    std::vector<TPlatformThread> readers(2);
    for (TPlatformThread& reader : readers)
        ASSERT_TRUE(reader.Start([&] {
            while (!done.load()) {
                for (size_t i = 0; i < positions.size(); ++i) {
                    const i8 r = A.Find(5, positions[i].data(), HeurA, ParamsA);
                    if (r != answers[i].first && r != answers[i].second) ++mismatches;
                }
            }
        }));
    for (int k = 0; k < 400; ++k) SwapTemporaryRegisterContents(A, B);
    done.store(true);
    for (TPlatformThread& reader : readers) reader.Join();
    EXPECT_EQ(mismatches.load(), 0);
    for (size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(A.Find(5, positions[i].data(), HeurA, ParamsA), answers[i].first);
}

// --- flagged move records ---

TEST(FlaggedMoveRecords, FindMatchesMoveAndFlagAndCountTakesTheUnflagged)
{
    const std::vector<TFlaggedMoveRecord> records = {
        {TMove{12, 28, 0, 0}, "e2-e4", 0},
        {TMove{52, 60, 0x8C, 3}, "e7-e8=Q", 1},
        {TMove{52, 60, 0x88, 0}, "e7-e8=R", 0},
        {TMove{12, 28, 0, 9}, "e2-e4", 1},
    };
    struct {
        TFlaggedMoveRecord key;
        long expected;
        const char* what;
    } cases[] = {
        {{TMove{12, 28, 0, 5}, "", 0}, 0, "the sort key is ignored"},
        {{TMove{12, 28, 0, 0}, "", 1}, 3, "the flag must match"},
        {{TMove{52, 60, 0x0C, 0}, "", 1}, 1, "only the low five bits of the promotion count"},
        {{TMove{52, 60, 0x8C, 0}, "", 0}, 4, "none: the end"},
        {{TMove{52, 61, 0x88, 0}, "", 0}, 4, "another square: the end"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindFlaggedMoveRecord(records.begin(), records.end(), c.key) - records.begin(), c.expected) << c.what;
    EXPECT_EQ(CountUnflaggedMoveRecords(records.begin(), records.end()), 2u);
    EXPECT_EQ(CountUnflaggedMoveRecords(records.begin(), records.begin()), 0u);
    EXPECT_EQ(FindFlaggedMoveRecord(records.end(), records.end(), records[0]), records.end());
}

TEST(FlaggedMoveRecords, BuiltFromAMoveWithItsText)
{
    TVariantMove variantMove;
    variantMove.Move = TMove{1, 18, 0, 0};
    variantMove.Text = "Nb1-c3";
    const TFlaggedMoveRecord record(variantMove, 1);
    EXPECT_EQ(record.Move.To, 18);
    EXPECT_EQ(record.Text, "Nb1-c3");
    EXPECT_EQ(record.Flag, 1);
}

// --- heuristics probe ---

TEST(HeuristicsProbe, AStartPositionThatFailsTheTaskCheckGivesZero)
{
    TProblemContext problem;
    // White to move while Black is in check: no start position for a direct mate.
    TChessboard& board = *problem.StartBoard;
    board.Fields[0] = WKING;
    board.Fields[63] = BKING;
    board.Fields[7] = WROOK;
    problem.SetStipulation(2);
    EXPECT_EQ(ProbeSpecialHeuristicsOfProblem(problem, nullptr), 0u);
    // Nothing of the problem was touched.
    EXPECT_EQ(problem.StartBoard->Fields[7], WROOK);
}

TEST(HeuristicsProbe, AStoppedProblemIsNotProbed)
{
    TProblemContext problem;
    TChessboard& board = *problem.StartBoard;
    board.Fields[0] = WKING;
    board.Fields[58] = BKING;
    board.Fields[7] = WQUEEN;
    problem.SetStipulation(2);
    problem.SolveState.RequestStop();
    EXPECT_EQ(ProbeSpecialHeuristicsOfProblem(problem, nullptr), 0u);
}

int ReportedKeys = 0;
void CountReportedKey(u32, const char*, u32, const wchar_t*) { ++ReportedKeys; }

TEST(HeuristicsProbe, SolvesACopyAndLeavesTheProblemAndItsReportsAlone)
{
    for (const char* fen : {"8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", "nk6/brpp2p1/brp4p/1p6/8/8/8/4K2R w - - 0 1"}) {
        TFenProblem source;
        std::string error;
        ASSERT_TRUE(source.SetUp(fen, 2, error)) << error;
        TProblemContext& problem = source.Problem();
        problem.SolutionFoundCallback = &CountReportedKey;
        const TChessboard before = *problem.StartBoard;
        ReportedKeys = 0;
        const u32 heur = ProbeSpecialHeuristicsOfProblem(problem, &problem.StartBoard->PlyStack->SearchState.Data);
        // The probe's keys are no solutions of the problem: nothing is reported or recorded.
        EXPECT_EQ(ReportedKeys, 0) << fen;
        EXPECT_TRUE(problem.FoundKeyMoves.empty()) << fen;
        EXPECT_EQ(0, std::memcmp(before.Fields, problem.StartBoard->Fields, 64)) << fen;
        EXPECT_EQ(problem.StartBoard->Heur, before.Heur) << fen;
        EXPECT_FALSE(problem.SolveState.IsStopped());
        (void)heur;
    }
}

// --- the heuristics an analysis searches with ---

// The dialog's answer, and the heuristics it was shown.
bool DialogAnswer = true;
u32 DialogShownHeur = 0;
int DialogOpened = 0;
bool AnswerDialog(TChessboard& board, u8, const TMove*)
{
    ++DialogOpened;
    DialogShownHeur = board.Heur;
    return DialogAnswer;
}

enum class TAsk { None, Ok, Cancel };

struct TAnalysisHeuristicsCase {
    const char* Name;
    bool bHeuristicsOff;
    bool bStoppedBefore;
    TAsk Ask;
    bool bGoesOn;
    bool bOnBoard;  // the probe's heuristics on the board
};

// A mate in three that the engine solves under SH_SAVEQUEEN/ROOK and SH_3MOVESTOMATE in a few nodes: an
// analysis of a problem that was not solved in this run takes the heuristics a solve of a copy ends with. They
// are the analysis's alone: no record of them is kept with the problem.
const TAnalysisHeuristicsCase AnalysisHeuristicsCases[] = {
    {"learned by a probe of a copy", false, false, TAsk::None, true, true},
    {"special heuristics switched off", true, false, TAsk::None, true, false},
    {"the dialog shows what was learned, OK", false, false, TAsk::Ok, true, true},
    {"the dialog's Cancel keeps nothing", false, false, TAsk::Cancel, false, true},
    {"a problem stopped before", false, true, TAsk::None, false, false},
};

TEST(AnalysisHeuristics, AProblemNotSolvedInThisRunLearnsThemFromACopy)
{
    const TGlobalGuard<std::atomic<bool>> once(EngineSettings.PromptHeuristicsOnce, false);
    const TGlobalGuard<std::atomic<bool>> prompt(EngineSettings.PromptHeuristics, false);
    for (const TAnalysisHeuristicsCase& c : AnalysisHeuristicsCases) {
        SCOPED_TRACE(c.Name);
        TFenProblem source;
        std::string error;
        ASSERT_TRUE(source.SetUp("7k/8/5K2/8/8/8/8/Q7 w - - 0 1", 3, error)) << error;
        TProblemContext& problem = source.Problem();
        SetUpTemporaryRegisterForSolve(problem);
        problem.SolveState.BeginSolve();
        problem.bSpecialHeuristicsOff = c.bHeuristicsOff ? 1 : 0;
        if (c.bStoppedBefore) problem.SolveState.RequestStop();
        problem.AskHeuristicsCallback = c.Ask == TAsk::None ? nullptr : &AnswerDialog;
        EngineSettings.PromptHeuristicsOnce = c.Ask != TAsk::None;
        DialogAnswer = c.Ask == TAsk::Ok;
        DialogOpened = 0;
        DialogShownHeur = 0;
        const i8 param1 = problem.HeuristicParam1;
        const i16 param2 = problem.HeuristicParam2;
        TChessboard& board = *problem.StartBoard;
        bool bStored = false;
        EXPECT_EQ(PutAnalysisHeuristics(problem, board, 0, nullptr, bStored), c.bGoesOn);
        EXPECT_FALSE(bStored) << "no record of a solve was stored with the problem";
        EXPECT_EQ(board.Heur != 0, c.bOnBoard) << std::hex << board.Heur;
        EXPECT_TRUE(problem.SolvingHeuristics.IsEmpty());
        EXPECT_EQ(DialogOpened, c.Ask == TAsk::None ? 0 : 1);
        if (c.Ask != TAsk::None) EXPECT_NE(DialogShownHeur, 0u);
        if (!c.bGoesOn) {
            EXPECT_TRUE(problem.SolveState.IsStopped());
            EXPECT_EQ(problem.HeuristicParam1, param1);
            EXPECT_EQ(problem.HeuristicParam2, param2);
        }
        // The probe's keys are none of the problem's, and the request was taken.
        EXPECT_TRUE(problem.FoundKeyMoves.empty());
        EXPECT_FALSE(EngineSettings.PromptHeuristicsOnce.load());
    }
}

// A choice with SH_KEYWHITEFIGURE comes with the key figure's fields: a board's search state without a key figure
// (its field 255) gets those of the probe's solve, as a solve of the problem itself leaves them; a key figure
// the board already holds stays, with its companion fields.
TEST(AnalysisHeuristics, TheProbesKeyWhiteFigureReachesTheBoardsSearchState)
{
    const TGlobalGuard<std::atomic<bool>> once(EngineSettings.PromptHeuristicsOnce, false);
    const TGlobalGuard<std::atomic<bool>> prompt(EngineSettings.PromptHeuristics, false);
    const char* fen = "8/8/n7/8/7p/2p1QKpN/2rpn1P1/2qb1kbR w - - 0 1";
    std::string error;
    TDriverProblem solved;
    ASSERT_TRUE(solved.SetUp(fen, 5, false, false, error)) << error;
    ASSERT_GT(solved.Solve(), 0);
    ASSERT_NE(solved.Board().Heur & SH_KEYWHITEFIGURE, 0u) << std::hex << solved.Board().Heur;
    const TSearchStateData& chosen = solved.Board().PlyStack->SearchState.Data;
    ASSERT_LT(chosen.KeyWhiteFigureField, 64);
    for (const u8 before : {(u8)255, (u8)Sq("e3"), (u8)Sq("h1")}) {
        SCOPED_TRACE((int)before);
        TFenProblem source;
        ASSERT_TRUE(source.SetUp(fen, 5, error)) << error;
        TProblemContext& problem = source.Problem();
        SetUpTemporaryRegisterForSolve(problem);
        problem.SolveState.BeginSolve();
        problem.bSpecialHeuristicsOff = 0;
        TChessboard& board = *problem.StartBoard;
        TSearchStateData& d = board.PlyStack->SearchState.Data;
        d.KeyWhiteFigureField = before;
        d.KeyBlockedFigureField = before;
        const auto isRookBefore = d.KeyWhiteFigureIsRook;
        bool bStored = true;
        ASSERT_TRUE(PutAnalysisHeuristics(problem, board, 0, nullptr, bStored));
        EXPECT_NE(board.Heur & SH_KEYWHITEFIGURE, 0u) << std::hex << board.Heur;
        const bool bUnset = before >= 255;
        EXPECT_EQ(d.KeyWhiteFigureField, bUnset ? chosen.KeyWhiteFigureField : before);
        EXPECT_EQ(d.KeyBlockedFigureField, bUnset ? chosen.KeyBlockedFigureField : before);
        EXPECT_EQ(d.KeyWhiteFigureIsRook, bUnset ? chosen.KeyWhiteFigureIsRook : isRookBefore);
    }
}

// The user's requests during a long probe: a stop ends it and the analysis with it; a skip ends the probe alone
// and is served so, and the analysis goes on without heuristics. The request comes once the probe's solve has
// reported progress (under a number no window shows).
std::atomic<int> ProbeReports{0};
void CountProbeReports(const TChessboard* board, unsigned long long)
{
    if (board && board->Problem && board->Problem->Id == -1) ++ProbeReports;
}

TEST(AnalysisHeuristics, AStopOrASkipReachesTheProbe)
{
    const TGlobalGuard<std::atomic<TProgressCallback>> hook(ProgressCallback, &CountProbeReports);
    for (const bool bSkip : {false, true}) {
        SCOPED_TRACE(bSkip ? "skip" : "stop");
        TFenProblem source;
        std::string error;
        ASSERT_TRUE(source.SetUp("8/8/8/4k3/8/8/8/4K2R w - - 0 1", 13, error)) << error;
        TProblemContext& problem = source.Problem();
        SetUpTemporaryRegisterForSolve(problem);
        problem.SolveState.BeginSolve();
        ProbeReports = 0;
        bool bGoOn = true, bStored = true;
        std::atomic<bool> bDone{false};
        std::thread analysis([&] {
            bGoOn = PutAnalysisHeuristics(problem, *problem.StartBoard, 0, nullptr, bStored);
            bDone = true;
        });
        WaitUntil([&] { return ProbeReports.load() > 0 || bDone.load(); });
        const bool bEndedBefore = bDone.load();
        if (bSkip) EXPECT_TRUE(problem.SolveState.RequestSkip(SS_ALL_THREADS, 3, 0));
        else problem.SolveState.RequestStop();
        analysis.join();
        ASSERT_FALSE(bEndedBefore) << "the probe ended before the request";
        EXPECT_EQ(bGoOn, bSkip);
        EXPECT_FALSE(bStored);
        EXPECT_EQ(problem.StartBoard->Heur, 0u);
        EXPECT_TRUE(problem.SolvingHeuristics.IsEmpty());
        EXPECT_EQ(problem.SolveState.GetState(), bSkip ? SS_RUN : SS_STOP);
    }
}

} // namespace
