// Reaching a recorded position: whether a board counts as a position recorded after a first move, which
// figures still stand differently from it, and whether White can force it within a few plies.
//
// A record is given as its reference board (only the 64 squares are read) and the squares on which
// black pawns may stand differently (`pawnFields`, `pawnCount`; none when the count is 0).
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The white figures that stand differently from the record. Returns how many queens, rooks, bishops and
// knights the record has more of than the board (summed over the kinds); then nothing is listed. Otherwise
// appends (once each) every differing square holding a white figure, except white pawns that a black pawn
// could reach in the record position (from a listed square, or without a list from a square of a black
// pawn of the board), and returns 0.
u8 ListWhiteFieldsDifferingFromRecord(const TChessboard& board, const TChessboard& record, const u8* pawnFields,
                                      u8 pawnCount, TFieldList<23>& out);
// The black twin: the differing squares holding a black figure. A black pawn is left out only with a
// list, when a listed square without a black pawn on the board could have reached it; each listed square
// explains one pawn.
u8 ListBlackFieldsDifferingFromRecord(const TChessboard& board, const TChessboard& record, const u8* pawnFields,
                                      u8 pawnCount, TFieldList<23>& out);

// The board counts as the record: the squares that differ hold only pawns on either side (a white pawn
// still behind, unless it has just left the recorded square), a recorded black pawn may be missing only
// on a listed square, and without a list no difference lies within two king steps of the black king.
bool MatchesRecordPosition(const TChessboard& board, const TChessboard& record, const u8* pawnFields, u8 pawnCount);

// Orders White's moves for the way to the record: a move that reaches it first, then checks, then quiet
// moves, then moves onto squares Black attacks and White does not cover; moves the move maker refuses
// last (sort key 127). Rewrites the sort keys; the moves are made on the board's child slot.
void SortWhiteMovesTowardRecord(TChessboard& board, TMove* moves, u8 count, const TChessboard& record,
                                const u8* pawnFields, u8 pawnCount);

// White forces the record position (or a mate) within `plies` plies (odd: White to move). Black refutes by
// any capture or any reply after which White cannot go on, unless `quickerMateFallback` is set and the
// quicker-mate analysis proves a mate after that reply. With `castling` White's moves include castling.
// Works on the ply stack's slots below the board; the board itself is not changed.
bool CanForceRecordPosition(TChessboard& board, u16 plies, const TChessboard& record, const u8* pawnFields,
                            u8 pawnCount, bool castling, bool quickerMateFallback);
