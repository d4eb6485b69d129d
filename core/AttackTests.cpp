// Attack tests by ray scans (White's from the tracked figure squares where possible), attacker
// lists and first-attacker searches of both sides.
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"

using namespace AttackScan;

namespace {

// A white slider on `square` sees the target along a line of its kind with nothing between (`occupied`
// the board's OccupiedSquares, read when first needed).
inline bool SliderSees(const TChessboard& b, int square, int target, u64& occupied)
{
    const int d = RayTables.Direction[square][target];
    if (d == 255 || !(b.Fields[square] & (IsDiagonalDirection(d) ? FT_BISHOP : FT_ROOK))) return false;
    if (!occupied) occupied = OccupiedSquares(b.Fields);
    return (SquaresBetween(square, target) & occupied) == 0;
}

// Pins do not matter here: a pinned figure still gives check and still guards a king's square.
template <bool White, bool WithKing>
bool IsAttackedByScan(const TChessboard& b, int file, int rank)
{
    if constexpr (WithKing) {
        const int kf = KingFileOf<White>(b);
        if (kf >= 0 && KingDistance(kf, KingRankOf<White>(b), file, rank) <= 1) return true;
    }
    const int pawnRank = rank + (White ? -1 : 1);
    if (White ? rank >= 2 : rank <= 5) {
        if (file >= 1 && IsPawnOf<White>(b.Fields[MakeSquare(file - 1, pawnRank)])) return true;
        if (file <= 6 && IsPawnOf<White>(b.Fields[MakeSquare(file + 1, pawnRank)])) return true;
    }
    const int target = MakeSquare(file, rank);
    if ((White ? b.WhiteKnights : b.BlackKnights) != 0) {
        const i8* jumps = KnightJumps.Offsets[target];
        for (int i = 0; i < 8; ++i)
            if (b.Fields[target + jumps[i]] == KnightOf<White>()) return true;
    }
    const bool diagonals = HasDiagonalSliders<White>(b), lines = HasLineSliders<White>(b);
    return (diagonals || lines) && IsSliderFirstOnRays<White>(b, target, diagonals, lines);
}

} // namespace

bool TChessboard::IsFieldAttackedByBlack(int file, int rank) const { return IsAttackedByScan<false, true>(*this, file, rank); }

bool TChessboard::IsFieldAttackedByBlackExceptKing(int file, int rank) const
{
    return IsAttackedByScan<false, false>(*this, file, rank);
}

bool TChessboard::IsFieldAttackedByWhiteByScan(int file, int rank) const { return IsAttackedByScan<true, true>(*this, file, rank); }

bool TChessboard::IsFieldAttackedByBlackWithoutFigure(int file, int rank, int emptiedField) const
{
    TChessboard copy = *this;
    copy.Fields[emptiedField] = EMPTY;
    return copy.IsFieldAttackedByBlack(file, rank);
}

u8 TChessboard::ListWhiteFiguresAttackingField(int file, int rank, u8* list) const
{
    return ListAttackers<true, true, EPinned::Mark, true>(*this, file, rank, list);
}

u8 TChessboard::ListWhiteFiguresAttackingFieldWithoutBatteries(int file, int rank, u8* list) const
{
    return ListAttackers<true, true, EPinned::Mark, false>(*this, file, rank, list);
}

u8 TChessboard::ListBlackFiguresAttackingField(int file, int rank, u8* list) const
{
    return ListAttackers<false, true, EPinned::LeaveOut, true>(*this, file, rank, list);
}

u8 TChessboard::ListBlackFiguresAttackingFieldExceptKing(int file, int rank, u8* list) const
{
    return ListAttackers<false, false, EPinned::LeaveOut, false>(*this, file, rank, list);
}

bool TChessboard::FindWhiteAttackerOfField(int file, int rank, u8* out) const
{
    return FindAttacker<true, true, EPinned::Mark, false>(*this, file, rank, out);
}

bool TChessboard::FindWhiteAttackerOfFieldExceptKing(int file, int rank, u8* out) const
{
    return FindAttacker<true, false, EPinned::LeaveOut, false>(*this, file, rank, out);
}

bool TChessboard::FindBlackAttackerOfFieldExceptKing(int file, int rank, u8* out) const
{
    return FindAttacker<false, false, EPinned::LeaveOut, false>(*this, file, rank, out);
}

bool TChessboard::FindBlackAttackerOfFieldWithoutFigure(int file, int rank, u8* out, int emptiedField) const
{
    TChessboard copy = *this;
    copy.Fields[emptiedField] = EMPTY;
    return copy.FindBlackAttackerOfFieldExceptKing(file, rank, out);
}

// --- the second-level members: the same walk with other choices for the king, pins and batteries ---

u8 ListWhiteFiguresAttackingFieldExceptKing(const TChessboard& board, int file, int rank, u8* list)
{
    return ListAttackers<true, false, EPinned::LeaveOut, false>(board, file, rank, list);
}

u8 ListWhiteFiguresAttackingFieldExceptKingWithXRayMarkPinned(const TChessboard& board, int file, int rank, u8* list)
{
    return ListAttackers<true, false, EPinned::Mark, true>(board, file, rank, list);
}

