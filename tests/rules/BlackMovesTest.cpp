// Black's moves figure by figure, White's batches, and the counts of Black's legal moves.
#include <cstring>
#include <random>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/MoveWriter.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "tests/rules/AttacksTestBoards.h"
#include "tests/support/RandomPositions.h"

namespace {

std::string Generate(const TChessboard& b, const char* square)
{
    TMove moves[64];
    const u8 n = GenerateBlackFigureMoves(b, Sq(square), moves);
    return Ref::MovesText(std::vector<TMove>(moves, moves + n));
}

TEST(BlackMovesTest, SliderRayOrder)
{
    TChessboard b = BoardFrom("k7/8/8/8/3b4/8/8/7K", false);
    EXPECT_EQ(Generate(b, "d4"), "d4e5 d4f6 d4g7 d4h8 d4c5 d4b6 d4a7 d4e3 d4f2 d4g1 d4c3 d4b2 d4a1 ");
    // The queen: the 14 rook moves first, then the 13 bishop moves.
    b = BoardFrom("k7/8/8/8/3q4/8/8/7K", false);
    TMove moves[64];
    ASSERT_EQ(GenerateBlackFigureMoves(b, Sq("d4"), moves), 27);
    EXPECT_EQ(Ref::MovesText(std::vector<TMove>(moves, moves + 14)),
              "d4d5 d4d6 d4d7 d4d8 d4d3 d4d2 d4d1 d4e4 d4f4 d4g4 d4h4 d4c4 d4b4 d4a4 ");
    // A bishop in the corner has one ray.
    b = BoardFrom("k6b/8/8/8/8/8/8/7K", false);
    EXPECT_EQ(Generate(b, "h8"), "h8g7 h8f6 h8e5 h8d4 h8c3 h8b2 h8a1 ");
    // A ray ends at the first figure: a white one is taken, a black one is not.
    b = BoardFrom("k7/3P4/8/8/1p1r2N1/8/8/7K", false);
    EXPECT_EQ(Generate(b, "d4"), "d4d5 d4d6 d4d7 d4d3 d4d2 d4d1 d4e4 d4f4 d4g4 d4c4 ");
    // Nothing for an empty square or a white figure.
    EXPECT_EQ(Generate(b, "e5"), "");
    EXPECT_EQ(Generate(b, "g4"), "");
}

TEST(BlackMovesTest, LegalPawnMoveCounts)
{
    struct TCase {
        const char* Placement;
        const char* Pawn;
        int Count;
    } const cases[] = {
        {"4k3/3p4/8/3N4/8/8/8/K7", "d7", 1},   // d5 occupied
        {"4k3/3p4/8/8/8/8/8/K7", "d7", 2},     // double step
        {"4k3/8/8/8/8/8/3p4/K7", "d2", 4},     // the four promotions
        {"4k3/8/8/8/8/8/3p4/K1NN4", "d2", 4},  // blocked push, promotion capture on c1
        {"3k4/3p4/2B5/8/8/8/8/K2R4", "d7", 2}, // pinned on its file: pushes only
        {"k7/1p6/P1B5/8/8/8/8/7K", "b7", 1},   // pinned on a diagonal: only takes the pinner
        {"k7/8/8/8/8/8/8/K7", "d4", 0},        // no pawn there
    };
    for (const TCase& c : cases) {
        TChessboard b = BoardFrom(c.Placement, false);
        EXPECT_EQ(CountLegalMovesOfBlackPawn(b, SquareFile(Sq(c.Pawn)), SquareRank(Sq(c.Pawn))), c.Count) << c.Placement;
    }
    // A blocked pawn (0xA2) may take but not advance.
    TChessboard b = BoardFrom("4k3/3p4/4N3/8/8/8/8/K7", false);
    b.Fields[Sq("d7")] = 0xA2;
    EXPECT_EQ(CountLegalMovesOfBlackPawn(b, 3, 6), 1);
    // The count of all pawn moves takes the plain pawn code only.
    EXPECT_EQ(CountLegalBlackPawnMoves(b), 0);
    // In double check no pawn move counts; out of check the pawns' moves are summed.
    b = BoardFrom("4k3/5p2/8/1B6/8/8/8/K3R3", false);
    EXPECT_EQ(b.BlackKingChecker, (i8)DoubleCheck);
    EXPECT_EQ(CountLegalBlackPawnMoves(b), 0);
    b = BoardFrom("4k3/3p1p2/8/8/8/8/8/K7", false);
    EXPECT_EQ(CountLegalBlackPawnMoves(b), 4);
    // In single check only the pawn moves that parry it count: against the bishop b5 only a
    // pawn stepping onto c6 or d7.
    b = BoardFrom("4k3/5p2/8/1B6/8/8/2p5/K7", false);
    EXPECT_EQ(CountLegalBlackPawnMoves(b), 0);
    b = BoardFrom("4k3/2p2p2/8/1B6/8/8/8/K7", false);
    EXPECT_EQ(CountLegalBlackPawnMoves(b), 1);  // c7-c6
}

TEST(BlackMovesTest, ExactlyOneLegalMove)
{
    // A lone king with one free square.
    EXPECT_TRUE(HasBlackExactlyOneLegalMove(BoardFrom("k7/8/8/8/8/8/8/1R5K", false)));
    // A second mover, or a second free square, makes it more than one.
    EXPECT_FALSE(HasBlackExactlyOneLegalMove(BoardFrom("k7/8/8/8/8/7p/8/1R5K", false)));
    EXPECT_FALSE(HasBlackExactlyOneLegalMove(BoardFrom("k7/8/8/8/8/8/8/2R4K", false)));
    // No legal move at all (stalemate) is not exactly one.
    EXPECT_FALSE(HasBlackExactlyOneLegalMove(BoardFrom("k7/8/1Q6/8/8/8/8/7K", false)));
    // A pinned pawn does not count; the king's one square does.
    EXPECT_TRUE(HasBlackExactlyOneLegalMove(BoardFrom("k7/1p1N4/8/3B4/8/8/8/7K", false)));
}

TEST(BlackMovesTest, WhiteMovesInBatches)
{
    TChessboard b = BoardFrom("4k3/8/8/8/8/8/P7/R3K3", true);
    TMove moves[MaxMovesPerPosition];
    u8 count = 0, cursor = 0;
    std::vector<int> figures;
    int total = 0;
    while (GenerateNextWhiteFigureMoves(b, moves, count, cursor)) {
        figures.push_back(cursor - 1);
        for (int i = 0; i < count; ++i) EXPECT_EQ(moves[i].From, cursor - 1);
        total += count;
    }
    // The rook on a1 is walled in by the pawn on a2 and the king: it still has b1, c1, d1.
    EXPECT_EQ(figures, (std::vector<int>{Sq("a1"), Sq("e1"), Sq("a2")}));
    // The call that finds no further figure leaves the cursor behind the last batch's figure.
    EXPECT_EQ(cursor, Sq("a2") + 1);
    EXPECT_FALSE(GenerateNextWhiteFigureMoves(b, moves, count, cursor));
    EXPECT_EQ(cursor, Sq("a2") + 1);
    EXPECT_GT(total, 0);
    // In check: the evasions are added to the count and there is no batch.
    b = BoardFrom("4r2k/8/8/8/8/8/8/R3K3", true);
    count = 3;
    cursor = 0;
    EXPECT_FALSE(GenerateNextWhiteFigureMoves(b, moves, count, cursor));
    EXPECT_GT(count, 3);
}

} // namespace

