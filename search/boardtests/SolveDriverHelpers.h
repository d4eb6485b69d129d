// Small board helpers the search nodes and the solve drivers call at fixed points: the queen-and-bishop
// form of the edge heuristic, the free run of a sea-snake pawn, and whether a black neighbour can step
// aside to free a figure.
#pragma once
#include "core/Chessboard.h"

// With the strict SH_KEEPKINGONTHEEDGE and White's officers one queen and one bishop: swaps it for
// SH_ASSERTBLACKKINGSURROUNDED (HeurParams recomputed). False, nothing changed, otherwise.
bool ReplaceKeepKingOnTheEdgeForQueenAndBishop(TChessboard& board);
// A white pawn of the sea-snake list, within one file of the square's file, runs free to the eighth rank.
bool HasFreeListedPawnNearFile(const TChessboard& board, int field);
// The black figure on `field` can step off its square (a king: has a flight square).
bool CanBlackFigureStepAway(const TChessboard& board, int releasedField, int field);
// A black neighbour of the black figure on `field`, standing on one of its lines, can step aside.
bool CanBlackNeighbourReleaseFigure(const TChessboard& board, int field);
