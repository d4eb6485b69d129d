// The pass root on stubbed callees: each row sets up one way a pass root could call a move a key that it
// did not prove (or lose a reply, or write a false register entry), and checks the root's answer, its
// calls and the register. Every row runs on the plain root and on the logging root (whose log goes to a
// scratch folder): the log changes no answer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/SolveCommands.h"
#include "core/MoveText.h"
#include "search/forcedmate/FindForcedMateRootBody.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/TestFolder.h"

namespace {

// What the stubs answer, and what they saw.
struct TStubScript {
    std::function<bool(int level, TChessboard& reply)> Step = [](int, TChessboard&) { return true; };
    std::function<bool(TChessboard&)> PreCheck = [](TChessboard&) { return false; };
    std::function<TSearchResult(TChessboard&)> Fallback = [](TChessboard&) { return SR_NOMATE; };
    std::function<void()> Sleep = [] {};
    bool KnightCycle = false;
    bool HeuristicsFallback = true;
    bool KeptMoveIsCandidate = true;
    // Candidates the builder lists before the kept move, and after it.
    std::vector<std::string> Before, After;
    int FilterAnswer = 0;  // 0: the list as it is; otherwise the filter's answer
    int StepCalls = 0, PreCheckCalls = 0, FallbackCalls = 0, SleepCalls = 0, FilterCalls = 0;
};

TStubScript& Script()
{
    static TStubScript script;
    return script;
}

TMove ParseMove(const std::string& text);

struct TStubCallees {
    template <int Level, int Group>
    static u8 BuildCandidates(TChessboard&, TMove* list, const TMove* kept, bool)
    {
        if (!Script().KeptMoveIsCandidate) return 0;
        u8 n = 0;
        for (const std::string& m : Script().Before) list[n++] = ParseMove(m);
        list[n++] = *kept;
        for (const std::string& m : Script().After) list[n++] = ParseMove(m);
        return n;
    }
    template <int Level, int Group>
    static bool Step(TChessboard& reply, u16)
    {
        ++Script().StepCalls;
        return Script().Step(Level, reply);
    }
    template <int Group>
    static bool PreCheckStep(TChessboard& board, u16)
    {
        ++Script().PreCheckCalls;
        return Script().PreCheck(board);
    }
    static int FilterReplies(TChessboard&, u8 count, TMove*)
    {
        ++Script().FilterCalls;
        return Script().FilterAnswer == 0 ? count : Script().FilterAnswer;
    }
    static TSearchResult FallbackMateSearch(TChessboard& reply)
    {
        ++Script().FallbackCalls;
        return Script().Fallback(reply);
    }
    static bool KnightCycle(const TChessboard&) { return Script().KnightCycle; }
    static bool HeuristicsFallbackEnabled(const TChessboard&) { return Script().HeuristicsFallback; }
    static void Sleep(u32)
    {
        ++Script().SleepCalls;
        Script().Sleep();
    }
};

TMove ParseMove(const std::string& text)
{
    TMove m{(u8)((text[0] - 'a') + 8 * (text[1] - '1')), (u8)((text[2] - 'a') + 8 * (text[3] - '1')), 0, 0};
    return m;
}

// Whether the rows run on the logging root.
bool& LoggingRoot()
{
    static bool logging = false;
    return logging;
}

template <int Level, int Group = 1>
bool RunRootOn(TChessboard& board)
{
    return LoggingRoot() ? FindForcedMateRootWith<Level, Group, TStubCallees, true>(board)
                         : FindForcedMateRootWith<Level, Group, TStubCallees, false>(board);
}

template <int Level, int Group = 1>
bool RunRoot(TSearchProblem& p, const std::string& kept)
{
    p.State().KeptMove = ParseMove(kept);
    return RunRootOn<Level, Group>(p.Root());
}

// The parameter: the logging root. Its log files go to a scratch folder, which is the working folder while
// the row runs.
class FindForcedMateRootHazards : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        Script() = TStubScript{};
        LoggingRoot() = GetParam();
        Saved = std::filesystem::current_path();
        std::filesystem::current_path(Folder.Path());
    }
    void TearDown() override
    {
        std::filesystem::current_path(Saved);
        LoggingRoot() = false;
        Script() = TStubScript{};
    }
    // Destroyed after the problem, whose ply stack closes the log it opened.
    TTestFolder Folder;
    std::filesystem::path Saved;
    TSearchProblem P;
    void Load(const std::string& fen, int n)
    {
        std::string error;
        ASSERT_TRUE(P.SetUp(fen, n, error)) << error;
        P.Problem.SafeMode = 0;
        SetUpTemporaryRegisterForSolve(P.Problem);
        P.Problem.TemporaryRegister->SetBucketCount(SmallRegisterBucketCount, true);
    }
    // The root two plies into the line: White took the black queen (Rd1xd5), Black replied a7-a6.
    void LoadRootTwoPliesIn(TChessboard*& root)
    {
        Load("4k3/pp6/8/3q4/8/8/7R/K2R3R w - - 0 1", 4);
        TChessboard& start = P.Root();
        TChessboard& afterWhite = *start.PlyStack->ChildSlot(start.PliesLeft);
        afterWhite = start;
        afterWhite.Parent = &start;
        TMove capture = ParseMove("d1d5");
        ASSERT_TRUE(afterWhite.MakeWhiteMove(&capture));
        root = start.PlyStack->ChildSlot(afterWhite.PliesLeft);
        *root = afterWhite;
        root->Parent = &afterWhite;
        TMove reply = ParseMove("a7a6");
        ASSERT_EQ(root->MakeBlackMove(&reply, false), 1);
    }
};

