// Tests of the figures on the SH_DONTLETFIGUREUNBLOCK list (the board's DontLetFigureUnblock squares
// and the ply stack's UnblockCurrentFields), and of a square against the lines of White's rooks and
// queens. All read the board only.
#pragma once
#include "core/Chessboard.h"

// The listed figure i (the board's entry) could leave its place towards the last move's from-square
// or towards the listed square j: a knight by a jump onto it, a line figure along its line towards
// and past it, where a per-board list asks for a field away from the figure's listed square i (or
// a step off the line from the field next to it).
bool TestUnblockListFigureAgainstRootField(const TChessboard& board, int i, int j);
// From the field m next to the listed square h, reached by the step (dx, dy), the black figure of
// `code` has a field to go on to off its line.
bool CanListedFigureStepOffLine(const TChessboard& board, int h, int m, u8 code, int dx, int dy);
// A listed figure other than one on the square stands next to the square on a line of its own kind,
// or a knight's jump away.
bool IsFieldNextToListedFigure(const TChessboard& board, int square);
// A white rook or queen shares exactly one of the file and the rank of (file, rank), with at most one
// unit standing between them.
bool IsFieldOnWhiteRookLineWithAtMostOneBlocker(const TChessboard& board, int file, int rank);
