// Short look-aheads that decide whether a white pawn breaks through to promotion. They play on child
// copies in the ply stack; a unit lifted for one test is put back at once.
#pragma once
#include "core/Chessboard.h"

constexpr u8 NoBreakthrough = 255;

// The number of White moves a pawn needs to promote (1: at once), or NoBreakthrough. With Black to move
// Black passes (or answers the check) first. `depth` 1 also tries pawn captures toward promotion.
u8 TestWhitePromotionBreakthrough(TChessboard& board, u8 depth);
// White to move: the white king takes on `field` (Black's last officer or a pawn) and a pawn then breaks
// through; NoBreakthrough otherwise.
u8 TestPromotionAfterWhiteKingCapture(TChessboard& board, u8 field);
// A white pawn promotes and wins: Black to move cannot stop a safe promotion, or White to move promotes
// safely now or after a sixth-rank pawn's step, or (with `withRunnerRule`) a pawn outside the black king's
// square runs free.
bool HasWhiteWinningPromotion(TChessboard& board, bool withRunnerRule = true);
// White to move: the seventh-rank rule of HasWhiteWinningPromotion for the white pawn on `pawn` (a push, a
// capture, or in check the capture of the checker, onto a field Black does not hold or that a second free
// pawn backs; the pawn not pinned on the way). False for a field off the seventh rank or without a white pawn.
bool PassesSeventhRankPromotionTest(TChessboard& board, int pawn);
// White to move: every White capture on `field` that Black answers there still leaves a seventh-rank
// pawn promoting.
bool CanWhiteForcePromotionAfterMove(TChessboard& board, u8 field);

// The steps of TestWhitePromotionBreakthrough. White to move, a white pawn on the sixth rank: Black stops
// each of its advances.
bool CanBlackStopPawnOnSixthRank(TChessboard& board, u8 field);
// Black to move after a white pawn reached `field` on the seventh rank: 1 when Black stops it, else 0.
u8 CanBlackStopAdvancedPawn(TChessboard& board, u8 field);
// Black to move: some Black move keeps (or brings) a black unit able to take on or reach `field` against
// every White reply.
bool CanBlackControlFieldAheadOfPawn(TChessboard& board, u8 field);
// White to move: after every White move a black unit other than the king can take on `field`, unless
// the black king stands next to it and White does not guard it.
bool DoAllWhiteMovesLeaveFieldTakeable(TChessboard& board, u8 field);
