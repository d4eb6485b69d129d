// One-field queries of the second level: can Black win the white unit that just moved, is a field denied
// to White by black pawns (or a black bishop), is it attacked by a free white bishop, does a black move
// land on a covered field, is there a black bishop diagonally next to a field, and can White win the
// unit on a field after a move.
//
// Other names: FindUnlistedWhitePawnGuardingField is FindUnlistedSupportingWhitePawn
// (search/boardtests/TrapAnalysis.h).
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Black to move: Black wins the white unit on LastMove.To (not after a capture), en passant included.
bool CanBlackWinLastMovedWhiteUnit(const TChessboard& board);
// A white bishop (not a queen) bears on the field along a diagonal, not held by a pin against it.
bool IsFieldAttackedByFreeWhiteBishop(const TChessboard& board, int file, int rank);
// A free black pawn (or, without one, a black bishop) covers the field from above (below), and no free
// white pawn, bishop or knight bears on it.
bool IsFieldDeniedToWhiteByBlackPawns(const TChessboard& board, int file, int rank);
// The black move from `from` to `to` respects its pin, and the field is not attacked by White's figures
// or is covered by another black figure.
bool IsBlackMoveToFieldCovered(const TChessboard& board, int from, int to);
// A black bishop on one of the four diagonal neighbours of the field.
bool HasBlackBishopOnDiagonalNeighbour(const TChessboard& board, int file, int rank);
// With the move from `from` to `to` made on the board for the test (restored before the answer), White's
// cheapest attacker of the field wins the unit standing there.
bool CanWhiteWinFieldAfterMove(TChessboard& board, int file, int rank, int from, int to);
// An empty field a white knight, bishop, rook or queen can reach; or a black unit that one of them can
// take (with the white king counted when it could take safely). False on a white unit.
bool CanWhiteOfficerTakeOnField(const TChessboard& board, int file, int rank);
// The white units that alone guard a field of the black king's zone go to `guards`, and after `move`
// (a legal white move, made on the ply stack's work slot) the pinners of black figures pinned while they
// bear on its target field too. 1 when every free zone field has a sole guard, 0 otherwise.
u8 CollectSoleGuardsOfBlackKingZone(TChessboard& board, TFieldList<23>& guards, const TMove& move);
