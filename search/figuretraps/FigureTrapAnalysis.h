// The figure-trap analysis of SH_SEASNAKE: every black figure held in place except one black line figure
// that can only move between its own field and one other; the record names that figure.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "core/SeaSnakeRecord.h"

// The working lists of the analysis, kept by the caller: A fields treated as reached, B figures held by the
// deeper search, C white attackers noted by the field-safety test, D fields the bishop walk passes over,
// E black figures found free, F and G and the out word passed on to the deeper tests.
struct TFigureTrapLists {
    TFieldList<23> A, C, D, E, F, G;
    TFieldList<64> B;
    u32 Out = 0;
};

// Fills `record` for the board (mode 9 from every caller) and returns it; list E ends in the ply stack's
// SeaSnakeFreeFigureFields. The board is never left changed.
TSeaSnakeRecord& FillFigureTrapAnalysisRecord(TChessboard& board, TSeaSnakeRecord& record, u8 mode, TFigureTrapLists& lists);
