// The static scoring's rules on hand positions: each case compares the key of one move in a position
// where a rule applies with the key of the same move in a twin position where it does not, and checks
// the difference the rule gives (one score unit is four key units).
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "core/SpecialHeuristicNames.h"
#include "search/movepreparation/NodeAnalysis.h"
#include "search/movepreparation/WhiteMoveStaticScoring.h"
#include "search/boardtests/StalemateTests.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"

namespace {

struct TScoringSetting {
    int Moves = 3;
    u32 Heur = 0;
    u8 LoneQueenMode = 0;
};

// The static key of the named move (long algebraic); 200 when the move is not kept.
int KeyOfMove(const char* fen, const char* move, const TScoringSetting& setting = {})
{
    TSearchProblem p;
    std::string error;
    EXPECT_TRUE(p.SetUp(fen, setting.Moves, error)) << error;
    TChessboard& b = p.Root();
    b.Heur = setting.Heur;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    TNodeAnalysis analysis;
    analysis.LoneQueenMode = setting.LoneQueenMode;
    const u8 kept = ScoreWhiteMovesStatically(b, n, moves, &analysis, nullptr);
    for (int i = 0; i < kept; ++i)
        if (LongAlgebraic(moves[i]) == move) return (i8)moves[i].SortKey;
    ADD_FAILURE() << move << " not kept in " << fen;
    return 200;
}

struct TTwinCase {
    const char* Fen;
    const char* Twin;
    const char* Move;
    int Difference;  // key in Fen - key in Twin
    const char* Why;
};

void ExpectTwins(const TTwinCase* cases, size_t count, const TScoringSetting& setting = {})
{
    for (size_t i = 0; i < count; ++i) {
        const TTwinCase& c = cases[i];
        EXPECT_EQ(KeyOfMove(c.Fen, c.Move, setting) - KeyOfMove(c.Twin, c.Move, setting), c.Difference) << c.Fen << " " << c.Move << ": " << c.Why;
    }
}

}  // namespace

namespace {

// Two knights against the bare king: a knight move that leaves the black king a free field off the edge
// (on the edge) or in the centre (one line from it) is put off by 2 units; one that takes the last such
// field away is tried 2 units earlier. The twin has a bishop for the second knight, where the rule is off.
TEST(StaticScoringRules, TwoKnightsKeepTheKingFromLeavingTheEdge)
{
    const TTwinCase cases[] = {
        {"7k/8/5N2/8/8/8/8/K5N1 w - - 0 1", "7k/8/5N2/8/8/8/8/K5B1 w - - 0 1", "f6e8", -8, "the knight on e8 takes g7, the only inner field"},
        {"7k/8/5N2/8/8/8/8/K5N1 w - - 0 1", "7k/8/5N2/8/8/8/8/K5B1 w - - 0 1", "f6d5", 8, "g7 stays free"},
        {"8/6k1/8/2N5/8/8/8/K5N1 w - - 0 1", "8/6k1/8/2N5/8/8/8/K5B1 w - - 0 1", "c5d7", -8, "one line from the edge: d7 takes f6, the only central field"},
        {"8/6k1/8/2N5/8/8/8/K5N1 w - - 0 1", "8/6k1/8/2N5/8/8/8/K5B1 w - - 0 1", "c5b3", 8, "f6 stays free"},
        {"8/8/8/4k3/1N6/8/8/K5N1 w - - 0 1", "8/8/8/4k3/1N6/8/8/K5B1 w - - 0 1", "b4a6", 0, "the king two lines from the edge: no rule"},
    };
    ExpectTwins(cases, std::size(cases));
}

}  // namespace

