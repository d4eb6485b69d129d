/*
 * Finds the white king's walks toward the black king in two ways. The depth-first walk builds its
 * path in buffers owned by the caller, tests a square for Black's attacks only when it first
 * reaches it, and gives up when the solve is stopped. The first-step query instead marks all 64
 * squares open or closed beforehand and leaves the path to FindKingPath. A separate scan looks for
 * a safe square away from the black king. Nothing is kept between calls except what the caller
 * holds in its buffers.
 */
#include "search/kingwalks/WhiteKingWalks.h"

#include <algorithm>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/kingwalks/KingRegion.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/boardfacts/KingWalkServices.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/kingwalks/KingPathSearch.h"

namespace {

// A board without a problem never counts as stopped; one without a ply stack is asked about as
// SS_ALL_THREADS.
bool IsStoppedForThread(const TChessboard& b)
{
    if (!b.Problem) return false;
    const TSolveState& state = b.Problem->SolveState;
    const u16 context = b.PlyStack ? (u16)b.PlyStack->SearchState.Data.ContextNumber : (u16)SS_ALL_THREADS;
    return state.GetState() >= SS_STOP && state.Addresses(context);
}

bool WalkHolds(const u8* walk, int n, int square)
{
    for (int i = 0; i < n; ++i)
        if (walk[i] == square) return true;
    return false;
}

bool WalkDepthFirst(const TChessboard& b, u8 depth, u8* walk, u8 from, u8 target, u8* cache, u8* states, bool memo)
{
    // The walk buffer holds 64 squares: a walk of 62 steps ends there rather than write past it (the rules
    // against revisits keep real walks far shorter).
    if (IsStoppedForThread(b) || depth >= 62) return false;
    TFieldList<23> candidates;
    const int ff = SquareFile(from), fr = SquareRank(from);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = ff + df, r = fr + dr;
            if ((!df && !dr) || !IsOnBoard(f, r)) continue;
            const u8 sq = (u8)MakeSquare(f, r);
            if (IsWhiteFigure(b.Fields[sq])) continue;
            // The king is lifted for this test because on its old square it would shield the
            // squares behind it from a line figure. Callers can close squares beforehand by
            // presetting 1, as FindWhiteKingPathAvoidingFields does.
            if (cache[sq] == 255) cache[sq] = b.IsFieldAttackedByBlackWithoutFigure(f, r, b.WhiteKingSquare()) ? 1 : 0;
            if (cache[sq] != 0 || WalkHolds(walk, depth, sq) || DoesFieldPathApproachField(b, walk, (i8)(depth - 1), (i8)sq)) continue;
            candidates.AddUnique(sq);
        }
    SortFieldsByDistanceToField(candidates, target);
    for (int i = 0; i < candidates.Count; ++i) {
        const u8 c = candidates.Fields[i];
        walk[depth] = c;
        // Only squares stepped to are tested, never the start, so a king already beside the target
        // still makes one step.
        if (KingDistance(c, target) <= 1) {
            walk[depth + 1] = target;
            return true;
        }
        // Within one call a 1 is set only while a success unwinds, so this hit needs `states` kept
        // from an earlier call. The walk then ends at this candidate, without the target after it.
        if (memo && states[c] == 1) return true;
        if (states[c] == 0) continue;
        if (WalkDepthFirst(b, (u8)(depth + 1), walk, c, target, cache, states, memo)) {
            states[c] = 1;
            return true;
        }
        states[c] = 0;
    }
    return false;
}

} // namespace

void SortFieldsByDistanceToField(TFieldList<23>& list, int target)
{
    auto key = [target](u8 sq) {
        // The two line distances add up to at most 14, so the factor 16 lets king distance decide
        // first: two files away gives 32 + 2 = 34, two files and two ranks 32 + 4 = 36, three
        // files 48 + 3 = 51.
        return 16 * KingDistance(sq, target) + std::abs(SquareFile(sq) - SquareFile(target)) + std::abs(SquareRank(sq) - SquareRank(target));
    };
    std::stable_sort(list.Fields, list.Fields + list.Count, [&](u8 a, u8 b) { return key(a) < key(b); });
}

u8 FindSafeJunctionFieldForWhiteKing(const TChessboard& b)
{
    const int bk = b.BlackKingSquare();
    if (KingDistance(b.WhiteKingSquare(), bk) > 3) return NoSquare;
    bool safe[64];
    for (int sq = 0; sq < 64; ++sq) safe[sq] = !b.IsFieldAttackedByBlack(SquareFile(sq), SquareRank(sq));
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int s = MakeSquare(f, r);
            if (!safe[s] || b.Fields[s] != EMPTY || KingDistance(s, bk) <= 3) continue;
            u8 neighbours[8];
            int n = 0;
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr)
                    if ((df || dr) && IsOnBoard(f + df, r + dr) && safe[MakeSquare(f + df, r + dr)]) neighbours[n++] = (u8)MakeSquare(f + df, r + dr);
            // Neighbours need only be unattacked, not empty. Two that touch form, with s, three
            // squares that all adjoin one another.
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j)
                    if (KingDistance(neighbours[i], neighbours[j]) == 1) return (u8)s;
        }
    return NoSquare;
}

bool FindWhiteKingPathDepthFirst(const TChessboard& b, u8 depth, u8* walk, u8 from, u8 target, u8* cache, u8* states)
{
    return WalkDepthFirst(b, depth, walk, from, target, cache, states, false);
}

bool FindWhiteKingPathDepthFirstMemo(const TChessboard& b, u8 depth, u8* walk, u8 from, u8 target, u8* cache, u8* states)
{
    return WalkDepthFirst(b, depth, walk, from, target, cache, states, true);
}

u8 GetWhiteKingFirstStepToBlackKing(const TChessboard& b)
{
    const int bk = b.BlackKingSquare();
    const TSearchStateData* d = b.PlyStack ? &b.PlyStack->SearchState.Data : nullptr;
    u8 grid[64];
    for (int q = 0; q < 64; ++q) {
        const int f = SquareFile(q), r = SquareRank(q);
        bool closed = IsWhiteFigure(b.Fields[q]) && q != b.WhiteKingSquare();
        // The black king's square stays open as the walk's goal. The white king's square is spared
        // only the white-figure test above.
        if (!closed && q != bk) {
            for (int i = 0; d && i < d->KingWalkBarredCount && i < 64 && !closed; ++i) closed = d->KingWalkBarredFields[i] == q;
            if (!closed) closed = b.IsFieldAttackedByBlackExceptKing(f, r) && IsPromotionFieldGuardedOnce(b, q) == 0;
            if (!closed) {
                TMove moves[MaxMovesPerPosition];
                const u8 n = GenerateOtherBlackMovesBearingOnField(b, f, r, moves);
                // Move generation comes last, so squares closed by the simpler tests skip it.
                closed = n > 0 && RemoveKingMovesNearField(moves, n, (i8)bk, (i8)q) > 0;
            }
        }
        grid[q] = closed ? 0 : 1;
    }
    u8 walk[64];
    const u8 length = FindKingPath(b, (u8)b.WhiteKingFile, (u8)b.WhiteKingRank, (u8)b.BlackKingFile, (u8)b.BlackKingRank, grid, walk, 0, nullptr, 255);
    // Read as signed, a length of 128 or more is negative and also means no walk; `walk` is
    // uninitialised, so its entry is read only after this check.
    return (i8)length < 1 ? NoSquare : walk[1];
}
