// Read-only measures of the black king's surroundings that the choice of the special heuristics takes:
// pawns on the 7th rank, pawns and free fields around the black king, the white figures guarding its
// neighbour fields, black rooks round the white king and white rooks and queens reaching the king's zone;
// and the trimming of the SH_DONTLETFIGUREUNBLOCK list by the sea-snake pendulum fields.
//
// Neighbour fields of a king are visited in the order of the (file, rank) steps (-1,-1), (-1,0),
// (-1,+1), (0,+1), (+1,+1), (+1,0), (+1,-1), (0,-1), off-board ones skipped.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "core/SeaSnakeRecord.h"

// White pawns on the 7th rank.
u8 CountWhitePawnsOnSeventhRank(const TChessboard& board);
// White pawns on the 7th rank that can push (the square ahead empty) or take a black unit diagonally.
u8 CountAdvancingWhitePawnsOnSeventhRank(const TChessboard& board);
// White pawns on the files bf-2..bf+2 and the rank indexes max(br-2, 1)..min(br+1, 6) round the black
// king (bf, br); with the king on the 5th rank the zone reaches down to the 2nd.
u8 CountWhitePawnsInBlackKingZone(const TChessboard& board);
// Black pawns in the 5x5 square round the black king: the core's count, under the name the choice uses.
inline u8 CountBlackPawnsNearBlackKing(const TChessboard& board) { return board.CountBlackPawnsNearBlackKing(); }
// Black pawns in the 3x3 square round the black king.
u8 CountBlackPawnsNextToBlackKing(const TChessboard& board);
// Squares of the ring at file or rank distance exactly 2 from the black king that hold no black unit and
// that White does not attack.
u8 CountFreeFieldsTwoStepsFromBlackKing(const TChessboard& board);
// Neighbour fields of the black king from which a straight line meets a white rook as its first unit
// (the black king blocks lines like any unit).
u8 CountBlackKingNeighboursOnWhiteRookLines(const TChessboard& board);
// Distinct black rooks among the black attackers (x-ray included, the king not) of the white king's
// neighbour fields.
u8 CountBlackRooksGuardingWhiteKingNeighbours(const TChessboard& board);
// Every unmarked white attacker other than a pawn of a neighbour field of the black king (no duplicates);
// `out` is emptied first. (`flag`, here and below, has no effect.)
TFieldList<23>& CollectWhiteGuardsOfBlackKingNeighbours(const TChessboard& board, TFieldList<23>& out, u8 flag = 0);
// The same, keeping only white bishops, rooks and queens.
TFieldList<23>& CollectWhiteLinePiecesGuardingBlackKingNeighbours(const TChessboard& board, TFieldList<23>& out,
                                                                  u8 flag = 0);
// A listed square is attacked by a black figure other than the king, or lies next to the black king and is
// not attacked by White. False for an empty list.
bool CanBlackTakeAnyListedField(const TChessboard& board, const TFieldList<23>& list);
// The first sole white guard of a neighbour field of the black king that Black can attack or that stands
// unprotected next to the king (a queen only when it cannot move); at most one square in `out`.
TFieldList<23>& FindWeakSoleGuardOfBlackKingZone(const TChessboard& board, TFieldList<23>& out, u8 flag = 0);
// A white rook or queen stands near the black king or reaches a square next to it along an open line.
bool CanWhiteRookOrQueenReachBlackKingZone(const TChessboard& board);
// Under SH_DONTLETFIGUREUNBLOCK, removes from the list every figure standing on a pendulum field of the
// sea-snake record (the ply stack's record under SH_SEASNAKE when `record` is null); an emptied list
// switches the heuristic off. Switching it off leaves HeurParams to the caller, which packs it afterwards.
void RemoveRecordFiguresFromUnblockList(TChessboard& board, const TSeaSnakeRecord* record);
inline void RemoveRecordFiguresFromUnblockList(TChessboard& board, const TSeaSnakeRecord& record)
{
    RemoveRecordFiguresFromUnblockList(board, &record);
}
