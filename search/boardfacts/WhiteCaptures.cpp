// White's captures by figure and White's moves onto one square.
#include "search/boardfacts/WhiteCaptures.h"

#include "core/AttacksInternal.h"
#include "core/MoveWriter.h"

using namespace AttackScan;
using namespace MoveWriter;

namespace {

// The capture rays by RayTables direction: north, south, east, west; north-east, north-west, south-east,
// south-west.
constexpr int RookCaptureRays[4] = {2, 6, 0, 4};
constexpr int BishopCaptureRays[4] = {1, 3, 7, 5};
constexpr TStep CollectorDiagonals[4] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr TStep CollectorStraights[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// The first figure of each ray in the rays' order, from the occupied squares as one set.
void PutFirstBlackAlong(const TChessboard& b, int square, const int (&directions)[4], TMove*& out)
{
    // The set holds both colours, so a white figure standing nearer closes the ray and hides a
    // black one behind it.
    const u64 occupied = OccupiedSquares(b.Fields);
    for (const int d : directions) {
        const u64 met = RayTables.Ray[square][d] & occupied;
        if (!met) continue;
        const int first = NearestOnRay(met, d);
        if (IsBlackFigure(b.Fields[first])) Put(out, square, first);
    }
}

// The black pawn beside (file, rank) has just made its double step to (pawnFile, rank).
bool JustDoubleStepped(const TChessboard& b, int pawnFile, int rank)
{
    // Black's double step ends on rank index 4, and LastMove is only relied on when the board has
    // a parent. A pawn on 36 passes only if the last move went from 52 (36 + 16) to 36.
    if (!IsOnBoard(pawnFile, rank) || rank != 4 || !b.Parent) return false;
    const int at = MakeSquare(pawnFile, rank);
    return IsPawnOf<false>(b.Fields[at]) && b.LastMove.To == at && b.LastMove.From == at + 16;
}

} // namespace

u8 GenerateWhiteKingCaptures(const TChessboard& board, int file, int rank, TMove* out)
{
    TMove* const start = out;
    for (const auto& s : KingSteps) {
        const int x = file + s[0], y = rank + s[1];
        if (IsOnBoard(x, y) && IsBlackFigure(board.Fields[MakeSquare(x, y)])) Put(out, MakeSquare(file, rank), MakeSquare(x, y));
    }
    return (u8)(out - start);
}

u8 GenerateWhitePawnCapturesInCheck(const TChessboard& board, int file, int rank, TMove* out)
{
    TMove* const start = out;
    const int c = board.WhiteKingChecker;
    // A negative value means no check. In double check, taking one checker leaves the other, so no
    // pawn capture can help.
    if (c < 0 || c == DoubleCheck) return 0;
    const int sq = MakeSquare(file, rank), cf = SquareFile(c), cr = SquareRank(c);
    if (cr == rank + 1 && AbsInt(cf - file) == 1 && !IsPinnedForCapture(board, true, sq, c)) PutPawnMove(out, sq, c);
    // En passant lands one rank above the checking pawn: with the white pawn on 36 and the checker
    // on 35, the target is 43 (35 + 8). The pin test leaves out the taken pawn, because both pawns
    // leave the rank together.
    if (cr == rank && AbsInt(cf - file) == 1 && JustDoubleStepped(board, cf, rank) &&
        !IsPinnedToWhiteKingWithoutFigure(board, file, rank, cf, rank + 1, c))
        Put(out, sq, c + 8);
    return (u8)(out - start);
}

u8 GenerateWhitePawnCaptures(const TChessboard& board, int file, int rank, TMove* out)
{
    // Check comes first: in check the captures are limited to taking the checker and pins are
    // tested, which the rest of this method does not do.
    if (board.WhiteKingChecker >= 0) return GenerateWhitePawnCapturesInCheck(board, file, rank, out);
    TMove* const start = out;
    const int sq = MakeSquare(file, rank);
    if (rank >= 7) return 0;
    // Side by side: the capture to the left and the en passant to the left, then the same to the right.
    for (int df : {-1, 1}) {
        // A double step has just crossed the en passant target, so that square is empty and the
        // two tests do not both write a move for one side.
        if (IsOnBoard(file + df, rank + 1) && IsBlackFigure(board.Fields[MakeSquare(file + df, rank + 1)]))
            PutPawnMove(out, sq, MakeSquare(file + df, rank + 1));
        if (JustDoubleStepped(board, file + df, rank)) Put(out, sq, MakeSquare(file + df, rank + 1));
    }
    return (u8)(out - start);
}

u8 GenerateRookLineCaptures(const TChessboard& board, int square, TMove* out)
{
    TMove* const start = out;
    PutFirstBlackAlong(board, square, RookCaptureRays, out);
    return (u8)(out - start);
}

u8 GenerateBishopDiagonalCaptures(const TChessboard& board, int square, TMove* out)
{
    TMove* const start = out;
    PutFirstBlackAlong(board, square, BishopCaptureRays, out);
    return (u8)(out - start);
}

u8 GenerateKnightCaptures(const TChessboard& board, int file, int rank, TMove* out)
{
    TMove* const start = out;
    for (const auto& s : KnightSteps) {
        const int x = file + s[0], y = rank + s[1];
        if (IsOnBoard(x, y) && IsBlackFigure(board.Fields[MakeSquare(x, y)])) Put(out, MakeSquare(file, rank), MakeSquare(x, y));
    }
    return (u8)(out - start);
}

u8 GenerateWhiteFigureCaptures(const TChessboard& board, int square, TMove* out)
{
    const int f = SquareFile(square), r = SquareRank(square);
    switch (board.Fields[square]) {
    case WKING: return GenerateWhiteKingCaptures(board, f, r, out);
    case WPAWN: return GenerateWhitePawnCaptures(board, f, r, out);
    case WROOK: return GenerateRookLineCaptures(board, square, out);
    case WBISHOP: return GenerateBishopDiagonalCaptures(board, square, out);
    case WQUEEN: {
        const u8 n = GenerateRookLineCaptures(board, square, out);
        return (u8)(n + GenerateBishopDiagonalCaptures(board, square, out + n));
    }
    case WKNIGHT: return GenerateKnightCaptures(board, f, r, out);
    default: return 0;
    }
}

namespace {

// Works backwards from the target: it looks from there for the white figures that can arrive,
// instead of generating the moves of each figure. With Legal false the pin tests and the test of
// the king's new square drop out. Out advances with each move written while Start stays, so one
// object serves one Run; a second would append to the first one's moves and count both.
template <bool Legal>
class TMovesToField {
public:
    TMovesToField(const TChessboard& board, int target, TMove* out)
        : B(board), T(target), TF(SquareFile(target)), TR(SquareRank(target)), Out(out), Start(out)
    {
    }

