#include "search/movepreparation/WhiteMovePreparation.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "search/searchstate/SolveStatePolling.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardtests/StalemateTests.h"
#include "search/probes/CandidateLookAheads.h"
#include "search/movepreparation/CandidateMoveEvaluator.h"
#include "search/boardfacts/BlackFigureWalledIn.h"
#include "search/shortsearches/EvaluatorScoringPredicates.h"
#include "search/kingwalks/KingPressureTests.h"
#include "search/probes/MovePreparationPredicates.h"
#include "search/pawnraces/MovePreparationPawnTests.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/boardfacts/KingZone.h"
#include "search/probes/MaterialRisk.h"
#include "search/searchstate/WhiteMoveKeys.h"
#include "search/boardmeasures/WhiteMoveIndications.h"
#include "search/movepreparation/WhiteMoveStaticScoring.h"
#include "search/boardfacts/TablebaseShortcut.h"
#include "search/movepreparation/NodeAnalysis.h"
#include "search/kingwalks/WhiteKingWalkSteps.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/boardfacts/KingZoneFieldTests.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/quickmates/SafeCheckLookAheads.h"
#include "search/pawnraces/EdgeHoldingChecks.h"
#include "search/quickmates/HeuristicShortMates.h"
#include "search/pawnraces/KingNeighbourAndLineQueries.h"
#include "search/pawnraces/PromotionBreakthrough.h"
#include "search/kingwalks/KingRegion.h"
#include "search/probes/WhiteMoveListThreats.h"
#include "core/AttacksGeometry.h"
#include "search/boardtests/WhitePromotionTests.h"
#include "search/shortsearches/PassProbes.h"
#include "search/movepreparation/EvaluatorHeuristicAdjustments.h"
#include "search/figuretraps/BishopActivityTests.h"
#include "search/boardtests/PawnDomination.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "search/shortsearches/WhiteFigureCheckingMove.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/probes/ReplyFilterLookAheads.h"

namespace {

constexpr u8 KeyForced = 0;
constexpr u8 KeyLastScored = 253;
constexpr u8 KeyQuiet = 254;
constexpr u8 KeyRejected = 255;

int KingDist(int a, int b) { return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b))); }
int Material(int q, int r, int b, int n, int p) { return 9 * q + 5 * r + 3 * (b + n) + p; }
int WhiteMaterial(const TChessboard& b) { return Material(b.WhiteQueens, b.WhiteRooks, b.WhiteBishops, b.WhiteKnights, b.WhitePawns); }
int BlackMaterial(const TChessboard& b) { return Material(b.BlackQueens, b.BlackRooks, b.BlackBishops, b.BlackKnights, b.BlackPawns); }
bool IsCornerField(int f) { return f == 0 || f == 7 || f == 56 || f == 63; }

// Capture class of a taken figure; bishop and knight count as rooks when no heavy figure is left.
u8 CaptureClass(const TChessboard& b, u8 code)
{
    static constexpr u8 classes[17] = {0, 5, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2};
    u8 c = classes[code & 31];
    if (c == 2 && b.WhiteQueens + b.BlackQueens + b.WhiteRooks + b.BlackRooks == 0) c = 3;
    return c;
}
u8 ValueClass(int v)
{
    static constexpr u8 classes[10] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4};
    return classes[std::clamp(v, 0, 9)];
}

// Node data of the evaluator scoring, computed once per node.
struct TNodeData {
    u8 PromotablePawn = NoSquare;
    u8 SafeCheck = 0;
    u8 QuickReplies = 1;
    bool CountPins = false;
    bool TestCheckingReply = false;
    int KingZoneIndex = 0;
    int FreeFields = 0;
    int WhiteMaterial = 0, BlackMaterial = 0;
    i16 Control = 0;
    bool PromotedRecapture = false;   // Black just took the figure White's last move promoted to
    // White's last move was forced and Black's answer put a figure (not its king or a pawn) on a field Black
    // does not guard: taking it back is the expected continuation.
    bool RecaptureExpected = false;
    int PinnedBefore = 0;             // white figures pinned at the node
    int FirstBlackPawnRank = 8;       // rank of the lowest black pawn, 8 none
    // The problem's safe mode as the node found it, for the repetition rule; the switch that turns safe mode
    // on reads the problem's byte itself, so that a switch made meanwhile (by another thread too) counts.
    bool SafeMode = false;
    int XRayCount = 0;                // white x-ray attacks around the black king
    bool TargetLineFound = false;     // far from the leaves with a target field against a black rook:
    TMove TargetLineMove{};           // the first move of the shortest target line
};

// With a target field, a black rook and more than 22 plies left: the first move of the shortest target
// line. An unprotected black pawn attacking the target is watched (stored in the ply stack) and its
// search's line is taken when it is not 3 or more moves longer than the plain one.
void FindTargetLineMove(TChessboard& b, TNodeData& d)
{
    auto& state = b.PlyStack->SearchState.Data;
    if (state.TargetField < 0 || state.TargetField > 63 || b.BlackRooks == 0 || b.PliesLeft <= 22) return;
    // First the short queen-against-rook win, as deep as the plies allow once Black's extra pawns are
    // paid for; the target-line probes only when it finds nothing.
    {
        const int extraPawns = std::max((int)b.BlackPawns - (int)b.WhitePawns, 0);
        const int maxDepth = std::clamp((b.PliesLeft - 4 * extraPawns - 11) / 2, 0, 9);
        u32 ahead = 0;
        if (FindQueenAgainstRookWinDepth(b, ahead, (u16)maxDepth) != 0) {
            d.TargetLineFound = true;
            d.TargetLineMove = TMove{(u8)(ahead & 0xFF), (u8)((ahead >> 8) & 0xFF), (u8)((ahead >> 16) & 0xFF), 0};
            return;
        }
    }
    const u8 pawn = FindUnprotectedAttackingBlackPawn(b, state.TargetField);
    state.TargetPawnField = pawn != 0 ? (i8)pawn : (i8)-1;
    TMove move{};
    u16 depth = 0;
    if (pawn == 0) {
        depth = FindWhiteTargetLineDepthQueenAgainstRook(b, &move);
    } else {
        depth = FindWhiteTargetLineDepth(b, &move);
        TMove watching{};
        const u16 second = FindWhiteTargetLineDepthWatchingBlackPawn(b, &watching);
        if (second != 0 && second < depth + 3) {
            depth = second;
            move = watching;
        }
    }
    if (depth == 0) return;
    d.TargetLineFound = true;
    d.TargetLineMove = move;
}

// The node's list is published in the ply stack's hand-over slot for the safe-check test, which reads it
// there, and the slot is put back at once: the launchers hand a worker its moves through that slot, and a
// list left there would be handed out in place of the launcher's own (moves searched twice or never).
bool HasSafeCheckAmongMoves(TChessboard& b, u8 count, TMove* moves)
{
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    const u8 savedCount = s.HandedOverCount;
    TMove* const savedMoves = s.HandedOverMoves;
    s.HandedOverCount = count;
    s.HandedOverMoves = moves;
    const bool safeCheck = HasWhiteSafeCheckingMove(b);
    s.HandedOverCount = savedCount;
    s.HandedOverMoves = savedMoves;
    return safeCheck;
}

