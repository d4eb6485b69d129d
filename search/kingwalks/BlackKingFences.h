// The lines that hem the black king in and the White figures that can step next to it with support.
// Every test leaves the board as it found it.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// A white queen or rook two files (ranks) from the black king closes the file (rank) next to it: it
// stands on the king's rank (file), or its own file (rank) is open from it up to the king's rank (file).
bool IsWhiteQueenOrRookFencingBlackKing(const TChessboard& board);
// The white figure on `square` (a line figure) can go next to the black king (or take the figure that
// checks the white king there) where no black figure but the king takes it and another white figure
// covers it.
bool TestWhiteFiguresAroundBlackKing(const TChessboard& board, int square);
// The material and the black king's room let SH_ASSERTBLACKKINGSURROUNDED stand in for the edge rule.
bool CanAssertBlackKingSurrounded(TChessboard& board);
// Along the lines of the white slider on `square`: the first square (not excluded, not covered by a free
// white pawn) that no other white figure backs, or that Black can take on; 255 when none. Attackers on
// `ignored` are not counted as backing.
u8 FindExposedFieldOnWhiteSliderLines(const TChessboard& board, int square, const TFieldList<23>* ignored,
                                      const TFieldList<23>& excluded);
// The black king has no free square even with the white king gone, and a black figure next to it is
// held by a single white figure: the first square around that figure that White holds and Black does
// not attack; 255 when none.
u8 FindFieldNextToBlackKingBlocker(const TChessboard& board);
