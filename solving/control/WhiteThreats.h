// What White threatens after Black's turn is passed: the moves that mate, by the length of the mate. The
// window shows them after a move made by hand ("threat: ...").
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "solving/analysis/AnalysisRecords.h"

using TThreatMove = TMoveText;
// By the mate's length in plies (1 a mate in one), in ascending order.
using TWhiteThreatMap = TShortestMateMap;

// Board with Black to move, not in check, with its ply stack. Lists White's moves that mate within
// `maxPlies` (lowered by 2 while it exceeds the board's plies left) when Black passes; each move only under
// its shortest mate. Uses the child slots of the board and below. False when there is no threat.
bool FindWhiteThreats(TChessboard& board, u16 maxPlies, TWhiteThreatMap& threats);

// "threat: Qh5, Qf3 (#1)Rd8 (#2)"; empty for no threat.
std::wstring FormatThreatText(const TWhiteThreatMap& threats);