TNodeData ComputeNodeData(TChessboard& b, u8 count, TMove* moves)
{
    TNodeData d;
    TFieldList<23> pins;
    CollectPinnedWhiteFigures(b, pins);
    d.CountPins = pins.Count != 0;
    d.PinnedBefore = pins.Count;
    d.XRayCount = CountWhiteXRayAttacksAroundBlackKing(b);
    d.SafeMode = b.Problem && b.Problem->SafeMode.load() != 0;
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == BPAWN) {
            d.FirstBlackPawnRank = SquareRank(sq);
            break;
        }
    for (int p = 48; p < 56 && d.PromotablePawn == NoSquare; ++p)
        if (PassesSeventhRankPromotionTest(b, p)) d.PromotablePawn = (u8)p;
    d.SafeCheck = HasSafeCheckAmongMoves(b, count, moves);
    if (b.WhiteKingChecker >= 0) {
        bool captureEvasion = false;
        for (int i = 0; i < count && !captureEvasion; ++i) {
            if (FigureTakenBy(b, moves[i]) == EMPTY) continue;
            TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
            child = b;
            child.Parent = &b;
            TMove m = moves[i];
            captureEvasion = child.MakeWhiteMove(&m);
        }
        d.TestCheckingReply = !captureEvasion;
    }
    int limit = (b.Heur & SH_SWEEPINGWHITEROOK) ? 15 : 41;
    const int officers = WhiteOfficers(b) + BlackOfficers(b);
    if (!(b.Heur & SH_SWEEPINGWHITEROOK) && (b.Heur & SH_FINDFORCEDMATE) && b.PlyStack->SearchState.Data.FFMThreatLevel >= 5 &&
        officers >= 9 && b.WhiteRooks + b.WhiteQueens + b.BlackRooks + b.BlackQueens >= 4)
        limit = 21;
    if (b.PliesLeft > limit || d.PromotablePawn != NoSquare) d.QuickReplies = 0;
    if (d.QuickReplies && b.WhiteQueens != 0 && b.BlackKingRank >= 6 && KingDist(b.WhiteKingSquare(), b.BlackKingSquare()) <= 2 &&
        HasWhitePawnReadyToPromoteNearBlackKing(b))
        d.QuickReplies = 0;
    TFieldList<23> defenders, guards;
    if (d.QuickReplies && ListBlackDefendersOfBlackKingZone(b, defenders) == 0 && CountWhiteFiguresAroundBlackKing(b, guards) > 2)
        d.QuickReplies = 0;
    d.KingZoneIndex = CountWhiteAttacksAroundBlackKing(b) + CountBlackFiguresAroundBlackKing(b) + ((b.PositionFlags & PF_BLACK_KING_EDGE_MASK) ? 0 : 4) +
                      (IsCornerField(b.BlackKingSquare()) ? 1 : 0);
    d.FreeFields = FreeFieldsOfLiftedBlackKing(b);
    d.WhiteMaterial = WhiteMaterial(b);
    d.BlackMaterial = BlackMaterial(b);
    d.Control = ScoreWhiteControlAroundBlackKing(b);
    // The parent's last move was a promotion: the move record keeps the promoted figure's type in its low five
    // bits and has no other promotion bit, so any type there is a promotion (a bit outside the type, such as the
    // exception mark, would name moves that promoted nothing).
    d.PromotedRecapture = b.Parent && b.Parent->Parent && b.Parent->LastMove.PromotionType() != 0 && b.LastMove.To == b.Parent->LastMove.To;
    if (b.PliesLeft != b.RootPliesLeft && b.Parent && b.Parent->Parent && (b.Parent->LastMove.Promotion & KeepMark) && b.LastMove.To < 64) {
        const u8 arrived = b.Fields[b.LastMove.To];
        d.RecaptureExpected = arrived != BKING && arrived != BPAWN &&
                              !b.IsFieldAttackedByBlack(SquareFile(b.LastMove.To), SquareRank(b.LastMove.To));
    }
    FindTargetLineMove(b, d);
    return d;
}

struct TEvaluatorScoring {
    TChessboard& B;
    u8 Count;
    TMove* Moves;
    TIndications Ind;
    bool IndicationMode = false;
    bool Matched = false;
    u8 Rejected = 0;
    u8 Forced = 0;
    int MatingMove = -1;
    TNodeData Data;
    const TTablebaseShortcutResult* Tablebase = nullptr;
    const TNodeAnalysis* Analysis = nullptr;
    // The move being scored left Black a single escape (its evaluation class was 1).
    bool OneEscape = false;
    // A checking queen move with one escape after which the queen still has a safe check.
    bool QueenMark = false;
    // The move leaves the king one step from the edge with no free field after any Black move.
    bool EarlySkip = false;
    TAdjustmentNodeData Adjust{};
    // A move's child showed the edge cut the node lacked: the loop starts again once with it.
    bool Restart = false;
    // Set where the rook-line rules start: the score was 2 or more there.
    bool LineRulesOpen = false;

    i16 Evaluate(TWhiteMoveEvaluation& r, u8 quick, bool rescoring)
    {
        const bool sweeping = (B.Heur & SH_SWEEPINGWHITEROOK) != 0;
        if (rescoring)
            return sweeping ? ReEvaluateWhiteCandidateMoveSweepingRook(B, r, quick, Data.CountPins, Data.TestCheckingReply)
                            : ReEvaluateWhiteCandidateMove(B, r, quick, Data.CountPins, Data.TestCheckingReply);
        return sweeping ? EvaluateWhiteCandidateMoveSweepingRook(B, r, quick, Data.CountPins, Data.TestCheckingReply)
                        : EvaluateWhiteCandidateMove(B, r, quick, Data.CountPins, Data.TestCheckingReply);
    }

    // Turns an evaluation into a score (lower first); false when the key is already final.
    bool Score(int i, TWhiteMoveEvaluation& r, int v, int& u);
    // The forced mark, at the root as below it: the solve drivers count the marked first moves with a
    // non-zero key for their thread-count request, and the rules that look at a forced White move (the
    // forced discovered check here, the expected recapture two plies further down) read it on the root's
    // moves as on any other.
    static void MarkForced(TMove& m) { m.Promotion |= KeepMark; }
    // In king-walk mode: checks next to the watched figures, the move that opens the walk and captures
    // after which the king can walk go earlier.
    void ScoreKingWalkMove(const TMove& m, TWhiteMoveEvaluation& r, int& u, int& s) const;
    // A capture of class c (pawn 1 to king 5): cheaper when the taken figure could have got away.
    int ScoreCapture(const TMove& m, const TChessboard& child, u8 c, int u) const;
    // Under SH_KEYWHITEFIGURE the key figure may only move along its line to the black king.
    bool LeavesKeyFigureLine(const TMove& m);
    void KeyMove(int i);
    u8 Run(bool& handOver);
    // Two equal queen moves in front, near an edge: the one whose ray from the king is less guarded
    // by Black goes first.
    bool ShouldSwapQueenPair(u8 kept) const;
    // Captures under SH_DONTLETFIGUREUNBLOCK of a figure that could still get away go early.
    void ScoreUnblockingCapture(const TMove& m, TWhiteMoveEvaluation& r, u8 c, int& u);
    bool LandsOnUntouchedUnblockField(const TMove& m) const;
    // The rules of single heuristics, target fields and check patterns on the working score; false when
    // the move's key is already final.
    bool ApplyHeuristicAdjustments(TMove& m, TWhiteMoveEvaluation& r, int s, int& u);
    // The rules of single heuristics and endings between the capture rules and the bishop's long diagonal;
    // false when the move's key is already final.
    bool ApplyEndingAdjustments(TMove& m, TWhiteMoveEvaluation& r, int s, int& u);
    // The rules from the bishop's long diagonal on; a move of evaluation 0 goes through these only.
    void ApplyLateAdjustments(const TMove& m, TWhiteMoveEvaluation& r, int& u);
    // A single escape that leads nowhere, a forced double step that an en-passant capture answers, and a
    // check that also threatens Black's only piece.
    void ScoreSingleEscapeAndLonePieceCheck(const TMove& m, TWhiteMoveEvaluation& r, int& u);
    // A bishop arriving on a long diagonal against the black king, a king move that supports a promotion,
    // a quiet move onto a line of the target field that keeps the
    // black king on the edge, and the queen's moves against a black bishop on the queen's long diagonal.
    void ScoreKingSupportAndTargetLines(const TMove& m, TWhiteMoveEvaluation& r, int& u);
    // With unblock candidates offered: a checking queen move next to an undefended listed figure, and a
    // capture of a candidate or of a figure that was a black pawn a few moves ago, go earlier.
    void ScoreUnblockCandidateMove(const TMove& m, TWhiteMoveEvaluation& r, int& u) const;
    // Captures: a black pawn taken where the lone bishop's file below is clear or next to a high black
    // king, a piece taken in an edge ending that needs no more material, and an unblocked figure taken
    // back under SH_DONTLETFIGUREUNBLOCK.
    void ScoreCaptureAdjustments(const TMove& m, TWhiteMoveEvaluation& r, int& u);
};

