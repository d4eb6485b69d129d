// Is a black rook trapped: boxed in by its own men and White's guards, or confined to a single line.
// The reached list collects the squares the rook could get to; guards in the exclusion list are
// taken as already tied elsewhere.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The figure on (tf, tr) could stand on (sf, sr): no usable white guard outside `excluded`, or Black
// bears on the square enough to hold it against the cheapest guard.
bool IsFieldFreeOfWhiteGuard(const TChessboard& board, int sf, int sr, int tf, int tr, const TFieldList<23>& excluded);
// A way out for the figure on (tf, tr) along the four straight lines from (sf, sr).
bool CanRookEscapeAlongLines(const TChessboard& board, int sf, int sr, int tf, int tr);
// Black takes the white figure on the square with gain: two takers outside the lists, or no usable
// white defender.
bool CanBlackWinWhiteFigureOnField(const TChessboard& board, int file, int rank, const TFieldList<23>& a, const TFieldList<23>& b,
                                   const TFieldList<23>& c);

bool IsBlackRookBoxedIn(const TChessboard& board, int file, int rank, TFieldList<23>& reached, const TFieldList<23>& excluded,
                        const TFieldList<23>& listB, const TFieldList<23>& listC);
bool IsBlackRookConfinedToOneLine(const TChessboard& board, int file, int rank, TFieldList<23>& reached, const TFieldList<23>& excluded);
// 0 the rook is free, 1 boxed in, 2 confined to one line.
u8 ClassifyBlackRookTrap(const TChessboard& board, int file, int rank, TFieldList<23>& reached, const TFieldList<23>& excluded,
                         const TFieldList<23>& listB, const TFieldList<23>& listC);
