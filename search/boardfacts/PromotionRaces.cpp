/*
 * Answers promotion and pawn-run questions from a single position, by looking at squares and
 * attacks without searching. Where a departing pawn may open a line, the tests work on a copy with
 * that pawn lifted, so the caller's board stays as it was. The promotion tests differ in
 * strictness: CanSeventhRankPawnPromote also accepts a capture backed by a second pawn,
 * IsWhitePromotionSafe places the queen and demands that nothing can take it, and
 * HasSafeWhitePromotionField ignores legality altogether. The run tests rely on king distance and
 * watched squares, while the span and distance functions mostly read where the pawns stand. No
 * state is kept between calls.
 */
#include "search/boardfacts/PromotionRaces.h"

#include "core/AttacksGeometry.h"
#include "search/boardfacts/FreeMoveTest.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/LegalityFilters.h"

namespace {

// Only Fields changes in the copy. Figure counts and king coordinates keep their old values, so
// this suits pawns but not a king.
TChessboard Lifted(const TChessboard& b, int square)
{
    TChessboard copy = b;
    copy.Fields[square] = EMPTY;
    return copy;
}

// Neither the black king (square undefended) nor another black figure can take on `q` of `lifted`.
bool PromotionSquareHolds(const TChessboard& lifted, int q)
{
    const int qf = SquareFile(q), qr = SquareRank(q);
    // A black king next to the square can take there only if White does not guard it. The guard is
    // looked up with the pawn already gone, so a white rook behind it on the file counts.
    if (KingDistance(lifted.BlackKingFile, lifted.BlackKingRank, qf, qr) == 1 && !IsFieldAttackedByWhite(lifted, qf, qr)) return false;
    u8 taker;
    return !lifted.FindBlackAttackerOfFieldExceptKing(qf, qr, &taker);
}

// The capture on `q` is covered by a second free white pawn from `second` and Black, that pawn
// lifted too, has fewer than two takers there.
bool IsCaptureBackedBySecondPawn(const TChessboard& lifted, int q, int secondFile)
{
    if (secondFile < 0 || secondFile > 7 || lifted.Fields[MakeSquare(secondFile, 6)] != WPAWN) return false;
    if (!IsFieldAttackedByFreeWhitePawn(lifted, SquareFile(q), SquareRank(q))) return false;
    const TChessboard both = Lifted(lifted, MakeSquare(secondFile, 6));
    u8 list[16];
    // With a single taker, the second pawn recaptures and promotes in turn. With two, Black could
    // take that new figure as well. Lifting both pawns also reveals takers whose lines ran through
    // the second one.
    return both.ListBlackFiguresAttackingField(SquareFile(q), SquareRank(q), list) < 2;
}

// Expects a square from 48 to 55, since the push square is found by adding 8 and then indexed
// directly.
bool CanSeventhRankPawnPromote(const TChessboard& b, int square)
{
    const int f = SquareFile(square);
    const TChessboard lifted = Lifted(b, square);
    if (b.WhiteKingChecker >= 0) {
        const int c = b.WhiteKingChecker;
        // The only answer to check considered here is taking a lone checker on the eighth rank
        // from a neighbouring file. A push could not capture it, and a double check can't be met
        // by a pawn move.
        if (c == DoubleCheck || SquareRank(c) != 7 || AbsInt(SquareFile(c) - f) != 1) return false;
        return PromotionSquareHolds(lifted, c) && PassesFreeMoveTest<true>(b, square, c);
    }
    const int push = square + 8;
    if (b.Fields[push] == EMPTY && PromotionSquareHolds(lifted, push) && PassesFreeMoveTest<true>(b, square, push)) return true;
    for (int df : {-1, 1}) {
        if (f + df < 0 || f + df > 7) continue;
        const int q = push + df;
        if (!IsBlackFigure(b.Fields[q]) || b.Fields[q] == BKING || !PassesFreeMoveTest<true>(b, square, q)) continue;
        // The backing pawn stands on the far side of the capture square. For a pawn on e7 taking
        // on d8, df is -1 and f + 2 * df is 4 - 2 = 2, so the second pawn must be on c7.
        if (PromotionSquareHolds(lifted, q) || IsCaptureBackedBySecondPawn(lifted, q, f + 2 * df)) return true;
    }
    return false;
}

bool CanAnySeventhRankPawnPromote(const TChessboard& b)
{
    for (int sq = 48; sq < 56; ++sq)
        if (b.Fields[sq] == WPAWN && CanSeventhRankPawnPromote(b, sq)) return true;
    return false;
}

// Legal, and the new queen on `to` can be taken neither by the king nor by another black figure. In check
// only the capture of the checker counts: an interposition on the eighth rank stays on the checker's line.
bool IsWhitePromotionSafe(const TChessboard& b, int from, int to)
{
    if (b.WhiteKingChecker >= 0 && b.WhiteKingChecker != to) return false;
    TMove move[1] = {{(u8)from, (u8)to, FT_QUEEN, 0}};
    // The filter gets a list of one move, so a count of zero means that this promotion is illegal.
    if (KeepLegalWhiteMoves(b, move, 1) == 0) return false;
    TChessboard after = Lifted(b, from);
    // With the queen in place, a captured figure is gone from the copy and lines through the
    // square are judged as they stand after the move.
    after.Fields[to] = WQUEEN;
    const int tf = SquareFile(to), tr = SquareRank(to);
    if (KingDistance(after.BlackKingFile, after.BlackKingRank, tf, tr) == 1 && !IsFieldAttackedByWhite(after, tf, tr)) return false;
    u8 taker;
    return !after.FindBlackAttackerOfFieldExceptKing(tf, tr, &taker);
}

bool HasBlackPawnAt(const TChessboard& b, int file, int rank)
{
    // The board test comes first, so callers may pass file -1 or 8 while scanning neighbouring
    // files and simply get false.
    return IsOnBoard(file, rank) && b.Fields[MakeSquare(file, rank)] == BPAWN;
}

} // namespace

