// Board predicates that the choice of special heuristics asks about the black king's surroundings, the
// black queen's and pawns' prospects and the watched-figure list, and that are not built yet. Their
// stand-ins (ChoiceBoardPredicatesStandIn.cpp) answer so that the choice adds no heuristic because of them.
#pragma once
#include "core/Chessboard.h"

// 1 when the black king's surroundings are open on one side only, else 0.
u8 IsBlackKingOpenOnOneSideOnly(TChessboard& board);
// 1 when the black king's area is crowded with units, else 0.
u8 IsBlackKingAreaCrowded(TChessboard& board, u8 flag);
// White has a move after which Black's only answers are checks.
bool TestWhiteMoveWithForcedBlackCheck(TChessboard& board);
// Non-zero when SH_SAVEQUEEN/ROOK should also keep White's bishop (its late rule).
u8 QualifiesForBishopSaveRule(TChessboard& board);
// Adds every black queen, rook, bishop and knight (every black pawn) to the SH_DONTLETFIGUREUNBLOCK list,
// setting that bit; the number added.
u8 AddAllBlackFiguresToUnblockList(TChessboard& board);
u8 AddAllBlackPawnsToUnblockList(TChessboard& board);