namespace {

// The king takes a black pawn between two others that Black then leaves unguarded: under the sweeping
// rook the move is put off by 3 units; with a black pawn guarding the upper one it is not.
TEST(StaticScoringRules, SweepingRookKingTakesAPawnBetweenTwo)
{
    struct TCase {
        const char* Fen;
        int Difference;
    } cases[] = {
        {"7k/8/8/3pK3/3p4/3p4/8/R7 w - - 0 1", 12},
        {"7k/8/4p3/3pK3/3p4/3p4/8/R7 w - - 0 1", 0},  // e6 guards d5 after the capture
        {"7k/8/8/3pK3/3p4/8/8/R7 w - - 0 1", 0},      // no pawn below the captured one
    };
    for (const auto& c : cases) {
        TScoringSetting on, off;
        on.Heur = SH_SWEEPINGWHITEROOK;
        EXPECT_EQ(KeyOfMove(c.Fen, "e5d4", on) - KeyOfMove(c.Fen, "e5d4", off), c.Difference) << c.Fen;
    }
}

using TMoveKey = std::tuple<u8, u8, u8>;

// Under the lone-queen mode, the pawn race and the rook-and-pawn ending (whose rules lift and put back
// figures, play Black's replies and search on the ply stack), every corpus root and lines from it keep a
// permutation of the moves, cut exactly the illegal ones, and leave the board as it was.
TEST(StaticScoringRules, EveryModeKeepsThePermutationAndTheBoard)
{
    TNodeAnalysis modes[4];
    modes[0].LoneQueenMode = 1;
    modes[1].PawnRace = 1;
    modes[2].RookAndPawn = true;
    modes[3].LoneQueenMode = 255;
    modes[3].PawnRace = 1;
    int positions = 0;
    for (const TMateCase& c : kCorpusMates) {
        for (int seed = 0; seed < 2; ++seed) {
            for (const TNodeAnalysis& analysis : modes) {
                TSearchProblem p;
                std::string error;
                ASSERT_TRUE(p.SetUp(c.Fen, c.N + 6, error)) << error;
                TChessboard* board = &p.Root();
                std::mt19937 rng(31u + (unsigned)seed);
                std::vector<std::unique_ptr<TChessboard>> line;
                for (int ply = 0; ply < 2 * seed && board; ++ply) {
                    TMove moves[MaxMovesPerPosition];
                    const bool white = board->IsWhiteToMove();
                    const u8 n = white ? GenerateFullWhiteMoveList(*board, moves) : GenerateFullBlackMoveList(*board, moves);
                    std::vector<std::unique_ptr<TChessboard>> options;
                    for (int i = 0; i < n; ++i) {
                        auto next = std::make_unique<TChessboard>(*board);
                        next->Parent = board;
                        TMove m = moves[i];
                        if (white ? next->MakeWhiteMove(&m) : next->MakeBlackMove(&m, false) == 1) options.push_back(std::move(next));
                    }
                    if (options.empty()) {
                        board = nullptr;
                        break;
                    }
                    line.push_back(std::move(options[rng() % options.size()]));
                    board = line.back().get();
                }
                if (!board) continue;
                const TChessboard before = *board;
                TMove moves[MaxMovesPerPosition];
                const u8 n = GenerateFullWhiteMoveList(*board, moves);
                std::multiset<TMoveKey> all, legal;
                for (int i = 0; i < n; ++i) {
                    const TMoveKey key{moves[i].From, moves[i].To, moves[i].PromotionType()};
                    all.insert(key);
                    TChessboard& child = *board->PlyStack->ChildSlot(board->PliesLeft);
                    child = *board;
                    child.Parent = board;
                    TMove m = moves[i];
                    if (child.MakeWhiteMove(&m)) legal.insert(key);
                }
                const u8 kept = ScoreWhiteMovesStatically(*board, n, moves, &analysis, nullptr);
                std::multiset<TMoveKey> prefix, whole;
                for (int i = 0; i < n; ++i) whole.insert({moves[i].From, moves[i].To, moves[i].PromotionType()});
                for (int i = 0; i < kept; ++i) prefix.insert({moves[i].From, moves[i].To, moves[i].PromotionType()});
                EXPECT_EQ(whole, all) << c.Fen;
                EXPECT_EQ(prefix, legal) << c.Fen;
                EXPECT_EQ(std::memcmp(before.Fields, board->Fields, sizeof before.Fields), 0) << c.Fen;
                EXPECT_EQ(before.WhitePawns + before.BlackPawns + before.WhiteQueens + before.BlackRooks,
                          board->WhitePawns + board->BlackPawns + board->WhiteQueens + board->BlackRooks) << c.Fen;
                ++positions;
            }
        }
    }
    EXPECT_GT(positions, 100);
}

}  // namespace

