// Black's moves figure by figure, White's moves batch by batch for the core search, and the
// counts of Black's legal moves that the move preparation and the search helpers ask for.
#include "core/AttacksInternal.h"

using namespace AttackScan;

namespace {

constexpr TStep BishopRays[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr TStep RookRays[4] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

// Writes pseudo-legal moves from out onwards, ray by ray, and returns their number; the caller
// supplies enough room and filters for pins and checks.
u8 GenerateSliderMoves(const TChessboard& b, int field, const TStep (&rays)[4], TMove* out)
{
    int n = 0;
    const int file = SquareFile(field), rank = SquareRank(field);
    for (const TStep& s : rays) {
        for (int x = file + s.File, y = rank + s.Rank; IsOnBoard(x, y); x += s.File, y += s.Rank) {
            const int to = MakeSquare(x, y);
            const u8 code = b.Fields[to];
            // A black figure ends the ray before its square is recorded, whereas a white one is
            // recorded as a capture and ends the ray afterwards.
            if (IsBlackFigure(code)) break;
            out[n].From = (u8)field;
            out[n].To = (u8)to;
            out[n].Promotion = 0;
            ++n;
            if (code != EMPTY) break;
        }
    }
    return (u8)n;
}

// Legal moves of a black pawn by its pin situation only (Black is not in check).
int CountPawnMoves(const TChessboard& b, int file, int rank)
{
    const int from = MakeSquare(file, rank);
    // On rank 0 the square ahead would be a negative index.
    if (rank == 0) return 0;
    const int ahead = from - 8;
    int count = 0;
    // A pawn with the blocked mark may capture but not advance.
    if (b.Fields[from] == BPAWN && b.Fields[ahead] == EMPTY && !MoveBreaksPin<false>(b, from, ahead)) {
        // A step to the last rank counts four times, once per promotion choice. From square 52
        // with 44 and 36 empty the pawn has two moves; one pin test serves both, as they stay on
        // the same file.
        if (rank == 1) count += 4;
        else if (rank == 6 && b.Fields[ahead - 8] == EMPTY) count += 2;
        else count += 1;
    }
    for (int df : {-1, 1}) {
        if (!IsOnBoard(file + df, rank - 1)) continue;
        const int to = MakeSquare(file + df, rank - 1);
        // The target must hold a white figure, so en passant is not among the counted moves.
        if (IsWhiteFigure(b.Fields[to]) && !MoveBreaksPin<false>(b, from, to)) count += rank == 1 ? 4 : 1;
    }
    return count;
}

// Legality of one black move while Black is not in check, for the exactly-one-move test.
bool IsBlackMoveLegalOutOfCheck(const TChessboard& b, const TMove& m)
{
    const int king = b.BlackKingSquare();
    const bool pawnChangesFile = IsPawnOf<false>(b.Fields[m.From]) && SquareFile(m.From) != SquareFile(m.To);
    // A king move of two files, such as 60 to 62, is castling; a pawn that changes file onto an
    // empty square captures en passant.
    const bool special = (m.From == king && KingDistance(m.From, m.To) > 1) || (pawnChangesFile && b.Fields[m.To] == EMPTY);
    // The king need not be lifted: he is not in check, so no white slider's line runs through him
    // to the square behind.
    if (m.From == king && !special) return !b.IsFieldAttackedByWhite(SquareFile(m.To), SquareRank(m.To));
    if (special) {
        // Castling and en passant are made for real on a scratch copy.
        TChessboard scratch = b;
        // The scratch board is treated as a child of b while the move is made; b itself is not
        // changed.
        scratch.Parent = const_cast<TChessboard*>(&b);
        TMove move = m;
        return scratch.MakeBlackMove(&move, false) != 0;
    }
    return !MoveBreaksPin<false>(b, m.From, m.To);
}

} // namespace

u8 TChessboard::GenerateBlackBishopMoves(int field, TMove* out) const { return GenerateSliderMoves(*this, field, BishopRays, out); }

u8 TChessboard::GenerateBlackRookMoves(int field, TMove* out) const { return GenerateSliderMoves(*this, field, RookRays, out); }

u8 TChessboard::GenerateBlackFigureMoves(int field, TMove* out) const
{
    const int file = SquareFile(field), rank = SquareRank(field);
    const u8 code = Fields[field];
    if (!IsBlackFigure(code)) return 0;
    switch (FigureType(code)) {
    case FT_KING: return GenerateBlackKingMoves(file, rank, out);
    case FT_PAWN: return GenerateBlackPawnMoves(file, rank, out);
    case FT_BISHOP: return GenerateBlackBishopMoves(field, out);
    case FT_ROOK: return GenerateBlackRookMoves(field, out);
    case FT_QUEEN: {
        const u8 n = GenerateBlackRookMoves(field, out);
        // The diagonal moves are appended behind the n straight ones, so neither part overwrites
        // the other.
        return (u8)(n + GenerateBlackBishopMoves(field, out + n));
    }
    case FT_KNIGHT: return GenerateBlackKnightMoves(file, rank, out);
    default: return 0;
    }
}

// Collects pseudo-legal moves, or evasions when in check, and then filters them in place. The
// buffer must therefore hold the unfiltered number, which can exceed the returned one.
u8 TChessboard::GenerateLegalBlackMoves(TMove* out) const
{
    if (BlackKingChecker >= 0) return KeepLegalBlackMoves(out, GenerateBlackCheckEvasions(out));
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackFigure(Fields[sq])) n += GenerateBlackFigureMoves(sq, out + n);
    return KeepLegalBlackMoves(out, n);
}

