// The sea-snake analysis' question whether White forces, within four moves, mate or a queen Black cannot
// take (the first level of the chain of search/shortsearches/MateOrSafeQueenChain.h).
#pragma once
#include "core/Chessboard.h"

// White to move: mate in one, or a move that is a safe queen or after which every legal Black reply
// leaves a position of the chain's second level that holds.
bool CanWhiteForceMateOrSafeQueenInFour(TChessboard& board);

// `ListWhiteMovesMatingInThree` (White's moves after which every reply is met by a short mate) is not built:
// no routine of the solve calls it (the sea snake's White move generator keeps its moves without it), and
// a function no solve reaches is not kept in the program.
// `ListWhiteMovesWithQuickerMate` (White's moves whose mate comes sooner than the line's) is not built: no
// routine of the solve calls it, and a function no solve reaches is not kept in the program.
// `HasWhiteMateInFourWithRegister` (a mate in four that asks and fills the registers) is not built: no
// routine of the solve calls it, and a function no solve reaches is not kept in the program.
