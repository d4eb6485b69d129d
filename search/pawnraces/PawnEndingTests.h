// Tests of endings in which Black is down to the king and pawns, or about to be.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Squares next to the black king without a black figure that White does not attack, counted up to 2.
u8 CountBlackKingFreeFieldsUpToTwo(const TChessboard& board);
// 1: Black (king and pawns only) still has play with the king and a pawn; 255: the same, but a white passed
// pawn promotes in time; 0: neither.
u8 ClassifyBlackKingAndPawnPlay(TChessboard& board);
// White to move can take Black's only figure and leave an ending of class 1.
bool CanWhiteWinLastBlackFigure(TChessboard& board);
// With White's king and single queen: Black's pawn moves cannot help Black (the caller checks the pattern).
bool AreBlackPawnMovesHarmless(TChessboard& board);
// Black (after a white pass when White is to move) has a legal move with a figure other than a pawn.
bool HasBlackNonPawnLegalMove(TChessboard& board);
// The file between two split black pawns on the second rank, four files apart (2 to 5), else 0.
i32 FindFileBetweenSplitBlackPawns(const TChessboard& board, const TFieldList<23>& pawns);
