// White figures beside the white king that a black reply wins because a pin freezes them.
#include "search/boardmeasures/PinnedWhiteFigures.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

bool OnBoard(int f, int r) { return f >= 0 && f <= 7 && r >= 0 && r <= 7; }
int Sign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// a and c share a rank, file or diagonal (a != c) with every square strictly between them empty.
bool IsOpenLine(const TChessboard& b, int a, int c)
{
    const int df = SquareFile(c) - SquareFile(a), dr = SquareRank(c) - SquareRank(a);
    // Rejects equal squares and pairs that share no line. Without this the walk below could step
    // past its target and never meet the end condition.
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && AbsInt(df) != AbsInt(dr))) return false;
    const int sf = Sign(df), sr = Sign(dr);
    for (int f = SquareFile(a) + sf, r = SquareRank(a) + sr; f != SquareFile(c) || r != SquareRank(c); f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// The product is 2 only for distances 1 and 2: a 1 by 1 offset gives 1, and a 0 by 2 offset gives
// 0.
bool IsKnightJump(int a, int c) { return AbsInt(SquareFile(a) - SquareFile(c)) * AbsInt(SquareRank(a) - SquareRank(c)) == 2; }

// A pawn beside the king that can still step counts as movable; any other figure is frozen when a
// pin to the white king keeps it from moving along the pin line.
bool IsFrozenBesideKing(const TChessboard& b, int q)
{
    const int qf = SquareFile(q), qr = SquareRank(q), kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    if (b.Fields[q] == WPAWN) {
        // A pin on the king's own file cannot stop a step along that file, so an empty field ahead
        // is enough.
        if (qf == kf && qr < 7 && b.Fields[q + 8] == EMPTY) return false;
        // A pawn diagonally in front of the king may still capture along the pin's diagonal: king
        // e1, pawn d2, black figure c3. With the king on the b-file the pawn stands on the a-file,
        // where no field lies beyond it for a pinning figure. The next line mirrors this for the
        // other side.
        if (kf != 0 && qf == kf - 1 && qr == kr + 1 && (kf == 1 || (qr < 7 && qf > 0 && IsBlackFigure(b.Fields[q + 7])))) return false;
        if (kf != 7 && qf == kf + 1 && qr == kr + 1 && (kf == 6 || (qr < 7 && qf < 7 && IsBlackFigure(b.Fields[q + 9])))) return false;
    }
    return b.IsWhiteFigureFrozenByPin(qf, qr);
}

bool MayMove(const TChessboard& b, int q, int t) { return !IsPinnedForCapture(b, true, q, t); }

bool PawnCanDefend(const TChessboard& b, int q, int t)
{
    const int qf = SquareFile(q), qr = SquareRank(q), tf = SquareFile(t), tr = SquareRank(t);
    // Ranks count from 0. A pawn starts on rank index 1 at the lowest, reaches index 2 with one
    // move and then defends index 3, so no lower target can be defended by an ordinary pawn move.
    if (tr >= 3) {
        const int dfile = tf - qf, drank = tr - qr;
        // Two files and two ranks away, only a capture towards the target helps: a pawn on c2
        // takes on d3 and then defends e4.
        if (AbsInt(dfile) == 2 && drank == 2) {
            const int s = MakeSquare(qf + Sign(dfile), qr + 1);
            if (IsBlackFigure(b.Fields[s]) && MayMove(b, q, s)) return true;
        }
        // One file aside, a quiet step is enough: d2-d3 defends e4. The next test is the double
        // step, d2-d4 defending e5, which needs both fields ahead empty.
        if (AbsInt(dfile) == 1 && drank == 2 && b.Fields[q + 8] == EMPTY && MayMove(b, q, q + 8)) return true;
        if (AbsInt(dfile) == 1 && drank == 3 && qr == 1 && b.Fields[q + 8] == EMPTY && b.Fields[q + 16] == EMPTY && MayMove(b, q, q + 16))
            return true;
        // On the target's own file the pawn must capture to either side: from e2 it takes on d3 or
        // f3 and then defends e4.
        if (dfile == 0 && drank == 2)
            for (int side : {-1, 1}) {
                if (!OnBoard(qf + side, qr + 1)) continue;
                const int s = MakeSquare(qf + side, qr + 1);
                if (IsBlackFigure(b.Fields[s]) && MayMove(b, q, s)) return true;
            }
    }
    // A pawn on the seventh rank can promote straight ahead on an empty field or by a capture to
    // either side. The new figure then has to bear on the target from the promotion field,
    // whatever the target's rank.
    if (qr == 6)
        for (int side : {-1, 0, 1}) {
            if (!OnBoard(qf + side, 7)) continue;
            const int s = MakeSquare(qf + side, 7);
            const bool ok = side == 0 ? b.Fields[s] == EMPTY : IsBlackFigure(b.Fields[s]);
            if (ok && MayMove(b, q, s) && IsLineOrKnightPathClear(b.Fields, qf, qr, SquareFile(s), 7, tf, tr)) return true;
        }
    return false;
}

// The slider on q reaches a square (before the first white figure, up to the first black one) from
// which it defends t, along the given directions. A bishop (no straight directions) defends t only from a
// square on a diagonal with t; a queen from any open rank, file or diagonal.
bool SliderCanDefend(const TChessboard& b, int q, int t, bool diagonal, bool straight)
{
    const auto defendsFrom = [&](int s) {
        if (!straight && AbsInt(SquareFile(s) - SquareFile(t)) != AbsInt(SquareRank(s) - SquareRank(t))) return false;
        // The slider still stands on q during this test, so a line from s to t that runs through q
        // counts as closed.
        return IsOpenLine(b, s, t);
    };
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            // Directions with both steps non-zero are diagonal. A bishop skips the straight ones,
            // while the queen's call allows both kinds.
            if ((df != 0 && dr != 0) ? !diagonal : !straight) continue;
            for (int f = SquareFile(q) + df, r = SquareRank(q) + dr; OnBoard(f, r); f += df, r += dr) {
                const int s = MakeSquare(f, r);
                if (IsWhiteFigure(b.Fields[s])) break;
                // Tested before the stop at an occupied field, so that capturing the first black
                // figure on the ray also counts as a way to defend.
                if (MayMove(b, q, s) && defendsFrom(s)) return true;
                if (b.Fields[s] != EMPTY) break;
            }
        }
    return false;
}

