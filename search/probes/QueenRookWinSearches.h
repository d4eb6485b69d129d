// The small exhaustive searches with which the White move preparation tries to settle a queen
// against a rook: judging Black's replies (quick refutations, a scored order), winning the black
// rook, and reaching a target square. A depth counts White moves, the current one included. Moves are
// made on copies in the thread's ply stack; nothing is unmade. Each search gives up (false) when the
// solve state addresses its thread with anything but run.
#pragma once
#include "core/Chessboard.h"

// After a black reply: the reply spoils White's plan (a king leaving the edge, a queen promotion, a
// check, no white queen, a far rook or queen, a repetition of the line).
bool IsBlackReplyRefutation(TChessboard& board);
// The same, and, after the material tests and before the repetition rule, a reply from the ply stack's
// watched black square (TargetPawnField) refutes unless White mates in one.
bool IsBlackReplyRefutationWatched(TChessboard& board);
// Plays each reply once: 255 when one refutes (or White can no longer mate); else the number of legal
// replies, placed first and sorted by their danger (unparried checks, checks, captures, king flights).
u8 ScoreAndSortBlackReplies(TChessboard& board, u8 count, TMove* moves);
u8 ScoreAndSortBlackRepliesWatched(TChessboard& board, u8 count, TMove* moves);

// White (to move, with a queen) wins the black rook, or mates, within `depth` moves.
bool CanWhiteWinBlackRookWithinDepth(TChessboard& board, u16 depth);
// The same at the root: the winning move goes to the ply stack's ShortWinMove (from depth 2).
bool FindWhiteMoveWinningBlackRookWithinDepth(TChessboard& board, u16 depth);

// White reaches a win on the ply stack's TargetField within `depth` moves; the move goes to ShortWinMove.
bool FindWhiteTargetWinWithinDepth(TChessboard& board, u16 depth);
bool FindWhiteTargetWinWithinDepthPawnAware(TChessboard& board, u16 depth);
// The same search below the root, each level a line towards the target move (nothing written); the
// watched member judges Black's replies with the watched square.
bool SearchTargetMoveLine(TChessboard& board, u16 depth);
bool SearchTargetMoveLineWatched(TChessboard& board, u16 depth);
// FindWhiteTargetWinWithinDepth in which quiet queen moves at king distance 2 that leave Black
// without counterplay are searched two White moves deeper; 1 on a win.
u8 FindWhiteTargetWinWithExtension(TChessboard& board, u16 depth);
