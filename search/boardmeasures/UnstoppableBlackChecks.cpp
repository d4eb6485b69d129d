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

// White, in check, has no legal move: the parry test, confirmed by the legal evasions.
bool IsWhiteMated(TChessboard& child)
{
    if (CanWhiteParryBlackCheck(child)) return false;
    TMove evasions[MaxMovesPerPosition];
    const int n = child.GenerateWhiteCheckEvasions(evasions);
    for (int i = 0; i < n; ++i) {
        TChessboard& copy = *child.PlyStack->ChildSlot(child.PliesLeft);
        copy = child;
        copy.Parent = &child;
        copy.Heur = 0;
        if (copy.MakeWhiteMove(&evasions[i])) return false;
    }
    return true;
}

} // namespace

u8 FindUnstoppableBlackCheck(TChessboard& node, TChessboard& child, bool near14, bool firstHitOnly)
{
    const int checker = child.WhiteKingChecker;
    if (checker < 0 || near14) return 0;
    u8 hits = IsWhiteMated(child) ? UnstoppableCheckMatesWhite : 0;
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
