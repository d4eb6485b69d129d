#include "search/trialsearches/SweepingRookPlan.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/SweepingRookLookAheads.h"
#include "search/probes/CandidateLookAheads.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/probes/WhiteMovesRestrictingBlack.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

enum class TCapture { Free, Success, Failure };

bool IsDefendedByBlack(const TChessboard& b, int s) { return b.IsFieldAttackedByBlack(SquareFile(s), SquareRank(s)); }

// The black pawn after `after` in field order; -1 none.
int NextBlackPawn(const TChessboard& b, int after)
{
    for (int s = after + 1; s < 64; ++s)
        if (b.Fields[s] == BPAWN) return s;
    return -1;
}

bool Race(const TChessboard& b, int p)
{
    int q = NextBlackPawn(b, -1);
    if (q == p) q = NextBlackPawn(b, p);
    if (q >= 0 && q < 16) return true;
    const int pf = SquareFile(p);
    for (int s : {pf - 1, pf + 1}) {
        if (s < 0 || s > 7) continue;
        const int sq = MakeSquare(s, 2);
        if (b.Fields[sq] != BPAWN || IsWhiteFigure(b.Fields[MakeSquare(s, 1)])) continue;
        if (IsDefendedByBlack(b, sq)) return true;
        const int after = q >= 0 ? NextBlackPawn(b, q) : -1;
        if (after >= 0 && after < 24) return true;
    }
    return false;
}

bool Free(const TChessboard& b, int p)
{
    const int pf = SquareFile(p), pr = SquareRank(p), kf = b.BlackKingFile;
    if (pf == kf) return true;
    const int step = kf > pf ? 1 : -1;
    int met = 0, figure = -1;
    for (int x = pf + step; x != kf; x += step) {
        const int s = MakeSquare(x, pr);
        if (b.Fields[s] == EMPTY) continue;
        ++met;
        figure = s;
    }
    if (met == 0) return true;
    if (met == 1 && IsBlackFigure(b.Fields[figure]) && !IsDefendedByBlack(b, figure)) return true;
    return !IsPromotionFieldGuardedNearAdvancedPawn(b, (u8)p);
}

// The square of the white rook the plan moves: the first tracked rook field when it holds a white
// rook, else the first white rook on the squares (a tracked field that a child position did not keep
// up to date must not send a rook back to a square it has left); -1 none.
int CurrentRookField(const TChessboard& b)
{
    const int r = b.WhiteRookFields[0];
    if (r >= 0 && r < 64 && b.Fields[r] == WROOK) return r;
    for (int s = 0; s < 64; ++s)
        if (b.Fields[s] == WROOK) return s;
    return -1;
}

bool IsLineBetweenEmpty(const TChessboard& b, int a, int c)
{
    const int df = (SquareFile(c) > SquareFile(a)) - (SquareFile(c) < SquareFile(a));
    const int dr = (SquareRank(c) > SquareRank(a)) - (SquareRank(c) < SquareRank(a));
    for (int x = SquareFile(a) + df, y = SquareRank(a) + dr; MakeSquare(x, y) != c; x += df, y += dr)
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    return true;
}

// The capture analysis plays White's move from a position with White to move (the board itself, or its copy
// after a black pass when Black is to move), Black's reply below it and a mate-in-one test under that reply,
// whose trial move takes one more slot: the position with White to move needs three plies. With one ply the
// reply's copy lands in slot 0 with its ply count wrapped round and the mate test's trial writes past the end
// of the ply stack (a crash), so without that room the
// look-ahead finds nothing (the capture fails); the steps before it need no room. From three plies (White)
// and four (Black) on there is room.
bool HasRoomForAnalysis(const TChessboard& b) { return b.PlyStack && b.PliesLeft >= (b.IsWhiteToMove() ? 3 : 4); }

// The analysis of the position after the rook took the pawn; the board holds that position.
TCapture AnalyseCapturePosition(TChessboard& b, int p)
{
    const int k = b.BlackKingSquare();
    if ((SquareFile(p) == SquareFile(k) || SquareRank(p) == SquareRank(k)) && IsLineBetweenEmpty(b, p, k)) {
        // The check test makes no move below the pass: even with one ply left the pass's copy in the child
        // slot is all it needs.
        TChessboard& test = b.IsWhiteToMove() ? MakeWhitePassChild(b) : b;
        const i8 saved = test.BlackKingChecker;
        test.BlackKingChecker = (i8)p;
        const bool parried = test.CanBlackParryCheck();
        test.BlackKingChecker = saved;
        return parried ? TCapture::Failure : TCapture::Success;
    }
    if (!HasRoomForAnalysis(b)) return TCapture::Failure;
    TChessboard* pos = &b;
    if (!b.IsWhiteToMove()) {
        pos = MakeBlackPassChild(b);
        if (!pos) return TCapture::Failure;
    }
    TMove moves[255];
    const u8 n = CollectWhiteMovesRestrictingBlack2(*pos, 0, moves);
    for (int i = 0; i < n; ++i) {
        const int d = moves[i].To;
        if (CanBlackOccupyFieldWithoutMateInOne(*pos, SquareFile(d), SquareRank(d))) continue;
        TChessboard& child = CopyIntoChildSlot(*pos);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        if (!DoAllBlackMovesAllowMateInOne(child)) continue;
        if (CanBlackApproachFieldWithoutMateInOne(child, (u8)d)) continue;
        // With the black king in check every evasion was shown above to run into a mate in one: there is
        // no single mating field for Black to cover, and the mate record still holds what an earlier test
        // left there, so the plan succeeds without the escape test.
        if (child.BlackKingChecker >= 0) return TCapture::Success;
        // The threat test refreshes the mate record on success: its field is this move's mating field.
        if (!HasWhiteMateInOneAfterBlackPass(child)) continue;
        const u8 mateField = child.PlyStack->SearchState.Data.LastMatingMove.To;
        if (!CanBlackEscapeMatingPlan(child, mateField, (i8)d)) return TCapture::Success;
    }
    return TCapture::Failure;
}

