// Pawn moves among White's candidates of a FindForcedMate node: promotions from the seventh rank, and
// sixth-rank pawn moves that bring a pawn safely to the seventh rank from where its promotion would
// check the black king along an open line. White is to move. Both append to a candidate list
// (search/searchstate/CandidateListAppend.h) and return the new count; the board is as it was.
#pragma once
#include "core/Chessboard.h"

// Queen promotions of the pawns on the seventh rank: pinned pawns only along their pin line, in check
// only a capture of the checker (or an interposition between the two kings' rank-8 line), and never onto
// a square a black queen with fewer than three moves guards.
u8 AppendWhiteSeventhRankPawnCandidates(TChessboard& board, u8 count, TMove* list);
// Sixth-rank pawn steps and captures to a seventh-rank square Black cannot take, after which a promotion
// (push or capture) would give check on an open line on a square Black cannot take either.
u8 AppendWhiteSixthRankPawnCandidates(TChessboard& board, u8 count, TMove* list);
// The square holds a black queen that has fewer than three moves along its lines (pins and checks not
// considered; a white figure ending a line counts as a move).
bool IsBlackQueenNearlyImmobile(const TChessboard& board, int square);
// The white pawn on (file, rank) may move to the file `toFile` one rank up as far as pins go: it is not
// pinned to the white king, or the move keeps to the pin line (a push along the king's file, a capture
// along the king's diagonal).
bool IsWhitePawnFreeToMove(const TChessboard& board, int file, int rank, int toFile);
