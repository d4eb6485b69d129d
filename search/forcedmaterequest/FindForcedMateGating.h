// The tests the choice of heuristics runs on the root before it lets the FindForcedMate passes loose:
// whether a confined black king can be attacked with the heuristics group fixed to "Yes", whether a
// black rook or queen is hemmed in, and a short mate search under SH_ASSERTBLACKKINGSURROUNDED.
#pragma once
#include "core/Chessboard.h"

// The black rook on `field` has a black officer beside it and exactly one way out, and Black has
// too few other free rooks and queens (or another rook or queen stands next to it).
bool IsBlackRookHemmedIn(const TChessboard& board, int field);
// A black queen with one way out (and no white queen beside it that Black guards twice), or a black
// rook that IsBlackRookHemmedIn calls hemmed in.
bool HasHemmedInBlackHeavyFigure(const TChessboard& board);
// (White to move) A forced mate within `depth` more White moves, every White move taken from the
// move preparation and every Black reply answered. With `topLevel` a mate in one answers 1 at once;
// otherwise SH_ASSERTBLACKKINGSURROUNDED is added for the search, and the board (Heur and HeurParams
// included) and the ply stack's KingZoneMark are put back before the answer. A mate found there
// answers with KingZoneMark as the move preparation left it; 0 no mate found. Inner calls (without
// `topLevel`) answer 1 for a mate and use only the ply-stack slots below the board.
u8 FindQuickMateWithSurroundedKing(TChessboard& board, u16 depth, bool topLevel);
// A black king off the edge with at most three free fields (`freeFields`, counted with the king
// lifted), White's material (`whiteMaterial`) not above Black's, at most two white officers in play,
// and enough attackers near it.
bool IsConfinedBlackKingAttackable(const TChessboard& board, i16 whiteMaterial, i16 blackMaterial, u8 freeFields);
