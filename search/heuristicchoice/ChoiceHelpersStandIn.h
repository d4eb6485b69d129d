// Board tests of the choice of special heuristics that are not built yet: the king-zone and pawn predicates
// and the field-list filters of the choice. Their stand-ins (ChoiceHelpersStandIn.cpp) answer so that the
// choice adds no heuristic because of them.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// A black pawn promotes within the remaining moves (the most advanced one, nearest the a-file among equals).
bool CanBlackPawnPromoteInTime(TChessboard& board);
// The input squares whose unit could reach a square beside the black king along its file or rank.
TFieldList<23>& FilterFieldsReachingSquareBesideBlackKing(TChessboard& board, TFieldList<23>& out, const TFieldList<23>& in);
// The input squares holding a rook or a queen of either colour.
TFieldList<23>& FilterRookLineFields(TChessboard& board, TFieldList<23>& out, const TFieldList<23>& in);
// White pawns on 7th-rank squares that can push or capture.
u8 CountAdvancingWhitePawnsOnSeventhRank(TChessboard& board);
// White pawns in the zone around and below the black king.
u8 CountWhitePawnsInBlackKingZone(TChessboard& board);
// Free fields of the ring two steps from the black king (no black unit, not attacked by White).
u8 CountFreeFieldsTwoStepsFromBlackKing(TChessboard& board);
// The white units other than pawns that guard the black king's neighbour fields (unmarked attackers).
TFieldList<23>& CollectWhiteGuardsOfBlackKingNeighbours(TChessboard& board, TFieldList<23>& out);
// The same, white bishops, rooks and queens only.
TFieldList<23>& CollectWhiteLinePiecesGuardingBlackKingNeighbours(TChessboard& board, TFieldList<23>& out);
// Black takes on a listed field, or the black king steps onto a listed neighbour White does not cover.
bool CanBlackTakeAnyListedField(TChessboard& board, const TFieldList<23>& list);
// At most one field: the first sole white guard of a black king's neighbour that Black can win or that
// stands unprotected.
TFieldList<23>& FindWeakSoleGuardOfBlackKingZone(TChessboard& board, TFieldList<23>& out);
// A white rook or queen reaches the black king's zone along a line.
bool CanWhiteRookOrQueenReachBlackKingZone(TChessboard& board);
