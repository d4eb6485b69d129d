/*
 * Answers questions about black pawns running down to rank 0, using tests on a board it leaves
 * unchanged. The exchange test sorts the pawns, the lowest ones White cannot take are picked from
 * its first list, and the file test asks whether one of these stands beneath a given rank. The
 * race test combines that file test with the officer test while it goes through White's free
 * runners. The rook-against-pawns pattern stands apart and uses none of these. Ranks and files
 * count from 0, and a square is rank times 8 plus file.
 */
#include "search/pawnraces/BlackPawnRaceTests.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <initializer_list>

#include "core/AttacksGeometry.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardtests/BlackPawnCaptureEvaluation.h"
#include "search/boardtests/BlockedWhiteFigures.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

bool HasWhiteOfficer(const TChessboard& b) { return b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights != 0; }
bool IsKnightJump(int a, int c)
{
    const int df = std::abs(SquareFile(a) - SquareFile(c)), dr = std::abs(SquareRank(a) - SquareRank(c));
    return df * dr == 2;
}
bool IsOnLine(int a, int c)
{
    const int df = std::abs(SquareFile(a) - SquareFile(c)), dr = std::abs(SquareRank(a) - SquareRank(c));
    return df == 0 || dr == 0 || df == dr;
}
constexpr int KnightOffsets[8] = {-17, -15, -10, -6, 6, 10, 15, 17};

}  // namespace

void ListBlackPawnsByExchangeTestWithClass(const TChessboard& b, TFieldList<23>& first, u8* classes, TFieldList<23>& second)
{
    for (u64 pawns = SquaresWithCode(b.Fields, BPAWN); pawns != 0; pawns &= pawns - 1) {
        const int s = std::countr_zero(pawns);
        const int f = SquareFile(s), r = SquareRank(s);
        u8 flag = 0;
        if (EvaluateBlackPawnCaptureOnFieldWithClass(b, (u8)f, (i8)r, &flag) != 0) {
            // The skip comes before the write to `classes`: both arrays are filled at index
            // first.Count, so they stay in step and no class is written past entry 22.
            if (first.Contains((u8)s) || first.Count >= 23) continue;
            classes[first.Count] = !CanWhiteCaptureOnField(b, f, r) ? 0 : (u8)(1 + (CanWhiteSafelyMoveToField(b, f, r) ? 1 : 0));
            first.AddUnique((u8)s);
        } else if (flag) {
            second.AddUnique((u8)s);
        }
    }
}

void CollectLowestUncapturableBlackPawns(const TChessboard& b, TFieldList<23>& out)
{
    TFieldList<23> first, second;
    u8 classes[23] = {};
    ListBlackPawnsByExchangeTestWithClass(b, first, classes, second);
    // Only class 0 sets the minimum: with a class 1 pawn on rank 1 and class 0 pawns on ranks 3
    // and 4, lowest becomes 3 and only the rank 3 pawn is added.
    int lowest = 8;
    for (int i = 0; i < first.Count; ++i)
        if (classes[i] == 0) lowest = std::min(lowest, SquareRank(first.Fields[i]));
    for (int i = 0; i < first.Count; ++i)
        if (classes[i] == 0 && SquareRank(first.Fields[i]) == lowest) out.AddUnique(first.Fields[i]);
}

bool HasUncapturableBlackPawnOnFileBelow(const TChessboard& b, i8 rankField, u8 fileField)
{
    const int ra = SquareRank(rankField), fb = SquareFile(fileField);
    TFieldList<23> list;
    bool built = false;
    // The list is built for the first pawn that needs it and then reused, so a board without a
    // candidate on the tested squares skips the exchange tests.
    auto listed = [&](int s) {
        if (!built) {
            CollectLowestUncapturableBlackPawns(b, list);
            built = true;
        }
        return list.Contains((u8)s);
    };
    if (fb == 0 || fb == 7) {
        // For file 0 and rank 4 this is file 7, rank 3. The check comes before the rank limit
        // below, so it also counts when ra is 0 or 1.
        const int mirrored = MakeSquare(7 - fb, 7 - ra);
        if (b.Fields[mirrored] == BPAWN && listed(mirrored)) return true;
    }
    if (ra < 2) return false;
    for (int y = 1; y < ra; ++y) {
        const int s = MakeSquare(fb, y);
        if (b.Fields[s] != BPAWN) continue;
        bool open = true;
        for (int z = y + 1; z < ra && open; ++z) open = b.Fields[MakeSquare(fb, z)] == EMPTY;
        if (open && listed(s)) return true;
    }
    return false;
}

