// The level search of the single-queen mate against plain exhaustive play, and what it leaves in the
// temporary register.
#include <gtest/gtest.h>

#include "core/PlyStack.h"
#include "problems/ProblemRegisters.h"
#include "core/SpecialHeuristicNames.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardfacts/SingleQueenMateFields.h"
#include "search/quickermate/SingleQueenLevelSearch.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/quickermate/LevelSearchHelpers.h"
#include "search/quickermate/ProblemMoveRecords.h"
#include "tests/search/KeySetTestSupport.h"
#include "tests/search/SingleQueenTestSupport.h"
#include "problems/SolveState.h"
#include "search/searchstate/ProgressCallback.h"
#include "tests/support/GlobalGuard.h"

namespace {

struct TLevelCase {
    const char* Fen;
    int N;
};

std::vector<std::string> LevelSearchKeys(const std::string& fen, int n, bool& proved)
{
    TSearchProblem p;
    std::string error;
    if (!p.SetUp(fen, n, error)) {
        ADD_FAILURE() << fen << ": " << error;
        return {};
    }
    p.Problem.SolvingMode = SMF_ALLSOLUTIONS;
    ArmSingleQueenLevelSearch(p);
    TKeyMoveList found;
    proved = RunSingleQueenMateLevelSearch(p.Root(), found);
    return SortedKeys(found.Moves);
}

// Lone black king against the queen, and with more men that cannot move.
const TLevelCase LevelCases[] = {
    {"7k/8/5K2/8/8/8/8/Q7 w - - 0 1", 2},
    {"k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 2},
    {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 2},
    {"8/8/8/8/8/8/5K1k/Q7 w - - 0 1", 2},
    {"6k1/8/5K2/8/8/8/8/Q7 w - - 0 1", 3},
    {"k7/8/2K5/8/8/8/8/7Q w - - 0 1", 3},
    {"7k/8/8/5K2/8/8/8/1Q6 w - - 0 1", 3},
    {"7k/7p/5K1P/8/8/8/8/Q7 w - - 0 1", 2},
    {"k7/p7/P1K5/8/8/8/8/7Q w - - 0 1", 3},
    {"rb6/p1p5/P1K5/1Q6/8/7P/7p/7k w - - 0 1", 2},
    {"rb6/p1p5/P1K5/8/8/7k/8/Q7 w - - 0 1", 3},
};

TEST(SingleQueenLevelSearch, ProvesOnlyExactKeys)
{
    int proved = 0;
    for (const TLevelCase& c : LevelCases) {
        bool ok = false;
        const std::vector<std::string> level = LevelSearchKeys(c.Fen, c.N, ok);
        const std::vector<std::string> exact = ExhaustiveKeys(c.Fen, c.N);
        EXPECT_EQ(ok, !level.empty()) << c.Fen;
        for (const std::string& k : level) EXPECT_TRUE(std::binary_search(exact.begin(), exact.end(), k)) << c.Fen << ": " << k;
        if (ok) ++proved;
    }
    EXPECT_GT(proved, 0);
}

struct TReportedMove {
    u32 Move;
    std::string Text;
    u32 Id;
    std::wstring Description;
};
std::vector<TReportedMove> Reported;

void RecordReportedMove(u32 move, const char* text, u32 id, const wchar_t* description)
{
    Reported.push_back({move, text ? text : "", id, description ? description : L""});
}

// With the problem's report switch the level search hands the whole found list to the solution-found
// callback on every success, in list order and each move once per call; without it, nothing is reported.
TEST(SingleQueenLevelSearch, ReportsTheFoundListOnlyWhenAsked)
{
    const TLevelCase* proving = nullptr;
    for (const TLevelCase& c : LevelCases) {
        bool ok = false;
        LevelSearchKeys(c.Fen, c.N, ok);
        if (ok && !proving) proving = &c;
    }
    ASSERT_NE(proving, nullptr);
    for (const u8 flags : {(u8)0, (u8)0x2}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(proving->Fen, proving->N, error)) << error;
        p.Problem.SolvingMode = SMF_ALLSOLUTIONS;
        p.Problem.Id = 61;
        p.Problem.Description = L"queen";
        p.Problem.ReportFlags = flags;
        p.Problem.bFlagFoundKeyMoves = 1;
        p.Problem.SolutionFoundCallback = RecordReportedMove;
        Reported.clear();
        TKeyMoveList found;
        for (int call = 1; call <= 2; ++call) {
            ArmSingleQueenLevelSearch(p);
            ASSERT_TRUE(RunSingleQueenMateLevelSearch(p.Root(), found)) << "call " << call;
        }
        ASSERT_FALSE(found.Moves.empty());
        const std::vector<std::string> keys = SortedKeys(found.Moves);
        EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "a move is listed once";
        if (flags == 0) {
            EXPECT_TRUE(Reported.empty());
            EXPECT_EQ(p.Problem.bKeyMoveReported, 0);
            continue;
        }
        EXPECT_EQ(p.Problem.bKeyMoveReported, 1);
        ASSERT_EQ(Reported.size(), 2 * found.Moves.size());
        for (size_t i = 0; i < Reported.size(); ++i) {
            const TMove& m = found.Moves[i % found.Moves.size()];
            EXPECT_EQ(Reported[i].Move, (u32)m.From | (u32)m.To << 8 | (u32)m.Promotion << 16 | (u32)m.SortKey << 24);
            EXPECT_EQ(Reported[i].Text.substr(0, 1), "Q") << Reported[i].Text;
            EXPECT_EQ(Reported[i].Id, 61u);
            EXPECT_EQ(Reported[i].Description, L"queen");
        }
    }
    Reported.clear();
}

// The first progress point below the root puts off the root's current move (a skip at the root's depth,
// in the given mode); later points leave the state alone.
struct TLevelSkipProbe {
    TProblemContext* Problem = nullptr;
    u16 RootPlies = 0;
    u8 Mode = 1;
    int Points = 0;
};
TLevelSkipProbe LevelSkip;

void RequestRootSkipOnce(const TChessboard* board, unsigned long long)
{
    if (!board || board->PliesLeft >= LevelSkip.RootPlies || LevelSkip.Points++ != 0) return;
    EXPECT_TRUE(LevelSkip.Problem->SolveState.RequestSkip(SS_ALL_THREADS, LevelSkip.RootPlies, LevelSkip.Mode));
}

// A skip of the root's move that comes while its replies are searched cuts that line only: the root
// serves it before its next move and goes on, and still proves its keys (it once left the whole search
// with "no mate" as soon as the replies came back). One target square, so that no other level stands in.
TEST(SingleQueenLevelSearch, ASkipDuringTheRepliesIsServedAtTheNextMove)
{
    const char* fens[] = {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", "7k/8/5K2/8/8/8/8/Q7 w - - 0 1"};
    for (const char* fen : fens) {
        for (const u8 mode : {(u8)1, (u8)2}) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(fen, 6, error)) << error;
            p.Problem.SolvingMode = SMF_ALLSOLUTIONS;
            TChessboard& root = p.Root();
            root.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
            root.Heur = SH_SINGLEQUEENMATE;
            TSearchStateData& s = p.State();
            s.LevelTargetMode = 0;
            s.LevelTargetFields = 0xFFFFFF00u | root.BlackKingSquare();
            s.LevelTargetIndex = 0;
            root.HeurParams = ComputeHeurParams(root);
            root.PlyStack->SearchState.List.clear();
            LevelSkip = TLevelSkipProbe{&p.Problem, root.PliesLeft, mode, 0};
            i8 r = SR_NOMATE;
            {
                const TGlobalGuard hook(ProgressCallback, RequestRootSkipOnce);
                r = LevelSearch(root, 0);
            }
            EXPECT_GT(LevelSkip.Points, 0) << fen << ": no line reached a progress point";
            EXPECT_EQ(p.Problem.SolveState.GetState(), SS_RUN) << fen << ": the skip was not served";
            EXPECT_EQ(r, SR_MATE) << fen << " mode " << (int)mode;
            EXPECT_FALSE(root.PlyStack->SearchState.List.empty()) << fen;
        }
    }
}

