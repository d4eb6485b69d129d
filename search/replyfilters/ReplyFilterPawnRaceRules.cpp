// Reply filter rules of the pawn race: how far the black king stands from the black pawns that
// matter, whether White can still win them, and what a black pawn's move does to its promotion.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/AttackerFinders.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/probes/FindForcedMateSliderHelpers.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/BlackPawnCaptureEvaluation.h"
#include "search/replyfilters/ReplyFilterRules.h"
#include "search/replyfilters/WhiteMoveLookAheads.h"

namespace {

// Indexed by rank, so a pawn one step from promotion weighs 8, one on rank 2 weighs 4, and the
// weight shrinks further back. Ranks 0 and 7 hold no pawns and weigh 0.
constexpr u8 PawnWeight[8] = {0, 8, 4, 2, 2, 1, 1, 0};

// Weighted sums over one pawn list: A counts the king steps missing until it stands beside each
// pawn, B the pawns it already stands beside, C those among them whose next one or two squares it
// also touches.
struct TProximity {
    u8 A = 0, B = 0, C = 0;
};

TProximity Proximity(const TFieldList<23>& list, int k)
{
    TProximity p;
    for (int i = 0; i < list.Count; ++i) {
        const int s = list.Fields[i];
        const u8 w = PawnWeight[SquareRank(s)];
        const int d = KingDistance(s, k);
        p.A = (u8)(p.A + w * (d - 1));
        if (d != 1) continue;
        p.B = (u8)(p.B + w);
        // C grows only for a pawn already beside the king, and the second square counts only if
        // the first does. The rank test below keeps s - 16 on the board.
        if (s >= 8 && KingDistance(s - 8, k) == 1) {
            p.C = (u8)(p.C + w);
            if (SquareRank(s) >= 2 && KingDistance(s - 16, k) == 1) p.C = (u8)(p.C + w);
        }
    }
    return p;
}

// Strictly below, so a pawn level with the given rank does not count; an empty list gives false.
bool AnyListedPawnBelowRank(const TFieldList<23>& list, int rank)
{
    for (int i = 0; i < list.Count; ++i)
        if (SquareRank(list.Fields[i]) < rank) return true;
    return false;
}

void ScoreStopSquareAndFirstList(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const TMove& m = *s.Reply;
    const bool pawnReply = s.MovingFigure == BPAWN;
    if (node.PawnsL1.Count != 0 && node.PawnClassesValid) {
        for (int i = 0; i < node.PawnsL1.Count; ++i) {
            int q = node.PawnsL1.Fields[i];
            // A listed pawn that makes the reply is judged on its destination, and one that
            // promotes drops out because it is no longer a pawn to win.
            if (q == m.From) {
                q = m.To;
                if (SquareRank(q) == 0) continue;
            }
            const int f = SquareFile(q), r = SquareRank(q);
            int v = 0;
            // 2 means White can take the pawn safely, 1 that it can take but not safely; under
            // LightWhite the unsafe capture counts as 0. PawnClasses runs parallel to PawnsL1, so
            // a pawn going from class 2 to 0 lowers Fine by 4.
            if (CanWhiteCaptureOnField(c, f, r)) v = CanWhiteSafelyMoveToField(c, f, r) ? 2 : (node.LightWhite ? 0 : 1);
            s.Fine += 2 * (v - node.PawnClasses[i]);
            if (!pawnReply && q >= 8) {
                // The two tests cancel when the square ahead of the pawn keeps its state: a figure
                // stepping onto it costs 2, one leaving it gains 2.
                if (b.Fields[q - 8] == EMPTY) s.Fine += 2;
                if (c.Fields[q - 8] == EMPTY) s.Fine -= 2;
            }
        }
    }
    if (pawnReply) return;
    // Charged on top of the blocking term, and also when PawnClasses is not valid.
    if (m.To + 8 < 64 && node.PawnsL1.Contains((u8)(m.To + 8))) s.Fine += 1;
}

// A pawn stepping to the second rank whose promotion White cannot stop, under SH_SAVEQUEENROOK.
void ScoreUnstoppablePromotion(const TReplyFilterNode& node, TReplyScore& s, int to, int promo, int blackOnTo)
{
    TChessboard& c = *s.Child;
    const int tf = SquareFile(to), tr = SquareRank(to);
    u8 list[32];
    u8 n = c.ListWhiteFiguresAttackingField(tf, tr, list);
    if (c.Heur & SH_SWEEPINGWHITEROOK) KeepOnlyWhiteRookFields(c, list, n);
    if (n > 0 && GetCheapestAttacker(c, n, list) < 64) {
        // An attacked pawn needs a black defender other than the king; the king alone suffices
        // only against a single attacker, when it stands next to the pawn.
        u8 any = 0;
        if (!c.FindBlackAttackerOfFieldExceptKing(tf, tr, &any) && !(n == 1 && KingDistance(c.BlackKingSquare(), to) <= 1)) return;
    }
    // blackOnTo carries the caller's answer, 0 or 1; -1 means it was not asked yet, so the board
    // is queried here.
    const bool defended = blackOnTo >= 0 ? blackOnTo != 0 : c.IsFieldAttackedByBlack(tf, tr);
    if (!defended && HasSafeWhiteMoveToField(c, tf, tr)) return;
    u8 guards[32];
    const int m = ListBlackFiguresAttackingFieldExceptKingMarkPinned(c, (u8)SquareFile(promo), (u8)SquareRank(promo), guards);
    for (int i = 0; i < m; ++i)
        if (c.IsFieldAttackedByBlack(guards[i] & 7, (guards[i] >> 3) & 7)) {
            s.Main -= 7;
            return;
        }
    (void)node;
}

void ScorePawnAdvance(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const TMove& m = *s.Reply;
    const int to = m.To, f = SquareFile(to), r = SquareRank(to);
    const int promo = MakeSquare(f, 0);
    const bool doubleStep = m.From - m.To == 16;
    // The remaining depth must leave room for the run: a pawn arriving on rank 1 is scored only
    // with at least 4 plies left. Promotions themselves (rank 0) are not scored here.
    if (r + 1 > c.PliesLeft / 2 || r == 0) return;
    if (!node.LightWhiteWithPawnTargets) {
        // Any white figure or another black pawn on the way to promotion ends the scoring; other
        // black figures do not, as they may still step aside.
        for (int rr = r - 1; rr >= 0; --rr) {
            const u8 code = b.Fields[MakeSquare(f, rr)];
            if (IsWhiteFigure(code) || code == BPAWN) {
                if (node.BlackFigureCount + node.WhiteFigureCount < 3) s.Fine += 4;
                return;
            }
        }
    }
    if (b.NodeFlags & 0x0002) {
        // With another listed pawn nearer to promotion this advance earns only a fine bonus;
        // otherwise it moves the main score. No pawn stands on rank 0, so a step to rank 1 takes
        // the main branch.
        if (!node.Near14 && node.LightWhiteWithPawnTargets && (AnyListedPawnBelowRank(node.PawnsL2, r) || AnyListedPawnBelowRank(node.PawnsL1, r)))
            s.Fine -= 3;
        else
            s.Main -= 1;
        if (doubleStep) s.Fine -= 1;
        if (r == 1) {
            s.Fine -= 2;
            if (!node.Near14 && b.Fields[promo] == EMPTY && c.IsFieldAttackedByBlack(f, r) && c.IsFieldAttackedByBlack(f, 0)) s.Main -= 4;
        }
        return;
    }
    s.Fine -= r <= 2 ? 2 : 1;
    if (r == 1 && b.Fields[promo] == EMPTY) {
        int blackOnTo = -1;
        const bool a = IsFieldAttackedByWhite(c, f, r);
        // Despite its name this flag grants a bonus, since it lowers Fine. It is dropped when
        // White attacks the pawn or the promotion square and Black does not cover that square.
        bool penalty = true;
        if (a) {
            blackOnTo = c.IsFieldAttackedByBlack(f, r) ? 1 : 0;
            if (!blackOnTo) penalty = false;
        }
        bool bHolds = false;
        if (penalty) {
            bHolds = IsFieldAttackedByWhite(c, f, 0);
            if (bHolds && !c.IsFieldAttackedByBlack(f, 0)) penalty = false;
        }
        if (penalty) {
            // Without a black queen, a step to rank 1 whose promotion square both sides attack
            // gives -2 from above, -6 here and +1 back, -7 in total.
            s.Fine -= b.BlackQueens != 0 ? 3 : 6;
            if (a || bHolds) s.Fine += 1;
        }
        if (!node.Near14 && (b.Heur & SH_SAVEQUEENROOK)) ScoreUnstoppablePromotion(node, s, to, promo, blackOnTo);
        return;
    }
    if (!node.Near14 && EvaluateBlackPawnCaptureOnField(c, (u8)f, (i8)r) != 0) s.Fine -= 1;
}

void ScorePawnTail(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const TMove& m = *s.Reply;
    const int bk = b.BlackKingSquare();
    // The pawn vacates a square beside its king that White does not attack after the reply, so the
    // king gains a flight square. It counts double if the king had none before.
    if (KingDistance(m.From, bk) == 1 && KingDistance(m.To, bk) > 1 && !IsFieldAttackedByWhite(c, SquareFile(m.From), SquareRank(m.From))) {
        s.Main -= 1;
        if (!BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank)) s.Main -= 1;
    }
    if (m.From - m.To == 16 && !node.LightWhiteWithPawnTargets && b.Problem && b.Problem->SafeMode == 0) s.Fine += 2;
    if ((b.NodeFlags & 0x0200) && SquareFile(m.To) == SquareRank(m.To)) s.Main -= 1;
    // On the node's board the last move is White's, so this asks whether the white king has just
    // moved; the range test must precede the array access.
    if (b.LastMove.To < 64 && b.Fields[b.LastMove.To] == WKING && node.WhiteFigureCount >= 3 && node.BlackFigureCount >= 3) s.Fine += 1;
}

} // namespace

