// Black figures against White's pawns on their last ranks, and the black king's edge class.
#include <initializer_list>

#include "search/shortsearches/PromotionGuards.h"

#include "search/boardfacts/LegalityFilters.h"
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardfacts/BlackFigureReach.h"
#include "search/boardfacts/MinorFiguresAgainstPawns.h"

namespace {

// The king is lifted on a copy because it would shield the squares behind it from a white slider:
// with a rook on a7, the king on b7 and a pawn on c7, the rook's line ends on b7, yet after b7xc7
// it reaches c7.
bool IsProtectedAgainstBlackKing(const TChessboard& b, int sq)
{
    TChessboard lifted = b;
    lifted.Fields[b.BlackKingSquare()] = EMPTY;
    return lifted.IsFieldAttackedByWhiteByScan(SquareFile(sq), SquareRank(sq));
}

// The slider on `field` attacks `pawn` (any square) along its lines, the squares between empty.
bool FigureLineHitsPawn(const TChessboard& b, int field, int pawn)
{
    const u8 code = b.Fields[field];
    const int ff = SquareFile(field), fr = SquareRank(field), pf = SquareFile(pawn), pr = SquareRank(pawn);
    const bool diagonal = AbsInt(ff - pf) == AbsInt(fr - pr);
    const bool straight = ff == pf || fr == pr;
    // Bit 4 of the code stands for diagonal sliding and bit 8 for straight sliding; a queen has
    // both, so either geometry will do for it.
    if (!((diagonal && (code & 4)) || (straight && (code & 8)))) return false;
    return IsLineBetweenEmpty(b.Fields, ff, fr, pf, pr);
}

bool IsWhitePawnCaptureAllowed(const TChessboard& b, int from, int to) { return !IsPinnedForCapture(b, true, from, to); }

bool IsBlackMoveAllowed(const TChessboard& b, int from, int to) { return !IsPinnedForCapture(b, false, from, to); }

// The unpinned-move test of the material-risk rules: it also lets an edge figure go while the black king's
// edge mode is set.
bool MayBlackFigureGo(const TChessboard& b, int from, int to)
{
    return MayBlackFigureMove(b, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to));
}

bool NoBlackFigureButKingCovers(const TChessboard& b, int sq)
{
    return !b.IsFieldAttackedByBlackExceptKing(SquareFile(sq), SquareRank(sq));
}

// Step 4 of the catch test: the bishop's race to the promotion square (or the square below it).
bool WinsRaceToTarget(const TChessboard& b, int field, int px, int py)
{
    // A bishop ahead of the pawn on its file already blocks the way, so no distance is needed.
    if (SquareFile(field) == px && SquareRank(field) > py) return true;
    const int promotion = MakeSquare(px, 7);
    // A bishop never leaves its square colour, and the last two squares of a file differ in
    // colour, so exactly one of them is within its reach. For a pawn on e5 a light bishop aims at
    // e8 (3 steps for the pawn), a dark one at e7 (2 steps).
    const int target = SquareColour(promotion) == SquareColour(field) ? promotion : MakeSquare(px, 6);
    const int steps = SquareRank(target) - py;
    int d = 0;
    if (field != target) {
        u8 distances[64];
        // 255 means not reached: the distances spread from the target back towards the bishop, and
        // a field left at 255 exceeds any step count, so that the race is lost.
        for (u8& x : distances) x = 255;
        distances[target] = 0;
        TFieldList<64> frontier;
        frontier.AddUnique((u8)target);
        SpreadBlackBishopDistances(b, distances, frontier, field);
        d = distances[field];
    }
    // The bishop may arrive one move after the pawn and take it on the target. With 2 steps and
    // White to move, two bishop moves suffice (push, move, push, capture); with Black to move
    // there is time for a third.
    return d <= (b.IsWhiteToMove() ? steps : steps + 1);
}

} // namespace

bool CanBlackFigureTakeWhitePawnOnSeventh(const TChessboard& board, int field)
{
    const u8 code = board.Fields[field];
    if (code == BPAWN || !IsBlackFigure(code)) return false;
    for (int pawn = 48; pawn < 56; ++pawn) {
        if (board.Fields[pawn] != WPAWN) continue;
        switch (code) {
        case BKING:
            // The king's own shadow matters here, so the protection test runs with the king
            // lifted.
            if (KingDistance(pawn, field) == 1 && !IsProtectedAgainstBlackKing(board, pawn)) return true;
            break;
        case BBISHOP: case BROOK: case BQUEEN:
            if (FigureLineHitsPawn(board, field, pawn) && MayBlackFigureGo(board, field, pawn)) return true;
            break;
        case BKNIGHT:
            // The product is 2 only for a jump of one by two. A pinned knight can never stay on
            // the pin line, so its pin is tested without regard to the destination.
            if (AbsInt(SquareFile(pawn) - SquareFile(field)) * AbsInt(SquareRank(pawn) - SquareRank(field)) == 2 &&
                !IsBlackFigurePinnedImmobile(board, SquareFile(field), SquareRank(field)))
                return true;
            break;
        default: break;
        }
    }
    return false;
}

