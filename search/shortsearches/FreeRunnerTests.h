// Whether a white pawn runs to promotion unhindered: nothing in its way, no black pawn to take it, the
// black king not catching it and no black officer stopping it; for a pawn where it stands and for one
// that has just moved.
#pragma once
#include "core/Chessboard.h"

// The white pawn on (file, rank): no black officer but a lone bishop that cannot catch it; the black
// king outside the pawn's square, or inside it but two files or more away and unable to walk onto the
// pawn's file over squares White does not attack; no black figure or white pawn on the file ahead and
// no black pawn beside it.
bool IsWhitePawnFreeRunner(const TChessboard& board, int file, int rank);

// On the child position (Black to move) of the white pawn move on `file` from rank `fromRank` to
// `toRank`.
bool IsMovedWhitePawnFreeRunner(const TChessboard& child, u8 fromRank, i8 file, u8 toRank);
