// Attack tests by ray scans, attacker lists and first-attacker searches of both sides.
#include "core/AttacksInternal.h"

using namespace AttackScan;

namespace {

template <bool White>
bool IsRayAttacked(const TChessboard& b, int file, int rank, const TStep (&rays)[4], bool diagonal)
{
    for (const TStep& s : rays) {
        const u8 code = FirstFigureAlong(b, file, rank, s.File, s.Rank);
        if (diagonal ? IsDiagonalSliderOf<White>(code) : IsLineSliderOf<White>(code)) return true;
    }
    return false;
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
    if (HasDiagonalSliders<White>(b) && IsRayAttacked<White>(b, file, rank, BlackDiagonalRays, true)) return true;
    return HasLineSliders<White>(b) && IsRayAttacked<White>(b, file, rank, StraightRays, false);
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

u8 TChessboard::ListWhiteFiguresAttackingFieldExceptKing(int file, int rank, u8* list) const
{
    return ListAttackers<true, false, EPinned::LeaveOut, false>(*this, file, rank, list);
}

u8 TChessboard::ListWhiteFiguresAttackingFieldExceptKingWithXRayMarkPinned(int file, int rank, u8* list) const
{
    return ListAttackers<true, false, EPinned::Mark, true>(*this, file, rank, list);
}

u8 TChessboard::ListBlackFiguresAttackingFieldLegal(int file, int rank, u8* list) const
{
    return ListAttackers<false, true, EPinned::LeaveOut, false>(*this, file, rank, list);
}

u8 TChessboard::ListBlackFiguresAttackingFieldWithXRayMarkPinned(int file, int rank, u8* list) const
{
    return ListAttackers<false, true, EPinned::Mark, true>(*this, file, rank, list);
}

bool TChessboard::FindBlackAttackerOfFieldExceptKingMarkPinned(int file, int rank, u8* out) const
{
    return FindAttacker<false, false, EPinned::Mark, false>(*this, file, rank, out);
}

bool TChessboard::FindWhiteAttackerOfFieldWithXRay(int file, int rank, u8* out) const
{
    return FindAttacker<true, true, EPinned::LeaveOut, true>(*this, file, rank, out);
}

u8 TChessboard::GetCheapestWhiteAttackerCode(int file, int rank) const
{
    u8 list[16];
    const u8 count = ListWhiteFiguresAttackingFieldExceptKing(file, rank, list);
    u8 best = 0;
    for (int i = 0; i < count; ++i) {
        const u8 code = Fields[list[i] & 63];
        // Strictly lower value replaces, so the first found wins a tie.
        if (best == 0 || FigureValueByType[FigureType(code)] < FigureValueByType[FigureType(best)]) best = code;
    }
    return best;
}
