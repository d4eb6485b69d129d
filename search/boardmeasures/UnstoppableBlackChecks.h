// Black replies that give check and refute White's last move: White cannot answer the check, or
// whatever White answers Black checks again without answer or mates in two.
#pragma once
#include "core/Chessboard.h"

constexpr u8 UnstoppableCheckMatesWhite = 1;   // White cannot answer the check
constexpr u8 UnstoppableCheckFollowUp = 2;     // no White move stops Black's further checks or mate in two

// (node board, Black to move; child after the checking reply) The hits, a combination of the two
// bits above; 0 for a reply that gives no check, near the leaves (near14), or when White has an
// answer. A hit of the first kind is CanWhiteParryBlackCheck failing, which holds exactly when White,
// in check, has no legal move: a fact of play.
// With firstHitOnly the tests stop at the first hit (a node that a hit cuts needs no second one).
u8 FindUnstoppableBlackCheck(TChessboard& node, TChessboard& child, bool near14, bool firstHitOnly);
