#include "search/movepreparation/BlackPawnBoxPattern.h"

namespace {

bool Holds(const TChessboard& b, int file, int rank, u8 code)
{
    return IsOnBoard(file, rank) && b.Fields[MakeSquare(file, rank)] == code;
}

// A black pawn on the file from `fromRank` up, the square `except` left out.
bool HasBlackPawnOnFile(const TChessboard& b, int file, int fromRank, int except = -1)
{
    for (int r = fromRank; r < 8; ++r)
        if (r != except && Holds(b, file, r, BPAWN)) return true;
    return false;
}

}  // namespace

u8 IsBlackPawnBoxPattern(TChessboard& board)
{
    const int f = board.BlackKingFile, r = board.BlackKingRank;
    if (f < 1 || f > 6 || r < 2 || r > 5) return 0;
    if (!Holds(board, f, r - 1, WPAWN) || !Holds(board, f, r - 2, WKING)) return 0;
    if (!Holds(board, f - 1, r, WPAWN) || !Holds(board, f + 1, r, WPAWN)) return 0;
    if (!Holds(board, f - 1, r + 1, BPAWN) || !Holds(board, f + 1, r + 1, BPAWN)) return 0;
    if (HasBlackPawnOnFile(board, f, r + 1)) return 0;
    // Next to the edge the box's own pawn stands on the edge file; any other black pawn there can open it.
    if (f == 1 && HasBlackPawnOnFile(board, 0, 0, r + 1)) return 0;
    if (f == 6 && HasBlackPawnOnFile(board, 7, 0, r + 1)) return 0;
    return 1;
}
