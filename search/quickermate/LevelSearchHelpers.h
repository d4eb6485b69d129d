// The board side of the single-queen-mate level search: the test that Black's pawns are blocked, the
// orderings of White's moves and Black's replies towards the target square of the level, and the
// Black-to-move node of the search below the root.
//
// The target square is the byte of the ply stack's LevelTargetFields chosen by LevelTargetIndex (255
// none); LevelTargetMode is 0 while a target is tried, 1 while none is, 255 without a pattern.
#pragma once
#include "core/Chessboard.h"

// No black pawn can move: the field below each is occupied and, above the 2nd rank, no white pawn
// stands diagonally below it. True without black pawns.
bool AreAllBlackPawnsBlocked(const TChessboard& board);
// Gives White's moves their sort keys and sorts them (signed keys ascending). True, without ordering,
// when the black king stands on the target and White mates in one.
bool OrderLevelSearchWhiteMoves(TChessboard& board, u8 count, TMove* moves, u8 target);
// Screens and orders Black's replies (Black to move): the number of accepted replies, which come first;
// -1 when the node is to be given up (a reply other than a king move, a repetition, a lost mate).
int OrderLevelSearchBlackReplies(TChessboard& board, u8 count, TMove* replies, u8 target);
// The Black-to-move node: 1 when every reply is answered by a mate of the level search, 0 or below (as a
// signed byte; 255 out of reach) when one is not or the node is given up. `flag` goes on to the level search
// of each reply's position.
u8 LevelSearchBlackReplies(TChessboard& board, u8 flag);
// The flag of a level search node: any level number but 0 sets it. With 0, the target square s of the level
// decides: on no edge line, the flag is set; on an edge file, it is set when the black king stands on that
// file; else (on an edge rank only), when the black king stands on that rank. Without a square (255) it stays
// clear.
bool LevelSearchFlag(const TChessboard& board, u8 levelNumber, u8 target);
// The target square of the level being tried (255 none).
u8 CurrentLevelTarget(const TChessboard& board);
