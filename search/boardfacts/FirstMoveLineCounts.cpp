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

namespace {

// The fields on the far side of the to field `t` of the black line pieces (a bishop or queen along a
// diagonal, a rook or queen along a rank or file) that are the first units seen from `t`, when that far field
// is on the board; -1 when `t` holds a black figure.
int NoteBlackLinePieces(const TChessboard& board, int t, int (&notes)[8])
{
    if (t > 63 || IsBlackFigure(board.Fields[t])) return -1;
    const int tf = SquareFile(t), tr = SquareRank(t);
    int count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const u8 code = FirstFigureBeyond(board.Fields, tf, tr, df, dr);
            if (!IsBlackFigure(code) || !((df != 0 && dr != 0) ? HasBishopBit(code) : HasRookBit(code))) continue;
            if (IsOnBoard(tf - df, tr - dr)) notes[count++] = MakeSquare(tf - df, tr - dr);
        }
    return count;
}

// The geometry of two notes e1, e2 around `t`: not when both share the file or the rank of `t`, nor when all
// three lie on one diagonal.
bool TwoNotesCross(int t, int e1, int e2)
{
    const int tf = SquareFile(t), tr = SquareRank(t);
    const int f1 = SquareFile(e1), r1 = SquareRank(e1), f2 = SquareFile(e2), r2 = SquareRank(e2);
    if ((f1 == f2 && f2 == tf) || (r1 == r2 && r2 == tr)) return false;
    auto onDiagonal = [](int fa, int ra, int fb, int rb) { return AbsInt(fa - fb) == AbsInt(ra - rb); };
    if (!onDiagonal(f1, r1, f2, r2) || !onDiagonal(f1, r1, tf, tr)) return true;
    if (onDiagonal(f2, r2, tf, tr)) return false;
    return true;
}

} // namespace

bool IsFieldCrossedByBlackLines(const TChessboard& board, u32 move)
{
    const int t = (int)((move >> 8) & 0xFF);
    int notes[8];
    const int count = NoteBlackLinePieces(board, t, notes);
    if (count >= 3) return true;
    if (count < 2) return false;
    return TwoNotesCross(t, notes[0], notes[1]);
}

// The same notes and geometry as IsFieldCrossedByBlackLines, but for exactly two black line pieces, as the
// name says: the root analysis puts a move first as a sure answer only when it cuts two lines, and a field
// that three or more black line pieces see is no such interception (the third line still reaches it).
bool DoesMoveInterceptTwoBlackLinePieces(const TChessboard& board, u32 move)
{
    const int t = (int)((move >> 8) & 0xFF);
    int notes[8];
    return NoteBlackLinePieces(board, t, notes) == 2 && TwoNotesCross(t, notes[0], notes[1]);
}
