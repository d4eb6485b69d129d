// A White move out of a single check is refused exactly when the white king is attacked after it: the maker
// trusts the stored checker instead of testing the king's square, and must give the full attack test's answer
// on crowded boards, for every man other than the king and every square it may be placed on.
#include <gtest/gtest.h>

#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/Chessboard.h"
#include "tests/core/SeededBoards.h"

namespace {

TEST(WhiteEvasion, RefusedExactlyWhenTheKingStaysAttacked)
{
    TSeededRandom next(2024);
    int boards = 0, legal = 0, refused = 0;
    for (int round = 0; round < 40000 && boards < 3000; ++round) {
        TChessboard b;
        b.InitEmpty(false);
        if (!PlaceSeededKings(b, next)) continue;
        const int men = 3 + (int)next(14);
        PlaceSeededMen(b, next, men);
        if (!b.RecomputeFromSquares(true)) continue;
        // A single check of the white king: the stored checker names the one black man attacking it.
        if (b.WhiteKingChecker < 0 || b.WhiteKingChecker == (i8)DoubleCheck) continue;
        ++boards;
        for (int from = 0; from < 64; ++from) {
            const u8 code = b.Fields[from];
            if (!IsWhiteFigure(code) || code == WKING) continue;
            for (int to = 0; to < 64; ++to) {
                const u8 target = b.Fields[to];
                if (to == from || IsWhiteFigure(target) || target == BKING) continue;
                // No promotion and no en-passant capture: a pawn stays off the last rank and takes only a man.
                if (code == WPAWN && (SquareRank(to) == 7 || (SquareFile(to) != SquareFile(from) && target == EMPTY))) continue;
                TChessboard placed = b;
                placed.Fields[to] = code;
                placed.Fields[from] = EMPTY;
                const bool attacked = placed.IsFieldAttackedByBlack(b.WhiteKingFile, b.WhiteKingRank);
                TChessboard child = b;
                child.Parent = &b;
                TMove move{(u8)from, (u8)to, 0, 0};
                ASSERT_EQ(child.MakeWhiteMoveWithoutHooks(&move), !attacked)
                    << "from " << from << " to " << to << ", checker on " << (int)b.WhiteKingChecker << ", round " << round;
                (attacked ? refused : legal) += 1;
            }
        }
    }
    EXPECT_GT(boards, 1000);
    EXPECT_GT(legal, 1000);
    EXPECT_GT(refused, 10000);
}

// A step of the white king is refused exactly when Black attacks its new square (the full attack test of the
// board with the king moved); the maker reads the black king's part from its neighbour set.
TEST(WhiteKingStep, RefusedExactlyOntoAnAttackedSquare)
{
    TSeededRandom next(4711);
    int boards = 0, legal = 0, refused = 0, byKing = 0;
    for (int round = 0; round < 20000 && boards < 4000; ++round) {
        TChessboard b;
        std::memset(static_cast<void*>(&b), 0, sizeof b);  // every field, the tracked squares included
        b.InitEmpty(false);
        const int whiteKing = (int)next(64);
        // The kings often two squares apart, so that the black king guards some of the steps.
        const int blackKing = next(2) ? (int)next(64) : whiteKing + (next(2) ? 2 : -2) + 8 * ((int)next(5) - 2);
        if (blackKing < 0 || blackKing >= 64 || KingDistance(whiteKing, blackKing) <= 1) continue;
        b.Fields[whiteKing] = WKING;
        b.Fields[blackKing] = BKING;
        const int men = 1 + (int)next(12);
        PlaceSeededMen(b, next, men);
        if (!b.RecomputeFromSquares(true) || b.BlackKingChecker >= 0) continue;
        ++boards;
        for (int to = 0; to < 64; ++to) {
            if (KingDistance(whiteKing, to) != 1 || IsWhiteFigure(b.Fields[to]) || b.Fields[to] == BKING) continue;
            if (whiteKing == 4 && (to == 6 || to == 2)) continue;
            TChessboard placed = b;
            placed.Fields[to] = WKING;
            placed.Fields[whiteKing] = EMPTY;
            const bool attacked = placed.IsFieldAttackedByBlack(SquareFile(to), SquareRank(to));
            TChessboard child = b;
            child.Parent = &b;
            TMove move{(u8)whiteKing, (u8)to, 0, 0};
            ASSERT_EQ(child.MakeWhiteMoveWithoutHooks(&move), !attacked) << "king " << whiteKing << "-" << to << ", round " << round;
            (attacked ? refused : legal) += 1;
            if (KingDistance(blackKing, to) <= 1) ++byKing;
        }
    }
    EXPECT_GT(boards, 2000);
    EXPECT_GT(legal, 5000);
    EXPECT_GT(refused, 2000);
    EXPECT_GT(byKing, 1000);
}

} // namespace
