// The solve driver: one direct-mate problem solved on the calling thread, and the preparation of its
// start board.
//
// SolveProblem owns the outer structure of a solve and nothing of the tree search: it prepares the
// root, lets the first-move preparation choose the special heuristics and order White's moves, takes
// the keys that look-ups prove at once, and runs the register pre-pass (stage 0), the heuristic pass
// (stage 1) and the final pass (stage 2) over White's first moves, handing each child to the defender
// node or, under SH_FINDFORCEDMATE, to a FindForcedMate pass.
#pragma once
#include "core/Chessboard.h"
#include "search/searchstate/FoundKeyMoves.h"

// Results of SolveProblem besides 1 (a key found) and 0 (none).
enum : i8 {
    SP_KEY_FOUND = 1,
    SP_NO_KEY = 0,
    // No key, but first moves were left undecided: the final pass did not run, or a skip request cut the
    // search of a move of the final pass short. They are listed in keyMoves->Undecided. Reporting 0 here
    // would present the moves that the skip or the left-out final pass left unsearched as refuted: the
    // problem would read "no solution" though a key may be among them.
    SP_UNDECIDED = 2,
    SP_PREPARED_ONLY = -1,                 // bPrepareOnly: the heuristics are chosen, nothing searched
    SP_FOUR_THREADS_REQUESTED = -4,        // a resumed long solve asks for four threads
    SP_REQUIRED_HEURISTICS_MISSING = 127,  // the chosen heuristics lack one the problem requires
};
// A key found beside undecided first moves reads SP_KEY_FOUND; the undecided ones are listed all the same.
// Any other negative result -n (2 <= n <= 127) asks to solve again with n threads.

// board: root board, White to move, with its problem and ply stack; plies: 2n-1 for a mate in n.
// keyMoves receives the keys (every caller passes one). bStopFinalPassWithoutEdgeHeuristics: no final
// pass unless an edge heuristic is active. bAllowThreadCountRequest: allows the negative requests.
// bClearRegister: empty the temporary register and refill it from the remembered positions.
// bPrepareOnly: stop after the first-move preparation. bNotifyEnd: call the solution-found callback
// once at the end with no move text. Exceptions of the routines called pass through.
template <bool LogMoves>
i8 SolveProblem(TChessboard* board, u16 plies, TKeyMoveList* keyMoves, bool bStopFinalPassWithoutEdgeHeuristics,
                bool bAllowThreadCountRequest, bool bClearRegister, bool bPrepareOnly, bool bNotifyEnd);

// Prepares a start board before a solve: plies written, the position checked, the side not to move
// must not be in check, the problem's counters cleared and its material statistics taken from
// `squares` (the board's own squares when null). Throws ChessException with the reason.
void CheckStartPositionForTask(TChessboard& board, u16 plies, bool bValidity, const u8* squares);

// A stipulation the ply stack can hold (1 to MaxStipulationPlies plies); else throws ChessException.
void CheckStipulationPlies(u16 plies);

// Moves whose promotion byte carries the keep mark and whose sort key is not 0.
u8 CountFlaggedMoves(u8 count, const TMove* moves);

// White to move: a move after which every Black reply is mated by look-ups or short searches.
bool FindWhiteMoveMatingByLookup(TChessboard& board, TMove& move);
// Black to move: 1 every legal reply is mated within maxPlies (0: the board's plies - 1) by look-ups
// or short searches; 0 one is known not to be (or stalemate, or White can no longer mate); -1 open.
i8 AreAllBlackRepliesMatedByLookup(TChessboard& board, u16 maxPlies);

// Texts of the start-position checks.
extern const char* const BlackKingInCheckText;
extern const char* const WhiteKingInCheckText;
