// The list of black figures that SH_DONTLETFIGUREUNBLOCK keeps locked in: its operations, the test that
// the listed figures are still locked in, the value of listed figures next to a square, and the black pawn
// tests the special searches ask before a pawn move could free a fixed figure.
//
// The list lives in two places: the board's DontLetFigureUnblock (the listed squares as this board sees
// them, 255 for an empty slot) and the ply stack's Unblock... fields (count, the squares when the list was
// set, the squares of the same figures at the search root, flags). Entry i of the three square rows
// belongs to one figure. HeurParams packs the list, so every change of it is followed by a fresh
// HeurParams; a removed entry leaves no square behind in any row (its slots become 255).
#pragma once
#include "core/Chessboard.h"

constexpr int UnblockListCapacity = 8;

// Where the figure now on `square` stood at the search root: up the parent chain (the root board itself is
// not read), every board whose last move ended on the traced square moves it to that move's from-square.
u8 TraceFieldBackToRoot(const TChessboard& board, int square);

// Sets the list on the board (nothing at all while the board's solve pass state is 2 or more): switches
// SH_DONTLETFIGUREUNBLOCK on, takes the first `count` squares (at most eight) and initialises the list.
void SetDontLetFigureUnblockFields(TChessboard& board, u8 count, const u8* squares);
// Builds the board's part and the derived ply-stack fields from the ply stack's current squares and
// appends the offered candidates up to eight entries; recomputes HeurParams.
void InitDontLetFigureUnblock(TChessboard& board);
// Index of the first entry of the board's list holding the square, -1 when none.
int FindDontLetFigureUnblockField(const TChessboard& board, int square);
// Deletes entry `index` (later entries move down in all three rows) and lowers *count, or the ply stack's
// count when `count` is null; the slot vacated at the end becomes 255. The caller recomputes HeurParams.
void RemoveDontLetFigureUnblockField(TChessboard& board, int index, u8* count);
// Black to move, after White's move: White's move landed next to a listed bishop, rook or queen on that
// figure's line, every listed figure is still where the list has it, and each is still hemmed in by black
// men. Rewrites the board's list with the traced squares.
bool AreDontLetFigureUnblockFiguresStillBlocked(TChessboard& board);
// Sum of the values of the listed figures within one king step of the square that can reach it (0 when
// the heuristic is off or the list empty), as an 8-bit value.
u8 SumDontLetFigureUnblockValuesNearField(const TChessboard& board, int square);

// The black pawn on the square can make a move that passes the free-move test (push, capture, en passant).
bool CanBlackPawnMove(const TChessboard& board, int square);
// Some black pawn can take a white figure diagonally below it by a move that passes the free-move test.
bool CanBlackPawnCapture(const TChessboard& board);
// A black pawn next to one of the fixed black figures, on that figure's line (a knight's jump away for a
// knight), can move.
bool CanBlackPawnReleaseListedFigure(const TChessboard& board);
