#include "search/probes/FreeOfficers.h"

// Stand-in: lists no free black officer (the forced exchange line is never found).
void ListFreeBlackOfficersOfTopType(const TChessboard&, TFieldList<23>& out) { out.Count = 0; }
// Stand-in: lists no free white officer (the forced exchange line is never found).
void ListFreeWhiteOfficersOfTopType(const TChessboard&, TFieldList<23>& out) { out.Count = 0; }
