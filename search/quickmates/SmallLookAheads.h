// Small look-aheads of one or two plies for the special heuristics and the reply filters. Each copies the
// board into the ply-stack slot of its ply, plays a move or a pass on the copy and tests it; nothing is
// unmade, the stop state is not polled.
#pragma once
#include "core/Chessboard.h"

// Black figures (the king included, pawns not) with a safe move, after a white pass when White is to move:
// 0, 1 or 2 (the count stops at 2).
u8 CountBlackFiguresWithSafeMove(TChessboard& board);
// The same over Black's queens, rooks, bishops and knights, without a cap; under SH_DONTLETFIGUREUNBLOCK a
// listed figure counts only when its square is among the list's candidates.
u8 CountBlackOfficersWithSafeMove(TChessboard& board);
// White to move: the White moves that give check, leave Black one legal move, threaten mate after a black
// pass, or take the black king's last free squares without leaving a figure hanging; written to `out`
// (room for MaxMovesPerPosition), their number returned. The second argument is not read.
u8 CollectForcingWhiteMoves(TChessboard& board, u8 unused, TMove* out);
// Black to move: exactly one legal reply leaves White without a mate in one or two; it goes to `defence`.
bool FindOnlyBlackDefenceAgainstMateInTwo(TChessboard& board, TMove& defence);