namespace {

// A locked position (the black king shuttles between h8 and g8, the white pawn is blocked): the white king
// takes the pawn b7, next to the immobile black knight on a8, from c8, next to no black officer. The twin
// has no knight. Of the difference, -8 comes from the knight's weight elsewhere in the scoring and -4 (one
// unit earlier) from the officer beside the capture, which a capturing king move meets as a quiet one does.
TEST(StaticScoringRules, LockedKingCaptureNextToABlackOfficer)
{
    for (const char* fen : {"n1K2b1k/1pp1pppp/1p1p4/3P4/8/8/8/8 w - - 0 1", "2K2b1k/1pp1pppp/1p1p4/3P4/8/8/8/8 w - - 0 1"}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 3, error)) << error;
        ASSERT_TRUE(IsLockedPositionWithShuttlingBlackKing(p.Root())) << fen;
    }
    const TTwinCase cases[] = {
        {"n1K2b1k/1pp1pppp/1p1p4/3P4/8/8/8/8 w - - 0 1", "2K2b1k/1pp1pppp/1p1p4/3P4/8/8/8/8 w - - 0 1", "c8b7", -12,
         "the knight stands next to b7, not next to c8"},
    };
    ExpectTwins(cases, std::size(cases));
}

}  // namespace

namespace {

// Every move weighs its risk against its gain, and a mover that no white king, pawn or dominated figure
// ties down below its destination gains a unit: a quiet rook move far from the white king comes one unit
// earlier than the same move above it.
TEST(StaticScoringRules, FreeMoverComesEarlierForQuietMovesToo)
{
    const TTwinCase cases[] = {
        {"7k/8/8/8/R7/8/8/K7 w - - 0 1", "7k/8/8/8/R7/8/8/4K3 w - - 0 1", "a4e4", -4, "the king on e1 stands below e4"},
        {"7k/8/8/8/R7/8/8/K7 w - - 0 1", "7k/8/8/8/R7/8/8/4K3 w - - 0 1", "a4a7", 4, "the king on a1 stands below a7"},
    };
    ExpectTwins(cases, std::size(cases));
}

}  // namespace

namespace {

// The rook against the lone knight: a move onto the knight's open file earns one unit, a move onto the rook
// square (two ranks beyond the knight, away from the black king) one more, and both together where the rook
// square lies on that file. Here b2 is the rook square and on the knight's file, b3 only on the file.
TEST(StaticScoringRules, RookSquareOnTheKnightsFileEarnsBothCredits)
{
    TScoringSetting knight;
    knight.Heur = SH_CAPTUREKNIGHT;
    const char* fen = "4k3/8/8/8/1n6/8/8/1R2K3 w - - 0 1";
    EXPECT_EQ(KeyOfMove(fen, "b1b2", knight) - KeyOfMove(fen, "b1b3", knight), -4);
}

}  // namespace

namespace {

// The lone queen against an undefended lone minor: a check by the queen from a line through the minor counts
// in a double check too. Na4-c5 checks the king a6 and uncovers the queen's check along the a-file; the knight
// a8 stands on that file behind the king (no white figure attacks it until the king steps aside), the knight
// g8 on no line of the queen.
TEST(StaticScoringRules, LoneQueenDoubleCheckOnTheMinorsLine)
{
    TScoringSetting loneQueen;
    loneQueen.LoneQueenMode = 1;
    loneQueen.Moves = 5;
    const TTwinCase cases[] = {
        {"n7/8/k7/8/N7/8/8/Q3K3 w - - 0 1", "6n1/8/k7/8/N7/8/8/Q3K3 w - - 0 1", "a4c5", -32, "the check from the minor's file: 5 units (20 key units), 12 key units from the knights' squares in the other rules"},
    };
    ExpectTwins(cases, std::size(cases), loneQueen);
}

}  // namespace
