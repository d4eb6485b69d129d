// Trapped black figures and immobile white figures: a shut-in black figure thins Black's defence,
// an immobile white one thins White's attack. Guard lists collect the white units that watch the
// squares a black figure could flee to; visited lists the squares a queen was examined on.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Trapped black queens (rooks, bishops, knights) among the SH_DONTLETFIGUREUNBLOCK figures; at the
// root, or while the root count is 0, the count the root analysis left in the ply stack.
u8 CountTrappedBlackQueens(const TChessboard& board);
u8 CountTrappedBlackRooks(const TChessboard& board);
u8 CountTrappedBlackBishops(const TChessboard& board);
u8 CountTrappedBlackKnights(const TChessboard& board);

// Dispatch on the black figure on `field` (false for anything else).
bool IsBlackFigureTrapped(const TChessboard& board, int field, bool kingBlocks, bool recurse);
// Only the neighbours in the figure's own directions; at a free one, false, or with `recurse` the
// full test's answer.
bool IsBlackQueenTrappedNear(const TChessboard& board, int file, int rank, TFieldList<23>& visited, TFieldList<23>& guards,
                             bool kingBlocks, bool recurse);
bool IsBlackRookTrappedNear(const TChessboard& board, int file, int rank, u8& counter, TFieldList<23>& guards, bool kingBlocks,
                            bool recurse);
bool IsBlackBishopTrappedNear(const TChessboard& board, int file, int rank, u8& counter, TFieldList<23>& guards, bool kingBlocks,
                              bool whitePawnRuleOff, bool recurse, bool anyWhite);
// The full tests: every way along the figure's lines is closed.
bool IsBlackQueenTrapped(const TChessboard& board, int file, int rank, TFieldList<23>& visited, TFieldList<23>& guards);
bool IsBlackRookTrapped(const TChessboard& board, int file, int rank, u8& counter, TFieldList<23>& guards);
bool IsBlackBishopTrapped(const TChessboard& board, int file, int rank, u8& counter, TFieldList<23>& guards, bool anyWhite);
// From (file, rank) along the diagonals, for the figure on (figureFile, figureRank): a way on.
bool CountDiagonalEscapeFields(const TChessboard& board, int file, int rank, int figureFile, int figureRank, bool anyWhite,
                               TFieldList<23>& guards);

// The white bishop, rook, queen or knight on `field` cannot move usefully.
bool IsWhiteFigureImmobile(const TChessboard& board, int field);
u8 CountImmobileWhiteFigures(const TChessboard& board);
