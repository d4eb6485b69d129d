// The forcing mate in two of the mate-in-three search with candidates: White, to move with at least three
// plies left, mates in one or two with a forcing first move.
//
// The checks are White's checking-move list, the same checks the figure-by-figure walk of the mate in one
// builds, each made in full in the ply stack's slot: a check mates at once when Black cannot parry it; a
// castling, promotion, en-passant, discovered or double check also counts, with more than one ply left,
// when every Black move then allows a mate in one (DoAllBlackMovesAllowMateInOne,
// search/probes/ForcingMateInOne.h). The forcing-check probes there (TestWhiteCheckingMove and its twins)
// also refuse a check whose checker Black can take, so they are not asked here.
#pragma once
#include "core/Chessboard.h"

// True when White mates along one of these lines: in check, an evasion that mates, or a capturing evasion
// next to the black king or onto a line against it after which every Black move allows mate in one;
// otherwise a check that mates at once, or a castling, promotion, en-passant or discovered check after
// which every Black move allows mate in one, or a capture that builds a battery against the black king
// after which every Black move allows mate in one. False only means that no such mate was found. Trial
// boards are made in the ply stack's slots of the board's ply and below; nothing is stored.
bool HasWhiteForcingMateInTwo(TChessboard& board);