bool CanWhitePromoteOrHasMarkedQueen(const TChessboard& b)
{
    // The flag alone is not enough, because it says nothing about whether a queen is still on the
    // board.
    if (b.WhiteQueens > 0 && (b.PositionFlags & PF_WHITE_PROMOTED_TO_QUEEN)) return true;
    return CanAnySeventhRankPawnPromote(b);
}

bool CanWhitePromoteOrJustPromotedQueen(const TChessboard& b)
{
    // A board without a parent has no earlier move to ask, so only the pawns decide.
    if (b.WhiteQueens > 0 && b.Parent && b.Parent->LastMove.PromotionType() == FT_QUEEN) return true;
    return CanAnySeventhRankPawnPromote(b);
}

bool HasSafeWhitePromotionField(const TChessboard& b)
{
    for (int sq = 48; sq < 56; ++sq) {
        if (b.Fields[sq] != WPAWN) continue;
        // With the pawn lifted, a black rook on e1 behind a pawn on e7 is seen to attack e8. On
        // the unchanged board the pawn would hide it.
        const TChessboard lifted = Lifted(b, sq);
        const int f = SquareFile(sq);
        for (int df : {0, -1, 1}) {
            if (f + df < 0 || f + df > 7) continue;
            const int q = sq + 8 + df;
            const bool possible = df == 0 ? b.Fields[q] == EMPTY : (IsBlackFigure(b.Fields[q]) && b.Fields[q] != BKING);
            // The king must be at least two steps away even if White guards the square, which is
            // stricter than PromotionSquareHolds.
            if (possible && KingDistance(q, b.BlackKingSquare()) > 1 && !lifted.IsFieldAttackedByBlackExceptKing(SquareFile(q), 7))
                return true;
        }
    }
    return false;
}

