// Small board tests that the choice of the special heuristics asks about the edge rules, a black pawn's
// promotion race and White's rooks near the black king. None keeps state or changes the board.
//
// The White moves that SH_ZUGZWANGTRIANGLES allows at a node are GetZugzwangTrianglesWhiteMoves
// (SpecialHeuristicServices.h, defined in ZugzwangTriangleMoves.cpp).
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// SH_KEEPKINGONTHEEDGE is set in its strict form with exceptions allowed (the "almost strict" rule).
bool IsKeepKingAlmostStrict(const TChessboard& board);
// The first black pawn in square order (the most advanced one, nearest the a-file among equals) reaches
// its promotion square within the moves left: plies left / 2 >= its distance + 1, where a pawn on its
// start rank counts 5 (its double step). False without a black pawn.
bool CanBlackPawnPromoteInTime(const TChessboard& board);
// A rook standing on the square could step onto a square next to the black king (or is next to it
// already): along its file when it stands within one file of the king, else along its rank, to the square
// of its line next to the king; that square must hold no white pawn and the way there must be empty (a
// white rook on the square sees through the way). False when the square is two files and two ranks away.
bool ReachesSquareBesideBlackKing(const TChessboard& board, int square);
// The squares of `in`, in its order, that pass ReachesSquareBesideBlackKing; `out` is emptied first.
TFieldList<23>& FilterFieldsReachingSquareBesideBlackKing(const TChessboard& board, TFieldList<23>& out,
                                                          const TFieldList<23>& in);
// The squares of `in`, in its order, holding a rook or a queen of either colour; `out` is emptied first.
TFieldList<23>& FilterRookLineFields(const TChessboard& board, TFieldList<23>& out, const TFieldList<23>& in);
// Every black queen, rook, bishop and knight is counted as trapped (in 8-bit arithmetic, as the counts are
// kept).
bool AreAllBlackFiguresTrapped(const TChessboard& board);
