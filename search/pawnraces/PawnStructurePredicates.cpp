/*
 * Recognizes fixed pawn patterns from the squares, the material counts and the king coordinates of
 * one position; the code here plays no moves itself. The tests do not call one another and need no
 * order among themselves, but they rely on the board's counts and king coordinates agreeing with
 * its squares. The wrong-bishop test stores its result in the position flags, while the others
 * return theirs. Where pins matter, plain geometry first rules out figures that cannot be pinned,
 * and only the remaining ones are put to the board's pin query.
 */
#include "search/pawnraces/PawnStructurePredicates.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/quickmates/FiguresWithSafeMoves.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

// A figure can be pinned only if it shares a file, rank or diagonal with its king. For (2, 3) and
// a king on (5, 6) both differences are -3, so a pin is possible.
bool OnLine(int f, int r, int kf, int kr)
{
    const int dx = f - kf, dy = r - kr;
    return dx == 0 || dy == 0 || AbsInt(dx) == AbsInt(dy);
}

bool IsBlackPawnAt(const TChessboard& b, int f, int r) { return IsOnBoard(f, r) && b.Fields[MakeSquare(f, r)] == BPAWN; }

} // namespace

void UpdateWrongBishopFlag(TChessboard& b, u8 whiteFigures)
{
    // Cleared before the first return, so a position that fails a later condition cannot keep a
    // flag set earlier.
    b.PositionFlags &= (u16)~PF_WRONG_BISHOP_ENDING;
    if (whiteFigures != 2 || b.WhiteBishops != 1 || b.WhitePawns == 0 || !b.AreAllWhitePawnsOnOneEdgeFile()) return;
    int file = -1;
    for (int sq = 0; sq < 64 && file < 0; ++sq)
        if (b.Fields[sq] == WPAWN) file = SquareFile(sq);
    int bishop = b.WhiteBishopFields[0];
    // Without a tracked field (the tracking is off) there is no field to read: the bishop is looked up.
    if (bishop < 0 || bishop > 63) {
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == WBISHOP) bishop = sq;
    }
    if (bishop < 0 || bishop > 63) return;
    const int colour = SquareColour(bishop);
    // The corners a8 and h8 have opposite colours, so the bishop colour that fails changes with
    // the edge file.
    if ((file == 0 && colour == 0) || (file == 7 && colour == 1)) b.PositionFlags |= PF_WRONG_BISHOP_ENDING;
}

bool IsBlackPawnBackedOnBlockedPromotionField(const TChessboard& b)
{
    for (int file = 0; file < 8; ++file) {
        if (b.Fields[8 + file] != BPAWN) continue;
        const u8 blocker = b.Fields[file];
        if (blocker != WKNIGHT && blocker != WBISHOP) continue;
        if (IsBlackPawnAt(b, file - 1, 1) || IsBlackPawnAt(b, file + 1, 1)) continue;  // off the board is no neighbour
        for (int r = 2; r < 8; ++r) {
            const u8 code = b.Fields[MakeSquare(file, r)];
            if (code == EMPTY) continue;
            if (IsBlackLineSlider(code)) return true;
            break;
        }
    }
    return false;
}

bool AreBlackPawnsHeldByWhiteBishop(TChessboard& b)
{
    if (b.PliesLeft < 16 || b.WhiteBishops == 0 || b.BlackPawns < 3 || HasBlackOtherFigureSafeMove(b)) return false;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const bool kingOnEdge = kf == 0 || kf == 7 || kr == 0 || kr == 7;
    int counted = 0;
    for (int sq = 8; sq < 64; ++sq) {
        if (b.Fields[sq] != BPAWN) continue;
        const int c = SquareFile(sq), r = SquareRank(sq), front = sq - 8;
        if (b.Fields[front] == EMPTY) {
            // A pin along the file does not stop a push, hence c != kf. On an edge file no pinning
            // figure fits beyond the pawn on a rank or diagonal, so those pawns skip the query.
            const bool pinned = c != 0 && c != 7 && c != kf && (r == kr || AbsInt(c - kf) == AbsInt(r - kr)) && b.IsPinnedToBlackKing(c, r);
            if (!pinned) {
                if (r < 7) {
                    for (const int side : {-1, 1}) {
                        const int nf = c + side;
                        if (!IsBlackPawnAt(b, nf, r)) continue;
                        if (!OnLine(nf, r, kf, kr)) return false;
                        if ((nf == 0 || nf == 7) && (!kingOnEdge || kf != nf)) return false;
                        // The neighbour could take on the front square unless a pin forbids it. If
                        // its king stands on the line of that capture, the capture stays legal:
                        // from (2, 4) to (3, 3) with the king on (1, 5), both sums are 6.
                        const bool captureDiagonal = side < 0 ? (nf + r == kf + kr) : (nf - r == kf - kr);
                        if (captureDiagonal || !b.IsPinnedToBlackKing(nf, r)) return false;
                    }
                }
                if (CanBlackReachFieldWithFigureRemoved(b, c, r - 1, sq)) return false;
                u8 list[17];
                const u8 n = ListWhiteFiguresAttackingFieldExceptKing(b, c, r - 1, list);
                bool bishop = false;
                for (int i = 0; i < n; ++i) bishop |= b.Fields[list[i] & 63] == WBISHOP;
                if (!bishop) return false;
                ++counted;
            }
        }
        if ((c > 0 && IsWhiteFigure(b.Fields[sq - 9])) || (c < 7 && IsWhiteFigure(b.Fields[sq - 7]))) return false;
    }
    // Pawns that are pinned or have an occupied front square do not spoil the pattern, but they do
    // not count towards the three either.
    return counted >= 3;
}