    u8 Run()
    {
        if (!CollectsInFull()) {
            PutKing();
            return Count();
        }
        PutKnights();
        // The tracked squares are walked by the figure counts and there is a single queen field,
        // so additional promoted figures send the search to the rays. The two ways may write their
        // moves in a different order.
        if (B.FigureFieldsValid && B.WhiteQueens <= 1 && B.WhiteRooks <= 2 && B.WhiteBishops <= 2) PutTrackedLinePieces();
        else PutLinePiecesByRays();
        PutPawns();
        PutKing();
        return Count();
    }

private:
    const TChessboard& B;
    int T, TF, TR;
    TMove* Out;
    TMove* const Start;

    u8 Count() const { return (u8)(Out - Start); }

    bool CollectsInFull() const
    {
        // Negative means no check. Otherwise the target must be the checker's square or lie
        // between it and the king, or Run tries the king's step alone: with the checker on 60 and
        // the king on 4, target 36 passes and 35 does not.
        const int c = B.WhiteKingChecker;
        if (c < 0 || c == T) return true;
        if (c == DoubleCheck) return false;
        return IsFieldBetweenFields(T, c, B.WhiteKingSquare());
    }

    bool Held(int from) const { return Legal && IsPinnedForCapture(B, true, from, T); }

    void PutKing()
    {
        if (B.WhiteKingFile < 0 || KingDistance(B.WhiteKingFile, B.WhiteKingRank, TF, TR) != 1) return;
        if (Legal) {
            // The king comes off a copy because it would shield the squares behind it: with the
            // king on 12 and a black rook on 60, square 4 looks free until the king is lifted.
            TChessboard lifted = B;
            lifted.Fields[B.WhiteKingSquare()] = EMPTY;
            if (lifted.IsFieldAttackedByBlack(TF, TR)) return;
        }
        Put(Out, B.WhiteKingSquare(), T);
    }

    void PutKnights()
    {
        if (B.WhiteKnights == 0) return;
        for (int i = 0; i < KnightJumps.Count[T]; ++i) {
            // A knight's jump works both ways, so the target's own jumps name each square a knight
            // can come from.
            const int sq = T + KnightJumps.Offsets[T][i];
            if (B.Fields[sq] != WKNIGHT) continue;
            // No jump stays on a pin line, so a pinned knight is out whatever the target.
            if (Legal && B.IsWhiteFigureFrozenByPin(SquareFile(sq), SquareRank(sq))) continue;
            Put(Out, sq, T);
        }
    }

