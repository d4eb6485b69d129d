// The choice's test whether a black queen's repeated checks need their heuristic: its answers on hand
// positions, the board and the problem's register left as they were, a stop of the thread, and the
// problem's register read by other threads while the test runs its trial search.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/quickmates/BlackQueenCheckTest.h"
#include "search/searchstate/SearchRecursion.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// Black king h8 behind its pawns g7 and h7, the white king on f7 and a rook on a7 whose first move in
// the generator's order, Ra8, mates; the black queen on h1 is shut in by its own pawn on g2. Every test
// before the trial search passes, so the trial decides: it finds the mate, and the heuristic is dropped.
constexpr const char* BackRankMate = "7k/R4Kpp/8/8/8/8/6p1/7q w - - 0 1";
// The rook starts on a1: the trial has to search the queen's checks before it finds the mate.
constexpr const char* RookManoeuvreMate = "7k/5Kpp/8/8/8/8/6p1/R6q w - - 0 1";
// Without the pawn on g2 the queen guards the long diagonal and the back rank: no mate within the trial.
constexpr const char* FreeQueen = "7k/5Kpp/8/8/8/8/8/R6q w - - 0 1";

struct TQueenCheckCase {
    const char* Name;
    const char* Fen;
    int Moves;
    bool ContinuationAnalysis;
    u8 Expected;
};

const TQueenCheckCase QueenCheckCases[] = {
    {"no black queen", "7k/6pp/5K2/8/8/8/R7/8 w - - 0 1", 9, false, 0},
    {"queen and rook against overwhelming material", "2rq3k/6pp/8/8/8/8/8/QRR3K1 w - - 0 1", 9, false, 0},
    {"queen alone, eight moves (15 plies)", BackRankMate, 8, false, 1},
    {"black king with two free fields", "7k/8/5K2/8/8/8/R7/7q w - - 0 1", 9, false, 1},
    {"one free field, white king off the queen's lines", "7k/5Kp1/8/8/8/8/R7/7q w - - 0 1", 9, false, 1},
    {"trial search finds the mate", BackRankMate, 9, false, 0},
    {"trial search finds the mate after the queen's checks", RookManoeuvreMate, 9, false, 0},
    {"trial search finds no mate against the free queen", FreeQueen, 9, false, 1},
    {"continuation analysis keeps the heuristic", BackRankMate, 9, true, 1},
};

void SetUpProblem(TSearchProblem& p, const char* fen, int moves)
{
    std::string error;
    ASSERT_TRUE(p.SetUp(fen, moves, error)) << fen << ": " << error;
    ASSERT_NE(p.Problem.TemporaryRegister, nullptr);
    SetTemporaryRegisterBucketCount(p.Problem, 1u << 16);
    p.Problem.TemporaryRegister->SetMemoryBudget(32ull << 20);
}

bool SameBoard(const TChessboard& a, const TChessboard& b) { return std::memcmp(&a, &b, sizeof(TChessboard)) == 0; }

// What other threads can see of a register: its counts and bucket count, and the answers to a fixed set
// of look-ups.
struct TRegisterView {
    u32 Elements = 0;
    u32 Doubtful = 0;
    u32 Buckets = 0;
    std::vector<i8> Answers;
    bool operator==(const TRegisterView&) const = default;
};

struct TLookUp {
    TChessboard Board;
    u16 Plies;
};

TRegisterView ViewOf(const TAggregatedTemporaryChessboardRegister& reg, const std::vector<TLookUp>& lookUps)
{
    TRegisterView v{reg.GetElementsCount(), reg.GetDoubtfulElementsCount(), reg.BucketCount, {}};
    for (const TLookUp& l : lookUps) v.Answers.push_back(reg.Find(l.Plies, l.Board, l.Board.Heur, l.Board.HeurParams));
    return v;
}

