// Helpers shared by the two move makers and the mate tests: ray walks, tracked squares, counters
// and the check computation of a White move.
#pragma once
#include "core/AttacksGeometry.h"
#include "core/Chessboard.h"

namespace MakeMoveCommon {

// The code of the first figure met walking from (file, rank), exclusive, by (sf, sr); EMPTY at the edge.
inline u8 FirstFigureFrom(const TChessboard& b, int file, int rank, int sf, int sr)
{
    for (int x = file + sf, y = rank + sr; IsOnBoard(x, y); x += sf, y += sr) {
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (code != EMPTY) return code;
    }
    return EMPTY;
}

// The square of that first figure, or -1.
inline int FirstSquareFrom(const TChessboard& b, int file, int rank, int sf, int sr)
{
    for (int x = file + sf, y = rank + sr; IsOnBoard(x, y); x += sf, y += sr)
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return MakeSquare(x, y);
    return -1;
}

// Every square strictly between A and B (on one line) is empty.
inline bool IsBetweenEmpty(const TChessboard& b, int fa, int ra, int fb, int rb)
{
    const int sf = Sign(fb - fa), sr = Sign(rb - ra);
    for (int x = fa + sf, y = ra + sr; x != fb || y != rb; x += sf, y += sr)
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    return true;
}

// The square of the first figure on the ray `direction` from `square` (`occupied`: the squares holding a
// figure), or -1.
inline int FirstSquareOnRay(int square, int direction, u64 occupied)
{
    const u64 met = RayTables.Ray[square][direction] & occupied;
    return met ? NearestOnRay(met, direction) : -1;
}

// The first figure on the ray `direction` from `square` is a slider of the ray's kind, white or black.
inline bool IsFirstOnRayWhiteSlider(const TChessboard& b, int square, int direction, u64 occupied)
{
    const int s = FirstSquareOnRay(square, direction, occupied);
    if (s < 0) return false;
    return IsDiagonalDirection(direction) ? IsWhiteDiagonalSlider(b.Fields[s]) : IsWhiteLineSlider(b.Fields[s]);
}

inline bool IsFirstOnRayBlackSlider(const TChessboard& b, int square, int direction, u64 occupied)
{
    const int s = FirstSquareOnRay(square, direction, occupied);
    if (s < 0) return false;
    return IsDiagonalDirection(direction) ? IsBlackDiagonalSlider(b.Fields[s]) : IsBlackLineSlider(b.Fields[s]);
}

// The tracked pair: the first slot if it holds `from`, else the second, becomes `to`.
inline void ReplaceTracked(i8 (&slots)[2], int from, int to)
{
    if (slots[0] == from) slots[0] = (i8)to;
    else slots[1] = (i8)to;
}

inline void UncountBlackFigure(TChessboard& b, u8 code)
{
    switch (FigureType(code)) {
    case FT_PAWN: --b.BlackPawns; break;
    case FT_BISHOP: --b.BlackBishops; break;
    case FT_ROOK: --b.BlackRooks; break;
    case FT_QUEEN: --b.BlackQueens; break;
    case FT_KNIGHT: --b.BlackKnights; break;
    default: break;
    }
}

inline void UncountWhiteFigure(TChessboard& b, u8 code)
{
    switch (FigureType(code)) {
    case FT_PAWN: --b.WhitePawns; break;
    case FT_BISHOP: --b.WhiteBishops; break;
    case FT_ROOK: --b.WhiteRooks; break;
    case FT_QUEEN: --b.WhiteQueens; break;
    case FT_KNIGHT: --b.WhiteKnights; break;
    default: break;
    }
}

// How a white figure on one square reaches another, whatever stands between: bits of WhiteReach.
enum : u8 { WR_PAWN = 1, WR_KNIGHT = 2, WR_DIAGONAL = 4, WR_LINE = 8 };

struct TWhiteReachTables {
    u8 Reach[64][64];    // [from][to]: a white pawn's capture, a knight's jump, a diagonal, a file or rank
    u8 ByCode[256];      // the bits a figure code reaches by: pawn, knight, bishop, rook, queen (white only)
};

constexpr TWhiteReachTables MakeWhiteReachTables()
{
    TWhiteReachTables t{};
    for (int from = 0; from < 64; ++from)
        for (int to = 0; to < 64; ++to) {
            const int df = SquareFile(to) - SquareFile(from), dr = SquareRank(to) - SquareRank(from);
            u8 reach = 0;
            if (dr == 1 && AbsInt(df) == 1) reach |= WR_PAWN;
            if (AbsInt(df) * AbsInt(dr) == 2) reach |= WR_KNIGHT;
            if (df != 0 && AbsInt(df) == AbsInt(dr)) reach |= WR_DIAGONAL;
            if ((df == 0) != (dr == 0)) reach |= WR_LINE;
            t.Reach[from][to] = reach;
        }
    t.ByCode[WPAWN] = WR_PAWN;
    t.ByCode[WKNIGHT] = WR_KNIGHT;
    t.ByCode[WBISHOP] = WR_DIAGONAL;
    t.ByCode[WROOK] = WR_LINE;
    t.ByCode[WQUEEN] = WR_DIAGONAL | WR_LINE;
    return t;
}
inline constexpr TWhiteReachTables WhiteReach = MakeWhiteReachTables();

// The white figure on `square` attacks the black king (a king never does), by the figure's own rule.
inline bool GivesWhiteDirectCheckByRule(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int df = kf - f, dr = kr - r;
    switch (b.Fields[square]) {
    case WPAWN: return dr == 1 && AbsInt(df) == 1;
    case WKNIGHT: return AbsInt(df) * AbsInt(dr) == 2;
    case WBISHOP: return df != 0 && AbsInt(df) == AbsInt(dr) && IsBetweenEmpty(b, f, r, kf, kr);
    case WROOK: return (df == 0) != (dr == 0) && IsBetweenEmpty(b, f, r, kf, kr);
    case WQUEEN:
        return (df != 0 || dr != 0) && ((df == 0 || dr == 0) || AbsInt(df) == AbsInt(dr)) && IsBetweenEmpty(b, f, r, kf, kr);
    default: return false;
    }
}

// The same answer from the tables: only a figure that reaches the king's square by its kind looks at the
// squares between (`occupied`: the squares holding a figure).
inline bool GivesWhiteDirectCheck(const TChessboard& b, int square, u64 occupied)
{
    // A board without its black king has no square to look up.
    if ((unsigned)b.BlackKingFile >= 8 || (unsigned)b.BlackKingRank >= 8) return GivesWhiteDirectCheckByRule(b, square);
    const int king = MakeSquare(b.BlackKingFile, b.BlackKingRank);
    const u8 reach = WhiteReach.ByCode[b.Fields[square]] & WhiteReach.Reach[square][king];
    if (reach == 0) return false;
    if (reach & (WR_PAWN | WR_KNIGHT)) return true;
    return (SquaresBetween(square, king) & occupied) == 0;
}

inline bool GivesWhiteDirectCheck(const TChessboard& b, int square) { return GivesWhiteDirectCheck(b, square, OccupiedSquares(b.Fields)); }

inline void AddBlackKingChecker(TChessboard& b, int square)
{
    if (b.BlackKingChecker < 0) b.BlackKingChecker = (i8)square;
    else if (b.BlackKingChecker != square) b.BlackKingChecker = (i8)DoubleCheck;
}

// After a White en-passant capture without a direct check: the emptied square of the taken pawn
// may open a diagonal or the black king's rank. True when the rank was walked (the walk covers the
// from-square as well, so its own test is not needed).
inline bool AddWhiteEnPassantLineCheck(TChessboard& b, int vacated, int to)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int vf = SquareFile(vacated), vr = SquareRank(vacated);
    const int sf = Sign(vf - kf), sr = Sign(vr - kr);
    if (vf != kf && AbsInt(vf - kf) == AbsInt(vr - kr)) {
        const int s = FirstSquareFrom(b, kf, kr, sf, sr);
        if (s >= 0 && s != to && IsWhiteDiagonalSlider(b.Fields[s])) AddBlackKingChecker(b, s);
        return false;
    }
    if (vr == kr || vf == kf) {
        const int s = FirstSquareFrom(b, kf, kr, sf, sr);
        if (s >= 0 && IsWhiteLineSlider(b.Fields[s])) AddBlackKingChecker(b, s);
        // Only the rank covers the from-square. After walking the file the from-square test still runs, or a
        // real check would be missed: pawn d5, black king e4, bishop c6, Black's e7-e5, d5xe6 e.p.: the file
        // e4-e6 ends at the pawn, and only the from-square d5 opens the bishop's diagonal to the king.
        return vr == kr;
    }
    return false;
}

