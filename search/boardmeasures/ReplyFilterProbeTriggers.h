// What the last moves of the line tell the defender reply filter about its kept replies: right after
// material fell, a short mate is likely and every kept reply is worth a probe.
#pragma once
#include "core/Chessboard.h"

bool IsOfficerType(u8 type);
// The move that made the board captured a bishop, rook, queen or knight.
bool CapturedOfficer(const TChessboard* board);
// The move that made the board took a pawn beside the king of the side that moved (within two files,
// and within one rank of the square behind the pawn), and that king has a free square.
bool CapturedPawnBesideFreeKing(const TChessboard* board);
// (a board and the move that led to it) The move stirs the position: it took an officer, or with
// `pawnsToo` such a pawn.
bool BlackMoveStirs(const TChessboard* board, bool pawnsToo);
// (node, Black to move) Black's previous move brought a pawn to the second or third rank, it still
// stands there, and it takes or runs through on the node or on its parent. The move needs the node's parent
// and its parent on the line; with `needsBoardBeforeThem` the board before those two as well (the defence
// analysis' filters ask for it).
bool IsAdvancedBlackPawnDangerous(const TChessboard& node, bool needsBoardBeforeThem);