// Fills the problem's register with entries about the positions of the cases, as an earlier search would
// have left them, and lists the look-ups that see them (and a few that see nothing).
std::vector<TLookUp> SeedRegister(TAggregatedTemporaryChessboardRegister& reg, TSearchProblem& p)
{
    std::vector<TLookUp> lookUps;
    for (const TQueenCheckCase& c : QueenCheckCases) {
        TSearchProblem q;
        std::string error;
        if (!q.SetUp(c.Fen, 9, error)) continue;
        TChessboard b = q.Root();
        b.Problem = &p.Problem;
        b.PlyStack = nullptr;
        reg.InsertEntry(17, b, true);
        reg.Add(11, b, SH_KEEPKINGONTHEEDGE, 0);
        lookUps.push_back({b, 17});
        lookUps.push_back({b, 15});
        b.Heur = SH_KEEPKINGONTHEEDGE;
        b.HeurParams = 0;
        lookUps.push_back({b, 11});
    }
    return lookUps;
}

} // namespace

TEST(BlackQueenCheckTest, AnswersOnHandPositionsAndLeavesBoardAndRegisterAsTheyWere)
{
    for (const TQueenCheckCase& c : QueenCheckCases) {
        SCOPED_TRACE(c.Name);
        TSearchProblem p;
        SetUpProblem(p, c.Fen, c.Moves);
        p.Problem.ContinuationAnalysisActive = c.ContinuationAnalysis ? 1 : 0;
        TAggregatedTemporaryChessboardRegister& shared = *p.Problem.TemporaryRegister;
        // The register of a solve has the bucket count of its start board's plies, which the test keeps.
        const TChessboard* start = p.Problem.GetStartBoard();
        shared.SetBucketCount(ChooseRegisterBucketCount(start ? start->RootPliesLeft : p.Root().RootPliesLeft), false);
        const std::vector<TLookUp> lookUps = SeedRegister(shared, p);
        const TRegisterView before = ViewOf(shared, lookUps);
        const TChessboard board = p.Root();

        EXPECT_EQ(IsQueenCheckHeuristicNeeded(p.Root()), c.Expected);

        EXPECT_TRUE(SameBoard(board, p.Root()));
        EXPECT_EQ(p.State().PrivateRegister, nullptr);
        EXPECT_EQ(p.State().RootBoard, board.PlyStack->SearchState.Data.RootBoard);
        EXPECT_TRUE(ViewOf(shared, lookUps) == before) << "the problem's register changed";
    }
}

// The trial stores what it proves in its own register only: the problem's register never learns the
// mate at the trial's root, nor anything else. The problem's register comes back with the bucket count
// of its start board's plies.
TEST(BlackQueenCheckTest, TrialResultsStayOutOfTheProblemRegister)
{
    for (const char* fen : {BackRankMate, RookManoeuvreMate, FreeQueen}) {
        SCOPED_TRACE(fen);
        TSearchProblem p;
        SetUpProblem(p, fen, 9);
        TAggregatedTemporaryChessboardRegister& shared = *p.Problem.TemporaryRegister;
        ASSERT_EQ(shared.GetElementsCount(), 0u);
        IsQueenCheckHeuristicNeeded(p.Root());
        EXPECT_EQ(shared.GetElementsCount(), 0u);
        EXPECT_EQ(shared.GetDoubtfulElementsCount(), 0u);
        EXPECT_EQ(shared.SubRegisters.size(), 0u);
        const TChessboard* start = p.Problem.GetStartBoard();
        EXPECT_EQ(shared.BucketCount, ChooseRegisterBucketCount(start ? start->RootPliesLeft : p.Root().RootPliesLeft));
    }
}

// A stop or skip addressed to the thread ends the trial without an answer: the heuristic stays (1), the
// mate the trial would have found is never read into the answer, and nothing is stored. A request for
// another thread does not concern it.
TEST(BlackQueenCheckTest, StopOrSkipOfTheThreadKeepsTheHeuristic)
{
    struct TRequest {
        const char* Name;
        u8 State;
        u16 Target;
        u8 Expected;
    };
    const TRequest requests[] = {
        {"stop of all threads", SS_STOP, SS_ALL_THREADS, 1},
        {"skip of this thread", SS_SKIPMOVE, 0, 1},
        {"stop of another thread", SS_STOP, 7, 0},
        {"pause", SS_PAUSE, SS_ALL_THREADS, 0},
    };
    for (const TRequest& r : requests) {
        SCOPED_TRACE(r.Name);
        TSearchProblem p;
        SetUpProblem(p, BackRankMate, 9);
        p.State().ContextNumber = 0;
        const TChessboard board = p.Root();
        ASSERT_TRUE(p.Problem.RaiseSolveState(r.State, r.Target));
        EXPECT_EQ(IsQueenCheckHeuristicNeeded(p.Root()), r.Expected);
        EXPECT_TRUE(SameBoard(board, p.Root()));
        EXPECT_EQ(p.Problem.TemporaryRegister->GetElementsCount(), 0u);
        EXPECT_EQ(p.State().PrivateRegister, nullptr);
    }
}

