// The status line after a Black move: the precalculated data's verdict where they cover the position,
// else a mate in one, else the shortest mate the problem's temporary register holds. Mate lengths are
// checked against plain play.
#include <gtest/gtest.h>

#include "app/model/RegisterVerdicts.h"
#include "bench/BenchPosition.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/support/GlobalGuard.h"
#include "tests/support/PlayAnswers.h"

namespace {

class RegisterVerdicts : public TPrecalcFixture {
protected:
    TChessboard& Board(const std::string& fen)
    {
        std::string error;
        m_Position = std::make_unique<TBenchPosition>();
        EXPECT_TRUE(m_Position->SetUp(fen, 9, error)) << error;
        return m_Position->Root();
    }
    int ShortestMateByPlay(TChessboard& board)
    {
        for (int moves = 1; moves <= 5; ++moves)
            if (HasMateWithinByPlay(board, moves)) return moves;
        return 0;
    }

    TGlobalGuard<std::atomic<int>> m_Language{LanguageId, 1};
    std::unique_ptr<TBenchPosition> m_Position;
};

TEST_F(RegisterVerdicts, PrecalculatedDataGiveTheMateLengthOrNoMate)
{
    WriteGenerated("R");
    WriteGenerated("N");
    TChessboard& rook = Board("k7/8/2K5/8/8/8/8/3R4 w - - 0 1");
    const int moves = ShortestMateByPlay(rook);
    ASSERT_GE(moves, 2);
    EXPECT_EQ(RegisterVerdictAfterBlackMove(rook, nullptr), L"#" + std::to_wstring(moves) + L" in current position");
    TChessboard& knight = Board("k7/8/2K5/8/8/8/8/3N4 w - - 0 1");
    EXPECT_EQ(RegisterVerdictAfterBlackMove(knight, nullptr), L"No mate in this position");
}

TEST_F(RegisterVerdicts, WithoutDataAMateInOneIsFound)
{
    // No generated data for the queen; castling rights would keep the data out anyway.
    for (const char* fen : {"k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", "k7/8/1Q6/8/8/8/8/4K2R w K - 0 1"}) {
        TChessboard& board = Board(fen);
        EXPECT_EQ(RegisterVerdictAfterBlackMove(board, nullptr), L"#1 in current position") << fen;
    }
}

TEST_F(RegisterVerdicts, TemporaryRegisterGivesItsShortestMateAsAnUpperBound)
{
    TProblemContext problem;
    TChessboard& board = Board("k7/8/2K5/8/8/8/8/3R4 w - - 0 1");  // no data written for the rook here
    EXPECT_EQ(RegisterVerdictAfterBlackMove(board, &problem), L"");
    problem.TemporaryRegister->SetBucketCount(SmallRegisterBucketCount, false);
    EXPECT_EQ(RegisterVerdictAfterBlackMove(board, &problem), L"");
    problem.TemporaryRegister->InsertEntry(7, board, true);  // a mate within 7 plies is known
    EXPECT_EQ(RegisterVerdictAfterBlackMove(board, &problem), L"Temp.reg.: #4 (or less) in current position");
    // Knowing only that there is no mate within a few plies says nothing about longer mates.
    TProblemContext other;
    other.TemporaryRegister->SetBucketCount(SmallRegisterBucketCount, false);
    other.TemporaryRegister->InsertEntry(7, board, false);
    EXPECT_EQ(RegisterVerdictAfterBlackMove(board, &other), L"");
}

TEST_F(RegisterVerdicts, BlackToMoveHasNoVerdict)
{
    WriteGenerated("R");
    TChessboard& board = Board("k7/8/2K5/8/8/8/8/3R4 b - - 0 1");
    EXPECT_EQ(RegisterVerdictAfterBlackMove(board, nullptr), L"");
}

}  // namespace
