// The double check that keeps the black king hemmed in: the choice of the edge heuristics asks it before it
// settles for SH_ASSERTBLACKKINGSURROUNDED on a board that has no king rule yet.
#include "search/shortsearches/SurroundedKingDoubleCheck.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"

namespace {


// A white piece of the rear of a battery along the direction (df, dr): a rook or queen on a line, a bishop
// or queen on a diagonal.
bool IsRearPiece(u8 code, bool diagonal)
{
    return diagonal ? IsWhiteDiagonalSlider(code) : IsWhiteLineSlider(code);
}

// Whether the white unit in front of a battery may move off with a check of its own. A bishop checks only
// from a field of the king's colour and never in front of a diagonal piece; a king only by castling, which
// its move list holds. Pawns are all taken: the double-check test below sorts out what cannot check.
bool IsAdmittedFrontUnit(const TChessboard& b, int square, bool diagonal)
{
    const u8 code = b.Fields[square];
    if (FigureType(code) != FT_BISHOP) return true;
    return !diagonal && SquareColour(square) == SquareColour(b.BlackKingSquare());
}

// The white units that stand alone between a white line piece and the black king.
TFieldList<23> CollectFrontUnits(const TChessboard& b)
{
    TFieldList<23> front;
    static constexpr int Steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& step : Steps) {
        const bool diagonal = step[0] != 0 && step[1] != 0;
        int f = b.BlackKingFile + step[0], r = b.BlackKingRank + step[1];
        int frontSquare = -1;
        for (; IsOnBoard(f, r); f += step[0], r += step[1]) {
            const u8 code = b.Fields[MakeSquare(f, r)];
            if (code == EMPTY) continue;
            if (frontSquare < 0) {
                if (!IsWhiteFigure(code)) break;
                frontSquare = MakeSquare(f, r);
                continue;
            }
            if (IsRearPiece(code, diagonal) && IsAdmittedFrontUnit(b, frontSquare, diagonal))
                front.AddUnique((u8)frontSquare);
            break;
        }
    }
    return front;
}

// After the double check on `child` (made from `parent`), every king step to a field that was empty and
// unattacked before the move leaves the king at most 2 free fields.
bool DoesKingStayHemmedIn(const TChessboard& parent, TChessboard& child)
{
    const int kf = parent.BlackKingFile, kr = parent.BlackKingRank;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((!df && !dr) || !IsOnBoard(f, r)) continue;
            if (parent.Fields[MakeSquare(f, r)] != EMPTY || IsFieldAttackedByWhite(parent, f, r)) continue;
            TChessboard& after = CopyIntoChildSlot(child);
            TMove step{(u8)MakeSquare(kf, kr), (u8)MakeSquare(f, r), 0, 0};
            // Only a move made with a positive answer is made: after one answered negative White can no longer
            // mate, and no count of the king's fields follows.
            if (after.MakeBlackMove(&step, false) <= 0) continue;
            if (FreeFieldsOfLiftedBlackKing(after) > 2) return false;
        }
    return true;
}

// The unit that made `move` on `child` checks the black king from where it landed (for castling, the rook).
// A double check of two uncovered lines (an en passant capture that also takes a pawn off a second line)
// is no move of the front unit's own.
bool GivesCheckByItself(const TChessboard& child, const TMove& move)
{
    int checker = move.To;
    if (child.Fields[move.To] == WKING && AbsInt(SquareFile(move.To) - SquareFile(move.From)) == 2) checker = (move.From + move.To) / 2;
    return CanFigureReachField(child, child.BlackKingSquare(), checker);
}

} // namespace

u8 HasDoubleCheckKeepingKingSurrounded(TChessboard& b, u8)
{
    // The moves are made on the ply stack's snapshots, a White move and then a black king step: without a ply
    // stack there is nowhere to make them, and with one ply left the king's step would take the ply count below
    // zero (it wraps to a huge count). A board without a black king has no king to surround.
    if (!b.PlyStack || b.PliesLeft < 3 || b.BlackKingFile < 0) return 0;
    if (b.WhiteKingChecker == 64 || b.WhiteQueens + b.WhiteRooks + b.WhiteBishops == 0) return 0;
    const TFieldList<23> front = CollectFrontUnits(b);
    TMove candidates[MaxMovesPerPosition];
    int count = 0;
    for (int i = 0; i < front.Count; ++i) {
        TMove moves[MaxMovesPerPosition];
        const u8 n = b.GenerateWhiteFigureMoves(front.Fields[i], moves);
        for (int j = 0; j < n && count < MaxMovesPerPosition; ++j) {
            bool seen = false;
            for (int k = 0; k < count && !seen; ++k) seen = IsSameMove(candidates[k], moves[j]);
            if (!seen) candidates[count++] = moves[j];
        }
    }
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove move = candidates[i];
        if (!child.MakeWhiteMove(&move) || child.BlackKingChecker != 64 || !GivesCheckByItself(child, candidates[i])) continue;
        if (FreeFieldsOfLiftedBlackKing(child) >= 3) continue;
        if (DoesKingStayHemmedIn(b, child)) return 1;
    }
    return 0;
}
