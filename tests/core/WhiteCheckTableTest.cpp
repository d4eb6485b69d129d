// The check test of a White move reads how a figure reaches the black king's square from tables: for every
// figure code, every square and every king square, on an open board and with a figure on each square in
// between, it must answer as the figure's own rule does.
#include <gtest/gtest.h>

#include <cstring>

#include "core/BoardQueries.h"
#include "core/MakeMoveCommon.h"

namespace {

using namespace MakeMoveCommon;

TEST(WhiteCheckTable, SameAnswerAsTheFigureRules)
{
    const u8 codes[] = {WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN, WKING, BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN, EMPTY};
    int checks = 0, blocked = 0;
    for (const u8 code : codes)
        for (int square = 0; square < 64; ++square)
            for (int king = 0; king < 64; ++king) {
                if (king == square) continue;
                TChessboard b;
                b.InitEmpty(false);
                b.Fields[square] = code;
                b.Fields[king] = BKING;
                b.BlackKingFile = (i8)SquareFile(king);
                b.BlackKingRank = (i8)SquareRank(king);
                const bool rule = GivesWhiteDirectCheckByRule(b, square);
                ASSERT_EQ(GivesWhiteDirectCheck(b, square), rule) << "code " << (int)code << " on " << square << ", king on " << king;
                checks += rule;
                // A figure on any square between the two, where they share a line.
                const u64 line = RayTables.Direction[square][king] == 255 ? 0 : SquaresBetween(square, king);
                for (int between = 0; between < 64; ++between) {
                    if (!(line >> between & 1)) continue;
                    b.Fields[between] = BPAWN;
                    const bool ruleBlocked = GivesWhiteDirectCheckByRule(b, square);
                    ASSERT_EQ(GivesWhiteDirectCheck(b, square), ruleBlocked)
                        << "code " << (int)code << " on " << square << ", king on " << king << ", blocker on " << between;
                    blocked += rule && !ruleBlocked;
                    b.Fields[between] = EMPTY;
                }
            }
    EXPECT_GT(checks, 1000);
    EXPECT_GT(blocked, 1000);
}

// Without its black king a board has no king square to look up: the figure rules answer.
TEST(WhiteCheckTable, BoardWithoutBlackKing)
{
    for (const u8 code : {WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN})
        for (int square = 0; square < 64; ++square) {
            TChessboard b;
            b.InitEmpty(false);
            b.Fields[square] = code;
            ASSERT_LT(b.BlackKingFile, 0);
            EXPECT_EQ(GivesWhiteDirectCheck(b, square), GivesWhiteDirectCheckByRule(b, square)) << (int)code << " on " << square;
        }
}

} // namespace

