#include "search/probes/CandidateThreatTests.h"

#include "core/PlyStack.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/probes/SingleDepthSearch.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/probes/ChecksOnlyMate.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

// Above this many plies the extended mate in two runs on a copy capped at it.
constexpr u16 ExtendedMateInTwoPlies = 5;

// The extended mate in two of a White-to-move position whose parent is `parent`: not with one ply (only
// the mate in one counts there), on the position itself up to 5 plies, above that on a copy in the
// position's own slot with 5 plies standing in for it.
bool MatesInTwoExtendedWithinFivePlies(TChessboard& position, TChessboard* parent)
{
    const u16 q = position.PliesLeft;
    if (q == 1) return false;
    if (q <= ExtendedMateInTwoPlies) return HasWhiteMateInTwoExtended(position);
    TChessboard& capped = *position.PlyStack->ChildSlot(q);
    if (&capped != &position) capped = position;
    capped.PliesLeft = ExtendedMateInTwoPlies;
    capped.Parent = parent;
    return HasWhiteMateInTwoExtended(capped);
}

// The common frame of the after-pass tests: no answer while Black is in check; the mate in one after
// the pass first, then the member's deeper search on the passed copy.
template <typename Deeper>
bool ThreatAfterBlackPass(TChessboard& board, Deeper deeper)
{
    if (board.BlackKingChecker >= 0 || !board.PlyStack) return false;
    TChessboard* passed = MakeBlackPassChild(board);
    if (!passed) return false;
    if (passed->HasWhiteMateInOne()) return true;
    return deeper(*passed);
}

} // namespace

bool HasMateThreatWithinRemainingPlies(TChessboard& board)
{
    return ThreatAfterBlackPass(board, [](TChessboard& passed) { return HasWhiteMateInFour(passed); });
}

bool IsMateThreatWithMakeMoveAfterBlackPass(TChessboard& board)
{
    return ThreatAfterBlackPass(board, [](TChessboard& passed) { return HasWhiteMateInOneWithMakeMove(passed); });
}

bool IsMateInTwoExtendedThreatAfterBlackPass(TChessboard& board)
{
    return ThreatAfterBlackPass(board, [&board](TChessboard& passed) { return MatesInTwoExtendedWithinFivePlies(passed, &board); });
}

bool IsMateInThreeThreatAfterBlackPass(TChessboard& board)
{
    return ThreatAfterBlackPass(board, [](TChessboard& passed) { return HasWhiteMateInThree(passed); });
}

bool IsNinePlyMateThreatAfterBlackPass(TChessboard& board)
{
    return ThreatAfterBlackPass(board, [](TChessboard& passed) { return SingleDepthSearch<9>(passed); });
}

template <bool (*Test)(TChessboard&)>
bool CanWhiteRenewThreatAfterEveryBlackMove(TChessboard& board)
{
    if (board.PliesLeft <= 2 || !board.PlyStack) return false;
    TMove blackMoves[MaxMovesPerPosition]{};
    const u8 n = GenerateBlackReplies(board, blackMoves);
    for (int i = 0; i < n; ++i) {
        // A stop or skip ends the test with nothing claimed. The poll is kept because a stop has to land
        // within 100 ms: every Black move here runs the inner test for each White answer, and an inner test
        // of up to nine plies (`SingleDepthSearch<9>`, the threat within the remaining plies) can take far
        // longer than that. False claims no renewed threat, so the stop never reads as a proof.
        if (ShouldLeaveProbe(board)) return false;
        TChessboard& afterBlack = CopyIntoChildSlot(board);
        TMove reply = blackMoves[i];
        const i8 made = afterBlack.MakeBlackMove(&reply, false);
        if (made == 0) continue;
        if (made < 0) return false;
        TMove whiteMoves[MaxMovesPerPosition]{};
        const u8 w = GenerateWhiteReplies(afterBlack, whiteMoves);
        bool met = false;
        for (int j = 0; j < w && !met; ++j) {
            TChessboard& afterWhite = CopyIntoChildSlot(afterBlack);
            TMove answer = whiteMoves[j];
            met = afterWhite.MakeWhiteMove(&answer) && Test(afterWhite);
        }
        if (!met) return false;
    }
    return true;
}

template bool CanWhiteRenewThreatAfterEveryBlackMove<IsMateThreatWithMakeMoveAfterBlackPass>(TChessboard&);
template bool CanWhiteRenewThreatAfterEveryBlackMove<IsMateInTwoThreatAfterBlackPass>(TChessboard&);
template bool CanWhiteRenewThreatAfterEveryBlackMove<IsMateInTwoExtendedThreatAfterBlackPass>(TChessboard&);
template bool CanWhiteRenewThreatAfterEveryBlackMove<IsMateInThreeThreatAfterBlackPass>(TChessboard&);
template bool CanWhiteRenewThreatAfterEveryBlackMove<HasMateThreatWithinRemainingPlies>(TChessboard&);
template bool CanWhiteRenewThreatAfterEveryBlackMove<IsNinePlyMateThreatAfterBlackPass>(TChessboard&);

bool FindOnlyBlackDefenceAgainstQuickMate(TChessboard& board, TMove& defence)
{
    // With fewer than 2 plies the ply count would go below zero: a Black move from 0 plies wraps the
    // count, and from 1 ply it leaves 0, where the mate in two and the checks-only search would make
    // White moves (a pass root of a mate in one reaches here with a child of 0 plies).
    if (!board.PlyStack || board.PliesLeft < 2) return false;
    TMove blackMoves[MaxMovesPerPosition]{};
    const u8 n = GenerateBlackReplies(board, blackMoves);
    int defences = 0;
    for (int i = 0; i < n; ++i) {
        // A stop or skip ends the test with nothing claimed (no only defence). The poll is kept because a stop
        // has to land within 100 ms: each Black move runs a mate-in-two search and a checks-only search of 7
        // plies, which together can take longer than that over all of Black's moves.
        if (ShouldLeaveProbe(board)) return false;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove reply = blackMoves[i];
        const i8 made = child.MakeBlackMove(&reply, false);
        if (made == 0) continue;
        if (made < 0) return false;
        if (child.HasWhiteMateInOne()) continue;
        if (MatesInTwoExtendedWithinFivePlies(child, &board)) continue;
        if (SearchChecksOnlyMate(child, 7)) continue;
        defence = blackMoves[i];
        if (++defences > 1) return false;
    }
    return defences == 1;
}
