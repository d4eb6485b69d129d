// Board tests by which the relaxation of the special heuristics decides its steps (some also serve the
// choice), and its two operations on the SH_DONTLETFIGUREUNBLOCK list. All take a board with White to move.
// Related tests live with their subsystems: the white figures near the black king
// CountWhiteFiguresNearBlackKing<4> (search/boardfacts/KingZone.h), the king moves off the black king's
// line TChessboard::GenerateWhiteKingMovesLeavingBlackKingLine.
#pragma once
#include "core/Chessboard.h"

// White has one queen and no other officer, cannot promote a pawn safely, the black king is off the edge
// modes, and every black officer was found blocked at the search root.
bool IsLoneQueenAgainstBlockedFigures(TChessboard& board);
// With a listed black queen and at least one listed bishop or knight: keeps only the other listed squares
// (in ascending order, in the ply stack's list and the board's copy). False and nothing changed otherwise,
// with fewer than two entries, or in a solve from a later position.
bool DropMinorFiguresFromUnblockList(TChessboard& board);
// Takes the release squares out of the list (the list's last entry moves into the gap). True when
// something was removed and the list is not empty; the release list is emptied.
bool ReleaseFiguresFromUnblockList(TChessboard& board);
// Squares at king distance exactly 2 from the black king that are on the board, hold no black figure and
// are not attacked by White.
u8 CountFreeFieldsInBlackKingSecondRing(const TChessboard& board);
// A white rook or queen on the file (rank) next to the black king's can reach the square beside the king
// along it, standing safe from Black's figures.
bool TestWhiteRookAndQueenSquares(TChessboard& board);
// Some White move (check evasions when in check) threatens mate in one after a black pass.
bool HasWhiteMoveWithMateThreat(TChessboard& board);
// The white figures that can move (CountMobileWhiteFigures, search/boardtests/EvaluatorBoardTests.h); with White
// in check, counted after the white king's first legal step (0 without one), as the relaxation asks.
u32 CountMobileWhiteFiguresAfterKingStep(TChessboard& board);
// The moves of the white figure on `square` after which it stands safe (no black figure but the king can
// take it; next to the black king, White defends it), with the moves that uncover a check from a white slider
// behind it counted too. The king's one-step moves count only when they uncover such a check.
u8 CountSafeMovesOfWhiteFigure(TChessboard& board, int square);
