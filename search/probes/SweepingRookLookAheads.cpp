#include "search/probes/SweepingRookLookAheads.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/RefusedSquaresMate.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// Every square strictly between a and b, with `vacated` counted as empty, is empty.
bool IsOpenBetween(const TChessboard& b, int a, int c, int vacated)
{
    const int df = Sign(SquareFile(c) - SquareFile(a)), dr = Sign(SquareRank(c) - SquareRank(a));
    for (int x = SquareFile(a) + df, y = SquareRank(a) + dr; MakeSquare(x, y) != c; x += df, y += dr) {
        const int s = MakeSquare(x, y);
        if (s != vacated && b.Fields[s] != EMPTY) return false;
    }
    return true;
}

bool IsDiagonal(int a, int c) { return a != c && std::abs(SquareFile(a) - SquareFile(c)) == std::abs(SquareRank(a) - SquareRank(c)); }
bool IsStraight(int a, int c) { return a != c && (SquareFile(a) == SquareFile(c) || SquareRank(a) == SquareRank(c)); }

// The mover (code on `from`) on `to` would guard `field`.
bool GuardsFrom(const TChessboard& b, u8 code, int from, int to, int field)
{
    const int adf = std::abs(SquareFile(to) - SquareFile(field)), adr = std::abs(SquareRank(to) - SquareRank(field));
    switch (FigureType(code)) {
    case FT_PAWN: return SquareRank(to) == SquareRank(field) + 1 && adf == 1;
    case FT_BISHOP: return IsDiagonal(to, field) && IsOpenBetween(b, to, field, from);
    case FT_ROOK: return IsStraight(to, field) && IsOpenBetween(b, to, field, from);
    case FT_QUEEN: return (IsDiagonal(to, field) || IsStraight(to, field)) && IsOpenBetween(b, to, field, from);
    case FT_KING: return std::max(adf, adr) == 1;
    case FT_KNIGHT: return adf * adr == 2;
    default: return false;
    }
}

}  // namespace

u8 CollectBlackApproachMovesToField(const TChessboard& b, u8 file, u8 rank, TMove* out, i8 excludedField)
{
    const int target = MakeSquare(file, rank);
    const int king = b.BlackKingSquare(), kf = b.BlackKingFile;
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        const u8 c = b.Fields[s];
        if (!IsBlackFigure(c) || s == excludedField || s == target) continue;
        bool take = c == BKING;
        if (c == BPAWN) {
            const int f = SquareFile(s);
            take = (f == kf && s >= 8 && b.Fields[s - 8] == EMPTY) ||
                   (kf > 0 && s == king - 9 && (kf == 1 || (f > 0 && s >= 9 && IsWhiteFigure(b.Fields[s - 9])))) ||
                   (kf < 7 && s == king - 7 && (kf == 6 || (f < 7 && s >= 7 && IsWhiteFigure(b.Fields[s - 7]))));
        }
        if (!take && IsBlackFigurePinnedImmobile(b, SquareFile(s), SquareRank(s))) continue;
        n += GenerateBlackFigureMovesBearingOnField(b, s, target, out + n);
    }
    return (u8)n;
}

bool CanBlackApproachFieldWithoutMateInOne(TChessboard& b, u8 field)
{
    if (b.IsWhiteToMove()) {
        if (b.WhiteKingChecker >= 0 || b.PliesLeft < 2) return false;
        return CanBlackApproachFieldWithoutMateInOne(MakeWhitePassChild(b), field);
    }
    TMove moves[MaxMovesPerPosition];
    const u8 n = CollectBlackApproachMovesToField(b, (u8)SquareFile(field), (u8)SquareRank(field), moves, -1);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0 || !child.HasWhiteMateInOne()) return true;
    }
    return false;
}

bool HasWhiteMateInOneAfterBlackPass(TChessboard& b)
{
    TChessboard* child = b.BlackKingChecker < 0 ? MakeBlackPassChild(b) : nullptr;
    if (!child) child = &CopyIntoChildSlot(b);
    return HasWhiteMateInOneWithRefusedSquares(*child);
}

bool CanBlackEscapeMatingPlan(TChessboard& b, u8 mateField, i8 moveField)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateBlackReplies(b, moves);
    const int mf = SquareFile(mateField), mr = SquareRank(mateField);
    for (int i = 0; i < n; ++i) {
        if (moves[i].To == (u8)moveField) return false;
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return true;
        u8 attacker = 0;
        if (child.FindBlackAttackerOfFieldExceptKing(mf, mr, &attacker)) return true;
        TChessboard& passed = MakeWhitePassChild(child);
        TMove approach[MaxMovesPerPosition];
        if (GenerateBlackFigureMovesBearingOnField(passed, moves[i].To, mateField, approach) > 0) return true;
    }
    return false;
}

bool CanBlackGuardFieldSafely(TChessboard& b, i8 field)
{
    if (field < 0 || field > 63) return false;
    TMove moves[MaxMovesPerPosition];
    int n = 0;
    for (int s = 0; s < 64 && n < 200; ++s)
        if (IsBlackFigure(b.Fields[s]) && s != field) n += GenerateBlackFigureMoves(b, s, moves + n);
    for (int i = 0; i < n; ++i) {
        const int from = moves[i].From, to = moves[i].To;
        const u8 code = b.Fields[from];
        bool qualifies = GuardsFrom(b, code, from, to, field);
        if (!qualifies && FigureType(code) != FT_QUEEN) {
            const bool line = (FigureType(code) == FT_ROOK && IsStraight(from, field)) || (FigureType(code) == FT_BISHOP && IsDiagonal(from, field));
            qualifies = line && IsOpenBetween(b, from, field, -1);
        }
        if (!qualifies) continue;
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made < 0) return true;
        if (made == 0) continue;
        if (child.IsFieldAttackedByBlack(SquareFile(field), SquareRank(field)) && !IsLastMovedFigureHanging(child) &&
            !HasWhiteMateInOneWithMakeMove(child))
            return true;
    }
    return false;
}

bool IsPromotionFieldGuardedNearAdvancedPawn(const TChessboard& b, u8 field)
{
    const int a = SquareFile(field);
    int first = -1, second = -1;
    for (int s = 0; s < 64 && second < 0; ++s)
        if (b.Fields[s] == BPAWN) (first < 0 ? first : second) = s;
    const int pawn = first >= 0 && SquareFile(first) == a ? second : first;
    if (pawn < 0 || pawn >= 24) return false;
    for (int f = 0; f < 8; ++f) {
        const bool beside = (f > 0 && b.Fields[MakeSquare(f - 1, 2)] == BPAWN) || (f < 7 && b.Fields[MakeSquare(f + 1, 2)] == BPAWN);
        u8 attacker = 0;
        if (beside && b.FindBlackAttackerOfFieldExceptKing(f, 0, &attacker)) return true;
    }
    return false;
}
