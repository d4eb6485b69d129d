// The forcing look-aheads of the candidate evaluators and the special-heuristics test: hand positions
// after a Black capture (one the look-ahead sees through, one that really saves Black), and on seeded
// positions every mate they report holds against every defence.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/forcedmate/FindForcedMateStep.h"
#include "search/quickmates/LookAheadSearches.h"
#include "search/searchstate/SearchRecursion.h"
#include "tests/search/nodes/LookAheadTestSupport.h"

namespace {

enum class TKind { Attacker, Threat, Subtest };

bool RunLookAhead(TKind kind, TChessboard& b, u16 n)
{
    switch (kind) {
    case TKind::Attacker: return LookAheadAttackerSearch(b, n);
    case TKind::Threat: return LookAheadThreatSearch(b, n);
    // The look-ahead of the special-heuristics test is the FindForcedMate step of the threat candidates
    // that do not verify heuristics.
    default: return FindForcedMateThreadLevel<3, 0, false, true, true, 0>(b, n);
    }
}

struct TCaptureCase {
    const char* Fen;   // White to move after Black's capture
    int Moves;         // the problem's moves (plies 2n - 1)
    u16 LookAhead;     // n of the look-ahead
    bool Mates;
};

TEST(LookAheadAttackerSearch, CapturesThatDoNotSaveBlack)
{
    const TCaptureCase cases[] = {
        // The black rook took on d8 and is taken back with mate.
        {"3r2k1/5ppp/8/8/8/8/8/3R3K w - -", 6, 6, true},
        // The rook that took on b8 stops one doubled rook but not the other: Rd8+ Rxd8 Rxd8#.
        {"1r4k1/5ppp/8/8/8/8/3R4/3R3K w - -", 6, 2, true},
        {"1r4k1/5ppp/8/8/8/8/3R4/3R3K w - -", 6, 3, true},
        // One move is not enough for that.
        {"1r4k1/5ppp/8/8/8/8/3R4/3R3K w - -", 6, 1, false},
        // The lone rook's check is answered by the capture: the capture saved Black.
        {"2r3k1/5ppp/8/8/8/8/8/3R3K w - -", 3, 6, false},
        // The look-ahead's own plies cap the search: a mate in one needs one move.
        {"6k1/5ppp/8/8/8/8/8/3R3K w - -", 6, 1, true},
    };
    for (const TCaptureCase& c : cases) {
        SCOPED_TRACE(std::string(c.Fen) + " n=" + std::to_string(c.LookAhead));
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.Moves, error)) << error;
        EXPECT_EQ(LookAheadAttackerSearch(p.Root(), c.LookAhead), c.Mates);
        // The facts behind the table, by plain play (at most three moves: the mates are shorter, and every
        // case without one is searched within three).
        TSearchProblem q;
        ASSERT_TRUE(q.SetUp(c.Fen, std::min({c.Moves, (int)c.LookAhead, 3}), error)) << error;
        EXPECT_EQ(DoesWhiteMateByExhaustivePlay(q.Root()), c.Mates);
    }
}

// The look-ahead of a candidate evaluation pruned both sides, so a mate it finds is remembered for the
// sub-register of its heuristics alone: never without heuristics, never under a store veto, never a fact.
TEST(LookAheadAttackerSearch, ARememberedMateHoldsUnderItsHeuristicsOnly)
{
    const char* const fen = "3r2k1/5ppp/8/8/8/8/8/3R3K w - -";
    std::string error;
    TSearchProblem exact;
    ASSERT_TRUE(exact.SetUp(fen, 1, error)) << error;
    ASSERT_TRUE(DoesWhiteMateByExhaustivePlay(exact.Root()));
    for (const u32 heur : {0u, (u32)SH_KEEPKINGONTHEEDGE}) {
        for (const bool veto : {false, true}) {
            SCOPED_TRACE("heur " + std::to_string(heur) + " veto " + std::to_string(veto));
            TSearchProblem p;
            ASSERT_TRUE(p.SetUp(fen, 6, error)) << error;
            ASSERT_NE(p.Problem.TemporaryRegister, nullptr);
            p.Problem.TemporaryRegister->SetMemoryBudget(16ull << 20);
            p.Problem.TemporaryRegister->SetBucketCount(SmallRegisterBucketCount, true);
            p.Root().Heur = heur;
            p.Root().HeurParams = ComputeHeurParams(p.Root());
            p.State().RegisterStoreVeto = veto ? 1 : 0;
            ASSERT_TRUE(LookAheadAttackerSearch(p.Root(), 6));
            RememberLookAheadMate(p.Root(), 11);
            const bool kept = heur != 0 && !veto;
            ASSERT_EQ(p.Problem.EvaluatedPositions.size(), kept ? 1u : 0u);
            TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
            reg.Clear(-1, true);
            p.Problem.InsertPositionIntoRegister(p.Root());
            EXPECT_EQ(reg.Find(11, p.Root(), 0, 0), TR_NO_ANSWER);
            EXPECT_EQ(reg.HasHeuristicMateInDepthRange(11, 11, p.Root(), p.Root().Heur, p.Root().HeurParams), kept);
        }
    }
}

