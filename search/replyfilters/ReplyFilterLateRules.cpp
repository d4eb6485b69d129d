// Reply filter rules late in the chain: White's advanceable pawn, a promotion the reply took away,
// the guard of the black king on the edge, the lone black figure, and White's figures on lines the
// reply opened.
#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/MovePreparationPredicates.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/boardfacts/Attackers.h"
#include "search/replyfilters/ReplyFilterRules.h"
#include "search/boardfacts/SafeWhitePromotion.h"

namespace {

constexpr u16 DeepPlies = 19;

// Figure rank with a minor counted as three where the given material sum is 0.
int RaisedRank(u8 code, int materialSum)
{
    const int r = FigureRank(code);
    return r == 2 && materialSum == 0 ? 3 : r;
}

void ScoreAdvancedWhitePawn(const TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const int p = node.AdvancedWhitePawnSquare;
    if (!(b.NodeFlags & 0x0008) || p >= 64) return;
    const TMove& m = *s.Reply;
    const int pf = SquareFile(p), pr = SquareRank(p);
    // The reply captured the pawn. White's last pawn earns 10; otherwise a pawn on rank index 6
    // earns 5, unless its blocker on p + 8 took it and White attacks that square.
    if (c.Fields[p] != WPAWN) {
        if (b.WhitePawns == 1) s.Main -= 10;
        else if (pr == 6 && !(m.From == p + 8 && IsFieldAttackedByWhite(c, pf, 6))) s.Main -= 5;
        return;
    }
    if (pr >= 7) return;
    const int stop = p + 8;
    int x = 0;
    if (s.MovingFigure == BKING || s.MovingFigure == BKNIGHT) x = KingDistance(m.To, stop) - KingDistance(m.From, stop);
    const int a = c.IsFieldAttackedByBlack(pf, pr) ? 1 : 0;
    // With the pawn lifted, black lines through p also reach the square it would step to. The
    // child board must get its pawn back before anything else reads it.
    c.Fields[p] = EMPTY;
    const int bStop = c.IsFieldAttackedByBlack(pf, pr + 1) ? 1 : 0;
    c.Fields[p] = WPAWN;
    // An attack on the next square weighs 8 and one on the pawn 4: gaining the first gives -8,
    // gaining both -12. A king or knight coming nearer or going away adds at most 7 either way, so
    // the sum fits an i8.
    x = (i8)(x + 4 * (2 * ((node.AdvancedPawnNextSquareAttacked ? 1 : 0) - bStop) - a + (node.AdvancedPawnSquareAttacked ? 1 : 0)));
    if (x >= 0) {
        s.Fine += x;
        return;
    }
    // A negative x is a bonus, paid only if the moved figure can stay: White does not attack it,
    // or the single attacker is the king and Black guards the square.
    u8 list[32], any = 0;
    const int n = c.ListWhiteFiguresAttackingField(SquareFile(m.To), SquareRank(m.To), list);
    if (n == 0 || (FindBlackAttackerOfFieldMarkPinned(c, SquareFile(m.To), SquareRank(m.To), &any) && n == 1 &&
                   KingDistance(b.WhiteKingSquare(), m.To) == 1))
        s.Fine += x;
}

void ScoreLostPromotion(const TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    // Counts a promotion that was secure before the reply and no longer is. The bonuses below add
    // up: Main falls by at least 5, and by 18 when every condition holds.
    if (!node.WhitePromotes || HasSecureWhitePawnPromotion(*s.Child)) return;
    s.Main -= 4;
    if ((b.NodeFlags & 0x0002) || node.WhiteFigureCount <= 1) s.Main -= 2;
    if (b.PliesLeft >= DeepPlies) s.Fine -= 2;
    if (b.Heur & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE)) {
        s.Main -= 1;
        if (node.WhiteFigureCount <= 2) s.Main -= 2;
    }
    if (b.Heur & SH_SAVEQUEENROOK) s.Main -= 7;
    s.Main -= 1;
    if (s.Child->WhiteQueens == 0) s.Main -= 1;
}

void ScoreEdgeGuard(const TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    const int from = s.Reply->From;
    // A king step passes this test too, as it ends beside its origin, but then e is the king's own
    // former edge distance and neither pair below can match.
    if (!(b.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) || KingDistance(from, s.Child->BlackKingSquare()) != 1) return;
    const int e = std::min(EdgeDistance[SquareFile(from)], EdgeDistance[SquareRank(from)]);
    if (b.Heur & SH_KEEPKINGONTHEEDGE) {
        if (b.BlackKingEdgeDistance() == 0 && e == 1) s.Main -= 1;
    } else if (b.BlackKingEdgeDistance() == 1 && e == 2) {
        s.Main -= 1;
    }
}

