// White's attack on a square (from the tracked figure squares where possible), x-ray attacks,
// single-figure reach, pawn captures with pins, safe captures and small line queries.
#include "core/AttacksInternal.h"

using namespace AttackScan;

namespace {

// A white slider on `square` of `code` sees the target along a line of its kind with nothing between.
bool SliderSees(const TChessboard& b, int square, int target)
{
    const u8 code = b.Fields[square];
    const int sf = SquareFile(square), sr = SquareRank(square), tf = SquareFile(target), tr = SquareRank(target);
    const bool straight = sf == tf || sr == tr;
    const bool diagonal = AbsInt(sf - tf) == AbsInt(sr - tr);
    // The type code is tested bit by bit, so a queen, with both bits, qualifies on either kind of
    // line. The code is not checked further, so callers pass squares that hold tracked sliders. A
    // square equal to the target would count as straight and diagonal at once, which is why
    // callers rule it out first.
    if (!((straight && (code & FT_ROOK)) || (diagonal && (code & FT_BISHOP)))) return false;
    return IsPathEmpty(b, sf, sr, tf, tr);
}

// Every tracked square names its figure and no figure goes untracked; otherwise the rays are
// scanned (a stale or overfull tracking would miss attackers).
bool AreTrackedSlidersUsable(const TChessboard& b)
{
    // The tracking has room for one queen, two rooks and two bishops; a second queen after a
    // promotion already forces the ray scan.
    if (!b.FigureFieldsValid || b.WhiteQueens > 1 || b.WhiteRooks > 2 || b.WhiteBishops > 2) return false;
    // The range test comes first, so a negative or otherwise invalid tracked square never indexes
    // the board.
    auto holds = [&](int square, u8 code) { return square >= 0 && square < 64 && b.Fields[square] == code; };
    if (b.WhiteQueens && !holds(b.WhiteQueenField, WQUEEN)) return false;
    for (int i = 0; i < b.WhiteRooks; ++i)
        if (!holds(b.WhiteRookFields[i], WROOK)) return false;
    for (int i = 0; i < b.WhiteBishops; ++i)
        if (!holds(b.WhiteBishopFields[i], WBISHOP)) return false;
    return true;
}

// Offers the tracked queen, rooks and bishops to visit and stops at the first one it accepts. The
// squares are used unchecked, so AreTrackedSlidersUsable must have returned true for the same
// board.
template <typename Visit>
bool AnyTrackedSlider(const TChessboard& b, Visit visit)
{
    if (b.WhiteQueens && visit((int)b.WhiteQueenField)) return true;
    for (int i = 0; i < b.WhiteRooks; ++i)
        if (visit((int)b.WhiteRookFields[i])) return true;
    for (int i = 0; i < b.WhiteBishops; ++i)
        if (visit((int)b.WhiteBishopFields[i])) return true;
    return false;
}

// Covers the attackers that need no line walk. Pins are ignored: a pinned knight or pawn still
// counts as attacking.
bool IsAttackedByWhiteKingPawnOrKnight(const TChessboard& b, int file, int rank)
{
    // A negative king file means there is no white king on the board. Distance 0 passes too, so
    // the king's own square counts as attacked.
    if (b.WhiteKingFile >= 0 && KingDistance(b.WhiteKingFile, b.WhiteKingRank, file, rank) <= 1) return true;
    const int target = MakeSquare(file, rank);
    // White pawns do not stand on rank 0, so a square on rank 1 or below has no pawn attacker.
    if (rank >= 2) {
        // Square 27 (file 3, rank 3) is attacked by pawns on 18 and 20. The file tests stop a wrap
        // round the board edge: from square 24 on file 0, minus 9 would give 15 on file 7.
        if (file > 0 && b.Fields[target - 9] == WPAWN) return true;
        if (file < 7 && b.Fields[target - 7] == WPAWN) return true;
    }
    if (b.WhiteKnights) {
        const i8* jumps = KnightJumps.Offsets[target];
        // Eight entries are read even for a corner with two real jumps, so the spare entries must
        // also keep the index on the board.
        for (int i = 0; i < 8; ++i)
            if (b.Fields[target + jumps[i]] == WKNIGHT) return true;
    }
    return false;
}

// Walks a ray looking through white figures other than pawns.
bool XRaySees(const TChessboard& b, int file, int rank, TStep s, bool diagonal)
{
    for (int x = file + s.File, y = rank + s.Rank; IsOnBoard(x, y); x += s.File, y += s.Rank) {
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (code == EMPTY) continue;
        // The slider test must precede the look-through test: on a straight ray a white rook ends
        // the walk with true, while a white bishop is merely passed.
        if (diagonal ? IsWhiteDiagonalSlider(code) : IsWhiteLineSlider(code)) return true;
        if (!IsWhiteFigure(code) || code == WPAWN) return false;
    }
    return false;
}

// A tracked slider sees the target with at most one white non-pawn figure between.
bool TrackedSliderXRays(const TChessboard& b, int square, int target)
{
    const u8 code = b.Fields[square];
    const int sf = SquareFile(square), sr = SquareRank(square), tf = SquareFile(target), tr = SquareRank(target);
    const bool straight = sf == tf || sr == tr;
    const bool diagonal = AbsInt(sf - tf) == AbsInt(sr - tr);
    if (!((straight && (code & FT_ROOK)) || (diagonal && (code & FT_BISHOP)))) return false;
    // The step points from the target towards the slider.
    const int df = Sign(sf - tf), dr = Sign(sr - tr);
    int between = 0;
    // Both end squares are left out, so the figure on the target does not matter. For a rook on
    // file 0, rank 5 and target rank 0, ranks 1 to 4 are examined.
    for (int x = tf + df, y = tr + dr; x != sf || y != sr; x += df, y += dr) {
        const u8 c = b.Fields[MakeSquare(x, y)];
        if (c == EMPTY) continue;
        // A single white knight in between is accepted; a second figure, a white pawn or a black
        // figure ends the x-ray.
        if (++between > 1 || !IsWhiteFigure(c) || c == WPAWN) return false;
    }
    return true;
}

// The caller must pass a direction that fits Diagonal, because the two are not compared: a
// diagonal step with Diagonal false would accept a rook standing on that diagonal.
template <bool Black, bool Diagonal>
bool IsSliderAlongRay(const TChessboard& b, int file, int rank, int df, int dr)
{
    // A zero step describes no line, and a walk with it would make no progress.
    if (df == 0 && dr == 0) return false;
    const u8 code = FirstFigureAlong(b, file, rank, df, dr);
    if constexpr (Black) return Diagonal ? IsBlackDiagonalSlider(code) : IsBlackLineSlider(code);
    else return Diagonal ? IsWhiteDiagonalSlider(code) : IsWhiteLineSlider(code);
}

} // namespace

