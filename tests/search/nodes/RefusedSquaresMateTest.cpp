// The recording mate in one against exhaustive play: every White move made by the checked make-move
// (which applies the refused squares), mate judged by the chess core's check and parry test.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/PlyStack.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/RefusedSquaresMate.h"
#include "tests/support/RandomPositions.h"
#include "tests/support/TestBoards.h"

namespace {

bool MatesAtOnce(TChessboard& board, TMove move)
{
    TChessboard child = board;
    child.Parent = &board;
    if (!child.MakeWhiteMoveChecked(&move)) return false;
    return child.BlackKingChecker >= 0 && !child.CanBlackParryCheck();
}

// Exhaustive play: true when some White move mates at once.
bool HasMateInOneByExhaustivePlay(TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    for (int i = 0; i < n; ++i)
        if (MatesAtOnce(board, moves[i])) return true;
    return false;
}

const TMove NoMove{63, 63, 31, 0};

// Runs the test and checks the recorded move: a mating move after true, the untouched field after false.
bool RunAndCheckRecord(TChessboard& board, const std::string& what)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    s.LastMatingMove = NoMove;
    const TChessboard before = board;
    const bool found = HasWhiteMateInOneWithRefusedSquares(board);
    EXPECT_EQ(0, std::memcmp(&before, &board, sizeof board)) << what << ": the board changed";
    if (found) {
        EXPECT_TRUE(MatesAtOnce(board, s.LastMatingMove)) << what << ": recorded " << SquareName(s.LastMatingMove.From)
                                                          << SquareName(s.LastMatingMove.To) << " does not mate";
    } else {
        EXPECT_EQ(s.LastMatingMove.From, NoMove.From) << what;
        EXPECT_EQ(s.LastMatingMove.Promotion, NoMove.Promotion) << what;
    }
    return found;
}

struct TMaterialCase {
    const char* Men;
    int Count;
};

TEST(RefusedSquaresMate, AgreesWithExhaustivePlayOnSeededPositions)
{
    // Light material (the pre-test's cases), heavy pieces, pawns near promotion, black defenders.
    const TMaterialCase cases[] = {{"PP", 300},   {"Rp", 300},    {"Bpp", 300},   {"Np", 300},    {"RR", 300},
                                   {"Qn", 300},   {"QRb", 300},   {"RBNr", 300},  {"QBNPrn", 300}, {"PPPPbn", 300},
                                   {"RNPPqp", 300}, {"QRBNPPPrbnp", 300}};
    std::mt19937 random(4152u);
    int mates = 0, total = 0;
    for (const TMaterialCase& c : cases) {
        for (int i = 0; i < c.Count; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, c.Men, 1));
            TChessboard& board = position.Root();
            const std::string what = FieldsText(board);
            const bool expected = HasMateInOneByExhaustivePlay(board);
            EXPECT_EQ(expected, RunAndCheckRecord(board, what)) << what;
            mates += expected;
            ++total;
        }
    }
    EXPECT_GT(mates, total / 50) << "too few mates to say much";
}

// In one-colour play White's moves go to one square colour only and its pawns make no double step. The
// material holds no rook, bishop or knight, whose quiet checks are tested in place without the refusals.
TEST(RefusedSquaresMate, OneColourModesRefuseSquaresLikeExhaustivePlay)
{
    std::mt19937 random(4153u);
    int refusedMates = 0;
    for (u8 mode : {1, 2}) {
        for (int i = 0; i < 600; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, i % 2 ? "QPPbn" : "QQPPPr", 1));
            TChessboard& board = position.Root();
            const bool plain = HasMateInOneByExhaustivePlay(board);
            board.ModeFlags = (u8)((board.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | mode);
            const std::string what = FieldsText(board) + " mode " + std::to_string(mode);
            const bool expected = HasMateInOneByExhaustivePlay(board);
            EXPECT_EQ(expected, RunAndCheckRecord(board, what)) << what;
            refusedMates += plain && !expected;
        }
    }
    EXPECT_GT(refusedMates, 0) << "no mate was refused: the modes were not exercised";
}

struct TFixedCase {
    const char* Fen;
    bool Mate;
    const char* Move;  // the recorded move (from, to), empty when not checked
    u8 Promotion;
};

TEST(RefusedSquaresMate, RecordsEachKindOfMatingMove)
{
    const TFixedCase cases[] = {
        // White in check: only evasions; the mating capture of the checker is recorded.
        {"R2r2k1/5ppp/8/8/8/8/8/3K4 w - -", true, "a8d8", 0},
        // Short castling mates; the rook's own move to f1 would too, but the king's square comes first.
        {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K -", true, "e1g1", 0},
        // Quiet rook check tested in place.
        {"6k1/5ppp/8/8/8/8/8/K3R3 w - -", true, "e1e8", 0},
        // Discovered check by a knight with the rook behind.
        {"4k3/3ppp2/8/8/8/8/4N3/K3R3 w - -", false, "", 0},
        {"3rkr2/3p1p2/8/8/8/8/4N3/K3R3 w - -", true, "", 0},
        // King and pawn only, free fields around the king: none without trying any move.
        {"8/8/3k4/8/3P4/8/8/K7 w - -", false, "", 0},
    };
    for (const TFixedCase& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 1, error)) << c.Fen << ": " << error;
        TChessboard& board = position.Root();
        EXPECT_EQ(HasMateInOneByExhaustivePlay(board), c.Mate) << c.Fen << ": the case itself is wrong";
        EXPECT_EQ(RunAndCheckRecord(board, c.Fen), c.Mate) << c.Fen;
        const TMove m = board.PlyStack->SearchState.Data.LastMatingMove;
        if (c.Mate && *c.Move) {
            EXPECT_EQ(SquareName(m.From) + SquareName(m.To), c.Move) << c.Fen;
            EXPECT_EQ(m.PromotionType(), c.Promotion) << c.Fen;
        }
    }
}

// A quiet knight check is tested in place, without the refusals of one-colour play.
TEST(RefusedSquaresMate, InPlaceKnightCheckIgnoresOneColourMode)
{
    std::string error;
    TBenchPosition knightMate;
    ASSERT_TRUE(knightMate.SetUp("6rk/6pp/8/6N1/8/8/8/K7 w - -", 1, error)) << error;
    TChessboard& k = knightMate.Root();
    EXPECT_TRUE(RunAndCheckRecord(k, "smothered mate"));
    const TMove km = k.PlyStack->SearchState.Data.LastMatingMove;
    EXPECT_EQ(SquareName(km.From) + SquareName(km.To), "g5f7");
    k.ModeFlags = (u8)((k.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | (SquareColour(Sq("f7")) == 1 ? 2 : 1));
    EXPECT_TRUE(HasWhiteMateInOneWithRefusedSquares(k)) << "the in-place knight check applies no refusal";
}

} // namespace
