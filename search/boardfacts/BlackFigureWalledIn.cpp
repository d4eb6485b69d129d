// Geometric mobility tests of single black figures.
#include "search/boardfacts/BlackFigureWalledIn.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/BlackFigureMoveTests.h"

namespace {

bool IsFreeForBlack(const TChessboard& b, int f, int r) { return IsOnBoard(f, r) && !IsBlackFigure(b.Fields[MakeSquare(f, r)]); }

// N is deduced from the table, so the four-step and eight-jump tables share this code; a white
// figure on the field does not stop a step.
template <int N>
bool AnyStepFree(const TChessboard& b, int f, int r, const int (&steps)[N][2])
{
    for (const auto& s : steps)
        if (IsFreeForBlack(b, f + s[0], r + s[1])) return true;
    return false;
}

// f must lie on the board, as it goes straight into MakeSquare; PawnHasMove checks the edge before
// each call.
bool WhitePawnJustDoubleStepped(const TChessboard& b, int f)
{
    return b.Fields[MakeSquare(f, 3)] == WPAWN && b.LastMove.From == MakeSquare(f, 1) && b.LastMove.To == MakeSquare(f, 3);
}

bool PawnHasMove(const TChessboard& b, int f, int r)
{
    if (r <= 0) return false;
    if (b.Fields[MakeSquare(f, r - 1)] == EMPTY) return true;
    if (f > 0 && IsWhiteFigure(b.Fields[MakeSquare(f - 1, r - 1)])) return true;
    if (f < 7 && IsWhiteFigure(b.Fields[MakeSquare(f + 1, r - 1)])) return true;
    if (r != 3) return false;
    return (f > 0 && WhitePawnJustDoubleStepped(b, f - 1)) || (f < 7 && WhitePawnJustDoubleStepped(b, f + 1));
}

// Asks for each figure kind whether it can step onto a field touching the king on (Kf, Kr). It
// keeps a reference to the board, so it must not outlive it.
struct TNextToKing {
    const TChessboard& B;
    int Kf, Kr;

    bool Near(int f, int r) const { return KingDistance(f, r, Kf, Kr) == 1; }
    bool Counts(int f, int r) const { return IsFreeForBlack(B, f, r); }

    bool Knight(int file, int rank) const
    {
        const int adf = AbsInt(Kf - file), adr = AbsInt(Kr - rank);
        // A jump must end at distance 1 and shortens the two distances by at most 2 and 1. From 4
        // at least 2 remain, and from (3, 3) the best jump leaves 1 and 2, so both cases are
        // dropped.
        if ((adf > adr ? adf : adr) >= 4 || (adf >= 3 && adr >= 3)) return false;
        const int sq = MakeSquare(file, rank);
        for (int i = 0; i < KnightJumps.Count[sq]; ++i) {
            const int to = sq + KnightJumps.Offsets[sq][i];
            if (Counts(SquareFile(to), SquareRank(to)) && Near(SquareFile(to), SquareRank(to))) return true;
        }
        return false;
    }

    // Walk from (f, r) by (sf, sr) while on the board: true at a field within one step of the king's
    // line that counts, stop after the first occupied field.
    bool Walk(int f, int r, int sf, int sr, bool alongFile) const
    {
        for (int x = f + sf, y = r + sr; IsOnBoard(x, y); x += sf, y += sr) {
            const bool within = alongFile ? AbsInt(y - Kr) <= 1 : AbsInt(x - Kf) <= 1;
            if (within && Counts(x, y)) return true;
            // The occupied field is tested above before the walk ends here, so a white figure can
            // be the field stepped on.
            if (B.Fields[MakeSquare(x, y)] != EMPTY) break;
        }
        return false;
    }

    bool RookPart(int file, int rank) const
    {
        const int df = Kf - file, dr = Kr - rank;
        if (AbsInt(df) <= 1) {
            if (AbsInt(dr) <= 1) {
                if (file == Kf || rank == Kr) return true;
                // Diagonal neighbours: a rook on (3, 6) with the king on (4, 7) may go to (3, 7)
                // or (4, 6), both beside the king.
                if (Counts(file, Kr) || Counts(Kf, rank)) return true;
            }
            // Within one file of the king, the walk runs towards its rank: from (3, 2) with the
            // king on (4, 6) it passes (3, 3) and (3, 4) and can count at (3, 5).
            if (Walk(file, rank, 0, Sign(dr), true)) return true;
        }
        return AbsInt(dr) <= 1 && Walk(file, rank, Sign(df), 0, false);
    }

    bool BishopPart(int file, int rank) const
    {
        const int df = Kf - file, dr = Kr - rank;
        if (file != Kf && rank != Kr) {
            const int sf = Sign(df), sr = Sign(dr);
            for (int x = file + sf, y = rank + sr; IsOnBoard(x, y); x += sf, y += sr) {
                if (Near(x, y) && Counts(x, y)) return true;
                if (B.Fields[MakeSquare(x, y)] != EMPTY) return false;
            }
            return false;
        }
        if (rank == Kr) {
            // On the king's rank only a single step can land beside it, since a second leaves the
            // bishop two ranks away. From (2, 4) with the king on (4, 4) that is (3, 3) or (3, 5);
            // from three files off neither step comes close enough.
            if (AbsInt(df) > 2) return false;
            const int s = Sign(df);
            if (rank > 0 && Counts(file + s, rank - 1)) return true;
            if (rank == 7) return false;
            return Counts(file + s, rank + 1);
        }
        // The same rule on the king's file, with file and rank exchanged.
        if (AbsInt(dr) > 2) return false;
        const int s = Sign(dr);
        if (file > 0 && Counts(file - 1, rank + s)) return true;
        if (file == 7) return false;
        return Counts(file + 1, rank + s);
    }
};

} // namespace

bool BlackPieceHasMove(const TChessboard& board, i8 file, i8 rank)
{
    if (!IsOnBoard(file, rank)) return false;
    static constexpr int kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    static constexpr int kStraight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    static constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    switch (board.Fields[MakeSquare(file, rank)]) {
    case BKING:
        return board.BlackKingFile >= 0 && BlackKingHasFlightSquare(board, board.BlackKingFile, board.BlackKingRank);
    case BPAWN: return PawnHasMove(board, file, rank);
    case BBISHOP: return AnyStepFree(board, file, rank, kDiagonal);
    case BROOK: return AnyStepFree(board, file, rank, kStraight);
    case BQUEEN: return BlackQueenHasMove(board, file, rank);
    case BKNIGHT: return AnyStepFree(board, file, rank, kJumps);
    default: return false;
    }
}

bool CanBlackFigureMoveNextToBlackKing(const TChessboard& board, i8 file, i8 rank)
{
    if (!IsOnBoard(file, rank) || board.BlackKingFile < 0) return false;
    const TNextToKing test{board, board.BlackKingFile, board.BlackKingRank};
    const u8 code = board.Fields[MakeSquare(file, rank)];
    // The knight is settled before the bit tests; after that a code with both the rook and the
    // bishop bit can go through both parts.
    if (code == BKNIGHT) return test.Knight(file, rank);
    if (!IsBlackFigure(code)) return false;
    if ((code & FT_ROOK) && FigureType(code) != FT_KNIGHT && test.RookPart(file, rank)) return true;
    return (code & FT_BISHOP) && FigureType(code) != FT_KNIGHT && test.BishopPart(file, rank);
}
