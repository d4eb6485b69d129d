// The restricted mate probes of the king-edge tests of the position test: a node that reaches one of them
// stays only when White has a quick forced mate from it. White is to move; children are made in the ply
// stack's snapshots and the board is left as it was. Register use as in ShortMateRegister.h.
#pragma once
#include "core/Chessboard.h"

// A mate within the board's plies (3 or 5) whose third White move is restricted to checks, captures that
// open or x-ray a line against the black king, and queen promotions Black cannot take. Looked up at 5
// plies; a mate is stored at 5 plies when the third move was needed, else at 3; a failure as "no mate
// within 3 plies" (a fact only when exact).
bool HasWhiteMateInThreeRestricted(TChessboard& board);
// A mate in two made of a check that leaves Black exactly one legal reply (not a capture, and a king move
// only into a corner), followed by a mate in one; or a check that mates at once. Looked up at 3 plies; a
// mate through the single reply is stored at 3 plies; a failure is not stored (few checks are tried).
bool HasWhiteMateInTwoByForcingCheck(TChessboard& board);
// Makes every answer the per-thread memos of the restricted searches hold unusable: called when a solve
// starts, so that no answer outlives the problem settings it was found under.
void ForgetRestrictedMateAnswers();