bool CanWhiteOfficerStopBlackPawn(const TChessboard& b, u8 field)
{
    if (!HasWhiteOfficer(b)) return false;
    const int f = SquareFile(field), r = SquareRank(field);
    for (int s = 0; s < 64; ++s) {
        const u8 c = b.Fields[s];
        if (c == WBISHOP || c == WROOK) {
            for (int k = 1; k <= r + 1; ++k)
                if (c == WBISHOP ? CanWhiteBishopReachField(b, (i8)s, (i8)f, (i8)(r - k + 1), (i8)k)
                                 : CanWhiteRookReachField(b, (i8)s, (u8)f, (i8)(r - k + 1), (i8)k))
                    return true;
        } else if (c == WQUEEN) {
            // On the pawn's own square, k = 0, the queen needs a common line whose white figures
            // stay put; from k = 1 on, one square of the way that Black does not attack is enough.
            for (int k = 0; k <= r; ++k) {
                const int t = MakeSquare(f, r - k);
                if (b.IsFieldAttackedByBlack(f, r - k)) continue;
                if (s == t) return true;
                if (!IsOnLine(s, t)) {
                    if (k > 0) return true;
                    continue;
                }
                // On a common line the queen's way counts when the figures between stay where they are
                // (AreWhiteFiguresOnLineImmobile, the service this test is defined on; the clearing test of the
                // same walk answers the other way round for a white figure that can step aside).
                if (AreWhiteFiguresOnLineImmobile(b, SquareFile(s), SquareRank(s), f, r - k) || k > 0) return true;
            }
        } else if (c == WKNIGHT) {
            for (int k = 0; k <= r; ++k) {
                const int t = MakeSquare(f, r - k);
                if (s == t || IsKnightJump(s, t)) return true;
                if (k == 0) continue;
                for (int o : KnightOffsets) {
                    const int j = s + o;
                    // Adding an offset can wrap round the board's edge: 7 + 10 gives 17, six files
                    // away, which the jump test rejects.
                    if (j < 0 || j > 63 || !IsKnightJump(s, j) || !IsKnightJump(j, t)) continue;
                    if (!IsWhiteFigure(b.Fields[j]) && !b.IsFieldAttackedByBlack(SquareFile(j), SquareRank(j))) return true;
                }
            }
        }
    }
    return false;
}

bool DoesBlackPawnOutrunWhiteRunners(const TChessboard& b, i8 field)
{
    const int r = SquareRank(field);
    // The scan starts on the rank where a white pawn has as many ranks left as the black one: r =
    // 2 starts at square 40, rank 5. A free runner on rank 6 is ahead and ends the race at once;
    // one on rank 5 goes on to the tests below.
    for (int p = (7 - r) * 8; p < 64; ++p) {
        if (b.Fields[p] != WPAWN) continue;
        const int pf = SquareFile(p), pr = SquareRank(p);
        if (!IsWhitePawnFreeRunner(b, pf, pr)) continue;
        if (pr > 7 - r) return false;
        if (pr < 7) {
            int next = MakeSquare(pf, pr + 1);
            bool capture = false;
            if (pf > 0 && IsBlackFigure(b.Fields[MakeSquare(pf - 1, pr + 1)])) {
                next = MakeSquare(pf - 1, pr + 1);
                capture = true;
            } else if (pf < 7 && IsBlackFigure(b.Fields[MakeSquare(pf + 1, pr + 1)])) {
                next = MakeSquare(pf + 1, pr + 1);
                capture = true;
            }
            // The runner's next square, a capture before a plain step, picks the file; an
            // uncapturable black pawn found there beneath the runner's rank makes the answer
            // false.
            if ((capture || b.Fields[next] == EMPTY) && HasUncapturableBlackPawnOnFileBelow(b, (i8)p, (u8)next)) return false;
        }
        if (HasWhiteOfficer(b) && CanWhiteOfficerStopBlackPawn(b, (u8)field)) return false;
    }
    return true;
}

