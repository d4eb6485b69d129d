// Stand-ins of the steps of the choice for the material-keeping heuristics and the first stage of the edge heuristics: each decides nothing
// (no heuristic added, none taken away), which only leaves the passes less pruned.

#include "search/heuristicchoice/ChoiceSteps.h"

void ChooseStep16(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep17(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep18(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep19(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep20(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep21(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep22(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep23(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep24(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep25(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep37(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep43(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep46(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep47(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep48(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep60(TChessboard&, TSpecialHeuristicsChoice&) {}
