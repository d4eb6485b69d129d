// Mate probes against an unblocking move (SH_DONTLETFIGUREUNBLOCK): when a watched black figure has just
// moved, the position test asks whether White punishes the move with a quick mate. The probes answer as
// their plain counterparts, except that a reply which escapes the mate only quietly, and which the
// watched figure's guard does not count as a defence, is tolerated: the probe then answers 2.
// Results: 1 mate; 2 no mate, but only tolerated replies escaped; 0 otherwise. The watched figure is the
// `entry` argument
// (the index in the list of the figure whose move the position test is judging). Register: only a known mate answers the look-up; a result 0 of the two
// register-backed probes is stored as "no mate within 3 plies" (ShortMateRegister.h); 1 and 2 are not.
#pragma once
#include "core/Chessboard.h"

// Every White move, 3 plies (plain counterpart: HasWhiteMateInTwo).
u8 HasWhiteMateInTwoAgainstUnblock(TChessboard& board, int entry);
// Checks leaving a single reply, 3 plies, nothing stored (plain counterpart: HasWhiteMateInTwoByForcingCheck).
u8 HasWhiteMateInTwoByForcingCheckAgainstUnblock(TChessboard& board, int entry);
// Every White move, then a reply, then a check leaving at most two replies, 5 plies (plain counterpart:
// HasWhiteMateInTwoExtended).
u8 HasWhiteMateInThreeAgainstUnblock(TChessboard& board, int entry);

// The guard, on the board after Black's reply: true when the reply counts as a defence for entry i.
bool CheckUnblockListEntry(TChessboard& board, int entry);
// Another watched figure worth more than (at least as much as) entry i stands within two king steps of
// entry i's square or root field and could leave its place towards it.
bool HasHigherUnblockListFigureNear(const TChessboard& board, int entry);
bool HasEqualOrHigherUnblockListFigureNear(const TChessboard& board, int entry);
