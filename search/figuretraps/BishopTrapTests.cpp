#include "search/figuretraps/BishopTrapTests.h"

#include <algorithm>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/ChessCoreHooks.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/kingwalks/WhiteKingProbes.h"

namespace {

bool IsEmptyBetween(const TChessboard& b, int f1, int r1, int f2, int r2)
{
    const int df = Sign(f2 - f1), dr = Sign(r2 - r1);
    for (int f = f1 + df, r = r1 + dr; f != f2 || r != r2; f += df, r += dr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// Whether a capture field of a black pawn on (f, r) holds a white figure.
bool PawnCaptureFieldHoldsWhite(const TChessboard& b, int f, int r)
{
    if (r == 0) return false;
    return (f > 0 && IsWhiteFigure(b.Fields[MakeSquare(f - 1, r - 1)])) || (f < 7 && IsWhiteFigure(b.Fields[MakeSquare(f + 1, r - 1)]));
}

bool PawnFrontOccupied(const TChessboard& b, int f, int r) { return r > 0 && b.Fields[MakeSquare(f, r - 1)] != EMPTY; }

// White mates at once: in one with one ply left, in two with two or three, in two with more (on a copy
// set to three plies). The copy is a board of its own with the same parent chain: the ply stack's slot of
// the board's own ply is where the board under test may stand, and a copy written there would overwrite it.
bool WhiteMatesSoon(TChessboard& b)
{
    if (b.PliesLeft < 1) return false;
    if (b.PliesLeft == 1) return b.HasWhiteMateInOne();
    if (b.PliesLeft <= 3) return CoreHook::HasWhiteMateInTwo(b);
    TChessboard copy = b;
    copy.PliesLeft = 3;
    return CoreHook::HasWhiteMateInTwo(copy);
}

} // namespace

bool WouldCaptureOnFieldCheckBlackKing(const TChessboard& b, int ff, int fr, int wf, int wr)
{
    const u8 w = b.Fields[MakeSquare(wf, wr)];
    if (!IsWhiteFigure(w)) return false;
    const u8 type = FigureType(w);
    const bool diagonal = (type & FT_BISHOP) != 0;
    if (!diagonal && !(type & FT_ROOK)) return false;
    const u8 onF = b.Fields[MakeSquare(ff, fr)];
    if (diagonal ? (onF == BBISHOP || onF == BQUEEN) : (onF == BROOK || onF == BQUEEN)) return false;
    const int df = ff - wf, dr = fr - wr;
    if (df == 0 && dr == 0) return false;
    const bool sharesLine = diagonal ? std::abs(df) == std::abs(dr) : (df == 0 || dr == 0);
    if (!sharesLine || !IsEmptyBetween(b, wf, wr, ff, fr)) return false;
    if (onF == BPAWN) {
        const bool captureWhite = PawnCaptureFieldHoldsWhite(b, ff, fr);
        if (diagonal) {
            if (fr == wr + 1 || (PawnFrontOccupied(b, ff, fr) && !captureWhite)) return false;
        } else if (dr == 0) {
            if (PawnFrontOccupied(b, ff, fr) && !captureWhite) return false;
        } else if (!captureWhite) {
            return false;
        }
    }
    const int sf = Sign(df), sr = Sign(dr);
    for (int f = ff + sf, r = fr + sr; IsOnBoard(f, r); f += sf, r += sr) {
        const u8 code = b.Fields[MakeSquare(f, r)];
        if (code != EMPTY) return code == BKING;
    }
    return false;
}

bool CanWhiteFigureCloseLine(const TChessboard& b, int wf, int wr, int tf, int tr)
{
    const u8 w = b.Fields[MakeSquare(wf, wr)];
    int flanks[2][2];
    if (w == WBISHOP) {
        const int sx = Sign(tf - wf), sy = Sign(tr - wr);
        flanks[0][0] = wf - sx, flanks[0][1] = wr + sy;
        flanks[1][0] = wf + sx, flanks[1][1] = wr - sy;
    } else if (w == WROOK) {
        if (wf == tf) {
            flanks[0][0] = wf - 1, flanks[0][1] = wr;
            flanks[1][0] = wf + 1, flanks[1][1] = wr;
        } else if (wr == tr) {
            flanks[0][0] = wf, flanks[0][1] = wr - 1;
            flanks[1][0] = wf, flanks[1][1] = wr + 1;
        } else {
            return false;
        }
    } else {
        return false;
    }
    for (const auto& flank : flanks) {
        const int f = flank[0], r = flank[1];
        if (!IsOnBoard(f, r)) continue;
        const u8 code = b.Fields[MakeSquare(f, r)];
        if (IsWhiteFigure(code)) continue;
        if (code == EMPTY || !b.IsFieldAttackedByBlack(f, r) || WouldCaptureOnFieldCheckBlackKing(b, f, r, wf, wr)) return false;
    }
    return true;
}

bool IsFieldSafeForBlackFigure(const TChessboard& b, int x, int y, const TFieldList<23>& reached, TFieldList<23>& attackers,
                               const TFieldList<64>& held)
{
    u8 list[17];
    const u8 defenders = ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, x, y, list);
    if (defenders >= 2) {
        int free = 0;
        for (int i = 0; i < defenders; ++i) {
            const u8 f = list[i] & 63;
            if (!reached.Contains(f) && !held.Contains(f)) ++free;
        }
        if (free > 1) return true;
    }
    const u8 n = b.ListWhiteFiguresAttackingField(x, y, list);
    for (int i = 0; i < n; ++i) {
        const u8 f = list[i] & 63;
        if (b.Fields[f] == WKING) continue;
        if (!reached.Contains(f) || CanWhiteFigureCloseLine(b, SquareFile(f), SquareRank(f), x, y)) {
            attackers.AddUnique(f);
            return false;
        }
    }
    return true;
}

namespace {

// The line figure from `s` (`figure`, a black bishop or rook) tried on `field`: whether the field is one
// it can still go to.
bool IsUsableLandingField(TChessboard& b, int s, int field, TFigureCode figure, TFieldList<23>& a)
{
    const int f = SquareFile(field), r = SquareRank(field);
    // The bishop tried on the field, on a copy of the board.
    TChessboard t = b;
    AttackScan::LiftFigure(t, s);
    if (IsWhiteFigure(t.Fields[field])) AttackScan::LiftFigure(t, field);
    t.PutFigure(field, figure);
    if (KingDistance(t.WhiteKingSquare(), field) <= 1) StepWhiteKingAwayFromField(t, f, r);
    if ((t.Heur & SH_DONTLETFIGUREUNBLOCK) && std::find(t.DontLetFigureUnblock, t.DontLetFigureUnblock + 8, (u8)s) != t.DontLetFigureUnblock + 8) {
        t.Heur &= ~(u32)SH_DONTLETFIGUREUNBLOCK;
        t.HeurParams = ComputeHeurParams(t);
    }
    if (!IsFieldAttackedByWhite(t, t.BlackKingFile, t.BlackKingRank)) {
        u8 list[17];
        const u8 n = ListBlackFiguresAttackingFieldMarkPinned(t, t.WhiteKingFile, t.WhiteKingRank, list);
        if (n > 0 && !StepWhiteKingOffField(t, t.WhiteKingFile, t.WhiteKingRank)) t.WhiteKingChecker = (i8)(n == 1 ? (list[0] & 63) : 64);
        // The rules below (the winning capture, the rook behind the pawn) apply only when White has no mate
        // here: with a mate the field goes on the list as any other.
        if (WhiteMatesSoon(t)) return true;
    }
    // A winning White capture that the bishop guards against from its own field but not from this one.
    // The pass is made on a copy of its own (same parent chain), not in a slot of the ply stack: the slot of
    // the copy's ply may hold the board the caller is testing.
    TChessboard w = t;
    const bool pass = !w.IsWhiteToMove() && w.BlackKingChecker < 0 && w.MakeBlackPassMoveInPlace();
    if ((w.IsWhiteToMove() || pass) && FindWinningWhiteCapture(w)) {
        const TMove capture = w.PlyStack->SearchState.Data.FoundWhiteMove;
        if (capture.To != field && CanFigureReachField(b, capture.To, s) && !CanFigureReachField(t, capture.To, field)) {
            a.AddUnique(capture.From);
            return false;
        }
    }
    // A white rook or queen below the pawn under the field could take the bishop's place there with a mate.
    if (r > 1 && b.Fields[MakeSquare(f, r - 1)] == WPAWN) {
        int y = r - 2;
        while (y >= 0 && b.Fields[MakeSquare(f, y)] == EMPTY) --y;
        const int heavyField = y >= 0 ? MakeSquare(f, y) : -1;
        const u8 heavy = heavyField >= 0 ? b.Fields[heavyField] : (u8)EMPTY;
        if (heavy == WROOK || heavy == WQUEEN) {
            TChessboard u = b;
            AttackScan::LiftFigure(u, heavyField);
            if (IsWhiteFigure(u.Fields[field])) AttackScan::LiftFigure(u, field);
            u.PutFigure(field, (TFigureCode)heavy);
            AttackScan::LiftFigure(u, s);
            AttackScan::LiftFigure(u, MakeSquare(f, r - 1));
            if (!u.IsFieldAttackedByBlackExceptKing(u.WhiteKingFile, u.WhiteKingRank) && !IsFieldAttackedByWhite(u, u.BlackKingFile, u.BlackKingRank) &&
                DoAllBlackRepliesAllowMate(u))
                return false;
        }
    }
    return true;
}

} // namespace

namespace {

// The walk of the line figure on `s` along `lines`, shared by the bishop and the rook test.
bool IsLineFigureHeldOnBoard(TChessboard& b, int s, TFigureCode figure, const int (&lines)[4][2], TFieldList<23>& x, TFieldList<23>& a,
                             TFieldList<23>& c, const TFieldList<23>* passed, const TFieldList<64>& held)
{
    if (WhiteMatesSoon(b)) return false;
    x.AddUnique((u8)s);
    const int sf = SquareFile(s), sr = SquareRank(s);
    for (const auto& line : lines)
        for (int f = sf + line[0], r = sr + line[1]; IsOnBoard(f, r); f += line[0], r += line[1]) {
            const int field = MakeSquare(f, r);
            const u8 code = b.Fields[field];
            if (IsBlackFigure(code)) break;
            // A field of the caller's pass-over list is crossed untested. When it holds a white figure the walk
            // still ends there: the figure cannot pass it, and walking on would list fields it cannot reach,
            // so that a figure held in place would be taken for a free one.
            if (passed && passed->Contains((u8)field)) {
                if (IsWhiteFigure(code)) break;
                continue;
            }
            if (IsFieldSafeForBlackFigure(b, f, r, a, c, held) && IsUsableLandingField(b, s, field, figure, a)) {
                x.AddUnique((u8)field);
                if (x.Count > 2) return false;
            }
            if (IsWhiteFigure(code)) break;
        }
    return true;
}

} // namespace

bool IsBlackBishopHeldOnBoard(TChessboard& b, int s, TFieldList<23>& x, TFieldList<23>& a, TFieldList<23>& c, const TFieldList<23>& d,
                              const TFieldList<64>& held)
{
    static constexpr int Diagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    return IsLineFigureHeldOnBoard(b, s, BBISHOP, Diagonals, x, a, c, &d, held);
}

bool IsBlackRookHeldOnBoard(TChessboard& b, int s, TFieldList<23>& x, TFieldList<23>& a, TFieldList<23>& c, const TFieldList<64>& held)
{
    static constexpr int Lines[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    return IsLineFigureHeldOnBoard(b, s, BROOK, Lines, x, a, c, nullptr, held);
}
