// Tests of the choice of the key white figure (SH_KEYWHITEFIGURE): whether the rook or bishop that holds a
// black figure on its line to the black king stands safe.
#pragma once
#include "core/Chessboard.h"

// The key figure on `keyField`, holding the black figure on `blockedField`, stands safe: Black cannot occupy
// its square without allowing a mate in one, and (with two white heavy figures) no unguarded square next to
// the line lets White's heavy figures break in instead.
bool IsKeyWhiteFigureSafe(TChessboard& board, int keyField, int blockedField);
// White's queens and the white rooks that reach (file, rank), directly or round one safe corner, number two
// or more.
bool CanTwoWhiteHeavyFiguresReachField(const TChessboard& board, int file, int rank);
// Looks for the white rook or bishop that holds a black figure fixed on its line to the black king; the
// first that qualifies (file by file, rank by rank) is taken: Heur gains SH_KEYWHITEFIGURE and the ply
// stack's KeyWhiteFigureField, KeyBlockedFigureField and KeyWhiteFigureIsRook are set (HeurParams is not
// recomputed). False when no figure qualifies; nothing is changed then.
bool ChooseKeyWhiteFigure(TChessboard& board);
// White takes Black's one free officer with its one attacker and Black must answer with one recapture:
// the board after both moves (a ply-stack snapshot two plies down, Heur 0), or nullptr when there is no
// such line. The board's Heur and HeurParams are unchanged on return.
TChessboard* FindForcedExchangeLine(TChessboard& board);
// The black king's free fields (counted with the king lifted) at the end of the forced exchange line;
// 255 when there is no line.
u8 CountBlackKingFreeFieldsAfterExchangeLine(TChessboard& board);