void EnableRegister(TSearchProblem& p)
{
    SetTemporaryRegisterBucketCount(p.Problem, 1u << 16);
    p.Problem.TemporaryRegister->SetMemoryBudget(64ull << 20);
}

// A White node three plies from the end of a long problem (so that it may store), with the target a1.
TChessboard LevelNode(TSearchProblem& p)
{
    TChessboard b = p.Root();
    b.PliesLeft = 3;
    b.Heur = SH_SINGLEQUEENMATE;
    b.HeurParams = ComputeHeurParams(b);
    p.State().LevelTargetFields = 0xFFFFFF00u;
    p.State().LevelTargetIndex = 0;
    p.State().LevelTargetMode = 0;
    return b;
}

// The queen on a1 is boxed in, and the rook mates at once: the level search, which tries the queen's
// moves alone, finds nothing. That is no verdict: the register must not call the position "no mate"
// (it did once, so the core search took the mate for none), only keep the finding under its heuristics.
TEST(SingleQueenLevelSearch, StoresNoPlainNoMateFromTheQueenMovesAlone)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/PP6/QN2R3 w - - 0 1", 6, error)) << error;
    EnableRegister(p);
    TChessboard b = LevelNode(p);
    EXPECT_LT(LevelSearchWithAggregatedRegister(b, 0), 1);
    TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
    EXPECT_NE(reg.Find(3, b, 0, 0), SR_NOMATE);
    EXPECT_EQ(reg.Find(3, b, b.Heur, b.HeurParams), SR_DOUBTFUL);
    TChessboard exact = p.Root();
    exact.PliesLeft = 3;
    EXPECT_TRUE(DoesWhiteMateByExhaustivePlay(exact));
}