// The search itself on short depths: mates it reports hold, a position without a mate within the plies
// answers false, and the stop makes every answer false.
TEST(BlackQueenCheckTest, SearchWithQueenRechecksPrunedOnShortDepths)
{
    struct TSearchCase {
        const char* Name;
        const char* Fen;
        int Moves;
        bool Expected;
    };
    const TSearchCase cases[] = {
        {"mate in one on the back rank", BackRankMate, 1, true},
        {"mate in one with the rook from a1", "7k/5Kpp/8/8/8/8/6p1/R6q w - - 0 1", 1, true},
        {"rook from a1 mates in two", "7k/5Kpp/8/8/8/8/6p1/R6q w - - 0 1", 2, true},
        {"no mate in two: the queen is free", "7k/5Kpp/8/8/8/8/8/R6q w - - 0 1", 2, false},
        {"bare kings", "7k/8/5K2/8/8/8/8/8 w - - 0 1", 2, false},
    };
    for (const TSearchCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSearchProblem p;
        SetUpProblem(p, c.Fen, c.Moves);
        const TChessboard board = p.Root();
        EXPECT_EQ(SearchMateWithQueenRechecksPruned(p.Root()), c.Expected);
        EXPECT_TRUE(SameBoard(board, p.Root()));
        if (c.Expected) {
            p.Root() = board;
            EXPECT_TRUE(DoesWhiteMateByExhaustivePlay(p.Root()));
        }
        p.Root() = board;
        ASSERT_TRUE(p.Problem.RaiseSolveState(SS_STOP, SS_ALL_THREADS));
        EXPECT_FALSE(SearchMateWithQueenRechecksPruned(p.Root()));
    }
}

// The reply filter the black node asks, replaced for one test by one that keeps no reply.
int KeepNoReply(TChessboard&, u8, TMove*) { return 0; }

class TFilterKeepsNothing {
public:
    TFilterKeepsNothing() : Saved(SearchRecursionHooks.FilterAndOrderDefenderReplies[0][1][0])
    {
        SearchRecursionHooks.FilterAndOrderDefenderReplies[0][1][0] = &KeepNoReply;
    }
    ~TFilterKeepsNothing() { SearchRecursionHooks.FilterAndOrderDefenderReplies[0][1][0] = Saved; }
    TFilterKeepsNothing(const TFilterKeepsNothing&) = delete;
    TFilterKeepsNothing& operator=(const TFilterKeepsNothing&) = delete;

private:
    int (*Saved)(TChessboard&, u8, TMove*);
};

// Black to move: when the filter keeps none of Black's replies, none is left to answer and the node is
// answered; a black king that has no legal move and is not in check is stalemated, which is no mate, also
// when the filter keeps none of the king's moves into check; a checkmated king is White's mate.
TEST(BlackQueenCheckTest, BlackNodeWithNoReplyLeft)
{
    const struct {
        const char* Name;
        const char* Fen;
        bool FilterKeepsNothing;
        bool Expected;
    } cases[] = {
        {"filter keeps none of four replies", "7k/p7/5K2/8/8/8/8/R7 b - - 0 1", true, true},
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", true, false},
        {"stalemate, real filter", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, false},
        {"checkmate", "7k/7Q/6K1/8/8/8/8/8 b - - 0 1", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.Position.SetUp(c.Fen, 4, error)) << error;
        p.Root().Problem = &p.Problem;
        ASSERT_EQ(p.Root().PliesLeft % 2, 0);
        if (c.FilterKeepsNothing) {
            TFilterKeepsNothing filter;
            EXPECT_EQ(SearchMateWithQueenRechecksPruned(p.Root()), c.Expected);
        } else {
            EXPECT_EQ(SearchMateWithQueenRechecksPruned(p.Root()), c.Expected);
        }
    }
}