// Discovered check through the vacated `from` square by a white slider behind it (`occupied`: the squares
// holding a figure).
inline void AddWhiteDiscoveredCheck(TChessboard& b, int from, int newSquare, u8 moved, u64 occupied)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int ff = SquareFile(from), fr = SquareRank(from);
    // With the king on the board the direction table answers whether the from-square shares a line with it,
    // and which kind of line.
    const bool kingOnBoard = (unsigned)kf < 8 && (unsigned)kr < 8;
    const int direction = kingOnBoard ? RayTables.Direction[MakeSquare(kf, kr)][from] : 255;
    if (kingOnBoard ? direction == 255 : (!AreOnOneLine(ff, fr, kf, kr) || (ff == kf && fr == kr))) return;
    const bool straight = kingOnBoard ? !IsDiagonalDirection(direction) : (ff == kf || fr == kr);
    const int nf = SquareFile(newSquare), nr = SquareRank(newSquare);
    if (straight) {
        if (b.WhiteRooks + b.WhiteQueens == 0) return;
        if (IsEdgeSquare(ff, fr)) {
            // Beyond an edge square a line continues only along that edge.
            if (b.BlackKingEdgeDistance() != 0) return;
            const bool sharesFile = (ff == 0 || ff == 7) && kf == ff;
            const bool sharesRank = (fr == 0 || fr == 7) && kr == fr;
            if (!sharesFile && !sharesRank) return;
            if ((sharesFile && nf == ff) || (sharesRank && nr == fr)) return;
        }
    } else {
        if (b.WhiteBishops + b.WhiteQueens == 0 || IsEdgeSquare(ff, fr)) return;
    }
    // A figure that moved towards the king on both axes still stands between (a knight may not).
    const bool towardsKing = Sign(ff - nf) == Sign(ff - kf) && Sign(fr - nr) == Sign(fr - kr);
    if (towardsKing && (straight || FigureType(moved) != FT_KNIGHT)) return;
    const int s = kingOnBoard ? FirstSquareOnRay(MakeSquare(kf, kr), direction, occupied)
                              : FirstSquareFrom(b, kf, kr, Sign(ff - kf), Sign(fr - kr));
    if (s < 0 || s == newSquare) return;
    const u8 code = b.Fields[s];
    if (straight ? IsWhiteLineSlider(code) : IsWhiteDiagonalSlider(code)) AddBlackKingChecker(b, s);
}