// White takes the black queen (Qd1xd5) and keeps queen and two rooks against a bare king with pawns: the
// narrow endgame in which an unrefuted reply is handed to the ordinary mate search.
constexpr const char* kQueenCapture = "4k3/pp6/8/3q4/8/8/7R/K2Q3R w - - 0 1";

// Hazard: a success of the capture fallback ended the reply loop, so the replies after it were never
// searched and the move counted as a key. Each reply must be refuted on its own.
TEST_P(FindForcedMateRootHazards, CaptureFallbackSuccessRefutesOnlyItsReply)
{
    Load(kQueenCapture, 3);
    struct TRow {
        const char* Name;
        int FallbackMates;  // the first replies the fallback mates; the others it does not
        bool Expected;
    } rows[] = {{"first reply only", 1, false}, {"all but the last", 1000, true}};
    for (const TRow& row : rows) {
        Script() = TStubScript{};
        Script().Step = [](int, TChessboard&) { return false; };
        const int limit = row.FallbackMates;
        Script().Fallback = [limit](TChessboard&) { return Script().FallbackCalls <= limit ? SR_MATE : SR_NOMATE; };
        EXPECT_EQ(RunRoot<3>(P, "d1d5"), row.Expected) << row.Name;
        if (row.FallbackMates == 1) {
            EXPECT_EQ(Script().FallbackCalls, 2) << row.Name << ": the second reply was never searched";
        } else {
            EXPECT_GT(Script().FallbackCalls, 2) << row.Name;
        }
    }
}

