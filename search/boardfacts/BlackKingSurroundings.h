// How the black king is surrounded, as the choice of the edge heuristics, SH_ASSERTBLACKKINGSURROUNDED and
// SH_DONTLOSEANYFIGURES reads it: capturable black figures, fixed figures and the king's own wall.
#pragma once
#include "core/Chessboard.h"

// A black figure other than king and pawns can be taken: by exchange (White's attackers outnumber its
// defenders), or plainly (attacked; next to the white king, also when undefended).
bool IsAnyBlackFigureCapturable(const TChessboard& board, bool byExchange);
// The black man on `field` cannot move: listed as fixed, the king, or a pawn column ending at a fixed man.
bool IsBlackFigureFixed(const TChessboard& board, int field);
// The black king off the edge with at least five fixed neighbours, one side of its box holding as many fixed
// neighbours as there are free ones.
bool HasBlackKingBoxSideMatchingFreeCount(const TChessboard& board);
// The black king on the edge near a corner, the inner corner square of its quarter empty and not attacked.
bool IsBlackKingInCornerWithFreeInnerField(const TChessboard& board);
// Black's men wall the king in (the 5 x 5 box around it).
bool IsBlackKingWalledInByOwnFigures(const TChessboard& board, u8 unused);
// Few black men next to the king (none in a corner, fewer than 2 on an edge, fewer than 4 inside).
bool HasBlackKingFewOwnNeighbours(const TChessboard& board);
// Every neighbour of the black king holds a black man.
bool IsBlackKingSurroundedByOwnFigures(const TChessboard& board);
