#pragma once
#include "core/Chessboard.h"

// The black figures that stand locked in and must stay so under SH_DONTLETFIGUREUNBLOCK, and the
// candidates further proposed for that list at the search root.
// Up to eight blocked black officers (bishops, rooks, queens, knights) into `out` (cleared first); their
// number. At the search root it also leaves per-kind counts and the fixed figures in the ply stack and
// proposes the unblock candidates. `flag` 1 asks for the forcing-line extension.
u8 FindBlockedBlackFigures(TChessboard& board, u8* out, u8 flag);
// The question for the position after Black's move: 0 when the move is refused or ends White's chances.
// The ply stack's unblock list is left as it was.
u8 FindBlockedBlackFiguresAfterBlackMove(TChessboard& board, const TMove& move);
// A blocked black rook or queen orthogonally next to (file, rank), a blocked bishop or queen diagonally next
// to it, or a blocked knight a jump away.
bool IsNextToBlockedBlackLineFigure(const TChessboard& board, int file, int rank, const u8* blocked);
// Under SH_KEYWHITEFIGURE: the black figure stands between the key white figure and the black king on the
// key figure's line and cannot capture along it.
bool IsBlackFigureScreeningKeyWhiteFigure(const TChessboard& board, int file, int rank);
// The black rook has at most one empty orthogonal neighbour, closed beyond by a black figure or the edge.
bool IsBlackRookBoxedIn(const TChessboard& board, int file, int rank);
// The distinct target squares of the black figure's legal moves (White to move: after a pass, or after
// White's first legal evasion); the count in entry 64.
void ListLegalTargetsOfBlackFigure(TChessboard& board, u8* out, int field);
// A white move after which every black reply is forced, as a line that ends the black king's choice.
bool FindWhiteMoveForcingSingleReplies(TChessboard& board, TMove* out);
// Proposes further black figures for the unblock list (UnblockCandidateFields), after the blocked list
// `blocked` of `count` entries was found at the root.
void CollectUnblockCandidates(TChessboard& board, const u8* blocked, u8 count);
// 1 when a pawn of either colour stands strictly between the two squares (on one line), else 0.
u8 IsPawnBetweenFields(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank);
// The black figure on `field` has a target square Black still covers with the figure gone and no free white
// pawn attacks (a king: a neighbour Black covers otherwise and White does not).
bool HasBlackFigureProtectedFlight(const TChessboard& board, int field);
