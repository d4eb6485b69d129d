/*
 * Answers separate questions about one position: which white figures bear on a field, whether a
 * pawn can promote, and whether areas near the kings are covered. The functions keep no state
 * between calls and need no order among themselves; what they know comes from the board, its
 * parent link or the search state behind its ply stack. The attacker listing is built here, by
 * rays walked outward from the target with a pin filter on every entry. The others mostly loop
 * over a few fields and ask attack or move helpers, returning at the first field that decides.
 */
#include "search/probes/MovePreparationPredicates.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "search/boardfacts/KingZoneFieldTests.h"
#include "search/probes/SweepingRookLookAheads.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/probes/ForcingContinuations.h"

namespace {

bool IsEdgeLine(int v) { return v == 0 || v == 7; }

// A white figure on s may take on t as far as a pin to the white king goes. The first three tests only
// spare the pin test where its answer cannot matter.
bool MayWhiteFigureTake(const TChessboard& b, int s, int t)
{
    // A pin needs a shared file, rank or diagonal with the king, so a figure off all of these may
    // take anywhere.
    const int f = SquareFile(s), r = SquareRank(s), kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    if (f != kf && r != kr && AbsInt(f - kf) != AbsInt(r - kr)) return true;
    // A pinning slider must stand beyond the figure as seen from the king. On an edge line there
    // is no field beyond, unless the king stands on that same edge and the pin runs along it.
    if ((IsEdgeLine(f) || IsEdgeLine(r)) && !((f == kf && IsEdgeLine(f)) || (r == kr && IsEdgeLine(r)))) return true;
    // Cross product of target-to-figure and king-to-figure: equal sides mean all three lie on one
    // line, and moving along that line keeps the king covered. King (0,0), figure (2,2), target
    // (5,5) gives -3*2 on both sides.
    if ((f - SquareFile(t)) * (r - kr) == (r - SquareRank(t)) * (f - kf)) return true;
    return !b.IsPinnedToWhiteKing(f, r);
}

// Collects the entries for one target in the caller's buffer. Count is not held against a
// capacity, so the buffer must have room for every attacker. A figure whose pin forbids the
// capture is left out, not marked.
struct TAttackerList {
    const TChessboard& B;
    int Target;
    u8* Out;
    u8 Count = 0;
    void Offer(int s, u8 mark)
    {
        if (MayWhiteFigureTake(B, s, Target)) Out[Count++] = (u8)(s + mark);
    }
    // From (x, y) on in steps of (dx, dy): white sliders of the kind are offered, the first one plain
    // (unless `behind` says the ray already had its first), any other figure ends the walk.
    void Walk(int x, int y, int dx, int dy, bool diagonal, bool behind)
    {
        for (; IsOnBoard(x, y); x += dx, y += dy) {
            const u8 code = B.Fields[MakeSquare(x, y)];
            if (code == EMPTY) continue;
            if (!(diagonal ? IsWhiteDiagonalSlider(code) : IsWhiteLineSlider(code))) return;
            Offer(MakeSquare(x, y), behind ? TChessboard::AttackerBatteryMark : 0);
            // Set even when the pin filter rejected the slider: the next one on the ray still
            // stands behind it and gets the battery mark.
            behind = true;
        }
    }
};

}  // namespace

