// The register-backed short mate searches and the forcing-line searches of the position test, against
// the exact search on a seeded set of legal positions: every mate they report is one the exact search
// finds, every failure of the mate in two is confirmed by plain play, and every fact they wrote to the
// register's own table is re-checked by a fresh exact search. Results under special heuristics stay in
// their sub-register, and a "no mate" that rests on make-move's judgement that White can no longer mate
// (-1) is no fact of the register.
#include <cstring>
#include <random>

#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/ForcingLineMates.h"
#include "search/probes/RegisterBackedMates.h"
#include "core/SpecialHeuristicNames.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/searchstate/SearchRecursion.h"
#include "search/shortsearches/HeuristicParams.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/PlacementText.h"
#include "tests/support/RegisterAudit.h"
#include "tests/search/SeededMatePositions.h"

namespace {

bool PlainPlayMatesInTwo(TSearchProblem& p)
{
    return DoesWhiteMateByExhaustivePlay(ShortCopy(p, 3));
}

TEST(RegisterBackedMates, AgreeWithTheExactSearchOnSeededPositions)
{
    int mates = 0, failures = 0;
    std::vector<std::string> sharedRegisterFens;
    TSearchProblem shared;  // one register for every position, audited at the end
    std::string error;
    for (const std::string& fen : SeededPositions(3016, 300)) {
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp(fen, kProblemMoves, error)) << error;
        EnableRegister(p);
        const bool plainTwo = PlainPlayMatesInTwo(p);

        const bool extended = HasWhiteMateInTwoExtended(ShortCopy(p, 5));
        if (extended) {
            ++mates;
            EXPECT_TRUE(ExactSearchMates(fen, 5)) << fen << ": mate in two, extended";
        } else {
            ++failures;
            EXPECT_FALSE(plainTwo) << fen << ": the mate in two was missed";
        }
        // Asked again, the register answers the same.
        EXPECT_EQ(HasWhiteMateInTwoExtended(ShortCopy(p, 5)), extended) << fen;
        if (plainTwo) {
            EXPECT_TRUE(extended) << fen;
        }

        const bool checking = HasWhiteMateInTwoWithCastling(ShortCopy(p, 3));
        if (checking) {
            EXPECT_TRUE(plainTwo) << fen << ": checking mate in two";
        }
        if (HasWhiteMateInThreeByForcingMoves(ShortCopy(p, 5))) {
            EXPECT_TRUE(ExactSearchMates(fen, 5)) << fen << ": forcing moves";
        }
        if (HasWhiteMateWithSingleEscapes(ShortCopy(p, 7), 7)) {
            EXPECT_TRUE(ExactSearchMates(fen, 7)) << fen << ": single escapes";
        }
        if (SearchChecksOnlyMateWithSacrifices(ShortCopy(p, 7))) {
            EXPECT_TRUE(ExactSearchMates(fen, 7)) << fen << ": sacrifices";
        }
        if (SearchOnlyDefenceMate(ShortCopy(p, 5), 5)) {
            EXPECT_TRUE(ExactSearchMates(fen, 5)) << fen << ": only defence";
        }

        const TRegisterAuditReport audit = AuditTemporaryRegister(*p.Problem.TemporaryRegister, 5);
        EXPECT_TRUE(audit.Wrong.empty()) << fen << "\n" << DescribeFindings(audit);
        // Without heuristics only a failure that rests on a draw judgement of make-move is kept as doubtful.
        if (p.Problem.TemporaryRegister->GetDoubtfulElementsCount() != 0) {
            EXPECT_FALSE(extended) << fen;
        }
    }
    // The set is a test of both answers.
    EXPECT_GT(mates, 20);
    EXPECT_GT(failures, 20);
}

u32 OwnEntries(TSearchProblem& p) { return p.Problem.TemporaryRegister->TableCount.load(); }

