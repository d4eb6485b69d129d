#include "search/probes/ThreatCandidateAppenders.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/searchstate/CandidateListAppend.h"
#include "search/probes/CandidateThreatTests.h"
#include "search/probes/FFMCandidateAppenders.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/probes/FindForcedMateSliderHelpers.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardfacts/WhiteCaptures.h"
#include "search/probes/WhiteMovesRestrictingBlack.h"

namespace {

using TThreatTest = bool (*)(TChessboard&);

// What sets the members of the threat appender family apart.
struct TThreatMember {
    TThreatTest TestA;
    TThreatTest TestB;
    bool OfficerCaptureNeedsHeavyFigure;
};

constexpr TThreatMember MemberOfLevel(int level)
{
    switch (level) {
    case 4: return {IsMateInTwoExtendedThreatAfterBlackPass, IsMateThreatWithMakeMoveAfterBlackPass, true};
    case 5: return {IsMateInThreeThreatAfterBlackPass, IsMateInTwoThreatAfterBlackPass, false};
    case 7: return {HasMateThreatWithinRemainingPlies, IsMateInThreeThreatAfterBlackPass, false};
    case 8: return {HasMateThreatWithinRemainingPlies, HasMateThreatWithinRemainingPlies, false};
    case 9: return {HasMateThreatWithinRemainingPlies, IsNinePlyMateThreatAfterBlackPass, false};
    default: return {HasMateThreatWithinRemainingPlies, IsMateInTwoExtendedThreatAfterBlackPass, false};
    }
}

bool CanWhiteTakeBlackQueen(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == BQUEEN && CanWhiteCaptureOnField(b, SquareFile(sq), SquareRank(sq))) return true;
    return false;
}

// The figure that has arrived on `to` stays there: next to the black king only when White defends the
// field, and no black figure but the king can take it.
bool IsLandingSafe(const TChessboard& child, int to)
{
    const int f = SquareFile(to), r = SquareRank(to);
    if (KingDistance(f, r, child.BlackKingFile, child.BlackKingRank) <= 1 && !IsFieldAttackedByWhite(child, f, r)) return false;
    u8 attacker = 0;
    return !child.FindBlackAttackerOfFieldExceptKing(f, r, &attacker);
}

// The capture takes a black officer within three fields of the black king, while Black has at most
// four officers, lands safely and the taken figure could still move.
bool IsSafeOfficerCaptureNearKing(const TChessboard& board, const TChessboard& child, const TMove& m, u8 taken,
                                         bool needsHeavyFigure)
{
    if (needsHeavyFigure && board.WhiteQueens == 0 && board.WhiteRooks == 0) return false;
    if (taken < BBISHOP || BlackOfficers(board) > 4) return false;
    if (KingDistance(SquareFile(m.To), SquareRank(m.To), board.BlackKingFile, board.BlackKingRank) > 3) return false;
    return IsLandingSafe(child, m.To) && !IsBlackFigureImmobile(board, SquareFile(m.To), SquareRank(m.To));
}

template <bool bVerifyHeuristics>
bool PassesThreatRules(const TChessboard& board, TChessboard& child, const TMove& m, const TThreatMember& member)
{
    const u8 taken = board.Fields[m.To];
    if (child.BlackKingChecker >= 0) return true;
    if (bVerifyHeuristics && HasBlackExactlyOneLegalMove(child)) return true;
    if (taken != EMPTY && child.Fields[m.To] != WPAWN && IsFieldBetweenBlackKingAndWhiteSlider(child, m.To)) return true;
    if (IsSafeOfficerCaptureNearKing(board, child, m, taken, member.OfficerCaptureNeedsHeavyFigure)) return true;
    const bool useA = taken != EMPTY && (board.WhiteQueens != 0 || board.WhiteRooks != 0) && BlackOfficers(board) <= 4 &&
                      !(FigureValue(taken) <= 3 && CanWhiteTakeBlackQueen(board)) && IsLandingSafe(child, m.To);
    if ((useA ? member.TestA : member.TestB)(child)) return true;
    return PassesSqueezeTest(child, m, taken);
}