u8 ListWhiteFiguresAttackingFieldExceptKingWithXRay(const TChessboard& board, i8 file, u8 rank, u8* out)
{
    TAttackerList list{board, MakeSquare(file, rank), out};
    const int t = list.Target;
    const bool diagonals = board.WhiteBishops + board.WhiteQueens != 0;
    // White pawns never stand on rank 0, so rank 2 is the lowest they can capture on.
    if (board.WhitePawns != 0 && rank >= 2) {
        if (file > 0 && board.Fields[t - 9] == WPAWN) {
            list.Offer(t - 9, 0);
            // The slider behind the pawn needs its own walk, starting two steps from the target
            // with the mark on from the outset. The plain diagonal walk further down stops at the
            // pawn, so nothing is listed twice.
            if (diagonals && file >= 2) list.Walk(file - 2, rank - 2, -1, -1, true, true);
        }
        if (file < 7 && board.Fields[t - 7] == WPAWN) {
            list.Offer(t - 7, 0);
            if (diagonals && file <= 5) list.Walk(file + 2, rank - 2, 1, -1, true, true);
        }
    }
    if (board.WhiteKnights != 0) {
        // A product of 2 arises only from distances 1 and 2, which is the knight's jump.
        auto jump = [&](int s) { return AbsInt(SquareFile(s) - file) * AbsInt(SquareRank(s) - (int)rank) == 2; };
        if (board.FigureFieldsValid) {
            for (int i = 0; i < 2 && i < board.WhiteKnights; ++i) {
                const int s = board.WhiteKnightFields[i];
                if (s >= 0 && s < 64 && jump(s)) list.Offer(s, 0);
            }
        } else {
            for (int i = 0; i < KnightJumps.Count[t]; ++i) {
                const int s = t + KnightJumps.Offsets[t][i];
                if (board.Fields[s] == WKNIGHT) list.Offer(s, 0);
            }
        }
    }
    if (diagonals) {
        constexpr int steps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (const auto& d : steps) list.Walk(file + d[0], rank + d[1], d[0], d[1], true, false);
    }
    if (board.WhiteRooks + board.WhiteQueens != 0) {
        // A queen is found by both the diagonal and the line walks, but stands on only one ray
        // from the target, so she appears once.
        constexpr int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (const auto& d : steps) list.Walk(file + d[0], rank + d[1], d[0], d[1], false, false);
    }
    return list.Count;
}

bool DidWhiteKingMoveSupportPromotion(const TChessboard& board)
{
    if (board.WhiteKingRank < 6) return false;
    const int f = board.WhiteKingFile;
    const u8* F = board.Fields;
    for (int side : {-1, 1}) {
        const int p = f + side;
        if (p < 0 || p > 7) continue;
        if (F[MakeSquare(p, 6)] != WPAWN || IsWhiteFigure(F[MakeSquare(p, 7)])) continue;
        const int beyond = p + side;
        if (beyond >= 0 && beyond <= 7 && IsBlackFigure(F[MakeSquare(beyond, 7)])) continue;
        if (IsBlackFigure(F[MakeSquare(f, 7)])) continue;
        const int promotion = MakeSquare(p, 7);
        // The king must have newly come next to the promotion field. From (4,5) to (4,6) with the
        // pawn on (3,6), the distance to (3,7) falls from 2 to 1 and the test goes on. Without a
        // parent board this condition is not applied.
        if (board.Parent && KingDistance(board.Parent->WhiteKingSquare(), promotion) <= 1) continue;
        if (IsBlackFigure(F[promotion])) {
            if (!board.IsFieldAttackedByBlack(p, 7) && !HasBlackLegalMoveWithOtherFigure(board, p, 7)) return true;
        } else if (F[promotion] == EMPTY) {
            u8 list[16];
            // Marked entries count too, so a pinned or x-ray figure beside a plain attacker
            // already rules this side out.
            if (board.ListBlackFiguresAttackingField(p, 7, list) != 1) continue;
            TMove moves[MaxMovesPerPosition];
            // The mask strips the pin and x-ray marks, leaving the bare square: 64 + 59 becomes
            // 59.
            if (CollectBlackApproachMovesToField(board, (u8)p, 7, moves, (i8)(list[0] & 63)) == 0) return true;
        }
    }
    return false;
}

// Stops at the first common neighbour without an unmarked white attacker. When the two fields
// share no neighbour the answer is true, so callers must not read it as proof that any field is
// covered.
bool AreCommonNeighbourFieldsCoveredByWhite(const TChessboard& board, u8 file1, u8 rank1, u8 file2, u8 rank2)
{
    TFieldList<23> common;
    CollectCommonNeighbourFields((i8)MakeSquare(file1, rank1), (i8)MakeSquare(file2, rank2), common);
    for (int i = 0; i < common.Count; ++i) {
        const int x = SquareFile(common.Fields[i]), y = SquareRank(common.Fields[i]);
        // A pinned figure covers nothing here, nor does one behind another (x-ray): the attacker list with its
        // marks is read, not the core's finder of a white attacker, which counts a pinned one.
        u8 list[16];
        const u8 n = board.ListWhiteFiguresAttackingField(x, y, list);
        bool covered = false;
        for (int j = 0; j < n && !covered; ++j) covered = (list[j] & (TChessboard::AttackerPinnedMark | TChessboard::AttackerBatteryMark)) == 0;
        if (!covered) return false;
    }
    return true;
}

