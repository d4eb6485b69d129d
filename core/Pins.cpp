// Pins to either king, frozen white figures, line tests and tracing a figure along the line of play.
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"

using namespace AttackScan;

namespace {

// Shared walk of the two pin tests: the squares between the figure and its king are empty and the
// first figure beyond it, away from the king, is an enemy slider of the line's kind.
template <bool WhiteKing>
bool IsPinnedToKing(const TChessboard& b, int file, int rank)
{
    const int kf = KingFileOf<WhiteKing>(b), kr = KingRankOf<WhiteKing>(b);
    if (kf < 0 || (file == kf && rank == kr) || !AreOnOneLine(file, rank, kf, kr)) return false;
    const int sf = Sign(kf - file), sr = Sign(kr - rank);
    const bool straight = sf == 0 || sr == 0;
    if ((unsigned)file < 8 && (unsigned)rank < 8 && (unsigned)kf < 8 && (unsigned)kr < 8) {
        // By the occupied squares: the squares between empty, then the first figure on the ray away from the king.
        // The pinner is of the other colour than the king.
        const bool enemyHasKind = straight ? HasLineSliders<!WhiteKing>(b) : HasDiagonalSliders<!WhiteKing>(b);
        if (!enemyHasKind) return false;
        const int square = MakeSquare(file, rank), king = MakeSquare(kf, kr);
        const u64 occupied = OccupiedSquares(b.Fields);
        if (SquaresBetween(square, king) & occupied) return false;
        const u8 code = FirstFigureOnRay(b, occupied, square, (RayTables.Direction[square][king] + 4) & 7);
        return straight ? IsLineSliderOf<!WhiteKing>(code) : IsDiagonalSliderOf<!WhiteKing>(code);
    }
    if (!IsPathEmpty(b, file, rank, kf, kr)) return false;
    const bool enemyHasKind = straight ? HasLineSliders<!WhiteKing>(b) : HasDiagonalSliders<!WhiteKing>(b);
    if (!enemyHasKind) return false;
    const u8 code = FirstFigureAlong(b, file, rank, -sf, -sr);
    return straight ? IsLineSliderOf<!WhiteKing>(code) : IsDiagonalSliderOf<!WhiteKing>(code);
}

} // namespace

bool TChessboard::IsPinnedToBlackKing(int file, int rank) const { return IsPinnedToKing<false>(*this, file, rank); }

bool TChessboard::IsPinnedToWhiteKing(int file, int rank) const { return IsPinnedToKing<true>(*this, file, rank); }

bool IsPinnedForCapture(const TChessboard& board, bool white, int square, int target)
{
    return white ? MoveBreaksPin<true>(board, square, target) : MoveBreaksPin<false>(board, square, target);
}

bool IsFieldPinnedToBlackKing(const TChessboard& board, int field)
{
    if (field < 0 || field > 63) return false;
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    const int file = SquareFile(field), rank = SquareRank(field);
    if (kf < 0 || (file == kf && rank == kr) || !AreOnOneLine(file, rank, kf, kr)) return false;
    if (!IsPathEmpty(board, file, rank, kf, kr)) return false;
    // The first figure beyond the square, away from the king: a white rook or queen on a file or rank, a white
    // bishop or queen on a diagonal. What stands on the square itself is not looked at.
    const int sf = Sign(kf - file), sr = Sign(kr - rank);
    const u8 kind = (sf == 0 || sr == 0) ? (u8)0x48 : (u8)0x44;
    return (FirstFigureAlong(board, file, rank, -sf, -sr) & kind) == kind;
}

bool TChessboard::IsWhiteFigureFrozenByPin(int file, int rank) const
{
    const int kf = WhiteKingFile, kr = WhiteKingRank;
    if (kf < 0 || (file == kf && rank == kr)) return false;
    const u8 code = Fields[MakeSquare(file, rank)];
    const bool straight = file == kf || rank == kr;
    if (!straight && AbsInt(file - kf) != AbsInt(rank - kr)) return false;
    // A slider that moves along its pin line is not frozen.
    if (straight ? (code & FT_ROOK) != 0 : (code & FT_BISHOP) != 0) return false;
    if (!IsPathEmpty(*this, file, rank, kf, kr)) return false;
    const u8 beyond = FirstFigureAlong(*this, file, rank, -Sign(kf - file), -Sign(kr - rank));
    return straight ? IsBlackLineSlider(beyond) : IsBlackDiagonalSlider(beyond);
}