bool TChessboard::GenerateNextWhiteFigureMoves(TMove* out, u8& count, u8& cursor) const
{
    if (WhiteKingChecker >= 0) {
        // In check the evasions come as one batch together with false, so the caller must look at
        // count even then. This branch adds to count, while the figure branch replaces it.
        count = (u8)(count + GenerateWhiteCheckEvasions(out));
        return false;
    }
    for (int sq = cursor; sq < 64; ++sq) {
        if (!IsWhiteFigure(Fields[sq])) continue;
        const u8 n = GenerateWhiteFigureMoves(sq, out);
        // Figures without moves are passed over, so true means that at least one move was
        // delivered.
        if (n == 0) continue;
        count = n;
        cursor = (u8)(sq + 1);
        return true;
    }
    // Further calls with this cursor end at once. Count is left as it was, so the caller must not
    // read it as a new batch.
    cursor = 64;
    return false;
}

u8 TChessboard::CountLegalMovesOfBlackPawn(int file, int rank) const { return (u8)CountPawnMoves(*this, file, rank); }

u8 TChessboard::CountLegalBlackPawnMoves() const
{
    // A double check can be answered by king moves alone.
    if (BlackKingChecker == DoubleCheck) return 0;
    if (BlackKingChecker >= 0) {
        TMove moves[MaxMovesPerPosition];
        // In check the pin test is not enough, so the pawn moves are picked from the filtered
        // evasions.
        const u8 n = KeepLegalBlackMoves(moves, GenerateBlackCheckEvasions(moves));
        int pawnMoves = 0;
        for (int i = 0; i < n; ++i)
            if (IsPawnOf<false>(Fields[moves[i].From])) ++pawnMoves;
        return (u8)pawnMoves;
    }
    int total = 0;
    for (int sq = 8; sq < 64; ++sq)
        if (IsPawnOf<false>(Fields[sq])) total += CountPawnMoves(*this, SquareFile(sq), SquareRank(sq));
    return (u8)total;
}

// Stops at the second legal move and returns false for none at all. Black must not be in check,
// because the legality test used here assumes it.
bool TChessboard::HasBlackExactlyOneLegalMove() const
{
    if (BlackKingFile < 0) return false;
    int found = 0;
    TMove moves[MaxMovesPerPosition];
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsBlackFigure(Fields[sq])) continue;
        const u8 n = GenerateBlackFigureMoves(sq, moves);
        for (int i = 0; i < n; ++i) {
            if (IsBlackMoveLegalOutOfCheck(*this, moves[i]) && ++found > 1) return false;
        }
    }
    return found == 1;
}

// Tests pins but not checks, so the answer is meant for a black king that is not in check.
bool TChessboard::CanBlackBishopMove(int file, int rank) const
{
    const int from = MakeSquare(file, rank);
    for (const TStep& s : BishopRays) {
        // Every square along one ray keeps or leaves a pin line alike: the first decides.
        if (!IsOnBoard(file + s.File, rank + s.Rank)) continue;
        const int to = MakeSquare(file + s.File, rank + s.Rank);
        if (!IsBlackFigure(Fields[to]) && !MoveBreaksPin<false>(*this, from, to)) return true;
    }
    return false;
}

bool TChessboard::CanBlackRookMove(int file, int rank) const
{
    const int from = MakeSquare(file, rank);
    for (const TStep& s : RookRays) {
        if (!IsOnBoard(file + s.File, rank + s.Rank)) continue;
        const int to = MakeSquare(file + s.File, rank + s.Rank);
        if (!IsBlackFigure(Fields[to]) && !MoveBreaksPin<false>(*this, from, to)) return true;
    }
    return false;
}

bool TChessboard::CanBlackKnightMove(int file, int rank) const
{
    const int from = MakeSquare(file, rank);
    for (int i = 0; i < KnightJumps.Count[from]; ++i) {
        const int to = from + KnightJumps.Offsets[from][i];
        // A pinned knight leaves the pin line with any jump, so the first square not held by a
        // black figure decides for all of them.
        if (!IsBlackFigure(Fields[to])) return !MoveBreaksPin<false>(*this, from, to);
    }
    return false;
}

bool TChessboard::HasBlackLegalMoveWithOtherFigure(int file, int rank) const
{
    const int skipped = MakeSquare(file, rank);
    TMove moves[MaxMovesPerPosition];
    for (int sq = 0; sq < 64; ++sq) {
        if (sq == skipped || !IsBlackFigure(Fields[sq])) continue;
        const u8 n = GenerateBlackFigureMoves(sq, moves);
        // The buffer is reused for each figure, and the first one with a surviving move settles
        // the answer.
        if (n && KeepLegalBlackMoves(moves, n)) return true;
    }
    return false;
}
