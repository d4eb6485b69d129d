/*
 * Finds the pendulum figure through the ply stack's record and judges by lines, pins and guards
 * what can be done with it. The capture list locates the figure, puts its attackers to the take
 * test, then keeps the generated moves whose start square passed. The threat test works without
 * the record, on a square its caller supplies, while the guard test locates the figure itself. In
 * the record a square of 64 or more means none, so it is range-checked before it indexes the
 * board.
 */
#include "search/seasnake/PendulumCaptures.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/boardtests/OffLineMoves.h"

namespace {

// Null without a ply stack; callers must test for it before reading a field.
const TSeaSnakeRecord* RecordOf(const TChessboard& board) { return board.PlyStack ? &board.PlyStack->SearchState.Data.SeaSnakeRecord : nullptr; }

u8 FindPendulum(const TChessboard& board, const TSeaSnakeRecord& r)
{
    if (r.PendulumField2 < 64 && board.Fields[r.PendulumField2] == r.PendulumFigure) return r.PendulumField2;
    if (r.PendulumField1 < 64 && board.Fields[r.PendulumField1] == r.PendulumFigure) return r.PendulumField1;
    return FindAdjacentFigureOfRecord(board, r);
}

bool OnOneLine(int a, int b)
{
    // A square is not on a line with itself, so equal squares give false.
    const int df = SquareFile(b) - SquareFile(a), dr = SquareRank(b) - SquareRank(a);
    return a != b && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr));
}