// Hazard: a skip request served by the root was taken as a proof (the root answered 1 when the put-off
// node lay one ply above it). A skip above the root gives no verdict; one at or below it is served and
// the kept move is still searched; a stop that comes while a step runs is never lowered by the put-back.
TEST_P(FindForcedMateRootHazards, SkipRequestsNeverProve)
{
    Load(kQueenCapture, 3);
    TSolveState& st = P.Problem.SolveState;
    const u16 root = P.Root().PliesLeft;
    struct TRow {
        const char* Name;
        u16 SkipDepth;
        bool Expected;
        bool Searched;
    } rows[] = {{"one ply above", (u16)(root + 1), false, false},
                {"two plies above", (u16)(root + 2), false, false},
                {"at the root", root, true, true},
                {"below the root", (u16)(root - 1), true, true}};
    for (const TRow& row : rows) {
        Script() = TStubScript{};
        st.BeginSolve();
        ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, row.SkipDepth, 1)) << row.Name;
        EXPECT_EQ(RunRoot<3>(P, "d1d5"), row.Expected) << row.Name;
        EXPECT_EQ(Script().StepCalls > 0, row.Searched) << row.Name;
        if (row.Searched) EXPECT_EQ(st.GetState(), SS_RUN) << row.Name;
    }
    // A skip below the root served in a step, then a stop: the root's put-back leaves the stop.
    Script() = TStubScript{};
    st.BeginSolve();
    Script().Step = [&st, root](int, TChessboard&) {
        st.RequestSkip(SS_ALL_THREADS, (u16)(root - 2), 0);
        st.RequestStop();
        return true;
    };
    // Every reply was refuted before the stop came: the mate is proved, answered and not recorded.
    EXPECT_TRUE(RunRoot<3>(P, "d1d5"));
    EXPECT_EQ(st.GetState(), SS_STOP);
    st.BeginSolve();
}

// A skip at the root with a move before the kept one: mode 1 exchanges that move with the kept one, another
// mode moves it to the end, mode 0 leaves the list; the reordered list is published for the root's ply while
// the kept move is searched, and the kept move is searched in every mode.
TEST_P(FindForcedMateRootHazards, SkipAtTheRootReordersThePublishedList)
{
    Load(kQueenCapture, 3);
    TSolveState& st = P.Problem.SolveState;
    const u16 root = P.Root().PliesLeft;
    struct TRow {
        u8 Mode;
        std::vector<std::string> Published;  // empty: nothing published
    } rows[] = {{0, {}}, {1, {"d1d5", "h2h3", "h2h4"}}, {2, {"d1d5", "h2h4", "h2h3"}}};
    for (const TRow& row : rows) {
        SCOPED_TRACE((int)row.Mode);
        Script() = TStubScript{};
        Script().Before = {"h2h3"};
        Script().After = {"h2h4"};
        st.BeginSolve();
        ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, root, row.Mode));
        std::vector<std::string> seen;
        Script().Step = [&seen, root](int, TChessboard& reply) {
            const TSearchStateData& s = reply.PlyStack->SearchState.Data;
            seen.clear();
            if (s.MoveList[root])
                for (int i = 0; i < s.MoveCount[root]; ++i) seen.push_back(MoveName(s.MoveList[root][i]));
            return true;
        };
        EXPECT_TRUE(RunRoot<3>(P, "d1d5"));
        EXPECT_GT(Script().StepCalls, 0);
        EXPECT_EQ(seen, row.Published);
        EXPECT_EQ(st.GetState(), SS_RUN);
        EXPECT_EQ(P.State().MoveList[root], nullptr) << "the list outlived the root";
    }
}

// A root held by its stop level leaves a skip aimed at another thread to that thread: it sleeps, the skip
// stays in force, and once the hold is lifted the root searches its kept move.
TEST_P(FindForcedMateRootHazards, HeldRootLeavesAnotherThreadsSkip)
{
    Load(kQueenCapture, 3);
    TSolveState& st = P.Problem.SolveState;
    TSearchStateData& s = P.State();
    const u16 root = P.Root().PliesLeft;
    const u16 other = (u16)(ContextNumberOf(s) + 1);
    for (const u16 depth : {root, (u16)(root + 1)}) {
        SCOPED_TRACE(depth);
        Script() = TStubScript{};
        st.BeginSolve();
        ASSERT_TRUE(st.RequestSkip(other, depth, 1));
        s.StopLevel.store(1);
        Script().Sleep = [&s] {
            if (Script().SleepCalls == 2) s.StopLevel.store(0);
        };
        EXPECT_TRUE(RunRoot<3>(P, "d1d5"));
        EXPECT_EQ(Script().SleepCalls, 2);
        EXPECT_GT(Script().StepCalls, 0);
        EXPECT_EQ(st.GetState(), SS_SKIPMOVE) << "the other thread's skip was ended here";
        EXPECT_EQ(st.GetTarget(), other);
    }
    s.StopLevel.store(0);
    st.BeginSolve();
}

