// Small position tests of White's move preparation: the white attackers of a square with x-ray
// supporters, king-zone and promotion tests of single moves, the distance along the black king's edge,
// region tests with a figure lifted, and two tests of the line of play (a black figure that was a pawn a
// few moves ago, the figures of the unblock list).
// None leaves a change on the board it is given.
#pragma once
#include "core/Chessboard.h"
#include "search/shortsearches/PromotionGuards.h"

// White figures other than the king that could take on (file, rank), those held by a pin left out, with
// the x-ray supporters marked +128: bishops and queens lined up behind an attacking pawn, and every
// further slider behind the first one of a ray. `out` needs room for 15 entries; returns the count.
u8 ListWhiteFiguresAttackingFieldExceptKingWithXRay(const TChessboard& board, i8 file, u8 rank, u8* out);

// After a White king move to the seventh or eighth rank (Black to move): the king now backs a white
// seventh-rank pawn beside it whose promotion square Black holds with one figure only.
bool DidWhiteKingMoveSupportPromotion(const TChessboard& board);
// Every square next to both given squares has a white figure that can take there (none: true).
bool AreCommonNeighbourFieldsCoveredByWhite(const TChessboard& board, u8 file1, u8 rank1, u8 file2, u8 rank2);
// Black to move: a black pawn next to its king has a move that avoids a mate in one.
bool HasBlackPawnNearKingWithSafeMove(TChessboard& board);
void SwapMoves(TMove* a, TMove* b);

// The field lies at least N lines from the black king along the edge the king stands on: 1 far, 0 near,
// 255 when the king stands in a corner of its edge ring or off it.
template <int N>
u8 IsFarAlongEdgeFromBlackKing(const TChessboard& board, i8 field)
{
    const u8 c = ClassifyBlackKingEdgePosition(board);
    if (c == 255) return 255;
    const int d = (c & 1) ? board.BlackKingRank - (field >> 3) : board.BlackKingFile - (field & 7);
    return (d < 0 ? -d : d) >= N ? 1 : 0;
}
// With `emptiedField` cleared, White attacks (by scan) a square of files firstFile..lastFile and ranks
// 0..lastRank. The board is left as it was.
bool IsRectangleAttackedByWhiteWithFieldEmptied(const TChessboard& board, i8 firstFile, i8 firstRank, i8 lastFile, i8 lastRank,
                                                u8 emptiedField);
// HasWhiteControlledFieldInArea on the board with the figure on `field` taken off (counters and tracked
// squares kept in step, all restored).
bool HasWhiteControlledFieldInAreaWithoutFigure(TChessboard& board, i8 firstFile, i8 firstRank, i8 lastFile, i8 lastRank, u8 field);
// A white seventh-rank pawn steps to an empty promotion square; neither square is attacked by Black and
// Black has no legal move but with a figure standing on the promotion square.
bool HasSafeWhitePromotionStep(const TChessboard& board);

// White to move: the black figure on `field` came there, within the last seven black moves of the line,
// from a square that held a black pawn.
bool IsFigureFromRecentBlackPawn(const TChessboard& board, i8 field);
// A figure of the unblock list stands next to `field`, is one of the unblock candidates and no other
// black figure defends it.
bool HasUndefendedListedFigureNearField(const TChessboard& board, i8 field);
