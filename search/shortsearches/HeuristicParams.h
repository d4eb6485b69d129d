// The parameter code of the special heuristics: HeurParams packs the parameters of the SH_ bits set in
// Heur. The pair (Heur, HeurParams) keys the register's sub-registers and the saved register files, so
// the packing is a file format and must not change.
#pragma once
#include "core/Chessboard.h"

// HeurParams of the board: 0 when Heur is 0; otherwise the fields of the set bits appended from the most
// significant end (a field of w bits with value v: code := code * 2^w + v, modulo 2^32, values not
// masked to their width). Reads the board, its ply stack and its problem; changes nothing.
// (Declared for the chess core's hook table in HeuristicHooks.h as well.)
u32 ComputeHeurParams(const TChessboard& board);

// The board against which SH_DONTLETFIGUREUNBLOCK numbers its figures: the first board of the chain
// when the solve started from a later position of the play, else the search root of the ply stack.
const TChessboard& UnblockListReferenceBoard(const TChessboard& board);

// The number of black units that the reference board numbers before `square` (square order a1, b1,
// ..., h8; the king counts, pawns only when countPawns); the total when `square` holds no counted unit.
u8 UnblockListFigureIndex(const TChessboard& reference, u8 square, bool countPawns);