// A mate the root's search proves while a stop holds is answered, and recorded only when no stop concerns
// the thread.
TEST_P(FindForcedMateRootHazards, MateProvedUnderAStopIsAnsweredNotRecorded)
{
    Load("4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 6);
    TSolveState& st = P.Problem.SolveState;
    TSearchStateData& s = P.State();
    enum class TStop { None, All, ThisThread, OtherThread, StopLevel, Own };
    struct TRow {
        const char* Name;
        TStop Stop;
        bool Recorded;
    } rows[] = {{"no stop", TStop::None, true},           {"stop for every thread", TStop::All, false},
                {"stop for this thread", TStop::ThisThread, false}, {"stop for another thread", TStop::OtherThread, true},
                {"stop level 2", TStop::StopLevel, false},    {"own stop", TStop::Own, false}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Script() = TStubScript{};
        st.BeginSolve();
        P.Problem.TemporaryRegister->Clear(1, true);
        const TStop stop = row.Stop;
        Script().Step = [&, stop](int, TChessboard& reply) {
            if (Script().StepCalls != 1) return true;
            const u16 context = ContextNumberOf(s);
            switch (stop) {
            case TStop::None: break;
            case TStop::All: st.RequestStop(); break;
            case TStop::ThisThread: EXPECT_TRUE(st.Raise(SS_STOP, context)); break;
            case TStop::OtherThread: EXPECT_TRUE(st.Raise(SS_STOP, (u16)(context + 1))); break;
            case TStop::StopLevel: s.StopLevel.store(2); break;
            case TStop::Own: EXPECT_TRUE(StopOwnThread(reply)); break;
            }
            return true;
        };
        EXPECT_TRUE(RunRoot<3>(P, "a1a7"));
        EXPECT_GT(Script().StepCalls, 1) << "the replies after the stop were not searched";
        EXPECT_EQ(LookUpRegisterAnswer(*P.Problem.TemporaryRegister, P.Root(), P.Root().PliesLeft) == 1, row.Recorded);
        s.StopLevel.store(0);
        LiftOwnThreadStop(P.Root());
    }
    st.BeginSolve();
}

// A skip proves nothing where it cut: a reply that a node below counted as done (the skip of that reply)
// leaves the kept move unproved, and the other replies are still searched; a skip cut anywhere else in
// the solve (another thread's search) leaves the root's proof standing.
TEST_P(FindForcedMateRootHazards, ASkipCutVoidsOnlyTheMoveItCut)
{
    Load(kQueenCapture, 3);
    TSolveState& st = P.Problem.SolveState;
    for (const bool countedDone : {true, false}) {
        SCOPED_TRACE(countedDone ? "a reply counted as done" : "a cut elsewhere");
        Script() = TStubScript{};
        st.BeginSolve();
        Script().Step = [&, countedDone](int, TChessboard& reply) {
            if (Script().StepCalls != 1) return true;
            st.SkipCuts.fetch_add(1, std::memory_order_acq_rel);
            if (!countedDone) return true;
            ++reply.PlyStack->SearchState.Data.SkipRepliesCountedDone;
            return false;
        };
        EXPECT_EQ(RunRoot<3>(P, "d1d5"), !countedDone);
        EXPECT_GE(Script().StepCalls, 2) << "the replies after the cut one were not searched";
        EXPECT_EQ(P.State().SkipRepliesCountedDone, 0u) << "the root left the mark for its caller";
    }
}

// A pause is waited out through the platform's sleep; the root then searches the kept move.
TEST_P(FindForcedMateRootHazards, PauseSleepsAndResumes)
{
    Load(kQueenCapture, 3);
    TSolveState& st = P.Problem.SolveState;
    st.BeginSolve();
    ASSERT_TRUE(st.Pause(SS_ALL_THREADS));
    Script().Sleep = [&st] {
        if (Script().SleepCalls == 3) st.Resume();
    };
    EXPECT_TRUE(RunRoot<3>(P, "d1d5"));
    EXPECT_EQ(Script().SleepCalls, 3);
    EXPECT_GT(Script().StepCalls, 0);
}

// A skip at the root that had saved a pause: served, it puts the pause back and the root goes on with the
// kept move at once; the pause takes hold at the first poll below it (here the step sees it), not at the
// root's own sleep.
TEST_P(FindForcedMateRootHazards, ASkipServedAtTheRootGoesOnWithTheKeptMove)
{
    Load(kQueenCapture, 3);
    TSolveState& st = P.Problem.SolveState;
    const u16 root = P.Root().PliesLeft;
    st.BeginSolve();
    ASSERT_TRUE(st.Pause(SS_ALL_THREADS));
    ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, root, 0));
    u8 seenAtStep = 255;
    Script().Step = [&st, &seenAtStep](int, TChessboard&) {
        if (seenAtStep == 255) seenAtStep = st.GetState();
        return true;
    };
    Script().Sleep = [&st] { st.Resume(); };
    EXPECT_TRUE(RunRoot<3>(P, "d1d5"));
    EXPECT_EQ(Script().SleepCalls, 0) << "the root slept in the pause the skip put back";
    EXPECT_EQ(seenAtStep, SS_PAUSE);
    st.BeginSolve();
}