// The rook takes the pawn on `p` on the board itself for the analysis; every square, counter and
// tracked field is put back before the answer.
TCapture Capture(TChessboard& b, int p)
{
    if (!b.IsWhiteToMove() && b.BlackKingChecker >= 0) return TCapture::Free;
    if (b.WhiteKingChecker >= 0) return TCapture::Failure;
    const int r = CurrentRookField(b);
    if (r < 0 || b.Fields[p] != BPAWN) return TCapture::Failure;
    const i8 savedRooks[2] = {b.WhiteRookFields[0], b.WhiteRookFields[1]};
    const u8 savedValid = b.FigureFieldsValid;
    b.Fields[r] = EMPTY;
    b.Fields[p] = WROOK;
    --b.BlackPawns;
    b.WhiteRookFields[0] = (i8)p;
    // Tracking that did not name the rook is not trusted during the analysis: the tests scan the squares.
    if (savedRooks[0] != r) b.FigureFieldsValid = 0;
    const TCapture result = AnalyseCapturePosition(b, p);
    b.Fields[p] = BPAWN;
    b.Fields[r] = WROOK;
    ++b.BlackPawns;
    b.WhiteRookFields[0] = savedRooks[0];
    b.WhiteRookFields[1] = savedRooks[1];
    b.FigureFieldsValid = savedValid;
    return result;
}

// The pawn may be gone for: its race is lost and its line free, or the capture analysis finds nothing
// against it.
bool MayGoForPawn(TChessboard& b, int p)
{
    if (!Race(b, p) && Free(b, p)) return true;
    return Capture(b, p) != TCapture::Failure;
}

}  // namespace



u8 GetSweepingRookPawnAboveField(TChessboard& b, u8 field)
{
    // The plan's trials are made in the ply stack's slots: a board without a stack has none.
    if (!b.PlyStack) return 0;
    int p = field + 8;
    while (p <= 55 && b.Fields[p] == EMPTY) p += 8;
    if (p > 55 || b.Fields[p] != BPAWN || b.WhiteRooks == 0) return 0;
    if (IsDefendedByBlack(b, p)) return 0;
    return MayGoForPawn(b, p) ? (u8)p : 0;
}

i8 FindSweepingRookPawnTarget(TChessboard& b)
{
    if (b.WhiteRooks == 0 || !b.PlyStack) return 0;
    if (!b.FigureFieldsValid) {
        int first = -1;
        for (int s = 0; s < 64 && first < 0; ++s)
            if (b.Fields[s] == WROOK) first = s;
        b.WhiteRookFields[0] = (i8)first;
    }
    // A tracked field that names no white rook (a child position not kept up to date) is not written
    // over while the tracking counts as valid: the rook is only looked up for this plan.
    const int r = CurrentRookField(b);
    if (r < 0) return 0;
    int list[8], n = 0;
    u8 files = 0;
    for (int s = 8; s < 56; ++s)
        if (b.Fields[s] == BPAWN && !(files & (1 << SquareFile(s)))) {
            files |= (u8)(1 << SquareFile(s));
            list[n++] = s;
        }
    if (n == 0 || (n >= 2 && list[1] < 16)) return 0;
    // First attempt: the pawn on the rook's file.
    int p = -1;
    for (int i = 0; i < n && p < 0; ++i)
        if (SquareFile(list[i]) == SquareFile(r)) p = list[i];
    if (p >= 0 && p != list[0] && list[0] >= 16 && !IsDefendedByBlack(b, p) && MayGoForPawn(b, p)) {
        if (!(b.Heur & SH_DONTLETFIGUREUNBLOCK)) return (i8)-p;
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m{(u8)r, (u8)p, 0, 0};
        if (child.MakeWhiteMove(&m)) {
            TMove replies[MaxMovesPerPosition];
            const u8 count = GenerateBlackReplies(child, replies);
            if (SearchRecursion::FilterAndOrderDefenderReplies<0, true, false>(child, count, replies) >= 0) return (i8)-p;
        }
    }
    // Second attempt: every pawn of the list.
    for (int i = 0; i < n; ++i) {
        const int q = list[i];
        if (i > 0 && list[0] < 16) return 0;
        if (IsDefendedByBlack(b, q) || !MayGoForPawn(b, q)) continue;
        if (SquareFile(q) != SquareFile(r) && SquareRank(q) != SquareRank(r)) {
            const int corner = MakeSquare(SquareFile(q), SquareRank(r));
            if (!IsLineBetweenEmpty(b, corner, q) || !IsLineBetweenEmpty(b, corner, r)) continue;
            if (IsDefendedByBlack(b, corner) || IsWhiteFigure(b.Fields[corner])) continue;
            const u8 v = GetSweepingRookPawnAboveField(b, (u8)corner);
            if (v == 0) continue;
            TChessboard& child = CopyIntoChildSlot(b);
            TMove m{(u8)r, (u8)corner, 0, 0};
            if (child.MakeWhiteMove(&m) && !CanBlackGuardFieldSafely(child, (i8)q)) return (i8)v;
        } else {
            const u8 v = GetSweepingRookPawnAboveField(b, (u8)r);
            if (v != 0) return (i8)-v;
        }
    }
    return 0;
}
