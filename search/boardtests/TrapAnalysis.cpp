#include "search/boardtests/TrapAnalysis.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardtests/QueenPinPromotionTests.h"
#include "search/boardtests/BlockedWhiteFigures.h"

namespace {

int ValueOf(u8 code) { return FigureValueByType[code & 31]; }

bool HoldsWhitePawn(const TChessboard& b, int f, int r) { return IsOnBoard(f, r) && b.Fields[MakeSquare(f, r)] == WPAWN; }

// The file of a capture square, looked at from the first rank up (rank `skip` left out, empty
// squares, the white king and black pawns at or below `skip` passed over): 1 when another unit comes
// first, -1 when a black pawn above `skip` does, 0 when nothing does.
int FirstUnitOnFile(const TChessboard& b, int file, int skip)
{
    for (int r = 0; r < 8; ++r) {
        if (r == skip) continue;
        const u8 code = b.Fields[MakeSquare(file, r)];
        if (code == EMPTY || code == WKING) continue;
        if (code == BPAWN) {
            if (r <= skip) continue;
            return -1;
        }
        return 1;
    }
    return 0;
}

enum class EStep { Stuck, Free, Next };

// The white pawn on the capture square W = (wf, d) in front of the black pawn on `pawn`.
EStep JudgeWhitePawnOnCaptureSquare(const TChessboard& b, int pawn, int wf, int d, bool left, const TFieldList<23>& exempt,
                                    TFieldList<23>& holders)
{
    const int w = MakeSquare(wf, d);
    const int supporter = FindUnlistedSupportingWhitePawn(b, wf, d, holders);
    if (supporter >= 0) {
        holders.AddUnique((u8)supporter);
        return EStep::Next;
    }
    if (!IsBlackPawnAboveOnFile(b, wf, d) && !exempt.Contains((u8)w) && !b.IsFieldAttackedByBlack(SquareFile(pawn), SquareRank(pawn))) {
        holders.AddUnique((u8)w);
        return EStep::Stuck;
    }
    TFieldList<23> own;
    if (!IsFieldAttackedByBlockedWhiteFigure(b, wf, d) && !IsBlackPawnStuck(b, wf, d, exempt, own)) {
        // On the left a unit must show on the file; on the right only a black pawn showing first frees.
        const int first = FirstUnitOnFile(b, wf, d);
        const bool held = !IsPinnedForCapture(b, true, w, pawn) && !exempt.Contains((u8)w) && (left ? first == 1 : first != -1);
        if (held) {
            holders.AddUnique((u8)w);
            return EStep::Stuck;
        }
        if (left) {
            const int other = SquareFile(pawn) + 1;
            return (other > 7 || !HoldsWhitePawn(b, other, d)) ? EStep::Free : EStep::Next;
        }
        return EStep::Free;
    }
    if ((HoldsWhitePawn(b, wf, d - 1) || HoldsWhitePawn(b, wf, d + 1)) && !b.IsFieldAttackedByBlack(wf, d)) return EStep::Stuck;
    return EStep::Next;
}

EStep JudgeCaptureSquare(const TChessboard& b, int pawn, int wf, int d, bool left, const TFieldList<23>& exempt, TFieldList<23>& holders)
{
    if (wf < 0 || wf > 7) return EStep::Next;
    const u8 code = b.Fields[MakeSquare(wf, d)];
    if (!IsWhiteFigure(code) || code == WKING) return EStep::Next;
    if (code != WPAWN) return IsPinnedForCapture(b, false, pawn, MakeSquare(wf, d)) ? EStep::Next : EStep::Free;
    return JudgeWhitePawnOnCaptureSquare(b, pawn, wf, d, left, exempt, holders);
}

}  // namespace

bool AreAllKnightSquaresHeldByBlack(const TChessboard& b, int file, int rank, bool kingAllowed)
{
    const int sq = MakeSquare(file, rank);
    for (int i = 0; i < KnightJumps.Count[sq]; ++i) {
        const u8 code = b.Fields[sq + KnightJumps.Offsets[sq][i]];
        if (!IsBlackFigure(code) || (code == BKING && !kingAllowed)) return false;
    }
    return true;
}

u8 PickCheapestUsableWhiteGuard(const TChessboard& b, int count, const u8* list, int trappedSquare)
{
    u8 chosen = NoSquare;
    int best = 99;
    for (int i = 0; i < count && i < 16; ++i) {
        const u8 entry = list[i];
        if (entry & TChessboard::AttackerBatteryMark) continue;
        const int sq = entry & 63;
        // A pinned entry guards when the trapped figure is what pins it, as the trap analysis that defines this
        // choice tests it (an open line to its own king and one to the trapped figure's field); the position
        // tests word it as a move along the pin line, which the two lines stand for here.
        if ((entry & TChessboard::AttackerPinnedMark) && !CanPinnedFigureReachField(b, sq, trappedSquare)) continue;
        const int value = ValueOf(b.Fields[sq]);
        if (value < best) best = value, chosen = entry;
    }
    return chosen;
}

