// How much freedom Black has before the heuristics are chosen: which black units have a move that does
// not run into a quick mate, whether the figures that can move would only leave themselves hanging, and
// whether White has a quiet move that threatens mate. With White to move each member of the family
// answers for the position after a white pass. After a pass made while Black checked the white king,
// every black unit with a legal move counts at once, and the checking figure counts without a test.
//
// Other names of routines used here: HasBlackUnitMoveAvoidingMateInOne is
// HasBlackFigureOnFieldMoveAvoidingMateInOne (search/probes/BlackEscapeProbes.h).
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Every black unit, king and pawns included, with a move after which White has no mate in one (or can no
// longer mate); their fields are appended to `list` when one is given. `flag` has no effect.
u8 ListBlackUnitsAvoidingMateInOne(TChessboard& board, u8 flag, TFieldList<23>* list);
// 1 when a black figure other than king and pawns has a legal move after which White has no mate within
// four moves (or can no longer mate).
u8 HasBlackFigureMoveAvoidingMateInFour(TChessboard& board);
// 1 when a black figure other than king and pawns has a legal move that does not leave it hanging, found
// before a second figure turns out endangered (only hanging moves, or a move ending White's chances).
u8 HasBlackFigureSafeMove(TChessboard& board);
// Black units other than pawns (the king included) with a legal move that allows no mate in one and does
// not leave the unit hanging; at most 3, and the scan ends at the second endangered unit.
u8 CountBlackUnitsWithSafeMoveAvoidingMateInOne(TChessboard& board);
// Black units other than pawns with a legal move after which White has no mate in one.
u8 CountBlackUnitsWithMoveAvoidingMateInOne(TChessboard& board);
// White to move: a move that gives no check, leaves the black king without a flight field, stands on a
// field Black does not attack, and threatens mate in one should Black pass.
bool HasQuietWhiteMoveThreateningMate(TChessboard& board);
