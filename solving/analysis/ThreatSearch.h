// White's threat in a position and the short searches around it: the White moves that would mate fastest if
// Black could pass, White's shortest mates from a position with White to move, and whether a line exists in
// which every White move is the only one that mates in time.
//
// Moves are made on copies in the ply-stack slots below the board; nothing is unmade. The searches run
// without special heuristics (they are cleared on the copies), so a move listed mates against every defence.
#pragma once
#include "core/Chessboard.h"
#include "solving/results/AnalysisRecords.h"

// White to move. Lists under one key the White first moves that mate in the fewest plies (1, 3, 5 or 7) up to
// min(board's plies left, plyLimit); Black's replies are tested with the exact mate-in-one to mate-in-three
// searches. Returns the number of moves listed (0: no mate within the limit). The map is not emptied first.
u16 FindShortestWhiteMates(TChessboard& board, u16 plyLimit, TShortestMateMap& mates);

// Black to move: FindShortestWhiteMates on the position after a Black pass, the limit lowered by 2 while it
// exceeds the board's plies left. 0 when Black is in check or no plies are left.
u16 FindThreatAfterBlackPass(TChessboard& board, u16 plyLimit, TShortestMateMap& mates);

// White to move: the threat (limit 7 plies) of the position after `move`. 0 when the board has exactly 1 ply
// left, the move is refused or it mates at once.
u16 FindThreatAfterWhiteMove(TChessboard& board, TMove move, TShortestMateMap& mates);

// Black to move: some Black reply leaves White exactly one key move, and after it again a line of unique
// White moves down to the last ply. False as soon as one Black reply leaves White no mate.
// Runs the exact solve driver on copies; the problem's solving mode is all solutions meanwhile.
bool HasUniqueWhiteLineAfterDefence(TChessboard& board);
// White to move: HasUniqueWhiteLineAfterDefence of the position after `move`; false for a refused move.
bool HasUniqueWhiteLineAfterMove(TChessboard& board, TMove move);