void ScoreLoneBlackFigure(const TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    const TChessboard& c = *s.Child;
    const int lone = node.LoneBlackFigureSquare;
    if (lone >= 64) return;
    // The figure is judged where it stands after the reply, whether it moved itself or another
    // piece came to its aid.
    const int sq = s.Reply->From == lone ? s.Reply->To : lone;
    const int f = SquareFile(sq), r = SquareRank(sq);
    const int childHeavy = c.WhiteQueens + c.WhiteRooks + c.BlackQueens + c.BlackRooks;
    const int rank = RaisedRank(b.Fields[lone], childHeavy + (node.HasRunningBlackPawn ? 1 : 0));
    u8 list[32], any = 0;
    const int n = ListWhiteFiguresAttackingFieldExceptKingWithXRay(c, (i8)f, (u8)r, list);
    if (n == 0) {
        // No other figure attacks, but a white king beside an unguarded figure can still take it,
        // so the reply has saved nothing.
        if (KingDistance(b.WhiteKingSquare(), sq) <= 1 && !FindBlackAttackerOfFieldMarkPinned(c, f, r, &any)) return;
        s.Main -= rank;
        return;
    }
    const u8 cheapest = GetCheapestAttacker(b, n, list);
    // Every listed attacker is pinned or masked: no White figure takes the lone figure, and
    // GetCheapestAttacker names no square. The rule's figure "on c" would then be read outside the
    // board's 64 squares; no capture, no change.
    if (cheapest >= 64) return;
    if (b.Fields[cheapest] == WPAWN) return;
    u8 defenders[32];
    if (ListBlackFiguresAttackingFieldLegal(c, f, r, defenders) == 0) return;
    // A guarded figure is exchanged rather than lost, so the cheapest attacker's rank caps the
    // bonus: a rook of 3 attacked by a knight of 2 gives 2.
    s.Main -= std::min(rank, RaisedRank(b.Fields[cheapest], childHeavy));
}

void ScoreOpenedLines(const TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    if (b.PliesLeft <= OpenedLineRulePlies || node.Near8) return;
    const int main0 = s.Main;
    // A running black pawn counts as one more heavy figure: a minor then ranks as a minor.
    const int r = RateWinnableBlackFiguresOnFieldList(c, node.AttackedBlackCount, node.AttackedBlackFields, node.AttackedBlackFlags,
                                                      (u8)(node.HasRunningBlackPawn ? 1 : 0));
    s.Main = (i16)(s.Main + r);
    if (r >= 5) return;
    u8 targets[64], sliders[64];
    const int k = CountWhiteLinesOpenedByLastMove(c, targets, sliders);
    const int parentHeavy = b.WhiteQueens + b.WhiteRooks + b.BlackQueens + b.BlackRooks + (node.HasRunningBlackPawn ? 1 : 0);
    int best = 0;
    for (int i = 0; i < k; ++i) {
        const int q = targets[i];
        if (q >= 64) continue;
        bool listed = false;
        for (int j = 0; j < node.AttackedBlackCount; ++j) listed = listed || node.AttackedBlackFields[j] == q;
        // Figures on the node's list already went into r and would otherwise be rated twice.
        if (listed) continue;
        int v = RaisedRank(c.Fields[q], parentHeavy);
        if (c.WhiteKingChecker < 0) {
            // A guard takes 2 off: a guarded queen still counts 2, a guarded rook 1.
            if (c.IsFieldAttackedByBlack(SquareFile(q), SquareRank(q))) v -= 2;
            best = std::max(best, v);
        } else {
            u8 any = 0;
            // Under check a target counts only if the king can take it: it must be adjacent and
            // unguarded, with the king left out so that lines through its square are seen.
            if (KingDistance(q, b.WhiteKingSquare()) == 1 &&
                !FindBlackAttackerOfFieldMarkPinnedWithoutFigure(c, SquareFile(q), SquareRank(q), &any, b.WhiteKingSquare()))
                best = std::max(best, v);
        }
    }
    if (best <= 0) return;
    // Starting again from main0 drops the r already added. A non-negative r and best are not
    // summed; the larger stands. With r = -2, a best of 3 replaces it and gives +3; with r = -3, a
    // best of 2 gives -1.
    if (r >= 0) s.Main = (i16)(main0 + std::max(r, best));
    else s.Main = (i16)(main0 + (best > -r ? best : r + best));
}

} // namespace

void ScoreReplyByLatePawnEdgeAndExchangeRules(TReplyFilterNode& node, TReplyScore& s)
{
    ScoreAdvancedWhitePawn(node, s);
    ScoreLostPromotion(node, s);
    ScoreEdgeGuard(node, s);
    // Threat 2 marks a lone figure that Black does not hold, and its rule then replaces the
    // opened-line rule. The node analysis leaves the threat at 0 when Near14 is set or a black
    // pawn runs, so those nodes take the other branch.
    if (node.LoneBlackFigureThreat == 2) ScoreLoneBlackFigure(node, s);
    else ScoreOpenedLines(node, s);
}
