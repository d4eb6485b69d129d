// The core search with the temporary register in use (search roots of 10 plies or more): what the
// nodes store and read back must never change an answer, also where castling rights and en passant
// make equal squares different positions. The keys of each position were found by plain exhaustive
// play (every White move against every legal Black reply, no register, no pruning).
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TLongCase {
    const char* Fen;
    int N;
    const char* Keys;  // every first move that mates within N moves; "-" none
};

const TLongCase kLongCases[] = {
    // Castling: 0-0 is among the keys; lines that move king or rook and come back lose the right.
    {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 6,
     "a4a1 a4a2 a4a5 a4a6 a4a7 a4a8 a4e4 a4f4 a4g4 a4h4 e1d1 e1e2 e1f1 e1f2 e1g1 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 "
     "h1h7 h1h8"},
    // King and rook at home without the right.
    {"8/8/8/4k3/8/8/8/4K2R w - - 0 1", 6, "-"},
    // En passant at the root.
    {"7R/7p/5P1k/4PKpP/8/8/8/8 w - g6 0 1", 6, "e5e6 f5e4 f6f7 h5g6 h8a8 h8b8 h8c8 h8d8"},
    {"k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 6, "a6b6 e8c7 e8d6 e8f6 e8g7"},
    // Promotion: only the rook mates, the queen stalemates; the root itself recurs deep in the lines.
    {"8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 6, "f7f8r"},
    {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 7, "-"},
};

void EnableRegister(TSearchProblem& p)
{
    SetTemporaryRegisterBucketCount(p.Problem, 1u << 16);
    p.Problem.TemporaryRegister->SetMemoryBudget(64ull << 20);
}

class RegisterUse : public ::testing::TestWithParam<TLongCase> {};

// The first moves are searched one after the other over one register, as a solve does, and then all
// once more over the register the first round filled: every round gives exactly the keys.
TEST_P(RegisterUse, StoredResultsNeverChangeAnAnswer)
{
    const TLongCase& c = GetParam();
    for (const bool safeMode : {true, false}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
        p.Problem.SafeMode = safeMode ? 1 : 0;
        p.Root().Pass = 2;
        EnableRegister(p);
        const std::vector<TMove> moves = p.LegalFirstMoves();
        for (const char* round : {"cold", "warm"}) {
            std::vector<std::string> mates;
            for (const TMove& move : moves) {
                const TSearchResult r = p.FindMateWithFirstMove(move);
                if (safeMode) EXPECT_TRUE(r == SR_MATE || r == SR_NOMATE) << MoveName(move) << " gave " << (int)r;
                else EXPECT_TRUE(r == SR_MATE || r == SR_NOMATE || r == SR_REPETITION) << MoveName(move) << " gave " << (int)r;
                if (r == SR_MATE) mates.push_back(MoveName(move));
            }
            std::sort(mates.begin(), mates.end());
            EXPECT_EQ(mates, SplitWords(c.Keys)) << (safeMode ? "safe mode, " : "quick mode, ") << round << " register";
        }
        EXPECT_GT(p.Problem.TemporaryRegister->GetElementsCount(), 0u);
    }
}

// A second search over a register the first one filled gives the same answer.
TEST_P(RegisterUse, WarmRegisterGivesTheSameAnswer)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(GetParam().Fen, GetParam().N, error)) << error;
    EnableRegister(p);
    const TSearchResult expected = SplitWords(GetParam().Keys).empty() ? SR_NOMATE : SR_MATE;
    EXPECT_EQ((FindMate<SM_SOLVE, false>(p.Root(), true)), expected);
    EXPECT_EQ((FindMate<SM_SOLVE, false>(p.Root(), true)), expected);
}

INSTANTIATE_TEST_SUITE_P(LongRoots, RegisterUse, ::testing::ValuesIn(kLongCases));

// A thread that sets a register of its own searches with it alone: the search's look-ups and stores go
// there, the problem's register stays as it was, and the answer is the same. Cleared again, the thread's
// searches use the problem's register.
TEST(PrivateRegister, ThreadSearchesWithItsOwnRegisterOnly)
{
    for (const TLongCase& c : {kLongCases[0], kLongCases[4]}) {
        SCOPED_TRACE(c.Fen);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
        EnableRegister(p);
        TAggregatedTemporaryChessboardRegister own;
        own.SetBucketCount(1u << 14, false);
        own.SetMemoryBudget(32ull << 20);
        const TChessboard root = p.Root();
        const TSearchResult expected = SplitWords(c.Keys).empty() ? SR_NOMATE : SR_MATE;

        p.State().PrivateRegister = &own;
        EXPECT_EQ(TemporaryRegisterOf(p.Root()), &own);
        EXPECT_EQ((FindMate<SM_SOLVE, false>(p.Root(), true)), expected);
        p.State().PrivateRegister = nullptr;
        EXPECT_GT(own.GetElementsCount(), 0u);
        EXPECT_EQ(p.Problem.TemporaryRegister->GetElementsCount(), 0u);
        EXPECT_EQ(p.Problem.TemporaryRegister->GetDoubtfulElementsCount(), 0u);

        p.Root() = root;
        EXPECT_EQ(TemporaryRegisterOf(p.Root()), p.Problem.TemporaryRegister);
        EXPECT_EQ((FindMate<SM_SOLVE, false>(p.Root(), true)), expected);
        EXPECT_GT(p.Problem.TemporaryRegister->GetElementsCount(), 0u);
    }
}

