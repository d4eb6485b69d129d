// The first rules of the reply filter's scoring chain. Lower scores put a reply earlier: a rule that
// finds a reply dangerous for White subtracts, one that finds it harmless adds.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/boardfacts/CheckParrying.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/probes/FindForcedMateSliderHelpers.h"
#include "search/probes/ReplyFilterLookAheads.h"
#include "search/boardfacts/ReplyFilterNode.h"
#include "search/pawnraces/ReplyFilterServices.h"
#include "search/replyfilters/ReplyFilterRules.h"

namespace {

constexpr u16 HangingCheckPlies = 20;

bool IsFigureReply(u8 code)
{
    const u8 t = FigureType(code);
    return t == FT_BISHOP || t == FT_ROOK || t == FT_QUEEN || t == FT_KNIGHT;
}

int File(int s) { return SquareFile(s); }
int Rank(int s) { return SquareRank(s); }

// Under SH_SWEEPINGWHITEROOK only the white rooks count as attackers.
u8 WhiteAttackersOf(const TChessboard& b, int square, u8* list)
{
    u8 n = b.ListWhiteFiguresAttackingField(File(square), Rank(square), list);
    if (b.Heur & SH_SWEEPINGWHITEROOK) KeepOnlyWhiteRookFields(b, list, n);
    return n;
}

int FigureValue(u8 code) { return FigureType(code) <= 16 ? FigureValueByType[FigureType(code)] : 0; }

// White wins the black figure standing on the square: its cheapest attacker is worth less, or the
// figure has no defender but a king that the single attacker cannot be taken by.
bool IsBlackFigureEnPrise(const TChessboard& b, int square)
{
    u8 list[32];
    const u8 n = WhiteAttackersOf(b, square, list);
    if (n == 0) return false;
    const u8 c = GetCheapestAttacker(b, n, list);
    if (c > 63) return false;
    if (FigureValue(b.Fields[square]) > FigureValue(b.Fields[c])) return true;
    u8 defender = 0;
    if (b.FindBlackAttackerOfFieldExceptKing(File(square), Rank(square), &defender)) return false;
    // The black king guards only against a single attacker; against two it could not take back,
    // and the figure counts as won.
    if (n == 1 && KingDistance(b.BlackKingSquare(), square) == 1) return false;
    return true;
}

// Scores one reply: B is the position before it, C the position after it, so From is judged on B
// and To mostly on C. The rules run once in the order of Run and add to R.Main and R.Fine. Two
// leave results in the node: EscapeRule its verdict on the origin square, RunningPawnRule the mark
// of a failed probe. The references are not owned and must outlive the object.
class TRules {
public:
    TRules(TReplyFilterNode& node, TReplyScore& r)
        : N(node), B(*node.Board), R(r), C(*r.Child), From(r.Reply->From), To(r.Reply->To)
    {
    }

    void Run()
    {
        WhiteKingZoneRule();
        RunningPawnRule();
        EscapeRule();
        if (C.WhiteKingChecker >= 0) CheckingReplyRules();
        PinRule();
        UnblockRule();
    }

private:
    // Minors rise from 2 to 3 when the board before the reply has no rook or queen; with
    // withoutRunner set, a running black pawn holds them at 2.
    int Rank3(u8 code, bool withoutRunner) const { return GetFigureRank(B, N, code, withoutRunner); }

    // The tests narrow down to a white king on the edge with at most one free neighbour, a moved
    // figure White cannot capture, and a check given or still possible that no capture answers.
    // Only then is the probe run, and the bonus falls due when it returns false.
    void WhiteKingZoneRule()
    {
        if (N.Near14) return;
        const int wf = B.WhiteKingFile, wr = B.WhiteKingRank;
        if (!(wf == 0 || wf == 7 || wr == 0 || wr == 7)) return;
        if (!DoesBlackFigureReachWhiteKingZone(C, File(To), Rank(To)) || CountWhiteKingFreeNeighbourFields(C) > 1) return;
        if (CanWhiteCaptureOnField(C, File(To), Rank(To))) return;
        if (C.WhiteKingChecker < 0 && CountBlackChecksNotAnsweredByCapture(C, false) == 0) return;
        if (!SearchWhiteMovesWithBlackPassingLegal(C, 255, 0)) R.Fine -= 1;
    }