// Whatever the candidates, a reported mate is a mate against every defence (Black has no officer here,
// so no technical-win shortcut applies, and without heuristics the reply filter keeps every reply).
TEST(LookAheadSearches, ReportedMatesHoldOnSeededPositions)
{
    const char* const materials[] = {"QRpp", "RRp", "Qpp", "RNpp", "QPp", "RBPpp"};
    std::mt19937 random(4162);
    int mates = 0;
    for (const char* men : materials) {
        for (int sample = 0; sample < 12; ++sample) {
            for (int n = 2; n <= 3; ++n) {
                TSearchProblem p;
                p.Problem.SetStipulation((i16)n);
                if (!SetUpRandomProblem(p, random, men, n)) continue;
                for (TKind kind : {TKind::Attacker, TKind::Threat, TKind::Subtest}) {
                    if (!RunLookAhead(kind, p.Root(), (u16)n)) continue;
                    ++mates;
                    SCOPED_TRACE(FieldsText(p.Root()));
                    EXPECT_TRUE(DoesWhiteMateByExhaustivePlay(p.Root())) << "kind " << (int)kind << " n " << n;
                }
            }
        }
    }
    EXPECT_GT(mates, 0);
}

// Look-aheads of one move are the mate-in-one test.
TEST(LookAheadSearches, OneMoveIsTheMateInOne)
{
    std::mt19937 random(1);
    for (int sample = 0; sample < 30; ++sample) {
        TSearchProblem p;
        if (!SetUpRandomProblem(p, random, "QRbp", 4)) continue;
        const bool mateInOne = p.Root().HasWhiteMateInOne();
        for (TKind kind : {TKind::Attacker, TKind::Threat, TKind::Subtest}) EXPECT_EQ(RunLookAhead(kind, p.Root(), 1), mateInOne);
    }
}

// What the attacker look-ahead's candidate loop leaves on the thread's ply stack, seen from the reply filter
// it calls for each candidate's child: a hook stands in for the filter and hands the replies on to it.
struct TFilterWatch {
    const TChessboard* Root = nullptr;
    int RootPlies = 0;
    bool RefuseRootChildren = false;  // answer -1 for the root's children: the loop goes on with the next candidate
    int Calls = 0;                    // for a child of the root
    int NestedCalls = 0;              // for a child of a position after a root candidate and a reply
    int IndexMismatches = 0;          // a ply of the loop whose two index copies differ or hold no index
};
TFilterWatch Watch;
int (*RealFilter)(TChessboard&, u8, TMove*) = nullptr;

int WatchingFilter(TChessboard& child, u8 count, TMove* replies)
{
    const TSearchStateData& s = child.PlyStack->SearchState.Data;
    const auto named = [&](int ply) { return s.MoveIndex[ply] != 255 && s.MoveIndex[ply] == s.ReplyIndex[ply]; };
    if (child.Parent == Watch.Root && child.PliesLeft + 1 == Watch.RootPlies) {
        ++Watch.Calls;
        if (!named(Watch.RootPlies)) ++Watch.IndexMismatches;
        if (Watch.RefuseRootChildren) return -1;
    } else if (child.PliesLeft + 3 == Watch.RootPlies && child.Parent && child.Parent->Parent &&
               child.Parent->Parent->Parent == Watch.Root) {
        ++Watch.NestedCalls;
        if (!named(Watch.RootPlies) || !named(Watch.RootPlies - 1)) ++Watch.IndexMismatches;
    }
    return RealFilter(child, count, replies);
}

