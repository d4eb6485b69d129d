// Stand-ins of the steps of the choice for blocked figures, the sea-snake probe and the final adjustments: each decides nothing
// (no heuristic added, none taken away), which only leaves the passes less pruned.

#include "search/heuristicchoice/ChoiceSteps.h"

void ChooseStep30(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep31(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep32(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep33(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep40(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep41(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep42(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep44(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep45(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep49(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep50(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep51(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep53(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep54(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep56(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep59(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep61(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep62(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep63(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep64(TChessboard&, TSpecialHeuristicsChoice&) {}
void ChooseStep67(TChessboard&, TSpecialHeuristicsChoice&) {}