bool CanWhitePawnPromoteFromSeventh(const TChessboard& b)
{
    for (int sq = 48; sq < 56; ++sq) {
        if (b.Fields[sq] != WPAWN) continue;
        const int f = SquareFile(sq);
        if (b.Fields[sq + 8] == EMPTY && IsWhitePromotionSafe(b, sq, sq + 8)) return true;
        for (int df : {-1, 1}) {
            const int q = sq + 8 + df;
            // The file test must precede the read of Fields: from a7 (48) the left capture would
            // give 55, which is h7, and from h7 the right one would give 64, past the board.
            if (f + df >= 0 && f + df <= 7 && IsBlackFigure(b.Fields[q]) && b.Fields[q] != BKING && IsWhitePromotionSafe(b, sq, q)) return true;
        }
    }
    return false;
}

int CanWhitePawnRunToPromotion(const TChessboard& b, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    // The king hinders the pawn from two steps away or less, unless it is already two or more
    // ranks behind. For a pawn on e6 (rank 5), a king on d5 (rank 4) stops it, while one on e4
    // (rank 3) does not.
    if (KingDistance(b.BlackKingSquare(), field) < 3 && b.BlackKingRank > r - 2) return 0;
    if (b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights > 0)
        return (b.IsFieldAttackedByBlackExceptKing(f, 7) || b.IsFieldAttackedByBlackExceptKing(f, 6)) ? 0 : 1;
    // Reached only when Black has nothing but king and pawns. If the checker stands directly in
    // front of the pawn, the black king must be at least two steps from that square.
    if (b.WhiteKingChecker == field + 8) return KingDistance(b.BlackKingFile, b.BlackKingRank, f, r + 1) >= 2 ? 1 : 0;
    return 1;
}

bool HasRunningWhitePawnOnSeventhRank(const TChessboard& b)
{
    for (int sq = 48; sq < 56; ++sq)
        if (b.Fields[sq] == WPAWN && CanWhitePawnRunToPromotion(b, sq)) return true;
    return false;
}

int CanBlackPawnRunToPromotion(const TChessboard& b, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    // Mirrors the white rule: for a black pawn on e3 (rank 2), a white king within two steps
    // counts up to rank 3, so on e4 it stops the pawn and on e5 it does not.
    if (KingDistance(b.WhiteKingSquare(), field) < 3 && b.WhiteKingRank < r + 2) return 0;
    if (b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights > 0) {
        u8 taker;
        return (b.FindWhiteAttackerOfFieldExceptKing(f, 0, &taker) || b.FindWhiteAttackerOfFieldExceptKing(f, 1, &taker)) ? 0 : 1;
    }
    if (b.BlackKingChecker == field - 8) return KingDistance(b.WhiteKingFile, b.WhiteKingRank, f, r - 1) >= 2 ? 1 : 0;
    return 1;
}

u8 FindRunningBlackPawnOnSecondRank(const TChessboard& b)
{
    for (int sq = 8; sq < 16; ++sq)
        if (b.Fields[sq] == BPAWN && CanBlackPawnRunToPromotion(b, sq)) return (u8)sq;
    return NoSquare;
}

int CountBlackPawnsAheadOfWhitePawn(const TChessboard& b, int file, int rank)
{
    int count = 0;
    for (int r = rank + 1; r <= 6; ++r) {
        if (HasBlackPawnAt(b, file, r)) ++count;
        // A neighbouring pawn one rank ahead guards none of the squares the white pawn still has
        // to cross, so it is left out. For a pawn on e4, pawns on e5 to e7, d6, d7, f6 and f7
        // count, but not those on d5 or f5.
        if (r >= rank + 2) count += HasBlackPawnAt(b, file - 1, r) + HasBlackPawnAt(b, file + 1, r);
    }
    return count;
}

