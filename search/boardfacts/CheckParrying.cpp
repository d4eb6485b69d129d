#include "search/boardfacts/CheckParrying.h"

#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/MoveWriter.h"

namespace {

bool MayWhiteMove(const TChessboard& b, int from, int to) { return !IsPinnedForCapture(b, true, from, to); }
bool MayBlackMove(const TChessboard& b, int from, int to) { return !IsPinnedForCapture(b, false, from, to); }

bool WhiteKingHasEscapeField(const TChessboard& b)
{
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int king = MakeSquare(kf, kr);
    for (const auto& s : MoveWriter::KingSteps) {
        const int x = kf + s[0], y = kr + s[1];
        if (!IsOnBoard(x, y) || IsWhiteFigure(b.Fields[MakeSquare(x, y)])) continue;
        if (!b.IsFieldAttackedByBlackWithoutFigure(x, y, king)) return true;
    }
    return false;
}

// The first figure from (file, rank) along (df, dr), or -1 when the ray leaves the board.
int FirstFigureAlong(const TChessboard& b, int file, int rank, int df, int dr)
{
    for (int x = file + df, y = rank + dr; IsOnBoard(x, y); x += df, y += dr)
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return MakeSquare(x, y);
    return -1;
}

bool IsLastOfItsKind(const TChessboard& b, u8 type)
{
    switch (type) {
    case FT_BISHOP:
    case FT_KNIGHT:
        return b.WhiteRooks + b.WhiteQueens == 0 && b.WhiteBishops + b.WhiteKnights == 1;
    case FT_ROOK: return b.WhiteQueens == 0 && b.WhiteRooks == 1;
    case FT_QUEEN: return b.WhiteQueens == 1;
    default: return false;
    }
}

constexpr int KnightOffsets[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

} // namespace

bool CanWhiteParryBlackCheck(const TChessboard& b)
{
    if (WhiteKingHasEscapeField(b)) return true;
    const int checker = b.WhiteKingChecker;
    if (checker < 0 || checker >= 64) return false;
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int cf = SquareFile(checker), cr = SquareRank(checker);
    u8 pairs[64];
    u8 count = 0;
    b.LocateWhiteAttackersOfField(cf, cr, pairs, &count);
    for (int i = 0; i < count && i < 16; ++i)
        if (MayWhiteMove(b, MakeSquare(pairs[2 * i], pairs[2 * i + 1]), checker)) return true;
    const int df = cf - kf, dr = cr - kr;
    const bool diagonal = df != 0 && AbsInt(df) == AbsInt(dr);
    const bool straightFar = (df == 0 || dr == 0) && (AbsInt(df) >= 2 || AbsInt(dr) >= 2);
    if (diagonal || straightFar) {
        const int sf = Sign(df), sr = Sign(dr);
        for (int x = kf + sf, y = kr + sr; x != cf || y != cr; x += sf, y += sr) {
            u8 found[2];
            if (FindWhiteFigureMovingToField(b, x, y, found)) return true;
        }
    }
    if (cr == 4 && FigureType(b.Fields[checker]) == FT_PAWN && IsBlackFigure(b.Fields[checker]) &&
        b.LastMove.From == checker + 16 && b.LastMove.To == checker) {
        for (int side : {-1, 1}) {
            const int pf = cf + side;
            if (pf < 0 || pf > 7 || b.Fields[MakeSquare(pf, 4)] != WPAWN) continue;
            if (MayWhiteMove(b, MakeSquare(pf, 4), checker + 8)) return true;
        }
    }
    return false;
}

bool CanWhiteInterposeOnCheckLine(const TChessboard& b)
{
    const int checker = b.WhiteKingChecker;
    if (checker < 0 || checker >= 64) return false;
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int cf = SquareFile(checker), cr = SquareRank(checker);
    if (KingDistance(kf, kr, cf, cr) <= 1 || !AreOnOneLine(kf, kr, cf, cr)) return false;
    const int sf = Sign(cf - kf), sr = Sign(cr - kr);
    for (int x = kf + sf, y = kr + sr; x != cf || y != cr; x += sf, y += sr) {
        u8 found[2];
        if (FindWhiteFigureMovingToField(b, x, y, found)) return true;
    }
    return false;
}

u8 FindWhiteFigureMovingToField(const TChessboard& b, int file, int rank, u8* out)
{
    const int t = MakeSquare(file, rank);
    auto found = [&](int square) -> u8 {
        out[0] = (u8)SquareFile(square);
        out[1] = (u8)SquareRank(square);
        return 1;
    };
    if (rank >= 2) {
        int pawn = -1;
        if (b.Fields[t - 8] == WPAWN) pawn = t - 8;
        else if (rank == 3 && b.Fields[t - 8] == EMPTY && b.Fields[t - 16] == WPAWN) pawn = t - 16;
        if (pawn >= 0 && MayWhiteMove(b, pawn, t)) return found(pawn);
    }
    // The tracked figure fields name the first and second knight, the queen, the first and second rook and
    // the first and second bishop. They serve only when they name every such figure: a third knight, rook
    // or bishop or a second queen (promoted) has no slot, and a stale slot holds no figure. Read alone, the
    // slots would then miss a figure that can step in, and a check that White can parry would count as one
    // it cannot: for those boards the squares around the target are walked instead.
    const auto holds = [&](int sq, u8 code) { return sq >= 0 && sq < 64 && b.Fields[sq] == code; };
    bool tracked = b.FigureFieldsValid && b.WhiteKnights <= 2 && b.WhiteQueens <= 1 && b.WhiteRooks <= 2 && b.WhiteBishops <= 2;
    if (tracked && b.WhiteQueens && !holds(b.WhiteQueenField, WQUEEN)) tracked = false;
    for (int i = 0; tracked && i < b.WhiteKnights; ++i) tracked = holds(b.WhiteKnightFields[i], WKNIGHT);
    for (int i = 0; tracked && i < b.WhiteRooks; ++i) tracked = holds(b.WhiteRookFields[i], WROOK);
    for (int i = 0; tracked && i < b.WhiteBishops; ++i) tracked = holds(b.WhiteBishopFields[i], WBISHOP);
    // The figure on sq reaches t along an open rank or file (straight) or diagonal.
    const auto reaches = [&](int sq, bool straight, bool diagonal) {
        const int f = SquareFile(sq), r = SquareRank(sq);
        if (sq == t || !AreOnOneLine(f, r, file, rank)) return false;
        const bool onLine = f == file || r == rank;
        if (onLine ? !straight : !diagonal) return false;
        const int sf = Sign(file - f), sr = Sign(rank - r);
        for (int x = f + sf, y = r + sr; x != file || y != rank; x += sf, y += sr)
            if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
        return true;
    };
    if (b.WhiteKnights != 0) {
        if (tracked) {
            for (int i = 0; i < b.WhiteKnights; ++i) {
                const int sq = b.WhiteKnightFields[i];
                if (AbsInt(SquareFile(sq) - file) * AbsInt(SquareRank(sq) - rank) == 2 && MayWhiteMove(b, sq, t)) return found(sq);
            }
        } else {
            for (const auto& j : KnightOffsets) {
                const int x = file + j[0], y = rank + j[1];
                if (!IsOnBoard(x, y) || b.Fields[MakeSquare(x, y)] != WKNIGHT) continue;
                if (MayWhiteMove(b, MakeSquare(x, y), t)) return found(MakeSquare(x, y));
            }
        }
    }
    if (tracked) {
        if (b.WhiteQueens != 0 && reaches(b.WhiteQueenField, true, true) && MayWhiteMove(b, b.WhiteQueenField, t))
            return found(b.WhiteQueenField);
        for (int i = 0; i < b.WhiteRooks; ++i)
            if (reaches(b.WhiteRookFields[i], true, false) && MayWhiteMove(b, b.WhiteRookFields[i], t)) return found(b.WhiteRookFields[i]);
        for (int i = 0; i < b.WhiteBishops; ++i)
            if (reaches(b.WhiteBishopFields[i], false, true) && MayWhiteMove(b, b.WhiteBishopFields[i], t))
                return found(b.WhiteBishopFields[i]);
        return 0;
    }
    // Every ray ends at its first figure, so walking from the target finds exactly the sliders that reach it.
    static constexpr int Diagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static constexpr int Straights[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    if (b.WhiteBishops + b.WhiteQueens != 0) {
        for (const auto& d : Diagonals) {
            const int sq = FirstFigureAlong(b, file, rank, d[0], d[1]);
            if (sq >= 0 && IsWhiteDiagonalSlider(b.Fields[sq]) && MayWhiteMove(b, sq, t)) return found(sq);
        }
    }
    if (b.WhiteRooks + b.WhiteQueens != 0) {
        for (const auto& d : Straights) {
            const int sq = FirstFigureAlong(b, file, rank, d[0], d[1]);
            if (sq >= 0 && IsWhiteLineSlider(b.Fields[sq]) && MayWhiteMove(b, sq, t)) return found(sq);
        }
    }
    return 0;
}

u8 GetSquareBehindWhiteKingOnCheckLine(const TChessboard& b)
{
    int checker = b.WhiteKingChecker;
    if (checker < 0) return NoSquare;
    if (checker == DoubleCheck) checker = b.LastMove.To;
    if (checker > 63) return NoSquare;
    const u8 code = b.Fields[checker];
    if (!IsBlackFigure(code) || (code & 0x0C) == 0) return NoSquare;
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int cf = SquareFile(checker), cr = SquareRank(checker);
    if (!AreOnOneLine(kf, kr, cf, cr)) return NoSquare;
    const int sf = Sign(kf - cf), sr = Sign(kr - cr);
    const int behind = FirstFigureAlong(b, kf, kr, sf, sr);
    if (behind < 0) return NoSquare;
    const u8 w = b.Fields[behind];
    if (!IsWhiteFigure(w) || w == WKING || w == WPAWN) return NoSquare;
    const int wv = FigureValueByType[FigureType(w)], cv = FigureValueByType[FigureType(code)];
    if (wv > cv) return (u8)behind;
    if (wv == cv && IsLastOfItsKind(b, FigureType(w))) return (u8)behind;
    return IsFieldAttackedByWhite(b, SquareFile(behind), SquareRank(behind)) ? NoSquare : (u8)behind;
}

u8 FindSliderUnmaskedByLastMove(TChessboard& b, int file, int rank)
{
    const int from = b.LastMove.From, to = b.LastMove.To;
    if (from > 63 || to > 63) return NoSquare;
    const int ff = SquareFile(from), fr = SquareRank(from);
    if ((ff == file && fr == rank) || !AreOnOneLine(ff, fr, file, rank)) return NoSquare;
    const int sf = Sign(ff - file), sr = Sign(fr - rank);
    const int p = FirstFigureAlong(b, ff, fr, sf, sr);
    if (p < 0) return NoSquare;
    const bool straight = sf == 0 || sr == 0;
    const u8 code = b.Fields[p];
    const int g = MakeSquare(file, rank);
    if (IsBlackFigure(b.Fields[to])) {
        if (!(straight ? IsBlackLineSlider(code) : IsBlackDiagonalSlider(code))) return NoSquare;
        if (!MayBlackMove(b, p, from)) return NoSquare;
        // g is emptied for the protection test alone (the operation's own account lifts the figure there only
        // during that test, for both colours): a black figure that protects p only through g does not count.
        // White's attackers of p are counted on the board as it stands, the figure on g among them.
        const u8 saved = b.Fields[g];
        b.Fields[g] = EMPTY;
        u8 defender = 0;
        const bool protectedByBlack = b.FindBlackAttackerOfFieldExceptKing(SquareFile(p), SquareRank(p), &defender);
        b.Fields[g] = saved;
        if (protectedByBlack) return (u8)p;
        if (KingDistance(b.BlackKingSquare(), p) != 1) return NoSquare;
        u8 list[32];
        return b.ListWhiteFiguresAttackingField(SquareFile(p), SquareRank(p), list) > 1 ? NoSquare : (u8)p;
    }
    if (!(straight ? IsWhiteLineSlider(code) : IsWhiteDiagonalSlider(code))) return NoSquare;
    if (!MayWhiteMove(b, p, from)) return NoSquare;
    // The mirror of Black's case: the figure on g is off the board for the protection test alone, taken off
    // with its piece counter (of either colour) and the tracked white squares updated; the white king's
    // distance and Black's attackers of p are read on the board as it stands, the figure on g among them.
    // The take-off is made on a copy: the caller's board stands afterwards as the put-back would leave it
    // (the figure on its square, its counter and its tracked square back), with no tracked slot reordered.
    TChessboard lifted = b;
    const u8 saved = lifted.Fields[g];
    if (saved != EMPTY) {
        AttackScan::LiftFigure(lifted, g);
        if (IsWhiteFigure(saved)) lifted.RebuildWhiteFigureFields();
    }
    u8 defender = 0;
    if (lifted.FindWhiteAttackerOfFieldExceptKing(SquareFile(p), SquareRank(p), &defender)) return (u8)p;
    if (KingDistance(b.WhiteKingSquare(), p) != 1) return NoSquare;
    u8 list[32];
    return ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, SquareFile(p), SquareRank(p), list) <= 1 ? (u8)p : NoSquare;
}