// The one guard rule of every trap test (the queen, rook and bishop traps as well as the line escapes
// here): White's attackers are taken on the board as it stands, the trapped figure not lifted; an x-ray
// attacker never guards, and a pinned one only when the trapped figure is what pins it (the guard is free
// once the figure moves). The white king guards too: it stands first in White's list when it is next to the
// square. The position tests' sibling of this test (`IsFieldUnheldByWhiteRecordGuard`) lists White's
// attackers without the king; the two disagree, and the trap analysis, which defines this test, lists every
// white figure bearing on the square, the king included, so that is followed here. A square whose only black
// defender is the trapped figure itself counts as held, but lists no guard.
bool CollectWhiteGuardOfField(const TChessboard& b, int sf, int sr, int tf, int tr, u8& single, TFieldList<23>& guards)
{
    u8 white[16];
    const u8 n = b.ListWhiteFiguresAttackingField(sf, sr, white);
    if (n == 0) return true;
    const u8 guard = PickCheapestUsableWhiteGuard(b, n, white, MakeSquare(tf, tr));
    if (guard == NoSquare) return true;
    if (b.Fields[guard & 63] == WPAWN) {
        guards.AddUnique((u8)(guard & 63));
        single = 0;
        return false;
    }
    u8 black[16];
    const u8 m = ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, sf, sr, black);
    single = n == 1 ? 1 : 0;
    if (m >= 2) return true;
    // The trapped figure as the square's only defender does not make the square usable.
    if (m == 1) return black[0] != MakeSquare(tf, tr);
    guards.AddUnique((u8)(guard & 63));
    return false;
}

bool CanTrappedFigureEscapeAlongLines(const TChessboard& b, int qf, int qr, int tf, int tr, bool anyFigure, TFieldList<23>& guards)
{
    static constexpr int Lines[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : Lines)
        for (int x = qf + d[0], y = qr + d[1]; IsOnBoard(x, y); x += d[0], y += d[1]) {
            const u8 code = b.Fields[MakeSquare(x, y)];
            if (IsBlackFigure(code)) break;
            if (code == EMPTY && KingDistance(x, y, tf, tr) <= 1) continue;
            if (IsWhiteFigure(code) && (anyFigure ? code >= WBISHOP : IsWhiteLineSlider(code))) return true;
            // The escape walk does not read the single-attacker flag of the guard test, so it stays a local of
            // each square; the sibling walk of the position tests (`HasUnheldFieldOnStraightLines`) hands its
            // caller's flag through instead, which no caller of this walk reads.
            u8 single = 0;
            if (CollectWhiteGuardOfField(b, x, y, tf, tr, single, guards)) return true;
            if (code != EMPTY) break;
        }
    return false;
}

bool IsBlackPawnStuck(const TChessboard& b, int file, int rank, const TFieldList<23>& exempt, TFieldList<23>& holders)
{
    // Each round moves the pawn one rank down, so the walk ends at the first rank.
    for (int r = rank;; --r) {
        const int d = r - 1;
        if (d < 0) return false;
        const int pawn = MakeSquare(file, r);
        for (bool left : {true, false}) {
            const EStep step = JudgeCaptureSquare(b, pawn, left ? file - 1 : file + 1, d, left, exempt, holders);
            if (step == EStep::Stuck) return true;
            if (step == EStep::Free) return false;
        }
        const u8 push = b.Fields[MakeSquare(file, d)];
        if (push == EMPTY || push == WKING) continue;
        if (push == WPAWN) holders.AddUnique((u8)MakeSquare(file, d));
        return true;
    }
}

int FindUnlistedSupportingWhitePawn(const TChessboard& b, int file, int rank, const TFieldList<23>& listed)
{
    for (int f : {file - 1, file + 1})
        if (HoldsWhitePawn(b, f, rank - 1) && !listed.Contains((u8)MakeSquare(f, rank - 1))) return MakeSquare(f, rank - 1);
    return -1;
}

bool IsFieldAttackedByBlockedWhiteFigure(const TChessboard& b, int file, int rank)
{
    u8 list[40];
    const u8 n = b.ListWhiteFiguresAttackingField(file, rank, list);
    for (int i = 0; i < n; ++i) {
        if (list[i] >= 64) continue;   // pinned or behind another attacker
        const int sq = list[i];
        const u8 code = b.Fields[sq];
        if (code != WKING && code != WPAWN && IsWhiteFigureBlockedByOwnFigures(b, sq)) return true;
    }
    return false;
}