// Under special heuristics a result holds only for them: it goes to their sub-register, never to the
// register's own table.
TEST(RegisterBackedMates, HeuristicResultsStayInTheirSubRegister)
{
    // No mate in two: the lone rook needs longer (off its corner, so that the castling rule admits the
    // position to the register).
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/8/8/4k3/8/8/R7/4K3 w - - 0 1", kProblemMoves, error)) << error;
    EnableRegister(p);
    TChessboard& copy = ShortCopy(p, 5);
    copy.Heur = 0x200000;
    copy.HeurParams = 7;
    EXPECT_FALSE(HasWhiteMateInTwoExtended(copy));
    EXPECT_EQ(OwnEntries(p), 0u);
    EXPECT_GT(p.Problem.TemporaryRegister->GetDoubtfulElementsCount(), 0u);
    // Without heuristics the same failure is a fact.
    TChessboard& plain = ShortCopy(p, 5);
    EXPECT_FALSE(HasWhiteMateInTwoExtended(plain));
    EXPECT_EQ(OwnEntries(p), 1u);
    EXPECT_EQ(p.Problem.TemporaryRegister->Find(3, plain, 0, 0), TR_NO_MATE);
}

// A Black reply that make-move answers with -1 (bishop alone, no black man next to the black king: White
// "can no longer mate") refutes first moves by judgement, not by proof: the failure is no fact, only a
// doubtful entry.
TEST(RegisterBackedMates, NoMateRestingOnADrawJudgementIsNotStored)
{
    TSearchProblem p;
    std::string error;
    // Rxd2 is Black's first reply to every White move that leaves the queen on d2.
    ASSERT_TRUE(p.SetUp("8/8/8/4k3/8/K7/3Q4/3r1B2 w - - 0 1", kProblemMoves, error)) << error;
    EnableRegister(p);
    ASSERT_FALSE(PlainPlayMatesInTwo(p));
    ASSERT_FALSE(ExactSearchMates("8/8/8/4k3/8/K7/3Q4/3r1B2 w - - 0 1", 5));
    EXPECT_FALSE(HasWhiteMateInTwoExtended(ShortCopy(p, 5)));
    EXPECT_EQ(OwnEntries(p), 0u);
    // It is kept as doubtful: the sub-register of the board's heuristics, which answers no fact.
    EXPECT_GT(p.Problem.TemporaryRegister->GetDoubtfulElementsCount(), 0u);
    EXPECT_NE(p.Problem.TemporaryRegister->Find(3, ShortCopy(p, 5), 0, 0), TR_NO_MATE);
}

// The searches read and write the register only where it may speak for the position.
TEST(RegisterBackedMates, ShortStipulationsLeaveTheRegisterAlone)
{
    TSearchProblem p;
    std::string error;
    // Rh8 mates at once; the stipulation of four moves has only 7 root plies.
    ASSERT_TRUE(p.SetUp("k7/8/1K6/8/8/8/8/7R w - - 0 1", 4, error)) << error;
    EnableRegister(p);
    EXPECT_TRUE(HasWhiteMateInTwoExtended(ShortCopy(p, 5)));
    EXPECT_EQ(OwnEntries(p), 0u);
}

TEST(RegisterBackedMates, OnePlyLeftGivesNoForcingLine)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/1K6/8/8/8/8/7R w - - 0 1", kProblemMoves, error)) << error;
    EXPECT_FALSE(SearchChecksOnlyMateWithSacrifices(ShortCopy(p, 1)));
    EXPECT_FALSE(SearchOnlyDefenceMate(ShortCopy(p, 1), 5));
    EXPECT_FALSE(HasWhiteMateWithSingleEscapes(ShortCopy(p, 1), 7));
    // The step members try the mate in one first.
    EXPECT_TRUE(SearchChecksOnlyMateWithSacrificesStep(ShortCopy(p, 1), 7));
    EXPECT_TRUE(SearchOnlyDefenceMateStep(ShortCopy(p, 1), 5));
    EXPECT_TRUE(SearchChecksOnlyMateWithSacrifices(ShortCopy(p, 3)));
}

// What the search nodes see of the edge rule while the deepening search with the edge heuristic runs.
struct TEdgeRuleSeen {
    int Calls = 0;
    u32 Heur = 0, HeurParams = 0;
    u8 Strict = 0, AllowExceptions = 0, DynRelaxCaptures = 0, DynRelaxOnAdvancedPawn = 0, InclCorner = 0;
    bool DeferredCheck = false;
};
TEdgeRuleSeen g_EdgeRuleSeen;
TSearchResult (*g_RealFindMate)(TChessboard&, bool) = nullptr;