bool IsWhitePawnPathBlockedByBlackPawns(const TChessboard& b, int file, int rank)
{
    if (rank >= 6) return false;
    // Unlike CountBlackPawnsAheadOfWhitePawn, this scan includes the neighbouring files one rank
    // ahead, so for a pawn on e4 a black pawn on d5 is enough.
    for (int f = file - 1; f <= file + 1; ++f)
        for (int r = rank + 1; r <= 6; ++r)
            if (HasBlackPawnAt(b, f, r)) return true;
    if (b.Fields[MakeSquare(file, rank + 1)] == EMPTY) return false;
    // The square in front holds some other man: a defended black pawn beside or in front of it
    // would hold the path (none can remain after the scan above; kept for the rule's completeness).
    for (int f = file - 1; f <= file + 1; ++f) {
        if (!HasBlackPawnAt(b, f, rank + 1) || !b.IsFieldAttackedByBlack(f, rank + 1)) continue;
        u8 defenders[16], attackers[16];
        const u8 n = ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, f, rank + 1, defenders);
        int cheapest = -1, plain = 0;
        for (int i = 0; i < n && i < 16; ++i) {
            if (defenders[i] >= 64) continue;
            ++plain;
            if (cheapest < 0 || FigureValueByType[FigureType(b.Fields[defenders[i]])] < FigureValueByType[FigureType(b.Fields[cheapest])])
                cheapest = defenders[i];
        }
        if ((cheapest >= 0 && b.Fields[cheapest] != BKING) || plain > 1 ||
            b.ListWhiteFiguresAttackingField(f, rank + 1, attackers) == 1)
            return true;
    }
    return false;
}

int GetMinWhitePawnPromotionDistance(const TChessboard& b)
{
    int best = 65535;
    for (int sq = 8; sq < 56; ++sq) {
        if (b.Fields[sq] != WPAWN) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        bool ahead = false, beside = false;
        for (int y = r + 1 < 6 ? r + 1 : 6; y <= 6; ++y) {
            ahead |= HasBlackPawnAt(b, f, y);
            beside |= HasBlackPawnAt(b, f - 1, y) || HasBlackPawnAt(b, f + 1, y);
        }
        // The two extra moves apply only when no black pawn stands on a neighbouring file ahead. A
        // pawn on e5 (rank 4) needs 3; a lone black pawn on e7 makes it 5, and another on d6
        // brings it back to 3.
        const int distance = (ahead && !beside) ? 9 - r : 7 - r;
        if (distance < best) best = distance;
    }
    return best;
}

bool IsBlackPromotionUnstoppableAfterCheck(const TChessboard& b, int field)
{
    if (field < 0 || field > 15 || b.WhiteKingChecker < 0 || b.Fields[field] != BPAWN) return false;
    const int f = SquareFile(field);
    // First-rank squares have the same index as their file. If a white figure blocks the straight
    // push, the pawn must take a white figure beside it instead, and the lower file is tried
    // first.
    int q = f;
    if (IsWhiteFigure(b.Fields[q])) {
        if (f > 0 && IsWhiteFigure(b.Fields[f - 1])) q = f - 1;
        else if (f < 7 && IsWhiteFigure(b.Fields[f + 1])) q = f + 1;
        else return false;
    }
    const int qf = SquareFile(q), qr = SquareRank(q);
    if (AreOnOneLine(qf, qr, b.WhiteKingFile, b.WhiteKingRank)) return false;
    // A white king next to an undefended pawn could take it before it promotes.
    if (KingDistance(b.WhiteKingSquare(), field) == 1 && !b.IsFieldAttackedByBlack(f, SquareRank(field))) return false;
    const int c = b.LastMove.To;
    if (!AreOnOneLine(SquareFile(c), SquareRank(c), qf, qr)) return false;
    // The pawn is lifted here so that black figures behind it count as attackers of the promotion
    // square.
    if (KingDistance(c, q) <= 1 && !Lifted(b, field).IsFieldAttackedByBlack(qf, qr)) return false;
    if (KingDistance(b.WhiteKingSquare(), q) > 2) return true;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int x = b.WhiteKingFile + df, y = b.WhiteKingRank + dr;
            if ((!df && !dr) || !IsOnBoard(x, y) || KingDistance(x, y, qf, qr) != 1) continue;
            // Every square from which the king would touch the promotion square must be covered by
            // Black. With the king on g2 and promotion on e1, these are f1 and f2, and one
            // unattacked square is enough to answer false.
            if (!b.IsFieldAttackedByBlack(x, y)) return false;
        }
    return true;
}

