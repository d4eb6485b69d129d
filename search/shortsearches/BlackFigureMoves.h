// Black's legal moves, White's moves batch by batch for the core search, and the counts of
// Black's legal moves that the move preparation and the search helpers ask for. (The per-figure
// black generators are the core's: core/BoardQueries.h.)
#pragma once
#include "core/Chessboard.h"

// Every legal black move (check evasions when in check).
u8 GenerateLegalBlackMoves(const TChessboard& board, TMove* out);
// White's moves one figure at a time from `cursor`: true with `count` = the batch size and
// `cursor` past the figure; in check the evasions are added to `count` and false comes back.
bool GenerateNextWhiteFigureMoves(const TChessboard& board, TMove* out, u8& count, u8& cursor);
// Legal moves of the black pawn on (file, rank), Black not in check; en passant not counted.
u8 CountLegalMovesOfBlackPawn(const TChessboard& board, int file, int rank);
// Legal moves of all black pawns (0 in double check).
u8 CountLegalBlackPawnMoves(const TChessboard& board);
// Black (not in check) has exactly one legal move.
bool HasBlackExactlyOneLegalMove(const TChessboard& board);
// A black figure other than the one on (file, rank) has a legal move.
bool HasBlackLegalMoveWithOtherFigure(const TChessboard& board, int file, int rank);