// Hazard: the level-7 to 9 pre-check proves mate for the root position by whatever move, and the root
// answered 1 for its kept move: every first move would become a key. Only the kept move's own search
// counts.
TEST_P(FindForcedMateRootHazards, PreCheckMateIsNoVerdictOnTheKeptMove)
{
    // The root is two plies into the line: White took the black queen (Rd1xd5), Black replied.
    TChessboard* rootBoard = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadRootTwoPliesIn(rootBoard));
    TChessboard& root = *rootBoard;
    for (const bool precheck : {true, false}) {
        Script() = TStubScript{};
        Script().PreCheck = [precheck](TChessboard&) { return precheck; };
        ASSERT_TRUE(IsFFMHeuristicsFallbackDue(root));
        Script().Step = [](int, TChessboard&) { return false; };
        P.State().KeptMove = ParseMove("h2h3");
        EXPECT_FALSE((RunRootOn<7, 1>(root))) << "pre-check " << precheck;
        EXPECT_EQ(Script().PreCheckCalls, 1);
        EXPECT_GT(Script().StepCalls, 0) << "the kept move is searched whatever the pre-check found";
    }
    // Switched off: no pre-check.
    Script() = TStubScript{};
    Script().HeuristicsFallback = false;
    (void)RunRootOn<8, 0>(root);
    EXPECT_EQ(Script().PreCheckCalls, 0);
}