// Tries every White move (the check evasions when White is in check) on the child slot and appends
// those the predicate accepts on their child; with `FirstOnly` it stops at the first it appends (the
// existence question of the reply filters: the later moves are never made nor searched).
template <bool FirstOnly = false, typename Accept>
u8 AppendAcceptedMoves(TChessboard& board, u8 count, TMove* list, Accept accept)
{
    if (!board.PlyStack) return count;
    TMove moves[MaxMovesPerPosition]{};
    const u8 n = GenerateWhiteReplies(board, moves);
    for (int i = 0; i < n && !IsCandidateListFull(count); ++i) {
        // The predicates search: a stop or skip ends the list where it stands (a candidate list proves nothing).
        // Polled before every move, for this project's rule that a stop lands within 100 ms: the threat tests
        // of a whole list of moves may search for far longer, and a list polled only once would let a stop
        // land later than 100 ms.
        if (ShouldLeaveProbe(board)) break;
        if (IsCandidateListed(list, count, moves[i])) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove made = moves[i];
        if (!child.MakeWhiteMove(&made)) continue;
        if (accept(child, moves[i])) {
            list[count++] = moves[i];
            if (FirstOnly) break;
        }
    }
    return count;
}

template <int Level, bool bVerifyHeuristics, bool FirstOnly = false>
u8 AppendThreatMember(TChessboard& board, u8 count, TMove* list)
{
    constexpr TThreatMember member = MemberOfLevel(Level);
    return AppendAcceptedMoves<FirstOnly>(board, count, list, [&board, &member](TChessboard& child, const TMove& m) {
        return PassesThreatRules<bVerifyHeuristics>(board, child, m, member);
    });
}

// White's captures of every figure a1 to h8, whether or not White is in check.
u8 GenerateAllWhiteCaptures(const TChessboard& board, TMove* out)
{
    int n = 0;
    for (int sq = 0; sq < 64 && n < MaxMovesPerPosition - 32; ++sq)
        if (IsWhiteFigure(board.Fields[sq])) n += GenerateWhiteFigureCaptures(board, sq, out + n);
    return (u8)n;
}

// Tries the moves of `moves` that `consider` lets through on the child slot; appends those that are
// legal and that `accept` takes on their child (with `FirstOnly` the first of them alone). With
// `SkipListed` a move the list already holds is passed over; the safe-bishop appender does not ask.
template <bool FirstOnly, typename Consider, typename Accept, bool SkipListed = true>
u8 AppendFromMoves(TChessboard& board, u8 count, TMove* list, const TMove* moves, int n, Consider consider, Accept accept)
{
    for (int i = 0; i < n && !IsCandidateListFull(count); ++i) {
        // As above, this project's rule that a stop lands within 100 ms: each move's test is polled for.
        if (ShouldLeaveProbe(board)) break;
        const TMove& m = moves[i];
        if (!consider(m) || (SkipListed && IsCandidateListed(list, count, m))) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove made = m;
        if (!child.MakeWhiteMove(&made)) continue;
        if (accept(child, m)) {
            list[count++] = m;
            if (FirstOnly) break;
        }
    }
    return count;
}

// The moves of every white figure with the given code, a1 to h8, that go to an empty field.
u8 GenerateQuietMovesOfFigures(const TChessboard& board, u8 code, TMove* out)
{
    int n = 0;
    for (int sq = 0; sq < 64 && n < MaxMovesPerPosition - 32; ++sq) {
        if (board.Fields[sq] != code) continue;
        TMove own[32]{};   // a pawn or a bishop has at most 13 moves
        const u8 k = board.GenerateWhiteFigureMoves(sq, own);
        for (int i = 0; i < k && n < MaxMovesPerPosition; ++i)
            if (board.Fields[own[i].To] == EMPTY) out[n++] = own[i];
    }
    return (u8)n;
}

} // namespace