void ScoreKingReplyByPawnListProximity(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    if (node.Near14 || !node.LightWhite) return;
    const int kp = b.BlackKingSquare(), kc = s.Child->BlackKingSquare();
    if (node.PawnsL2.Count != 0) {
        // Both sums use the same list and differ only in the king's square, before and after the
        // reply. Going from distance 2 to beside a rank 1 pawn and its promotion square changes A
        // by -8, B and C by +8 each, so Fine falls by 2 + 4 + 4 = 10.
        const TProximity p = Proximity(node.PawnsL2, kp), c = Proximity(node.PawnsL2, kc);
        s.Fine += (c.A - p.A) / 4 - (c.B - p.B) / 2 - (c.C - p.C) / 2;
        if (node.PawnsL2.Count > 1 && CountPromotionFieldsNearBlackKing(*s.Child, node.PawnsL2) > 1) s.Main -= 2;
    }
    if (node.PawnsL1.Count != 0) {
        const TProximity p = Proximity(node.PawnsL1, kp), c = Proximity(node.PawnsL1, kc);
        const int dA = c.A - p.A, dB = c.B - p.B, dC = c.C - p.C;
        // The same king step weighs less for this list, and least when White has neither queen nor
        // rook: -2 here, -5 otherwise. Integer division drops small changes, such as -8 / 16.
        if (b.WhiteQueens + b.WhiteRooks == 0) s.Fine += dA / 16 - dB / 8 - dC / 8;
        else s.Fine += dA / 8 - dB / 4 - dC / 4;
    }
}

void ScoreReplyByPawnRaceRules(TReplyFilterNode& node, TReplyScore& s)
{
    // Runs for every reply before the split, because any figure can change whether a listed pawn
    // is attacked or blocked.
    ScoreStopSquareAndFirstList(node, s);
    if (s.MovingFigure != BPAWN) {
        // King replies fail this test and end here with only the list terms.
        if (IsScoredByFigureRules(s)) ScoreFigureReplyByFigureRules(node, s);
        return;
    }
    ScorePawnAdvance(node, s);
    ScorePawnTail(node, s);
}