// After a Black en-passant capture: the emptied square of the taken pawn (file of `to`, rank of `from`)
// may open a line from the white king to a black slider; `add` takes that slider's square.
template <typename TAdd>
inline void AddBlackEnPassantLineCheck(const TChessboard& b, int from, int to, TAdd&& add)
{
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int ef = SquareFile(to), er = SquareRank(from);
    const bool diagonal = ef != kf && AbsInt(ef - kf) == AbsInt(er - kr);
    if (diagonal || ef == kf || er == kr) {
        const int s = FirstSquareFrom(b, kf, kr, Sign(ef - kf), Sign(er - kr));
        if (s >= 0 && s != to && (diagonal ? IsBlackDiagonalSlider(b.Fields[s]) : IsBlackLineSlider(b.Fields[s]))) add(s);
    }
}

// Whether a black man that left (ff, fr) for (tf, tr) can have opened a black slider's line onto the white king
// on (kf, kr) through its from-square: `straight` for a file or rank, else a diagonal. A man that stays on the
// line between, or an edge square a line cannot pass, opens nothing.
inline bool CanBlackMoveOpenLineToKing(const TChessboard& b, bool straight, int ff, int fr, int tf, int tr, int kf, int kr,
                                       u8 movedCode)
{
    const int fdf = ff - kf, fdr = fr - kr;
    const bool stayedBetween = Sign(ff - tf) == Sign(fdf) && Sign(fr - tr) == Sign(fdr);
    if (straight) {
        if (b.BlackRooks + b.BlackQueens == 0) return false;
        if (IsEdgeSquare(ff, fr)) {
            const bool sharesFile = (ff == 0 || ff == 7) && ff == kf;
            const bool sharesRank = (fr == 0 || fr == 7) && fr == kr;
            return (sharesFile && tf != ff) || (sharesRank && tr != fr);
        }
        return !stayedBetween;
    }
    if (b.BlackBishops + b.BlackQueens == 0 || IsEdgeSquare(ff, fr)) return false;
    return !stayedBetween || FigureType(movedCode) == FT_KNIGHT;
}