template <bool bVerifyHeuristics>
u8 AppendFFMThreatCandidates(TChessboard& board, u8 count, TMove* list)
{
    return AppendThreatMember<0, bVerifyHeuristics>(board, count, list);
}

template <int Level, bool bVerifyHeuristics>
u8 AppendFFMThreatCandidatesForLevel(TChessboard& board, u8 count, TMove* list)
{
    static_assert(Level == 4 || Level == 5 || Level == 7 || Level == 8 || Level == 9);
    return AppendThreatMember<Level, bVerifyHeuristics>(board, count, list);
}

template u8 AppendFFMThreatCandidates<true>(TChessboard&, u8, TMove*);
template u8 AppendFFMThreatCandidates<false>(TChessboard&, u8, TMove*);
template u8 AppendFFMThreatCandidatesForLevel<4, true>(TChessboard&, u8, TMove*);
template u8 AppendFFMThreatCandidatesForLevel<4, false>(TChessboard&, u8, TMove*);
template u8 AppendFFMThreatCandidatesForLevel<5, true>(TChessboard&, u8, TMove*);
template u8 AppendFFMThreatCandidatesForLevel<5, false>(TChessboard&, u8, TMove*);
template u8 AppendFFMThreatCandidatesForLevel<7, true>(TChessboard&, u8, TMove*);
template u8 AppendFFMThreatCandidatesForLevel<7, false>(TChessboard&, u8, TMove*);
template u8 AppendFFMThreatCandidatesForLevel<8, true>(TChessboard&, u8, TMove*);
template u8 AppendFFMThreatCandidatesForLevel<8, false>(TChessboard&, u8, TMove*);
template u8 AppendFFMThreatCandidatesForLevel<9, true>(TChessboard&, u8, TMove*);
template u8 AppendFFMThreatCandidatesForLevel<9, false>(TChessboard&, u8, TMove*);

u8 AppendFFMRootThreatCandidates(TChessboard& board, u8 count, TMove* list)
{
    return AppendAcceptedMoves(board, count, list, [&board](TChessboard& child, const TMove& m) {
        TMove defence{};
        if (FindOnlyBlackDefenceAgainstQuickMate(child, defence) && HasMateThreatWithinRemainingPlies(child)) return true;
        return PassesSqueezeTest(child, m, board.Fields[m.To]);
    });
}

