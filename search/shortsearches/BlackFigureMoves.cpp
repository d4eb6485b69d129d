// Black's legal moves, White's moves batch by batch for the core search, and the
// counts of Black's legal moves that the move preparation and the search helpers ask for.
#include "search/shortsearches/BlackFigureMoves.h"

#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/LegalityFilters.h"

using namespace AttackScan;

namespace {

// Legal moves of a black pawn by its pin situation only (Black is not in check).
int CountPawnMoves(const TChessboard& b, int file, int rank)
{
    const int from = MakeSquare(file, rank);
    if (rank == 0) return 0;
    const int ahead = from - 8;
    int count = 0;
    // A pawn with the blocked mark may capture but not advance.
    if (b.Fields[from] == BPAWN && b.Fields[ahead] == EMPTY && !MoveBreaksPin<false>(b, from, ahead)) {
        if (rank == 1) count += 4;
        else if (rank == 6 && b.Fields[ahead - 8] == EMPTY) count += 2;
        else count += 1;
    }
    for (int df : {-1, 1}) {
        if (!IsOnBoard(file + df, rank - 1)) continue;
        const int to = MakeSquare(file + df, rank - 1);
        if (IsWhiteFigure(b.Fields[to]) && !MoveBreaksPin<false>(b, from, to)) count += rank == 1 ? 4 : 1;
    }
    return count;
}

// Legality of one black move while Black is not in check, for the exactly-one-move test.
bool IsBlackMoveLegalOutOfCheck(const TChessboard& b, const TMove& m)
{
    const int king = b.BlackKingSquare();
    const bool pawnChangesFile = IsPawnOf<false>(b.Fields[m.From]) && SquareFile(m.From) != SquareFile(m.To);
    const bool special = (m.From == king && KingDistance(m.From, m.To) > 1) || (pawnChangesFile && b.Fields[m.To] == EMPTY);
    if (m.From == king && !special) return !IsFieldAttackedByWhite(b, SquareFile(m.To), SquareRank(m.To));
    if (special) {
        // Castling and en passant are made for real on a copy of our own, not in the ply stack's slot for the
        // board's child: while the stack's second block is in use every ply at or under its limit builds its
        // child in one and the same slot, which is then the board itself (CopyIntoChildSlot copies nothing
        // there), and the trial move would be made on the position the caller is still reading.
        TChessboard scratch = b;
        scratch.Parent = const_cast<TChessboard*>(&b);
        TMove move = m;
        return scratch.MakeBlackMove(&move, false) != 0;
    }
    return !MoveBreaksPin<false>(b, m.From, m.To);
}

} // namespace

u8 GenerateLegalBlackMoves(const TChessboard& board, TMove* out)
{
    if (board.BlackKingChecker >= 0) return KeepLegalBlackMoves(board, out, board.GenerateBlackCheckEvasions(out));
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackFigure(board.Fields[sq])) n += GenerateBlackFigureMoves(board, sq, out + n);
    return KeepLegalBlackMoves(board, out, n);
}

bool GenerateNextWhiteFigureMoves(const TChessboard& board, TMove* out, u8& count, u8& cursor)
{
    if (board.WhiteKingChecker >= 0) {
        count = (u8)(count + board.GenerateWhiteCheckEvasions(out));
        return false;
    }
    for (int sq = cursor; sq < 64; ++sq) {
        if (!IsWhiteFigure(board.Fields[sq])) continue;
        const u8 n = board.GenerateWhiteFigureMoves(sq, out);
        if (n == 0) continue;
        count = n;
        cursor = (u8)(sq + 1);
        return true;
    }
    // No figure with a move is left: the cursor stays where the last batch left it (a cursor of 64 or more
    // ends the walk at once as well).
    return false;
}

u8 CountLegalMovesOfBlackPawn(const TChessboard& board, int file, int rank) { return (u8)CountPawnMoves(board, file, rank); }

u8 CountLegalBlackPawnMoves(const TChessboard& board)
{
    if (board.BlackKingChecker == DoubleCheck) return 0;
    if (board.BlackKingChecker >= 0) {
        TMove moves[MaxMovesPerPosition];
        const u8 n = KeepLegalBlackMoves(board, moves, board.GenerateBlackCheckEvasions(moves));
        int pawnMoves = 0;
        // Evasions of the plain pawn code only, in check and out of it: a pawn byte with the blocked mark is
        // not counted.
        for (int i = 0; i < n; ++i)
            if (board.Fields[moves[i].From] == BPAWN) ++pawnMoves;
        return (u8)pawnMoves;
    }
    int total = 0;
    for (int sq = 8; sq < 64; ++sq)
        if (board.Fields[sq] == BPAWN) total += CountLegalMovesOfBlackPawn(board, SquareFile(sq), SquareRank(sq));
    return (u8)total;
}

bool HasBlackExactlyOneLegalMove(const TChessboard& board)
{
    if (board.BlackKingFile < 0) return false;
    int found = 0;
    TMove moves[MaxMovesPerPosition];
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsBlackFigure(board.Fields[sq])) continue;
        const u8 n = GenerateBlackFigureMoves(board, sq, moves);
        for (int i = 0; i < n; ++i) {
            if (IsBlackMoveLegalOutOfCheck(board, moves[i]) && ++found > 1) return false;
        }
    }
    return found == 1;
}

bool HasBlackLegalMoveWithOtherFigure(const TChessboard& board, int file, int rank)
{
    const int skipped = MakeSquare(file, rank);
    TMove moves[MaxMovesPerPosition];
    for (int sq = 0; sq < 64; ++sq) {
        if (sq == skipped || !IsBlackFigure(board.Fields[sq])) continue;
        const u8 n = GenerateBlackFigureMoves(board, sq, moves);
        if (n && KeepLegalBlackMoves(board, moves, n)) return true;
    }
    return false;
}
