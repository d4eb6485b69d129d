// Board questions the special-heuristics position test asks, several of which the choice of heuristics
// asks too. None searches; each leaves the board as it found it.
#pragma once
#include "core/Chessboard.h"

// Where the figure now on `field` stood on the first board of the parent chain (followed back through
// the last moves of the boards that have a parent).
u8 GetOriginalFieldOfFigure(const TChessboard& board, int field);
// Black bishops, rooks, queens and knights within two files and two ranks of the black king; a figure
// on `field` counts only while White does not attack it (-1: every one counts).
u8 CountBlackFiguresInBlackKingSquare(const TChessboard& board, int field);
// A black unit next to the black king's lines (or, with the white king in check from one unit, the
// checker) that a white queen can take without Black taking back; 255 when none. The first asks the
// tracked queen only, the second every white queen; they agree while the tracked fields are valid.
u8 FindSafeWhiteQueenCapture(const TChessboard& board);
u8 FindSafeWhiteQueenCaptureAllQueens(const TChessboard& board);
// A white bishop, rook or queen has a line to `field` that one white unit blocks, and that unit can
// step off the line.
bool CanWhiteUnmaskLineToField(const TChessboard& board, int field);
// White has a queen that came from a promotion one, three or five plies back (never while the ply
// stack says White could promote safely in the position the heuristics were chosen for).
bool DidWhitePromoteToQueenRecently(const TChessboard& board);
// Black units other than the king within two files and two ranks of the black king.
int CountBlackUnitsNearBlackKing(const TChessboard& board);
// White pawns within three (two) files of the black king, from three (two) ranks below it to one above,
// never on the first or the eighth rank.
u8 CountWhitePawnsNearBlackKingWide(const TChessboard& board);
u8 CountWhitePawnsNearBlackKing(const TChessboard& board);
// Fields at king distance exactly 2 from the black king, the king lifted, that hold no black unit and
// that White does not attack (every caller passes 2). Unlike the capped count of the same name in
// search/boardtests/BlackKingFlights.h, this one counts them all.
u8 CountBlackKingFreeFieldsAtDistanceTwo(const TChessboard& board, u8 distance);
// Black can take on the field once the figure on `liftedField` is off the board.
bool CanBlackReachFieldWithFigureRemoved(const TChessboard& board, int file, int rank, int liftedField);
