// Board helpers of the FindForcedMate candidate machinery: battery sliders that step back along their
// line, check evasions that keep a counter-threat, the sole guard of a black promotion field, rook fields
// of a field list, and black figures hemmed in by their own men.
#pragma once
#include "core/Chessboard.h"

// White not in check: moves of attacked white sliders standing behind a single white figure on a line
// with the black king, along that line to fields Black cannot take. Appended unless already listed;
// returns the new count. Both appenders stop at 255 moves (the count is 8-bit).
u8 AppendWhiteBatterySliderMoves(const TChessboard& board, u8 count, TMove* moves);
// White in check: the evasions that give check, or after which (Black passing) a 7th-rank pawn promotes
// with a safe check. Uses the ply stack's slots of the board's ply and the next one.
u8 AppendCheckEvasionsWithCounterThreat(TChessboard& board, u8 count, TMove* moves);
// The white figure on the field is the only white guard of a promotion field of a black pawn on its 2nd
// rank that Black does not cover, while White covers the pawn's other promotion fields. The board is
// restored before the answer.
bool CanWhiteFigureStopBlackPromotion(TChessboard& board, int field);
// Keeps the entries of the list (low 6 bits a field) that hold a white rook, in their order.
void KeepOnlyWhiteRookFields(const TChessboard& board, u8* fields, u8& count);
// The black figure on (file, rank) has only its own men (or the edge) on its neighbouring fields.
bool IsBlackFigureImmobile(const TChessboard& board, int file, int rank);
