// Can a side, with one legal move of a figure other than the one standing on a target square T,
// make T attacked by one of its figures: by bringing the moved figure to a square from which it
// attacks T (direct approach), or by moving it off a line between T and a rook, bishop or queen of
// its side behind it (discovered approach)? No move is made and no board copied.
//
// The list forms write each qualifying move at once (a move that qualifies both ways twice), at
// most `capacity` of them and never more than 255 (the count returned never exceeds either).
#pragma once
#include "core/Chessboard.h"

// --- White ---
bool CanOtherWhiteFigureBearOnField(const TChessboard& board, int file, int rank);
u8 GenerateOtherWhiteMovesBearingOnField(const TChessboard& board, int file, int rank, TMove* out,
                                         int capacity = MaxMovesPerPosition);

// --- Black (the per-figure tests apply no pin pre-filter of their own; the scans do) ---
bool CanBlackFigureBearOnField(const TChessboard& board, int square, int target);
u8 GenerateBlackFigureMovesBearingOnField(const TChessboard& board, int square, int target, TMove* out,
                                          int capacity = MaxMovesPerPosition);
// The legal moves of the black figure on `square` that bring it onto a square from which it reaches `target`
// with its next move (the king: steps next to the target onto squares free of black figures and not attacked
// by White, and castling where the rook then reaches it). A move that only uncovers another figure's line
// does not count: the figure itself must arrive.
u8 GenerateBlackFigureLegalMoves(const TChessboard& board, int square, int target, TMove* out,
                                 int capacity = MaxMovesPerPosition);
bool CanOtherBlackFigureBearOnField(const TChessboard& board, int file, int rank);
// `HasBlackMoveFromOrBearingOnField` (the scan above with the unit on the field counted by its own legal
// moves) is not built: no routine of the solve calls it, and a function no solve reaches is not kept in the program; the board methods that ask such a question call
// CanBlackFigureReachField below.
// A black unit gets onto (file, rank) with one legal move: the unit standing there has a legal move,
// or some black unit (king and pawns included) has a legal move onto the field. Unlike the bearing
// tests above, a unit that could only attack the field from elsewhere does not count.
bool CanBlackFigureReachField(const TChessboard& board, int file, int rank);
// The list form of the scan; figures that already attack T add nothing.
u8 GenerateOtherBlackMovesBearingOnField(const TChessboard& board, int file, int rank, TMove* out,
                                         int capacity = MaxMovesPerPosition);

// --- geometry shared with other tests ---
// From and to are a knight jump apart, or share a line with every square strictly between them
// empty, the square (emptyFile, emptyRank) counting as empty.
bool IsLineOrKnightPathClear(const u8* fields, int emptyFile, int emptyRank, int fromFile, int fromRank, int toFile,
                             int toRank);
// Promotions of the pawn on P onto S that attack T: a knight when S is a knight jump from T, else a
// queen and a rook (common rank or file) or a queen and a bishop (common diagonal) when the line
// from S to T is open with P emptied. Writes 0, 1 or 2 moves and returns their number.
u8 AppendPromotionMovesAttackingField(const u8* fields, int pawnFile, int pawnRank, int promoFile, int promoRank,
                                      int targetFile, int targetRank, TMove* out);
// The move runs along the line of the unit step (fileStep, rankStep) or its reverse.
bool IsMoveAlongDirection(const TMove& move, int fileStep, int rankStep);
