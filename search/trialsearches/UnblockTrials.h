// Filling the SH_DONTLETFIGUREUNBLOCK list wholesale and trimming it by trial searches: each listed figure
// is tried alone, and the figures whose trial fails leave the list.
#pragma once
#include "core/Chessboard.h"
#include "search/trialsearches/TrialSearches.h"

// Lists every black bishop, rook, queen and knight; the number newly listed.
u8 ListAllBlackFiguresForUnblock(TChessboard& board);
// Lists every black pawn; the number newly listed.
u8 ListAllBlackPawnsForUnblock(TChessboard& board);
// The trial with the list cut down to entry `index` and Heur = flags | SH_DONTLETFIGUREUNBLOCK. The list,
// Heur, HeurParams and ModeFlags are put back on every way out; UnblockHiddenHeavyCount is left at 0.
bool PassesTrialWithSingleUnblockFigure(TChessboard& board, u8 index, u32 flags, TTrialSearchCache* cache);
// Tries entry `index` (-1: every entry) alone and removes those whose trial fails; the number removed.
u8 TrimDontLetFigureUnblockList(TChessboard& board, i8 index, TTrialSearchCache* cache);
// Listed squares (the list in force) holding exactly `code`.
u8 CountListedFiguresOfCode(const TChessboard& board, u8 code);
