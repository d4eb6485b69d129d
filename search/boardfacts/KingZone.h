// Cheap measures of the fight around the black king and of the white king's room, for the search's
// predicates and the choice of special heuristics. None changes the board.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Squares of the window of radius N (1 to 4) around the black king, clipped to the board, that
// hold a white figure other than a pawn (the white king counts).
template <int N>
u8 CountWhiteFiguresNearBlackKing(const TChessboard& board);
// Black figures other than pawns in the window of radius 2, the black king itself not counted.
int CountBlackFiguresNearBlackKing(const TChessboard& board);

// Distinct white figures (pinned ones left out) that can take on a field next to the black king;
// the white king is counted when the kings stand at most two squares apart.
u8 CountWhiteFiguresControllingBlackKingZone(const TChessboard& board);
// The same without white pawns.
u8 CountWhiteFiguresExceptPawnsControllingBlackKingZone(const TChessboard& board);
// Adds to `list` (never cleared) the black figures other than the king that can legally take on a
// field next to the black king; returns the list's count.
u8 ListBlackDefendersOfBlackKingZone(const TChessboard& board, TFieldList<23>& list);
u8 ListBlackDefendersOfBlackKingZoneExceptPawns(const TChessboard& board, TFieldList<23>& list);

// Black knights, bishops, rooks and queens less those the blocked-figure analysis found blocked at the search
// root, taken as a byte.
u8 CountBlackFiguresNotListedAtRoot(const TChessboard& board);
// Black knights, bishops, rooks and queens less the officers found blocked at the search root (at least 0).
u8 CountFreeBlackOfficers(const TChessboard& board);
// Black pawns on squares 0-15 (in practice one step before promotion).
u8 CountBlackPawnsOnSecondRank(const TChessboard& board);

// A white rook on a file (rank) next to the black king reaches the line beyond the king along an
// empty way; a rook next to the king counts only while White defends it.
bool DoesWhiteRookCutOffBlackKing(const TChessboard& board);
// How well a rook on `field` would bear on the black king: 2 on the king's rank or file within one
// line of it, 1 when it reaches such a line along an empty way, else 0.
int GetRookReachToBlackKingZone(const TChessboard& board, int field);
// Black pawns that may capture cover at least three of d4, d5, e4, e5 (with three, five fields of
// c4-c5-f4-f5 and the centre together).
bool DoBlackPawnsHoldCentre(const TChessboard& board);

// A neighbour of the white king without a white figure that Black does not attack, with the king left on
// its square (a square behind it on a black slider's line counts); with the king lifted the test is
// WhiteKingHasFlightSquare (search/boardtests/BlackKingFlights.h).
bool WhiteKingHasFreeNeighbourField(const TChessboard& board);
u8 CountWhiteKingFreeNeighbourFields(const TChessboard& board);