bool CanBlackFigureGuardPromotionField(const TChessboard& board, int field)
{
    const u8 code = board.Fields[field];
    if (code == BPAWN || !IsBlackFigure(code)) return false;
    TChessboard b = board;
    for (int pawn = 48; pawn < 56; ++pawn) {
        if (b.Fields[pawn] != WPAWN) continue;
        const int x = pawn + 8;
        if (field == x) return true;
        // The pawn is lifted for both the line and the pin test: a rook on e1 bears on e8 only
        // once the pawn has left e7. It must be put back before the next pawn is tried.
        b.Fields[pawn] = EMPTY;
        bool bears = false;
        switch (code) {
        // Distance alone decides for the king; whether White covers the square is not asked,
        // unlike in the seventh-rank capture test.
        case BKING: bears = KingDistance(field, x) == 1; break;
        case BBISHOP: case BROOK: case BQUEEN: bears = FigureLineHitsPawn(b, field, x) && IsBlackMoveAllowed(b, field, x); break;
        case BKNIGHT:
            bears = AbsInt(SquareFile(x) - SquareFile(field)) * AbsInt(SquareRank(x) - SquareRank(field)) == 2 &&
                    !IsBlackFigurePinnedImmobile(b, SquareFile(field), SquareRank(field));
            break;
        default: break;
        }
        b.Fields[pawn] = WPAWN;
        if (bears) return true;
    }
    return false;
}

bool CanBlackFigureGuardWhitePromotionField(const TChessboard& board, int field)
{
    if (board.Fields[field] == BPAWN) return false;
    TChessboard b = board;
    for (int pawn = 48; pawn < 56; ++pawn) {
        const int x = pawn + 8;
        // A promotion square that is occupied, by either side, stops the push already, so that
        // pawn is passed over.
        if (b.Fields[pawn] != WPAWN || b.Fields[x] != EMPTY) continue;
        b.Fields[pawn] = EMPTY;
        // This includes the figure on `field`: if it already bears on the square, the pawn gives
        // no true answer, as no move to guard it is needed.
        const bool guarded = !NoBlackFigureButKingCovers(b, x);
        // The king holds the square only if it could take the new piece there, so White's cover is
        // tested with the king lifted.
        const bool kingHolds = KingDistance(x, b.BlackKingSquare()) == 1 && !IsProtectedAgainstBlackKing(b, x);
        const bool reaches = !guarded && !kingHolds && CanBlackFigureMove(b, field, x, 0);
        b.Fields[pawn] = WPAWN;
        if (reaches) return true;
    }
    return false;
}

u8 ClassifyBlackKingEdgePosition(const TChessboard& board)
{
    const int ring = board.BlackKingEdgeDistance();
    if (ring > 1) return 255;
    // The ring's border lines: 0 and 7 on the edge, 1 and 6 one step inside. A king on g4 has ring
    // 1 and stands on file 6, which gives 3.
    const int lo = ring, hi = 7 - ring;
    const int f = board.BlackKingFile, r = board.BlackKingRank;
    // Corners come first, since they lie on two border lines and would otherwise be classed by
    // their file.
    if ((f == lo || f == hi) && (r == lo || r == hi)) return 255;
    if (f == lo) return 1;
    if (f == hi) return 3;
    if (r == lo) return 0;
    return 2;
}

bool CanBlackBishopCatchWhitePawn(const TChessboard& board, int field, int pawnFile, int pawnRank)
{
    const int px = pawnFile, py = pawnRank;
    if (!IsOnBoard(px, py) || py >= 7) return false;
    const int promotion = MakeSquare(px, 7);
    if (board.IsWhiteToMove()) {
        const int pawn = MakeSquare(px, py);
        // A safe capture lets the pawn leave the file, so the bishop fails at once: a pawn on e5
        // may take a knight on d6 if the pawn is not pinned and no black figure, the king
        // included, recaptures.
        for (int df : {-1, 1}) {
            if (!IsOnBoard(px + df, py + 1)) continue;
            const int to = MakeSquare(px + df, py + 1);
            if (IsBlackFigure(board.Fields[to]) && IsWhitePawnCaptureAllowed(board, pawn, to) &&
                !board.IsFieldAttackedByBlack(px + df, py + 1))
                return false;
        }
        // One push from promotion the square itself decides, and the race is not consulted: a
        // block or any black attack on it stops the pawn.
        if (py == 6) {
            if (board.Fields[promotion] != EMPTY || board.IsFieldAttackedByBlack(px, 7)) return true;
            return AbsInt(SquareFile(field) - px) == 7 - SquareRank(field) &&
                   IsLineBetweenEmpty(board.Fields, SquareFile(field), SquareRank(field), px, 7) &&
                   MayBlackFigureGo(board, field, promotion);
        }
        // Two pushes are left. A block on either square is enough, and so is a guard of the
        // promotion square by any black figure; the king counts as one only while White does not
        // attack that square.
        if (py == 5) {
            if (board.Fields[promotion] != EMPTY || board.Fields[MakeSquare(px, 6)] != EMPTY) return true;
            if (board.BlackKingSquare() == promotion || board.IsFieldAttackedByBlackExceptKing(px, 7)) return true;
            if (KingDistance(promotion, board.BlackKingSquare()) == 1 && !IsFieldAttackedByWhite(board, px, 7)) return true;
            return HasBlackLegalMoveWithOtherFigure(board, px, 7);
        }
    }
    // Left for the race are all positions with Black to move, and those with White to move where
    // the pawn stands below the sixth rank and has no safe capture.
    return WinsRaceToTarget(board, field, px, py);
}
