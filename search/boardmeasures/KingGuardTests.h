// Small board tests of the special-heuristics position test: the promoted black figure, the guard of the
// squares around the black king.
//
// The forced-mate-reply test of a check exists as DoAllBlackRepliesAllowMate (search/probes/
// BlackEscapeProbes.h): every legal Black reply allows a mate in one (one ply left) or in two (asked at
// three plies at most); true for checkmate, false for stalemate.
#pragma once
#include "core/Chessboard.h"

// The black figure on `square` came from a black pawn promoted within the line: the board's own last
// move and those of every second board above it, at most 34 Black moves back. False at the search
// root unless a later position of a game is being analysed.
bool IsFigureFromBlackPawnBounded(const TChessboard& board, int square);
// Over the squares next to the black king (on the board), the number of black figures other than the
// king and the pawns that attack each, pinned ones left out; a figure is counted once per square.
u8 CountBlackDefendersAroundKing(const TChessboard& board);
