// The castling rule shared by the generators and the move makers.
//
// The board keeps no castling rights: a side may still castle with one rook when king and rook
// stand on their squares here and on the reference board (the ply stack's RootBoard, else the top
// of the Parent chain), and no board of the line was reached by a move ending on either square.
#pragma once
#include "core/Chessboard.h"
#include "core/PlyStack.h"

namespace CastlingRule {

inline const TChessboard* ReferenceBoard(const TChessboard& board)
{
    if (board.PlyStack && board.PlyStack->SearchState.Data.RootBoard) return board.PlyStack->SearchState.Data.RootBoard;
    // Without a root board (a board of the window's play, or one without a ply stack) the top of the Parent
    // chain is the position the line started from. Without any reference a king and rook merely standing on
    // their squares would count as a right, and a line in which the rook had moved away and back could castle.
    return board.GetChainRootBoard();
}

// Some board from `board` up the Parent chain (the topmost board, which has no parent, excepted)
// was reached by a move ending on one of the two squares.
inline bool LineMovedOnto(const TChessboard* board, int squareA, int squareB)
{
    for (; board && board->Parent; board = board->Parent)
        if (board->LastMove.To == squareA || board->LastMove.To == squareB) return true;
    return false;
}

// King square, rook corner and figure codes by colour and side.
inline bool HasRight(const TChessboard& board, bool white, bool kingSide)
{
    const int kingSquare = white ? 4 : 60;
    const int corner = (white ? 0 : 56) + (kingSide ? 7 : 0);
    const u8 king = white ? WKING : BKING;
    const u8 rook = white ? WROOK : BROOK;
    if (board.Fields[kingSquare] != king || board.Fields[corner] != rook) return false;
    const TChessboard* ref = ReferenceBoard(board);
    if (!ref || ref->Fields[kingSquare] != king || ref->Fields[corner] != rook) return false;
    return !LineMovedOnto(&board, kingSquare, corner);
}

} // namespace CastlingRule
