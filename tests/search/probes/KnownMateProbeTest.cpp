// The quick verdict of the depth-limited search on a position: what the register's own table knows, and
// from a remaining depth of 6 on the mate in one and the register-backed mate in two. Every mate it reports is proved
// again by the exact search, within the plies its caller searches.
#include "search/shortsearches/KnownMateProbe.h"

#include <cstring>
#include <random>

#include "bench/Perft.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/DepthLimitedMateSearch.h"
#include "search/shortsearches/GlobalRegisterReplyProbes.h"
#include "tests/search/SeededMatePositions.h"
#include "tests/support/CorpusMates.h"

namespace {

bool Unchanged(const TChessboard& before, const TChessboard& after)
{
    return std::memcmp(static_cast<const void*>(&before), static_cast<const void*>(&after), sizeof before) == 0;
}

// A problem of 11 plies, long enough for the register, with an empty register of its own.
void SetUpWithRegister(TSearchProblem& p, const std::string& fen)
{
    std::string error;
    ASSERT_TRUE(p.SetUp(fen, kProblemMoves, error)) << fen << ": " << error;
    EnableRegister(p);
}

TEST(KnownMateProbe, RegisterAnswersAndShortMates)
{
    // Ra8 mates at once; nothing is recorded.
    TSearchProblem p;
    SetUpWithRegister(p, "7k/8/6K1/8/8/8/8/R7 w - - 0 1");
    TChessboard& root = p.Root();
    const TChessboard before = root;
    EXPECT_EQ(ProbeTemporaryRegisterOrShortMate(root, 2), 254) << "below depth 6 only the register answers";
    EXPECT_EQ(ProbeTemporaryRegisterOrShortMate(root, 6), 1) << "the mate in one, seen through the mate-in-two test";
    EXPECT_TRUE(Unchanged(before, root));

    // What the own table holds of a position, against the plies the caller searches (depth + 1).
    TSearchProblem q;
    SetUpWithRegister(q, "k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1");
    TChessboard& b = q.Root();
    TAggregatedTemporaryChessboardRegister& reg = *q.Problem.TemporaryRegister;
    EXPECT_EQ(ProbeTemporaryRegisterOrShortMate(b, 4), 254);
    // A mate under special heuristics only is no verdict.
    reg.AddWithFlag(5, b, SH_KEEPKINGONTHEEDGE, 0, 0);
    EXPECT_EQ(ProbeTemporaryRegisterOrShortMate(b, 4), 254) << "a heuristic sub-register's mate";
    ASSERT_TRUE(reg.InsertEntry(5, b, true));
    EXPECT_EQ(ProbeTemporaryRegisterOrShortMate(b, 4), 1) << "a mate within 5 plies answers a caller of 5 plies";
    EXPECT_EQ(ProbeTemporaryRegisterOrShortMate(b, 2), 254) << "but not one that searches 3 plies: the mate may be longer";

    TSearchProblem r;
    SetUpWithRegister(r, "7k/8/6K1/8/8/8/8/1R6 w - - 0 1");
    // The root has 11 plies: a no-mate answers only when it covers them all, whatever the caller searches.
    ASSERT_TRUE(r.Problem.TemporaryRegister->InsertEntry(5, r.Root(), false));
    EXPECT_EQ(ProbeTemporaryRegisterOrShortMate(r.Root(), 2), 254) << "no mate within 5 plies says nothing of 11";
    TSearchProblem whole;
    SetUpWithRegister(whole, "7k/8/6K1/8/8/8/8/1R6 w - - 0 1");
    ASSERT_TRUE(whole.Problem.TemporaryRegister->InsertEntry(11, whole.Root(), false));
    EXPECT_EQ(ProbeTemporaryRegisterOrShortMate(whole.Root(), 2), 0) << "no mate within the board's own 11 plies";
}

// Near the leaves (fewer than three plies) the temporary register is asked only inside a deepening whose
// running iteration is at least a move shorter than the node; the allowance a known mate may use beyond the
// iteration does not open it.
TEST(KnownMateProbe, RegisterNearTheLeavesOnlyUnderACutDepth)
{
    TSearchProblem p;
    SetUpWithRegister(p, "k7/8/1K6/8/8/8/8/7R w - - 0 1");
    const struct {
        u16 Plies;
        u8 Nesting;
        i16 Reduction, Allowance;
        bool May;
        const char* Why;
    } cases[] = {
        {5, 0, 0, 0, true, "five plies: always"},
        {1, 0, 0, 0, false, "one ply, no deepening"},
        {1, 1, 0, 0, false, "a deepening that cut nothing"},
        {1, 1, 1, 0, true, "an iteration one move shorter"},
        {1, 1, 0, 2, false, "an allowance alone"},
        {1, 0, 1, 0, false, "a cut depth outside any deepening"},
    };
    for (const auto& c : cases) {
        TChessboard& b = ShortCopy(p, c.Plies);
        p.State().DeepeningNesting = c.Nesting;
        p.State().DepthReduction = c.Reduction;
        p.State().AdditionalMovesAllowance = c.Allowance;
        EXPECT_EQ(MayUseTemporaryRegister(b), c.May) << c.Why;
    }
    p.State().DeepeningNesting = 0;
    p.State().DepthReduction = 0;
    p.State().AdditionalMovesAllowance = 0;
}

// The forced-mate probe of the sea snake's strongest answer test: a mate counts only when the register's own
// table knows it (or a short mate stands on the board); a heuristic sub-register's mate and a Black-to-move
// board never do, and the board is left as it was.
TEST(KnownMateProbe, RegisterLookupTakesOnlyKnownMates)
{
    TSearchProblem q;
    SetUpWithRegister(q, "k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1");
    TChessboard& b = q.Root();
    TAggregatedTemporaryChessboardRegister& reg = *q.Problem.TemporaryRegister;
    const TChessboard before = b;
    EXPECT_FALSE(HasWhiteMateWithRegisterLookup(b)) << "nothing known, no mate in two";
    EXPECT_EQ(reg.Find(3, b, 0, 0), SR_NOMATE) << "the mate in two stored its no-mate";
    reg.AddWithFlag(5, b, SH_KEEPKINGONTHEEDGE, 0, 0);
    EXPECT_FALSE(HasWhiteMateWithRegisterLookup(b)) << "a heuristic sub-register's mate";
    reg.InsertEntry(5, b, true);
    EXPECT_TRUE(HasWhiteMateWithRegisterLookup(b)) << "a mate the own table holds";
    EXPECT_TRUE(Unchanged(before, b));
    TChessboard blackToMove = b;
    --blackToMove.PliesLeft;
    EXPECT_FALSE(HasWhiteMateWithRegisterLookup(blackToMove));

    TSearchProblem r;
    SetUpWithRegister(r, "7k/8/6K1/8/8/8/8/R7 w - - 0 1");
    EXPECT_TRUE(HasWhiteMateWithRegisterLookup(r.Root())) << "the mate in one, seen through the mate-in-two test";
}

// Beyond the register's answer for the board's own plies, the probe asks the mate in two on a copy cut to 3
// plies, and that search reads the register first and stores what it finds: a no-mate the register holds at
// 3 plies answers before any play (here a wrong one, planted to show that the search believed it), and a
// mate the search finds is there for the next search to reuse.
TEST(KnownMateProbe, TheMateInTwoAsksAndFeedsTheRegister)
{
    struct TCase {
        const char* Name;
        bool PlantNoMate;  // a no-mate within 3 plies stands in the register's own table beforehand
        u8 Answer;
        i8 Stored;         // what the own table holds at 3 plies afterwards
    };
    const TCase cases[] = {
        {"nothing known: the search mates and stores the mate", false, 1, SR_MATE},
        {"a no-mate known: the search takes it and does not play", true, 254, SR_NOMATE},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSearchProblem p;
        SetUpWithRegister(p, "1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1");
        TChessboard& b = p.Root();
        ASSERT_GT(b.PliesLeft, 3);
        TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
        if (c.PlantNoMate) ASSERT_TRUE(reg.InsertEntry(3, b, false));
        EXPECT_EQ(ProbeTemporaryRegisterOrShortMate(b, 6), c.Answer);
        EXPECT_EQ(reg.Find(3, b, 0, 0), c.Stored);
    }
}

// Plays `plies` random legal moves from the root on the ply stack's slots; null when the play ends early.
TChessboard* RandomPlay(TChessboard& root, int plies, std::mt19937& random)
{
    TChessboard* board = &root;
    for (int i = 0; i < plies; ++i) {
        const std::vector<TMove> moves = ListLegalMoves(*board);
        if (moves.empty()) return nullptr;
        TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
        if (!MakeMoveAsChess(*board, *child, moves[random() % moves.size()])) return nullptr;
        board = child;
    }
    return board;
}

bool HasEnPassantRight(const TChessboard& b, const TChessboard& root, const char* fen)
{
    if (&b == &root) {
        const std::vector<std::string> words = SplitWords(fen);
        return words.size() > 3 && words[3] != "-";
    }
    return b.Fields[b.LastMove.To] == BPAWN && b.LastMove.From - b.LastMove.To == 16;
}

// Positions reached by random play from the corpus roots, with the register filled by the exact search of
// the root: every mate the probe reports holds within the caller's plies, and every no-mate it reports for
// a short search is true.
TEST(KnownMateProbe, MatesHoldOnPositionsPlayedFromTheCorpus)
{
    std::mt19937 random(41174u);
    int mates = 0, noMates = 0;
    TSearchProblem exact;
    for (const TMateCase& c : kCorpusMates) {
        if (c.N > 3) continue;
        for (int walk = 0; walk < 3; ++walk) {
            TSearchProblem p;
            SetUpWithRegister(p, c.Fen);
            // The exact search of the root fills the register's own table.
            FindMate<SM_SOLVE, false>(ShortCopy(p, (u16)(2 * c.N - 1)), true);
            TChessboard* board = RandomPlay(p.Root(), 2 * walk, random);
            if (!board) continue;
            std::string fen;
            const bool checkable = RegisterEntryFen(board->Fields, fen) && !HasEnPassantRight(*board, p.Root(), c.Fen);
            for (const u16 depth : {2, 4, 6}) {
                const TChessboard before = *board;
                const u8 r = ProbeTemporaryRegisterOrShortMate(*board, depth);
                ASSERT_TRUE(Unchanged(before, *board)) << c.Fen << " walk " << walk;
                ASSERT_TRUE(r == 0 || r == 1 || r == 254) << (int)r;
                const int limit = std::min<int>(board->PliesLeft, depth + 1);
                if (!checkable || r == 254) continue;
                const std::string what = fen + " depth " + std::to_string(depth);
                bool usable = false;
                if (r == 1) {
                    ++mates;
                    bool proved = false;
                    for (int plies = 1; plies <= limit && !proved; plies += 2) proved = FreshSearchMates(exact, fen, (u16)plies, usable);
                    EXPECT_TRUE(proved) << what << ": reported a mate within " << limit << " plies";
                } else if (limit <= 5) {
                    ++noMates;
                    EXPECT_FALSE(FreshSearchMates(exact, fen, (u16)limit, usable)) << what << ": reported no mate within " << limit;
                }
            }
        }
    }
    std::printf("probe: %d mates and %d no-mates re-checked\n", mates, noMates);
    EXPECT_GT(mates, 0);
}

// The depth-limited search with the probe, after the exact search has filled the register: what it
// proves at depth 4 is a mate within 5 plies. A register mate longer than the plies searched must not
// count, or a reply would be called mated too soon.
TEST(KnownMateProbe, DepthLimitedProofsWithAFilledRegister)
{
    int proved = 0;
    TSearchProblem exact;
    for (const std::string& fen : SeededPositions(41175u, 150)) {
        TSearchProblem p;
        SetUpWithRegister(p, fen);
        FindMate<SM_SOLVE, false>(ShortCopy(p, 7), true);
        TChessboard& copy = ShortCopy(p, 9);
        const u8 r = FindMateAtDepth(copy, 4);
        if (r != DLS_PROVED) continue;
        ++proved;
        bool usable = false;
        EXPECT_TRUE(FreshSearchMates(exact, fen, 5, usable)) << fen << ": proved at depth 4, yet no mate within 5 plies";
    }
    std::printf("depth 4: %d proved\n", proved);
    EXPECT_GT(proved, 0);
}

} // namespace
