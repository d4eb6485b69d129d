// The room of a king: flight squares, free squares around a square, and the classification of the
// black king's flight squares that the surrounded-king test compares with its allowance. (The
// plain flight test BlackKingHasFlightSquare is the core's: core/BoardQueries.h.)
#pragma once
#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/Chessboard.h"

// The white king has a neighbour without a white figure that Black does not attack with the king lifted
// (a black slider through the king's square also holds the square behind it).
bool WhiteKingHasFlightSquare(const TChessboard& board);
// Free squares around (file, rank) with the black king lifted (the king's square may be one).
u8 CountBlackKingFreeFieldsAround(const TChessboard& board, int file, int rank);
// The same count with every two free edge squares counted as one.
u8 CountBlackKingFreeFieldsAroundEdgeHalf(const TChessboard& board, int file, int rank);
// More than n free neighbours of the black king, free edge squares counted once in all.
bool HasBlackKingMoreFlightSquaresEdgeOnce(const TChessboard& board, u8 n);
// The squares next to the black king (on the board) that hold no black figure and that neither the white
// king, a white pawn nor a white knight covers: the flight squares before White's sliders are asked. No
// rating or classification of the flights exceeds their count.
u64 BlackKingOpenNeighbours(const TChessboard& board);
// The same squares when more than `limit` neighbours of the king hold no black figure, else 0: then no more
// than the limit are open either, and White's king, pawns and knights are not asked. Inline: the position test
// asks it of most positions, and most of them end with the first count.
inline u64 BlackKingOpenNeighboursOver(const TChessboard& board, int limit)
{
    // The king's neighbours lie on the three ranks around it, and the white pawns that take on them on the
    // two ranks below those: four ranks hold both, the black figures and the pawns read from them alone.
    const int kr = board.BlackKingRank;
    u64 black, pawns;
    BlackAndCodeSquaresOnFourRanks(board.Fields, kr < 2 ? 0 : kr > 6 ? 4 : kr - 2, WPAWN, black, pawns);
    const u64 unoccupied = StepTargets.King[board.BlackKingSquare()] & ~black;
    // White's king, pawns and knights only take squares away: with no more than the limit left, none is asked.
    if (CountSquares(unoccupied) <= limit) return 0;
    return unoccupied & ~AttackScan::WhiteKingPawnKnightAttacks(board, pawns);
}
// The classifications below may exceed the allowance: they never exceed the count of the open neighbours of
// a king on the board (a king off it is always asked, no king never).
bool MayBlackKingFlightsExceed(const TChessboard& board, int allowance);
// Flight squares of the black king judged against the allowance n: 0 surrounded, 3 a closed
// line or corner pattern, else the number of flight squares. mode 0 counts only; 1 adds the
// per-square test, 254 the excess test before it.
u8 ClassifyBlackKingFlightSquares(const TChessboard& board, u8 n, u8 mode);
// The same with two free edge squares counted as one.
u8 ClassifyBlackKingFlightSquaresAlt(const TChessboard& board, u8 n, u8 mode);
// 1 when a neighbour of the black king inside c3-f6 is not attacked by White (king lifted).
u8 HasBlackKingCentralFlightSquare(const TChessboard& board);
// White can take an undefended black figure next to the black king.
bool CanWhiteCaptureUndefendedFigureNearBlackKing(const TChessboard& board);
// A white rook or queen sees file `file` (any value) from the black king's rank / rank `rank` from its file.
bool IsFileWatchedByWhiteRookOrQueen(const TChessboard& board, int file);
bool IsRankWatchedByWhiteRookOrQueen(const TChessboard& board, int rank);
// A black figure other than a pawn can take on a neighbour of the black king that holds no black figure.
bool IsBlackKingZoneDefendedByBlackFigure(const TChessboard& board);
// Free squares at king distance two from the black king, counted up to 3.
u8 CountBlackKingFreeFieldsAtDistanceTwo(const TChessboard& board);
// Offset (+-1 file, +-8 rank) of the line next to the black king holding three of the first four squares; 0 none.
i8 GetThreeFieldLineOffsetFromBlackKing(const TChessboard& board, const u8* squares);
// A neighbour of (file, rank) has no black defender other than the king and is attacked by the
// white queen and at least one more white figure.
bool HasNeighbourFieldHeldByQueenAndSupport(const TChessboard& board, int file, int rank);
