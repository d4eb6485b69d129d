#include "search/kingwalks/BlackKingFences.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/RelaxationPositionTests.h"
#include "search/boardfacts/BlackPawnTargets.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/BlackKingFlights.h"

namespace {

bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

bool ShareLine(int fa, int ra, int fb, int rb)
{
    const int df = fb - fa, dr = rb - ra;
    return (df != 0 || dr != 0) && (df == 0 || dr == 0 || df == dr || df == -dr);
}

bool IsOpenBetween(const TChessboard& b, int fa, int ra, int fb, int rb)
{
    const int sf = Sign(fb - fa), sr = Sign(rb - ra);
    for (int f = fa + sf, r = ra + sr; f != fb || r != rb; f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// The unit on (uf, ur) closes the black king's neighbouring file or rank from two lines away.
bool UnitFences(const TChessboard& b, int sq)
{
    const int uf = SquareFile(sq), ur = SquareRank(sq), kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (std::abs(uf - kf) == 2 && (ur == kr || IsOpenBetween(b, uf, ur, uf, kr))) return true;
    if (std::abs(ur - kr) == 2 && (uf == kf || IsOpenBetween(b, uf, ur, kf, ur))) return true;
    return false;
}

bool IsEdgeLine(int line) { return line == 0 || line == 7; }
bool IsCorner(int f, int r) { return IsEdgeLine(f) && IsEdgeLine(r); }

int Material(u8 queens, u8 rooks, u8 bishops, u8 knights, u8 pawns) { return 9 * queens + 5 * rooks + 3 * (bishops + knights) + pawns; }

// The approach of the unit on q to the square n next to the black king (or to the checker there).
// 0: n is no approach square; 1: it is, without support; 2: supported.
int ApproachTest(const TChessboard& b, int q, int n)
{
    const int qf = SquareFile(q), qr = SquareRank(q), nf = SquareFile(n), nr = SquareRank(n);
    if (IsWhiteFigure(b.Fields[n])) return 0;
    if (!ShareLine(qf, qr, nf, nr) || !IsOpenBetween(b, qf, qr, nf, nr)) return 0;
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    if (ShareLine(qf, qr, kf, kr)) {
        const bool staysOnLine = ShareLine(kf, kr, nf, nr) && Sign(nf - kf) == Sign(qf - kf) && Sign(nr - kr) == Sign(qr - kr) &&
                                 (nf - kf) * (qr - kr) == (nr - kr) * (qf - kf);
        if (!staysOnLine && b.IsPinnedToWhiteKing(qf, qr)) return 0;
    }
    // The unit comes off a copy rather than off the board and back with PutFigure: put back, a tracked
    // white figure that was the first of two would return as the second, and the board would not be left
    // as it was found. One removal serves both tests: Black's attackers do not depend on White's counters.
    TChessboard lifted = b;
    RemoveFigure(lifted, q);
    u8 out = 0;
    if (lifted.FindBlackAttackerOfFieldExceptKing(nf, nr, &out)) return 0;
    return lifted.FindWhiteAttackerOfField(nf, nr, &out) ? 2 : 1;
}

} // namespace

bool IsWhiteQueenOrRookFencingBlackKing(const TChessboard& b)
{
    if (b.FigureFieldsValid) {
        if (b.WhiteQueens > 0 && b.WhiteQueenField >= 0 && b.WhiteQueenField < 64 && UnitFences(b, b.WhiteQueenField)) return true;
        for (int i = 0; i < 2 && i < b.WhiteRooks; ++i)
            if (b.WhiteRookFields[i] >= 0 && b.WhiteRookFields[i] < 64 && UnitFences(b, b.WhiteRookFields[i])) return true;
        return false;
    }
    for (u8 code : {(u8)WQUEEN, (u8)WROOK})
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == code && UnitFences(b, sq)) return true;
    return false;
}

bool TestWhiteFiguresAroundBlackKing(const TChessboard& b, int q)
{
    if (q < 0 || q > 63) return false;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (b.WhiteKingChecker < 0) {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((df == 0 && dr == 0) || !OnBoard(kf + df, kr + dr)) continue;
                if (ApproachTest(b, q, MakeSquare(kf + df, kr + dr)) == 2) return true;
            }
        return false;
    }
    const int c = b.WhiteKingChecker;
    if (c > 63) return false;
    if (KingDistance(SquareFile(c), SquareRank(c), kf, kr) != 1) return false;
    return ApproachTest(b, q, c) == 2;
}

