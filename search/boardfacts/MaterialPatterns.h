// Two endgame material patterns with a fixed answer in the choice of special heuristics: White's bishops
// of one colour against a black king whose pawns stand on one edge file, and a lone white queen against
// black rooks with pawns and further support while the black king stands on the edge.
#pragma once
#include "core/Chessboard.h"

// Black has pawns only, all on file a or all on file h; White has only bishops (none included), all on
// squares of one colour.
bool IsOneColourBishopsVersusEdgePawnEnding(const TChessboard& board);
// 0 when that ending is not on the board; else 1 to 7, growing with the black king's distance from the
// edges (1 in a corner, 7 in the centre; 4 never occurs).
u8 GetOneColourBishopsEndingScore(const TChessboard& board);
// 1: a lone white queen against black pawns, a rook or more and a bishop (or two knights with at least
// 51 plies left), the black king on the edge; else 0.
u8 ClassifyQueenAgainstRookAndPawns(const TChessboard& board);