namespace {

// The check of a Black move on the white king reads the moved man's reach from tables and looks along the one
// line through the vacated square; walking the lines square by square must give the same answer (none, the
// checker's square, or a double check) on boards crowded with figures of both colours.
TEST(BlackMoveCheckTable, SameAnswerAsWalkingTheLines)
{
    const u8 blackCodes[] = {BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN};
    const u8 anyCodes[] = {WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN, BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN};
    u32 seed = 12345;
    auto next = [&](u32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int direct = 0, discovered = 0, doubles = 0;
    for (int round = 0; round < 200000; ++round) {
        TChessboard b;
        b.InitEmpty(false);
        const int king = (int)next(64);
        b.Fields[king] = WKING;
        b.WhiteKingFile = (i8)SquareFile(king);
        b.WhiteKingRank = (i8)SquareRank(king);
        const int men = 2 + (int)next(12);
        for (int i = 0; i < men; ++i) {
            const int sq = (int)next(64);
            if (b.Fields[sq] == EMPTY) b.Fields[sq] = anyCodes[next(10)];
        }
        // The vacated square and the moved man's square.
        int from = (int)next(64), to = (int)next(64);
        if (from == king || to == king || from == to) continue;
        const u8 moved = blackCodes[next(5)];
        if (moved == BPAWN && (SquareRank(to) == 0 || SquareRank(to) == 7)) continue;
        b.Fields[from] = EMPTY;
        b.Fields[to] = moved;
        b.BlackBishops = b.BlackRooks = b.BlackQueens = 0;
        for (int sq = 0; sq < 64; ++sq) {
            if (b.Fields[sq] == BBISHOP) ++b.BlackBishops;
            if (b.Fields[sq] == BROOK) ++b.BlackRooks;
            if (b.Fields[sq] == BQUEEN) ++b.BlackQueens;
        }
        b.LastMove.SortKey = 0;
        const i8 rule = BlackMoveCheckByRule(b, from, to, moved, false);
        ASSERT_EQ(b.ComputeBlackMoveCheck(from, to, moved, false), rule)
            << "moved " << (int)moved << " from " << from << " to " << to << ", white king on " << king << ", round " << round;
        if (rule == (i8)DoubleCheck) ++doubles;
        else if (rule == to) ++direct;
        else if (rule >= 0) ++discovered;
    }
    EXPECT_GT(direct, 1000);
    EXPECT_GT(discovered, 1000);
    EXPECT_GT(doubles, 50);
}

// Castling: the rook lands beside the king, on f8 or d8, and gives the check from there.
TEST(BlackMoveCheckTable, CastlingChecksFromTheRookSquare)
{
    for (const int to : {62, 58})
        for (int king = 0; king < 56; ++king) {
            TChessboard b;
            b.InitEmpty(false);
            b.Fields[king] = WKING;
            b.WhiteKingFile = (i8)SquareFile(king);
            b.WhiteKingRank = (i8)SquareRank(king);
            b.Fields[to] = BKING;
            b.Fields[to == 62 ? 61 : 59] = BROOK;
            b.BlackRooks = 1;
            if (king % 3 == 0 && king + 8 < 56) b.Fields[king + 8] = WPAWN;
            const i8 rule = BlackMoveCheckByRule(b, 60, to, BKING, true);
            EXPECT_EQ(b.ComputeBlackMoveCheck(60, to, BKING, true), rule) << "castling to " << to << ", king on " << king;
            if (SquareFile(king) == (to == 62 ? 5 : 3) && king % 3 != 0) EXPECT_EQ(rule, to == 62 ? 61 : 59) << king;
        }
}

// The maker asks whether the vacated square can open a line to the white king from one table word; for every
// king square, every square on a line with it, every new square and every black man, with and without the black
// sliders of each kind, it must answer as the coordinate rule does.
TEST(BlackMoveCheckTable, OpenedLineFromTheTableAsByTheRule)
{
    const u8 movedCodes[] = {BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN, BKING};
    struct TSliders {
        u8 Bishops, Rooks, Queens;
    };
    const TSliders sliders[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 2, 0}};
    int opened = 0, closed = 0;
    for (const TSliders& s : sliders)
        for (int king = 0; king < 64; ++king)
            for (int from = 0; from < 64; ++from) {
                const int direction = RayTables.Direction[king][from];
                if (direction == 255) continue;
                TChessboard b;
                b.InitEmpty(false);
                b.BlackBishops = s.Bishops, b.BlackRooks = s.Rooks, b.BlackQueens = s.Queens;
                const bool straight = !IsDiagonalDirection(direction);
                const int kf = SquareFile(king), kr = SquareRank(king), ff = SquareFile(from), fr = SquareRank(from);
                for (int to = 0; to < 64; ++to) {
                    if (to == from || to == king) continue;
                    for (const u8 moved : movedCodes) {
                        const bool rule = CanBlackMoveOpenLineToKing(b, straight, ff, fr, SquareFile(to), SquareRank(to), kf, kr, moved);
                        ASSERT_EQ(CanBlackMoveOpenLineToKingOnRay(b, direction, from, to, king, moved), rule)
                            << "king " << king << ", from " << from << " to " << to << ", man " << (int)moved << ", sliders "
                            << (int)s.Bishops << (int)s.Rooks << (int)s.Queens;
                        (rule ? opened : closed) += 1;
                    }
                }
            }
    EXPECT_GT(opened, 100000);
    EXPECT_GT(closed, 100000);
}

// Without its white king a board answers by the walk of the lines.
TEST(BlackMoveCheckTable, BoardWithoutWhiteKing)
{
    TChessboard b;
    b.InitEmpty(false);
    b.Fields[20] = BROOK;
    b.BlackRooks = 1;
    ASSERT_LT(b.WhiteKingFile, 0);
    EXPECT_EQ(b.ComputeBlackMoveCheck(12, 20, BROOK, false), BlackMoveCheckByRule(b, 12, 20, BROOK, false));
}

} // namespace

