// The candidate analysis of the sea-snake family on a figure-trap record.
#pragma once
#include "core/Chessboard.h"
#include "search/predicates/FigureTrapAnalysis.h"

// True when the analysis accepts the position the record describes.
bool AnalyseCandidateFieldSet(TChessboard& board, TSeaSnakeRecord& record, TFigureTrapLists& lists);