// A stopped search stores nothing at all, neither as a fact nor under its heuristics.
TEST(SingleQueenLevelSearch, StoresNothingWhenStopped)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 6, error)) << error;
    EnableRegister(p);
    TChessboard b = LevelNode(p);
    p.Problem.SolveState.RequestStop();
    EXPECT_EQ(LevelSearchWithAggregatedRegister(b, 0), SR_NOMATE);
    TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
    EXPECT_EQ(reg.Find(3, b, 0, 0), SR_NOANSWER);
    EXPECT_EQ(reg.Find(3, b, b.Heur, b.HeurParams), SR_NOANSWER);
    EXPECT_EQ(reg.GetElementsCount(), 0u);
}

// A mate the level search proves (Qb8 mates) is a fact of the position, stored as such.
TEST(SingleQueenLevelSearch, StoresAProvedMate)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 6, error)) << error;
    EnableRegister(p);
    TChessboard b = LevelNode(p);
    EXPECT_EQ(LevelSearchWithAggregatedRegister(b, 0), SR_MATE);
    EXPECT_EQ(p.Problem.TemporaryRegister->Find(3, b, 0, 0), SR_MATE);
}

// The node at its last ply is one node of the search and one of the defence count, as every node that
// the level search counts.
TEST(SingleQueenLevelSearch, TheLastPlyCountsBothNodeCounters)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 6, error)) << error;
    TChessboard b = LevelNode(p);
    b.PliesLeft = 1;
    b.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
    p.Problem.NodeCounter = 0;
    p.Problem.DefenceNodeCounter = 0;
    EXPECT_EQ(LevelSearchWithAggregatedRegister(b, 0), SR_MATE) << "Qb8 mates";
    EXPECT_EQ(p.Problem.NodeCounter.load(), 1u);
    EXPECT_EQ(p.Problem.DefenceNodeCounter.load(), 1u);
}

// A pattern whose squares give no target: the node answers "no mate" and leaves no target square of an
// earlier pattern behind (target word 255, level 0, no target being tried).
TEST(SingleQueenLevelSearch, APatternWithoutTargetsLeavesNoTargetBehind)
{
    const char* fens[] = {"8/8/8/3k4/8/8/8/Q3K3 w - - 0 1", "8/8/8/8/3k4/8/8/K6Q w - - 0 1", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1",
                          "8/8/2k5/8/5Q2/8/8/7K w - - 0 1"};
    bool tried = false;
    for (const char* fen : fens) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 6, error)) << error;
        TChessboard b = LevelNode(p);
        b.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
        if (GetPackedCandidateFields(b) != NoPackedFields) continue;
        tried = true;
        TSearchStateData& s = p.State();
        s.LevelTargetFields = 0xFFFF0A12u;  // the squares of an earlier pattern
        s.LevelTargetIndex = 1;
        s.LevelTargetMode = 1;
        EXPECT_EQ(LevelSearchWithAggregatedRegister(b, 0), SR_NOMATE) << fen;
        EXPECT_EQ(s.LevelTargetFields, NoPackedFields) << fen;
        EXPECT_EQ(s.LevelTargetIndex, 0) << fen;
        EXPECT_EQ(s.LevelTargetMode, 1) << fen;
    }
    EXPECT_TRUE(tried) << "no position without target squares";
}

