/*
 * Answers questions about checks and single squares by reading the board's figure array directly.
 * The two checker getters rely on the checker stored in the board; on the double-check mark they
 * take the last move's target, or the scan's first hit when there is no parent. One scan helper
 * serves both colours. Tests that need a figure lifted do so on a local copy, so the caller's
 * board stays as it was.
 */
#include "search/boardmeasures/CheckerQueries.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "search/boardtests/FieldGeometry.h"

namespace {

constexpr int KnightOffsets[8] = {-17, -15, -10, -6, 6, 10, 15, 17};

// An offset added to a square number can wrap round the board edge: 7 + 10 = 17 goes from file 7
// to file 1, so df * dr is 6 * 2 = 12 and the square is rejected. Only a 1-by-2 step gives 2.
bool IsKnightJump(int a, int b)
{
    const int df = std::abs(SquareFile(a) - SquareFile(b)), dr = std::abs(SquareRank(a) - SquareRank(b));
    return df * dr == 2;
}

// Checker of the king on (kf, kr) among the figures of the colour `colour` (FC_WHITE or FC_BLACK).
u8 ScanForChecker(const TChessboard& b, int kf, int kr, u8 colour)
{
    const bool white = colour == FC_WHITE;
    const u8 pawn = colour | FT_PAWN;
    const int pr = white ? kr - 1 : kr + 1;
    // With a white checker and the king on rank 1, pr would be rank 0, where no white pawn can
    // stand; rank 6 is the mirror case for black pawns.
    if (white ? kr > 1 : kr < 6) {
        if (kf > 0 && b.Fields[MakeSquare(kf - 1, pr)] == pawn) return (u8)MakeSquare(kf - 1, pr);
        if (kf < 7 && b.Fields[MakeSquare(kf + 1, pr)] == pawn) return (u8)MakeSquare(kf + 1, pr);
    }
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            const u8 mask = colour | ((df && dr) ? FT_BISHOP : FT_ROOK);
            for (int x = kf + df, y = kr + dr; IsOnBoard(x, y); x += df, y += dr) {
                const u8 c = b.Fields[MakeSquare(x, y)];
                if (c == EMPTY) continue;
                // A queen carries both the bishop and the rook bit and so passes on either kind of
                // line. Any other first figure blocks the ray.
                if ((c & mask) == mask && FigureType(c) != FT_KNIGHT) return (u8)MakeSquare(x, y);
                break;
            }
        }
    const int k = MakeSquare(kf, kr);
    for (int o : KnightOffsets) {
        const int s = k + o;
        if (s >= 0 && s < 64 && IsKnightJump(k, s) && b.Fields[s] == (colour | FT_KNIGHT)) return (u8)s;
    }
    return NoSquare;
}

}  // namespace

u8 FindWhiteCheckerByScan(const TChessboard& b) { return ScanForChecker(b, b.BlackKingFile, b.BlackKingRank, FC_WHITE); }
u8 FindBlackCheckerByScan(const TChessboard& b) { return ScanForChecker(b, b.WhiteKingFile, b.WhiteKingRank, FC_BLACK); }

u8 GetWhiteCheckerSquare(const TChessboard& b)
{
    // A stored -1 becomes 255 through the cast, which is the "none" answer.
    if (b.BlackKingChecker != (i8)DoubleCheck) return (u8)b.BlackKingChecker;
    return b.Parent ? b.LastMove.To : FindWhiteCheckerByScan(b);
}

u8 GetBlackCheckerOfWhiteKing(const TChessboard& b, u8& file, u8& rank)
{
    u8 field = (u8)b.WhiteKingChecker;
    if (b.WhiteKingChecker == (i8)DoubleCheck) field = b.Parent ? b.LastMove.To : FindBlackCheckerByScan(b);
    // Catches both the stored -1, now 255, and an empty scan result, so Fields is never read off
    // the board.
    if (field > 63) {
        file = rank = NoSquare;
        return EMPTY;
    }
    file = (u8)SquareFile(field);
    rank = (u8)SquareRank(field);
    return b.Fields[field];
}

i8 FindFirstWhiteFigureSquare(const TChessboard& b)
{
    for (int s = 0; s < 64; ++s)
        if (IsWhiteFigure(b.Fields[s]) && b.Fields[s] >= WBISHOP) return (i8)s;
    return -1;
}

bool HasWhiteFigureEnPrise(const TChessboard& b)
{
    for (int s = 0; s < 64; ++s) {
        const u8 c = b.Fields[s];
        if (!IsWhiteFigure(c) || c < WBISHOP) continue;
        const int f = SquareFile(s), r = SquareRank(s);
        // The king can take only what White does not cover, hence the attack test for neighbouring
        // squares.
        if (std::max(std::abs(f - b.BlackKingFile), std::abs(r - b.BlackKingRank)) <= 1 && !IsFieldAttackedByWhite(b, f, r)) return true;
        u8 attacker = 0;
        if (b.FindBlackAttackerOfFieldExceptKing(f, r, &attacker)) return true;
    }
    return false;
}

bool IsFileBelowFieldEmpty(const TChessboard& b, i8 field)
{
    for (int s = field - 8; s >= 0; s -= 8)
        if (b.Fields[s] != EMPTY) return false;
    return true;
}

bool IsFileBelowFieldAttackedByWhite(const TChessboard& board, i8 field)
{
    // Besides rank 0, this turns away a negative field before it is used as an index for the write
    // below.
    if (field < 8) return false;
    TChessboard b = board;  // the field's figure is lifted on a copy
    // Left in place, the figure would shield the squares below it from a white rook or queen
    // higher on the file.
    b.Fields[field] = EMPTY;
    for (int s = field - 8; s >= 0; s -= 8)
        if (b.IsFieldAttackedByWhiteByScan(SquareFile(s), SquareRank(s))) return true;
    return false;
}

bool CanBlackKingApproachField(const TChessboard& board, i8 field)
{
    const int k = board.BlackKingSquare();
    const int d = std::max(std::abs(SquareFile(field) - SquareFile(k)), std::abs(SquareRank(field) - SquareRank(k)));
    if (d > 2) return false;
    if (d < 2) return true;
    TFieldList<23> common;
    CollectCommonNeighbourFields(field, (i8)k, common);
    TChessboard b = board;  // the black king lifted on a copy
    // Otherwise the king would hide squares behind it: with a white rook on a5 and the king on e5,
    // f5 would look free on the way to g5.
    b.Fields[k] = EMPTY;
    for (int i = 0; i < common.Count; ++i)
        if (!b.IsFieldAttackedByWhiteByScan(SquareFile(common.Fields[i]), SquareRank(common.Fields[i]))) return true;
    return false;
}
