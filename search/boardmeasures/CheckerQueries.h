// Board queries of the move preparation about checks and single fields: which figure gives check
// (also in a double check), White's first officer, a white officer that Black can take, the file below
// a field, and whether the black king gets next to a field. They change nothing on the board.
#pragma once
#include "core/Chessboard.h"

// The white figure checking the black king, found by a scan from the black king: pawns, then the
// lines (file step -1..1 outer, rank step inner), then knights. 255 none.
u8 FindWhiteCheckerByScan(const TChessboard& board);
// The same for the black figure checking the white king.
u8 FindBlackCheckerByScan(const TChessboard& board);
// The square of the white checker; in a double check the last move's target when the board has a
// parent, else the scan's answer. 255 when the black king is not in check.
u8 GetWhiteCheckerSquare(const TChessboard& board);
// White in check: file and rank of the black checker (double check as above); returns its code.
u8 GetBlackCheckerOfWhiteKing(const TChessboard& board, u8& file, u8& rank);
// The first square holding a white bishop, rook, queen or knight; -1 none.
i8 FindFirstWhiteFigureSquare(const TChessboard& board);
// A white officer stands uncovered next to the black king, or a black figure other than the king
// can take it.
bool HasWhiteFigureEnPrise(const TChessboard& board);
// Every square of the field's file below it is empty (true on rank 0).
bool IsFileBelowFieldEmpty(const TChessboard& board, i8 field);
// With the field's own figure lifted, White attacks a square of the file below it (false on rank 0).
bool IsFileBelowFieldAttackedByWhite(const TChessboard& board, i8 field);
// The black king stands on or next to the field, or two steps away with a common neighbour that
// White does not attack (occupation not looked at).
bool CanBlackKingApproachField(const TChessboard& board, i8 field);
