#include "search/probes/FigureHoldTests.h"

// Stand-in: the deeper search proves no figure held.
bool IsBlackFigureHeldBySearch(TChessboard&, int, u8, TFigureTrapLists&) { return false; }
// Stand-in: no black pawn counts as held.
bool IsBlackPawnHeld(TChessboard&, int, int, TFigureTrapLists&) { return false; }
// Stand-in: no black rook counts as held by its steps.
bool IsBlackRookHeld(TChessboard&, int, int, TFieldList<23>&, TFigureTrapLists&) { return false; }
// Stand-in: no black rook counts as held with an exit.
bool IsBlackRookHeldWithExit(TChessboard&, int, int, TFieldList<23>&, TFieldList<23>&) { return false; }
// Stand-in: no black rook counts as held on the board.
bool IsBlackRookHeldOnBoard(TChessboard&, int, int, TFieldList<23>&, TFigureTrapLists&) { return false; }