// Puts the watching filter in and takes it out again, also when an assertion ends the test.
struct TWatchedFilter {
    explicit TWatchedFilter(const TChessboard& root, bool refuse)
    {
        Watch = TFilterWatch{};
        Watch.Root = &root;
        Watch.RootPlies = root.PliesLeft;
        Watch.RefuseRootChildren = refuse;
        RealFilter = SearchRecursionHooks.FilterAndOrderDefenderReplies[0][1][0];
        SearchRecursionHooks.FilterAndOrderDefenderReplies[0][1][0] = &WatchingFilter;
    }
    ~TWatchedFilter() { SearchRecursionHooks.FilterAndOrderDefenderReplies[0][1][0] = RealFilter; }
};

// The queen's checks against the king in the middle each leave Black several replies, and White has no
// mate within the quick check's plies: the candidate loop runs, two levels deep.
const char* const kQueenChecks = "8/8/8/3k4/8/8/8/Q6K w - -";

// The loop names the candidate and the reply it searches in both copies of the ply's index, which the
// progress display and the skip handling read: at the candidate's ply and, one level down, at the reply's.
TEST(LookAheadAttackerSearch, BothIndexCopiesNameTheMoveBeingSearched)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(kQueenChecks, 4, error)) << error;
    TWatchedFilter watched(p.Root(), false);
    LookAheadAttackerSearch(p.Root(), 4);
    EXPECT_GT(Watch.Calls, 1);
    EXPECT_GT(Watch.NestedCalls, 0);
    EXPECT_EQ(Watch.IndexMismatches, 0);
}

// The White move preparation runs above 12 plies also on an empty candidate list.
struct TPreparationWatch {
    const TChessboard* Root = nullptr;
    int RootPlies = 0;
    int EmptyListCalls = 0;
};
TPreparationWatch Preparation;
u8 (*RealPreparation)(TChessboard&, u8, TMove*, i32*, u8*, bool, u8*) = nullptr;

u8 WatchingPreparation(TChessboard& board, u8 count, TMove* moves, i32* proved, u8* hint, bool checksFirst, u8* retry)
{
    if (&board == Preparation.Root && board.PliesLeft == Preparation.RootPlies && count == 0) ++Preparation.EmptyListCalls;
    return RealPreparation(board, count, moves, proved, hint, checksFirst, retry);
}

TEST(LookAheadAttackerSearch, TheMovePreparationRunsOnAnEmptyCandidateList)
{
    struct TCase {
        const char* Fen;
        int Moves;   // the problem's moves
        u16 N;       // the look-ahead's moves
        int Calls;   // of the preparation on the look-ahead's empty list
    };
    const TCase cases[] = {
        // No White check anywhere: no candidate. Above 12 plies the preparation runs on the empty list.
        {"k7/8/8/8/8/8/P7/K7 w - -", 7, 7, 1},
        // At 12 plies or fewer (the look-ahead's own limit or the board's plies) it does not run.
        {"k7/8/8/8/8/8/P7/K7 w - -", 7, 6, 0},
        {"k7/8/8/8/8/8/P7/K7 w - -", 6, 7, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Fen) + " moves " + std::to_string(c.Moves) + " n " + std::to_string(c.N));
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.Moves, error)) << error;
        Preparation = TPreparationWatch{&p.Root(), p.Root().PliesLeft, 0};
        RealPreparation = SearchRecursionHooks.PrepareWhiteMoveList;
        SearchRecursionHooks.PrepareWhiteMoveList = &WatchingPreparation;
        const bool mate = LookAheadAttackerSearch(p.Root(), c.N);
        SearchRecursionHooks.PrepareWhiteMoveList = RealPreparation;
        EXPECT_FALSE(mate);
        EXPECT_EQ(Preparation.EmptyListCalls, c.Calls);
    }
}

} // namespace
