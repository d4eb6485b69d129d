#include "search/predicates/FigureTrapAnalysis.h"

// Stand-in: finds no trapped figure and lists no free one.
TSeaSnakeRecord& FillFigureTrapAnalysisRecord(TChessboard&, TSeaSnakeRecord& record, u8, TFigureTrapLists& lists)
{
    record = EmptySeaSnakeRecord();
    lists.E.Count = 0;
    return record;
}
