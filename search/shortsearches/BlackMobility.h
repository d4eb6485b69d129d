// How free Black's figures are: mobility counts, the rating of a black move by how much it frees the
// figures that SH_DONTLETFIGUREUNBLOCK keeps blocked, and small steps of the blocked-figure tests.
//
// On a White-to-move board every count is taken after a white pass (made in the board's child slot); when
// White passed while in check, the black figure giving the check counts as mobile without a test.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The list of black figures that SH_DONTLETFIGUREUNBLOCK keeps blocked, as the mobility rating reads
// it: entry i of Squares (as listed) and RootSquares (traced back to the search root) and of the
// board's DontLetFigureUnblock (current squares, 255 for a dropped entry) belong to one figure.
struct TDontLetFigureUnblockList {
    u8 Count = 0;
    u8 Squares[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    u8 RootSquares[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    u8 Relaxed = 0;
};

// The ply stack's unblock list as the mobility rating reads it (relaxed when each board keeps its own list).
TDontLetFigureUnblockList UnblockListOf(const TChessboard& board);
// Black figures (king and pawns included) with a legal move; their squares are added to `list`.
u8 CountMobileBlackFigures(const TChessboard& board, TFieldList<23>* list = nullptr);
// The same count; with allowPawnPushes false a pawn's quiet moves do not count.
u8 CountMobileBlackFiguresNoPawnPushes(const TChessboard& board, bool allowPawnPushes);
// A black bishop, rook, queen or knight has a legal move: 1, else 0.
u8 HasBlackFigureLegalMove(const TChessboard& board);
// How much the black move from S to D frees the listed figures: 0 not at all, 1 a little, 2 clearly.
u8 TestBlackFiguresMobilityOnList(const TChessboard& board, const TDontLetFigureUnblockList& list, int from, int to);
// Drops the listed black knight farthest from the black king (the first of equal ones). When `squares` is
// the ply stack's unblock list, the entry goes at the same index from its root squares and from the
// board's DontLetFigureUnblock as well.
void RemoveFarthestBlackKnightFromList(TChessboard& board, u8* squares, u8* count);
// The same on the unblock list, keeping its three square rows (and the board's) in step.
void RemoveFarthestBlackKnightFromList(TChessboard& board, TDontLetFigureUnblockList& list);
// A marked figure (either colour, not a pawn) worth at least the figure on S touches S by its move.
bool IsFieldTouchedByMarkedFigureOfNoLowerValue(const TChessboard& board, int square, const u8* marked);
// The black knight has no jump to a square where it is safe (with flag 0 a jump onto its own king's
// square counts as a way out).
bool IsBlackKnightWithoutSafeJump(const TChessboard& board, int file, int rank, u8 flag);
// Orthogonal / diagonal neighbours of S without a figure of the colour of the figure on S.
u8 CountFreeOrthogonalNeighbours(const TChessboard& board, int square);
u8 CountFreeDiagonalNeighbours(const TChessboard& board, int square);
// The black figure on S may go to D: no pin is broken, and D is not won by White at once.
bool IsBlackMoveToFieldSafe(const TChessboard& board, int from, int to);
