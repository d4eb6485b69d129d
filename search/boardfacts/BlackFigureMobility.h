// Can a black figure move at all (the slider tests by room, see search/boardfacts/BlackFigureRoom.h),
// the queen's second-step room test, and every Black move onto one square without legality tests.
//
// Other names of these routines: HasBlackQueenSecondFreeSquare is also known as HasBlackQueenSecondField.
#pragma once
#include "core/Chessboard.h"

// The black figure on (file, rank) can move: king by its flight test, pawn by its steps, captures and en
// passant under the pin rule, sliders by their room, knight by its jumps. False for other codes.
bool IsBlackFigureMobile(const TChessboard& board, int file, int rank);
// The black queen on (qf, qr) with a free neighbour (nf, nr) already found: another admissible step from
// the queen, or an admissible step onward from the neighbour (pin rule on the whole displacement).
bool HasBlackQueenSecondFreeSquare(const TChessboard& board, int qf, int qr, int nf, int nr);
// Every Black move that ends on `square` (pseudo-legal; promotion captures listed four times, queen to
// knight). In check only the king's step, unless `square` takes or blocks the single checker.
u8 GenerateBlackMovesToField(const TChessboard& board, int square, TMove* out);
