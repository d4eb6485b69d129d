// The white king's moves with the castling rule, and one white pawn's answers to a check.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/CastlingRule.h"
#include "core/Chessboard.h"
#include "core/MoveWriter.h"

using namespace MoveWriter;

namespace {

// Castling moves of the king on e1 (written as e1-g1, then e1-c1) under the full rule.
void PutWhiteCastlings(const TChessboard& b, TMove*& out)
{
    if (b.WhiteKingChecker >= 0) return;
    if (b.Fields[5] == EMPTY && b.Fields[6] == EMPTY && b.HasWhiteCastlingRight(true) && !b.IsFieldAttackedByBlack(5, 0) &&
        !b.IsFieldAttackedByBlack(6, 0))
        Put(out, 4, 6);
    if (b.Fields[1] == EMPTY && b.Fields[2] == EMPTY && b.Fields[3] == EMPTY && b.HasWhiteCastlingRight(false) &&
        !b.IsFieldAttackedByBlack(3, 0) && !b.IsFieldAttackedByBlack(2, 0))
        Put(out, 4, 2);
}

} // namespace

bool TChessboard::HasWhiteCastlingRight(bool kingSide) const { return CastlingRule::HasRight(*this, true, kingSide); }

u8 TChessboard::GenerateWhiteKingMoves(int file, int rank, TMove* out) const
{
    TMove* const start = out;
    const int from = MakeSquare(file, rank);
    if (IsOnBoard(file, rank)) {
        for (int i = 0; i < KingTargetsInOrder.Count[from]; ++i) {
            const int to = KingTargetsInOrder.Squares[from][i];
            if (!IsWhiteFigure(Fields[to])) Put(out, from, to);
        }
    } else {
        for (const auto& s : KingSteps) {
            const int x = file + s[0], y = rank + s[1];
            if (!IsOnBoard(x, y) || IsWhiteFigure(Fields[MakeSquare(x, y)])) continue;
            Put(out, from, MakeSquare(x, y));
        }
    }
    if (from == 4) PutWhiteCastlings(*this, out);
    return (u8)(out - start);
}

u8 TChessboard::GenerateWhiteKingMovesLeavingBlackKingLine(int file, int rank, TMove* out) const
{
    TMove* const start = out;
    const int from = MakeSquare(file, rank);
    // From the black king's file or rank the king leaves that line only to a field on neither of the two;
    // from elsewhere, to a field on no diagonal through the black king.
    const bool onFileOrRank = file == BlackKingFile || rank == BlackKingRank;
    for (const auto& s : KingSteps) {
        const int x = file + s[0], y = rank + s[1];
        if (!IsOnBoard(x, y) || IsWhiteFigure(Fields[MakeSquare(x, y)])) continue;
        const bool staysOnLine = onFileOrRank ? (x == BlackKingFile || y == BlackKingRank)
                                              : AbsInt(x - BlackKingFile) == AbsInt(y - BlackKingRank);
        if (staysOnLine) continue;
        Put(out, from, MakeSquare(x, y));
    }
    // From e1 only a line along the first rank can be uncovered: castling takes the king off it
    // when the black king stands on that rank with nothing between, and the rook then checks.
    if (from == 4 && BlackKingRank == 0 && IsLineBetweenEmpty(Fields, 4, 0, BlackKingFile, 0)) PutWhiteCastlings(*this, out);
    return (u8)(out - start);
}

u8 GenerateWhitePawnCapturesOfChecker(const TChessboard& b, int file, int rank, TMove* out)
{
    TMove* const start = out;
    if (b.WhiteKingChecker < 0 || b.WhiteKingChecker == DoubleCheck) return 0;
    const int sq = MakeSquare(file, rank);
    const int checker = b.WhiteKingChecker;
    const int cf = SquareFile(checker), cr = SquareRank(checker);
    if (cr == rank + 1 && AbsInt(cf - file) == 1 && !IsPinnedForCapture(b, true, sq, checker)) PutPawnMove(out, sq, checker);
    const u8 checkerCode = b.Fields[checker];
    if (rank == 4 && cr == 4 && AbsInt(cf - file) == 1 && IsBlackFigure(checkerCode) && FigureType(checkerCode) == FT_PAWN &&
        b.Parent && b.LastMove.To == checker && b.LastMove.From == checker + 16 &&
        !IsPinnedToWhiteKingWithoutFigure(b, file, rank, cf, 5, checker))
        Put(out, sq, checker + 8);
    return (u8)(out - start);
}

u8 TChessboard::GenerateWhitePawnCheckEvasions(int file, int rank, TMove* out) const
{
    if (WhiteKingChecker < 0 || WhiteKingChecker == DoubleCheck) return 0;
    // The en-passant capture answers a pawn's check and an interposition a slider's, so no pawn has both.
    TMove* const start = out;
    out += GenerateWhitePawnCapturesOfChecker(*this, file, rank, out);
    const int sq = MakeSquare(file, rank);
    const int checker = WhiteKingChecker;
    const int cf = SquareFile(checker), cr = SquareRank(checker);
    const int kf = WhiteKingFile, kr = WhiteKingRank;
    if ((Fields[checker] & 0x0C) != 0 && cf != kf && Fields[sq + 8] == EMPTY) {
        // Follow the check line from the checker towards the king up to the pawn's file.
        const int sf = Sign(kf - cf), sr = Sign(kr - cr);
        int crossRank = -1;
        const int steps = AbsInt(file - cf);
        if (Sign(file - cf) == sf && steps >= 1 && steps < AbsInt(kf - cf)) crossRank = cr + sr * steps;
        if (crossRank == rank + 1 && !IsPinnedForCapture(*this, true, sq, sq + 8)) {
            PutPawnMove(out, sq, sq + 8);
        } else if (crossRank == 3 && rank == 1 && Fields[sq + 16] == EMPTY && !IsPinnedForCapture(*this, true, sq, sq + 16)) {
            Put(out, sq, sq + 16);
        }
    }
    return (u8)(out - start);
}
