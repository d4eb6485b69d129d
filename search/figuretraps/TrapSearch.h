// Is a black figure trapped in play: every move of it is met by a mate or by a capture that wins
// material without letting Black off the hook. The white units that do the refuting are recorded
// for the heuristics that must keep them in place.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Black figure on `square` (after a white pass when White is to move). On true the refuting white
// units are appended to `guards`, mates on the figure's target squares to `mateSquares`, pawn-backed
// mates to `pawnMates`, and `level` is raised to the deepest refutation (0 mate in one, 1 short
// mate, 2 winning capture).
bool IsBlackFigureTrappedBySearch(TChessboard& board, int square, TFieldList<23>& guards, TFieldList<23>& mateSquares,
                                  TFieldList<23>& pawnMates, u8* level);
// Board after a black move and White's mating move: the white units the mate relies on (each that
// alone guards a square next to the black king, and the pinners of black figures that could take
// the checking figure) are appended.
u8 CollectWhiteFiguresOfMate(TChessboard& board, TFieldList<23>& list, const TMove& mate);
