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
