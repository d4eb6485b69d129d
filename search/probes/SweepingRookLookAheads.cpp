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

// Every square strictly between a and c is empty.
bool IsOpenBetween(const TChessboard& b, int a, int c)
{
    const int df = Sign(SquareFile(c) - SquareFile(a)), dr = Sign(SquareRank(c) - SquareRank(a));
    for (int x = SquareFile(a) + df, y = SquareRank(a) + dr; MakeSquare(x, y) != c; x += df, y += dr) {
        const int s = MakeSquare(x, y);
        if (b.Fields[s] != EMPTY) return false;
    }
    return true;
}

bool IsDiagonal(int a, int c) { return a != c && std::abs(SquareFile(a) - SquareFile(c)) == std::abs(SquareRank(a) - SquareRank(c)); }
bool IsStraight(int a, int c) { return a != c && (SquareFile(a) == SquareFile(c) || SquareRank(a) == SquareRank(c)); }

// The mover (code) on `to` would guard `field`. The squares between are read on the board as it stands, the
// mover still on its square: a queen that retreats along a line through the field passes over its own square
// and does not count (rooks and bishops doing so are taken by the line rule of the caller instead).
bool GuardsFrom(const TChessboard& b, u8 code, int to, int field)
{
    const int adf = std::abs(SquareFile(to) - SquareFile(field)), adr = std::abs(SquareRank(to) - SquareRank(field));
    switch (FigureType(code)) {
    case FT_PAWN: return SquareRank(to) == SquareRank(field) + 1 && adf == 1;
    case FT_BISHOP: return IsDiagonal(to, field) && IsOpenBetween(b, to, field);
    case FT_ROOK: return IsStraight(to, field) && IsOpenBetween(b, to, field);
    case FT_QUEEN: return (IsDiagonal(to, field) || IsStraight(to, field)) && IsOpenBetween(b, to, field);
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
        // A figure's approach moves are its legal moves that bring it onto a square from which it reaches the
        // target with its next move (the king only onto a square next to it that White does not hold, castling
        // when the rook lands on the target's line). A move that only uncovers another figure's line is not one.
        n += GenerateBlackFigureLegalMoves(b, s, target, out + n);
    }
    return (u8)n;
}

bool CanBlackApproachFieldWithoutMateInOne(TChessboard& b, u8 field)
{
    if (b.IsWhiteToMove()) {
        // White in check cannot pass. With one ply left the pass's copy has none, and an approach move made
        // below it would get a wrapped-round ply count whose mate-in-one trial writes past the end of the ply
        // stack (a crash): false there too.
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
    if (b.BlackKingChecker >= 0) return HasWhiteMateInOneWithRefusedSquares(CopyIntoChildSlot(b));
    // The pass needs a ply below the board. With none left, a copy without the pass would ask for White's mate
    // with Black to move (a threat White has no ply to carry out), and a pass made anyway would wrap the copy's
    // ply count round, its mate-in-one trial writing past the end of the ply stack: no pass, no threat.
    TChessboard* passed = MakeBlackPassChild(b);
    return passed && HasWhiteMateInOneWithRefusedSquares(*passed);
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
        // The moved figure's approach moves to the mate field, as the collector above lists them.
        if (GenerateBlackFigureLegalMoves(passed, moves[i].To, mateField, approach) > 0) return true;
    }
    return false;
}

bool CanBlackGuardFieldSafely(TChessboard& b, i8 field)
{
    if (field < 0 || field > 63) return false;
    TMove moves[MaxMovesPerPosition];
    int n = 0;
    for (int s = 0; s < 64 && n <= LastFigureListStart; ++s)
        if (IsBlackFigure(b.Fields[s]) && s != field) n += GenerateBlackFigureMoves(b, s, moves + n);
    for (int i = 0; i < n; ++i) {
        const int from = moves[i].From, to = moves[i].To;
        const u8 code = b.Fields[from];
        bool qualifies = GuardsFrom(b, code, to, field);
        if (!qualifies && FigureType(code) != FT_QUEEN) {
            const bool line = (FigureType(code) == FT_ROOK && IsStraight(from, field)) || (FigureType(code) == FT_BISHOP && IsDiagonal(from, field));
            qualifies = line && IsOpenBetween(b, from, field);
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
