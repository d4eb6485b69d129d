// Reply filter rules of the special heuristics: each turns what its heuristic assumes about the
// position into a preference among Black's replies.
#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/kingwalks/WhiteKingWalkSteps.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/boardfacts/DontLetFigureUnblockTests.h"
#include "search/boardfacts/UnblockObstruction.h"
#include "search/shortsearches/KingZoneMeasures.h"
#include "search/boardfacts/SafeWhitePromotion.h"
#include "search/replyfilters/ReplyFilterRules.h"

namespace {

constexpr u16 CandidatePlies = 9;
constexpr int CentreDistanceUnknown = 6;

void ScoreKingWalkFlag(const TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    if (!(b.PositionFlags & 0x4000) || node.Near14) return;
    if ((i8)GetWhiteKingWalkStepToBlackKing(c) < 0) s.Main -= 4;
    if (HasBlackPawnLostProtectionNearBlackKing(c)) s.Main += 2;
    if (b.Heur & SH_KEYFIELD) {
        const int from = s.Reply->From;
        if (s.MovingFigure == BKING || IsDontLetFigureUnblockField(b, from) ||
            (s.MovingFigure == BPAWN && KingDistance(from, b.BlackKingSquare()) <= 3))
            s.Fine -= 6;
    }
}

// `followList`: a FindForcedMate board filtered under that heuristic alone, whose entry heuristics watch the
// figures: the child's list follows the reply's figure first. `trackObstruction`: every instance without the
// heuristics test uses the obstruction test that brings the child's list up to the last move, also on a board
// that holds the heuristic itself.
void ScoreDontLetFigureUnblock(const TReplyFilterNode& node, TReplyScore& s, bool followList, bool trackObstruction)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const TMove& m = *s.Reply;
    const TSearchStateData& st = b.PlyStack->SearchState.Data;
    if (followList) {
        for (u8& watched : c.DontLetFigureUnblock)
            if (watched == m.From) {
                watched = m.To;
                break;
            }
    }
    int adj = 0;
    int v = TestBlackFiguresMobilityOnList(b, UnblockListOf(b), m.From, m.To);
    if (v != 0) {
        const u8 p = m.PromotionType();
        if (p == 0 || p == FT_QUEEN) v *= 2;
        else if (p == FT_BISHOP || p == FT_KNIGHT) v /= 2;
        adj = -v;
    }
    if (b.RootPliesLeft - b.PliesLeft < CandidatePlies) adj -= TestDontLetFigureUnblockCandidate(b, m.From, m.To);
    adj += trackObstruction ? (TrackAndTestDontLetFigureUnblockObstruction(c, m.From, m.To) ? 1 : 0)
                            : TestDontLetFigureUnblockObstruction(c, m.From, m.To);
    const u8* watched = st.bUnblockListPerBoard ? b.DontLetFigureUnblock : st.UnblockCurrentFields;
    bool listed = false;
    for (int i = 0; i < std::min<int>(st.UnblockCount, 8); ++i) listed = listed || watched[i] == m.From;
    if (listed && IsConfinedMovedBlackFigureSafe(c, m))
        adj -= (s.CapturedType && !IsFieldAttackedByWhite(c, SquareFile(m.To), SquareRank(m.To))) ? 3 : 2;
    s.DlfuAdjust = (i8)std::clamp(adj, -128, 127);
    ScoreKingWalkFlag(node, s);
    s.Main = (i16)(s.Main + adj);
}

void ScoreSurroundedKeepingFigures(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const int to = s.Reply->To;
    if (s.MovingFigure == BKING) {
        int before = node.BlackKingFreeFields;
        if (node.Near8) {
            if (node.NearLeafBlackKingFreeFields < 0) node.NearLeafBlackKingFreeFields = CountLiftedBlackKingFreeFields(b);
            before = node.NearLeafBlackKingFreeFields;
        }
        const int after = CountLiftedBlackKingFreeFields(c);
        if (after > before) s.Fine -= 2;
        else if (after == before) s.Fine -= 1;
    } else {
        if (DoesBlackFigureAttackWhiteNonPawnFigure(c, to)) s.Fine -= 2;
        if (DoesBlackFigureAttackWhiteFigureNearBlackKing(c, to)) s.Fine -= 2;
    }
    if (s.CapturedType && KingDistance(to, c.BlackKingSquare()) <= 2) s.Main -= 2;
}

void ScoreSeaSnake(const TReplyFilterNode& node, TReplyScore& s)
{
    TChessboard& b = *node.Board;
    if (s.Child->WhiteKingChecker >= 0) s.Main -= 12;
    const u8 from = s.Reply->From, to = s.Reply->To;
    if (b.PlyStack) {
        const TSeaSnakeRecord& record = b.PlyStack->SearchState.Data.SeaSnakeRecord;
        const u8 s1 = record.PendulumField2, s2 = record.PendulumField1, s3 = record.SeaSnakeApproachField;
        // The pendulum's swing is Black's waiting move: tried early unless the king already stands where
        // it waits for it.
        const bool kingWaits = s3 < 64 && b.Fields[s3] == WKING;
        if (!kingWaits && s1 < 64 && s2 < 64 && (from == s1 || from == s2) && (to == s1 || to == s2)) s.Main -= 10;
        // An undefended black unit beside the white king that steps straight down, from a square of the
        // king's island to one the king cannot take at once, takes a square of its walk: tried early.
        const int king = b.WhiteKingSquare();
        if (from - to == 8 && KingDistance(from, king) == 1 && !b.IsFieldAttackedByBlack(SquareFile(from), SquareRank(from))) {
            const TChessboard child = *s.Child;
            const TIslandCache::TSnapshot island = GetWhiteKingIsland(b, s1, s2);
            *s.Child = child;
            if (island && (i8)island->SquareClasses[from] > 0 && (KingDistance(to, king) != 1 || (i8)island->SquareClasses[to] <= 0))
                s.Main -= 20;
        }
    }
    const u8 t = s.CapturedType;
    if (t == FT_BISHOP || t == FT_ROOK || t == FT_QUEEN || t == FT_KNIGHT) s.Main -= 20;
}