    void PutFirstAlong(TStep s, bool diagonal)
    {
        for (int x = TF + s.File, y = TR + s.Rank; IsOnBoard(x, y); x += s.File, y += s.Rank) {
            const int sq = MakeSquare(x, y);
            const u8 code = B.Fields[sq];
            // The first figure met ends the walk whether or not it can move to the target, since
            // it blocks those behind it.
            if (code == EMPTY) continue;
            if ((diagonal ? IsWhiteDiagonalSlider(code) : IsWhiteLineSlider(code)) && !Held(sq)) Put(Out, sq, T);
            return;
        }
    }

    void PutLinePiecesByRays()
    {
        if (B.WhiteBishops + B.WhiteQueens)
            for (const TStep& s : CollectorDiagonals) PutFirstAlong(s, true);
        if (B.WhiteRooks + B.WhiteQueens)
            for (const TStep& s : CollectorStraights) PutFirstAlong(s, false);
    }

    void PutTracked(int sq, u8 code, bool straight, bool diagonal)
    {
        if (sq < 0 || sq > 63 || sq == T || B.Fields[sq] != code) return;
        const int f = SquareFile(sq), r = SquareRank(sq);
        const bool onStraight = f == TF || r == TR, onDiagonal = AbsInt(f - TF) == AbsInt(r - TR);
        if (((straight && onStraight) || (diagonal && onDiagonal)) && IsPathEmpty(B, f, r, TF, TR) && !Held(sq)) Put(Out, sq, T);
    }

    void PutTrackedLinePieces()
    {
        if (B.WhiteQueens) PutTracked(B.WhiteQueenField, WQUEEN, true, true);
        for (int i = 0; i < B.WhiteBishops; ++i) PutTracked(B.WhiteBishopFields[i], WBISHOP, false, true);
        for (int i = 0; i < B.WhiteRooks; ++i) PutTracked(B.WhiteRookFields[i], WROOK, true, false);
    }

    void PutPawnMove(int from)
    {
        // The member hides the writer's function of the same name, so the call needs its
        // namespace. One pin test covers all the promotions of the pawn.
        if (!Held(from)) MoveWriter::PutPawnMove(Out, from, T);
    }

    void PutPawns()
    {
        // No white pawn arrives on rank index 0 or 1; leaving here also keeps T - 8 on the board.
        if (TR < 2 || B.WhitePawns == 0) return;
        if (B.Fields[T] != EMPTY) {
            for (int df : {-1, 1})
                if (IsOnBoard(TF + df, TR - 1) && B.Fields[MakeSquare(TF + df, TR - 1)] == WPAWN) PutPawnMove(MakeSquare(TF + df, TR - 1));
            return;
        }
        const int below = T - 8;
        // For target 28 a pawn on 20 steps once; a pawn on 12 steps twice, which also needs 20 to
        // be empty.
        if (B.Fields[below] == WPAWN) PutPawnMove(below);
        else if (TR == 3 && B.Fields[below] == EMPTY && B.Fields[below - 8] == WPAWN && !Held(below - 8)) Put(Out, below - 8, T);
        // En passant only on a board with a parent: without one its last move is a stale record, not the
        // double step just made, and the capture written from it would be one the position does not allow
        // (a wrong move in the list).
        if (TR == 5 && B.Parent && B.LastMove.From == T + 8 && B.LastMove.To == below && IsPawnOf<false>(B.Fields[below])) {
            for (int df : {-1, 1}) {
                const int f = TF + df;
                if (!IsOnBoard(f, 4) || B.Fields[MakeSquare(f, 4)] != WPAWN) continue;
                // Two pawns leave rank index 4 at once, which can open that rank to the king
                // although neither pawn alone is pinned; the test therefore leaves out the pawn on
                // the square below.
                if (Legal && IsPinnedToWhiteKingWithoutFigure(B, f, 4, TF, TR, below)) continue;
                Put(Out, MakeSquare(f, 4), T);
            }
        }
    }
};

} // namespace

u8 CollectWhiteLegalMovesToField(const TChessboard& board, int target, TMove* out)
{
    return TMovesToField<true>(board, target, out).Run();
}

u8 CollectWhiteFigureLegalTargets(const TChessboard& board, int target, TMove* out)
{
    return TMovesToField<false>(board, target, out).Run();
}
