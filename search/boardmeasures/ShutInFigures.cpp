#include "search/boardmeasures/ShutInFigures.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/FreeMoveTest.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardtests/BlockedWhiteFigures.h"

namespace {

// Every jump of the knight on `sq` that stays on the board leads to a blocked white pawn.
bool IsKnightShutIn(const TChessboard& b, int sq)
{
    for (int i = 0; i < KnightJumps.Count[sq]; ++i)
        if (!IsBlockedWhitePawn(b, sq + KnightJumps.Offsets[sq][i])) return false;
    return true;
}

// The queen's square, or -1 for "no single queen": with more than one white queen the test has no queen of
// its own to judge and answers 0 (a square of 0 would be read as a queen on a1, which may not stand there).
// The tracked square is used only while it still holds the queen.
// The tracked square is used only while it holds a queen: the black move maker leaves WhiteQueenField as it
// was when it takes the queen, and the stale square would be read as the queen's (another queen's danger, or
// an empty square's, decided).
int QueenSquare(const TChessboard& b)
{
    if (b.FigureFieldsValid && b.WhiteQueenField >= 0 && b.Fields[b.WhiteQueenField] == WQUEEN) return b.WhiteQueenField;
    if (b.WhiteQueens > 1) return -1;
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WQUEEN) return sq;
    return -1;
}

u8 CountList(const TChessboard& b, int sq, bool black, u8* list)
{
    return black ? ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, SquareFile(sq), SquareRank(sq), list)
                 : b.ListWhiteFiguresAttackingField(SquareFile(sq), SquareRank(sq), list);
}

} // namespace

u8 CountShutInWhiteFigures(const TChessboard& b)
{
    u8 count = 0;
    for (int sq = 0; sq < 64; ++sq) {
        switch (b.Fields[sq]) {
        case WBISHOP: count += IsWhiteBishopShutIn(b, sq); break;
        case WROOK: count += IsWhiteRookShutIn(b, sq); break;
        case WKNIGHT: count += IsKnightShutIn(b, sq); break;
        default: break;
        }
    }
    return count;
}

bool HasProtectedBlockedBlackPawnOnSecondRank(const TChessboard& b)
{
    for (int sq = 8; sq < 16; ++sq) {
        if (!IsBlackPawnCode(b.Fields[sq])) continue;
        const int f = SquareFile(sq);
        bool protectedPawn = false;
        for (int s : {-1, 1}) {
            const int x = f + s;
            if (x < 0 || x > 7 || !IsBlackPawnCode(b.Fields[MakeSquare(x, 2)])) continue;
            if (PassesFreeMoveTest<false>(b, MakeSquare(x, 2), sq)) protectedPawn = true;
            if (protectedPawn) break;
        }
        const u8 front = b.Fields[sq - 8];
        if (protectedPawn && IsWhiteFigure(front) && front != WPAWN && front != WKING) return true;
    }
    return false;
}

u8 IsWhiteQueenEndangered(const TChessboard& b, u8& onlyByChecker)
{
    onlyByChecker = 0;
    if (b.WhiteQueens == 0) return 0;
    const int q = QueenSquare(b);
    if (q < 0) return 0;
    u8 list[16];
    const u8 a = CountList(b, q, true, list);
    if (a == 0) return 0;
    if (b.WhiteKingChecker == DoubleCheck) return 1;
    if (b.WhiteKingChecker >= 0) {
        const int c = b.WhiteKingChecker;
        if (!IsLineBetweenEmpty(b.Fields, SquareFile(q), SquareRank(q), SquareFile(c), SquareRank(c))) return 1;
        const bool checkerAlone = a == 1 && (list[0] & 63) == c;
        u8 other[16];
        const u8 bc = CountList(b, c, true, other);
        const u8 w = CountList(b, c, false, other);
        if (bc == 0) return 0;
        if (checkerAlone) {
            if (w > 1) return 0;
            onlyByChecker = 1;
            return 1;
        }
        if (w <= bc) return 1;
        return a == 1 ? 0 : 1;
    }
    TMove moves[MaxMovesPerPosition];
    u8 n = b.GenerateWhiteFigureMoves(q, moves);
    n = DropPinnedWhiteFigureMoves(b, moves, n);
    TChessboard lifted = b;
    lifted.Fields[q] = EMPTY;
    // The tracked squares of the other figures stay as they are: the lowered count keeps the tracking from
    // naming the lifted queen (a second queen has ended the tracking already).
    lifted.WhiteQueens = (u8)(lifted.WhiteQueens - 1);
    for (int i = 0; i < n; ++i) {
        const int t = moves[i].To, tf = SquareFile(t), tr = SquareRank(t);
        u8 taker;
        if (lifted.FindBlackAttackerOfFieldExceptKing(tf, tr, &taker)) continue;
        if (KingDistance(tf, tr, b.BlackKingFile, b.BlackKingRank) > 1 || IsFieldAttackedByWhite(lifted, tf, tr)) return 0;
    }
    return 1;
}

