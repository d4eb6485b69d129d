// The quicker-mate analysis: every mate it reports, and every mate its move probes report, is proved again
// by the exact search (the core node without special heuristics, on a problem of its own) on positions
// reached by seeded random play from corpus roots; the analysis leaves board, ply stack and node counter as
// it found them; tables of the small square and move helpers.
#include <atomic>
#include <random>
#include <thread>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/quickermate/QuickerMate.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/TestBoards.h"

namespace {

// Roots of the shared corpus without castling or en-passant rights: the mates in at most four moves and a
// few longer ones with little material, with the moves the problem is given (room for quicker mates).
struct TRoot {
    const char* Fen;
    int N;
};

std::vector<TRoot> Roots()
{
    std::vector<TRoot> roots;
    for (const TMateCase& c : kCorpusMates)
        if (std::string(c.Fen).find(" w - - ") != std::string::npos && c.N >= 2) roots.push_back({c.Fen, c.N + 1});
    const TRoot longer[] = {
        {"1Q6/8/8/1K6/8/8/1p6/1k6 w - - 0 1", 5},     {"8/8/8/8/8/7K/2N5/1R4rk w - - 0 1", 5},
        {"k1K5/8/2P5/1N2N3/7b/8/8/8 w - - 0 1", 5},   {"1B6/1B6/8/1k6/8/1K6/1P6/8 w - - 0 1", 5},
        {"k4n2/2Q5/2K5/3B4/1q6/8/8/8 w - - 0 1", 5},  {"8/8/8/8/Q7/5kp1/6p1/6Kb w - - 0 1", 5},
        {"3kr2q/6Q1/8/8/8/4R3/8/K7 w - - 0 1", 5},    {"8/8/8/8/8/3p4/5p1p/2QK1k2 w - - 0 1", 5},
        {"kbQ1K3/p7/8/4n3/8/8/8/8 w - - 0 1", 5},     {"3k4/1K1N4/5N2/8/8/2N5/2P5/8 w - - 0 1", 5},
    };
    roots.insert(roots.end(), std::begin(longer), std::end(longer));
    return roots;
}

// The exact search on a problem of its own: the position (White to move) mates within `moves` moves.
bool IsMateProvedByExactSearch(const TChessboard& board, int moves)
{
    for (int k = 1; k <= moves; ++k) {
        TSearchProblem exact;
        std::string error;
        if (!exact.SetUp(FieldsText(board) + " - - 0 1", k, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        if (exact.Root().Heur != 0) {
            ADD_FAILURE() << "the reference search runs without special heuristics";
            return false;
        }
        if (FindMate<SM_SOLVE, false>(exact.Root(), true) > 0) return true;
    }
    return false;
}

// A random legal move of the side to move made on the board's child slot; null when there is none.
TChessboard* PlayRandomMove(TChessboard& board, std::mt19937& random)
{
    TMove moves[MaxMovesPerPosition];
    const bool white = board.IsWhiteToMove();
    const u8 n = white ? GenerateFullWhiteMoveList(board, moves) : GenerateFullBlackMoveList(board, moves);
    if (n == 0) return nullptr;
    const int start = (int)(random() % n);
    for (int k = 0; k < n; ++k) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[(start + k) % n];
        if (white ? child.MakeWhiteMove(&m) : child.MakeBlackMove(&m, false) > 0) return &child;
    }
    return nullptr;
}

// The positions the defender node hands to the analysis: White to move after a Black reply, at least two
// plies below the root, reached by random play; `visit` sees each one.
template <typename Visit>
void ForSampledPositions(unsigned seed, int perRoot, Visit visit)
{
    std::mt19937 random(seed);
    for (const TRoot& root : Roots()) {
        for (int sample = 0; sample < perRoot; ++sample) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(root.Fen, root.N, error)) << error;
            TChessboard* board = &p.Root();
            const int plies = 2 + 2 * (int)(random() % 2);
            for (int k = 0; k < plies && board; ++k) board = PlayRandomMove(*board, random);
            if (!board || board->PliesLeft < 3) continue;
            visit(p, *board);
        }
    }
}