TSearchResult FindMateSeeingEdgeRule(TChessboard& board, bool useRegister)
{
    if (g_EdgeRuleSeen.Calls++ == 0) {
        const TSearchStateData& s = board.PlyStack->SearchState.Data;
        g_EdgeRuleSeen.Heur = board.Heur;
        g_EdgeRuleSeen.HeurParams = board.HeurParams;
        g_EdgeRuleSeen.Strict = s.KeepKingOnTheEdgeStrict;
        g_EdgeRuleSeen.AllowExceptions = s.bKeepKingAllowExceptions;
        g_EdgeRuleSeen.DynRelaxCaptures = s.DynRelaxCaptures;
        g_EdgeRuleSeen.DynRelaxOnAdvancedPawn = s.bDynRelaxOnAdvancedPawn;
        g_EdgeRuleSeen.InclCorner = s.bInclCorner;
        g_EdgeRuleSeen.DeferredCheck = (board.PositionFlags & PF_KING_EDGE_EXCEPTION_USED) != 0;
    }
    return g_RealFindMate(board, useRegister);
}

// With the black king on an edge line or next to a corner, the deepening search runs under the edge rule in
// its lenient form, whatever strictness, exceptions and relaxations the outer heuristics had set (they key
// the register's sub-register of the search's results); elsewhere it runs under the outer heuristics as they
// stand. Either way the outer state is back afterwards.
TEST(RegisterBackedMates, DeepeningWithTheEdgeRuleRunsItLenientAndPutsTheOuterRuleBack)
{
    const struct {
        const char* Fen;
        bool NearEdge;
    } cases[] = {
        {"8/8/8/8/8/8/k7/2K4R w - - 0 1", true},   // a2: on the edge line
        {"8/8/8/8/8/8/1k6/3K3R w - - 0 1", true},  // b2: next to the corner
        {"8/8/8/8/8/2k5/8/4K2R w - - 0 1", false}, // c3
    };
    auto& entry = SearchRecursionHooks.FindMate[SM_SOLVE][0];
    g_RealFindMate = entry;
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
        TChessboard& b = ShortCopy(p, 3);
        TSearchStateData& s = p.State();
        s.KeepKingOnTheEdgeStrict = 1;
        s.bKeepKingAllowExceptions = 1;
        s.DynRelaxCaptures = 2;
        s.bDynRelaxOnAdvancedPawn = 1;
        s.bInclCorner = 0;
        b.PositionFlags |= PF_KING_EDGE_EXCEPTION_USED;
        b.Heur = SH_KEEPKINGWITHINEXTEDGE;
        b.HeurParams = ComputeHeurParams(b);
        const u32 outerParams = b.HeurParams;

        g_EdgeRuleSeen = {};
        entry = &FindMateSeeingEdgeRule;
        RunDeepeningSearchWithKeepKingOnTheEdge<9>(b);
        entry = g_RealFindMate;

        const TEdgeRuleSeen& seen = g_EdgeRuleSeen;
        ASSERT_GT(seen.Calls, 0) << c.Fen;
        if (c.NearEdge) {
            EXPECT_EQ(seen.Heur, (u32)(SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE)) << c.Fen;
            EXPECT_EQ(seen.Strict, 0) << c.Fen;
            EXPECT_EQ(seen.AllowExceptions, 0) << c.Fen;
            EXPECT_EQ(seen.DynRelaxCaptures, 0) << c.Fen;
            EXPECT_EQ(seen.DynRelaxOnAdvancedPawn, 0) << c.Fen;
            EXPECT_EQ(seen.InclCorner, 1) << c.Fen;
            EXPECT_FALSE(seen.DeferredCheck) << c.Fen;
            // The parameters the search's results are keyed by are those of the lenient rule.
            TChessboard lenient = b;
            lenient.Heur = seen.Heur;
            lenient.PositionFlags &= (u16)~PF_KING_EDGE_EXCEPTION_USED;
            s.KeepKingOnTheEdgeStrict = s.bKeepKingAllowExceptions = s.DynRelaxCaptures = s.bDynRelaxOnAdvancedPawn = 0;
            s.bInclCorner = 1;
            EXPECT_EQ(seen.HeurParams, ComputeHeurParams(lenient)) << c.Fen;
            s.KeepKingOnTheEdgeStrict = s.bKeepKingAllowExceptions = s.bDynRelaxOnAdvancedPawn = 1;
            s.DynRelaxCaptures = 2;
            s.bInclCorner = 0;
        } else {
            EXPECT_EQ(seen.Heur, (u32)SH_KEEPKINGWITHINEXTEDGE) << c.Fen;
            EXPECT_EQ(seen.HeurParams, outerParams) << c.Fen;
            EXPECT_EQ(seen.Strict, 1) << c.Fen;
            EXPECT_EQ(seen.InclCorner, 0) << c.Fen;
            EXPECT_TRUE(seen.DeferredCheck) << c.Fen;
        }
        EXPECT_EQ(b.Heur, (u32)SH_KEEPKINGWITHINEXTEDGE) << c.Fen;
        EXPECT_EQ(b.HeurParams, outerParams) << c.Fen;
        EXPECT_EQ(s.KeepKingOnTheEdgeStrict, 1) << c.Fen;
        EXPECT_EQ(s.bKeepKingAllowExceptions, 1) << c.Fen;
        EXPECT_EQ(s.DynRelaxCaptures, 2) << c.Fen;
        EXPECT_EQ(s.bDynRelaxOnAdvancedPawn, 1) << c.Fen;
        EXPECT_EQ(s.bInclCorner, 0) << c.Fen;
        EXPECT_TRUE(b.PositionFlags & PF_KING_EDGE_EXCEPTION_USED) << c.Fen;
    }
}

