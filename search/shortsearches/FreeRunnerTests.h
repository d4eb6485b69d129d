// Whether a white pawn that has just moved runs to promotion unhindered: nothing in its way, no black
// pawn to take it, the black king not catching it and no black officer stopping it. (The test of a
// pawn where it stands is IsWhitePawnFreeRunner of the probes.)
#pragma once
#include "core/Chessboard.h"

// On the child position (Black to move) of the white pawn move on `file` from rank `fromRank` to
// `toRank`.
bool IsMovedWhitePawnFreeRunner(const TChessboard& child, u8 fromRank, i8 file, u8 toRank);