bool TEvaluatorScoring::Score(int i, TWhiteMoveEvaluation& r, int v, int& u)
{
    TMove& m = Moves[i];
    const TChessboard& child = *r.child;
    const u8 mover = B.Fields[m.From];
    // An en-passant capture takes the pawn beside its empty destination (read there, it would count as a
    // quiet move of class 0).
    const u8 taken = FigureTakenBy(B, m);
    const bool inCheck = B.WhiteKingChecker >= 0;
    QueenMark = false;
    LineRulesOpen = false;
    EarlySkip = false;
    OneEscape = false;
    if (Data.SafeMode && r.bRepetition) {
        m.SortKey = KeyQuiet;
        return false;
    }
    if (v < 1 && r.nLegalReplies == 0 && child.BlackKingChecker < 0 &&
        (!(B.Heur & SH_ONECOLORPLAYPOSSIBLE) || (B.OneColourMode() != 1 && B.OneColourMode() != 2))) {
        m.SortKey = KeyQuiet;  // stalemate
        return false;
    }
    // A capture of the checking figure lands on its square, or beside it for an en-passant capture.
    const bool takesChecker = m.To == B.WhiteKingChecker ||
                              (mover == WPAWN && B.Fields[m.To] == EMPTY && SquareFile(m.From) != SquareFile(m.To) && m.To - 8 == B.WhiteKingChecker);
    if (v >= 1 && inCheck && mover != WKING && !takesChecker) ++v;
    // The forced mark rides on the move into the search: the child it makes stays a fresh board.
    if (r.bKingMovesForcing) {
        MarkForced(m);
        if (v >= 2) ++Forced;
    } else if (v < 2) {
        if (!r.bRegisterMate) MarkForced(m);
        ++Forced;
        if (v == 1 && mover == WQUEEN && child.BlackKingChecker >= 0)
            QueenMark = CanWhiteFigureGiveSafeCheckAfterBlackMove(*r.child, m.To, r.lastEscapingReply);
        if (v == 0) {
            if (r.bMates && MatingMove < 0) MatingMove = i;
            u = 0;
            // The rules up to the lone queen's captures are skipped; the edge cut may still be taken.
            if (!Adjust.EdgeCut && TakeEdgeCutFromChild(B, child, Adjust)) Restart = true;
            ApplyLateAdjustments(m, r, u);
            return true;
        }
    }
    OneEscape = v == 1;
    u = v + r.nRookSweepMates;
    if (u == 1 && r.nCapturesOfWhiteFigures > 0 && !(B.NodeFlags & NF_EARLY_SPLIT) && B.WhiteRooks + B.WhiteQueens < 2 &&
        WhiteOfficers(B) < BlackOfficers(B) + 2)
        u = m.PromotionType() != 0 ? 2 : 3;
    if (Data.PromotablePawn != NoSquare) {
        if (r.bPromotablePawnCaptured) u *= WhiteOfficers(B) < 2 ? 16 : 4;
        else if (r.bPromotablePawnStopped) u *= WhiteOfficers(B) < 2 ? 6 : 2;
    }
    u = std::max(0, u - (int)r.nRookSweepTargets);
    int s = u - r.nEscapingPawnMoves;
    // The pawn-move count is adjusted in the record itself: the later rules (the safe-mode switch, the lone
    // rook's pawn rule, the sweeping rook) read the adjusted count, not the evaluator's raw one.
    int pawnMoves = r.nEscapingPawnMoves;
    if (r.nEscapingPromotions) {
        s += r.nSafeEscapingPromotions - r.nEscapingPromotions;
        pawnMoves += (r.nEscapingPromotions - r.nSafeEscapingPromotions + 3) / 4;
    }
    if (!(B.Heur & SH_SWEEPINGWHITEROOK) && s > r.nEscapingKingMoves && r.verdict == 0 &&
        !(B.WhitePawns == 0 && B.WhiteRooks == 1 && WhiteOfficers(B) == 1)) {
        pawnMoves = std::min(3, pawnMoves + s - r.nEscapingKingMoves);
        s = r.nEscapingKingMoves;
    }
    r.nEscapingPawnMoves = (u8)std::clamp(pawnMoves, 0, 255);
    if (B.NodeFlags & 0x4000) {
        u *= 4;
    } else if (pawnMoves == 0 && r.nKingStepsToEdge == 1 && s == 1 && (B.PositionFlags & PF_BLACK_KING_EDGE_MASK) &&
               GetMaxBlackKingFreeFieldsAfterBlackMove(*r.child) == 0) {
        EarlySkip = true;
    } else if ((!r.bGivesCheck || taken == EMPTY) && Data.KingZoneIndex < 8 && Data.FreeFields > 0 &&
               (Data.WhiteMaterial + 1 < 2 * Data.BlackMaterial || WhiteOfficers(B) < 5)) {
        const int t = r.nUnblockingPawnMoves - r.nKingStepsToEdge + s;
        u = 3 * std::min(t, 4) + 3 * r.nKingStepsToEdge + pawnMoves + t;
        if (mover == WQUEEN && taken == EMPTY && !r.bGivesCheck && IsQueenApproachToBlackKing(B, child, m.From, m.To)) u = 4 * u / 3;
    } else {
        u = 4 * (r.nUnblockingPawnMoves + s) - r.nKingStepsToEdge + pawnMoves;
    }
    if (Analysis && (B.PositionFlags & 0x4000)) ScoreKingWalkMove(m, r, u, s);
    if (r.bCheckingReplySafe && inCheck) u = u + u / 2 + 1;
    const u8 c = CaptureClass(B, taken);
    if (c != 0 && s >= 1) u = ScoreCapture(m, child, c, u);
    // The capture rule under the unblock list also asks for a clear recheck byte of the ply stack; nothing
    // writes that byte, so it stays at its reset value (clear) and the rule runs on the other conditions.
    if (c != 0 && r.nCapturesOfWhiteFigures == 0 && (B.Heur & SH_DONTLETFIGUREUNBLOCK)) ScoreUnblockingCapture(m, r, c, u);
    // The dynamic unblock list was armed at this node: the king's approach goes a little earlier. No floor
    // is needed: the key is clamped at 0 at the end, never wrapped into the rejected key.
    if (Analysis && Analysis->DynamicUnblock && mover == WKING) u -= 1;
    // With the black king on the key field, a pawn capture (the pawn changes its file) goes much earlier.
    if ((B.Heur & SH_KEYFIELD) && mover == WPAWN && SquareFile(m.From) != SquareFile(m.To) &&
        B.PlyStack->SearchState.Data.KeyField == B.BlackKingSquare())
        u = std::max(0, u - 6);
    // Material at risk. Whether the doubling falls under the single-escape exemption is open as the rule
    // reads; it is read as follows. The exemption (v = 1 with four white pieces, or a capture whose class
    // exceeds the score) spares the move the material penalty only; the doubling of a quiet move that leaves
    // the king's zone less watched than a capture would stands apart from it, since the exemption is about
    // what the move may lose, and the doubling about the pressure it gives up, which a single escape does
    // not make up for.
    if (r.bMaterialAtRisk && !r.bMaterialRiskOffset) {
        if (!(v == 1 && (WhiteOfficers(B) >= 4 || c > u))) {
            const int L = GetLoneWhiteHeavyFigureLossValue(child);
            const int moverValue = m.PromotionType() != 0 ? 9 : FigureValueByType[mover & 31];
            const int moverClass = m.PromotionType() != 0 ? 4 : ValueClass(FigureValueByType[mover & 31]);
            const int cls = std::max<int>(ValueClass(L), moverClass);
            // A forced move onto an edge square that only a black knight can take keeps its score.
            const bool forced = r.bKingMovesForcing || v < 2;
            if (c < cls && !(forced && IsEdgeFieldTakenOnlyByBlackKnight(child, m.To))) u += 4 * std::max(L, moverValue);
        }
        if (taken == EMPTY && r.minKingZoneScoreAfterCapture < Data.Control - 6) u *= 2;
    } else if (r.bMaterialRiskOffset) {
        const int moverValue = FigureValueByType[mover & 31];
        u = r.bMaterialAtRisk ? (u + 5 * moverValue) / 4 : u / 4;
    }
    if (Data.PromotedRecapture && !IsFieldBetweenMoveTargetAndBlackSlider(B, m, B.LastMove.To)) u += 16;
    if (m.PromotionType() != 0) {
        const int px = SquareFile(m.To), py = SquareRank(m.To);
        u8 attacker = 0;
        const bool safe = !child.FindBlackAttackerOfFieldExceptKing(px, py, &attacker) &&
                          (KingDist(m.To, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(child, px, py));
        // The new figure checks, or could check after a Black pass: the score is scaled. A scaled score above
        // 7 stays as it is; one of 7 or less, like the score of a promotion that is not safe or cannot check,
        // gets 1 more unless a queen was made.
        bool scaledAbove7 = false;
        if (safe && (r.bGivesCheck || CanWhiteFigureGiveCheck(*r.child, (u8)m.To))) {
            u = m.PromotionType() == FT_ROOK ? u * 3 / 4 : m.PromotionType() == FT_QUEEN ? u / 3 : u * 7 / 8;
            scaledAbove7 = u > 7;
        }
        if (!scaledAbove7 && m.PromotionType() != FT_QUEEN) ++u;
    }
    if (Analysis && Analysis->KeyFigureField < 64 && m.From == Analysis->KeyFigureField) {
        // The key figure leaves its pin: later while it is safe where it stands, earlier when Black attacks it.
        if (!Analysis->KeyFigureAttacked) u += 4 + (r.nCapturesOfMovedFigure ? 18 : 0);
        else if (r.nCapturesOfMovedFigure == 0) u = std::max(0, u - 4);
    } else if (mover == WKING) {
        if (u > 1 && B.Parent && B.Parent->Parent) {
            const TMove& previous = B.Parent->LastMove;  // White's previous move
            // Next to the previous origin, not back onto it: a return to it undoes White's last move.
            if (previous.To == m.From && B.Parent->Fields[previous.To] == WKING && KingDist(m.To, previous.From) == 1) u = std::max(1, u - 1);
        }
    } else if (B.OneColourMode() != 0 && taken == EMPTY) {
        u += 10;
    }
    if ((m.Promotion & KeepMark) && r.bDiscoveredOrDoubleCheck) {
        // A forced discovered or double check: a knight that lands far from the black king goes later; the
        // bishop that checked before and now uncovers the check from its king's diagonal goes earlier.
        const int d = KingDist(m.To, B.BlackKingSquare());
        if (mover == WKNIGHT && d > 3) {
            u += (d - 2) / 2;
        } else if (mover == WBISHOP && B.Parent && B.Parent->BlackKingChecker == m.From && B.Parent->Parent &&
                   B.Parent->Parent->Fields[B.Parent->LastMove.To] == EMPTY) {
            const TChessboard& parent = *B.Parent;
            const int pdf = std::abs(SquareFile(m.To) - parent.BlackKingFile), pdr = std::abs(SquareRank(m.To) - parent.BlackKingRank);
            if (pdf == pdr || taken != EMPTY) u = std::max(0, u - (taken != EMPTY || d > 2 ? 2 : 1));
        }
    }
    return ApplyHeuristicAdjustments(m, r, s, u);
}

// The black king's free fields with its own square emptied (on a copy).
int CountLiftedBlackKingFreeFields(const TChessboard& board)
{
    TChessboard lifted = board;
    lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
    return CountBlackKingFreeFields(lifted);
}

// The problem's start board (or, without one, the first board of the line) holds a white rook.
bool StartBoardHasWhiteRook(const TChessboard& b)
{
    const TChessboard* start = b.Problem && b.Problem->GetStartBoard() ? b.Problem->GetStartBoard() : b.GetChainRootBoard();
    return start && start->WhiteRooks != 0;
}

bool TEvaluatorScoring::LandsOnUntouchedUnblockField(const TMove& m) const
{
    if (!IsFieldInDontLetFigureUnblockList(B, (i8)m.To)) return false;
    const TChessboard* root = B.GetChainRootBoard();
    if (!root || root->Fields[m.To] != B.Fields[m.To]) return false;
    for (const TChessboard* b = &B; b && b->Parent; b = b->Parent)
        if (b->LastMove.To == m.To) return false;
    return true;
}

void TEvaluatorScoring::ScoreUnblockingCapture(const TMove& m, TWhiteMoveEvaluation& r, u8 c, int& u)
{
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    // A taken pawn (class 1) counts as mobile, the one an en-passant capture takes beside the destination too.
    const bool mobile = c == 1 || BlackPieceHasMove(B, tf, tr);
    if (!mobile || ClassifyTrappedBlackFigure(B, m.To) != 0) return;
    const bool gives = r.child->BlackKingChecker >= 0;
    if (B.Fields[m.From] == WQUEEN && !gives && LandsOnUntouchedUnblockField(m) && IsOnlyUnlistedBlackFigureRookNextToKing(B)) return;
    const bool inCheck = B.WhiteKingChecker >= 0;
    if (gives) {
        u = 1;
        return;
    }
    if (u <= 2 || !(inCheck || (r.nEscapingPromotions == 0 && !r.bReplyGivesCheck))) return;
    if (inCheck) {
        u = 2;
        return;
    }
    const bool found = HasSafeWhiteCaptureToward(B, (i8)m.To);
    // The capture test plays on the scratch slot: the move's child is made again.
    TChessboard& child = *r.child;
    child = B;
    child.Parent = &B;
    TMove again = m;
    child.MakeWhiteMove(&again);
    if (!found) u = 2;
}

bool TEvaluatorScoring::ApplyHeuristicAdjustments(TMove& m, TWhiteMoveEvaluation& r, int s, int& u)
{
    const TChessboard& child = *r.child;
    const u8 mover = B.Fields[m.From];
    const u8 taken = B.Fields[m.To];
    const bool gives = child.BlackKingChecker >= 0;
    // The target field's queen moves.
    const i8 target = B.PlyStack->SearchState.Data.TargetField;
    if (target >= 0 && B.BlackRooks != 0 && mover == WQUEEN) {
        const int kdTo = KingDist(m.To, B.BlackKingSquare()), kdFrom = KingDist(m.From, B.BlackKingSquare());
        const int df = SquareFile(m.To) - SquareFile(target), dr = SquareRank(m.To) - SquareRank(target);
        const bool onTargetLine = m.To != target && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr));
        if (!gives) {
            if (m.To == target && FindBlackFigurePinnedByWhiteSlider(child, m.To) != 0) u -= 5;
            if (CountBlackChecksNotAnsweredByCapture(*r.child, false) != 0) u += std::max(u, 3);
        } else if ((B.PositionFlags & PF_BLACK_KING_EDGE_MASK) == 0 && r.nEscapingKingMoves > 0) {
            const int tf = SquareFile(m.To), tr = SquareRank(m.To);
            if ((tf == B.BlackKingFile && tf != 0 && tf != 7) || (tr == B.BlackKingRank && tr != 0 && tr != 7)) u *= 4;
        }
        if (gives) {
            if (m.To == target) u += 1;
            else if (onTargetLine) u -= kdTo <= 3 ? 3 : 2;
        } else if (onTargetLine || m.To == target) {
            u -= 1;
        }
        if (m.From == target && (taken == EMPTY || taken == BPAWN) && kdTo > kdFrom &&
            !HasQueenPathViaBlackKingDiagonal(B, m.To, target))
            u += 1;
        u = std::max(u, 1);
    }
    // After every move: a move that leaves Black a way out goes later.
    if (s != 0) {
        if (!EarlySkip) u += 8;
    } else if (B.WhitePawns == 0 && WhiteOfficers(B) == 1 && B.WhiteRooks == 1 && !gives && B.Problem &&
               B.Problem->SafeMode.load() == 0 &&
               r.nEscapingPawnMoves > 0 && BlackOfficers(B) > 0 && StartBoardHasWhiteRook(B)) {
        const int free = BlackOfficers(B) - CountTrappedBlackQueens(B) - CountTrappedBlackRooks(B) - CountTrappedBlackBishops(B) -
                         CountTrappedBlackKnights(B);
        if (free >= 2 || (free == 1 && (taken == EMPTY || taken == BPAWN))) {
            // The heuristics cannot be trusted here: the solve goes on in safe mode from now on.
            B.NodeFlags |= 0x0200;
            B.Problem->SafeMode.store(1);
        }
    }
    // A check by a knight from the edge.
    if (mover == WKNIGHT && u > 1 && gives && !r.bDiscoveredOrDoubleCheck &&
        (SquareFile(m.To) == 0 || SquareFile(m.To) == 7 || SquareRank(m.To) == 0 || SquareRank(m.To) == 7))
        u += 1;
    // The first move of the target line goes early.
    if (Data.TargetLineFound && B.BlackRooks != 0 && m.From == Data.TargetLineMove.From && m.To == Data.TargetLineMove.To &&
        m.PromotionType() == Data.TargetLineMove.PromotionType()) u /= 8;
    // A lone rook against black pawns: moves up among the pawns go later, but for the capture of the lowest
    // pawn (the first in field order).
    if (B.WhitePawns == 0 && WhiteOfficers(B) == 1 && B.WhiteRooks == 1 && B.BlackPawns != 0 && r.nEscapingPawnMoves > 0 &&
        SquareRank(m.To) >= Data.FirstBlackPawnRank) {
        int lowestPawn = 0;
        while (lowestPawn < 64 && B.Fields[lowestPawn] != BPAWN) ++lowestPawn;
        if (m.To != lowestPawn) u += 4;
    }
    if (Data.RecaptureExpected) {
        const bool recapture = B.Parent && m.To == B.LastMove.To && B.Parent->LastMove.To == m.From;
        u = recapture ? 1 : u + 1;
    }
    // Pinned white figures freed by the move.
    if (Data.PinnedBefore > r.nPinnedWhiteFigures) u = std::max(0, u - (Data.PinnedBefore - r.nPinnedWhiteFigures));
    if (QueenMark && u > 0) --u;
    ScoreCaptureAdjustments(m, r, u);
    if (r.bReleasesBlackPawn) u *= 4;
    // With first moves listed: the black pawn that took where White's previous move landed is taken back
    // early, unless a figure takes it and Black can take that figure there.
    if (taken == BPAWN && B.Parent && m.To == B.Parent->LastMove.To && B.Problem && B.Problem->FirstMoveMap &&
        !B.Problem->FirstMoveMap->empty()) {
        u8 attacker = 0;
        if (mover == WPAWN || !child.FindBlackAttackerOfFieldExceptKing(SquareFile(m.To), SquareRank(m.To), &attacker)) u /= 4;
    }
    ScoreUnblockCandidateMove(m, r, u);
    if (!ApplyEndingAdjustments(m, r, s, u)) return false;
    ApplyLateAdjustments(m, r, u);
    return true;
}

