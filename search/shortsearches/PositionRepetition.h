// The repetition test of a child that White's move made: whether the line has come back to an
// earlier position of the same side to move.
#pragma once
#include "core/Chessboard.h"

// (child after White's move, plies of the node that made it): true when the child counts as a
// repetition; earlierPlies then receives the plies still to search of the earlier position.
// Quick mode counts every return within the stipulation; safe mode only below 14 plies never, then
// close returns (at most 4 plies apart) or, above 15 plies, any return, else a third occurrence.
bool IsRepetitionOfEarlierPosition(const TChessboard& child, u16 nodePlies, u16& earlierPlies);
// The plain repetition rule of the short probes: the child equals a board 4, 6, 8 ... plies up its
// line over reversible moves only (same squares, same black castling rights), with the same side to
// move and between 1 and the stipulation's plies left.
bool RepeatsEarlierPosition(const TChessboard& child);
// (child after Black's reply) The earlier position of the line that the child repeats (same test as
// above: 4, 6, 8 ... plies up over reversible moves, same side to move, within the stipulation), or
// null; steps receives the plies walked up to it.
const TChessboard* FindRepeatedPositionOfLine(const TChessboard& child, int& steps);
// The board's squares stood 3, 5, 7 or 9 plies up its line with the other side to move (a tempo
// lost), over reversible moves only: 1 and `equal` the first such board; 0 all four differ; -1 a
// board is missing or a move irreversible before an equal one was met.
int FindTempoLossOfLine(const TChessboard& board, const TChessboard*& equal);
