// Small questions about the squares around the kings and about squares White holds, asked by the node
// analysis and the per-move scores of White's move preparation.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Black figures other than pawns (the king not counted) on the squares next to the black king.
int CountBlackOfficersAroundBlackKing(const TChessboard& board);
// Over the up to 24 squares of the 5 x 5 block around the black king (its own square left out), the
// white figures other than the king that can take there, pinned ones left out (8-bit sum).
u8 CountWhiteAttacksNearBlackKing(const TChessboard& board);
// Some black figure, pawns included, stands next to the black king.
bool HasBlackFigureNextToBlackKing(const TChessboard& board);
// Fewest bishop moves from a square next to the black king, of the target's colour and free of black
// figures, to the target, with the figure on `liftField` taken off for the question; 255 none.
u8 GetBishopDistanceFromKingZone(const TChessboard& board, i8 target, u8 liftField);
// A square of files firstFile..lastFile and ranks 0..lastRank that no black figure but the king attacks
// is held by White. `unused` is not read.
bool HasWhiteControlledFieldInArea(const TChessboard& board, u8 firstFile, const void* unused, i8 lastFile, i8 lastRank);
// Under SH_DONTLETFIGUREUNBLOCK the square holds one of the figures the heuristic keeps blocked.
bool IsFieldInDontLetFigureUnblockList(const TChessboard& board, i8 field);
// 2 when White can safely go to an edge square of the list, 1 to another square of it, else 0.
u8 RateSafeWhiteMovesToFields(const TChessboard& board, const TFieldList<23>& fields);
