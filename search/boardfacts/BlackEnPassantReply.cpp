/*
 * Judges Black's replies to the White move recorded in LastMove, reading the position after it
 * and, through Parent, the one before it. CanBlackTakeEnPassantSafely first rules out captures,
 * then tries en passant after a double pawn step, and leaves what remains to a comparison of the
 * figures bearing on the destination square. No move is made on a board; the answer rests on
 * attack lists, pin tests and figure values.
 */
#include "search/boardfacts/BlackEnPassantReply.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"

namespace {

bool WasCapture(const TChessboard& b)
{
    const TChessboard* parent = b.Parent;
    if (!parent) return false;
    const TMove& m = b.LastMove;
    if (parent->Fields[m.To] != EMPTY) return true;
    // A pawn that changed file onto an empty square took en passant, so this too counts as a
    // capture.
    return parent->Fields[m.From] == WPAWN && SquareFile(m.From) != SquareFile(m.To);
}

bool IsBlackPawnOn(const TChessboard& b, int f, int r) { return IsOnBoard(f, r) && b.Fields[MakeSquare(f, r)] == BPAWN; }

bool EnPassantIsSafe(const TChessboard& b, int to)
{
    const int f = SquareFile(to);
    const int passed = to - 8;
    bool taker = false;
    for (int side : {-1, 1})
        if (IsBlackPawnOn(b, f + side, 3) && !IsPinnedForCapture(b, false, MakeSquare(f + side, 3), passed)) taker = true;
    if (!taker) return false;
    if (IsFieldAttackedByFreeWhitePawn(b, f, 2)) return false;
    // A white attacker may retake on the passed square; Black accepts that only with pawns on both
    // sides, since the second can take back there.
    return !IsFieldAttackedByWhite(b, f, 2) || (IsBlackPawnOn(b, f - 1, 3) && IsBlackPawnOn(b, f + 1, 3));
}

bool ExchangeFavoursBlack(const TChessboard& b, int to)
{
    const int f = SquareFile(to), r = SquareRank(to);
    u8 black[16];
    const u8 takers = b.ListBlackFiguresAttackingFieldExceptKing(f, r, black);
    const bool kingNext = KingDistance(f, r, b.BlackKingFile, b.BlackKingRank) == 1;
    if (!kingNext && takers == 0) return false;
    const int bearing = takers + (kingNext ? 1 : 0);
    u8 white[16];
    const u8 defenders = ListWhiteFiguresAttackingFieldExceptKing(b, f, r, white);
    const bool whiteKingNext = KingDistance(f, r, b.WhiteKingFile, b.WhiteKingRank) == 1;
    // With only the white king guarding, it cannot retake a covered taker: a lone knight gives
    // bearing 1 and false, a knight plus the black king 2 and true.
    if (defenders == 0) return !whiteKingNext || bearing >= 2;
    if (whiteKingNext || bearing < 2) return false;
    const u8 cheapestWhite = GetCheapestAttacker(b, defenders, white);
    const u8 cheapestBlack = GetCheapestAttacker(b, takers, black);
    if (cheapestWhite == NoSquare) return true;
    const int blackValue = cheapestBlack == NoSquare ? FigureValueByType[FT_KING] : FigureValueByType[FigureType(b.Fields[cheapestBlack])];
    return blackValue <= FigureValueByType[FigureType(b.Fields[cheapestWhite])];
}

}  // namespace

bool CanBlackTakeEnPassantSafely(const TChessboard& b)
{
    if (WasCapture(b)) return false;
    const TMove& m = b.LastMove;
    const int to = m.To;
    const bool doubleStep = b.Fields[to] == WPAWN && SquareRank(to) == 3 && SquareRank(m.From) == 1 && SquareFile(m.From) == SquareFile(to);
    if (doubleStep && b.BlackPawns > 0 && EnPassantIsSafe(b, to)) return true;
    return ExchangeFavoursBlack(b, to);
}
