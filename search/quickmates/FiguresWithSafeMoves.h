// Which figures of one side could move safely if the other side did nothing: the black counters
// look at Black's figures after a white pass, the white counters at White's after a black pass.
// Every move examined is made on a copy in the ply stack (the board's child slots are overwritten).
// Used on a problem's start position while the special heuristics are chosen.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// --- one black figure, Black to move ---
// A move of the figure that neither hangs it, nor exposes the lone queen on the opened diagonal,
// nor loses the exchange, nor lets White mate at once (or after which White can no longer mate).
// With `capturesOnly` only captures (en passant included) are tried.
bool HasBlackFigureSafeMove(TChessboard& board, int square, bool capturesOnly);
// The same; a pawn push onto a square a free white pawn attacks, with two white attackers and no
// black defender, does not count.
bool HasBlackFigureSafeMoveWithPushTest(TChessboard& board, int square, bool capturesOnly);
// HasBlackFigureSafeMoveWithPushTest without the exchange test.
bool HasBlackFigureSafeMoveNoExchangeTest(TChessboard& board, int square, bool capturesOnly);

// --- black counters (after a white pass when White is to move); lists may be null ---
bool HasBlackOtherFigureSafeMove(TChessboard& board);
u8 CollectBlackFiguresWithSafeMove(TChessboard& board, TFieldList<23>* list);
u8 CollectBlackFiguresWithSafeMoveNoExchange(TChessboard& board, TFieldList<23>* list);
u8 CollectBlackFiguresWithMoveOrPawnCapture(TChessboard& board, TFieldList<23>* list);
u8 CountBlackFiguresWithMoveOrPawnCapture(TChessboard& board);
u8 CountBlackFiguresWithSafeMoveWithExceptions(TChessboard& board);
// White to move: the fewest black figures with a safe move after any non-checking White move that
// does not stalemate; Black's officers plus one when there is no such move.
u8 GetMinBlackSafeFiguresAfterWhiteMove(TChessboard& board);

// --- white counters (after a black pass when Black is to move) ---
u8 CollectWhiteFiguresWithSafeMove(TChessboard& board, TFieldList<64>* list);
u8 CollectWhiteNonPawnFiguresWithSafeMove(TChessboard& board, TFieldList<64>* list);
// In check, the count after the white king's first accepted legal step.
u8 CollectWhiteNonPawnFiguresWithSafeMoveEvadingCheck(TChessboard& board, TFieldList<64>* list);

// The neighbours of `square` on the second line from the edge it stands on.
void CollectKingNeighbourFieldsOnSecondLine(int square, TFieldList<23>& list);