// Tries king, pawns and knights first, then the sliders. Attack here means geometry and free
// lines, so attackers pinned to their own king count as well.
bool TChessboard::IsFieldAttackedByWhite(int file, int rank) const
{
    if (IsAttackedByWhiteKingPawnOrKnight(*this, file, rank)) return true;
    const int target = MakeSquare(file, rank);
    if (AreTrackedSlidersUsable(*this)) {
        // A slider standing on the square itself does not attack it.
        return AnyTrackedSlider(*this, [&](int sq) { return sq != target && SliderSees(*this, sq, target); });
    }
    // The counts save the four ray walks when White has no figure that could be found on them.
    if (WhiteBishops + WhiteQueens) {
        for (const TStep& s : BlackDiagonalRays)
            if (IsWhiteDiagonalSlider(FirstFigureAlong(*this, file, rank, s.File, s.Rank))) return true;
    }
    if (WhiteRooks + WhiteQueens) {
        for (const TStep& s : StraightRays)
            if (IsWhiteLineSlider(FirstFigureAlong(*this, file, rank, s.File, s.Rank))) return true;
    }
    return false;
}

bool TChessboard::IsFieldXRayAttackedByWhite(int file, int rank) const
{
    if (IsAttackedByWhiteKingPawnOrKnight(*this, file, rank)) return true;
    const int target = MakeSquare(file, rank);
    if (AreTrackedSlidersUsable(*this))
        return AnyTrackedSlider(*this, [&](int sq) { return sq != target && TrackedSliderXRays(*this, sq, target); });
    if (WhiteBishops + WhiteQueens) {
        for (const TStep& s : BlackDiagonalRays)
            if (XRaySees(*this, file, rank, s, true)) return true;
    }
    if (WhiteRooks + WhiteQueens) {
        for (const TStep& s : StraightRays)
            if (XRaySees(*this, file, rank, s, false)) return true;
    }
    return false;
}

// The fields change on a private copy, so this board stays untouched. The copy's slider tracking
// is not updated with the emptied field, and the scanning test is called directly.
bool TChessboard::IsFieldAttackedByWhiteWithFieldEmptied(int file, int rank, int emptiedField) const
{
    TChessboard copy = *this;
    copy.Fields[emptiedField] = EMPTY;
    return copy.IsFieldAttackedByWhiteByScan(file, rank);
}

