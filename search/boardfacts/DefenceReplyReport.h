// The report of the first level of a black-defence analysis: a reply that refutes White's attack is
// entered into the problem's defence moves and announced through the problem's defence callback.
#pragma once
#include "core/Chessboard.h"

// Refutations are reported only where they are facts: in the second pass of a solve, or where no
// special heuristic narrows the search.
bool IsDefenceReportOpen(const TChessboard& node);
// (node with Black to move, the reply found) Enters the reply into the problem's defence moves with
// its flag clear and calls the problem's defence callback with the reply's text. Nothing happens while
// the report is closed. Safe to call from several threads of one analysis.
void ReportDefenceReply(const TChessboard& node, const TMove& reply);
// The same report in any pass and under any special heuristic, for a reply after which White can no longer
// mate by the position's material alone: a fact whatever heuristics the search runs with.
void ReportExactDefenceReply(const TChessboard& node, const TMove& reply);