bool FindDoubledAndFreeBlackPawnFiles(const TChessboard& b, u8* files)
{
    if (!b.FigureFieldsValid || b.BlackPawns < 3 || b.WhiteRookFields[0] < 0 || b.WhiteRookFields[0] >= 8) return false;
    int list[48], n = 0;
    for (int s = 8; s < 56; ++s)
        if (b.Fields[s] == BPAWN) list[n++] = s;
    if (n < 2 || SquareRank(list[0]) != 1) return false;
    auto at = [&](int f, int r) { return IsOnBoard(f, r) ? b.Fields[MakeSquare(f, r)] : (u8)EMPTY; };
    // With a rook right below the lowest pawn, the second one must also be on rank 1; otherwise it
    // may stand on rank 1 or 2, provided no white pawn is directly or diagonally below it.
    if (b.Fields[list[0] - 8] != WROOK) {
        const int f1 = SquareFile(list[1]), r1 = SquareRank(list[1]);
        if (r1 != 1 && r1 != 2) return false;
        if (at(f1, r1 - 1) == WPAWN || (f1 > 0 && at(f1 - 1, r1 - 1) == WPAWN) || (f1 < 7 && at(f1 + 1, r1 - 1) == WPAWN)) return false;
    } else if (SquareRank(list[1]) != 1) {
        return false;
    }
    if (b.BlackKingRank <= b.WhiteKingRank) return false;
    int doubled = -1;
    for (int i = 0; i < n && doubled < 0; ++i) {
        if (SquareRank(list[i]) != 1) continue;
        const int F = SquareFile(list[i]);
        if (at(F, 2) == BPAWN || (at(F, 2) == EMPTY && at(F, 3) == BPAWN) ||
            (at(F, 4) == BPAWN && (at(F, 5) == BPAWN || (at(F, 5) == EMPTY && at(F, 6) == BPAWN))))
            doubled = F;
    }
    if (doubled < 0) return false;
    if (at(doubled, 2) != BPAWN && at(doubled, 3) != BPAWN) return false;
    for (int x : {doubled - 1, doubled + 1}) {
        if (x < 0 || x > 7) continue;
        for (int y = 1; y < 7; ++y) {
            // A black pawn beside the doubled file is allowed only on rank 5 or 6 with a white
            // pawn right below it, so one on rank 5 needs a white pawn on rank 4.
            if (at(x, y) == BPAWN && (y < 5 || at(x, y - 1) != WPAWN)) return false;
            if (at(x, y) == WPAWN && (y == 1 || y == 2)) return false;
        }
    }
    int freePawn = -1;
    for (int i = 0; i < n && freePawn < 0; ++i)
        if (SquareFile(list[i]) != doubled && b.Fields[list[i] - 8] != WPAWN) freePawn = list[i];
    if (freePawn < 0) return false;
    const int G = SquareFile(freePawn), rq = SquareRank(freePawn);
    for (int x : {G - 1, G + 1}) {
        if (x < 0 || x > 7) continue;
        for (int y = 1; y < 7; ++y) {
            // The limit now moves with the free pawn: if that stands on rank 2, black neighbours
            // are allowed from rank 4 up, again only above a white pawn.
            if (at(x, y) == BPAWN && (y < rq + 2 || at(x, y - 1) != WPAWN)) return false;
            if (at(x, y) == WPAWN && (y == 1 || y == 2)) return false;
        }
    }
    // Written only on success, the doubled file first; on false the caller's array keeps its old
    // values.
    if (files) {
        files[0] = (u8)doubled;
        files[1] = (u8)G;
    }
    return true;
}