// Judges movement geometry and free lines for either colour. Pins, the safety of a king's target
// and a friendly figure on the target are not considered.
bool TChessboard::CanFigureReachField(int target, int source) const
{
    const u8 code = Fields[source];
    const int sf = SquareFile(source), sr = SquareRank(source), tf = SquareFile(target), tr = SquareRank(target);
    const int adf = AbsInt(sf - tf), adr = AbsInt(sr - tr);
    if (code == EMPTY || source == target) return false;
    const bool diagonalFree = adf == adr && IsPathEmpty(*this, sf, sr, tf, tr);
    const bool straightFree = (adf == 0 || adr == 0) && IsPathEmpty(*this, sf, sr, tf, tr);
    switch (FigureType(code)) {
    case FT_KING: return adf <= 1 && adr <= 1;
    // For pawns this means the capture squares, even when the target is empty; straight advances
    // do not count.
    case FT_PAWN: return adf == 1 && tr - sr == (IsWhiteFigure(code) ? 1 : -1);
    case FT_BISHOP: return diagonalFree;
    case FT_ROOK: return straightFree;
    case FT_QUEEN: return straightFree || diagonalFree;
    // The product is 2 just for offsets of one and two squares, which is exactly the knight's
    // jump.
    case FT_KNIGHT: return adf * adr == 2;
    default: return false;
    }
}

// Emptying the source itself gives false, since no figure is left there to move.
bool TChessboard::CanFigureReachFieldWithFieldEmptied(int target, int source, int emptiedField) const
{
    TChessboard copy = *this;
    copy.Fields[emptiedField] = EMPTY;
    return copy.CanFigureReachField(target, source);
}

bool TChessboard::IsFieldAttackedByFreeWhitePawn(int file, int rank) const
{
    if (rank < 2 || WhitePawns == 0) return false;
    const int target = MakeSquare(file, rank);
    // Both sides are tried because one pawn may be pinned while the other is free to capture.
    for (int df : {-1, 1}) {
        if (!IsOnBoard(file + df, rank - 1)) continue;
        const int pawn = MakeSquare(file + df, rank - 1);
        if (Fields[pawn] == WPAWN && !MoveBreaksPin<true>(*this, pawn, target)) return true;
    }
    return false;
}

bool TChessboard::CanWhiteCaptureOnField(int file, int rank) const
{
    if (WhiteKingFile >= 0 && KingDistance(WhiteKingFile, WhiteKingRank, file, rank) <= 1) {
        TChessboard copy = *this;
        // The king would otherwise shield the square behind him: with a black rook on file 0, the
        // king on file 3 and the target on file 4 of one rank, the rook's attack shows up only
        // once he is lifted.
        copy.Fields[WhiteKingSquare()] = EMPTY;
        if (!copy.IsFieldAttackedByBlack(file, rank)) return true;
    }
    u8 attacker;
    return FindWhiteAttackerOfFieldExceptKing(file, rank, &attacker);
}

bool TChessboard::CanWhiteSafelyMoveToField(int file, int rank) const
{
    const bool kingNear = WhiteKingFile >= 0 && KingDistance(WhiteKingFile, WhiteKingRank, file, rank) <= 1;
    if (kingNear && !IsFieldAttackedByBlack(file, rank)) return true;
    // The list needs a spare slot, as the king may be appended after the figures found here.
    u8 list[17];
    int count = ListWhiteFiguresAttackingFieldExceptKing(file, rank, list);
    if (kingNear) {
        TChessboard copy = *this;
        copy.Fields[WhiteKingSquare()] = EMPTY;
        if (!copy.IsFieldAttackedByBlack(file, rank)) list[count++] = WhiteKingSquare();
    }
    if (count == 0) return false;
    u8 taker;
    // A lone mover is lifted for this test, since leaving its square can open a line for a black
    // slider. The mask keeps the low six bits of the entry as the square: 91 becomes 27.
    const bool blackTakes = count == 1 ? FindBlackAttackerOfFieldWithoutFigure(file, rank, &taker, list[0] & 63)
                                       : FindBlackAttackerOfFieldExceptKing(file, rank, &taker);
    if (blackTakes) return false;
    if (BlackKingFile < 0 || KingDistance(BlackKingFile, BlackKingRank, file, rank) != 1) return true;
    // Next to the black king the square is safe only when, for some mover, another white figure
    // still guards it once the mover stands there (the white king cannot stand next to the black one).
    const int target = MakeSquare(file, rank);
    for (int i = 0; i < count; ++i) {
        const int mover = list[i] & 63;
        if (mover == WhiteKingSquare()) continue;
        TChessboard copy = *this;
        LiftFigure(copy, mover);
        // The code is read from this board, because the mover's square in the copy has already
        // been cleared.
        copy.Fields[target] = Fields[mover];
        if (copy.IsFieldAttackedByWhiteByScan(file, rank)) return true;
    }
    return false;
}