bool IsAnyPawnOrWhiteKingInFrontSpanOfBlackPawn(const TChessboard& b, int file, int rank)
{
    for (int f = file - 1 < 0 ? 0 : file - 1; f <= (file + 1 > 7 ? 7 : file + 1); ++f)
        for (int r = 0; r < rank; ++r) {
            const u8 code = b.Fields[MakeSquare(f, r)];
            if (code == WKING || code == WPAWN || code == BPAWN) return true;
        }
    return false;
}

int CountPromotionFieldsNearBlackKing(const TChessboard& b, const TFieldList<23>& list)
{
    int count = 0;
    for (int i = 0; i < list.Count && i < 23; ++i) {
        const int x = list.Fields[i];
        // The lower bound keeps x - 8 from going negative: 12 (e2) is measured from 4 (e1).
        if (x < 17 && x >= 8 && KingDistance(x - 8, b.BlackKingSquare()) <= 2) ++count;
    }
    return count;
}

// Follows the pawn's possible paths recursively on the unchanged board. Later steps pass
// requirePawn as false because the pawn doesn't really stand there. Each step goes down one rank,
// so the recursion ends, and reaching the first rank means that a path exists.
bool CanBlackPawnNeverPromote(const TChessboard& b, int x, bool requirePawn)
{
    if (x < 0 || x > 63) return true;
    if ((requirePawn && b.Fields[x] != BPAWN) || SquareRank(x) == 0) return false;
    const int f = SquareFile(x);
    if (b.Fields[x - 8] == EMPTY && !CanBlackPawnNeverPromote(b, x - 8, false)) return false;
    // A capture counts only if no white figure stands directly beside the pawn on that side. From
    // e5 (36), taking on d4 (27) needs a white figure there and none on d5 (35).
    if (f > 0 && IsWhiteFigure(b.Fields[x - 9]) && !IsWhiteFigure(b.Fields[x - 1]) && !CanBlackPawnNeverPromote(b, x - 9, false))
        return false;
    // From the h-file there is no capture to the right, and x + 1 would wrap round to the next
    // rank.
    if (f == 7) return true;
    if (IsWhiteFigure(b.Fields[x - 7]) && !IsWhiteFigure(b.Fields[x + 1])) return CanBlackPawnNeverPromote(b, x - 7, false);
    return true;
}

u8 CountAdvancedWhitePawns(const TChessboard& b)
{
    u8 count = 0;
    for (int sq = 41; sq < 64; ++sq)
        if (b.Fields[sq] == WPAWN) ++count;
    return count;
}

u8 CountMobileWhitePawns(const TChessboard& b)
{
    u8 count = 0;
    for (int sq = 8; sq < 56; ++sq) {
        if (b.Fields[sq] != WPAWN) continue;
        const int f = SquareFile(sq);
        const u8 front = b.Fields[sq + 8];
        // Only a pawn of either colour counts as a block; an officer or king in front still leaves
        // the pawn mobile.
        if (FigureType(front) != FT_PAWN) ++count;
        else if ((f > 0 && IsBlackFigure(b.Fields[sq + 7])) || (f < 7 && IsBlackFigure(b.Fields[sq + 9]))) ++count;
    }
    return count;
}
