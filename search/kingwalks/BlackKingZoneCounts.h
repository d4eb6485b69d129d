// Measures of the black king's surroundings and of Black's mobility that the special-heuristics
// position test compares with its thresholds. Each leaves the board as it found it. (The black pawns
// within two files and ranks of the king are TChessboard::CountBlackPawnsNearBlackKing of the core.)
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// A black pawn stands next to the black king.
bool IsBlackPawnNextToBlackKing(const TChessboard& board);
// Black bishops, rooks, queens and knights next to the black king.
int CountBlackOfficersNextToBlackKing(const TChessboard& board);
// Black units other than the king next to the black king, pawns included.
int CountBlackFiguresNextToBlackKing(const TChessboard& board);
// Distinct white figures other than the king that can take on some field next to the black king.
u8 CountWhiteFiguresAttackingBlackKingZone(const TChessboard& board);
// Fields at king distance 2 from the black king, the king lifted, that hold no black unit, that White
// does not attack and that the king reaches over a free field next to it (the argument is not used;
// callers pass 2).
u32 CountBlackKingReachableFieldsAtDistanceTwo(const TChessboard& board, u8 unused);
// Every first step of every black bishop, rook, queen and knight runs into a black unit other than the
// king (true without any). `scratch` is not touched.
bool AreBlackOfficersBlockedIn(const TChessboard& board, TFieldList<23>& scratch);
// White's last move took a black officer and left Black's remaining officers (if any) blocked in.
// The board must have a parent.
bool DidWhiteCaptureLeaveBlackFiguresImmobile(const TChessboard& board);
// The black figure (queen) on `field` has no square along its lines to go to that no free white pawn
// attacks and that White does not attack or Black covers with the figure lifted.
bool HasBlackQueenNoSafeSquare(const TChessboard& board, int field);