TEST(QuickerMate, EveryReportedMateIsProvedByTheExactSearch)
{
    int asked = 0, mated = 0, mateInOne = 0;
    ForSampledPositions(4105, 8, [&](TSearchProblem& p, TChessboard& board) {
        ++asked;
        const TChessboard before = board;
        const TSearchStateData& s = p.State();
        const u8 nesting = s.DeepeningNesting;
        const i16 reduction = s.DepthReduction, allowance = s.AdditionalMovesAllowance;
        const bool mate = FindQuickerMateWithAdditionalMoves(board);
        EXPECT_EQ(0, memcmp(&before, &board, sizeof board)) << "the board was changed: " << FieldsText(board);
        EXPECT_EQ(s.DeepeningNesting, nesting);
        EXPECT_EQ(s.DepthReduction, reduction);
        EXPECT_EQ(s.AdditionalMovesAllowance, allowance);
        if (!mate) return;
        ++mated;
        p.State().QuickerMateOff = 1;
        EXPECT_FALSE(FindQuickerMateWithAdditionalMoves(board)) << "switched off, the analysis proves nothing";
        EXPECT_EQ(s.DeepeningNesting, nesting);
        p.State().QuickerMateOff = 0;
        // In one-colour mode Black may also pass: the deepening, whose search makes the pass, still runs, so
        // a mate in one that the mode allows (the pass is no answer to a check) is found; the board comes
        // back unchanged.
        const u8 mode = board.ModeFlags;
        board.ModeFlags = (u8)((mode & ~MF_ONE_COLOUR_MODE_MASK) | 1);
        if (board.HasWhiteMateInOne()) {
            ++mateInOne;
            const TChessboard oneColour = board;
            EXPECT_TRUE(FindQuickerMateWithAdditionalMoves(board)) << "one-colour mode: " << FieldsText(board);
            EXPECT_EQ(0, memcmp(&oneColour, &board, sizeof board));
            EXPECT_EQ(s.DeepeningNesting, nesting);
        }
        board.ModeFlags = mode;
        EXPECT_TRUE(IsMateProvedByExactSearch(board, (board.PliesLeft + 1) / 2))
            << FieldsText(board) << " within " << board.PliesLeft << " plies";
    });
    EXPECT_GT(asked, 40);
    EXPECT_GT(mated, 5);
    EXPECT_GT(mateInOne, 0);
}

// The move probes the later stages are made of: a White move they accept mates within the board's plies.
TEST(QuickerMate, MoveProbesReportOnlyMatesOfTheExactSearch)
{
    int accepted = 0, oneColourQuiet = 0;
    ForSampledPositions(4106, 4, [&](TSearchProblem&, TChessboard& board) {
        const int moves = (board.PliesLeft + 1) / 2;
        TMove list[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(board, list);
        for (int i = 0; i < n && i < 12; ++i) {
            if (!DoesWhiteMoveForceMateWithin13Plies(board, list[i])) continue;
            ++accepted;
            TChessboard& child = CopyIntoChildSlot(board);
            TMove m = list[i];
            ASSERT_TRUE(child.MakeWhiteMove(&m));
            const bool checks = child.BlackKingChecker >= 0;
            bool anyReply = false;
            TMove replies[MaxMovesPerPosition];
            const u8 r = GenerateFullBlackMoveList(child, replies);
            for (int j = 0; j < r; ++j) {
                TChessboard& grandchild = CopyIntoChildSlot(child);
                TMove reply = replies[j];
                if (grandchild.MakeBlackMove(&reply, false) == 0) continue;
                anyReply = true;
                EXPECT_TRUE(IsMateProvedByExactSearch(grandchild, moves - 1))
                    << FieldsText(board) << " " << MoveName(list[i]) << " " << MoveName(replies[j]);
            }
            if (!anyReply) {
                EXPECT_GE(child.BlackKingChecker, 0) << "stalemate taken for mate: " << FieldsText(board);
            }
            // In one-colour mode Black not in check may pass, a reply the probe does not play: no proof then.
            if (!checks) {
                const u8 mode = board.ModeFlags;
                board.ModeFlags = (u8)((mode & ~MF_ONE_COLOUR_MODE_MASK) | 1);
                EXPECT_FALSE(DoesWhiteMoveForceMateWithin13Plies(board, list[i])) << FieldsText(board) << " " << MoveName(list[i]);
                board.ModeFlags = mode;
                ++oneColourQuiet;
            }
        }
        if (HasWhiteKingOppositionMoveForcingMate(board)) {
            EXPECT_TRUE(IsMateProvedByExactSearch(board, moves)) << FieldsText(board);
        }
    });
    EXPECT_GT(accepted, 5);
    EXPECT_GT(oneColourQuiet, 0);
}

// The analysis takes its own search nodes back off the shared counter and leaves every other thread's
// count in it: a second thread counting all the while loses nothing.
TEST(QuickerMate, NodesOfOtherThreadsStayCounted)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/8/8/8/8/7K/2N5/1R4rk w - - 0 1", 5, error)) << error;
    std::mt19937 random(7);
    TChessboard* board = PlayRandomMove(p.Root(), random);
    ASSERT_NE(board, nullptr);
    board = PlayRandomMove(*board, random);
    ASSERT_NE(board, nullptr);
    p.Problem.NodeCounter.store(1000);
    std::atomic<bool> started{false}, done{false};
    std::atomic<u64> added{0};
    std::thread counter([&] {
        while (!done.load()) {
            p.Problem.NodeCounter.fetch_add(1);
            added.fetch_add(1);
            started.store(true);
        }
    });
    while (!started.load()) std::this_thread::yield();
    const u64 tally = ThreadNodeTally;
    FindQuickerMateWithAdditionalMoves(*board);
    done.store(true);
    counter.join();
    EXPECT_EQ(ThreadNodeTally, tally);
    EXPECT_EQ(p.Problem.NodeCounter.load(), 1000 + added.load());
}