void ScoreCentreDistance(const TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    if (node.Near14 || c.WhiteRooks + c.WhiteQueens != 0 || (b.PositionFlags & 0x0800)) return;
    const int to = s.Reply->To, tf = SquareFile(to), tr = SquareRank(to);
    const int d = GetBlackKingDistanceToCentreVariant(c);
    int delta = node.BlackKingCentreDistance - d;
    if (delta > 0 && s.MovingFigure != BKING) {
        u8 white[32], black[32];
        const int nw = c.ListWhiteFiguresAttackingField(tf, tr, white);
        const int nb = ListBlackFiguresAttackingFieldWithXRayMarkPinned(c, tf, tr, black);
        // The attackers and defenders are the entries not marked pinned: a battery figure behind another
        // attacker stays in both lists, so a black battery figure counts as a defender of the square.
        const auto unpinned = [](u8 entry) { return (entry & TChessboard::AttackerPinnedMark) == 0; };
        int w = 0, bl = 0, blackOnly = -1;
        for (int i = 0; i < nw; ++i) w += unpinned(white[i]) ? 1 : 0;
        for (int i = 0; i < nb; ++i)
            if (unpinned(black[i])) {
                ++bl;
                blackOnly = black[i];
            }
        const bool onlyKing = bl == 1 && blackOnly == c.BlackKingSquare() && nw > 1;
        if (w != 0 && (bl == 0 || onlyKing)) {
            for (int i = 0; i < nw && delta != 0; ++i) {
                if (!unpinned(white[i])) continue;
                // Every attacker not marked pinned is tried, a battery figure too: the move maker does not look
                // at the path, so the figure behind takes as if its front figure were not there. The entry
                // carries the battery mark, so the square is taken with the marks stripped: read as it
                // stands, the entry would index past the board's squares.
                const int from = white[i] & 63;
                TChessboard& copy = CopyIntoChildSlot(c);
                TMove take{(u8)from, (u8)to, (u8)((c.Fields[from] == WPAWN && tr == 7) ? FT_QUEEN : 0), 0};
                if (copy.MakeWhiteMove(&take) && GetBlackKingDistanceToCentre(copy) >= node.BlackKingCentreDistance) delta = 0;
            }
        }
    }
    s.Main -= (b.NodeFlags & 0x0002) ? 2 * delta : delta;
    s.CentreDistanceChanged = delta != 0 || node.BlackKingCentreDistance != CentreDistanceUnknown || d != CentreDistanceUnknown;
}

void ScoreSweepingRook(const TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const TMove& m = *s.Reply;
    if (s.MovingFigure == BPAWN) {
        if (c.WhiteKingChecker >= 0 || s.CapturedType) return;
        if (m.From - m.To == 16) {
            s.Main += 7;
        } else if (SquareRank(m.To) == 0) {
            u8 list[32], any = 0;
            const int n = ListWhiteFiguresAttackingFieldExceptKing(c, SquareFile(m.To), SquareRank(m.To), list);
            bool rook = false;
            for (int i = 0; i < n && !rook; ++i) rook = list[i] < 64 && c.Fields[list[i]] == WROOK;
            if (rook && !FindBlackAttackerOfFieldExceptKingMarkPinned(c, SquareFile(m.To), SquareRank(m.To), &any)) s.Main += 5;
            else s.Main -= m.PromotionType() == FT_QUEEN ? 2 : 1;
        } else {
            s.Main += 5;
        }
        return;
    }
    if (s.MovingFigure == BKING) return;
    const int bk = b.BlackKingSquare();
    const int df = SquareFile(bk) - SquareFile(m.To), dr = SquareRank(bk) - SquareRank(m.To);
    if ((df != 0 && dr != 0) || !IsLineToFieldOpen(b, m.To, bk)) return;
    s.Main += 3;
}

} // namespace

void ScoreReplyBySpecialHeuristicRules(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    const u32 heur = b.Heur;
    if (heur == 0) return;
    const bool followList = !node.VerifyHeuristics && (heur & SH_FINDFORCEDMATE) && (node.EntryHeur & SH_DONTLETFIGUREUNBLOCK);
    if (((heur & SH_DONTLETFIGUREUNBLOCK) || followList) && !node.Reduced && b.PliesLeft > 2)
        ScoreDontLetFigureUnblock(node, s, followList, !node.VerifyHeuristics);
    if ((heur & SH_DONTLOSEANYFIGURES) && (heur & SH_ASSERTBLACKKINGSURROUNDED)) ScoreSurroundedKeepingFigures(node, s);
    if (heur & SH_SEASNAKE) ScoreSeaSnake(node, s);
    if (heur & SH_KEEPKINGWITHINEXTEDGE) ScoreCentreDistance(node, s);
    if (heur & SH_SWEEPINGWHITEROOK) ScoreSweepingRook(node, s);
}
