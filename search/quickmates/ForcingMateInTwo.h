// The forcing mate in two of the mate-in-three search with candidates: White, to move with at least three
// plies left, mates in one or two with a forcing first move.
//
// The checks are those of the mate in one's candidate walk (core/MateInOneCandidates.h: castling, each
// white figure's own checks from its geometry and the black king's, then its discovered checks, square by
// square, under the pre-test on the black king's free squares), each made in the ply stack's slot. A direct
// check counts when it mates at once; a castling, promotion, en-passant, discovered or double check also
// counts, with more than one ply left, when every Black move then allows a mate in one
// (DoAllBlackMovesAllowMateInOne, search/probes/ForcingMateInOne.h). The forcing-check probes there
// (TestWhiteCheckingMove and its twins) also refuse a check whose checker Black can take, so they are not
// asked here.
#pragma once
#include "core/Chessboard.h"

// True when White mates along one of these lines: in check, an evasion that mates, or a capturing evasion
// next to the black king or onto a line against it after which every Black move allows mate in one;
// otherwise a check that mates at once, or a castling, promotion, en-passant or discovered check after
// which every Black move allows mate in one, or a capture that builds a battery against the black king
// after which every Black move allows mate in one. False only means that no such mate was found. Trial
// boards are made in the ply stack's slots of the board's ply and below; nothing is stored.
bool HasWhiteForcingMateInTwo(TChessboard& board);

// The move probes of the walk, each made in the ply stack's slot of the board's ply. The coordinates' move
// (no promotion) gives check and Black cannot parry it.
bool DoesWhiteMoveMateByCoordinates(TChessboard& board, int fromFile, int fromRank, int toFile, int toRank);
// The move (with its promotion, 0 for none) gives check, and Black cannot parry it or, with more than one ply
// left, every Black move then allows a mate in one.
bool DoesWhitePromotionForceMateInTwo(TChessboard& board, int from, int to, u8 promotionType);
// The same without a promotion, and for the king's move from e1 (castling).
bool DoesWhiteMoveForceMateInTwo(TChessboard& board, int from, int to);
bool DoesWhiteMoveFromE1ForceMateInTwo(TChessboard& board, int to);