// Every square strictly between a and b (on one line) is empty.
bool IsEmptyBetween(const TChessboard& board, int a, int b)
{
    // Both squares must share a line: otherwise the walk steps past b and runs off the board.
    // Neighbouring squares have nothing between them and give true.
    const int sf = Sign(SquareFile(b) - SquareFile(a)), sr = Sign(SquareRank(b) - SquareRank(a));
    for (int f = SquareFile(a) + sf, r = SquareRank(a) + sr; MakeSquare(f, r) != b; f += sf, r += sr)
        if (board.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// Exactly one square strictly between a and b is occupied, by a white figure.
bool IsSingleWhiteFigureBetween(const TChessboard& board, int a, int b)
{
    const int sf = Sign(SquareFile(b) - SquareFile(a)), sr = Sign(SquareRank(b) - SquareRank(a));
    int occupied = 0;
    bool white = true;
    for (int f = SquareFile(a) + sf, r = SquareRank(a) + sr; MakeSquare(f, r) != b; f += sf, r += sr) {
        const u8 code = board.Fields[MakeSquare(f, r)];
        if (code == EMPTY) continue;
        ++occupied;
        white = white && IsWhiteFigure(code);
    }
    // With nothing between, the count is 0 and the answer is false: an open line is not a line
    // through one figure.
    return occupied == 1 && white;
}

// A white rook on the black king's file or rank with exactly one black figure that is no line figure
// between: the capture of the pendulum figure along that line is open to it even when pinned off it.
bool RookTakesAlongKingLine(const TChessboard& b, int pendulum, int q)
{
    if (b.Fields[q] != WROOK) return false;
    const int bk = b.BlackKingSquare();
    const bool onFile = SquareFile(q) == SquareFile(bk), onRank = SquareRank(q) == SquareRank(bk);
    if (!onFile && !onRank) return false;
    const int sf = onFile ? 0 : Sign(SquareFile(bk) - SquareFile(q)), sr = onFile ? Sign(SquareRank(bk) - SquareRank(q)) : 0;
    int blockers = 0;
    for (int f = SquareFile(q) + sf, r = SquareRank(q) + sr; MakeSquare(f, r) != bk; f += sf, r += sr) {
        const u8 code = b.Fields[MakeSquare(f, r)];
        if (code == EMPTY) continue;
        // A white man or a black line figure in between ends the test at once.
        if (!IsBlackFigure(code) || (code & FT_ROOK)) return false;
        ++blockers;
    }
    if (blockers != 1) return false;
    if (onFile) return SquareFile(pendulum) == SquareFile(q) || (onRank && SquareRank(pendulum) == SquareRank(q));
    return SquareRank(pendulum) == SquareRank(q);
}

} // namespace

bool CanWhiteFigureTakePendulum(const TChessboard& board, int pendulum, int attacker)
{
    // Comes before all else, so a figure beside the black king is refused even to the rook
    // exception below.
    if (KingDistance(board.BlackKingSquare(), pendulum) <= 1) return false;
    // An attacker listed in SeaSnakeFieldsA skips the ordinary tests and can pass by the rook
    // exception alone.
    const bool exempt = board.PlyStack && board.PlyStack->SearchState.Data.SeaSnakeFieldsA.Contains((u8)attacker);
    if (!exempt) {
        const int king = board.WhiteKingSquare();
        if (attacker == king) {
            if (!board.IsFieldAttackedByBlack(SquareFile(pendulum), SquareRank(pendulum))) return true;
        } else {
            // Attacker and pendulum lie in the same direction from the king, as with king e1,
            // attacker e3, pendulum e6: the capture stays on the king's line, so a pin along it
            // does not forbid it.
            const bool alongLine = OnOneLine(king, attacker) && OnOneLine(king, pendulum) &&
                                   Sign(SquareFile(attacker) - SquareFile(king)) == Sign(SquareFile(pendulum) - SquareFile(king)) &&
                                   Sign(SquareRank(attacker) - SquareRank(king)) == Sign(SquareRank(pendulum) - SquareRank(king)) &&
                                   OnOneLine(attacker, pendulum);
            if (!OnOneLine(king, attacker) || alongLine || !IsMoveBlockedByPin(board, attacker, king, pendulum, true)) return true;
        }
    }
    return RookTakesAlongKingLine(board, pendulum, attacker);
}

u8 ListPendulumCaptures(const TChessboard& board, TMove* out)
{
    const TSeaSnakeRecord* record = RecordOf(board);
    if (!record || !record->HasPattern()) return 0;
    u8 p = FindPendulum(board, *record);
    if (p >= 64) {
        // The figure just left its fields: found on the parent where Black's last move started.
        if (!board.Parent) return 0;
        // The parent must show the figure on the very square Black's last move left; otherwise
        // another figure moved and LastMove.To says nothing about the pendulum.
        const u8 before = FindPendulum(*board.Parent, *record);
        if (before >= 64 || before != board.LastMove.From) return 0;
        p = board.LastMove.To;
    }
    if (p >= 64) return 0;
    // When a figure on another square gives check, taking the pendulum is not listed.
    if (board.WhiteKingChecker >= 0 && board.WhiteKingChecker != (i8)p) return 0;
    u8 attackers[32];
    const u8 n = board.ListWhiteFiguresAttackingField(SquareFile(p), SquareRank(p), attackers);
    bool worth[64] = {};
    bool any = false;
    // Every attacker is asked, the marked ones (pinned, or standing behind another in a battery) too: the
    // take test judges pins itself, and only figures with a move to the field are listed below.
    for (int i = 0; i < n; ++i) {
        // The mask strips the marks and leaves the square, which indexes the board and `worth`.
        const int q = attackers[i] & 63;
        if (CanWhiteFigureTakePendulum(board, p, q)) any = worth[q] = true;
    }
    if (!any) return 0;
    TMove moves[64];
    const u8 m = board.FigureFieldsValid ? board.ListWhiteMovesToFieldVariant(moves, p) : board.ListWhiteMovesToField(moves, p);
    u8 count = 0;
    for (int i = 0; i < m; ++i)
        if (worth[moves[i].From]) out[count++] = moves[i];
    return count;
}

bool CanPendulumFigureThreatenWhiteKing(const TChessboard& board, int pendulum)
{
    if (pendulum < 0 || pendulum > 63) return false;
    const u8 code = board.Fields[pendulum];
    const int king = board.WhiteKingSquare(), bk = board.BlackKingSquare();
    // A two-step route: pendulum to corner, then corner to king, both stretches empty. The corner
    // itself may hold a white figure, which is captured on arrival, but not a black one or the
    // king.
    auto mayGo = [&](int corner) {
        return corner != pendulum && corner != king && !IsBlackFigure(board.Fields[corner]) && IsEmptyBetween(board, pendulum, corner) &&
               IsEmptyBetween(board, corner, king) && !IsMoveBlockedByPin(board, pendulum, bk, corner, false);
    };
    const int pf = SquareFile(pendulum), pr = SquareRank(pendulum), kf = SquareFile(king), kr = SquareRank(king);
    // A queen is looked at as a rook only.
    if (code & FT_ROOK) {
        // From b6 against a king on e1 the corners are b1 and e6; one usable corner is enough.
        if (pf != kf && pr != kr) return mayGo(MakeSquare(pf, kr)) || mayGo(MakeSquare(kf, pr));
        return IsSingleWhiteFigureBetween(board, pendulum, king) && !IsMoveBlockedByPin(board, pendulum, bk, king, false);
    }
    if (code & FT_BISHOP) {
        // A bishop never changes square colour, so with the king on the other colour no route
        // exists.
        if (((pf + pr) & 1) != ((kf + kr) & 1)) return false;
        if (std::abs(pf - kf) != std::abs(pr - kr)) {
            // The two squares on a diagonal through both.
            const int s = pf + pr, d = pf - pr, t = kf + kr, e = kf - kr;
            // Equal colour makes the sums even, so the halves are exact. Pendulum (2,2) and king
            // (6,0) give s=4, d=0, t=6, e=6: corners (5,-1), which is off the board, and (3,3),
            // which lies diagonally from both.
            const int corners[2][2] = {{(s + e) / 2, (s - e) / 2}, {(t + d) / 2, (t - d) / 2}};
            for (const auto& c : corners)
                if (IsOnBoard(c[0], c[1]) && mayGo(MakeSquare(c[0], c[1]))) return true;
            return false;
        }
        return IsSingleWhiteFigureBetween(board, pendulum, king) && !IsMoveBlockedByPin(board, pendulum, bk, king, false);
    }
    return false;
}

bool IsPendulumField1Unguarded(TChessboard& board)
{
    const TSeaSnakeRecord* record = RecordOf(board);
    // Without a record or a second field there is nothing to guard, which counts as unguarded.
    if (!record || record->PendulumField1 >= 64) return true;
    const int f1 = record->PendulumField1;
    const u8 p = FindPendulum(board, *record);
    if (p >= 64 || p == f1) return !board.IsFieldAttackedByBlack(SquareFile(f1), SquareRank(f1));
    // The figure is left out, so its own guard of the field does not count.
    return !board.IsFieldAttackedByBlackWithoutFigure(SquareFile(f1), SquareRank(f1), p);
}
