// Board tests the defender reply filters take from neighbouring subsystems that are not built yet;
// their definitions in ReplyFilterServicesStandIn.cpp give the answer under which a rule does not
// apply (no verdict, no cut, no score).
#pragma once
#include "core/Chessboard.h"

// The special-heuristics test of a reply (child after the reply): > 0 a verdict, < 0 an exception.
template <bool LogMoves>
int CheckSpecialHeuristics(TChessboard& child, const TMove& reply);

// (White to move) a white move whose figure stands safe on its new square.
bool ProbeWhiteMovesWithShortSearch(TChessboard& board, u8 limit, u8 flag);
// (White to move) a legal white move to a square Black does not attack, Black passing.
bool SearchWhiteMovesWithBlackPassingLegal(TChessboard& board, u8 limit, u8 flag);
// The black figure on the square reaches the white king's neighbourhood.
bool DoesBlackFigureReachWhiteKingZone(const TChessboard& board, int square);
// A black knight can fork the white king and the figure on the square.
bool CanBlackKnightForkKingAndField(const TChessboard& board, int square);
// Black's last move pinned a white figure to its king.
bool DoesLastBlackMovePinWhiteFigure(const TChessboard& board);
// The black figure on the square attacks a white figure other than a pawn.
bool DoesBlackFigureAttackWhiteNonPawnFigure(const TChessboard& board, int square);
// The square of a white queen (or else rook) that the rules watch, or NoSquare.
u8 GetWhiteQueenOrRookField(const TChessboard& board);
// (file of a first-rank square, mode): 0 unstoppable, 1 no threat, 2 answered, 255 otherwise.
u8 ClassifyBlackThreatAgainstField(const TChessboard& board, int file, u8 mode);
// After the second scoring pass: demotes rook replies beside a white king on the edge.
void DemoteMovesBesideWhiteKingOnEdge(const TChessboard& board, TMove* moves, u8 count);