bool RookCanDefend(const TChessboard& b, int q, int t)
{
    const int qf = SquareFile(q), qr = SquareRank(q), tf = SquareFile(t), tr = SquareRank(t);
    // Already on the target's line, the rook gains a defence only by capturing the single figure
    // in between: rook a1, target e1, black knight c1. With nothing between it defends already and
    // the answer is false; with two figures between, one capture does not open the line.
    if (qf == tf || qr == tr) {
        int between = -1, count = 0;
        const int sf = Sign(tf - qf), sr = Sign(tr - qr);
        for (int f = qf + sf, r = qr + sr; f != tf || r != tr; f += sf, r += sr)
            if (b.Fields[MakeSquare(f, r)] != EMPTY) between = MakeSquare(f, r), ++count;
        return count == 1 && IsBlackFigure(b.Fields[between]) && MayMove(b, q, between);
    }
    // Off the target's lines, exactly two fields share a line with both squares: for rook a1 and
    // target e4 they are e1 and a4. A black figure on such a corner may be captured, but both legs
    // must be open.
    for (const int corner : {MakeSquare(tf, qr), MakeSquare(qf, tr)}) {
        if (IsWhiteFigure(b.Fields[corner])) continue;
        if (IsOpenLine(b, q, corner) && IsOpenLine(b, corner, t) && MayMove(b, q, corner)) return true;
    }
    return false;
}