// The look-up of a known mate answers from the register's own facts, and only where the squares describe the
// position: a long enough stipulation, plies enough (or a deepening that allows more moves), no one-colour
// simplification, castling rights as the squares suggest.
TEST(RegisterBackedMates, KnownMateLookUpAnswersOnlyWhereTheRegisterSpeaksForTheBoard)
{
    std::string error;
    {
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp("k7/8/1K6/8/8/8/8/7R w - - 0 1", kProblemMoves, error)) << error;
        EnableRegister(p);
        EXPECT_FALSE(IsMateKnownInTemporaryRegister(ShortCopy(p, 5))) << "nothing stored yet";
        ASSERT_TRUE(p.Problem.TemporaryRegister->InsertEntry(1, ShortCopy(p, 5), true));
        const struct {
            u16 Plies;
            u8 OneColourMode, Nesting;
            i16 Allowance;
            bool Known;
            const char* Why;
        } cases[] = {
            {5, 0, 0, 0, true, "a mate in one is known within five plies"},
            {1, 0, 0, 0, false, "one ply left, no deepening"},
            {1, 0, 1, 0, false, "a deepening without additional moves"},
            {1, 0, 1, 1, true, "a deepening that allows one more move"},
            {5, 1, 0, 0, false, "white fields only"},
            {5, 2, 0, 0, false, "black fields only"},
            {5, 3, 0, 0, true, "the root's one-colour mark"},
        };
        for (const auto& c : cases) {
            TChessboard& b = ShortCopy(p, c.Plies);
            b.ModeFlags = (u8)((b.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | c.OneColourMode);
            p.State().DeepeningNesting = c.Nesting;
            p.State().AdditionalMovesAllowance = c.Allowance;
            EXPECT_EQ(IsMateKnownInTemporaryRegister(b), c.Known) << c.Why;
        }
        p.State().DeepeningNesting = 0;
        p.State().AdditionalMovesAllowance = 0;
    }
    {
        // Four moves: seven plies at the root, too few for the register.
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp("k7/8/1K6/8/8/8/8/7R w - - 0 1", 4, error)) << error;
        EnableRegister(p);
        ASSERT_TRUE(p.Problem.TemporaryRegister->InsertEntry(1, ShortCopy(p, 5), true));
        EXPECT_FALSE(IsMateKnownInTemporaryRegister(ShortCopy(p, 5)));
    }
    {
        // The king went e1-f1-e1: the squares suggest both castlings, the line allows none.
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp("1k6/8/8/8/8/8/8/R3K2R w KQ - 0 1", kProblemMoves, error)) << error;
        EnableRegister(p);
        ASSERT_TRUE(p.Problem.TemporaryRegister->InsertEntry(3, ShortCopy(p, 5), true));
        EXPECT_TRUE(IsMateKnownInTemporaryRegister(ShortCopy(p, 5)));
        TChessboard* back = PlayLine(p.Root(), {"e1f1", "b8c8", "f1e1", "c8b8"});
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(IsMateKnownInTemporaryRegister(*back));
    }
}

