// The defender reply filters: they remove and reorder Black's replies under the special heuristics.
#pragma once
#include "core/Chessboard.h"

// (board with Black to move, number of generated replies, reply list): reorders the list in place and
// returns the number of replies to search (the kept prefix; 0 when none is legal; 1 with the reply
// moved to the front after which White can no longer mate), or a negative verdict: -1 doubtful, -2 no
// mate, -3 position repetition (the repetition bound of the ply raised) or a skip request for the
// thread.
//
// Instances: Mode 0 solving and the FindForcedMate passes; Mode 1 the first level of a black-defence
// analysis, which reports every refuting reply to the problem (ReportDefenceReply) instead of ending,
// so it returns only a count, 1 or -3; Mode 2 the reduced filter of the short searches and the deeper
// analysis levels (no check verdicts). Without the heuristics test a FindForcedMate board is filtered
// under SH_FINDFORCEDMATE alone and only the black king's enclosure is tested (-1). LogMoves writes the
// reply behind each decision to the moves log. Built: <0,false,false>, <0,false,true>, <0,true,false>,
// <0,true,true>, <1,true,false>, <1,true,true>, <2,false,false>, <2,true,false>, <2,true,true>.
template <int Mode, bool WithHeuristicsTest, bool LogMoves>
int FilterAndOrderDefenderReplies(TChessboard& board, u8 count, TMove* replies);
// The same with the line above the board's parent that the parent keeps for all its children (may be null):
// the repetition test of the replies takes its earlier positions from there.
class TGrandchildRepetitionLine;
template <int Mode, bool WithHeuristicsTest, bool LogMoves>
int FilterAndOrderDefenderRepliesWithParentLine(TChessboard& board, u8 count, TMove* replies, TGrandchildRepetitionLine* lineAboveParent);
