// The pawn chase of endings with White's king and one figure against black pawns: can one white piece,
// moving alone, win a given black pawn against every defence within three plies; can the king and the
// figure win two pawns between them; and which black pawns are worth asking about.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The white king or figure on `chaser` captures the black pawn on `pawn` safely, moving alone, against
// every black defence; `plies` is 3 with White to move, 2 with Black to move. The pawn and the chaser are
// followed when they move. Moves are made in the ply stack's slots; the board is not changed.
bool CanWhiteFigureWinBlackPawn(TChessboard& board, u8 pawn, u8 chaser, i8 plies);
// Exactly two of the listed squares hold black pawns, and the king (when near) takes one of them while
// White's single figure takes the other.
bool CanWhiteWinBothBlackPawns(TChessboard& board, const TFieldList<23>& pawns);
// Appends to `out` (cleared by the caller) the listed squares that hold black pawns, in list order, then
// Black's passed pawns in square order, each once.
void ListBlackPawnsToChase(const TChessboard& board, const TFieldList<23>& listed, TFieldList<23>& out);