// Hazard: with the allowance-used flag set (by the search, or left over from an earlier one), the register
// depth came out as min(p + 2A, 2A - 3), 1 for A = 2: a false mate in one entered the shared register.
TEST_P(FindForcedMateRootHazards, AllowanceMatesEnterTheRegisterOnlyWithTheLengthProved)
{
    // Mate in one (Ra1-a8) in a mate-in-six problem: deep enough for the root to record.
    Load("4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 6);
    TSearchStateData* sp = &P.State();
    struct TRow {
        const char* Name;
        bool StaleFlag;
        u8 Nesting;
        i16 Allowance;
        bool Expected;
        u16 RecordedPlies;  // 0: nothing recorded
    } rows[] = {{"stale flag, no deepening", true, 0, 2, true, 11},
                {"stale flag in a deepening", true, 1, 2, true, 11},
                {"no flag", false, 0, 0, true, 11}};
    for (const TRow& row : rows) {
        TSearchStateData& s = *sp;
        P.Problem.TemporaryRegister->Clear(1, true);
        Script() = TStubScript{};
        s.AdditionalMovesUsed = row.StaleFlag ? 1 : 0;
        s.DeepeningNesting = row.Nesting;
        s.AdditionalMovesAllowance = row.Allowance;
        EXPECT_EQ(RunRoot<3>(P, "a1a8"), row.Expected) << row.Name;
        EXPECT_EQ(s.AdditionalMovesUsed, row.StaleFlag ? 1 : 0) << row.Name << ": the caller's flag is kept";
        EXPECT_EQ(LookUpRegisterAnswer(*P.Problem.TemporaryRegister, P.Root(), 1), -1) << row.Name << ": no mate in one";
        EXPECT_EQ(LookUpRegisterAnswer(*P.Problem.TemporaryRegister, P.Root(), row.RecordedPlies), 1) << row.Name;
    }
    // A node of the root's own search accepts a mate within the allowance: the mate may be longer than the
    // root's plies (11). Outside a deepening it is no verdict; inside one it stands for the deepening and is
    // recorded with the root's plies plus twice the additional moves (13 for one move, 15 for two), never
    // shorter.
    Load("4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 6);
    sp = &P.State();
    struct TAllowanceRow {
        u8 Nesting;
        i16 Allowance;
        u16 RecordedPlies;  // 0: nothing recorded
    } allowanceRows[] = {{0, 1, 0}, {0, 2, 0}, {1, 1, 13}, {1, 2, 15}};
    for (const TAllowanceRow& row : allowanceRows) {
        TSearchStateData& s = *sp;
        P.Problem.TemporaryRegister->Clear(1, true);
        Script() = TStubScript{};
        Script().Step = [](int, TChessboard& reply) {
            reply.PlyStack->SearchState.Data.AdditionalMovesUsed = 1;
            return true;
        };
        s.AdditionalMovesUsed = 0;
        s.DeepeningNesting = row.Nesting;
        s.AdditionalMovesAllowance = row.Allowance;
        const std::string where = "nesting " + std::to_string(row.Nesting) + " allowance " + std::to_string(row.Allowance);
        EXPECT_EQ(RunRoot<3>(P, "a1a7"), row.Nesting != 0) << where;
        for (u16 n = 1; n <= 17; n += 2)
            EXPECT_EQ(LookUpRegisterAnswer(*P.Problem.TemporaryRegister, P.Root(), n), row.RecordedPlies != 0 && n >= row.RecordedPlies ? 1 : -1)
                << where << " n " << n;
    }
    sp->DeepeningNesting = 0;
    sp->AdditionalMovesAllowance = 0;
    sp->AdditionalMovesUsed = 0;
}

// Hazard: replies were appended without a capacity check and counted in 8 bits. A list that would not fit
// is refused whole (no reply is silently dropped).
TEST_P(FindForcedMateRootHazards, ReplyListIsNeverCutShort)
{
    Load("q2r1rk1/1b2bppp/p1n1pn2/1p6/8/8/8/K7 w - - 0 1", 3);
    TChessboard& child = CopyIntoChildSlot(P.Root());
    TMove pass = ParseMove("a1a2");
    ASSERT_TRUE(child.MakeWhiteMove(&pass));
    TMove replies[FFMRootReplyCapacity];
    const int all = CollectFFMRootReplies(child, replies, FFMRootReplyCapacity);
    ASSERT_GT(all, 30);
    for (const int capacity : {0, 10, all - 1}) EXPECT_EQ(CollectFFMRootReplies(child, replies, capacity), -1) << capacity;
    EXPECT_EQ(CollectFFMRootReplies(child, replies, all), all);
}

// The contract's plain cases on stubbed callees.
TEST_P(FindForcedMateRootHazards, PlainOutcomes)
{
    struct TRow {
        const char* Name;
        const char* Fen;
        int N;
        const char* Kept;
        bool Candidate;
        bool StepMates;
        bool Expected;
        bool Searched;
    } rows[] = {
        {"not a candidate", kQueenCapture, 3, "d1d5", false, true, false, false},
        {"every reply refuted", kQueenCapture, 3, "d1d5", true, true, true, true},
        {"a reply unrefuted", kQueenCapture, 3, "h2h3", true, false, false, true},
        {"checkmate at once", "4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 3, "a1a8", true, false, true, false},
        {"stalemate", "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 3, "c1c7", true, true, false, false},
    };
    for (const TRow& row : rows) {
        Load(row.Fen, row.N);
        Script() = TStubScript{};
        Script().KeptMoveIsCandidate = row.Candidate;
        const bool stepMates = row.StepMates;
        Script().Step = [stepMates](int, TChessboard&) { return stepMates; };
        EXPECT_EQ(RunRoot<3>(P, row.Kept), row.Expected) << row.Name;
        EXPECT_EQ(Script().StepCalls > 0, row.Searched) << row.Name;
    }
}

// Levels 3 to 6 are one algorithm: the same callee answers give the same outcome. Level 0 searches checks
// only; the knight-cycle retry at levels 0 to 2 asks the level-3 step about a reply its own step left.
TEST_P(FindForcedMateRootHazards, LevelDifferencesOnStubbedCallees)
{
    Load(kQueenCapture, 3);
    const bool results[] = {RunRoot<3>(P, "h2h3"), RunRoot<4>(P, "h2h3"), RunRoot<5>(P, "h2h3"), RunRoot<6>(P, "h2h3"),
                            RunRoot<3, 0>(P, "h2h3"), RunRoot<6, 255>(P, "h2h3")};
    for (const bool r : results) EXPECT_TRUE(r);
    Script() = TStubScript{};
    EXPECT_FALSE(RunRoot<0>(P, "h2h3")) << "level 0 searches no quiet move";
    EXPECT_EQ(Script().StepCalls, 0);
    for (const bool cycle : {false, true}) {
        Script() = TStubScript{};
        Script().KnightCycle = cycle;
        Script().Step = [](int level, TChessboard& reply) {
            EXPECT_EQ(reply.PlyStack->SearchState.Data.FFMThreatLevel, level == 3 ? 3 : 2);
            return level == 3;
        };
        P.State().FFMThreatLevel = 2;
        EXPECT_EQ(RunRoot<2>(P, "h2h3"), cycle) << "knight cycle " << cycle;
        EXPECT_EQ(P.State().FFMThreatLevel, 2);
    }
}

// Hazard: the ply's reply list pointed into the root's frame after the root had returned, for any reader of
// the ply stack to follow. It is published while the replies are searched and taken back afterwards.
TEST_P(FindForcedMateRootHazards, PublishedReplyListEndsWithTheRoot)
{
    Load(kQueenCapture, 3);
    const u16 childPly = (u16)(P.Root().PliesLeft - 1);
    int published = 0;
    Script().Step = [&published, childPly](int, TChessboard& reply) {
        const TSearchStateData& s = reply.PlyStack->SearchState.Data;
        if (s.MoveList[childPly] != nullptr && s.MoveCount[childPly] > 0) ++published;
        return true;
    };
    EXPECT_TRUE(RunRoot<3>(P, "d1d5"));
    EXPECT_EQ(published, Script().StepCalls);
    EXPECT_EQ(P.State().MoveList[childPly], nullptr);
    EXPECT_EQ(P.State().MoveCount[childPly], 0);
}

// Hazard: with the second block of slots serving the root's plies, White's child and Black's reply were
// made in one slot, each reply on the board of the one before. Such a root searches nothing and proves
// nothing; the block stays as the caller set it. A hand-over pending for the root is used up by it all the
// same: left set, the next node entered on the ply stack would take the root's moves for its own.
TEST_P(FindForcedMateRootHazards, SharedSecondBlockSlotProvesNothing)
{
    Load(kQueenCapture, 3);
    const u16 root = P.Root().PliesLeft;
    TMove handed[1] = {};
    for (const u16 limit : {root, (u16)(root + 4)}) {
        Script() = TStubScript{};
        P.State().SecondBlockLimit = limit;
        P.State().HandOverMode = 2;
        P.State().HandedOverCount = 1;
        P.State().HandedOverMoves = handed;
        EXPECT_FALSE(RunRoot<3>(P, "d1d5")) << limit;
        EXPECT_EQ(Script().StepCalls, 0) << limit;
        EXPECT_EQ(P.State().SecondBlockLimit, limit);
        EXPECT_EQ(P.State().HandOverMode, 0) << limit;
    }
    P.State().HandedOverCount = 0;
    P.State().HandedOverMoves = nullptr;
    P.State().SecondBlockLimit = SecondBlockUnused;
    Script() = TStubScript{};
    EXPECT_TRUE(RunRoot<3>(P, "d1d5"));
}

// The root's doubtful line after a kept move that is not proved: a skip that cut a search of this thread
// short keeps it out of the log (that search reached no result), a skip cut on another thread leaves it in.
// The root lies two plies below the search root, where the log writes a root's result line.
TEST_P(FindForcedMateRootHazards, DoubtfulLineLeftOutOnlyForThisThreadsSkipCut)
{
    TChessboard* rootBoard = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadRootTwoPliesIn(rootBoard));
    TChessboard& root = *rootBoard;
    TSolveState& st = P.Problem.SolveState;
    TSearchStateData& s = P.State();
    const auto doubtfulLines = [&] {
        if (s.MovesLogFile) std::fflush(s.MovesLogFile);
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Folder.Path())) {
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) n += line.find("doubtful") != std::string::npos ? 1 : 0;
        }
        return n;
    };
    enum class TCut { None, OtherThread, ThisThread };
    struct TRow {
        const char* Name;
        TCut Cut;
        bool Line;
    } rows[] = {{"no skip", TCut::None, true}, {"a skip cut on another thread", TCut::OtherThread, true},
                {"a skip cut of this thread's search", TCut::ThisThread, false}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Script() = TStubScript{};
        st.BeginSolve();
        const TCut cut = row.Cut;
        Script().Step = [&st, cut](int, TChessboard& r) {
            if (cut == TCut::OtherThread) st.SkipCuts.fetch_add(1, std::memory_order_acq_rel);
            if (cut == TCut::ThisThread) CountSkipCut(st, r.PlyStack->SearchState.Data);
            return false;
        };
        P.State().KeptMove = ParseMove("h2h3");
        const int before = doubtfulLines();
        EXPECT_FALSE((RunRootOn<3, 1>(root)));
        EXPECT_GT(Script().StepCalls, 0);
        EXPECT_EQ(doubtfulLines() - before, LoggingRoot() && row.Line ? 1 : 0);
    }
}