i8 ClassifyQueenAgainstKingWithThreePawns(const TChessboard& b)
{
    if (b.WhiteQueens != 1 || b.WhiteRooks + b.WhiteBishops + b.WhiteKnights != 0) return 0;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    int around = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) around += IsBlackPawnAt(b, kf + df, kr + dr);
    if (around != 3) return 0;
    // kr >= 3 keeps the read at kr - 2 on rank 1 or higher, the lowest rank a white pawn can have.
    if (b.BlackKingEdgeDistance() != 1 || b.WhitePawns == 0 || kr < 3) return 0;
    if (b.Fields[MakeSquare(kf, kr - 2)] != WPAWN || b.Fields[MakeSquare(kf, kr - 1)] != BPAWN) return 0;
    // The squares beside that pawn: a square off the board (the king on the a- or h-file) does not pass.
    if (kf == 0 || kf == 7 || b.Fields[MakeSquare(kf - 1, kr - 1)] != EMPTY || b.Fields[MakeSquare(kf + 1, kr - 1)] != EMPTY) return 0;
    if (b.WhiteKingRank != 0 || b.Fields[MakeSquare(b.WhiteKingFile, 1)] != BPAWN) return 0;
    // The black pawn in front of the white king must be defended, or the king could simply take
    // it.
    if (!b.IsFieldAttackedByBlackExceptKing(b.WhiteKingFile, 1)) return 0;
    if (HasBlackFigureLegalMove(b)) return 0;
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WPAWN && IsWhitePawnUnstoppable(b, sq)) return 0;
    return kr == 3 ? -1 : 1;
}

bool CanOfficerBackedBlackPawnMove(const TChessboard& b)
{
    for (int sq = 8; sq < 64; ++sq) {
        if (b.Fields[sq] != BPAWN) continue;
        u8 list[17];
        const u8 n = b.ListBlackFiguresAttackingFieldExceptKing(SquareFile(sq), SquareRank(sq), list);
        bool officer = false;
        for (int i = 0; i < n; ++i) officer |= b.Fields[list[i] & 63] != BPAWN;
        if (!officer) continue;
        const int c = SquareFile(sq);
        if (b.Fields[sq - 8] == EMPTY || b.Fields[sq - 8] == BKING) return true;
        if ((c > 0 && IsWhiteFigure(b.Fields[sq - 9])) || (c < 7 && IsWhiteFigure(b.Fields[sq - 7]))) return true;
    }
    return false;
}

u8 FindFreeWhitePawnGuard(const TChessboard& b, int file, int rank)
{
    if (rank < 2 || b.WhitePawns == 0) return 255;
    u8 found = 255;
    int guards = 0;
    for (const int side : {-1, 1}) {
        const int pf = file + side, pr = rank - 1;
        if (!IsOnBoard(pf, pr) || b.Fields[MakeSquare(pf, pr)] != WPAWN) continue;
        const int wkf = b.WhiteKingFile, wkr = b.WhiteKingRank;
        bool pinned = false;
        // A pawn on an edge file can be pinned only along that file, so it is excused unless its
        // king stands there too.
        const bool edgeExcused = (pf == 0 || pf == 7) && pf != wkf;
        if (OnLine(pf, pr, wkf, wkr) && !edgeExcused) {
            // A pin along the diagonal of this capture leaves the capture legal.
            const bool captureDiagonal = (pf - wkf) * (pr - rank) == (pr - wkr) * (pf - file);
            pinned = !captureDiagonal && b.IsPinnedToWhiteKing(pf, pr);
        }
        if (pinned) continue;
        ++guards;
        found = (u8)MakeSquare(pf, pr);
    }
    // 64 lies outside the squares 0 to 63, so two guards cannot be mistaken for a single guard's
    // square.
    return guards == 2 ? 64 : found;
}
