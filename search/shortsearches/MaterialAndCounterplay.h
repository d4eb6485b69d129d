// What a pawn's step or capture onto its promotion rank brings, and two patterns of Black's moves after
// a white move: every move is a loose rook or queen move, or every move can be punished.
#pragma once
#include "core/Chessboard.h"

// {found, gain}: {0, 0} when the move is not available or brings nothing. A promotion counts as a queen,
// so an unopposed one is worth 8 (the queen less the pawn).
struct TPromotionGain {
    u8 Found;
    u8 Gain;
};

// The white pawn on (pf, pr) (7th rank) going to (tf, tr) on the 8th: 8 when the new queen stays, the
// taker's value less one when only one black unit can take and White retakes, or the exchange balance.
TPromotionGain EvaluateWhitePawnPromotionGain(const TChessboard& board, int pf, int pr, int tf, int tr);
// The black pawn on (pf, pr) (2nd rank) going to (tf, tr) on the 1st: {1, 8} unless White can take the
// new queen (a figure other than the king, or the king on an undefended field).
TPromotionGain EvaluateBlackPawnPromotionGain(const TChessboard& board, int pf, int pr, int tf, int tr);
// Black to move: every legal move is a rook or queen move to a field no other black figure covers and,
// next to the black king, covered by two white figures. True without a legal move.
bool AreAllBlackMovesLooseHeavyFigureMoves(const TChessboard& board);
// Black to move: after every legal move White mates in one (king moves) or can safely go to the moved
// rook's or queen's field; any other move, or one that ends White's chances, gives false.
bool AreAllBlackMovesPunishable(TChessboard& board);