bool CanAssertBlackKingSurrounded(TChessboard& b)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const bool edgeBitsClear = (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) == 0;
    if ((b.Heur & SH_KEYWHITEFIGURE) && edgeBitsClear && b.PlyStack) {
        const int key = b.PlyStack->SearchState.Data.KeyWhiteFigureField;
        if (key < 64 && b.Fields[key] == WROOK) {
            if (SquareFile(key) == kf && IsEdgeLine(kf)) return false;
            if (SquareRank(key) == kr && IsEdgeLine(kr)) return false;
        }
    }
    bool support = b.WhiteQueens > 0 && b.WhiteBishops + b.WhiteKnights > 0;
    if (b.BlackRooks == 1 && b.BlackQueens + b.BlackBishops + b.BlackKnights == 0) {
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == BROOK && KingDistance(SquareFile(sq), SquareRank(sq), kf, kr) == 1) support = false;
    }
    if ((b.NodeFlags & 0x2) && !support) return false;
    const int officers = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights;
    if (officers < 3) {
        if (!support) return false;
        if (edgeBitsClear) {
            bool inner = false;
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int f = kf + df, r = kr + dr;
                    if ((df || dr) && f >= 1 && f <= 6 && r >= 1 && r <= 6 && !IsBlackFigure(b.Fields[MakeSquare(f, r)])) inner = true;
                }
            if (!inner) return false;
        }
        const int wf = b.WhiteKingFile, wr = b.WhiteKingRank;
        if (edgeBitsClear && b.BlackQueens > 0 && KingDistance(wf, wr, kf, kr) == 2) {
            const int sum = std::abs(wf - kf) + std::abs(wr - kr);
            const bool corner = IsCorner(kf, kr);
            const bool onEdge = IsEdgeLine(kf) || IsEdgeLine(kr);
            if ((corner || sum <= 3) && onEdge) {
                bool facing = corner;
                if (!facing) {
                    if (kf == 0) facing = wf == 2;
                    else if (kf == 7) facing = wf == 5;
                    else if (kr == 0) facing = wr == 2;
                    else facing = wr == 5;
                }
                if (facing && (corner || sum < 4)) return false;
            }
        }
    }
    if (b.WhiteQueens + b.WhiteRooks >= 2 &&
        Material(b.BlackQueens, b.BlackRooks, b.BlackBishops, b.BlackKnights, b.BlackPawns) <
            Material(b.WhiteQueens, b.WhiteRooks, b.WhiteBishops, b.WhiteKnights, b.WhitePawns))
        return false;
    if (IsCorner(kf, kr) && officers >= 4 && TestWhiteRookAndQueenSquares(b)) return false;
    return CountBlackKingFreeFieldsAround(b, kf, kr) < 3;
}

u8 FindExposedFieldOnWhiteSliderLines(const TChessboard& b, int s, const TFieldList<23>* ignored, const TFieldList<23>& excluded)
{
    if (s < 0 || s > 63) return NoSquare;
    const u8 code = b.Fields[s];
    struct TDir { int df, dr; bool straight; };
    static constexpr TDir dirs[8] = {{-1, 0, true},  {0, -1, true},  {0, 1, true},   {1, 0, true},
                                     {-1, -1, false}, {-1, 1, false}, {1, -1, false}, {1, 1, false}};
    for (const TDir& d : dirs) {
        if (d.straight ? !(code & FT_ROOK) : !(code & FT_BISHOP)) continue;
        for (int f = SquareFile(s) + d.df, r = SquareRank(s) + d.dr; OnBoard(f, r); f += d.df, r += d.dr) {
            const int sq = MakeSquare(f, r);
            const u8 here = b.Fields[sq];
            if (IsBlackFigure(here)) break;
            if (!excluded.Contains((u8)sq) && !IsFieldAttackedByFreeWhitePawn(b, f, r)) {
                bool backed;
                if (!ignored) {
                    u8 out = 0;
                    backed = FindWhiteAttackerOfFieldExceptKingMarkPinned(b, f, r, &out);
                } else {
                    u8 list[16];
                    const u8 count = ListWhiteFiguresAttackingFieldExceptKingMarkPinned(b, f, r, list);
                    int left = count;
                    for (int i = 0; i < count; ++i)
                        if (ignored->Contains(list[i] & 63)) --left;
                    backed = left > 0;
                }
                if (!backed) return (u8)sq;
                u8 takers[16];
                const u8 n = ListBlackFiguresAttackingFieldLegal(b, f, r, takers);
                if (n >= 2 || (n == 1 && (takers[0] & 63) != s)) return (u8)sq;
            }
            if (IsWhiteFigure(here)) break;
        }
    }
    return NoSquare;
}

u8 FindFieldNextToBlackKingBlocker(const TChessboard& b)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    {
        // Both kings are lifted for the count, on a copy: the white king here, the black king by the count
        // itself, which always judges the fields around the black king with that king off the board.
        TChessboard bare = b;
        bare.Fields[b.WhiteKingSquare()] = EMPTY;
        if (CountBlackKingFreeFieldsAround(bare, kf, kr) > 0) return NoSquare;
    }
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int bf = kf + df, br = kr + dr;
            if ((!df && !dr) || !OnBoard(bf, br)) continue;
            const int sq = MakeSquare(bf, br);
            const u8 code = b.Fields[sq];
            if (!IsBlackFigure(code) || code == BKING) continue;
            u8 out = 0;
            if (b.FindBlackAttackerOfFieldExceptKing(bf, br, &out)) {
                // No black pawn stands on the first rank; the test keeps the field below it on the board.
                if (code != BPAWN || br == 0) continue;
                // The pawn passes only when the marking search finds no black unit but the king that takes on
                // its field, a pinned one included, as the same words are read for the queen's support fields
                // (HasNeighbourFieldHeldByQueenAndSupport). The unpinned defender just found is among them, so a
                // defended blocker is always passed over here.
                u8 marked = 0;
                if (FindBlackAttackerOfFieldExceptKingMarkPinned(b, bf, br, &marked)) continue;
                if (b.Fields[sq - 8] == EMPTY) continue;
                if ((bf > 0 && IsWhiteFigure(b.Fields[sq - 9])) || (bf < 7 && IsWhiteFigure(b.Fields[sq - 7]))) continue;
            }
            u8 list[16];
            if (ListWhiteFiguresAttackingFieldExceptKingWithXRayMarkPinned(b, bf, br, list) != 1) continue;
            for (int ef = -1; ef <= 1; ++ef)
                for (int er = -1; er <= 1; ++er) {
                    const int f = bf + ef, r = br + er;
                    if ((!ef && !er) || !OnBoard(f, r)) continue;
                    if (IsWhiteFigure(b.Fields[MakeSquare(f, r)]) || b.IsFieldAttackedByBlack(f, r)) continue;
                    return (u8)MakeSquare(f, r);
                }
        }
    return NoSquare;
}
