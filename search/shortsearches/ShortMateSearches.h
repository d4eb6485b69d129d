// Fixed-depth mate searches for a position with White to move, and the test that tells whether the
// 64 squares alone describe a position, which every use of the temporary register makes first.
//
// The searches try White's moves in generation order, write no moves log and apply no special heuristic.
// They poll the solve state at every move: one that a stop or skip cuts short stores nothing. They read
// the temporary register before searching and store their answer after it, at the register depth of
// their own question (3, 5 or 7 plies). An answer found under a special heuristic that makes the move
// makers refuse legal moves (Black's blocked pawns, the single-queen mate's blocking units) is no fact and
// is not stored.
//
// The mate in two itself, HasWhiteMateInTwo, is declared in search/shortsearches/MateInTwo.h.
#pragma once
#include "core/Chessboard.h"
#include "search/shortsearches/MateInTwo.h"

// The mate-in-two search without asking the register first (its answer is still stored as
// HasWhiteMateInTwo's is); on a mate White's first mating move is left in the ply stack's LastMatingMove.
bool HasWhiteMateInTwoNoLookup(TChessboard& board);
// Within three moves; below 5 plies still to search the depth-clamped mate-in-two test.
bool HasWhiteMateInThree(TChessboard& board);
// Within four moves; below 7 plies still to search HasWhiteMateInThree.
bool HasWhiteMateInFour(TChessboard& board);
// HasWhiteMateInThree (moves 3) or HasWhiteMateInFour (moves 4) with Black's replies thinned out by the
// reply filter that also tests the special heuristics. Without heuristics, or in the last pass, it plays as
// the exact search does and stores as it does (nothing under the heuristics that refuse moves); otherwise its mates
// hold only against the replies the heuristics leave, so they are not stored, and its no-mates go to the
// heuristics' sub-register only: a no-mate found while the heuristics cut the play is no fact, and in the
// register's own table it would let a heuristic verdict refute a White move for good in every later pass
// and line.
bool HasWhiteShortMateVerifyingHeuristics(TChessboard& board, int moves);
// The mate-in-two question clamped to the plies still to search: mate in one at 1 ply, the two-move
// search on the board at 2 or 3 plies, and above 3 plies on a copy cut to 3 plies in the slot in which the
// board builds its child (it keeps the board's parent, so it stands beside the board).
bool HasWhiteMateInTwoClamped(TChessboard& board);

// No en-passant capture is open and the castling rights are those the kings and rooks suggest, so a
// register entry keyed by the 64 squares alone fits the position. A board without a parent passes.
bool IsRegisterEligible(const TChessboard& board);
// The castling rights the line of play has left White and Black: 2 for the queen's side plus 1 for the
// king's, counted only for a king and rooks that stood on their squares at the search root too and that no
// move of the line entered.
u8 GetWhiteCastlingRights(const TChessboard& board);
u8 GetBlackCastlingRights(const TChessboard& board);
// The pawn that made the last move, a double step, can be taken en passant (pins are not examined).
bool CanCaptureEnPassant(const TChessboard& board);
