// The white move selection around two squares next to the black king, and the refutation of its pins.
#include "search/predicates/WhiteMoveSelection.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/predicates/BlackKingFreeFields.h"
#include "search/nodes/FullMoveLists.h"
#include "search/nodes/PositionRepetition.h"
#include "search/probes/ProbeCopies.h"
#include "search/predicates/WhiteMoveCheckLines.h"

namespace {

constexpr u8 CheckMark = 2, PinMark = 1;

bool IsLegalWhiteMove(TChessboard& b, const TMove& m)
{
    TMove copy = m;
    TChessboard& child = CopyIntoChildSlot(b);
    return child.MakeWhiteMove(&copy);
}

// Survivors are packed to the front of the same array in their old order; `kept` never passes `i`,
// so no unread move is overwritten. A move that both checks and pins gets the check mark, since
// the check is asked first.
u8 MarkSelectedMoves(TChessboard& b, int a, int bField, TMove* moves, u8 n)
{
    u8 kept = 0;
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        u8 mark = 0;
        if (DoesWhiteMoveGiveCheckByLines(b, m)) mark = CheckMark;
        else if (DoesWhiteMovePinBlackFigure(b, m, a, bField) && !IsPinningWhiteMoveRefuted(b, m, a, bField)) mark = PinMark;
        if (mark == 0 || !IsLegalWhiteMove(b, m)) continue;
        m.SortKey = mark;
        moves[kept++] = m;
    }
    return kept;
}

// Two officers at most, and two only without a queen or rook; else the edge heuristic with a black
// officer and three black pawns on White's side of the board.
bool IsMaterialForPinRefutation(const TChessboard& b)
{
    const int officers = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights;
    // Bishop and knight pass, a lone queen passes, rook and bishop do not; with no officer at all
    // only the heuristic below can answer true.
    if (officers == 1 || (officers == 2 && b.WhiteQueens + b.WhiteRooks == 0)) return true;
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE)) return false;
    if (b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights == 0) return false;
    int pawns = 0;
    for (int sq = 0; sq < 24; ++sq) pawns += b.Fields[sq] == BPAWN;
    return pawns >= 3;
}

bool UncoversLine(const TChessboard& b, const TMove& m)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank, f = SquareFile(m.From), r = SquareRank(m.From);
    if (!IsLineBetweenEmpty(b.Fields, f, r, kf, kr)) return false;
    const int df = Sign(f - kf), dr = Sign(r - kr);
    // Equal products mean the move runs along the king's line, in either sense, and uncovers
    // nothing: with the king on e8, a rook going from e4 to e6 gives 0 * -1 = 2 * 0.
    if ((SquareFile(m.To) - f) * dr == (SquareRank(m.To) - r) * df) return false;
    for (int x = f + df, y = r + dr; IsOnBoard(x, y); x += df, y += dr) {
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (code == EMPTY) continue;
        return IsWhiteFigure(code) && ((df != 0 && dr != 0) ? (code & 4) : (code & 8));
    }
    return false;
}

// Black's king steps next to b that White leaves open: a step that ends White's chances, or after
// which the selection finds nothing but pins, refutes the pin.
bool KingEscapesTowardB(TChessboard& board, TChessboard& child, int a, int b)
{
    const int king = child.BlackKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = child.BlackKingFile + df, r = child.BlackKingRank + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
            const int n = MakeSquare(f, r);
            if (IsBlackFigure(board.Fields[n]) || KingDistance(n, b) != 1) continue;
            TChessboard lifted = child;
            // With the figure on `a` lifted, white lines running through that square also forbid
            // the step.
            lifted.Fields[a] = EMPTY;
            lifted.FigureFieldsValid = 0;
            if (lifted.IsFieldAttackedByWhiteByScan(f, r)) continue;
            TMove step{(u8)king, (u8)n, 0, 0};
            TChessboard& grandchild = CopyIntoChildSlot(child);
            const i8 made = grandchild.MakeBlackMove(&step, false);
            // A negative result ends the search as a refutation, while zero only passes on to the
            // next step.
            if (made < 0) return true;
            if (made == 0) continue;
            TMove moves[MaxMovesPerPosition]{};
            // The same a and b are asked about again after the king's step; no move left for White
            // means the pin has led to nothing.
            const u8 count = SelectWhiteMovesForFieldPair(grandchild, SquareFile(a), SquareRank(a), SquareFile(b), SquareRank(b), moves);
            if (count == 0 || (moves[0].SortKey == PinMark && moves[count - 1].SortKey == PinMark)) return true;
        }
    return false;
}

} // namespace

u8 SelectWhiteMovesForFieldPair(TChessboard& board, int aFile, int aRank, int bFile, int bRank, TMove* out)
{
    const int a = MakeSquare(aFile, aRank), b = MakeSquare(bFile, bRank);
    if (!board.PlyStack || !board.IsWhiteToMove()) return 0;
    if (board.WhiteKingChecker >= 0) return SelectWhiteEvasionsForFieldPair(board, a, b, out);
    // `out` first receives the full move list and is then thinned in place, so it needs the full
    // room even when few moves are kept.
    const u8 n = GenerateFullWhiteMoveList(board, out);
    return MarkSelectedMoves(board, a, b, out, n);
}

u8 SelectWhiteEvasionsForFieldPair(TChessboard& board, int a, int b, TMove* out)
{
    if (!board.PlyStack || !board.IsWhiteToMove()) return 0;
    const u8 n = board.GenerateWhiteCheckEvasions(out);
    return MarkSelectedMoves(board, a, b, out, n);
}

bool IsPinningWhiteMoveRefuted(TChessboard& board, const TMove& move, int a, int b)
{
    const int king = board.BlackKingSquare();
    // Fourteen plies at least: each nested selection takes two, so the recursion is bounded.
    if (!board.PlyStack || board.PliesLeft < 14 || KingDistance(a, king) != 1 || KingDistance(b, king) > 1) return false;
    // False keeps the pin. A move that also uncovers a white line to the king is not rejected
    // here.
    if (!IsMaterialForPinRefutation(board) || UncoversLine(board, move)) return false;
    TMove m = move;
    TChessboard& child = CopyIntoChildSlot(board);
    // Refusal and repetition reject the pin before any king step is looked at; a move that turns
    // out to give check is kept.
    if (!child.MakeWhiteMove(&m)) return true;
    if (RepeatsEarlierPositionOfLine(child)) return true;
    if (child.BlackKingChecker >= 0) return false;
    TChessboard lifted = child;
    // The king is lifted only on this copy, because the escape test below still needs the child as
    // played. With one free field or none the pin stands.
    lifted.Fields[king] = EMPTY;
    if (CountBlackKingFreeFields(lifted) < 2) return false;
    return KingEscapesTowardB(board, child, a, b);
}
