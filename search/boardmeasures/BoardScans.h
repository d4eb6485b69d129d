// Small scans of the board for one fact each: a slider on a ray, the next black officer, black pawns low
// on the board, a passed white pawn, a listed figure on its king's diagonal, the black officers that are
// not trapped, and a white officer attacking a square.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// From (file, rank), start excluded, to the first occupied square: that square when it holds a white
// bishop or queen, else 255 (also when the ray leaves the board first).
u8 FindWhiteBishopOrQueenAlongRay(const u8* squares, int file, int rank, int fileStep, int rankStep);
// The first square after `start` (-1: from square 0) holding a black figure other than king and pawn; 255 none.
u8 FindNextBlackOfficerSquare(const u8* squares, int start);
// Black pawns on the ranks 1 to n (0-based; the first rank never counts, n above 7 counts up to the 8th).
u8 CountBlackPawnsOnLowRanks(const u8* squares, int n);
// The white pawn on `pawn` meets no pawn on its file and no black pawn beside it up to the 7th rank, with
// the figure on `lifted` taken off for the test. The board is not changed.
bool IsWhitePawnPassedWithoutFigure(TChessboard& board, int pawn, int lifted);
// An entry tagged 0x40 (bits 6-7; bits 0-5 the square) whose figure stands on a diagonal of its own king.
bool IsListedFigureOnKingDiagonal(const TChessboard& board, const u8* list, int count);
// The black queens that are not trapped; when none, the rooks; when none, the bishops and knights.
void ListUntrappedBlackOfficers(const TChessboard& board, TFieldList<64>& out);
// The first white knight, bishop, rook or queen that attacks (file, rank), pins ignored; its file and rank.
bool FindWhiteOfficerAttackingField(const TChessboard& board, int file, int rank, u8& outFile, u8& outRank);
