// What the FindForcedMate step tests share: stubbed callees steered by the test that installs them, a
// problem set up for one level and group, the proof audit that re-checks every mate a real pass answered or
// stored, and a fake launcher for the nodes of a multithreading level.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/forcedmate/FindForcedMateStep.h"
#include "search/forcedmate/FindForcedMateStepInstances.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/SearchExtensions.h"
#include "search/searchstate/SolveStatePolling.h"
#include "tests/search/SeededMatePositions.h"
#include "tests/search/forcedmate/FindForcedMateLogSupport.h"
#include "tests/support/RegisterAudit.h"

namespace FFMStepTesting {

inline constexpr u16 kRootDepth = 0x7FFE;

// --- the stubs, steered by the test that installs them ---
struct TStubs {
    std::vector<TMove> Candidates;
    std::function<bool(TChessboard&)> ChildMated = [](TChessboard&) { return false; };
    std::function<i8(TChessboard&)> Fallback = [](TChessboard&) { return (i8)0; };
    std::function<bool(TChessboard&, int)> Quicker = [](TChessboard&, int) { return false; };
    i32 TablebaseAnswer = 0;
    int FallbackCalls = 0;
};
inline TStubs* Stubs = nullptr;

inline u8 StubCandidates(TChessboard&, TMove* list)
{
    for (size_t i = 0; i < Stubs->Candidates.size(); ++i) list[i] = Stubs->Candidates[i];
    return (u8)Stubs->Candidates.size();
}
inline u8 StubPrepare(TChessboard&, u8 count, TMove*, i32* answer)
{
    *answer = Stubs->TablebaseAnswer;
    return count;
}
inline bool StubChild(TChessboard& child, u16) { return Stubs->ChildMated(child); }
inline bool StubQuicker(TChessboard& board, int plies) { return Stubs->Quicker(board, plies); }
inline i8 StubFallback(TChessboard& child)
{
    ++Stubs->FallbackCalls;
    return Stubs->Fallback(child);
}

// Installs every stub for the life of the object and takes them out again.
struct TStubbedCallees {
    TStubs Values;
    TStubbedCallees()
    {
        Stubs = &Values;
        FFMStepCallees.GenerateCandidates = &StubCandidates;
        FFMStepCallees.PrepareMoves = &StubPrepare;
        FFMStepCallees.SearchChild = &StubChild;
        FFMStepCallees.QuickerMate = &StubQuicker;
        FFMStepCallees.FallbackSearch = &StubFallback;
    }
    ~TStubbedCallees()
    {
        FFMStepCallees = TFFMStepCallees{};
        Stubs = nullptr;
    }
};

struct TStepProblem {
    TSearchProblem P;
    explicit TStepProblem(const std::string& fen, int moves, int level = 3, int group = 0)
    {
        std::string error;
        EXPECT_TRUE(P.SetUp(fen, moves, error)) << fen << ": " << error;
        TSearchStateData& s = P.State();
        s.FFMThreatLevel = (u8)level;
        s.VerifyHeuristics = (u8)group;
        P.Root().Heur = SH_FINDFORCEDMATE;
        P.Root().HeurParams = ComputeHeurParams(P.Root());
    }
    TChessboard& Root() { return P.Root(); }
    TMove Move(const std::string& text)
    {
        for (const TMove& m : P.LegalFirstMoves())
            if (MoveName(m) == text) return m;
        ADD_FAILURE() << "no move " << text;
        return TMove{};
    }
};

inline bool RunLevel3(TChessboard& board) { return FindForcedMateThreadLevel<3, 0, false, true, false, 9>(board, kRootDepth); }
// The logging twin: the same answers, with the log written into the working folder.
inline bool RunLevel3Logged(TChessboard& board) { return FindForcedMateThreadLevel<3, 0, true, true, false, 9>(board, kRootDepth); }

// The Black replies of the position after `move` from the root, in the order the step generates them.
inline std::vector<TMove> RepliesAfter(TStepProblem& t, TMove move)
{
    TChessboard& c = *t.Root().PlyStack->ChildSlot(t.Root().PliesLeft);
    c = t.Root();
    c.Parent = &t.Root();
    EXPECT_TRUE(c.MakeWhiteMove(&move));
    std::vector<TMove> replies(2 * MaxMovesPerPosition);
    int r = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackFigure(c.Fields[sq])) r += GenerateBlackFigureMoves(c, sq, replies.data() + r);
    replies.resize(r);
    return replies;
}

inline bool SameMove(const TMove& a, const TMove& b) { return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType(); }

// The last of `replies` (Black's pseudo-legal replies after `white` from the root) that is legal.
inline TMove LastLegalReplyAfter(TStepProblem& t, TMove white, const std::vector<TMove>& replies)
{
    TChessboard& c = *t.Root().PlyStack->ChildSlot(t.Root().PliesLeft);
    for (auto it = replies.rbegin(); it != replies.rend(); ++it) {
        c = t.Root();
        c.Parent = &t.Root();
        TMove m = white;
        if (!c.MakeWhiteMove(&m)) {
            ADD_FAILURE() << "the White move is refused";
            return TMove{};
        }
        TChessboard g = c;
        g.Parent = &c;
        TMove r = *it;
        if (g.MakeBlackMove(&r, false) > 0) return *it;
    }
    return TMove{};
}

