// Tests the static scoring applies to White's pawns and knights: white free runners below, above or
// beside a square, whether White's last move cleared the way of a white pawn, and how well a white
// knight watches black pawns.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The first figure below (file, rank) on its file, down to rank 1, is a white pawn that runs free.
bool IsFreeRunnerBelowOnFile(const TChessboard& board, i8 file, u8 rank);
// A white pawn on a rank above the field's runs free.
bool HasFreeRunnerAboveRank(const TChessboard& board, i8 field);
// Another white pawn on the field's rank runs free and its promotion square lies farther from the black
// king than the field's; false when White has a single pawn.
bool HasFartherFreeRunnerOnRank(const TChessboard& board, i8 field);
// After a White move: the move took the only obstacle on the way of a white pawn to promotion (a figure
// on its way, a black pawn beside its way, or the single guard of a square of its way), and a pawn that
// made the capture itself has the rest of its way clear.
bool DidWhiteMoveFreePawnPath(const TChessboard& board);
// 0: a knight on `knight` is lost or fails to hold a black pawn (`pawn` when it holds one, then those of
// both lists); 1: it holds every pawn looked at; 2: no pawn looked at.
u8 RateWhiteKnightAgainstBlackPawns(const TChessboard& board, u8 knight, i8 pawn, const TFieldList<23>& first,
                                    const TFieldList<23>& second);
// By geometry alone: a knight on `knight` keeps up with the black pawn on `pawn`.
bool CanKnightHoldBlackPawn(const TChessboard& board, i8 knight, i8 pawn);
