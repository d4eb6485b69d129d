// White's mate within three moves searched over candidate moves: the first White move and Black's reply
// in full, White's second move from checks and captures (every move when Black's reply gave a check
// whose checking figure White can take), Black's second replies in full, and White's last move a mate in
// one or, after a quiet second move, a forcing mate in two or the plain mate in two. It answers true
// only for a mate it has found. The board (White to move) has at most 9 plies left; the callers cap it.
// With fewer than 3 plies it answers whether White mates in one, and stores nothing.
// The result goes to the temporary register: a mate as within 9 plies (within 3 when every reply was met
// by a mate in one), a failure as "no mate within 3 plies", a fact only when exact (ShortMateRegister.h).
#pragma once
#include "core/Chessboard.h"

// With the register look-up at the start (a known mate within 9 plies, or no mate within 9 plies).
bool HasWhiteMateInThreeWithCandidates(TChessboard& board);
// White to move: a mate within three moves, without the register look-up at the start.
bool HasWhiteMateInThreeWithCandidatesNoLookup(TChessboard& board);