// A hand-over: its list replaces the candidates; an empty one gives no candidate and leaves the doubt word
// alone; a set flag with moves but no list cannot be copied, and the root builds its candidates itself.
TEST_P(FindForcedMateRootHazards, HandedOverLists)
{
    Load(kQueenCapture, 3);
    TSearchStateData& s = P.State();
    TMove handed[1] = {ParseMove("d1d5")};
    struct TRow {
        const char* Name;
        u8 Count;
        TMove* List;
        bool Expected;
    } rows[] = {{"the kept move handed over", 1, handed, true}, {"an empty list", 0, handed, false},
                {"an empty list without a list", 0, nullptr, false}, {"moves without a list", 1, nullptr, true}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Script() = TStubScript{};
        // The builder would list no move: only a hand-over or the root's own build on a list finds the kept move.
        Script().KeptMoveIsCandidate = row.List == nullptr && row.Count != 0;
        s.DoubtfulReason = 0;
        s.HandOverMode = 1;
        s.HandedOverCount = row.Count;
        s.HandedOverMoves = row.List;
        EXPECT_EQ(RunRoot<3>(P, "d1d5"), row.Expected);
        EXPECT_EQ(s.HandOverMode, 0) << "the flag is cleared on entry";
        EXPECT_EQ(s.DoubtfulReason, 0u);
    }
    s.HandedOverCount = 0;
    s.HandedOverMoves = nullptr;
}

INSTANTIATE_TEST_SUITE_P(PlainAndLogged, FindForcedMateRootHazards, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? std::string("Logged") : std::string("Plain"); });

} // namespace
