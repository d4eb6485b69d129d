// White pawn runner and knight placement tests.
#include "search/pawnraces/PawnRunnerAndKnightTests.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/shortsearches/AttackerFinders.h"
#include "search/boardtests/WhitePromotionTests.h"

// The first figure met going down decides, so a black or another white figure hides a pawn
// standing lower. The scan ends at rank 1, because no white pawn can stand on rank 0.
bool IsFreeRunnerBelowOnFile(const TChessboard& board, i8 file, u8 rank)
{
    if (file < 0 || file > 7) return false;
    for (int r = (int)rank - 1; r >= 1; --r) {
        const u8 code = board.Fields[MakeSquare(file, r)];
        if (code == EMPTY) continue;
        return code == WPAWN && IsWhitePawnFreeRunner(board, file, r);
    }
    return false;
}

bool HasFreeRunnerAboveRank(const TChessboard& board, i8 field)
{
    if (field < 0 || field > 63) return false;
    for (int sq = (SquareRank(field) + 1) * 8; sq < 64; ++sq)
        if (board.Fields[sq] == WPAWN && IsWhitePawnFreeRunner(board, SquareFile(sq), SquareRank(sq))) return true;
    return false;
}

bool HasFartherFreeRunnerOnRank(const TChessboard& board, i8 field)
{
    if (board.WhitePawns == 1 || field < 0 || field > 63) return false;
    const int sf = SquareFile(field), sr = SquareRank(field);
    const int own = KingDistance(board.BlackKingFile, board.BlackKingRank, sf, 7);
    for (int x = 0; x < 8; ++x) {
        if (x == sf || board.Fields[MakeSquare(x, sr)] != WPAWN) continue;
        // Both distances run to the eighth rank, and an equal one does not pass. With the black
        // king on g8 and the field on the e-file, `own` is 2, so a pawn on the a-file with 6
        // passes.
        if (KingDistance(board.BlackKingFile, board.BlackKingRank, x, 7) > own && IsWhitePawnFreeRunner(board, x, sr)) return true;
    }
    return false;
}

namespace {

// Every obstacle on the way up the file from (file, rank) on the parent stands on `taken`, and there is one.
bool AreObstaclesOnlyOn(const TChessboard& parent, int file, int rank, int taken)
{
    bool found = false;
    auto obstacle = [&](int sq) {
        found = true;
        return sq == taken;
    };
    for (int y = rank + 1; y <= 7; ++y) {
        const int sq = MakeSquare(file, y);
        const u8 code = parent.Fields[sq];
        if ((IsBlackFigure(code) || code == WPAWN) && !obstacle(sq)) return false;
        for (int df : {-1, 1})
            if (IsOnBoard(file + df, y) && parent.Fields[MakeSquare(file + df, y)] == BPAWN && !obstacle(MakeSquare(file + df, y))) return false;
        u8 takers[20];
        const u8 n = ListBlackFiguresAttackingFieldLegal(parent, file, y, takers);
        // Two guards of one square cannot both stand on `taken`, so a single capture cannot have
        // removed them.
        if (n > 1) return false;
        if (n == 1 && !obstacle(takers[0] & 63)) return false;
    }
    // A way with nothing in it was already free before the move.
    return found;
}

bool IsWayUpClear(const TChessboard& board, int square)
{
    const int file = SquareFile(square);
    for (int y = SquareRank(square) + 1; y <= 7; ++y) {
        const u8 code = board.Fields[MakeSquare(file, y)];
        if (IsBlackFigure(code) || code == WPAWN) return false;
        for (int df : {-1, 1})
            if (IsOnBoard(file + df, y) && board.Fields[MakeSquare(file + df, y)] == BPAWN) return false;
        if (board.IsFieldAttackedByBlack(file, y)) return false;
    }
    return true;
}

} // namespace

bool DidWhiteMoveFreePawnPath(const TChessboard& board)
{
    const TChessboard* parent = board.Parent;
    if (!parent) return false;
    const int from = board.LastMove.From, to = board.LastMove.To;
    for (int p = 0; p < 64; ++p) {
        if (board.Fields[p] != WPAWN) continue;
        const bool moved = p == to;
        // A pawn that made the capture itself is judged on the parent from the square it left.
        const int e = moved ? from : p;
        if (!AreObstaclesOnlyOn(*parent, SquareFile(e), SquareRank(e), to)) continue;
        // A pawn that stood still has lost its only obstacle. A capturing pawn is now on another
        // file, which the test on the parent did not cover, so its new way is tested on the
        // current board.
        if (!moved || IsWayUpClear(board, to)) return true;
    }
    return false;
}

u8 RateWhiteKnightAgainstBlackPawns(const TChessboard& board, u8 knight, i8 pawn, const TFieldList<23>& first,
                                    const TFieldList<23>& second)
{
    if (knight > 63) return 0;
    const int kf = SquareFile(knight), kr = SquareRank(knight);
    // A black pawn takes the knight from rank kr + 1 and none can stand on rank 7, hence kr < 6. A
    // pawn kept from capturing by a pin does not count.
    if (board.BlackPawns > 0 && kr < 6)
        for (int df : {-1, 1}) {
            if (!IsOnBoard(kf + df, kr + 1)) continue;
            const int sq = MakeSquare(kf + df, kr + 1);
            if (board.Fields[sq] == BPAWN && MayFigureLeaveForPinLine(board, false, sq, knight)) return 0;
        }
    if (KingDistance(board.BlackKingFile, board.BlackKingRank, kf, kr) < 2 && !IsFieldAttackedByWhite(board, kf, kr)) return 0;
    if (board.IsFieldAttackedByBlackExceptKing(kf, kr)) return 0;
    u8 rating = 2;
    // A square off the board, such as a negative `pawn`, or one without a black pawn passes and
    // leaves the rating alone. Only a pawn really held lowers it to 1.
    auto hold = [&](int sq) {
        if (sq < 0 || sq > 63 || board.Fields[sq] != BPAWN) return true;
        if (!CanKnightHoldBlackPawn(board, (i8)knight, (i8)sq)) return false;
        rating = 1;
        return true;
    };
    if (!hold(pawn)) return 0;
    for (int i = 0; i < first.Count; ++i)
        if (!hold(first.Fields[i])) return 0;
    for (int i = 0; i < second.Count; ++i)
        if (!hold(second.Fields[i])) return 0;
    return rating;
}

bool CanKnightHoldBlackPawn(const TChessboard&, i8 knight, i8 pawn)
{
    const int fa = SquareFile(knight), ra = SquareRank(knight), fb = SquareFile(pawn), rb = SquareRank(pawn);
    const int d = AbsInt(fa - fb);
    if (d > 2) return false;
    // From rank 2 up, the knight holds a pawn at most one rank below it: from rank 3 it holds one
    // on rank 2 but not one on rank 1.
    if (d == 1) {
        if (rb > ra + 2) return true;
        if (ra < 2) return false;
        return rb > ra - 2;
    }
    if (d == 2) {
        if (rb > ra + 1) return true;
        if (ra >= 1 && rb > ra - 1) return true;
    } else if (rb > ra) {
        return true;
    }
    // Decides pawns below the knight on the same file or two files away. A knight on rank 3 holds
    // a pawn on rank 1 (rb >= 1), but a knight on rank 2 does not, since one rank lower needs rb
    // >= 2.
    if (ra == rb + 1) return rb >= 2;
    if (ra == rb + 2) return rb >= 1;
    return false;
}
