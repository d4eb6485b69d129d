// The win by taking the figure Black has just moved, answered from the precalculated data alone, against
// exhaustive play on random positions of king and rook against king and knight.
#include <gtest/gtest.h>

#include <random>

#include "bench/BenchPosition.h"
#include "core/PlyStack.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "search/shortsearches/CaptureOfLastMovedFigure.h"
#include "search/boardfacts/Attackers.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/support/PlayAnswers.h"
#include "tests/support/RandomPositions.h"

namespace {

int SquareOf(const TChessboard& board, u8 code)
{
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == code) return sq;
    return -1;
}

// Some legal capture on the square leaves Black mated, or mated within the plies left after every reply.
bool CaptureWinsByPlay(TChessboard& board, int square)
{
    for (const TMove& move : ListLegalMoves(board)) {
        if (move.To != square) continue;
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        if (!MakeMoveAsChess(board, *child, move)) continue;
        const std::vector<TMove> replies = ListLegalMoves(*child);
        if (replies.empty()) {
            if (child->BlackKingChecker >= 0) return true;
            continue;
        }
        bool allMated = true;
        for (const TMove& reply : replies) {
            TChessboard* grandchild = child->PlyStack->ChildSlot(child->PliesLeft);
            if (!MakeMoveAsChess(*child, *grandchild, reply)) continue;
            const int moves = (grandchild->PliesLeft + 1) / 2;
            auto roomy = WithPlies(*grandchild, 2 * moves);
            if (!HasMateWithinByPlay(roomy->Root(), moves)) {
                allMated = false;
                break;
            }
        }
        if (allMated) return true;
    }
    return false;
}

class CaptureOfLastMovedFigure : public TPrecalcFixture {
protected:
    void LoadRookType()
    {
        WriteGenerated("R");
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp("k7/8/2K5/8/8/8/8/3R4 w - - 0 1", 1, error));
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(position.Root());
        ASSERT_NE(sub, nullptr);
        ReleaseGlobalSubregister(sub);
    }
};

TEST_F(CaptureOfLastMovedFigure, AgreesWithPlayOnRandomPositions)
{
    LoadRookType();
    std::mt19937 random(7211);
    int compared = 0, wins = 0;
    for (int attempt = 0; attempt < 200000 && compared < 400; ++attempt) {
        TBenchPosition position;
        ASSERT_TRUE(SetUpRandomPosition(position, random, "Rn", 7));
        TChessboard& board = position.Root();
        const int king = SquareOf(board, BKING), knight = SquareOf(board, BKNIGHT);
        // Mates of three moves with a rook need the black king on the edge; elsewhere every answer is "no".
        if (king % 8 != 0 && king % 8 != 7 && king / 8 != 0 && king / 8 != 7) continue;
        TMove captures[MaxMovesPerPosition];
        if (ListWhiteCapturesOnFieldWithKing(board, knight, captures) == 0) continue;
        board.LastMove = TMove{(u8)knight, (u8)knight, 0, 0};  // Black's knight has just arrived there
        board.RootPliesLeft = 20;
        board.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
        const bool expected = CaptureWinsByPlay(board, knight);
        ASSERT_EQ(HasGlobalRegisterMateByLastMovedPiece(board, 7), expected) << FieldsText(board);
        ++compared;
        wins += expected;
    }
    EXPECT_EQ(compared, 400);
    EXPECT_GT(wins, 5);
    EXPECT_LT(wins, compared);
}

TEST_F(CaptureOfLastMovedFigure, OnePlyOrTooManyMenAnswerNo)
{
    LoadRookType();
    struct Case {
        const char* fen;
        int plies;
    };
    // Rd1xd8 mates at once in the first two; the third has eight men.
    for (const Case& c : {Case{"3n3k/8/6K1/8/8/8/8/3R4 w - - 0 1", 1}, Case{"3n3k/8/6K1/8/8/8/8/3R4 w - - 0 1", 3},
                          Case{"3n3k/pp6/6K1/8/8/8/PPP5/3R4 w - - 0 1", 3}}) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.fen, c.plies, error)) << error;
        TChessboard& board = position.Root();
        board.LastMove = TMove{59, 59, 0, 0};
        board.RootPliesLeft = 20;
        board.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
        EXPECT_EQ(HasGlobalRegisterMateByLastMovedPiece(board, 7), c.plies == 3 && std::string(c.fen).find('p') == std::string::npos)
            << c.fen << " plies " << c.plies;
        // The bound on the men is the caller's: below the four men of the mate, nothing is answered.
        if (c.plies == 3) EXPECT_FALSE(HasGlobalRegisterMateByLastMovedPiece(board, 3)) << c.fen;
    }
}

}  // namespace
