// The white pawns' part of the sea-snake plan: which pawns may capture, which captures and pushes the
// pendulum figure would answer with a check that costs White the walk, the pushes themselves and the order
// of the captures. The board is left as it was (trial moves go to the ply stack's next snapshot).
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

using TCapturePawns = TFieldList<23>;

// The white pawn on (file, rank), beside the black pawn that has just arrived, joins `pawns` unless taking
// with it would open a file for Black's other pawns or it is one of the pattern's exempt figures.
void AddSeaSnakeCapturePawn(const TChessboard& board, TCapturePawns& pawns, int file, int rank);

// The pawn capture from (file, rank) to (toFile, toRank): 1 allowed, -1 allowed but kept back (it gives
// a black pawn a capture or leaves a doubled pawn behind), 0 refused.
i8 ClassifySeaSnakePawnCapture(const TChessboard& board, int file, int rank, int toFile, int toRank);

// After the pawn move, the pendulum figure on `pendulum` can check the white king from a square the king's
// island does not cover (`island`, open where positive; null: none covered) other than `field1`; `seen`
// tells whether such a check exists at all, the result whether it also takes on the pawn's capture square.
bool IsPawnMoveRefutedByPendulumCheck(TChessboard& board, int file, int rank, int toFile, int toRank, int pendulum, u8& seen,
                                      const u8* island, int field1);

// The pushes of the pawns of `pawns` that no black pawn can take and the pendulum figure does not answer
// with a check; promotions in the order queen, rook, bishop, knight. Written to `out`; their count.
u8 ListSeaSnakePawnPushes(TChessboard& board, const TCapturePawns& pawns, int pendulum, TMove* out, const u8* island, int field1);

// Puts the pawn captures that no black pawn can answer and that leave no black pawn on either file first,
// refused moves last.
void OrderSeaSnakePawnCaptures(TChessboard& board, TMove* moves, u8 count);

// In the pawn phase: the moves of the white units freed on the squares of SeaSnakeReleasedPawnFields
// (traced to where they stand now) that give Black no more moves outside the pattern's safe figures than a
// white pass would (captures of a trapped black figure always), then the moves of the pawns that may capture,
// less those that give the shut-in black king a free square. Written to `out`; their count.
u8 ListReleasedPawnMoves(TChessboard& board, TMove* out);

// Black's pawn has just promoted (the board's last move): true when White mates at once, the mating move left
// in the ply stack's MateInOneMove.
bool FindMateAfterBlackPromotion(TChessboard& board);
