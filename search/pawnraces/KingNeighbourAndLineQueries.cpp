#include "search/pawnraces/KingNeighbourAndLineQueries.h"

#include <algorithm>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/pawnraces/PromotionBreakthrough.h"

bool HasBlackPawnInRectangle(const TChessboard& board, int firstFile, int firstRank, int lastFile)
{
    if (firstRank >= 7 || board.BlackPawns == 0) return false;
    for (int f = std::max(firstFile, 0); f <= lastFile && f < 8; ++f)
        for (int r = std::max(firstRank, 0); r < 8; ++r)
            if (board.Fields[MakeSquare(f, r)] == BPAWN) return true;
    return false;
}

u8 FindFreePromotionField(const TChessboard& board)
{
    if (board.WhitePawns == 0) return 255;
    // Among the seventh-rank pawns with an empty field ahead, the promotion field the white king stands
    // best for against the black king: the largest (black king distance - white king distance), so a
    // field the black king cannot reach before White guards it comes first; ties go to the lower file.
    const int wk = board.WhiteKingSquare(), bk = board.BlackKingSquare();
    u8 best = 255;
    int bestScore = -100;
    for (int file = 0; file < 8; ++file) {
        const int pawn = MakeSquare(file, 6), ahead = MakeSquare(file, 7);
        if (board.Fields[pawn] != WPAWN || board.Fields[ahead] != EMPTY) continue;
        const int score = KingDistance(ahead, bk) - KingDistance(ahead, wk);
        if (score > bestScore) {
            bestScore = score;
            best = (u8)ahead;
        }
    }
    return best;
}

u8 FindBlackPawnToBlockade(const TChessboard& board)
{
    if (board.BlackPawns == 0) return 255;
    for (int pawn = 8; pawn < 32; ++pawn) {
        if (board.Fields[pawn] != BPAWN) continue;
        if (IsWhiteFigure(board.Fields[pawn - 8])) continue;
        const int file = SquareFile(pawn), rank = SquareRank(pawn);
        bool controlled = false;
        for (int r = rank - 1; r >= 0 && !controlled; --r) controlled = IsFieldAttackedByWhite(board, file, r);
        if (controlled) continue;
        // The first such pawn decides: a queen already below it, or a white pawn that can take it,
        // leaves nothing to blockade.
        for (int r = rank - 1; r >= 0; --r)
            if (board.Fields[MakeSquare(file, r)] == WQUEEN) return 255;
        for (int df : {-1, 1}) {
            const int f = file + df;
            if (IsOnBoard(f, rank - 1) && board.Fields[MakeSquare(f, rank - 1)] == WPAWN) return 255;
        }
        return (u8)pawn;
    }
    return 255;
}

u8 GetBlackKingWalkGapToWhiteKing(const TChessboard& board)
{
    // Both kings lifted: the white king neither guards nor blocks, and White's lines pass through the
    // black king's field as they would once it has stepped away. The walk may end on the white king's
    // field whoever covers it; every field on the way holds no black figure and is not attacked by White.
    TChessboard b = board;
    const int start = board.BlackKingSquare(), goal = board.WhiteKingSquare();
    b.Fields[start] = EMPTY;
    b.Fields[goal] = EMPTY;
    u8 steps[64];
    std::fill(steps, steps + 64, (u8)255);
    u8 queue[64];
    int head = 0, tail = 0;
    steps[start] = 0;
    queue[tail++] = (u8)start;
    while (head < tail) {
        const int s = queue[head++];
        if (s == goal) break;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = SquareFile(s) + df, r = SquareRank(s) + dr;
                if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
                const int t = MakeSquare(f, r);
                if (steps[t] != 255) continue;
                if (t != goal && (IsBlackFigure(b.Fields[t]) || IsFieldAttackedByWhiteExceptKing(b, (u8)f, (u8)r))) continue;
                steps[t] = (u8)(steps[s] + 1);
                queue[tail++] = (u8)t;
            }
    }
    if (steps[goal] == 255 || steps[goal] < 2) return 255;
    return (u8)(steps[goal] - 2);
}

bool HasWhiteWinningPromotionWithoutFigure(const TChessboard& board, int field)
{
    if (field < 0 || field > 63) return false;
    const u8 code = board.Fields[field];
    if (code == WKING || code == BKING) return false;
    // The question runs on a copy, so the caller's board, counters and tracked fields stay as they are.
    TChessboard b = board;
    if (code != EMPTY) {
        b.Fields[field] = EMPTY;
        UncountFigure(b, code, (u8)field);
        if (IsWhiteFigure(code) && code != WPAWN) b.FigureFieldsValid = 0;
    }
    // Only the summaries are read: no list, so the two calls do not pile their attackers into one buffer.
    const u8 whiteChecker = b.LocateBlackAttackersOfField(b.WhiteKingFile, b.WhiteKingRank, nullptr, nullptr);
    const u8 blackChecker = b.LocateWhiteAttackersOfField(b.BlackKingFile, b.BlackKingRank, nullptr, nullptr);
    // A lift that leaves the side not to move in check gives no position to judge.
    if (b.IsWhiteToMove() ? blackChecker != 255 : whiteChecker != 255) return false;
    b.WhiteKingChecker = whiteChecker == 255 ? (i8)-1 : (i8)whiteChecker;
    b.BlackKingChecker = blackChecker == 255 ? (i8)-1 : (i8)blackChecker;
    return HasWhiteWinningPromotion(b);
}

bool HasQueenPathViaBlackKingDiagonal(const TChessboard& board, int a, int b)
{
    if (a < 0 || a > 63 || b < 0 || b > 63) return false;
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    const int af = SquareFile(a), ar = SquareRank(a), bf = SquareFile(b), br = SquareRank(b);
    const bool onFile = af == kf, onRank = ar == kr;
    if (onFile == onRank) return false;
    // The fields strictly between two fields of one line are empty.
    auto clear = [&](int fromF, int fromR, int toF, int toR) {
        const int sf = (toF > fromF) - (toF < fromF), sr = (toR > fromR) - (toR < fromR);
        for (int f = fromF + sf, r = fromR + sr; f != toF || r != toR; f += sf, r += sr)
            if (board.Fields[MakeSquare(f, r)] != EMPTY) return false;
        return true;
    };
    for (int i = 0; i < 8; ++i) {
        const int xf = onFile ? i : af, xr = onFile ? ar : i;
        if (xf == af && xr == ar) continue;
        const int dkf = std::abs(xf - kf), dkr = std::abs(xr - kr);
        if (dkf == 0 || dkf != dkr) continue;
        const int dbf = std::abs(xf - bf), dbr = std::abs(xr - br);
        if (dbf == 0 || dbf != dbr) continue;
        if (clear(af, ar, xf, xr) && clear(xf, xr, bf, br)) return true;
    }
    return false;
}
