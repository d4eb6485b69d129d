// Quick board questions of the white move-list preparation about threats to White's figures and the
// room Black keeps: which white figure Black can take, whether a move leaves one en prise, whether
// Black can deny White a square, how much room the black king keeps, and the queen-against-rook
// win depth.
#pragma once
#include "core/Chessboard.h"

// The lone attacker of `field`, when it is a black pawn that Black does not cover; 0 otherwise.
u8 FindUnprotectedAttackingBlackPawn(const TChessboard& board, int field);
// SH_KEEPKINGONTHEEDGE or SH_KEEPKINGWITHINEXTEDGE is on, or SH_ASSERTBLACKKINGSURROUNDED with the flag.
bool HasKeepKingOnEdgeHeuristic(const TChessboard& board, u8 withSurrounded);
// A white queen, rook, bishop or knight that a black figure other than the king can take, or that
// stands unprotected next to the black king. The second form leaves out the figure on `skipField`.
bool IsAnyWhiteFigureAttacked(const TChessboard& board);
bool IsAnyOtherWhiteFigureAttacked(const TChessboard& board, int skipField);
// The same question after White's move from `from` to `to` (a pawn reaching the last rank becomes a
// queen that is not looked at). The move is played on the board and taken back.
bool DoesWhiteMoveLeaveFigureAttacked(TChessboard& board, int from, int to);
bool CanWhiteCaptureOnFieldIndex(const TChessboard& board, int field);
// Black to move has a move after which White can neither take on (file, rank) with a free pawn nor
// move there safely (a move of the figure standing there tests its target instead; one that takes a
// white figure there counts at once). Moves are tried in the ply stack's child slot.
bool CanBlackDenyFieldToWhite(TChessboard& board, int file, int rank);
// A white rook or queen backs (file, rank) from behind along the file (the square within a file of
// the black king) or along the rank (within a rank of it), the line toward the king open.
bool IsFieldBackedByWhiteRookLine(const TChessboard& board, int file, int rank);
// The most free squares the black king has after one of Black's legal moves; 0 without a legal move,
// 9 when a move ends the search (White can no longer mate).
u8 GetMaxBlackKingFreeFieldsAfterBlackMove(TChessboard& board);
// A black pawn with an empty square in front or a white figure to take diagonally (pins not tested).
bool CanAnyBlackPawnMove(const TChessboard& board);
// FindForcedMate is on at threat level 4 or above.
bool HasHighFindForcedMateThreatLevel(const TChessboard& board);
// Every black officer is on the unblock list except one rook standing next to the black king.
bool IsOnlyUnlistedBlackFigureRookNextToKing(const TChessboard& board);
// The last move took a figure within three king steps of the black king, and Black cannot take back.
bool IsLastCaptureNearBlackKingSafe(const TChessboard& board);
// The smallest depth 1..maxDepth at which White's queen beats Black's rook; the winning move (from
// depth 2 on) in `move` as from | to << 8 | promotion << 16. 0 when none.
u16 FindQueenAgainstRookWinDepth(TChessboard& board, u32& move, u16 maxDepth);
