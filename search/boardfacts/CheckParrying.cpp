#include "search/boardfacts/CheckParrying.h"

#include "core/AttacksGeometry.h"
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
    if (b.WhiteKnights != 0) {
        for (const auto& j : KnightOffsets) {
            const int x = file + j[0], y = rank + j[1];
            if (!IsOnBoard(x, y) || b.Fields[MakeSquare(x, y)] != WKNIGHT) continue;
            if (MayWhiteMove(b, MakeSquare(x, y), t)) return found(MakeSquare(x, y));
        }
    }
    // Every ray ends at its first figure, so walking from the target finds exactly the sliders
    // that reach it; this serves whether or not the tracked figure fields are valid.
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
        const u8 saved = b.Fields[g];
        b.Fields[g] = EMPTY;
        u8 defender = 0;
        const bool defended = b.FindBlackAttackerOfFieldExceptKing(SquareFile(p), SquareRank(p), &defender);
        b.Fields[g] = saved;
        if (defended) return (u8)p;
        if (KingDistance(b.BlackKingSquare(), p) != 1) return NoSquare;
        u8 list[32];
        return b.ListWhiteFiguresAttackingField(SquareFile(p), SquareRank(p), list) > 1 ? NoSquare : (u8)p;
    }
    if (!(straight ? IsWhiteLineSlider(code) : IsWhiteDiagonalSlider(code))) return NoSquare;
    if (!MayWhiteMove(b, p, from)) return NoSquare;
    // The lifted figure leaves the counters and tracked fields too: a copy keeps the board intact.
    TChessboard lifted = b;
    const u8 saved = lifted.Fields[g];
    if (saved != EMPTY) {
        lifted.Fields[g] = EMPTY;
        if (IsWhiteFigure(saved) && FigureType(saved) != FT_KING) {
            static constexpr int CounterOfType[17] = {-1, -1, FCNT_WHITE_PAWNS, -1, FCNT_WHITE_BISHOPS, -1, -1, -1,
                                                      FCNT_WHITE_ROOKS, -1, -1, -1, FCNT_WHITE_QUEENS, -1, -1, -1,
                                                      FCNT_WHITE_KNIGHTS};
            const int counter = CounterOfType[FigureType(saved) <= 16 ? FigureType(saved) : 0];
            if (counter >= 0 && lifted.FigureCounts()[counter] > 0) --lifted.FigureCounts()[counter];
            lifted.RebuildWhiteFigureFields();
        }
    }
    u8 defender = 0;
    bool result = lifted.FindWhiteAttackerOfFieldExceptKing(SquareFile(p), SquareRank(p), &defender);
    if (!result && KingDistance(lifted.WhiteKingSquare(), p) == 1) {
        u8 list[32];
        result = ListBlackFiguresAttackingFieldWithXRayMarkPinned(lifted, SquareFile(p), SquareRank(p), list) <= 1;
    }
    return result ? (u8)p : NoSquare;
}
