// Parts of the second stage of the edge heuristics' choice that tests reach directly (the steps themselves
// are declared in ChoiceSteps.h).
#pragma once
#include "search/heuristicchoice/HeuristicChoice.h"

// The white queen on `queenSquare` reaches a field next to the black king: it stands within two fields of
// the king, or a clear file or rank leads it to the field beside the king on its side, or a clear diagonal
// walk toward the king meets a field next to it.
bool PassesQueenLineTest(const TChessboard& board, int queenSquare);
// The surrounded-king analysis of step 27 after its test of the black rooks around the white king: may
// replace the edge rule by SH_ASSERTBLACKKINGSURROUNDED, or loosen the strict edge rule.
void AnalyseSurroundedBlackKing(TChessboard& board, TSpecialHeuristicsChoice& choice);
