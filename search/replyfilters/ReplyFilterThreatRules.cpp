// Reply filter rules that measure what White still threatens after a reply: the threat measurement
// of a black king reply under SH_FINDFORCEDMATE and the closing rules of every reply.
#include "core/AttacksGeometry.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/FindForcedMateBoardHelpers.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/boardtests/CheckGiving.h"
#include "search/boardfacts/FFMPawnCandidates.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/probes/ReplyFilterLookAheads.h"
#include "search/probes/WhiteSafeChecks.h"
#include "search/shortsearches/KingZoneMeasures.h"
#include "search/boardmeasures/PinnedWhiteFigures.h"
#include "search/replyfilters/ReplyFilterRules.h"
#include "search/replyfilters/WhiteMoveLookAheads.h"

namespace {

constexpr u16 OutlookPlies = 15;
constexpr u16 NoAnswerPlies = 19;

// The hand-over fields of the ply stack carry the rule's list only while the rule's count of White's safe
// checks runs. Once set, they point at no list afterwards, whatever way the rule ends: left as they were
// set, they would point into the rule's own move buffer after its frame is gone, and a later reader that
// followed them would read dead stack memory. The path of a white king in check never sets them and leaves
// them as it found them.
struct THandOverLease {
    TSearchStateData& S;
    explicit THandOverLease(TSearchStateData& s) : S(s) {}
    ~THandOverLease()
    {
        S.HandedOverCount = 0;
        S.HandedOverMoves = nullptr;
    }
    THandOverLease(const THandOverLease&) = delete;
    THandOverLease& operator=(const THandOverLease&) = delete;
};

int MeasureWhiteThreats(const TReplyFilterNode& node, TReplyScore& s, int base)
{
    TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    if (c.WhiteKingChecker >= 0) return base + SearchWhiteKingLineMovesWithBlackPassing(c, 255, 0);
    TSearchStateData& st = c.PlyStack->SearchState.Data;
    TMove moves[MaxMovesPerPosition];
    THandOverLease lease(st);
    u8 n = c.GenerateWhiteMovesWithCastling(moves);
    st.HandedOverCount = n;
    st.HandedOverMoves = moves;
    n = KeepLegalWhiteMoves(c, moves, n);
    st.HandedOverCount = n;
    const u8 k = SearchThreadMoveSubset(c, 255, moves);
    if (k == 0 || (k == 1 && b.WhiteQueens == 0 && CountBlackKingFreeFieldsAfterMove(c, &moves[0]) >= 4))
        return base - (CanWhitePawnGiveCheck(c) ? 1 : 3);
    int u = k;
    if (c.WhiteQueens + c.WhiteRooks == 0 && CountLiftedBlackKingFreeFields(c) > node.BlackKingFreeFields) u = k / 2;
    st.HandedOverCount = k;
    return base + u + RateThreadMoveSubset(c, 255, node.HasRunningBlackPawn);
}

} // namespace

void ScoreKingReplyByWhiteThreats(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    if (node.Near14 || !(b.Heur & SH_FINDFORCEDMATE) || s.MovingFigure != BKING) return;
    TChessboard& c = *s.Child;
    const int base = s.Main - (CountBlackKingNeighbourSquaresOfWhiteFigures(c) >= 0x202 ? 1 : 0);
    int main = MeasureWhiteThreats(node, s, base);
    TMove candidates[MaxMovesPerPosition];
    if (AppendWhiteSixthRankPawnCandidates(c, 0, candidates) != 0) main += 1;
    s.Main = (i16)main;
}

void ScoreReplyByClosingRules(TReplyFilterNode& node, TReplyScore& s)
{
    if (node.Near14) return;
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const TSearchStateData& st = b.PlyStack->SearchState.Data;
    const bool ffm = (b.Heur & SH_FINDFORCEDMATE) != 0;
    if (ffm) {
        if (!CanWhiteGiveCheck(c)) s.Main -= 1;
        if (b.PliesLeft > OutlookPlies) {
            if (c.HasWhiteMateInOne()) {
                s.Main += 6;
            } else if (!HasWhiteMateInTwoOrMateThreat(c)) {
                TMove candidates[MaxMovesPerPosition];
                if (DispatchFFMCandidateGenerator(c, candidates, IsKnightCheckCycle(c, 8) ? 1 : 0) == 0) s.Main -= 3;
            }
        }
    }
    if (RateWhiteFiguresNextToWhiteKing(c) != 0) {
        const int v = RateWhiteFiguresNextToWhiteKingVariant(c);
        if (v >= 2) s.Main -= 2;
        else if (v == 1) s.Main -= 1;
        else s.Fine -= 2;
    }
    const int to = s.Reply->To;
    if (b.PliesLeft > NoAnswerPlies && ffm && st.FFMThreatLevel < 3 && s.MovingFigure != BKING &&
        !ProbeWhiteMovesWithShortSearch(c, 255, 0) && !CanWhiteSafelyMoveToField(c, SquareFile(to), SquareRank(to)))
        s.Fine -= 14;
    for (int i = 0; i < node.MaterialGainMoveCount; ++i)
        if (IsSameMove(node.MaterialGainMoves[i], *s.Reply)) {
            s.Main -= 5;
            break;
        }
}