// Black to move with two plies left: the node is White's mate when every legal reply is answered by a
// mate in one, a stalemate is no mate, and a reply the move maker refuses outright (-1) refutes the node.
// The answer is the one of the reply-by-reply walk over the full list, also where the refuting reply
// belongs to the last figure of the list or Black has several figures.
bool EveryReplyMatedInOne(TChessboard& b)
{
    TMove replies[MaxMovesPerPosition];
    const int n = GenerateFullBlackMoveList(b, replies);
    bool anyReply = false;
    for (int i = 0; i < n; ++i) {
        TChessboard c = b;
        c.Parent = &b;
        TMove m = replies[i];
        const i8 made = c.MakeBlackMove(&m, false);
        if (made < 0) return false;
        if (made == 0) continue;
        anyReply = true;
        if (!c.HasWhiteMateInOne()) return false;
    }
    return anyReply || b.BlackKingChecker >= 0;
}

TEST(BlackQueenCheckTest, TwoPlyBlackNodeIsTheReplyByReplyAnswer)
{
    const char* fens[] = {
        "k7/8/1K6/8/8/8/8/7R b - - 0 1",          // one reply, answered by Rh8
        "k7/8/1K6/8/8/8/7p/7R b - - 0 1",         // the pawn's moves come after the king's
        "k7/8/1K6/8/8/8/p7/7R b - - 0 1",         // a pawn that promotes first in the list
        "kn6/8/1K6/8/8/8/8/7R b - - 0 1",         // a knight that can cover b8
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",         // stalemate
        "7k/7Q/6K1/8/8/8/8/8 b - - 0 1",          // checkmate
        "6rk/6pp/8/8/8/8/8/K5QR b - - 0 1",       // a back rank with several black figures
        "k7/8/KQ6/8/8/8/8/6r1 b - - 0 1",         // the rook's last moves decide
    };
    int mates = 0, others = 0;
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.Position.SetUp(fen, 1, error)) << error;
        p.Root().Problem = &p.Problem;
        ASSERT_EQ(p.Root().PliesLeft, 2);
        const TChessboard board = p.Root();
        const bool expected = EveryReplyMatedInOne(p.Root());
        p.Root() = board;
        EXPECT_EQ(SearchMateWithQueenRechecksPruned(p.Root()), expected);
        EXPECT_TRUE(SameBoard(board, p.Root()));
        (expected ? mates : others)++;
    }
    EXPECT_GE(mates, 2);
    EXPECT_GE(others, 2);
}