// For every square and direction, the squares that lie that way on both axes: for a file or rank the ray itself,
// for a diagonal the whole quarter of the board beyond the square's file and rank.
inline constexpr struct TQuarterTables {
    u64 Ahead[64][8];
} QuarterTables = [] {
    TQuarterTables t{};
    constexpr int kSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int sq = 0; sq < 64; ++sq)
        for (int d = 0; d < 8; ++d)
            for (int to = 0; to < 64; ++to)
                if (Sign(SquareFile(to) - SquareFile(sq)) == kSteps[d][0] && Sign(SquareRank(to) - SquareRank(sq)) == kSteps[d][1])
                    t.Ahead[sq][d] |= 1ull << to;
    return t;
}();

// CanBlackMoveOpenLineToKing for a white king on the board, `direction` being the ray from the king through
// `from`: the man stayed between when its new square lies from `from` towards the king on both axes, which
// one table word answers (the opposite direction, index ^ 4).
inline bool CanBlackMoveOpenLineToKingOnRay(const TChessboard& b, int direction, int from, int to, int king, u8 movedCode)
{
    const int ff = SquareFile(from), fr = SquareRank(from);
    if (!IsDiagonalDirection(direction)) {
        if (b.BlackRooks + b.BlackQueens == 0) return false;
        if (IsEdgeSquare(ff, fr)) {
            const int kf = SquareFile(king), kr = SquareRank(king);
            const bool sharesFile = (ff == 0 || ff == 7) && ff == kf;
            const bool sharesRank = (fr == 0 || fr == 7) && fr == kr;
            return (sharesFile && SquareFile(to) != ff) || (sharesRank && SquareRank(to) != fr);
        }
    } else {
        if (b.BlackBishops + b.BlackQueens == 0 || IsEdgeSquare(ff, fr)) return false;
        if (FigureType(movedCode) == FT_KNIGHT) return true;
    }
    return !((QuarterTables.Ahead[from][direction ^ 4] >> to) & 1);
}