// The first figure beyond q on the line from t through q.
u8 FigureBeyond(const TChessboard& b, int t, int q)
{
    // The direction is meaningful only when t and q share a line. The caller makes sure of that
    // with IsOpenLine before it asks.
    const int sf = Sign(SquareFile(q) - SquareFile(t)), sr = Sign(SquareRank(q) - SquareRank(t));
    for (int f = SquareFile(q) + sf, r = SquareRank(q) + sr; OnBoard(f, r); f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return b.Fields[MakeSquare(f, r)];
    return EMPTY;
}

// Looks for a discovered defence: q stands on an open line to t, a white slider of the right kind
// stands behind it, and q can leave that line. A queen is excluded because on an open line she
// already defends t herself.
bool CanUncoverDefender(const TChessboard& b, int q, int t)
{
    const u8 code = b.Fields[q];
    if (code == WQUEEN || !IsOpenLine(b, q, t)) return false;
    const bool straight = SquareFile(q) == SquareFile(t) || SquareRank(q) == SquareRank(t);
    const u8 beyond = FigureBeyond(b, t, q);
    TMove moves[MaxMovesPerPosition];
    if (straight) {
        // The counters give a cheap exit, but the figure directly behind q decides: a rook or
        // queen for a file or rank, a bishop or queen for a diagonal.
        if (b.WhiteRooks + b.WhiteQueens == 0 || (beyond != WROOK && beyond != WQUEEN)) return false;
        if (code == WPAWN || code == WKNIGHT) {
            const int n = b.GenerateWhiteFigureMoves(q, moves);
            for (int i = 0; i < n; ++i) {
                const int s = moves[i].To;
                // A move along the shared line leaves it blocked. A pawn stepping forward on the
                // target's file therefore does not uncover anything, while a capture to the side
                // does.
                const bool leaves = SquareFile(q) == SquareFile(t) ? SquareFile(s) != SquareFile(q) : SquareRank(s) != SquareRank(q);
                if (leaves && MayMove(b, q, s)) return true;
            }
        } else if (code == WBISHOP) {
            // Any diagonal step leaves a rank or file, and a longer bishop move must first pass
            // the neighbouring field, so the four neighbours are enough. The rook on a diagonal
            // line is treated the same way below.
            for (int df : {-1, 1})
                for (int dr : {-1, 1}) {
                    const int f = SquareFile(q) + df, r = SquareRank(q) + dr;
                    if (OnBoard(f, r) && !IsWhiteFigure(b.Fields[MakeSquare(f, r)]) && MayMove(b, q, MakeSquare(f, r))) return true;
                }
        }
        return false;
    }
    if (b.WhiteBishops + b.WhiteQueens == 0 || (beyond != WBISHOP && beyond != WQUEEN)) return false;
    if (code == WPAWN || code == WKNIGHT) {
        const int n = b.GenerateWhiteFigureMoves(q, moves);
        // A destination strictly between q and t would still block the diagonal, so such moves are
        // passed over.
        for (int i = 0; i < n; ++i)
            if (!IsFieldBetweenFields(moves[i].To, q, t) && MayMove(b, q, moves[i].To)) return true;
    } else if (code == WROOK) {
        for (const auto& d : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
            const int f = SquareFile(q) + d.first, r = SquareRank(q) + d.second;
            if (OnBoard(f, r) && !IsWhiteFigure(b.Fields[MakeSquare(f, r)]) && MayMove(b, q, MakeSquare(f, r))) return true;
        }
    }
    return false;
}

bool FigureCanDefend(const TChessboard& b, int q, int t)
{
    switch (b.Fields[q]) {
    case WPAWN:
        if (PawnCanDefend(b, q, t)) return true;
        break;
    case WKNIGHT: {
        static constexpr int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (const auto& j : jumps) {
            const int f = SquareFile(q) + j[0], r = SquareRank(q) + j[1];
            if (!OnBoard(f, r)) continue;
            const int s = MakeSquare(f, r);
            if (!IsWhiteFigure(b.Fields[s]) && IsKnightJump(s, t) && MayMove(b, q, s)) return true;
        }
        break;
    }
    case WBISHOP:
        if (SliderCanDefend(b, q, t, true, false)) return true;
        break;
    case WROOK:
        if (RookCanDefend(b, q, t)) return true;
        break;
    case WQUEEN: return SliderCanDefend(b, q, t, true, true);
    default: return false;
    }
    // Reached when a pawn, knight, bishop or rook cannot defend t by its own move. It may still do
    // so by stepping aside for a slider behind it.
    return CanUncoverDefender(b, q, t);
}

// Goes through the eight fields around the white king and keeps the highest value among figures
// that pass every test. Each `continue` stands for one way in which the figure is not lost.
int RateLostFigures(TChessboard& c, bool variant)
{
    const int m = c.LastMove.To;
    if (m >= 64 || !IsBlackFigure(c.Fields[m]) || c.WhiteKingFile < 0) return 0;
    const int kf = c.WhiteKingFile, kr = c.WhiteKingRank, wk = c.WhiteKingSquare();
    int v = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int f = kf + df, r = kr + dr;
            if (!OnBoard(f, r)) continue;
            const int s = MakeSquare(f, r);
            const u8 code = c.Fields[s];
            if (!IsWhiteFigure(code) || code == WKING) continue;
            const int value = FigureValueByType[FigureType(code)];
            // Figures that cannot raise the result are dropped before the costlier tests. An equal
            // value does not replace the one found.
            if (value <= v || !IsFrozenBesideKing(c, s)) continue;
            if (!CanFigureReachField(c, s, m)) continue;
            u8 any = 0;
            if (c.FindWhiteAttackerOfFieldExceptKing(f, r, &any)) continue;
            u8 list[32];
            const int n = c.ListBlackFiguresAttackingField(f, r, list);
            // The king stands next to the figure and so guards it. A lone attacker could be
            // retaken by him, hence the demand for a second one.
            if (n < 2) continue;
            // The moved figure must survive: it may not be attacked by a white unit other than the
            // king, nor stand undefended beside the king.
            if (c.FindWhiteAttackerOfFieldExceptKing(SquareFile(m), SquareRank(m), &any)) continue;
            if (KingDistance(m, wk) <= 1 && !FindBlackAttackerOfFieldMarkPinned(c, SquareFile(m), SquareRank(m), &any)) continue;
            if (variant) {
                bool fits = false;
                for (int i = 0; i < n && !fits; ++i) {
                    if (list[i] >= 64) continue;
                    const u8 a = c.Fields[list[i]];
                    // A queen always fits. The bit 4 test applies when the figure stands on a file
                    // next to the king's, the bit 8 test when it stands on the king's own file.
                    fits = a == BQUEEN || (AbsInt(f - kf) == 1 && (a & 4) && a != BKING && a != BPAWN) || (f == kf && (a & 8) && a != BKING);
                }
                if (!fits) continue;
            }
            int x = -1;
            for (int i = n - 1; i >= 0 && x < 0; --i)
                if ((list[i] & 63) != m) x = list[i] & 63;
            // With just two attackers, White can break the attack by taking the one that did not
            // move. With three, such a capture would still leave two, so the test is limited to
            // the smaller count.
            if (n <= 2 && x >= 0 && IsFieldAttackedByWhite(c, SquareFile(x), SquareRank(x))) continue;
            if (CanWhiteBringDefenderToField(c, f, r) || SearchWhiteMovesWithBlackPassing(c, 255)) continue;
            v = value;
        }
    return v;
}

} // namespace

bool CanWhiteBringDefenderToField(const TChessboard& b, int file, int rank)
{
    const int t = MakeSquare(file, rank);
    for (int q = 0; q < 64; ++q) {
        if (q == t || !IsWhiteFigure(b.Fields[q]) || b.Fields[q] == WKING) continue;
        // Pins are respected twice: a frozen unit is skipped as a whole here, and the destinations
        // of the others are checked one by one through MayMove.
        if (IsFrozenBesideKing(b, q)) continue;
        if (FigureCanDefend(b, q, t)) return true;
    }
    return false;
}

int RateWhiteFiguresNextToWhiteKing(TChessboard& board) { return RateLostFigures(board, false); }
int RateWhiteFiguresNextToWhiteKingVariant(TChessboard& board) { return RateLostFigures(board, true); }