bool HasBlackPawnNearKingWithSafeMove(TChessboard& board)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = board.BlackKingFile + dx, y = board.BlackKingRank + dy;
            if ((dx == 0 && dy == 0) || !IsOnBoard(x, y)) continue;
            const int s = MakeSquare(x, y);
            if (board.Fields[s] == BPAWN && CanBlackFigureOnFieldMoveSafely(board, (u8)s) != 0) return true;
        }
    return false;
}

void SwapMoves(TMove* a, TMove* b)
{
    const TMove t = *a;
    *a = *b;
    *b = t;
}

// The unnamed lower rank is not read: rows are scanned from rank 0 up to and including lastRank. A
// reversed file range scans nothing and gives false.
bool IsRectangleAttackedByWhiteWithFieldEmptied(const TChessboard& board, i8 firstFile, i8, i8 lastFile, i8 lastRank, u8 emptiedField)
{
    for (int x = firstFile; x <= lastFile; ++x)
        for (int y = 0; y <= lastRank; ++y)
            if (IsFieldAttackedByWhiteWithFieldEmptied(board, x, y, emptiedField)) return true;
    return false;
}

bool HasWhiteControlledFieldInAreaWithoutFigure(TChessboard& board, i8 firstFile, i8, i8 lastFile, i8 lastRank, u8 field)
{
    // Must be a named local constructed before the query, so that it lives until the result is
    // computed; a temporary would end before the query ran.
    TRemovedFigure lifted(&board, field);
    return HasWhiteControlledFieldInArea(board, (u8)firstFile, nullptr, lastFile, lastRank);
}

bool HasSafeWhitePromotionStep(const TChessboard& board)
{
    // Squares 48 to 55 are the rank before promotion, so s + 8 is the promotion field and stays on
    // the board.
    for (int s = 48; s < 56; ++s) {
        if (board.Fields[s] != WPAWN || board.Fields[s + 8] != EMPTY) continue;
        const int f = SquareFile(s);
        // Both the pawn's present field and its promotion field must be free of black attack; the
        // legal-move search runs only for pawns that pass.
        if (board.IsFieldAttackedByBlack(f, 6) || board.IsFieldAttackedByBlack(f, 7)) continue;
        if (!HasBlackLegalMoveWithOtherFigure(board, f, 7)) return true;
    }
    return false;
}

bool IsFigureFromRecentBlackPawn(const TChessboard& board, i8 field)
{
    // The board's own last move and six more black moves up the line.
    return FindBlackPawnMoveBoard(board, field, 6) != nullptr;
}

bool HasUndefendedListedFigureNearField(const TChessboard& board, i8 field)
{
    if (!board.PlyStack) return false;
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    if (s.UnblockCandidateCount == 0) return false;
    const int count = s.UnblockCount < 8 ? s.UnblockCount : 8;
    for (int i = 0; i < count; ++i) {
        // The range test discards unused places; a stored 255, for instance, becomes -1 here.
        const i8 g = (i8)board.DontLetFigureUnblock[i];
        if (g < 0 || g > 63 || KingDistance(g, field) > 1) continue;
        bool candidate = false;
        // The lists run in parallel: place i of the board's list belongs to place i of the current
        // fields, and it is that current field, not g, which must appear among the candidates.
        for (int j = 0; j < s.UnblockCandidateCount && j < 8 && !candidate; ++j) candidate = s.UnblockCandidateFields[j] == s.UnblockCurrentFields[i];
        if (candidate && !board.IsFieldAttackedByBlack(SquareFile(g), SquareRank(g))) return true;
    }
    return false;
}
