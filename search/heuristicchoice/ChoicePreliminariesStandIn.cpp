// Stand-ins of the steps of the choice for the preliminaries, the small-material exit and the FindForcedMate setting: each decides nothing
// (no heuristic added, none taken away), which only leaves the passes less pruned.

#include "search/heuristicchoice/ChoiceSteps.h"

void ChooseStep02(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep03(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep04(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep05(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep06(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep07(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep08(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep09(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep10(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep11(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep12(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep13(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep14(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep15(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep55(TChessboard&, TSpecialHeuristicsChoice&) {}
