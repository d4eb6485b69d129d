/*
 * Measures how many fields each side's figures reach, with fields beside the black king weighing
 * more, and judges from the two sums whether White clearly dominates. Lines and knight jumps share
 * one field valuation; kings are scored in their own way, and only White's pawns add to a sum. The
 * scoring leaves the caller's board unchanged. The mate test is independent of the scores: it
 * edits the caller's board, searches it and puts it back.
 */
#include "search/trialsearches/WhiteMaterialDominance.h"

#include "core/AttacksGeometry.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/boardfacts/BlackKingFreeFields.h"

namespace {

constexpr int kStraight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int kKnight[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

// The value of a field for a figure of `white`'s side: more next to the black king, less under an own man.
int FieldValue(const TChessboard& b, int sq, bool white)
{
    // Distance 0 is not "next": the black king's own field counts 1 for White and 0 for Black.
    const bool next = KingDistance(sq, b.BlackKingSquare()) == 1;
    const u8 code = b.Fields[sq];
    const bool own = white ? IsWhiteFigure(code) : IsBlackFigure(code);
    if (own) return next ? 1 : 0;
    return next ? 2 : 1;
}

u16 ScoreLines(const TChessboard& b, int f, int r, const int (&dirs)[4][2], bool white)
{
    int sum = 0;
    for (const auto& d : dirs)
        for (int x = f + d[0], y = r + d[1]; IsOnBoard(x, y); x += d[0], y += d[1]) {
            const int sq = MakeSquare(x, y);
            sum += FieldValue(b, sq, white);
            // The first man met is still scored, then ends the line: a rook with an own man two
            // fields away, far from the black king, gets 1 + 0 in that direction.
            if (b.Fields[sq] != EMPTY) break;
        }
    return (u16)sum;
}

u16 ScoreKnight(const TChessboard& b, int sq, bool white)
{
    int sum = 0;
    for (const auto& j : kKnight) {
        const int x = SquareFile(sq) + j[0], y = SquareRank(sq) + j[1];
        if (IsOnBoard(x, y)) sum += FieldValue(b, MakeSquare(x, y), white);
    }
    return (u16)sum;
}

} // namespace

u16 ScoreWhiteStraightLines(const TChessboard& b, int f, int r) { return ScoreLines(b, f, r, kStraight, true); }
u16 ScoreBlackStraightLines(const TChessboard& b, int f, int r) { return ScoreLines(b, f, r, kStraight, false); }
u16 ScoreWhiteDiagonalLines(const TChessboard& b, int f, int r) { return ScoreLines(b, f, r, kDiagonal, true); }
u16 ScoreBlackDiagonalLines(const TChessboard& b, int f, int r) { return ScoreLines(b, f, r, kDiagonal, false); }

u16 ScoreWhiteFigureActivity(const TChessboard& b)
{
    int sum = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int f = SquareFile(sq), r = SquareRank(sq);
        switch (b.Fields[sq]) {
        // The nearer the kings, the more it adds: distance 2 gives 5, distance 7 gives 0.
        case WKING: sum += 7 - KingDistance(sq, b.BlackKingSquare()); break;
        case WBISHOP: sum += ScoreWhiteDiagonalLines(b, f, r); break;
        case WROOK: sum += ScoreWhiteStraightLines(b, f, r); break;
        case WQUEEN: sum += ScoreWhiteDiagonalLines(b, f, r) + ScoreWhiteStraightLines(b, f, r); break;
        case WKNIGHT: sum += ScoreKnight(b, sq, true); break;
        default: break;
        }
    }
    return (u16)(sum + CountWhitePawnsNearBlackKing(b));
}

u16 ScoreBlackFigureActivity(const TChessboard& board)
{
    // Works on a copy, because the king is lifted off its field while its free fields are counted.
    TChessboard b = board;
    int sum = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int f = SquareFile(sq), r = SquareRank(sq);
        switch (b.Fields[sq]) {
        case BKING:
            // A king on the last rank with a white pawn directly below it adds nothing, whatever
            // free fields it has.
            if (r == 7 && b.Fields[sq - 8] == WPAWN) break;
            b.Fields[sq] = EMPTY;
            sum += CountBlackKingFreeFields(b);
            b.Fields[sq] = BKING;
            break;
        case BBISHOP: sum += ScoreBlackDiagonalLines(b, f, r); break;
        case BROOK: sum += ScoreBlackStraightLines(b, f, r); break;
        case BQUEEN: sum += ScoreBlackDiagonalLines(b, f, r) + ScoreBlackStraightLines(b, f, r); break;
        case BKNIGHT: sum += ScoreKnight(b, sq, false); break;
        default: break;
        }
    }
    return (u16)sum;
}

bool IsWhiteMaterialDominant(const TChessboard& b)
{
    const int whiteHeavy = b.WhiteQueens + b.WhiteRooks, blackHeavy = b.BlackQueens + b.BlackRooks;
    const int whiteOfficers = whiteHeavy + b.WhiteBishops + b.WhiteKnights;
    if (whiteHeavy > 2 && blackHeavy == 0) return true;
    const i16 w = (i16)ScoreWhiteFigureActivity(b), black = (i16)ScoreBlackFigureActivity(b);
    // Against a bare edge king the lower ratio applies, but the floor of 21 still holds: with a
    // black score of 5, ratio 4 asks for 20, so 21 decides, while ratio 5 asks for 25.
    const int ratio = whiteHeavy >= 2 && blackHeavy == 0 && b.BlackKingEdgeDistance() == 0 ? 4 : 5;
    return w >= ratio * black && w >= 21 && whiteOfficers > 2;
}

bool HasWhiteMateInThreeWithoutPromotionPawn(TChessboard& b)
{
    if (b.PliesLeft < 14) return false;
    int first = -1, second = -1;
    // Two pawns are enough to look at, since squares run rank by rank and pawns nearest promotion
    // come first.
    for (int sq = 0; sq < 64 && second < 0; ++sq)
        if (b.Fields[sq] == BPAWN) (first < 0 ? first : second) = sq;
    if (first < 0 || SquareRank(first) != 1 || KingDistance(first, b.BlackKingSquare()) < 3) return false;
    if (second >= 0 && SquareRank(second) == 1) return false;
    // The board comes back whole, derived fields and Heur included, whatever the search did to them.
    const TChessboard saved = b;
    b.Fields[first] = EMPTY;
    bool mate = false;
    // Lifting the pawn can open a line onto the black king; a position with that king already in
    // check is not searched and counts as no mate.
    if (b.RecomputeFromSquares(false) && b.BlackKingChecker < 0) mate = HasWhiteMateInThree(b);
    b = saved;
    return mate;
}
