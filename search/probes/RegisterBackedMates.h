// Short mate searches of the special-heuristics position test that share their answers through the
// temporary register. White is to move on a board made on the ply stack; every child is built in the
// ply stack's snapshots, so the board is never changed.
//
// What they store: see ShortMateRegister.h (facts only from exact searches without special heuristics,
// everything else as doubtful in the sub-register of the board's heuristics).
#pragma once
#include "core/Chessboard.h"

// A mate in two whose first move gives check (castling too when the castled rook checks), looked up in
// and stored into the register at 3 plies. A failure is not stored (quiet first moves are not tried).
bool HasWhiteMateInTwoWithCastling(TChessboard& board);
// A mate in two over all White moves, extended to three moves where White's second move is a check that
// leaves Black at most two legal replies. Looked up at 5 plies; a mate is stored at 5 plies when an
// extension was used, else at 3; a failure is stored as "no mate within 3 plies".
bool HasWhiteMateInTwoExtended(TChessboard& board);
// The same search without the look-up at the start, under the name the trap analysis asks for it (a
// mate in three whose second White move is a check leaving at most two legal replies); on true the
// mating first move is left in the ply stack's MateInOneMove. Stores as the search above.
bool HasWhiteCheckingMateInThree(TChessboard& board);
// The same search with the first moves restricted to checks, White king steps to king distance 2 of the
// black king, and captures of black officers that bear on the black king's zone. A failure is not stored.
bool HasWhiteMateInThreeByForcingMoves(TChessboard& board);
// A forcing line of safe checks in which Black never has more than one reply that escapes an immediate
// mate, within `depthLimit` plies (never more than the board's plies). Nothing is stored.
bool HasWhiteMateWithSingleEscapes(TChessboard& board, u16 depthLimit);

// The SH_ASSERTBLACKKINGSURROUNDED test of the defender reply filters without the heuristics test, with
// the moves log on or off, on the board after a Black reply (White to move): true refuses the position (no
// mate in two although the black king and its predecessor had at least five free fields each); with LogMoves
// it then sets the ply stack's LastPruneReason and its DoubtfulReason, which the moves log prints.
template <bool LogMoves>
bool CheckAssertBlackKingSurrounded(TChessboard& board);