// White takes the black queen; Black has several replies afterwards.
inline const char* const kQueenCaptureFen = "7k/pp6/8/3q4/8/8/6R1/K1BQ4 w - - 0 1";

struct TAuditEntry {
    u8 Fields[64];
    int Kind;
    u16 Plies;
};
inline std::vector<TAuditEntry>* AuditLog = nullptr;

inline void CollectProof(const TChessboard& board, int kind, u16 plies)
{
    if (!AuditLog) return;
    TAuditEntry e{};
    std::copy(board.Fields, board.Fields + 64, e.Fields);
    e.Kind = kind;
    e.Plies = plies;
    AuditLog->push_back(e);
}

struct TAuditScope {
    std::vector<TAuditEntry> Entries;
    TAuditScope()
    {
        AuditLog = &Entries;
        FFMProofAuditHook = &CollectProof;
    }
    ~TAuditScope()
    {
        FFMProofAuditHook = nullptr;
        AuditLog = nullptr;
    }
};

// Every mate the audit collected (a true answer or a stored proof) is re-proved by a fresh exact search.
inline void ExpectAuditedMatesProved(const TAuditScope& audit, int trues)
{
    int checked = 0;
    std::vector<std::string> unconfirmed;
    TSearchProblem exact;
    for (const TAuditEntry& e : audit.Entries) {
        std::string fen;
        if (!RegisterEntryFen(e.Fields, fen) || e.Plies > 2 * kProblemMoves - 1) continue;
        bool usable = false;
        const bool mates = FreshSearchMates(exact, fen, e.Plies, usable);
        if (!usable) continue;
        ++checked;
        if (!mates) unconfirmed.push_back(fen + (e.Kind == FFMProofRecord ? " stored" : " answered") + " within " + std::to_string(e.Plies));
    }
    EXPECT_GT(trues, 0);
    EXPECT_GT(checked, 0);
    for (const std::string& u : unconfirmed) ADD_FAILURE() << "unconfirmed mate: " << u;
}

struct TLauncherCall {
    int Calls = 0;
    u8 Answer = 0;
    TFFMLaunchValues Values{};
};
inline TLauncherCall* Launcher = nullptr;

inline u8 FakeLauncher(TChessboard&, u8, TMove*, u16, const TFFMLaunchValues& values)
{
    ++Launcher->Calls;
    Launcher->Values = values;
    return Launcher->Answer;
}

// Installs the fake launcher for the life of the object and puts back what was installed before.
struct TFakeLauncherScope {
    TLauncherCall Call;
    TFFMLauncher Previous;
    TFakeLauncherScope() : Previous(SearchExtensions.FindForcedMateLauncher.load())
    {
        Launcher = &Call;
        SearchExtensions.FindForcedMateLauncher.store(&FakeLauncher);
    }
    ~TFakeLauncherScope()
    {
        SearchExtensions.FindForcedMateLauncher.store(Previous);
        Launcher = nullptr;
    }
};

// A node 13 plies deep two plies below the root of a mate in eight, within two multithreading levels.
inline TChessboard& NodeOfMultithreadingLevel(TStepProblem& t)
{
    t.P.Problem.MultithreadingLevels = 2;
    TMove white = t.Move("g2g3");
    TChessboard& c = CopyIntoChildSlot(t.Root());
    EXPECT_TRUE(c.MakeWhiteMove(&white));
    TMove reply{};
    for (const TMove& m : RepliesAfter(t, white))
        if (MoveName(m) == "a7a6") reply = m;
    TChessboard& g = CopyIntoChildSlot(c);
    EXPECT_GT(g.MakeBlackMove(&reply, false), 0);
    EXPECT_EQ(g.PliesLeft, 13);
    return g;
}

// A White move of any board (the root's moves come from TStepProblem::Move).
inline TMove WhiteMoveOn(TChessboard& board, const std::string& name)
{
    TMove list[MaxMovesPerPosition];
    const int n = GenerateFullWhiteMoveList(board, list);
    for (int i = 0; i < n; ++i)
        if (MoveName(list[i]) == name) return list[i];
    ADD_FAILURE() << "no move " << name;
    return TMove{};
}

// The node two plies below the root after `white` and `black`, in the slots of their plies.
inline TChessboard& NodeAfter(TStepProblem& t, const std::string& white, const std::string& black)
{
    TMove w = t.Move(white);
    TMove reply{};
    for (const TMove& m : RepliesAfter(t, w))
        if (MoveName(m) == black) reply = m;
    EXPECT_EQ(MoveName(reply), black);
    TChessboard& c = CopyIntoChildSlot(t.Root());
    EXPECT_TRUE(c.MakeWhiteMove(&w));
    TChessboard& g = CopyIntoChildSlot(c);
    EXPECT_GT(g.MakeBlackMove(&reply, false), 0);
    return g;
}

}  // namespace FFMStepTesting