// The check on the white king after a Black move (0xFF none, a square, or 64 for a double check), by
// walking the lines square by square; the maker's own test reads tables and must answer the same.
inline i8 BlackMoveCheckByRule(const TChessboard& b, int from, int to, u8 movedCode, bool castling)
{
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int tr = SquareRank(to);
    const int tf = castling ? (SquareFile(to) == 6 ? 5 : 3) : SquareFile(to);
    const int checkSquare = MakeSquare(tf, tr);
    int result = -1;
    auto add = [&](int square) { result = result < 0 ? square : (result == square ? result : (int)DoubleCheck); };
    const int df = kf - tf, dr = kr - tr;
    const bool onLine = (df == 0) != (dr == 0);
    const bool onDiagonal = df != 0 && AbsInt(df) == AbsInt(dr);
    switch (FigureType(castling ? (u8)BROOK : movedCode)) {
    case FT_PAWN:
        if (AbsInt(df) == 1 && tr - kr == 1) add(to);
        if (b.LastMove.SortKey) AddBlackEnPassantLineCheck(b, from, to, add);
        break;
    case FT_BISHOP:
        if (onDiagonal && IsBetweenEmpty(b, tf, tr, kf, kr)) add(checkSquare);
        break;
    case FT_ROOK:
        if (onLine && IsBetweenEmpty(b, tf, tr, kf, kr)) add(checkSquare);
        break;
    case FT_QUEEN:
        if ((onLine || onDiagonal) && IsBetweenEmpty(b, tf, tr, kf, kr)) add(checkSquare);
        break;
    case FT_KNIGHT:
        if (AbsInt(df) * AbsInt(dr) == 2) add(to);
        break;
    default: break;
    }

    // Discovered check through the vacated from-square.
    const int ff = SquareFile(from), fr = SquareRank(from);
    const int fdf = ff - kf, fdr = fr - kr;
    if ((fdf == 0 && fdr == 0) || !AreOnOneLine(ff, fr, kf, kr)) return (i8)result;
    const bool straight = fdf == 0 || fdr == 0;
    if (!CanBlackMoveOpenLineToKing(b, straight, ff, fr, tf, tr, kf, kr, movedCode)) return (i8)result;
    const int s = FirstSquareFrom(b, kf, kr, Sign(fdf), Sign(fdr));
    if (s >= 0 && s != checkSquare && (straight ? IsBlackLineSlider(b.Fields[s]) : IsBlackDiagonalSlider(b.Fields[s]))) add(s);
    return (i8)result;
}

// The draw tests after a Black move have something to look at: an ending noticed before, a capture by Black,
// or White's promotion to a minor figure just before. Otherwise the tests only bring the global-register
// coverage up to date after a Black promotion.
inline bool AreDrawTestsDueAfterBlackMove(const TChessboard& b, bool blackCaptured)
{
    // The board's own flags first: the parent's last move is read only when they leave the question open.
    if ((b.PositionFlags & (PF_LIGHT_MATERIAL_ENDING | PF_WRONG_BISHOP_ENDING)) != 0 || blackCaptured) return true;
    if (!b.Parent) return false;
    const u8 promoted = b.Parent->LastMove.PromotionType();
    return promoted == FT_BISHOP || promoted == FT_KNIGHT;
}

// The single-queen-mate hook after a Black move has something to look at: deep in the first pass, White's lone
// queen without rook or pawn, and a change of material just now, by this Black capture or by White's move before
// it (a capture or a promotion).
inline bool IsSingleQueenMateHookDue(const TChessboard& b, bool blackCaptured)
{
    if (b.PliesLeft < 10 || b.Pass != 1 || b.WhiteQueens != 1 || b.WhiteRooks + b.WhitePawns != 0) return false;
    if (blackCaptured) return true;
    const TChessboard* parent = b.Parent;
    return parent && (parent->LastMove.PromotionType() != 0 || (parent->Parent && parent->Parent->Fields[parent->LastMove.To] != EMPTY));
}

// The draw test after a Black king move has something to look at: a bare black king against king and one pawn,
// with or without bishops. Otherwise it answers 1 at once.
inline bool IsDrawTestDueAfterBlackKingMove(const TChessboard& b)
{
    return (b.NodeFlags & NF_BLACK_KING_ALONE) && b.WhitePawns == 1 && b.WhiteKnights + b.WhiteRooks + b.WhiteQueens == 0;
}

// A corner square: on an edge file and an edge rank.
constexpr bool IsCornerSquare(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

} // namespace MakeMoveCommon