// Moves handed over to a node belong to that call alone. A node that answers from the register
// before it looks at its list must not leave them behind: the next node of the thread would search
// only that stale share (here a stalemating promotion) and lose the mate.
TEST(HandOver, NodeAnsweredByTheRegisterLeavesNoShareBehind)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 6, error)) << error;
    EnableRegister(p);
    TChessboard& root = p.Root();
    ASSERT_EQ((FindMate<SM_SOLVE, false>(root, true)), SR_MATE);
    ASSERT_EQ(p.Problem.TemporaryRegister->Find(root.PliesLeft, root, 0, 0), SR_MATE);

    TMove stalemate{};
    for (const TMove& m : p.LegalFirstMoves())
        if (MoveName(m) == "f7f8q") stalemate = m;
    ASSERT_EQ(MoveName(stalemate), "f7f8q");
    TSearchStateData& s = p.State();
    s.HandOverMode = 2;
    s.HandedOverCount = 1;
    s.HandedOverMoves = &stalemate;
    // The register answers for the whole position.
    EXPECT_EQ((FindMate<SM_SOLVE, false>(root, true)), SR_MATE);
    EXPECT_EQ(s.HandOverMode, 0);
    // The next node searches its own moves again.
    EXPECT_EQ((FindMate<SM_SOLVE, false>(root, false)), SR_MATE);
    // A share of the root that holds only the stalemate is refuted and stores no verdict on the root.
    p.Problem.TemporaryRegister->Clear(0, true);
    s.HandOverMode = 2;
    s.HandedOverCount = 1;
    s.HandedOverMoves = &stalemate;
    EXPECT_EQ((FindMate<SM_SOLVE, false>(root, false)), SR_NOMATE);
    EXPECT_EQ(s.HandOverMode, 0);
    EXPECT_EQ(p.Problem.TemporaryRegister->Find(root.PliesLeft, root, 0, 0), SR_NOANSWER);
}

// The short searches store at their own depth: a mate in two found once answers the next call, and a
// root below 10 plies never touches the register.
TEST(ShortMateSearchRegister, StoresAtItsOwnDepthOnlyForLongRoots)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2, error)) << error;
    EnableRegister(p);
    EXPECT_TRUE(HasWhiteMateInTwo(p.Root()));
    EXPECT_EQ(p.Problem.TemporaryRegister->GetElementsCount(), 0u);

    TSearchProblem longRoot;
    ASSERT_TRUE(longRoot.SetUp("1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", 6, error)) << error;
    EnableRegister(longRoot);
    TChessboard& root = longRoot.Root();
    EXPECT_TRUE(HasWhiteMateInTwo(root));
    EXPECT_EQ(longRoot.Problem.TemporaryRegister->Find(3, root, 0, 0), SR_MATE);
    // The entry answers a mate in three as well, but says nothing about a mate in one.
    EXPECT_TRUE(HasWhiteMateInThree(root));
    EXPECT_EQ(longRoot.Problem.TemporaryRegister->Find(1, root, 0, 0), SR_NOANSWER);
}

// The look-up-free mate in two answers by its own search, whatever the register holds, and leaves White's
// first mating move behind; its answer is stored as the looking search's is.
TEST(ShortMateSearchRegister, NoLookupSearchesItselfAndLeavesItsMatingMove)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", 6, error)) << error;
    EnableRegister(p);
    TChessboard& root = p.Root();
    // A wrong entry: the looking search believes it, the other one does not ask.
    ASSERT_TRUE(p.Problem.TemporaryRegister->InsertEntry(3, root, false));
    EXPECT_FALSE(HasWhiteMateInTwo(root));
    TSearchStateData& s = root.PlyStack->SearchState.Data;
    s.LastMatingMove = TMove{0, 0, 0, 0};
    EXPECT_TRUE(HasWhiteMateInTwoNoLookup(root));
    EXPECT_EQ(s.LastMatingMove.From, Sq("c6"));
    EXPECT_EQ(s.LastMatingMove.To, Sq("c5"));

    TSearchProblem fresh;
    ASSERT_TRUE(fresh.SetUp("1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", 6, error)) << error;
    EnableRegister(fresh);
    EXPECT_TRUE(HasWhiteMateInTwoNoLookup(fresh.Root()));
    EXPECT_EQ(fresh.Problem.TemporaryRegister->Find(3, fresh.Root(), 0, 0), SR_MATE);
    // No mate: the record keeps what it held.
    TSearchProblem none;
    ASSERT_TRUE(none.SetUp("k7/8/8/8/8/8/8/K7 w - - 0 1", 6, error)) << error;
    TSearchStateData& t = none.Root().PlyStack->SearchState.Data;
    t.LastMatingMove = TMove{1, 2, 0, 0};
    EXPECT_FALSE(HasWhiteMateInTwoNoLookup(none.Root()));
    EXPECT_EQ(t.LastMatingMove.To, 2);
}

