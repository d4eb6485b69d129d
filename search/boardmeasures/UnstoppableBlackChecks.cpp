// The unstoppable black checks of the reply filters.
#include "search/boardmeasures/UnstoppableBlackChecks.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/probes/ReplyFilterLookAheads.h"
#include "search/boardfacts/CheckParrying.h"
#include "search/shortsearches/KingZoneMeasures.h"

namespace {

constexpr u16 FollowUpPlies = 17;
constexpr u16 MateInTwoPlies = 29;

} // namespace

u8 FindUnstoppableBlackCheck(TChessboard& node, TChessboard& child, bool near14, bool firstHitOnly)
{
    const int checker = child.WhiteKingChecker;
    if (checker < 0 || near14) return 0;
    // The parry test is exact: White has an answer to the check exactly when it has a legal move (its
    // tests compare it with White's legal moves on random checks and on the pins, interpositions and en
    // passant captures that decide it).
    u8 hits = CanWhiteParryBlackCheck(child) ? 0 : UnstoppableCheckMatesWhite;
    if (hits && firstHitOnly) return hits;
    const u16 d = node.PliesLeft;
    if (d < FollowUpPlies) return hits;
    const bool doubleCheck = checker == DoubleCheck;
    const u8 freeFields = CountWhiteKingFreeFields(node);
    if (!doubleCheck) {
        const bool closeQueen = child.Fields[checker] == BQUEEN && KingDistance(checker, child.WhiteKingSquare()) <= 2;
        if (!closeQueen && freeFields > 3) return hits;
        const bool captured = node.Fields[child.LastMove.To] != EMPTY;
        if (!captured && CanWhiteCaptureOnField(child, SquareFile(checker), SquareRank(checker))) return hits;
    }
    if (!HasWhiteMoveStoppingBlackChecks(child)) return hits | UnstoppableCheckFollowUp;
    if (d >= MateInTwoPlies && freeFields <= 2 && !HasWhiteMoveAvoidingBlackMateInTwo(child)) return hits | UnstoppableCheckFollowUp;
    return hits;
}