// A pattern whose targets are tried one level after the other without a mate: the node ends with no target
// being tried, and its HeurParams stays the last level's.
TEST(SingleQueenLevelSearch, TargetsOfAPatternWithoutAMateKeepTheLastLevelsParameters)
{
    const char* fens[] = {"6k1/8/5K2/8/8/8/8/Q7 w - - 0 1", "k7/8/2K5/8/8/8/8/7Q w - - 0 1", "7k/8/8/5K2/8/8/8/1Q6 w - - 0 1"};
    bool tried = false;
    for (const char* fen : fens) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 6, error)) << error;
        TChessboard b = LevelNode(p);
        b.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
        const u32 packed = GetPackedCandidateFields(b);
        int levels = 0;
        while (levels < 4 && ((packed >> (8 * levels)) & 0xFF) != 255) ++levels;
        if (levels < 2) continue;
        TSearchStateData& s = p.State();
        s.LevelTargetMode = 1;
        s.LevelTargetIndex = (u8)(levels - 1);
        const u32 last = ComputeHeurParams(b);
        s.LevelTargetIndex = 0;
        const i8 r = LevelSearchWithAggregatedRegister(b, 0);
        if (r == SR_MATE) continue;
        tried = true;
        EXPECT_EQ(s.LevelTargetFields, NoPackedFields) << fen;
        EXPECT_EQ(s.LevelTargetIndex, 0) << fen;
        EXPECT_EQ(s.LevelTargetMode, 1) << fen;
        EXPECT_EQ(b.HeurParams, last) << fen;
    }
    EXPECT_TRUE(tried) << "no pattern with two targets and no mate in two";
}

// At the root the level search answers mate when the found list holds moves at the end of its levels: the moves
// there mated. With the queen boxed in, this call finds nothing of its own.
TEST(SingleQueenLevelSearch, TheRootAnswersMateWhileTheFoundListHoldsMoves)
{
    for (const bool listed : {false, true}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/PP6/QN2R3 w - - 0 1", 3, error)) << error;
        TChessboard& root = p.Root();
        root.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
        root.Heur = SH_SINGLEQUEENMATE;
        TSearchStateData& s = p.State();
        s.LevelTargetMode = 0;
        s.LevelTargetFields = 0xFFFFFF00u;
        s.LevelTargetIndex = 0;
        root.HeurParams = ComputeHeurParams(root);
        TSearchState& state = root.PlyStack->SearchState;
        state.List.clear();
        // e1e8, a mate that an earlier level found.
        if (listed) state.List.push_back(4u | (60u << 8));
        EXPECT_EQ(LevelSearch(root, 0), listed ? SR_MATE : SR_NOMATE) << listed;
        EXPECT_EQ(state.List.size(), listed ? 1u : 0u);
    }
}

} // namespace

namespace {

// The flag of a level search node: a level number other than 0 sets it; with 0 the level's target square
// decides: off every edge line set, on an edge file set when the black king stands on that file, on an edge
// rank only when it stands on that rank; without a square clear.
TEST(SingleQueenLevelSearch, TheFlagFollowsTheLevelNumberAndTheTargetsEdgeLines)
{
    struct TCase {
        const char* Fen;
        u8 LevelNumber;
        int File, Rank;  // the target square; -1: none (255)
        bool Flag;
    };
    const char* const kingA5 = "8/8/8/k7/8/8/8/1Q2K3 w - - 0 1";
    const char* const kingE5 = "8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1";
    const char* const kingC8 = "2k5/8/8/8/8/8/8/1Q2K3 w - - 0 1";
    const char* const kingH4 = "8/8/8/8/7k/8/8/1Q2K3 w - - 0 1";
    const TCase cases[] = {
        {kingE5, 1, 4, 4, true},   {kingE5, 3, 0, 0, true},   {kingE5, 2, -1, -1, true},
        {kingE5, 0, -1, -1, false}, {kingE5, 0, 3, 3, true},  {kingA5, 0, 0, 2, true},
        {kingE5, 0, 0, 2, false},  {kingC8, 0, 2, 7, true},   {kingE5, 0, 2, 7, false},
        {kingH4, 0, 7, 0, true},   {kingC8, 0, 7, 7, false},  {kingA5, 0, 4, 0, false},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 5, error)) << error;
        const u8 target = c.File < 0 ? (u8)255 : (u8)MakeSquare(c.File, c.Rank);
        EXPECT_EQ(LevelSearchFlag(p.Root(), c.LevelNumber, target), c.Flag)
            << c.Fen << " level " << (int)c.LevelNumber << " target " << (int)target;
    }
}

} // namespace