// The test runs on one thread while others read the problem's register and search with it. The register
// the others see, which has the bucket count of a solve of its start board, never changes: not its
// entries, not its counts, not its buckets (the trial swaps no register of its own in, and the count it
// gives the problem's register is the one it has). Run under ThreadSanitizer as well.
TEST(BlackQueenCheckTestThreads, OtherThreadsSeeTheProblemRegisterUnchanged)
{
    TSearchProblem p;
    SetUpProblem(p, RookManoeuvreMate, 9);
    TAggregatedTemporaryChessboardRegister& shared = *p.Problem.TemporaryRegister;
    const TChessboard* start = p.Problem.GetStartBoard();
    shared.SetBucketCount(ChooseRegisterBucketCount(start ? start->RootPliesLeft : p.Root().RootPliesLeft), false);
    const std::vector<TLookUp> lookUps = SeedRegister(shared, p);
    const TRegisterView before = ViewOf(shared, lookUps);

    constexpr int Readers = 3;
    constexpr int Checks = 3;
    std::atomic<int> started{0};
    std::atomic<bool> done{false};
    std::atomic<int> changedViews{0};
    std::atomic<int> wrongSearches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Readers; ++t)
        threads.emplace_back([&] {
            bool counted = false;
            do {
                if (!(ViewOf(shared, lookUps) == before)) changedViews.fetch_add(1);
                if (!counted) {
                    counted = true;
                    started.fetch_add(1);
                }
            } while (!done.load());
        });
    // A searcher on a board of its own with the same problem: it reads the problem's register, and what it
    // stores there are its own proved mates.
    threads.emplace_back([&] {
        TSearchProblem mine;
        std::string error;
        if (!mine.SetUp(BackRankMate, 9, error)) {
            wrongSearches.fetch_add(1);
            started.fetch_add(1);
            return;
        }
        mine.Root().Problem = &p.Problem;
        mine.State().ContextNumber = 1;
        const TChessboard board = mine.Root();
        bool counted = false;
        do {
            mine.Root() = board;
            if (!SearchMateWithQueenRechecksPruned(mine.Root())) wrongSearches.fetch_add(1);
            if (!counted) {
                counted = true;
                started.fetch_add(1);
            }
        } while (!done.load());
    });
    while (started.load() < Readers + 1) std::this_thread::yield();

    const TChessboard board = p.Root();
    int answered = 0;
    for (int k = 0; k < Checks; ++k) {
        p.Root() = board;
        answered += IsQueenCheckHeuristicNeeded(p.Root()) == 0 ? 1 : 0;
    }
    done.store(true);
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(answered, Checks);
    EXPECT_EQ(changedViews.load(), 0);
    EXPECT_EQ(wrongSearches.load(), 0);
    EXPECT_TRUE(ViewOf(shared, lookUps) == before);
}

// The black queen has just checked (White to move at the first board) and White has parried; the queen
// could check again and again, and plain play shows that these checks refute every mate in one. The
// search does not search a second check in a row that White cannot answer by winning the queen, so it
// reports the mate; after a black move that was no queen check the same position has none.
TEST(BlackQueenCheckTest, SecondQueenCheckInARowIsNotSearched)
{
    struct TRecheckCase {
        const char* Fen;
        int QueenFrom, QueenTo;  // Black's last move, the queen's check
        int ParryFrom, ParryTo;  // White's parry
    };
    const TRecheckCase cases[] = {
        // Kb6 checked along the b-file by the queen come from e1; Ba6-b5 interposes.
        {"8/8/BK6/8/kq6/5R2/8/8 w - - 0 1", MakeSquare(4, 0), MakeSquare(1, 3), MakeSquare(0, 5), MakeSquare(1, 4)},
        // Kf1 checked along the f-file by the queen come from a6; Qc3-f3 interposes.
        {"8/8/5q2/8/8/2Q5/3R4/5K1k w - - 0 1", MakeSquare(0, 5), MakeSquare(5, 5), MakeSquare(2, 2), MakeSquare(5, 2)},
    };
    for (const TRecheckCase& c : cases) {
        SCOPED_TRACE(c.Fen);
        TSearchProblem p;
        SetUpProblem(p, c.Fen, 2);
        TChessboard& checked = p.Root();
        checked.LastMove.From = (u8)c.QueenFrom;
        checked.LastMove.To = (u8)c.QueenTo;
        ASSERT_EQ(checked.WhiteKingChecker, c.QueenTo);
        ASSERT_EQ(checked.Fields[c.QueenTo], BQUEEN);
        TChessboard& parried = CopyIntoChildSlot(checked);
        TMove parry{(u8)c.ParryFrom, (u8)c.ParryTo, 0, 0};
        ASSERT_TRUE(parried.MakeWhiteMove(&parry));
        ASSERT_EQ(parried.PliesLeft, 2);
        const TChessboard line = parried;

        EXPECT_FALSE(IsMatedByExhaustivePlay(parried));
        parried = line;
        EXPECT_TRUE(SearchMateWithQueenRechecksPruned(parried));

        TChessboard quiet = checked;
        quiet.LastMove.From = quiet.LastMove.To = quiet.BlackKingSquare();
        parried = line;
        parried.Parent = &quiet;
        EXPECT_FALSE(SearchMateWithQueenRechecksPruned(parried));
    }
}
