#include "search/boardfacts/HeavyFigureExits.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"

namespace {

// Each test reads the board it is meant for. White's attack on a square and Black's defence of it are
// asked with the figure on S lifted, so that the figure neither shields White's lines through S nor
// counts among its own defenders. Everything else sees the position as it stands, with the figure on S:
// White's cheapest attacker (a white slider behind S does not reach past it), the free-pawn test (a
// pawn that S pins to its king is not free), the legal takers (the figure on S itself can take on a
// neighbour) and the ways on from a neighbour.
// Asking all of them on the lifted board answered for another position: the figure went missing from
// the takers, a pawn it pinned counted as free, and a slider it blocked counted as White's cheapest
// attacker.
struct TEscape {
    const TChessboard& Board;    // the position as it stands
    const TChessboard& Lifted;   // the same with the figure lifted off S
    bool Queen;

    bool WhiteAttacks(int sq) const { return IsFieldAttackedByWhite(Lifted, SquareFile(sq), SquareRank(sq)); }
    // Black's defence of a square counts its figures other than the king.
    bool BlackDefends(int sq) const { return Lifted.IsFieldAttackedByBlackExceptKing(SquareFile(sq), SquareRank(sq)); }
    // Black's defence makes the square enterable when White's cheapest attacker is worth the figure.
    bool DefenceHolds(int sq) const
    {
        const u8 cheapest = GetCheapestWhiteAttackerFigureExceptKing(Board, SquareFile(sq), SquareRank(sq));
        return Queen ? cheapest == WQUEEN : (cheapest & 0x48) == 0x48;
    }
    bool Enterable(int sq) const { return !WhiteAttacks(sq) || (BlackDefends(sq) && DefenceHolds(sq)); }

    // Ways on from the neighbour `n` reached by (dx, dy), by the second-step counters: the rook's leaves
    // out the way back, the queen's also the straight continuation.
    int ExitsFrom(int n, int dx, int dy) const
    {
        const auto step = [](int fx, int fy) { return (u16)((u8)(i8)fx | ((u16)(u8)(i8)fy << 8)); };
        return Queen ? CountQueenControlledFieldsAroundNeighbour(Board, n, step(dx, dy))
                     : CountRookControlledFieldsAroundNeighbour(Board, n, step(-dx, -dy));
    }

    bool CountsAsWhiteCapture(u8 code) const { return Queen ? code == WQUEEN : code >= 0x48 && IsWhiteFigure(code); }

    bool Direction(int s, int dx, int dy) const
    {
        const int x = SquareFile(s) + dx, y = SquareRank(s) + dy;
        if (!IsOnBoard(x, y)) return false;
        const int n = MakeSquare(x, y);
        const u8 code = Board.Fields[n];
        if (IsBlackFigure(code)) return false;
        if (Enterable(n) && ExitsFrom(n, dx, dy) != 0) return true;
        if (CountsAsWhiteCapture(code)) return true;
        if (IsWhiteFigure(code)) {
            u8 list[16];
            if (IsFieldAttackedByFreeWhitePawn(Board, x, y)) return false;
            if (WhiteAttacks(n) && ListBlackFiguresAttackingFieldLegal(Board, x, y, list) == 0) return false;
        }
        // Walk on beyond the neighbour. The rook walks as the queen does, with its own codes: a white rook,
        // queen or knight beyond is a capture worth making.
        for (int fx = x + dx, fy = y + dy; IsOnBoard(fx, fy); fx += dx, fy += dy) {
            const int t = MakeSquare(fx, fy);
            const u8 c = Board.Fields[t];
            if (IsBlackFigure(c)) return false;
            if (Queen ? c == WQUEEN : (IsWhiteLineSlider(c) || c == WKNIGHT)) return true;
            if (Enterable(t)) return true;
            if (c != EMPTY) return false;
        }
        return false;
    }
};

u8 CountRoutes(const TChessboard& b, int s, bool queen)
{
    if (s < 0 || s > 63) return 0;
    TChessboard lifted = b;
    lifted.Fields[s] = EMPTY;
    const TEscape escape{b, lifted, queen};
    u8 count = 0;
    for (int d = 0; d < 9; ++d) {
        const int dx = d % 3 - 1, dy = d / 3 - 1;
        if (d == 4 || (!queen && dx && dy)) continue;
        if (escape.Direction(s, dx, dy)) ++count;
    }
    return count;
}

} // namespace

u8 CountBlackRookEscapeRoutes(const TChessboard& b, int square) { return CountRoutes(b, square, false); }
u8 CountBlackQueenEscapeRoutes(const TChessboard& b, int square) { return CountRoutes(b, square, true); }

u8 ListBlackRooksAndQueensAroundField(const TChessboard& b, int file, int rank, TFieldList<23>& list)
{
    list.Clear();
    for (int r = rank + 1; r >= rank - 1; --r)
        for (int f = file - 1; f <= file + 1; ++f) {
            if (!IsOnBoard(f, r) || (f == file && r == rank)) continue;
            if ((b.Fields[MakeSquare(f, r)] & 0x88) == 0x88) list.AddUnique((u8)MakeSquare(f, r));
        }
    return list.Count;
}
