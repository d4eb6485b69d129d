// Whether White has a quiet alternative to its key figure: a move of another white figure after which no
// black reply breaks the special heuristics or lets a quick mate test fire.
#pragma once
#include "core/Chessboard.h"

// White to move: 1 when a white bishop, rook, queen or knight (not the figure that pins for
// SH_KEYWHITEFIGURE) has a move after which HasBlackReplyFailingTests answers 0; else 0. Moves are made
// on the ply stack's snapshots only.
u8 HasWhiteFigureMoveWithoutFailingReply(TChessboard& board);
// Black to move: 1 when a reply (check evasions in check) ends White's mating chances, is rejected by the
// special heuristics' position test (an undecided verdict included), or lets White mate within two moves;
// else 0. SH_FINDFORCEDMATE takes no part: it is off during the test, and Heur and HeurParams are as
// before afterwards.
u8 HasBlackReplyFailingTests(TChessboard& board);