namespace {

template <bool FirstOnly>
u8 AppendBlackQueenCaptureCandidatesOf(TChessboard& board, u8 count, TMove* list)
{
    if (board.PliesLeft <= 1 || !board.PlyStack) return count;
    TMove captures[MaxMovesPerPosition]{};
    const u8 n = GenerateAllWhiteCaptures(board, captures);
    const int checker = board.WhiteKingChecker;
    return AppendFromMoves<FirstOnly>(
        board, count, list, captures, n,
        [&board, checker](const TMove& m) { return board.Fields[m.To] == BQUEEN || (checker >= 0 && checker < 64 && m.To == checker); },
        [](TChessboard& child, const TMove&) { return child.BlackKingChecker < 0; });
}

template <bool FirstOnly>
u8 AppendSafeCaptureCandidatesOf(TChessboard& board, u8 count, TMove* list)
{
    if (board.PliesLeft <= 1 || !board.PlyStack) return count;
    TMove captures[MaxMovesPerPosition]{};
    const u8 n = GenerateAllWhiteCaptures(board, captures);
    return AppendFromMoves<FirstOnly>(board, count, list, captures, n, [](const TMove&) { return true; },
                                      [](TChessboard& child, const TMove& m) {
        if (child.BlackKingChecker >= 0) return false;
        if (child.Fields[m.To] != WPAWN && child.IsFieldAttackedByBlack(SquareFile(m.To), SquareRank(m.To))) return false;
        return IsMateThreatAfterBlackPass(child);
    });
}

template <bool FirstOnly>
u8 AppendPawnPushThreatCandidatesOf(TChessboard& board, u8 count, TMove* list)
{
    if (board.PliesLeft <= 1 || !board.PlyStack) return count;
    TMove moves[MaxMovesPerPosition]{};
    const u8 n = GenerateQuietMovesOfFigures(board, WPAWN, moves);
    return AppendFromMoves<FirstOnly>(board, count, list, moves, n, [](const TMove&) { return true; },
                                      [](TChessboard& child, const TMove&) { return IsMateThreatAfterBlackPass(child); });
}

template <bool FirstOnly>
u8 AppendSafeBishopCandidatesOf(TChessboard& board, u8 count, TMove* list)
{
    if (board.PliesLeft <= 1 || !board.PlyStack) return count;
    TMove moves[MaxMovesPerPosition]{};
    const u8 n = GenerateQuietMovesOfFigures(board, WBISHOP, moves);
    const auto consider = [](const TMove&) { return true; };
    const auto accept = [](TChessboard& child, const TMove& m) {
        if (child.BlackKingChecker >= 0) return false;
        if (child.IsFieldAttackedByBlack(SquareFile(m.To), SquareRank(m.To))) return false;
        return IsMateThreatAfterBlackPass(child);
    };
    // The bishop moves are not compared with the list: one that an earlier step listed (a check evasion
    // with a counter-threat) stands in it a second time.
    return AppendFromMoves<FirstOnly, decltype(consider), decltype(accept), false>(board, count, list, moves, n, consider, accept);
}

} // namespace

u8 AppendBlackQueenCaptureCandidates(TChessboard& board, u8 count, TMove* list)
{
    return AppendBlackQueenCaptureCandidatesOf<false>(board, count, list);
}

u8 AppendSafeCaptureCandidates(TChessboard& board, u8 count, TMove* list)
{
    return AppendSafeCaptureCandidatesOf<false>(board, count, list);
}

u8 AppendPawnPushThreatCandidates(TChessboard& board, u8 count, TMove* list)
{
    return AppendPawnPushThreatCandidatesOf<false>(board, count, list);
}

u8 AppendSafeBishopCandidates(TChessboard& board, u8 count, TMove* list)
{
    return AppendSafeBishopCandidatesOf<false>(board, count, list);
}

// The first-found forms: the same moves, rules and tests, in the same order, ending at the first move
// their counterpart would append.
u8 FindFirstSafeCaptureCandidate(TChessboard& board, u8 count, TMove* list)
{
    return AppendSafeCaptureCandidatesOf<true>(board, count, list);
}

u8 FindFirstPawnPushThreatCandidate(TChessboard& board, u8 count, TMove* list)
{
    return AppendPawnPushThreatCandidatesOf<true>(board, count, list);
}

u8 FindFirstSafeBishopCandidate(TChessboard& board, u8 count, TMove* list)
{
    return AppendSafeBishopCandidatesOf<true>(board, count, list);
}

u8 FindFirstBlackQueenCaptureCandidate(TChessboard& board, u8 count, TMove* list)
{
    return AppendBlackQueenCaptureCandidatesOf<true>(board, count, list);
}

template <bool Group>
u8 FindFirstFFMThreatCandidate(TChessboard& board, u8 count, TMove* list)
{
    return AppendThreatMember<0, Group, true>(board, count, list);
}

template <int Level, bool Group>
u8 FindFirstFFMThreatCandidateForLevel(TChessboard& board, u8 count, TMove* list)
{
    static_assert(Level == 4 || Level == 5 || Level == 7 || Level == 8 || Level == 9);
    return AppendThreatMember<Level, Group, true>(board, count, list);
}

template u8 FindFirstFFMThreatCandidate<true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidate<false>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<4, true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<4, false>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<5, true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<5, false>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<7, true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<7, false>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<8, true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<8, false>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<9, true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<9, false>(TChessboard&, u8, TMove*);