u8 ListBlackFiguresAttackingFieldLegal(const TChessboard& board, int file, int rank, u8* list)
{
    return ListAttackers<false, true, EPinned::LeaveOut, false>(board, file, rank, list);
}

u8 ListBlackFiguresAttackingFieldWithXRayMarkPinned(const TChessboard& board, int file, int rank, u8* list)
{
    return ListAttackers<false, true, EPinned::Mark, true>(board, file, rank, list);
}

bool FindBlackAttackerOfFieldExceptKingMarkPinned(const TChessboard& board, int file, int rank, u8* out)
{
    return FindAttacker<false, false, EPinned::Mark, false>(board, file, rank, out);
}

bool FindWhiteAttackerOfFieldWithXRay(const TChessboard& board, int file, int rank, u8* out)
{
    return FindAttacker<true, true, EPinned::LeaveOut, true>(board, file, rank, out);
}

u8 GetCheapestWhiteAttackerCode(const TChessboard& board, int file, int rank)
{
    u8 list[16];
    const u8 count = ListWhiteFiguresAttackingFieldExceptKing(board, file, rank, list);
    u8 best = 0;
    for (int i = 0; i < count; ++i) {
        const u8 code = board.Fields[list[i] & 63];
        // Strictly lower value replaces, so the first found wins a tie.
        if (best == 0 || FigureValueByType[FigureType(code)] < FigureValueByType[FigureType(best)]) best = code;
    }
    return best;
}

namespace {

// The sliding half of IsFieldAttackedByWhite, kept in this file so that the whole test is one routine.
inline bool IsSeenByWhiteSlider(const TChessboard& board, int target)
{
    // A tracked slider that holds its figure and sees the target decides at once, even before a later slot
    // is found stale: the ray scan would meet that slider first on the same ray. A slider standing on the
    // square itself does not attack it; its own square is occupied, so 0 can stand for "not read yet".
    u64 occupied = 0;
    const int tracked = VisitTrackedSliders(board, [&](int sq) { return SliderSees(board, sq, target, occupied); });
    if (tracked >= 0) return tracked == 1;
    const bool diagonals = board.WhiteBishops + board.WhiteQueens != 0, lines = board.WhiteRooks + board.WhiteQueens != 0;
    return (diagonals || lines) && IsSliderFirstOnRays<true>(board, target, diagonals, lines);
}

} // namespace

bool IsFieldAttackedByWhite(const TChessboard& board, int file, int rank)
{
    return IsAttackedByWhiteKingPawnOrKnight(board, file, rank) || IsSeenByWhiteSlider(board, MakeSquare(file, rank));
}

u64 WhiteAttackedSquares(const TChessboard& board)
{
    const u64 base = WhiteKingPawnKnightAttacks(board);
    const u64 occupied = OccupiedSquares(board.Fields);
    u64 attacked = base;
    const auto addSlider = [&](int sq, bool diagonals, bool lines) {
        if (diagonals)
            for (int d = 1; d < 8; d += 2) attacked |= RayUpToFirst(sq, d, occupied);
        if (lines)
            for (int d = 0; d < 8; d += 2) attacked |= RayUpToFirst(sq, d, occupied);
    };
    const int tracked = VisitTrackedSliders(board, [&](int sq) {
        addSlider(sq, (board.Fields[sq] & FT_BISHOP) != 0, (board.Fields[sq] & FT_ROOK) != 0);
        return false;
    });
    if (tracked >= 0) return attacked;
    // As the ray scan: a kind of line is looked at only while the counters hold a slider of that kind.
    attacked = base;
    const bool diagonals = board.WhiteBishops + board.WhiteQueens != 0, lines = board.WhiteRooks + board.WhiteQueens != 0;
    if (!diagonals && !lines) return attacked;
    for (u64 white = WhiteFigureSquares(board.Fields) & occupied; white; white &= white - 1) {
        const int sq = std::countr_zero(white);
        const u8 code = board.Fields[sq];
        addSlider(sq, diagonals && IsWhiteDiagonalSlider(code), lines && IsWhiteLineSlider(code));
    }
    return attacked;
}

bool CanWhitePawnCapture(const TChessboard& board)
{
    if (board.WhitePawns == 0) return false;
    // Black's double step is known only on a board reached by a move: without the earlier board LastMove is
    // no move made here (a set-up or a reused record keeps whatever it held), and en passant is read from a
    // move out of the parent everywhere else too (the generators, the position's text).
    const bool doubleStep = board.Parent && board.LastMove.From == board.LastMove.To + 16 && SquareRank(board.LastMove.To) == 4 &&
                            board.Fields[board.LastMove.To] == BPAWN;
    for (int sq = 8; sq < 56; ++sq) {
        if (board.Fields[sq] != WPAWN) continue;
        const int f = SquareFile(sq);
        if (f > 0 && IsBlackFigure(board.Fields[sq + 7])) return true;
        if (f < 7 && IsBlackFigure(board.Fields[sq + 9])) return true;
        if (doubleStep && SquareRank(sq) == 4 && AbsInt(SquareFile(board.LastMove.To) - f) == 1) return true;
    }
    return false;
}