// The maker keeps the squares holding a figure in step with its writes and answers a king step from them: on
// random boards it must refuse exactly the steps onto a square White attacks (the full attack test of the board
// with the king moved), and every step it makes must check as the lines of the made board do, read afresh by
// walking them (a discovered check through the king's from-square included).
TEST(BlackMoveCheckTable, KingStepsOfTheMakerCheckAsTheMadeBoard)
{
    const u8 codes[] = {WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN, BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN};
    u32 seed = 987654u;
    auto next = [&](u32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int made = 0, refused = 0, discovered = 0;
    for (int round = 0; round < 20000; ++round) {
        TChessboard b;
        std::memset(static_cast<void*>(&b), 0, sizeof b);  // every field, the tracked squares included
        b.InitEmpty(false);
        const int wk = (int)next(64), bk = (int)next(64);
        if (KingDistance(wk, bk) <= 1 || bk == 60) continue;
        b.Fields[wk] = WKING;
        b.Fields[bk] = BKING;
        const int men = 2 + (int)next(10);
        for (int i = 0; i < men; ++i) {
            const int sq = (int)next(64);
            const u8 code = codes[next(10)];
            if (b.Fields[sq] != EMPTY || (FigureType(code) == FT_PAWN && (SquareRank(sq) == 0 || SquareRank(sq) == 7))) continue;
            b.Fields[sq] = code;
        }
        b.WhiteKingFile = (i8)SquareFile(wk), b.WhiteKingRank = (i8)SquareRank(wk);
        b.BlackKingFile = (i8)SquareFile(bk), b.BlackKingRank = (i8)SquareRank(bk);
        for (int sq = 0; sq < 64; ++sq) switch (b.Fields[sq]) {
            case WPAWN: ++b.WhitePawns; break;
            case WKNIGHT: ++b.WhiteKnights; break;
            case WBISHOP: ++b.WhiteBishops; break;
            case WROOK: ++b.WhiteRooks; break;
            case WQUEEN: ++b.WhiteQueens; break;
            case BPAWN: ++b.BlackPawns; break;
            case BKNIGHT: ++b.BlackKnights; break;
            case BBISHOP: ++b.BlackBishops; break;
            case BROOK: ++b.BlackRooks; break;
            case BQUEEN: ++b.BlackQueens; break;
            default: break;
            }
        b.BlackKingChecker = -1;
        b.WhiteKingChecker = -1;
        b.PliesLeft = 5;
        TMove moves[MaxMovesPerPosition];
        const int n = b.GenerateBlackKingMoves(b.BlackKingFile, b.BlackKingRank, moves);
        for (int i = 0; i < n; ++i) {
            TChessboard child = b;
            child.Parent = &b;
            TMove move = moves[i];
            move.SortKey = 0;
            TChessboard stepped = b;
            stepped.Fields[move.From] = EMPTY;
            stepped.Fields[move.To] = BKING;
            const bool attacked = IsFieldAttackedByWhite(stepped, SquareFile(move.To), SquareRank(move.To));
            const i8 result = child.MakeBlackMove(&move, false);
            // -1: made, but a draw test after the capture ends the line (with no ply stack, before or after the check).
            ASSERT_EQ(result != 0, !attacked) << "king " << (int)move.From << "-" << (int)move.To << ", round " << round;
            if (result == 0) ++refused;
            if (result != 1) continue;
            ++made;
            const i8 rule = BlackMoveCheckByRule(child, move.From, move.To, BKING, false);
            ASSERT_EQ(child.WhiteKingChecker, rule) << "king " << (int)move.From << "-" << (int)move.To << ", round " << round;
            if (rule >= 0) ++discovered;  // a king gives no direct check
        }
    }
    EXPECT_GT(made, 20000);
    EXPECT_GT(refused, 5000);
    EXPECT_GT(discovered, 200);
}
