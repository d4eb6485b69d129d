// Counts of the units of each side that can move, or move safely, with the fields of those units.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The black units (king, figures, pawns by captures only) that have a move after which White has none of
// its quick wins (after a White pass when White is to move); their fields are listed.
u8 CountBlackUnitsWithSafeMoves(TChessboard& board, u8 flag, TFieldList<23>& list);
// White twin of CountBlackUnitsWithSafeMoves.
u8 CountWhiteUnitsWithSafeMoves(TChessboard& board, u8 flag, TFieldList<23>& list);
// The white units, the king's moves first, that have a move passing its safety test.
u8 ListWhiteUnitsWithSafeMoves(TChessboard& board, u8 flag, TFieldList<23>& list);
// CountBlackUnitsWithSafeMoves with a per-unit test that does not restrict pawns to captures.
u8 CountBlackUnitsWithQuietSafeMoves(TChessboard& board, u8 flag, TFieldList<23>& list);
// The black units with a legal move (pawns by captures only).
u8 CountBlackUnitsWithLegalMoves(TChessboard& board, u8 flag, TFieldList<23>& list);
// CountBlackUnitsWithLegalMoves without the list.
u8 CountMovableBlackUnits(TChessboard& board);
// Over White's moves, the least black mobility count left (0: some move leaves Black, not in check, with
// nothing but legal moves of no count); Black's officers plus one when no move lowers it.
u8 GetLeastBlackMobilityAfterWhiteMove(TChessboard& board);
