// The units that block a single-queen-mate position: what stands still while the queen and the black king
// manoeuvre. The custom position types of the global register index the rest.
#pragma once
#include "core/FieldList.h"

// Fills `fixed` (list A) with, from a1 upwards, every black figure other than king and pawns, every white
// man other than queens (the king included), and every black pawn whose fields below it on its file down
// to the 2nd rank are all in the list already; `undefended` (list B) gets those black pawns of A that no
// black figure or chain of black pawns guards. Both lists are emptied first.
void CollectBlockingUnitSquares(const TChessboard& board, TFieldList<64>& fixed, TFieldList<64>& undefended);