// A line whose White moves the special-heuristics test kept (the board stays fresh) is analysed no deeper than
// the candidate evaluation looked: with the evaluator's depth of 1 the mate in two after Black's reply is not
// looked for, with 3 it is found (and the exact search proves it). Under SH_ZUGZWANG the cap does not apply.
TEST(QuickerMate, AKeptLineSearchesNoDeeperThanTheEvaluatorsDepth)
{
    const struct {
        u32 Heur;
        u16 Cap;
        bool Mate;
    } cases[] = {{0, 1, false}, {0, 3, true}, {0, 9, true}, {SH_ZUGZWANG, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("cap " + std::to_string(c.Cap) + (c.Heur ? " with SH_ZUGZWANG" : ""));
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/p7/5K2/8/8/8/1R6/8 w - - 0 1", 5, error)) << error;
        p.Root().Heur = c.Heur;
        TChessboard& child = CopyIntoChildSlot(p.Root());
        TMove kept{Sq("b2"), Sq("b1"), KeepMark, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&kept));
        TChessboard& board = CopyIntoChildSlot(child);
        TMove reply{Sq("a7"), Sq("a6"), 0, 0};
        ASSERT_GT(board.MakeBlackMove(&reply, false), 0);
        ASSERT_TRUE(board.PositionFlags & PF_FRESH_BOARD) << "the kept move leaves the board fresh";
        p.State().EvaluatorDepthCap = c.Cap;
        EXPECT_EQ(FindQuickerMateWithAdditionalMoves(board), c.Mate);
        if (c.Mate) {
            EXPECT_TRUE(IsMateProvedByExactSearch(board, 2));
        }
    }
}

TEST(QuickerMate, SquareBetweenKingsInOpposition)
{
    const struct {
        const char* Placement;
        const char* Between;  // "-" none
    } cases[] = {
        {"8/8/4k3/8/4K3/8/8/8 w", "e5"},  // same file
        {"8/8/8/2k1K3/8/8/8/8 w", "d5"},  // same rank
        {"8/8/8/4K3/8/4k3/8/8 w", "e4"},  // Black below
        {"8/8/8/5k2/8/3K4/8/8 w", "-"},   // diagonal, two squares apart
        {"8/8/8/4k3/8/8/4K3/8 w", "-"},   // same file, three apart
        {"8/8/8/4k3/8/3K4/8/8 w", "-"},   // knight's distance
    };
    for (const auto& c : cases) {
        TChessboard b = BoardFromPlacement(c.Placement);
        b.RecomputeFromSquares(true);
        const u8 between = GetSquareBetweenKingsInOpposition(b);
        EXPECT_EQ(between == 0 ? std::string("-") : SquareName(between), std::string(c.Between)) << c.Placement;
    }
}

TEST(QuickerMate, PawnQueenPromotions)
{
    const struct {
        const char* Placement;
        const char* Pawn;
        const char* Moves;  // in the order written
    } cases[] = {
        {"1n6/P7/8/8/8/8/8/K6k w", "a7", "a7a8 a7b8"},         // no capture towards the a-side
        {"nrn5/1P6/8/8/8/8/8/K6k w", "b7", "b7a8 b7c8"},       // the push is blocked
        {"r1b5/1P6/8/8/8/8/8/1K5k w", "b7", "b7b8 b7a8 b7c8"}, // push, then towards a, then towards h
        {"6r1/7P/8/8/8/8/8/K6k w", "h7", "h7h8 h7g8"},
        {"8/1P6/8/8/8/8/8/1r1K3k w", "b7", ""},                // in check along the first rank: no answer
        {"2b5/1P6/K7/8/8/8/8/7k w", "b7", "b7c8"},             // pinned on a diagonal: only the capture along it
        {"n1n5/rP1K4/8/8/8/8/8/7k w", "b7", ""},               // pinned on its rank: every move leaves the line
        {"n1n5/1P1K4/8/8/8/8/8/7k w", "b7", "b7b8 b7a8 b7c8"}, // the same without the pinning rook
        {"2r5/1P6/8/8/8/8/8/1K5k w", "b7", "b7b8 b7c8"},       // on the king's file with nothing behind it
        {"8/2K5/8/8/8/6b1/8/7k w", "c7", ""},                  // no pawn on the square
    };
    for (const auto& c : cases) {
        TChessboard b = BoardFromPlacement(c.Placement);
        b.RecomputeFromSquares(true);
        TMove out[3];
        const u8 n = GenerateWhitePawnQueenPromotions(b, out, Sq(c.Pawn));
        std::string text;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].PromotionType(), FT_QUEEN) << c.Placement;
            text += (text.empty() ? "" : " ") + SquareName(out[i].From) + SquareName(out[i].To);
        }
        EXPECT_EQ(text, std::string(c.Moves)) << c.Placement;
    }
}

} // namespace
