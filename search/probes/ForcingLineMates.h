// Forcing-line mate searches of the position test: at most seven plies in which every White move is a
// check that leaves Black a single defence, a look-up of a known mate in the temporary register, and an
// iterative-deepening mate search run with the king-on-the-edge heuristic. White is to move; children
// are made in the ply stack's snapshots and the board is left as it was.
#pragma once
#include "core/Chessboard.h"

// Safe checks, single defences, and a capture the safety filter refuses played as a sacrifice when White
// keeps a queen and the black king has at most one free field; at most min(plies, 7) plies.
bool SearchChecksOnlyMateWithSacrifices(TChessboard& board);
// Its recursive step: a mate in one first, then the same with depth min(plies, depth).
bool SearchChecksOnlyMateWithSacrificesStep(TChessboard& board, u16 depth);
// Every checking move without the safety filter, Black's single defence followed even when it takes the
// checker; at most min(plies, 5) plies. The second argument is not read (its caller passes 5).
bool SearchOnlyDefenceMate(TChessboard& board, u16 unused);
// Its recursive step: a mate in one first, then the same with depth min(plies, depth).
bool SearchOnlyDefenceMateStep(TChessboard& board, u16 depth);

// The temporary register knows a mate within the board's plies (under the board's heuristics; only the
// register's own facts answer mate). False for short stipulations and for positions whose squares do not
// describe them fully (open en passant, castling rights other than the squares suggest, one-colour mode).
bool IsMateKnownInTemporaryRegister(const TChessboard& board);

// DeepeningSearch<N> (N = 9 or 11) on the board; with the black king on an edge line or on b2, b7, g2 or
// g7, it runs with SH_KEEPKINGONTHEEDGE added in its lenient form (not strict, no exceptions, no dynamic
// relaxation, the squares next to the corners on the edge, no deferred edge check). The board's
// heuristics, the thread's edge-rule parameters and a deferred edge check are put back afterwards. True
// when a mate was found.
template <int N>
bool RunDeepeningSearchWithKeepKingOnTheEdge(TChessboard& board);
