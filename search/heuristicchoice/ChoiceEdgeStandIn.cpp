// Stand-ins of the steps of the choice for the second stage of the edge heuristics: each decides nothing
// (no heuristic added, none taken away), which only leaves the passes less pruned.

#include "search/heuristicchoice/ChoiceSteps.h"

void ChooseStep26(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep27(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep28(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep29(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep34(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep35(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep36(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep38(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep39(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep52(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep57(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep58(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep65(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep66(TChessboard&, TSpecialHeuristicsChoice&) {}