    void RunningPawnRule()
    {
        const int p = N.RunningBlackPawnSquare;
        // A value above 63 means there is no runner. If the runner itself made the reply, p is
        // empty in the child and there is nothing to measure.
        if (p > 63 || From == p) return;
        const bool check = C.WhiteKingChecker >= 0;
        // A runner White can take marks the reply down: by 4 when a free pawn attacks it or Black
        // leaves it unguarded, by 1 when Black guards it against other attackers.
        if (CanWhiteCaptureOnField(C, File(p), Rank(p))) {
            if (!check) {
                if (IsFieldAttackedByFreeWhitePawn(C, File(p), Rank(p))) R.Main += 4;
                else R.Main += C.IsFieldAttackedByBlack(File(p), Rank(p)) ? 1 : 4;
            } else if (KingDistance(B.WhiteKingSquare(), p) == 1 &&
                       !B.IsFieldAttackedByBlackWithoutFigure(File(p), Rank(p), B.WhiteKingSquare())) {
                // Under check the capture counts just for a king beside the runner. The guard test
                // leaves the king out, since a black line through its square would cover the pawn
                // once it moves.
                R.Main += 4;
            }
        }
        if (!N.Near14 && N.BlackKingFreeFields >= 2 && !ProbeWhiteMovesWithShortSearch(C, 255, 0)) {
            R.Main -= 1;
            N.ShortProbeFailed = true;
        }
        // The reply blocks its own runner. With p = 12 the stop square is 4 and the captures lie
        // on 3 and 5; a white figure on either leaves the pawn a way through, so nothing is added.
        // The file tests keep p - 9 and p - 7 from wrapping round the board edge.
        if (To == p - 8) {
            const bool left = File(p) > 0 && IsWhiteFigure(B.Fields[p - 9]);
            const bool right = File(p) < 7 && IsWhiteFigure(B.Fields[p - 7]);
            if (!left && !right) R.Main += 1;
        }
    }

    void EscapeRule()
    {
        if (N.Near8 || !IsFigureReply(R.MovingFigure)) return;
        // The verdict depends on the node board, not on the destination, so successive replies
        // from one square share it. StartReplyFilterPass empties the cache with NoSquare.
        if (N.EnPriseFromSquare != From) {
            N.EnPriseFromSquare = (u8)From;
            N.FromSquareEnPrise = IsBlackFigureEnPrise(B, From) ? 1 : 0;
        }
        const int checker = C.WhiteKingChecker;
        if (checker >= 0 && checker != To) return;
        if (N.SecondPass || (B.Heur & SH_ASSERTBLACKKINGSURROUNDED)) return;
        // The figure must leave danger and not be en prise again on arrival. A queen earns 4, a
        // rook 3, a minor 2, or 3 without rooks, queens and a running pawn.
        if (N.FromSquareEnPrise && !IsBlackFigureEnPrise(C, To)) R.Fine -= Rank3(R.MovingFigure, true);
    }

    void CheckingReplyRules()
    {
        R.DiscoveredCheck = false;
        if (N.SecondPass) {
            R.Main -= 15;
            return;
        }
        CheckWeightRule();
        const bool toRule6 = DiscoveredCheckRule();
        (void)toRule6;
        // CheckLineRule must come first: it sets the SquareBehindKing that DominantCheckRule
        // reads, even when it returns without scoring.
        if (!N.Near8) CheckLineRule();
        if (!N.Near8 && N.BlackMaterialDominant) DominantCheckRule();
    }

    void CheckWeightRule()
    {
        if (R.Reply->PromotionType() == FT_KNIGHT) {
            R.Fine -= 2;
            return;
        }
        if (!(B.NodeFlags & 0x0002)) {
            // A hanging checker still gets a bonus, but one smaller than 6, and the dearer the
            // figure the smaller: a queen 4 - 5 = -1, a rook -2.
            if (B.PliesLeft >= HangingCheckPlies && IsLastMovedFigureHanging(C)) R.Fine += Rank3(R.MovingFigure, true) - 5;
            else R.Fine -= 6;
            return;
        }
        R.Main -= 3;
        if (R.MovingFigure == BQUEEN) R.Fine -= 1;
    }

    bool DiscoveredCheckRule()
    {
        R.DiscoveredCheck = C.WhiteKingChecker != To;
        if (!R.DiscoveredCheck) return false;
        if (KingDistance(To, C.WhiteKingSquare()) == 1 && !C.IsFieldAttackedByBlack(File(To), Rank(To))) {
            R.DiscoveredCheck = false;
            return true;
        }
        if (N.WhiteFigureCount >= 3) return false;
        if (R.CapturedType != 0) R.Fine -= Rank3(R.CapturedType, false);
        const u8 g = GetWhiteQueenOrRookField(C);
        if (g < 64 && CanFigureReachField(C, g, To)) R.Main -= FigureRank(C.Fields[g]);
        return false;
    }

