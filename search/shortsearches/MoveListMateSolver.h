// The small exact mate search that the White move preparation runs at the search root (special
// heuristic SH_CAPTUREKNIGHT) to find a key move against a black knight quickly: a pair of mutually
// recursive nodes over the plain move lists, with mates in one and safe knight captures as shortcuts,
// and the store of what it proved in the temporary register.
//
// Depths are plies still to search at the node, at most the board's PliesLeft: odd for White, even for
// Black. The depth bounds the solver's own tree; a mate the nodes report in exact mode (prove true) is
// a mate within the board's plies against every legal reply (the registers answer a node for its own
// plies, and the ordinary search that judges a knight capture gets all the plies the child has); in
// heuristic mode (prove false) a knight capture after which the black king has no flight square counts
// as a mate too, so such an answer only orders moves.
#pragma once
#include "core/Chessboard.h"
#include "search/shortsearches/ShortMateSearches.h"

class TSolutionNode;

// 1 mate (within the board's plies), 0 none found within the depth, or a register answer passed on (-1
// no mate known under the board's special heuristics). On a mate found by the move loop the first move
// goes to `move`. With a node given, a mating line is appended to it as a child holding the move.
i8 SolveWhiteNodeForMoveList(TChessboard& board, u16 depth, TMove* move, bool prove, TSolutionNode* node);
// True when every legal reply is answered by a mate (found within depth - 1 plies of the solver's tree),
// or Black is mated. With a node given, one child per legal reply; a node that fails is left without children.
bool SolveBlackNodeForMoveList(TChessboard& board, u16 depth, bool prove, TSolutionNode* node);

// Records the solver's answer for a White-to-move node searched `depth` plies: a mate (1) as the exact
// search records one, within the board's plies (plus the allowance's moves when a mate within it was
// used); any other answer only under the board's special heuristics, never as a fact: a failure of a node
// on the probe's full line (its plies minus `depth` equal to the probe's base plies) as "no mate within its
// plies" when a heuristic pass stores it under heuristics of its own, every other answer as "no mate within
// `depth` plies", since the solver never searched deeper than that and skips some moves. Nothing is stored
// where the exact search would store nothing (short problems, the last two plies, a stopped or skipped
// thread, a vetoed or inexact register key, one-colour play).
void StoreMoveListSolveResult(TChessboard& board, u16 depth, i8 result);

// The position may be stored in or looked up from the temporary register, which is keyed by the 64
// squares alone: the one rule the search uses (no open en-passant capture, castling rights as the
// squares suggest; a board without a parent always).
inline bool IsEligibleForTemporaryRegister(const TChessboard& board) { return IsRegisterEligible(board); }