// What a short search finds under a special heuristic that makes the move makers refuse legal moves is no
// fact and stays out of the register. Here Rh6+ is answered only by gxh6, and White has no mate in two: while
// Black's pawns are blocked at the ply of that reply, Black has no reply to the check and the search answers
// "mate" though no mate exists. Under a heuristic that refuses no move the answers are stored as without one.
TEST(ShortMateSearchRegister, AnAnswerUnderHeuristicsIsNotStored)
{
    struct TCase {
        const char* Name;
        u32 Heur;
        bool MateInTwo;  // the answer of the mate-in-two search under these heuristics
        bool Stored;     // the register's own table holds the answers of the searches
    };
    const TCase cases[] = {
        {"no heuristics", 0, false, true},
        {"black pawns blocked", SH_USEBLOCKBLACKPAWNSLEVEL, true, false},
        {"white king moves refused", SH_SINGLEQUEENMATE, false, false},
        {"a heuristic that refuses no move", SH_FINDFORCEDMATE, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/6p1/R7/8/8/8/B7/2K5 w - - 0 1", 6, error)) << error;
        EnableRegister(p);
        TChessboard& root = p.Root();
        root.Heur = c.Heur;
        // Black's replies to White's first move are made one ply below the root.
        p.State().BlockBlackPawnsPly = (i16)(root.PliesLeft - 1);
        TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
        EXPECT_EQ(HasWhiteMateInTwo(root), c.MateInTwo);
        EXPECT_EQ(reg.Find(3, root, 0, 0), c.Stored ? SR_NOMATE : SR_NOANSWER);
        if (c.MateInTwo) EXPECT_TRUE(HasWhiteMateInThree(root));
        else (void)HasWhiteMateInThree(root);
        EXPECT_EQ(reg.Find(5, root, 0, 0) != SR_NOANSWER, c.Stored);
        EXPECT_EQ(reg.GetElementsCount() != 0, c.Stored);
    }
}

// A mate-in-three or -four search that a stop, a skip or the thread's own stop meets leaves at once with a
// false that is no verdict: nothing goes into the register, and leaving for a skip is counted as a skip cut,
// so that no node or driver above takes the false for a searched no-mate. Run again, the search finds the
// mate and stores it.
TEST(ShortMateSearchRegister, AStoppedSearchStoresNothingAndCountsItsSkip)
{
    struct TCase {
        const char* Name;
        int Kind;  // 0 stop, 1 skip, 2 own stop
        bool Four;
    };
    const TCase cases[] = {
        {"stop", 0, false}, {"skip", 1, false}, {"own stop", 2, false},
        {"stop", 0, true},  {"skip", 1, true},  {"own stop", 2, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + (c.Four ? ", mate in four" : ", mate in three"));
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", 6, error)) << error;
        EnableRegister(p);
        TChessboard& root = p.Root();
        TSolveState& st = p.Problem.SolveState;
        TSearchStateData& s = p.State();
        const u16 depth = c.Four ? 7 : 5;
        const auto search = [&] { return c.Four ? HasWhiteMateInFour(root) : HasWhiteMateInThree(root); };
        if (c.Kind == 0) st.RequestStop();
        if (c.Kind == 1) ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, (u16)(root.PliesLeft + 2), 0));
        if (c.Kind == 2) s.OwnStop = 1;
        const u32 cuts = st.SkipCuts.load();
        EXPECT_FALSE(search());
        EXPECT_EQ(p.Problem.TemporaryRegister->Find(depth, root, 0, 0), SR_NOANSWER);
        EXPECT_EQ(st.SkipCuts.load() != cuts, c.Kind == 1);
        st.BeginSolve();
        s.OwnStop = 0;
        EXPECT_TRUE(search());
        EXPECT_EQ(p.Problem.TemporaryRegister->Find(depth, root, 0, 0), SR_MATE);
    }
}

} // namespace