bool TChessboard::IsBlackRookOrQueenAlongRay(int file, int rank, int df, int dr) const
{
    return IsSliderAlongRay<true, false>(*this, file, rank, df, dr);
}

bool TChessboard::IsBlackBishopOrQueenAlongRay(int file, int rank, int df, int dr) const
{
    return IsSliderAlongRay<true, true>(*this, file, rank, df, dr);
}

bool TChessboard::IsWhiteRookOrQueenAlongRay(int file, int rank, int df, int dr) const
{
    return IsSliderAlongRay<false, false>(*this, file, rank, df, dr);
}

bool TChessboard::IsWhiteBishopOrQueenAlongRay(int file, int rank, int df, int dr) const
{
    return IsSliderAlongRay<false, true>(*this, file, rank, df, dr);
}

bool TChessboard::IsFieldBetweenBlackKingAndWhiteSlider(int field) const
{
    const int f = SquareFile(field), r = SquareRank(field);
    const int kf = BlackKingFile, kr = BlackKingRank;
    // The king's own square and squares on no common line with him cannot lie between him and a
    // slider.
    if (kf < 0 || (f == kf && r == kr) || !AreOnOneLine(f, r, kf, kr)) return false;
    if (!IsPathEmpty(*this, f, r, kf, kr)) return false;
    // The direction leads away from the king. With the king on file 4, rank 7 and the field on
    // rank 4, the step is (0, -1), so a white rook on rank 1 is found if ranks 3 and 2 are empty.
    const int sf = Sign(f - kf), sr = Sign(r - kr);
    const u8 beyond = FirstFigureAlong(*this, f, r, sf, sr);
    return (sf == 0 || sr == 0) ? IsWhiteLineSlider(beyond) : IsWhiteDiagonalSlider(beyond);
}

// The field must lie on a long diagonal; one that is off the main diagonal is taken to be on the
// other.
u8 TChessboard::FindFirstBlackFigureOnLongDiagonal(int field) const
{
    const bool mainDiagonal = SquareFile(field) == SquareRank(field);
    for (int i = 0; i < 8; ++i) {
        // The squares run 0, 9 to 63 or 7, 14 to 56, so the black figure on the lowest rank wins.
        const int sq = mainDiagonal ? 9 * i : 7 * (i + 1);
        if (IsBlackFigure(Fields[sq])) return (u8)sq;
    }
    return NoSquare;
}

bool TChessboard::IsWhitePawnNextToBlackKing() const
{
    if (BlackKingFile < 0) return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && IsOnBoard(BlackKingFile + df, BlackKingRank + dr) &&
                Fields[MakeSquare(BlackKingFile + df, BlackKingRank + dr)] == WPAWN)
                return true;
    return false;
}

bool TChessboard::CanWhitePawnCapture() const
{
    if (WhitePawns == 0) return false;
    // En passant needs a black pawn that has just moved two ranks, such as 52 to 36; white pawns
    // on 35 or 37 could then take it. Without a Parent, LastMove is not consulted.
    const bool doubleStep = Parent && LastMove.From == LastMove.To + 16 && SquareRank(LastMove.To) == 4 &&
                            Fields[LastMove.To] == BPAWN;
    // Leaving out the first and last ranks keeps both capture indexes on the board. Pins are not
    // tested here.
    for (int sq = 8; sq < 56; ++sq) {
        if (Fields[sq] != WPAWN) continue;
        const int f = SquareFile(sq);
        if (f > 0 && IsBlackFigure(Fields[sq + 7])) return true;
        if (f < 7 && IsBlackFigure(Fields[sq + 9])) return true;
        if (doubleStep && SquareRank(sq) == 4 && AbsInt(SquareFile(LastMove.To) - f) == 1) return true;
    }
    return false;
}

bool TChessboard::CanBlackCoverField(int file, int rank) const
{
    if (BlackKingFile >= 0 && KingDistance(BlackKingFile, BlackKingRank, file, rank) <= 1) {
        // The king must be lifted: a square behind it on a white line stays attacked once it moves there.
        TChessboard copy = *this;
        // Lifting a black figure leaves the tracked white squares correct, so the ordinary attack
        // test works on the copy.
        copy.Fields[BlackKingSquare()] = EMPTY;
        if (!copy.IsFieldAttackedByWhite(file, rank)) return true;
    }
    u8 attacker;
    return FindBlackAttackerOfFieldExceptKing(file, rank, &attacker);
}
