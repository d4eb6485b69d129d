// The work slot in which a trial move is made: the ply stack's child slot of the board's ply, holding
// a copy of the board whose parent is the board. Later trials at the same ply overwrite it.
#pragma once
#include "core/PlyStack.h"

inline TChessboard& TrialChildSlot(TChessboard& board)
{
    TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
    if (&child != &board) child = board;
    child.Parent = &board;
    return child;
}
