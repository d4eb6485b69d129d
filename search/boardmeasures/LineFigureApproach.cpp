/*
 * Tests whether an officer can land in one move on an empty field beside the black king, and
 * separately lists White's mobile officers of the highest kind that has any. Sliders share one ray
 * walk, tried per direction, while knights are tested jump by jump. The approach test looks at
 * geometry and occupation alone, not at pins or at attacks on the landing field.
 */
#include "search/boardmeasures/FreeOfficers.h"

#include "core/AttacksGeometry.h"
#include "search/boardtests/TrappedFigures.h"

namespace {

// From (f, r), stepping (df, dr) over empty fields, a field next to the black king is reached.
bool RayReachesKingNeighbour(const TChessboard& b, int f, int r, int df, int dr)
{
    for (int x = f + df, y = r + dr; IsOnBoard(x, y); x += df, y += dr) {
        const int sq = MakeSquare(x, y);
        // An occupied field beside the king ends the ray without success, so a capture there does
        // not count.
        if (KingDistance(sq, b.BlackKingSquare()) == 1 && b.Fields[sq] == EMPTY) return true;
        if (b.Fields[sq] != EMPTY) return false;
    }
    return false;
}

} // namespace

bool CanWhiteLineFigureApproachBlackKing(const TChessboard& b, int f, int r)
{
    const u8 code = b.Fields[MakeSquare(f, r)];
    const u8 type = FigureType(code);
    if (type == FT_KNIGHT) {
        static constexpr int Jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (const auto& j : Jumps) {
            const int x = f + j[0], y = r + j[1];
            if (IsOnBoard(x, y) && b.Fields[MakeSquare(x, y)] == EMPTY && KingDistance(MakeSquare(x, y), b.BlackKingSquare()) == 1) return true;
        }
        return false;
    }
    static constexpr int Straight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static constexpr int Diagonal[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    if (type == FT_ROOK || type == FT_QUEEN)
        for (const auto& d : Straight)
            if (RayReachesKingNeighbour(b, f, r, d[0], d[1])) return true;
    if (type == FT_BISHOP || type == FT_QUEEN)
        for (const auto& d : Diagonal)
            if (RayReachesKingNeighbour(b, f, r, d[0], d[1])) return true;
    return false;
}

void ListFreeWhiteOfficersOfTopType(const TChessboard& board, TFieldList<64>& out)
{
    out.Clear();
    auto listFree = [&](u8 code) {
        for (int sq = 0; sq < 64; ++sq)
            if (board.Fields[sq] == code && !IsWhiteFigureImmobile(board, sq)) out.AddUnique((u8)sq);
    };
    listFree(WQUEEN);
    // A kind is passed over when all its figures are immobile: with a frozen queen and one free
    // rook the list holds just the rook. Bishops and knights share the last step.
    if (out.Count) return;
    listFree(WROOK);
    if (out.Count) return;
    listFree(WBISHOP);
    listFree(WKNIGHT);
}