bool IsBlackFigurePinnedImmobile(const TChessboard& board, int file, int rank)
{
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    if (kf < 0 || (file == kf && rank == kr)) return false;
    const u8 code = board.Fields[MakeSquare(file, rank)];
    const bool straight = file == kf || rank == kr;
    if (!straight && AbsInt(file - kf) != AbsInt(rank - kr)) return false;
    if (straight) {
        if (code & FT_ROOK) return false;
        // A pawn pinned on its file may still push.
        const bool pushablePawn = code == BPAWN && rank > 0 && board.Fields[MakeSquare(file, rank - 1)] == EMPTY;
        if (file == kf && pushablePawn) return false;
    } else if (code & FT_BISHOP) {
        return false;
    }
    if (!IsPathEmpty(board, file, rank, kf, kr)) return false;
    const u8 beyond = FirstFigureAlong(board, file, rank, -Sign(kf - file), -Sign(kr - rank));
    return straight ? IsWhiteLineSlider(beyond) : IsWhiteDiagonalSlider(beyond);
}

namespace {

// The board with the figure of `liftedField` taken off: the square emptied, its counter lowered and, for a
// tracked white bishop, rook or knight lifted from the first tracked square, the second moved into the first.
// Done on a copy rather than on the board and put back afterwards: the board is handed in read-only, and
// other search threads may be reading it meanwhile (as the parent of their own nodes), which would be a data
// race and show them a figure missing. The pin test gives the same answer on the copy.
TChessboard WithFigureLifted(const TChessboard& board, int liftedField)
{
    TChessboard copy = board;
    if (liftedField >= 0 && liftedField < 64 && copy.Fields[liftedField] != EMPTY) {
        const u8 code = copy.Fields[liftedField];
        copy.Fields[liftedField] = EMPTY;
        UncountFigure(copy, code, (u8)liftedField);
    }
    return copy;
}

} // namespace

u8 IsPinnedToWhiteKingWithoutFigure(const TChessboard& board, int file, int rank, int toFile, int toRank, int liftedField)
{
    const TChessboard copy = WithFigureLifted(board, liftedField);
    return MoveBreaksPin<true>(copy, MakeSquare(file, rank), MakeSquare(toFile, toRank)) ? 1 : 0;
}

u8 IsPinnedToBlackKingWithoutFigure(const TChessboard& board, int file, int rank, int toFile, int toRank, int liftedField)
{
    const TChessboard copy = WithFigureLifted(board, liftedField);
    return MoveBreaksPin<false>(copy, MakeSquare(file, rank), MakeSquare(toFile, toRank)) ? 1 : 0;
}

bool TChessboard::IsLineClearWithFigureOnField(int fileA, int rankA, int fileB, int rankB, u8 code, int field) const
{
    TChessboard copy = *this;
    copy.Fields[field] = code;
    // The figure placed is only ever tested as a blocker; the copy is discarded with it.
    return AreOnOneLine(fileA, rankA, fileB, rankB) && IsPathEmpty(copy, fileA, rankA, fileB, rankB);
}

bool TChessboard::IsBlackRookOrQueenOnAnyField(int count, const u8* fields) const
{
    for (int i = 0; i < count; ++i)
        if (fields[i] < 64 && IsBlackLineSlider(Fields[fields[i]])) return true;
    return false;
}

u8 TChessboard::TraceFigureFromRoot(int rootField) const
{
    // The chain below the search root, newest first; the ply stack bounds its length.
    const TChessboard* chain[PlyStackSlots + SecondBlockSlots + 1];
    int length = 0;
    for (const TChessboard* board = this; board->Parent && length < (int)std::size(chain); board = board->Parent)
        chain[length++] = board;
    int traced = rootField;
    for (int i = length - 1; i >= 0; --i) {
        const TMove& move = chain[i]->LastMove;
        if (move.From == traced) traced = move.To;
        else if (move.To == traced) return NoSquare;
    }
    return (u8)traced;
}

namespace {

template <bool Black, bool Diagonal>
bool IsSliderAlongRay(const TChessboard& b, int file, int rank, int df, int dr)
{
    if (df == 0 && dr == 0) return false;
    const u8 code = FirstFigureAlong(b, file, rank, df, dr);
    if constexpr (Black) return Diagonal ? IsBlackDiagonalSlider(code) : IsBlackLineSlider(code);
    else return Diagonal ? IsWhiteDiagonalSlider(code) : IsWhiteLineSlider(code);
}

} // namespace

bool IsBlackRookOrQueenAlongRay(const TChessboard& board, int file, int rank, int df, int dr)
{
    return IsSliderAlongRay<true, false>(board, file, rank, df, dr);
}

bool IsBlackBishopOrQueenAlongRay(const TChessboard& board, int file, int rank, int df, int dr)
{
    return IsSliderAlongRay<true, true>(board, file, rank, df, dr);
}

bool IsWhiteRookOrQueenAlongRay(const TChessboard& board, int file, int rank, int df, int dr)
{
    return IsSliderAlongRay<false, false>(board, file, rank, df, dr);
}

bool IsWhiteBishopOrQueenAlongRay(const TChessboard& board, int file, int rank, int df, int dr)
{
    return IsSliderAlongRay<false, true>(board, file, rank, df, dr);
}

bool DoesBlackEnPassantExposeKing(const TChessboard& board, const TMove& move) { return DoesEnPassantOpenLine<false>(board, move); }