void TEvaluatorScoring::ApplyLateAdjustments(const TMove& m, TWhiteMoveEvaluation& r, int& u)
{
    TChessboard& child = *r.child;
    const u8 mover = B.Fields[m.From];
    const bool gives = child.BlackKingChecker >= 0;
    ScoreKingSupportAndTargetLines(m, r, u);
    u = AdjustKingsNearMove(B, *r.child, m, Adjust, u);
    u = AdjustEdgePawnBishopMove(B, m, u);
    // Quiet moves of a large white force: more x-ray pressure on the black king's zone goes first.
    if ((!(B.Heur & SH_FINDFORCEDMATE) || B.WhiteKingChecker >= 0) && !gives && WhiteOfficers(B) > 3 && B.WhiteRooks + B.WhiteQueens != 0) {
        const int d = CountWhiteXRayAttacksAroundBlackKing(child) - Data.XRayCount;
        u8 attacker = 0;
        const int tf = SquareFile(m.To), tr = SquareRank(m.To);
        const bool safe = !child.FindBlackAttackerOfFieldExceptKing(tf, tr, &attacker) &&
                          (KingDist(m.To, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(child, tf, tr));
        if (safe) {
            u = d <= 0 ? u * 5 / 4 : std::max(1, u * 3 / 4);
            if (std::abs(u) > 1) u = std::max(1, u + d - (d > 0) + (d < 0));
        } else {
            u = std::max(std::max(1, u / 2), u - d);
        }
    }
    ScoreSingleEscapeAndLonePieceCheck(m, r, u);

    if (r.bCheckingQueenHarassed) u *= 2;
    if (r.nUnblockingReplies && !(B.Heur & SH_SWEEPINGWHITEROOK)) u *= r.nUnblockingReplies + 1;
    // King-walk mode: a safe capture near the black king goes early; the walk's first step goes first.
    if (Analysis && (B.PositionFlags & 0x4000)) {
        if (IsLastCaptureNearBlackKingSafe(child)) {
            u /= 3;
        } else {
            if ((B.Heur & SH_KEYFIELD) && HasBlackPawnNearKingWithSafeMove(*r.child)) u *= 2;
            const i8 first = Analysis->KingWalkFirstStep;
            if (first < 0) {
                if (!gives) u *= 2;
            } else if (!r.bReplyGivesCheck) {
                u = mover == WKING && m.To == first ? 0 : u + 1;
            } else {
                u *= 4;
            }
        }
    }
    // The ply stack's bishop flag stays at its reset value (nothing sets it), so these two rules read it and
    // keep the score.
    if (B.PlyStack->SearchState.Data.EvaluatorBishopFlag) {
        if (mover == WBISHOP && m.To == B.LastMove.To && B.Fields[m.To] == BPAWN) {
            u /= 4;
        } else if (mover == WKING && B.WhiteRooks > 0 && B.WhiteQueens == 0 &&
                   KingDist(child.WhiteKingSquare(), child.BlackKingSquare()) == 2) {
            const int df = std::abs(B.WhiteKingFile - B.BlackKingFile), dr = std::abs(B.WhiteKingRank - B.BlackKingRank);
            if ((df == 0 && dr == 2) || (dr == 0 && df == 2)) u /= 2;
        }
    }
    u += r.bReplyGivesCheck;
    if (r.bPromotionPersists) {
        u /= 2;
    } else if (m.PromotionType() != 0) {
        const int pf = SquareFile(m.To), pr = SquareRank(m.To);
        u8 attacker = 0;
        if (!child.FindBlackAttackerOfFieldExceptKing(pf, pr, &attacker) &&
            (KingDist(m.To, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(child, pf, pr)))
            u /= 2;
    }
}

void TEvaluatorScoring::ScoreUnblockCandidateMove(const TMove& m, TWhiteMoveEvaluation& r, int& u) const
{
    if (B.PlyStack->SearchState.Data.UnblockCandidateCount == 0 || r.nCapturesOfMovedFigure != 0) return;
    const u8 mover = B.Fields[m.From], taken = B.Fields[m.To];
    const bool gives = r.child->BlackKingChecker >= 0;
    bool lower = false;
    if (taken == EMPTY) {
        lower = mover == WQUEEN && gives && HasUndefendedListedFigureNearField(B, (i8)m.To);
    } else {
        const bool piece = taken == BQUEEN || taken == BROOK || taken == BBISHOP || taken == BKNIGHT;
        lower = IsDontLetFigureUnblockCandidate(B, m.To) ||
                (piece && (B.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && IsFigureFromRecentBlackPawn(B, (i8)m.To));
    }
    if (!lower) return;
    if (taken != EMPTY && gives) u = u < 4 ? std::max(0, u - 2) : 2 * u / 3;
    else u = u < 5 ? std::max(0, u - 1) : 3 * u / 4;
}

bool TEvaluatorScoring::ApplyEndingAdjustments(TMove& m, TWhiteMoveEvaluation& r, int s, int& u)
{
    TChessboard& child = *r.child;
    u = AdjustExtendedEdgeRookMove(B, child, m, u);
    u = AdjustSweepingRookMove(B, child, m, r, Adjust, s, u);
    u = AdjustBlockedPawnRookMove(B, child, m, u);
    u = AdjustTracedDiagonalFigure(B, child, m, Adjust, u);
    // The lone queen saving itself or holding the edge: captures go first and the key is final. An en-passant
    // capture takes its pawn too, though it lands on an empty field. The edge flag is the one a retry wrapper
    // raises while it runs a search with SH_KEEPKINGONTHEEDGE added, the only flag that says the rule was added.
    const u8 taken = FigureTakenBy(B, m);
    if (Analysis && Analysis->LoneQueenMode != 0 && taken != EMPTY &&
        ((B.Heur & SH_SAVEQUEENROOK) || ((B.Heur & SH_KEEPKINGONTHEEDGE) && B.PlyStack->SearchState.Data.KeepKingOnTheEdgeAdded))) {
        m.SortKey = (u8)std::clamp(u, 0, taken == BPAWN ? 2 : 1);
        return false;
    }
    if (Adjust.EdgeCut) u = AdjustEdgeCutSupport(B, child, m, r, Adjust, u);
    else if (TakeEdgeCutFromChild(B, child, Adjust)) Restart = true;
    // The rook-line rules, the bishop's long diagonal and the king's promotion support are decided here
    // once: a rook rule that lowers the score does not close the later two.
    LineRulesOpen = u >= 2;
    if (!LineRulesOpen) return true;
    const int trapped = taken != EMPTY && s >= 1 ? ClassifyTrappedBlackFigure(B, m.To) : 0;
    u = AdjustRookLineMove(B, child, m, r, trapped, u);
    u = AdjustAfterRookSwap(B, child, m, Adjust, u);
    return true;
}

void TEvaluatorScoring::ScoreCaptureAdjustments(const TMove& m, TWhiteMoveEvaluation& r, int& u)
{
    // An en-passant capture takes the pawn beside its empty destination.
    const u8 taken = FigureTakenBy(B, m);
    if (taken == EMPTY) return;
    TChessboard& child = *r.child;
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    if (taken == BPAWN) {
        const bool loneBishop = B.WhitePawns == 0 && B.WhiteBishops == 1 && WhiteOfficers(B) == 1;
        if (loneBishop && IsPathBelowFieldFreeOfWhite(B, m.To)) u /= 4;
        if (B.BlackKingRank >= 6 && !r.bMaterialAtRisk && tr >= 5 && std::abs(tf - B.BlackKingFile) <= 1) u -= u / 4;
    } else if ((B.NodeFlags & 0x0002) && (B.PositionFlags & PF_BLACK_KING_EDGE_MASK) && WhiteOfficers(B) == 1 &&
               !B.IsFieldAttackedByBlack(tf, tr) && !(B.WhitePawns > 1 && CountWhitePawnsNearBlackKingWide(B) > 1) &&
               CountLiftedBlackKingFreeFields(B) > 2) {
        const u8 highest = FindLastWhitePawnSquare(B);
        if (!(highest != 255 && highest > 31 && HasUnstoppableWhitePawn(B, nullptr))) u = 0;
    }
    if (CaptureClass(B, taken) >= 2 && (B.Heur & SH_DONTLETFIGUREUNBLOCK) && B.Parent && m.To == B.LastMove.To &&
        IsFieldInDontLetFigureUnblockList(B, (i8)m.To) && CanBlackFigureMoveNextToBlackKing(B, (i8)tf, (i8)tr) &&
        !CanBlackFigureMoveNextToBlackKing(*B.Parent, (i8)SquareFile(B.LastMove.From), (i8)SquareRank(B.LastMove.From))) {
        u8 attacker = 0;
        if (!child.FindBlackAttackerOfFieldExceptKing(tf, tr, &attacker) &&
            (KingDist(m.To, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(child, tf, tr)))
            u /= 2;
    }
}

void TEvaluatorScoring::ScoreKingSupportAndTargetLines(const TMove& m, TWhiteMoveEvaluation& r, int& u)
{
    TChessboard& child = *r.child;
    const u8 mover = B.Fields[m.From];
    const bool gives = child.BlackKingChecker >= 0;
    // A bishop that comes to a long diagonal of the black king's colour aiming at the king's zone.
    const int tf = SquareFile(m.To), tr = SquareRank(m.To), bk = B.BlackKingSquare();
    if (LineRulesOpen && mover == WBISHOP && IsFieldOnLongDiagonal(m.To) && ((tf + tr) & 1) == ((SquareFile(bk) + SquareRank(bk)) & 1) &&
        DoesWhiteFigureAimAtBlackKingZone(child, (i8)tf, (u8)tr) && !IsFieldBackedByWhiteRookLine(child, tf, tr)) {
        const u8 taken = B.Fields[m.To];
        const bool tookPiece = taken == BQUEEN || taken == BROOK || taken == BBISHOP || taken == BKNIGHT;
        const bool arrived = !IsFieldOnLongDiagonal(m.From) && !DoesWhiteFigureAimAtBlackKingZone(B, (i8)SquareFile(m.From), (u8)SquareRank(m.From));
        if ((tookPiece || arrived) && !HasBlackKingMoreFlightSquaresThan(B, 0)) {
            const bool mate = HasWhiteMateAfterBlackPass(child);
            u8 attacker = 0;
            const bool safe = !child.FindBlackAttackerOfFieldExceptKing(tf, tr, &attacker) &&
                              (KingDist(m.To, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(child, tf, tr));
            if ((mate || tookPiece) && (safe || DoAllBlackRepliesAllowMateInThree(child))) u = std::max(1, mate ? u / 3 : u / 2);
        }
    }
    if (LineRulesOpen && mover == WKING && !r.bReplyGivesCheck && DidWhiteKingMoveSupportPromotion(child)) u /= 2;
    const i8 target = B.PlyStack->SearchState.Data.TargetField;
    if ((B.NodeFlags & 0x0200) && target >= 0 && target < 64 && !gives && (B.PositionFlags & PF_BLACK_KING_EDGE_MASK) == 0) {
        const int df = std::abs(SquareFile(m.To) - SquareFile(target)), dr = std::abs(SquareRank(m.To) - SquareRank(target));
        u8 attacker = 0;
        if ((df == 0 || dr == 0 || df == dr) && !child.FindBlackAttackerOfFieldExceptKing(SquareFile(m.To), SquareRank(m.To), &attacker) &&
            TestMateThreatAfterBlackPass(child) &&
            CanWhiteKeepBlackKingOnEdge(child, 2, KingDist(child.WhiteKingSquare(), child.BlackKingSquare()) == 2 ? 1 : 0))
            u /= 2;
    }
    if (!Analysis || !Analysis->QueenFileBishop || !B.FigureFieldsValid || B.WhiteQueenField < 0) return;
    const int q = B.WhiteQueenField;
    if (SquareRank(q) == 7) {
        const u8 figure = FindFirstBlackFigureOnLongDiagonal(B, q);
        if (figure < 64) {
            if (m.To == figure) u /= 16;
        } else if (m.From == q) {
            const int mf = std::abs(SquareFile(m.To) - SquareFile(q)), mr = std::abs(SquareRank(m.To) - SquareRank(q));
            if (mf == mr && mf <= 2) u /= 16;
        }
    } else if (SquareRank(m.To) == 7 && SquareFile(m.To) == SquareFile(m.From)) {
        u /= 16;
    }
}

void TEvaluatorScoring::ScoreSingleEscapeAndLonePieceCheck(const TMove& m, TWhiteMoveEvaluation& r, int& u)
{
    TChessboard& child = *r.child;
    const u8 mover = B.Fields[m.From];
    const bool gives = child.BlackKingChecker >= 0;
    if (OneEscape) {
        const bool continuation = (B.Heur & SH_FINDFORCEDMATE) && B.PlyStack->SearchState.Data.FFMThreatLevel < 4 &&
                                  B.PliesLeft != B.RootPliesLeft && B.WhiteRooks >= 2 &&
                                  HasWhiteMateInTwoAfterBlackMove(child, r.lastEscapingReply);
        if (!continuation) u = 2 * u + u / 2;
    }
    const int ff = SquareFile(m.From), fr = SquareRank(m.From), tf = SquareFile(m.To), tr = SquareRank(m.To);
    // A forced double step (the forced mark rides on the move) that a black pawn beside it may take en passant.
    if ((m.Promotion & KeepMark) && !gives && mover == WPAWN && ff == tf && tr - fr == 2 && r.lastEscapingReply.From < 64) {
        const int rf = SquareFile(r.lastEscapingReply.From);
        if (SquareRank(r.lastEscapingReply.From) == tr && std::abs(rf - tf) == 1) {
            const int of = 2 * tf - rf;
            if (of >= 0 && of < 8 && B.Fields[MakeSquare(of, fr)] == WPAWN && B.Fields[MakeSquare(of, fr + 1)] == EMPTY &&
                B.Fields[MakeSquare(of, fr + 2)] == EMPTY)
                u /= 2;
        }
    }
    if (!gives || BlackOfficers(child) != 1) return;
    int piece = -1;
    for (int sq = 0; sq < 64 && piece < 0; ++sq) {
        const u8 code = child.Fields[sq];
        if (code == BQUEEN || code == BROOK || code == BBISHOP || code == BKNIGHT) piece = sq;
    }
    if (piece < 0) return;
    const int pf = SquareFile(piece), pr = SquareRank(piece);
    const int df = std::abs(pf - tf), dr = std::abs(pr - tr);
    // The threat goes by the figure that moves: a promotion is a pawn move, and it threatens the piece only
    // when a free white pawn attacks it afterwards.
    bool threat = false;
    if (mover == WQUEEN) threat = df == 0 || dr == 0 || df == dr;
    else if (mover == WROOK) threat = df == 0 || dr == 0;
    else if (mover == WBISHOP) threat = df == dr;
    else if (mover == WKNIGHT) threat = (df == 1 && dr == 2) || (df == 2 && dr == 1);
    else if (mover == WPAWN) threat = IsFieldAttackedByFreeWhitePawn(child, pf, pr);
    if (!threat) return;
    u8 attacker = 0;
    const bool moverSafe = !child.FindBlackAttackerOfFieldExceptKing(tf, tr, &attacker) &&
                           (KingDist(m.To, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(child, tf, tr));
    if (!moverSafe || FindBlackAttackerOfField(child, pf, pr, &attacker)) return;
    const int d = KingDist(piece, child.BlackKingSquare());
    if (d > 2 || (d == 2 && AreCommonNeighbourFieldsCoveredByWhite(child, (u8)pf, (u8)pr, (u8)child.BlackKingFile, (u8)child.BlackKingRank)))
        u /= 2;
}

void TEvaluatorScoring::ScoreKingWalkMove(const TMove& m, TWhiteMoveEvaluation& r, int& u, int& s) const
{
    TChessboard& child = *r.child;
    // The moved figure gives check: the checker field names it, or in a double check (64) it is one of the two.
    const bool figureChecks = child.BlackKingChecker == m.To ||
                              (child.BlackKingChecker == 64 && CanFigureReachField(child, child.BlackKingSquare(), m.To));
    if ((B.Heur & SH_DONTLETFIGUREUNBLOCK) && figureChecks && SquareRank(m.To) < 6 && B.Fields[m.To + 8] == BPAWN) {
        const int tf = SquareFile(m.To), tr = SquareRank(m.To);
        u8 attacker = 0;
        const bool safe = !child.FindBlackAttackerOfFieldExceptKing(tf, tr, &attacker) &&
                          (KingDist(m.To, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(child, tf, tr));
        if (safe && IsUnblockListFigureNextToField(B, m.To + 8)) u = 3 * u / 4;
    }
    if (Analysis->KingWalkFirstStep >= 0) return;
    if (m.From == Analysis->UnblockingMove.From && m.To == Analysis->UnblockingMove.To) u /= 2;
    if (FigureTakenBy(B, m) != EMPTY && r.nCapturesOfMovedFigure == 0 && (i8)GetWhiteKingWalkStepToBlackKing(child) >= 0) {
        u /= 2;
        s = 0;
    }
}

int TEvaluatorScoring::ScoreCapture(const TMove& m, const TChessboard& child, u8 c, int u) const
{
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    const u8 trapped = ClassifyTrappedBlackFigure(B, m.To);
    if (trapped > 1) return u + 1;
    if (trapped == 1) return u;
    const bool mobile = c == 1 || BlackPieceHasMove(B, tf, tr);
    u = std::max(0, u - (mobile ? std::min<int>(c, 3) : std::min<int>(c, 3) / 2));
    if (c < 2) return u;
    if (KingDist(m.To, B.BlackKingSquare()) <= 1 && B.CanBlackPieceMove(tf, tr) && CountBlackFiguresNearBlackKing(B) <= 1) {
        u /= c;
        if (B.Fields[m.From] == WPAWN && tr >= 5 && !IsFileAboveAttackedByBlack(child, tf, tr)) u /= 2;
    }
    bool lowPawn = false;
    for (int sq = 0; sq < 16 && !lowPawn; ++sq) lowPawn = B.Fields[sq] == BPAWN;
    if (BlackOfficers(B) == 1 && !lowPawn) u /= 4;
    return u;
}

bool TEvaluatorScoring::LeavesKeyFigureLine(const TMove& m)
{
    // The key figure is the one the node analysis found pinning along its line to the black king.
    if (!Analysis || Analysis->KeyFigureField > 63 || m.From != Analysis->KeyFigureField) return false;
    const int df = B.BlackKingFile - SquareFile(m.From), dr = B.BlackKingRank - SquareRank(m.From);
    const bool rook = B.PlyStack->SearchState.Data.KeyWhiteFigureIsRook != 0;
    const bool onLine = rook ? (df == 0 || dr == 0) : std::abs(df) == std::abs(dr);
    if (!onLine) return false;
    const int mf = df == 0 ? 0 : SquareFile(m.To) - SquareFile(m.From), mr = dr == 0 ? 0 : SquareRank(m.To) - SquareRank(m.From);
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    if (sign(mr) * sign(df) == sign(mf) * sign(dr)) return false;
    if (HasWhiteBatteryOnBlackKingRay(B, -sign(df), -sign(dr))) return false;
    return !(IndicationMode && MatchIndication(B, Ind, m) == 1);
}

bool TEvaluatorScoring::ShouldSwapQueenPair(u8 kept) const
{
    const int king = B.BlackKingSquare(), kf = SquareFile(king), kr = SquareRank(king);
    if (IsCornerField(king) || std::min(kf, 7 - kf) + std::min(kr, 7 - kr) >= 3) return false;
    const TMove &a = Moves[0], &b = Moves[1];
    if (a.From != b.From || B.Fields[a.From] != WQUEEN || a.SortKey != b.SortKey) return false;
    for (const TMove* m : {&a, &b})
        if (SquareFile(m->To) < 1 || SquareFile(m->To) > 6 || SquareRank(m->To) < 1 || SquareRank(m->To) > 6) return false;
    // With fewer than three kept moves the third move of the list is a rejected one (key 255, or 127 at the
    // root): when even that key is not above the pair's, the pair stays as it is and the list is finished
    // (with fewer than six kept moves the caller finishes it anyway). A list of two moves has no third one to
    // read. With three or more kept moves the swap test below always runs.
    if (kept < 3 && Count > 2 && Moves[2].SortKey <= a.SortKey) return false;
    if (!(B.Heur & SH_FINDFORCEDMATE) || B.WhitePawns != 0 || B.WhiteQueens != 1 || B.WhiteBishops != 1 || WhiteOfficers(B) != 2) return false;
    const int need = (B.PositionFlags & PF_BLACK_KING_EDGE_MASK) ? 1 : 2;
    const int cf = ClampToInnerCoordinate(kf), cr = ClampToInnerCoordinate(kr);
    int counts[2];
    for (int i = 0; i < 2; ++i) {
        const int tf = SquareFile(Moves[i].To), tr = SquareRank(Moves[i].To);
        if (std::abs(tf - kf) + std::abs(tr - kr) != need) return false;
        counts[i] = CountGuardFreeSquaresOnRay(B, cf, cr, tf - cf, tr - cr);
    }
    return counts[1] < counts[0];
}

void TEvaluatorScoring::KeyMove(int i)
{
    TMove& m = Moves[i];
    if (LeavesKeyFigureLine(m)) {
        // At the root the move is only put last: the key set must stay complete there.
        if (B.PliesLeft == B.RootPliesLeft) {
            m.SortKey = PrunedSortKey;
        } else {
            m.SortKey = KeyRejected;
            ++Rejected;
        }
        return;
    }
    if (IndicationMode) {
        // The indication first, then the main-line table, as the static scoring asks them: a move both match
        // whose indication asks for it last keeps that place.
        int match = MatchIndication(B, Ind, m);
        if (match == 0 && MatchesMainLine(B, m)) match = 1;
        if (match != 0) {
            m.SortKey = match == 1 ? KeyForced : KeyLastScored;
            TWhiteMoveEvaluation r;
            MakeWhiteMoveEvaluation(r, m, Data.SafeCheck, Data.PromotablePawn);
            const i16 v = Evaluate(r, Data.QuickReplies, false);
            // A refused move is rejected before it is matched: it never counts as a matched indication.
            if (v < 0) {
                m.SortKey = KeyRejected;
                ++Rejected;
                return;
            }
            Matched = true;
            if (match == 1 && v < 2) {
                if (!r.bRegisterMate) MarkForced(m);
                ++Forced;
            }
            return;
        }
    }
    TWhiteMoveEvaluation r;
    MakeWhiteMoveEvaluation(r, m, Data.SafeCheck, Data.PromotablePawn);
    const i16 v = Evaluate(r, Data.QuickReplies, false);
    if (v < 0) {
        m.SortKey = KeyRejected;
        ++Rejected;
        return;
    }
    int u = 0;
    if (!Score(i, r, v, u)) return;
    if (IndicationMode) ++u;
    // A move the tablebase keyed: the nearer its next zeroing move, the earlier it is searched.
    if (Tablebase && Tablebase->Used && Tablebase->SavedKeys[i] != 255) u = u * ((Tablebase->SavedKeys[i] + 1) / 4);
    m.SortKey = ClampEvaluatorKey(u);
}

u8 TEvaluatorScoring::Run(bool& handOver)
{
    handOver = false;
    IndicationMode = IsIndicationModeOn(B, Ind);
    B.PlyStack->SearchState.Data.EvaluatorScoring = 1;
    Data = ComputeNodeData(B, Count, Moves);
    ComputeAdjustmentNodeData(B, Adjust);
    for (int i = 0; i < Count; ++i) {
        // The poll between moves: each evaluation searches Black's replies, so without it a stop, skip or
        // pause would wait for the whole list's evaluation, far beyond the 100 ms in which it must take hold
        // (a pause is waited out inside the poll). On a stop or skip the rest of the list stays as it came:
        // the node it is prepared for leaves without a result anyway.
        if (ShouldLeaveProbe(B)) break;
        KeyMove(i);
        if (Restart) {
            // Once: the pattern now stands, so no later move asks for it again.
            Restart = false;
            Rejected = 0;
            Forced = 0;
            MatingMove = -1;
            Matched = false;
            i = -1;
        }
    }
    // Without a matching indication every key gives the mode's unit back. A key of 0 (a final key that never
    // took the unit, such as a lone queen's capture) stays 0: lowered as a byte, it would wrap into 255 and
    // the sort would put that move among the rejected ones, where the returned count cuts it off unsearched.
    if (IndicationMode && !Matched)
        for (int i = 0; i < Count; ++i)
            if (Moves[i].SortKey != 0) Moves[i].SortKey = (u8)(Moves[i].SortKey - 1);
    const u8 kept = (u8)(Count - Rejected);
    // The mating move keeps the front whatever else the sort puts there.
    TMove mating{};
    if (MatingMove >= 0) mating = Moves[MatingMove];
    SortMovesByUnsignedKey(Moves, Count);
    if (kept < 2) return kept;
    if (MatingMove >= 0 && Moves[1].SortKey == 0) {
        for (int i = 1; i < kept && Moves[i].SortKey == 0; ++i)
            if (Moves[i].From == mating.From && Moves[i].To == mating.To && Moves[i].Promotion == mating.Promotion) {
                std::swap(Moves[0], Moves[i]);
                break;
            }
    } else if (ShouldSwapQueenPair(kept)) {
        SwapMoves(&Moves[0], &Moves[1]);
    }
    if (kept < 6) return kept;
    if (Moves[0].SortKey > 4) {
        const int n = GetLeadingEqualSortKeyRun(Moves, kept);
        if (n > 5) {
            const u8 quick = B.PliesLeft <= 41 && Data.PromotablePawn == NoSquare ? 1 : 0;
            // Polled per move for the same reason as the scoring loop: a stop, skip or pause must land within
            // 100 ms and must not wait for the re-evaluation of the whole run.
            for (int i = 0; i < n && !ShouldLeaveProbe(B); ++i) {
                TWhiteMoveEvaluation r;
                MakeWhiteMoveEvaluation(r, Moves[i], Data.SafeCheck, Data.PromotablePawn);
                Evaluate(r, quick, true);
                Moves[i].SortKey = r.verdict;
            }
            if (GetLongestEqualSortKeyRun(Moves, n) != n) SortMovesByUnsignedKey(Moves, n);
        }
    }
    if (B.PliesLeft == B.RootPliesLeft && kept >= 16 && WhiteOfficers(B) + BlackOfficers(B) <= 3 &&
        GetLongestEqualSortKeyRun(Moves, kept) > 7 * kept / 10 && !DoesWhiteMoveGiveCheck(B, Moves[0]))
        handOver = true;
    return kept;
}

int CountBlackFiguresAroundKing(const TChessboard& b)
{
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = b.BlackKingFile + dx, y = b.BlackKingRank + dy;
            if ((dx || dy) && IsOnBoard(x, y) && IsBlackFigure(b.Fields[MakeSquare(x, y)])) ++n;
        }
    return n;
}

// Rule C7: White has exactly one rook or queen.
bool ChooseEvaluatorWithOneHeavyFigure(const TChessboard& b)
{
    const int minors = b.WhiteBishops + b.WhiteKnights;
    if (minors > 1) return true;
    const int K = KingDist(b.WhiteKingSquare(), b.BlackKingSquare());
    const int around = CountBlackFiguresAroundKing(b);
    const int free = FreeFieldsOfLiftedBlackKing(b);
    const bool edge = (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) != 0;
    const u8 pawnsNear = CountWhitePawnsNearBlackKing(b);
    if (b.WhiteRooks == 1) {
        if (pawnsNear > 1) return true;
        if (!edge) return K < 5 || pawnsNear > 0 || around > 1;
        if (free >= 5) return false;
        return free < 2 || around > std::max(free, 2) || K < 4;
    }
    const int blackMinors = b.BlackBishops + b.BlackKnights;
    const bool blackHeavy = b.BlackQueens + b.BlackRooks != 0;
    if (!edge && b.WhiteBishops == 0 && b.WhiteKnights <= 1 && blackMinors == 1 && !blackHeavy && K > 4 && pawnsNear == 0 && around == 0)
        return false;
    if (edge && K > 3 && blackMinors <= 1 && !blackHeavy && pawnsNear == 0 && around == 0) return false;
    if (b.WhiteBishops != 1) return true;
    if (!edge && K < 4) return true;
    if (blackHeavy) return true;
    // An active bishop beside the queen: free of the black pawns and able to join the king's zone.
    const u8 bishop = GetWhiteBishopField(b);
    if (bishop < 64 && !IsWhiteBishopDominatedByBlackPawns(b, bishop) && CanBishopReachZoneAroundField(b, bishop, (u8)b.BlackKingSquare()) != 0 &&
        HasCentralDiagonalStep(b, bishop))
        return true;
    int queen = -1;
    for (int sq = 0; sq < 64 && queen < 0; ++sq)
        if (b.Fields[sq] == WQUEEN) queen = sq;
    const int need = queen >= 0 && KingDist(queen, b.BlackKingSquare()) == 2 && around == 0 ? 1 : 2;
    return free < need;
}

// The choice loop: evaluator scoring (true) or static scoring. The black king's free fields are counted
// with the king lifted, so that a field behind it on a White line counts as attacked.
bool ChooseEvaluatorScoring(TChessboard& b, bool nearLeaves, const TNodeAnalysis& a)
{
    for (int round = 0; round < 2; ++round) {
        if ((b.Heur & SH_FINDFORCEDMATE) && !(b.PliesLeft == b.RootPliesLeft && WhiteOfficers(b) <= 2)) return true;
        const bool edge = (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) != 0;
        const int heavy = b.WhiteRooks + b.WhiteQueens;
        int outcome = 0;  // 1 evaluator, -1 exit
        if ((b.NodeFlags & 0x2) && (b.NodeFlags & 0x4) && a.WhiteQueens == 0) outcome = -1;
        else if (WhiteOfficers(b) == 0 || (b.Heur & SH_CAPTUREKNIGHT) || (b.NodeFlags & 0x8) || (b.PositionFlags & 0x1000)) outcome = -1;
        else if ((b.NodeFlags & 0x100) && b.WhiteQueens == 0 && edge && b.WhiteRooks + b.WhiteBishops + b.WhiteKnights <= 1 &&
                 FreeFieldsOfLiftedBlackKing(b) >= 2)
            outcome = -1;
        else if ((b.NodeFlags & 0x2) && heavy == 0 &&
                 ((BlackOfficers(b) == 0 && !HasKeepKingOnEdgeHeuristic(b, 1)) || (edge && FreeFieldsOfLiftedBlackKing(b) >= 3)))
            outcome = -1;
        // The endings the static rules know (a lone queen's squeeze, a pawn race, the last black figure to
        // win) and the leaves with at most one heavy figure go to the static scoring.
        else if ((a.LoneQueenMode != 0 && a.LoneQueenMode != 255) || a.PawnRace != 0 || a.OneFigureCapture || (nearLeaves && heavy <= 1))
            outcome = -1;
        else if (IsLockedPositionWithShuttlingBlackKing(b)) outcome = -1;
        else if (heavy == 1) outcome = ChooseEvaluatorWithOneHeavyFigure(b) ? 1 : -1;
        else if (heavy == 0) outcome = b.WhiteBishops + b.WhiteKnights > 1 || FreeFieldsOfLiftedBlackKing(b) < 3 ? 1 : -1;
        else outcome = 1;
        if (outcome > 0) return true;
        const bool promotedHeavy = b.Parent && (b.LastMove.PromotionType() & FT_ROOK) && (b.NodeFlags & 0x2) && (b.NodeFlags & 0x4) &&
                                   heavy == 0 && !IsFieldAttackedByWhite(b, SquareFile(b.LastMove.To), SquareRank(b.LastMove.To));
        if (!promotedHeavy) return false;
        b.NodeFlags &= (u16)~0x4;
    }
    return false;
}

}  // namespace

u8 PrepareWhiteMoveList(TChessboard& board, u8 count, TMove* moves, i32* provedCount, u8* schedulerHint, bool checksFirst,
                        u8* retryRequest)
{
    if (provedCount) *provedCount = 0;
    if (schedulerHint) *schedulerHint = 0;
    if (retryRequest) *retryRequest = 0;
    // Every stage makes its trial moves on the ply stack's scratch boards, and the replies to them one slot
    // lower: a board without a ply stack, or one with no ply left (its child's plies would wrap below 0 and
    // index past the snapshots), would crash there. An empty list goes through every stage like any other.
    if (!board.PlyStack || board.PliesLeft < 1) return count;
    u8& nesting = board.PlyStack->SearchState.Data.PreparationNesting;
    ++nesting;
    struct TLeave {
        u8& Nesting;
        ~TLeave() { --Nesting; }
    } leave{nesting};
    ArmQueenSaving(board);
    TTablebaseShortcutResult tablebase;
    count = ApplyTablebaseShortcut(board, count, moves, tablebase);
    if (tablebase.Mates > 0) {
        // The answer proves the mate: the mating moves stand in front.
        if (provedCount) *provedCount = tablebase.Mates;
        return count;
    }
    MarkWinningPromotionFlag(board);
    TNodeAnalysis analysis;
    AnalyseWhiteNode(board, analysis);
    // The dynamic arming of SH_DONTLETFIGUREUNBLOCK is reported: the caller takes it off when it leaves.
    if (retryRequest && analysis.DynamicUnblock) *retryRequest = 1;
    u8 result;
    if (ChooseEvaluatorScoring(board, checksFirst, analysis)) {
        // The tablebase's keys are kept by the moves' places in the list, which the evaluator sorts: a list
        // handed over to the static scoring gets its keys back in the new order, else the static scoring
        // would give each move the distance of another.
        TMove unsorted[MaxMovesPerPosition];
        if (tablebase.Used) std::copy(moves, moves + count, unsorted);
        TEvaluatorScoring scoring{board, count, moves, {}, false, false, 0, 0, -1, {}, &tablebase, &analysis};
        bool handOver = false;
        result = scoring.Run(handOver);
        if (schedulerHint) *schedulerHint = scoring.Forced;
        // The static scoring rescores the whole list, the moves the evaluator rejected included.
        if (handOver) {
            if (tablebase.Used) ReorderSavedTablebaseKeys(tablebase, unsorted, moves, count);
            result = ScoreWhiteMovesStatically(board, count, moves, &analysis, &tablebase);
        }
    } else {
        result = ScoreWhiteMovesStatically(board, count, moves, &analysis, &tablebase);
    }
    if ((board.Heur & SH_SKIPWORSTWHITEMOVES) && result > 24) result = (u8)std::max(25, result * 4 / 5);
    return result;
}
