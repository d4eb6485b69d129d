// The line counts the position solver rates first moves by: a rook's room and the squares black
// sliders cross.
#include "search/boardfacts/FirstMoveLineCounts.h"

#include <initializer_list>
#include <utility>

#include "core/AttacksGeometry.h"

namespace {

bool HasBishopBit(u8 code) { return (code & 4) != 0; }
bool HasRookBit(u8 code) { return (code & 8) != 0; }

// The first figure from (f, r) stepping by (df, dr), exclusive; EMPTY when the edge comes first.
u8 FirstFigureBeyond(const u8* fields, int f, int r, int df, int dr)
{
    for (int x = f + df, y = r + dr; IsOnBoard(x, y); x += df, y += dr)
        if (fields[MakeSquare(x, y)] != EMPTY) return fields[MakeSquare(x, y)];
    return EMPTY;
}

} // namespace

u8 CountWhiteRookMovesFromField(const TChessboard& board, int field)
{
    u8 n = 0;
    for (const auto& d : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
        for (int x = SquareFile(field) + d.first, y = SquareRank(field) + d.second; IsOnBoard(x, y); x += d.first, y += d.second) {
            const u8 code = board.Fields[MakeSquare(x, y)];
            if (code == EMPTY) {
                ++n;
                continue;
            }
            if (!IsWhiteFigure(code)) ++n;
            break;
        }
    return n;
}

bool IsFieldCrossedByBlackLines(const TChessboard& board, u32 move)
{
    const int t = (int)((move >> 8) & 0xFF);
    if (t > 63 || IsBlackFigure(board.Fields[t])) return false;
    const int tf = SquareFile(t), tr = SquareRank(t);
    int notes[8], count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const u8 code = FirstFigureBeyond(board.Fields, tf, tr, df, dr);
            if (!IsBlackFigure(code) || !((df != 0 && dr != 0) ? HasBishopBit(code) : HasRookBit(code))) continue;
            if (IsOnBoard(tf - df, tr - dr)) notes[count++] = MakeSquare(tf - df, tr - dr);
        }
    if (count >= 3) return true;
    if (count < 2) return false;
    const int e1 = notes[0], e2 = notes[1];
    const int f1 = SquareFile(e1), r1 = SquareRank(e1), f2 = SquareFile(e2), r2 = SquareRank(e2);
    if ((f1 == f2 && f2 == tf) || (r1 == r2 && r2 == tr)) return false;
    auto onDiagonal = [](int fa, int ra, int fb, int rb) { return AbsInt(fa - fb) == AbsInt(ra - rb); };
    if (!onDiagonal(f1, r1, f2, r2) || !onDiagonal(f1, r1, tf, tr)) return true;
    if (onDiagonal(f2, r2, tf, tr)) return false;
    return true;
}