    void CheckLineRule()
    {
        const int m0 = R.Main;
        R.SquareBehindKing = GetSquareBehindWhiteKingOnCheckLine(C);
        const int s = R.SquareBehindKing;
        if (s > 63) return;
        // A double check names no single square, so the moved figure stands in as the checker.
        const int k = C.WhiteKingChecker == DoubleCheck ? To : C.WhiteKingChecker;
        if (k < 0 || k > 63 || CanWhiteInterposeOnCheckLine(C)) return;
        const int few = C.WhiteQueens + C.WhiteRooks + C.WhiteBishops + C.WhiteKnights < 3 ? 2 : 1;
        const int wk = C.WhiteKingSquare();
        if (KingDistance(k, wk) != 1) {
            if (!IsFieldAttackedByWhite(C, File(k), Rank(k))) R.Main = (i16)(m0 - few);
            return;
        }
        u8 list[32];
        int n = C.ListWhiteFiguresAttackingFieldWithoutBatteries(File(k), Rank(k), list);
        if (n > 1) {
            int free = 0;
            for (int i = 0; i < n; ++i)
                if (list[i] < 64) ++free;
            n = free;
        }
        // Nobody can take the checker, or its single attacker, the king beside it, is kept off by
        // a black guard.
        if (n == 0 || (n == 1 && C.IsFieldAttackedByBlack(File(k), Rank(k)))) {
            R.Main = (i16)(m0 - few);
            return;
        }
        if (n != 1 || C.BlackKnights == 0) return;
        const u8 behind = C.Fields[s];
        if (!(IsWhiteLineSlider(behind) || N.WhiteFigureCount < 3)) return;
        TChessboard& copy = *C.PlyStack->ChildSlot(C.PliesLeft);
        copy = C;
        // The assignment also copies C's own Parent, so the link must be set after it. Whatever
        // the child slot held before is overwritten.
        copy.Parent = &C;
        TMove capture{(u8)wk, (u8)k, 0, 0};
        copy.MakeWhiteMove(&capture);
        // Taking the checker has drawn the king onto k, where a knight may fork it with the square
        // behind. If few is 2 and the checker a rook, Main falls by 2 + 3 = 5.
        if (CanBlackKnightForkKingAndField(copy, s)) {
            R.Main = (i16)(m0 - few);
            R.Main -= Rank3(C.Fields[k], true);
        }
    }

    void DominantCheckRule()
    {
        const bool threat = R.SquareBehindKing < 64 || DoesBlackFigureAttackWhiteNonPawnFigure(C, To);
        if (!threat || IsFieldAttackedByFreeWhitePawn(C, File(To), Rank(To))) return;
        // The black king does not count as a guard: a figure White attacks and the king alone
        // defends earns nothing.
        if (!IsFieldAttackedByWhite(C, File(To), Rank(To)) || C.IsFieldAttackedByBlackExceptKing(File(To), Rank(To))) R.Main -= 5;
    }

    void PinRule()
    {
        // StartReplyFilterPass sets this by node flag 0x0100 or when 2 * white - 2 <= black in
        // material: 5 against 8 just qualifies, 6 against 8 does not.
        if (!N.BlackMaterialDominant) return;
        // The line figure now on the destination: a promoted one pins as well as one that moved there. The
        // pin is a fact of the child board, and DoesLastBlackMovePinWhiteFigure and the hanging test below both
        // read the figure that stands on the destination there; read as the pawn it was before the move, a new
        // queen that pins a white figure would score as no pin at all.
        // A pin needs the destination on a line with the white king and a square between them.
        if (!MayReplyPinWhiteFigure(N, C, To) || !DoesLastBlackMovePinWhiteFigure(C)) return;
        const bool hanging = IsFieldAttackedByWhite(C, File(To), Rank(To)) && !C.IsFieldAttackedByBlackExceptKing(File(To), Rank(To));
        if (!hanging) R.Main -= 5;
    }

    void UnblockRule()
    {
        // The reply must clear the promotion square of a pawn directly ahead, such as from 4 with
        // the pawn on 12. The next test drops a move that blocks another such pawn instead.
        if (Rank(From) != 0 || B.Fields[From + 8] != BPAWN) return;
        if (Rank(To) == 0 && B.Fields[To + 8] == BPAWN) return;
        // The result is read as a signed byte, so 255 would count as -1 and take the larger bonus.
        // Near the leaves the classification is skipped.
        if (!N.Near14 && (i8)ClassifyBlackThreatAgainstField(C, File(From), 1) <= 0) R.Fine -= 8;
        else R.Fine -= 7;
    }

    TReplyFilterNode& N;
    const TChessboard& B;
    TReplyScore& R;
    TChessboard& C;
    const int From, To;
};

} // namespace

// Needs a node that has been through AnalyseReplyFilterNode and StartReplyFilterPass, and a reply
// whose Child already holds the position after it.
void ScoreReplyByKingZoneAndCheckRules(TReplyFilterNode& node, TReplyScore& reply)
{
    TRules(node, reply).Run();
}