// Black's moves out of a single check by a distant white slider (the interpositions are asked with the board's
// sets read once for the line): the same list, in the same order, as the king's steps, the captures of the
// checker and, square by square from the king, every black figure listed as reaching the square between. Half
// the boards give Black no slider, so that the knights' and pawns' squares decide alone.
TEST(BlackMovesTest, CheckEvasionsKeepTheListOrder)
{
    const u8 codes[] = {BPAWN, BKNIGHT, BKNIGHT, BPAWN, WPAWN, WKNIGHT, WBISHOP, WROOK, BBISHOP, BROOK, BQUEEN};
    const u8 checkers[] = {WBISHOP, WROOK, WQUEEN};
    u32 seed = 77;
    auto next = [&](u32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int boards = 0, interpositions = 0;
    for (int round = 0; round < 200000 && boards < 2000; ++round) {
        TChessboard b;
        b.InitEmpty(false);
        const int whiteKing = (int)next(64), blackKing = (int)next(64), checker = (int)next(64);
        if (whiteKing == blackKing || checker == whiteKing || checker == blackKing) continue;
        b.Fields[whiteKing] = WKING;
        b.Fields[blackKing] = BKING;
        b.Fields[checker] = checkers[next(3)];
        const int men = 2 + (int)next(12);
        for (int i = 0; i < men; ++i) {
            const int sq = (int)next(64);
            const u8 code = codes[next(boards % 2 ? 8 : 11)];
            if (b.Fields[sq] != EMPTY || (FigureType(code) == FT_PAWN && (SquareRank(sq) == 0 || SquareRank(sq) == 7))) continue;
            b.Fields[sq] = code;
        }
        if (!b.RecomputeFromSquares(false)) continue;
        if (b.BlackKingChecker != (i8)checker || KingDistance(checker, blackKing) < 2) continue;
        ++boards;
        std::vector<TMove> expected;
        TMove buffer[256];
        TMove* out = buffer;
        out += b.GenerateBlackKingMoves(b.BlackKingFile, b.BlackKingRank, out);
        u8 pairs[64];
        u8 count = 0;
        b.LocateBlackAttackersOfField(SquareFile(checker), SquareRank(checker), pairs, &count);
        for (int i = 0; i < count; ++i) {
            const int from = MakeSquare(pairs[2 * i], pairs[2 * i + 1]);
            if (FigureType(b.Fields[from]) == FT_PAWN) MoveWriter::PutPawnMove(out, from, checker);
            else MoveWriter::Put(out, from, checker);
        }
        const int df = Sign(SquareFile(checker) - b.BlackKingFile), dr = Sign(SquareRank(checker) - b.BlackKingRank);
        for (int x = b.BlackKingFile + df, y = b.BlackKingRank + dr; MakeSquare(x, y) != checker; x += df, y += dr) {
            const u8 n = b.ListBlackFiguresReachingField(x, y, pairs);
            interpositions += n;
            for (int i = 0; i < n; ++i) {
                const int from = MakeSquare(pairs[2 * i], pairs[2 * i + 1]);
                if (FigureType(b.Fields[from]) == FT_PAWN) MoveWriter::PutPawnMove(out, from, MakeSquare(x, y));
                else MoveWriter::Put(out, from, MakeSquare(x, y));
            }
        }
        expected.assign(buffer, out);
        TMove moves[256];
        const u8 n = b.GenerateBlackCheckEvasions(moves);
        ASSERT_EQ(Ref::MovesText(std::vector<TMove>(moves, moves + n)), Ref::MovesText(expected)) << "board " << boards;
    }
    EXPECT_EQ(boards, 2000);
    EXPECT_GT(interpositions, 500);
}

namespace {

// The maker tests a king step onto a free square before it writes the board, and a capture after: on random
// legal positions (the tracked figure squares in use) it must refuse exactly the steps onto a square White
// attacks on the board with the king moved, and a step it makes must leave the same record as the make that
// is told the step is legal and tests nothing.
TEST(BlackMovesTest, MakerRefusesExactlyTheAttackedKingSteps)
{
    const char* const menSets[] = {"R", "Q", "B", "N", "RN", "BB", "QP", "RRp", "BNpp", "QRBNPPpp", "RRBBNNPPPrnbpp", "QQRRBBNNPPPP"};
    std::mt19937 random(4242);
    int positions = 0, refused = 0, made = 0, captures = 0;
    for (const char* men : menSets)
        for (int round = 0; round < 400; ++round) {
            TBenchPosition position;
            if (!SetUpRandomPosition(position, random, men, 6)) continue;
            TChessboard& b = position.Root();
            ++positions;
            TMove steps[16];
            const u8 n = b.GenerateBlackKingMoves(b.BlackKingFile, b.BlackKingRank, steps);
            for (int i = 0; i < n; ++i) {
                const TMove step = steps[i];
                if (AbsInt(SquareFile(step.To) - SquareFile(step.From)) > 1) continue;  // castling: its own rules
                TChessboard stepped = b;
                stepped.Fields[step.From] = EMPTY;
                stepped.Fields[step.To] = BKING;
                const bool attacked = IsFieldAttackedByWhite(stepped, SquareFile(step.To), SquareRank(step.To));
                TChessboard tested = b, trusted = b;
                tested.Parent = trusted.Parent = &b;
                TMove testedMove = step, trustedMove = step;
                const i8 verdict = tested.MakeBlackMove(&testedMove, false);
                ASSERT_EQ(verdict != 0, !attacked) << men << ", round " << round << ", step " << (int)step.From << "-" << (int)step.To;
                if (verdict == 0) {
                    ++refused;
                    continue;
                }
                ++made;
                captures += b.Fields[step.To] != EMPTY;
                ASSERT_EQ(trusted.MakeBlackMove(&trustedMove, true), verdict) << men << ", round " << round;
                EXPECT_EQ(std::memcmp(static_cast<const void*>(&tested), static_cast<const void*>(&trusted), sizeof tested), 0)
                    << men << ", round " << round << ", step " << (int)step.From << "-" << (int)step.To;
                EXPECT_EQ(testedMove.SortKey, trustedMove.SortKey);
            }
        }
    EXPECT_GT(positions, 4000);
    EXPECT_GT(refused, 3000);
    EXPECT_GT(made, 10000);
    EXPECT_GT(captures, 200);
}

} // namespace
