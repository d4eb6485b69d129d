// The promotion race look-ahead: can White, moving first, force a decisive gain through its seventh-rank
// pawns or by winning material within a number of plies. White tries only moves around its seventh-rank
// pawns and captures Black cannot answer by retaking; Black's every move is answered.
#pragma once
#include "core/Chessboard.h"

// `plies` odd: White to move. `balance` is the material won by White so far on the line (figure values,
// a promotion worth its figure less 1). With `record` (the top call): the White moves that succeed are
// written there in candidate order (a move listed twice among the candidates twice), at most 255 (the
// record needs room for that many), and their number returned; 0 also when White can promote from the
// seventh rank at once. Without: 1 success, 0 failure. Moves are made in the ply stack's slots.
u8 SearchPawnPromotionWin(TChessboard& board, u16 plies, TMove* record, i16 balance);
