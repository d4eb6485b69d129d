/*
 * Looks outward from the black king along the eight lines for a white unit with a white line piece
 * behind it, then plays the moves of each such front unit to see whether one gives double check
 * and leaves the king short of squares. Geometry only narrows the candidates; the played position
 * decides. Trial moves overwrite one child slot, so the tested board keeps its position.
 */
#include "search/kingwalks/DoubleCheckFlights.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardtests/BlackKingFlights.h"

namespace {

bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }

// The white pawn on (pf, pr) has a capture that gives check to the black king, ordinary or en passant.
bool HasCheckingPawnCapture(const TChessboard& b, int pf, int pr)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    // After capturing, the pawn stands one rank below the king and one file beside it. A pawn on
    // e5 taking on d6 checks a king on c7 or e7, which are the two files tested below.
    if (kr != pr + 2) return false;
    const int pawn = MakeSquare(pf, pr);
    for (int side : {-1, 1}) {
        const int cf = pf + side;
        if (!OnBoard(cf, pr + 1) || (kf != pf && kf != pf + 2 * side)) continue;
        const int target = MakeSquare(cf, pr + 1);
        if (IsBlackFigure(b.Fields[target])) {
            if (!IsMoveBlockedByPin(b, pawn, b.WhiteKingSquare(), target, true)) return true;
            continue;
        }
        // En passant: the black pawn beside has just made its double step.
        const int beside = MakeSquare(cf, pr);
        // En passant takes two pawns off the same rank at once, so the pin test is also given the
        // captured pawn's field.
        if (pr == 4 && b.Fields[target] == EMPTY && b.Fields[beside] == BPAWN && b.LastMove.To == beside &&
            b.LastMove.From == MakeSquare(cf, 6) &&
            !IsPinnedToWhiteKingWithoutFigure(b, pf, pr, cf, pr + 1, beside))
            return true;
    }
    return false;
}

// Drops front units that cannot give check themselves. A bishop must stand on the king's square
// colour: with the king on e8, one on e4 qualifies and one on e5 does not. A pawn short of the
// seventh rank needs a capture, because a plain advance from a line through the king never checks
// it.
bool IsAdmitted(const TChessboard& b, int sq, bool diagonal)
{
    const u8 code = b.Fields[sq];
    const int f = SquareFile(sq), r = SquareRank(sq);
    switch (code) {
    case WKING: return false;
    case WBISHOP: return !diagonal && ((f + r) & 1) == ((b.BlackKingFile + b.BlackKingRank) & 1);
    case WPAWN: return r == 6 || HasCheckingPawnCapture(b, f, r);
    case WROOK:
    case WQUEEN:
    case WKNIGHT: return true;
    default: return false;
    }
}

} // namespace

bool HasWhiteDoubleCheckLeavingFewFlightFields(TChessboard& b, int)
{
    // In double check White may only move the king, which is never an admitted front unit.
    if (b.WhiteKingChecker == 64 || b.WhiteQueens + b.WhiteRooks + b.WhiteBishops == 0 || !b.PlyStack) return false;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    TFieldList<23> front;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            const bool diagonal = df && dr;
            int first = -1, second = -1;
            for (int f = kf + df, r = kr + dr; OnBoard(f, r); f += df, r += dr) {
                if (b.Fields[MakeSquare(f, r)] == EMPTY) continue;
                if (first < 0) {
                    first = MakeSquare(f, r);
                    continue;
                }
                second = MakeSquare(f, r);
                break;
            }
            if (first < 0 || second < 0 || !IsWhiteFigure(b.Fields[first])) continue;
            const u8 bits = diagonal ? 0x44 : 0x48;
            if ((b.Fields[second] & bits) != bits) continue;
            if (IsAdmitted(b, first, diagonal)) front.AddUnique((u8)first);
        }
    // Every move of an admitted front figure is a candidate: only those checking by themselves can give
    // double check, and the make-move routine decides.
    for (int i = 0; i < front.Count; ++i) {
        TMove moves[MaxMovesPerPosition];
        const u8 count = b.GenerateWhiteFigureMoves(front.Fields[i], moves);
        for (int j = 0; j < count; ++j) {
            TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
            child = b;
            // Set after the copy, which would otherwise leave the child with b's own parent.
            child.Parent = &b;
            TMove m = moves[j];
            if (!child.MakeWhiteMove(&m) || child.BlackKingChecker != 64) continue;
            // Only a king move answers a double check, so these free fields are all of Black's
            // replies.
            if (CountBlackKingFreeFieldsAround(child, child.BlackKingFile, child.BlackKingRank) < 3) return true;
        }
    }
    return false;
}
