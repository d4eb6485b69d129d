// White figures whose moves pass a short search, collected for the choice's surrounded-king analysis.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Adds to `list`, without repeats, each white bishop, rook, queen or knight for which a short search of its
// moves succeeds; returns the list's count.
u8 AddWhiteFiguresPassingShortSearch(TChessboard& board, TFieldList<23>& list);