// The SH_ASSERTBLACKKINGSURROUNDED test of the logging reply filter refuses a black king with room (five free
// fields or more, before and after Black's move) unless White mates in two with a check first; with more plies
// it asks that on a three-ply copy, and the tested board is left as it was.
TEST(RegisterBackedMates, SurroundedKingTestRefusesARoomyKingWithoutACheckingMateInTwo)
{
    const struct {
        const char* Fen;
        int Moves;
        std::initializer_list<const char*> Line;
        u32 Heur;
        bool Refused;
        const char* Why;
    } cases[] = {
        {"8/8/3k4/8/8/8/8/K6R w - - 0 1", kProblemMoves, {"a1b1", "d6d5"}, SH_ASSERTBLACKKINGSURROUNDED, true,
         "a lone rook: no mate in two"},
        {"8/8/3k4/8/8/8/8/K6R w - - 0 1", 3, {"a1b1", "d6d5"}, SH_ASSERTBLACKKINGSURROUNDED, true, "the same with three plies left"},
        {"8/8/3k4/8/8/8/8/K6R w - - 0 1", kProblemMoves, {"a1b1", "d6d5"}, 0, false, "the heuristic is off"},
        {"8/Q7/3k4/8/R7/8/8/K5Q1 w - - 0 1", kProblemMoves, {"a1b1", "d6d5"}, SH_ASSERTBLACKKINGSURROUNDED, false,
         "Qd4+ or Qd7+ mates in two"},
        {"k7/8/8/8/8/8/8/1K5R w - - 0 1", kProblemMoves, {"h1h2", "a8b7"}, SH_ASSERTBLACKKINGSURROUNDED, false,
         "three free fields before Black's move"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.Moves, error)) << error;
        TChessboard* b = PlayLine(p.Root(), c.Line);
        ASSERT_NE(b, nullptr) << c.Fen;
        b->Heur = c.Heur;
        b->HeurParams = ComputeHeurParams(*b);
        p.State().LastPruneReason = 0;
        const TChessboard before = *b;
        EXPECT_EQ(CheckAssertBlackKingSurrounded<true>(*b), c.Refused) << c.Fen << ": " << c.Why;
        EXPECT_EQ(p.State().LastPruneReason, c.Refused ? (i32)SH_ASSERTBLACKKINGSURROUNDED : 0) << c.Why;
        EXPECT_EQ(std::memcmp(before.Fields, b->Fields, sizeof before.Fields), 0) << c.Why;
        EXPECT_EQ(b->PliesLeft, before.PliesLeft) << c.Why;
        EXPECT_EQ(p.State().SpecialHeuristicsTestDepth, 0) << c.Why;
    }
}

int g_ProgressReports = 0;
void CountProgressReport(const TChessboard* board, unsigned long long) { g_ProgressReports += board ? 1 : 0; }

// The threat-level sub-search of the position test reports its progress at a node with eleven plies left, and
// stamps the thread's time of its last report.
TEST(RegisterBackedMates, ThreatSubSearchReportsProgressAndStampsItsTime)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/8/8/4k3/8/8/8/R3K3 w - - 0 1", kProblemMoves, error)) << error;
    ASSERT_EQ(p.Root().PliesLeft, 11);
    p.State().LastProgressTick = 0;
    g_ProgressReports = 0;
    ProgressCallback.store(&CountProgressReport);
    const bool mate = SearchRecursion::FindForcedMateThreadLevel<3, 0, false, true, false, 3>(p.Root(), 4);
    ProgressCallback.store(nullptr);
    EXPECT_FALSE(mate) << "a lone rook does not mate in four from there";
    EXPECT_GE(g_ProgressReports, 1);
    EXPECT_NE(p.State().LastProgressTick, 0u);
}

} // namespace
