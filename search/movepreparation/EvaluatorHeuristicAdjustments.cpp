/*
 * Rescales the working score of one White candidate move when a particular heuristic flag or
 * ending applies; a smaller score puts the move earlier. ComputeAdjustmentNodeData runs first and
 * gathers the node's baseline values, which several adjusters then compare with the child, the
 * board after the move. An adjuster whose condition does not hold hands u back unchanged, so the
 * adjusters can be applied one after another. The edge-cut state lives both in TAdjustmentNodeData
 * and in a position flag of the node, and TakeEdgeCutFromChild may still fill it in after the node
 * data were computed. HasWhiteMateAfterBlackPass works in the ply-stack slot below the child and
 * overwrites what stood there.
 */
#include "search/movepreparation/EvaluatorHeuristicAdjustments.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardfacts/EdgeCutTests.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/quickmates/HeuristicShortMates.h"
#include "search/kingwalks/KingPressureTests.h"
#include "search/kingwalks/KingRegion.h"
#include "search/shortsearches/MoveHistoryTests.h"
#include "search/probes/MovePreparationPredicates.h"
#include "search/pawnraces/PawnMobilityTests.h"
#include "search/trialsearches/SweepingRookPlan.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardfacts/MaterialPatterns.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "search/shortsearches/PassProbes.h"
#include "search/boardfacts/StaticExchange.h"

namespace {

// Counts king steps: the larger of the file and rank differences, so three files and one rank
// apart gives 3.
int KingDist(int a, int b) { return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b))); }
int Sign(int v) { return (v > 0) - (v < 0); }
// King and pawn are left out on purpose: callers treat pawns separately.
bool IsBlackPiece(u8 code) { return code == BQUEEN || code == BROOK || code == BBISHOP || code == BKNIGHT; }
bool IsEdgeLine(u8 line) { return line == 0 || line == 7; }

// No black figure but the king attacks the field, and White covers it when it lies next to the black king.
bool IsSafeField(const TChessboard& b, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    u8 attacker = 0;
    if (b.FindBlackAttackerOfFieldExceptKing(f, r, &attacker)) return false;
    return KingDist(field, b.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(b, f, r);
}

// The two white rooks share a file or a rank.
bool AreWhiteRooksAligned(const TChessboard& b)
{
    int rooks[2], n = 0;
    // The scan stops at the second rook, so with three rooks only the two on the lowest field
    // numbers are compared.
    for (int sq = 0; sq < 64 && n < 2; ++sq)
        if (b.Fields[sq] == WROOK) rooks[n++] = sq;
    return n == 2 && (SquareFile(rooks[0]) == SquareFile(rooks[1]) || SquareRank(rooks[0]) == SquareRank(rooks[1]));
}

// Field numbers grow rank by rank, so the first pawn met stands on the lowest rank, nearest to
// promotion; -1 means that Black has no pawn.
int LowestBlackPawn(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == BPAWN) return sq;
    return -1;
}

// From `from`, stepping by (df, dr) over empty fields, a field within one line of the black king on the
// walk's other axis is reached.
bool WalkReachesKingLine(const TChessboard& b, int from, int df, int dr)
{
    int f = SquareFile(from) + df, r = SquareRank(from) + dr;
    while (IsOnBoard(f, r)) {
        // The king-line tests come before the test for an occupied field, so a blocker that itself
        // stands on such a line still counts as reached. With the king on rank 4 and a walk up
        // from rank 0, a figure on rank 3 gives true, one on rank 2 gives false.
        if (dr != 0 && std::abs(r - b.BlackKingRank) <= 1) return true;
        if (df != 0 && std::abs(f - b.BlackKingFile) <= 1) return true;
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
        f += df;
        r += dr;
    }
    return false;
}

// The black pawn on `pawn` can take on `field` unless it is pinned to its king; the pin is looked at only
// where a pin of that pawn can matter.
bool CanBlackPawnTakeOn(const TChessboard& b, int pawn, int field)
{
    const int pf = SquareFile(pawn), pr = SquareRank(pawn);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int df = kf - pf, dr = kr - pr;
    // A pin needs pawn and king on a common file, rank or diagonal; without one the pawn is free
    // to take.
    const bool shares = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
    if (!shares) return true;
    // The diagonal along which the pawn takes needs no test: a pin along it lets the pawn take.
    const int tf = SquareFile(field) - pf, tr = SquareRank(field) - pr;
    if (std::abs(df) == std::abs(dr) && df != 0 && Sign(df) == Sign(tf) && Sign(dr) == Sign(tr)) return true;
    // The king stands exactly behind the pawn on the taking diagonal, so the capture stays on the
    // pin line and cannot expose it.
    if (Sign(df) == -Sign(tf) && Sign(dr) == -Sign(tr) && std::abs(df) == std::abs(dr) && df != 0) return true;
    // A figure on an edge field can be pinned only along that edge, because no other line has
    // fields on both sides of it. Such a pawn is therefore tested only when the king shares its
    // edge line, and then only while no bit of the edge mask is set.
    const bool edgeFile = pf == 0 || pf == 7, edgeRank = pr == 0 || pr == 7;
    bool test = !edgeFile && !edgeRank;
    if (!test && (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) == 0) test = (edgeFile && pf == kf) || (edgeRank && pr == kr);
    return !(test && b.IsPinnedToBlackKing(pf, pr));
}

}  // namespace

void ComputeAdjustmentNodeData(TChessboard& b, TAdjustmentNodeData& d)
{
    // Resetting first matters: a heuristic that is not active leaves its fields at the defaults,
    // which the adjusters read as nothing to do.
    d = TAdjustmentNodeData{};
    if (b.Heur & SH_SWEEPINGWHITEROOK) {
        d.SweepTarget = FindSweepingRookPawnTarget(b);
        d.Winnable = IsSomeBlackFigureWinnable(b);
    }
    if ((b.Heur & SH_AREKINGSNEAR) && (b.Heur & SH_ONECOLORPLAYPOSSIBLE)) {
        u8 path[2];
        d.NearCornerSteps = GetWhiteKingPathToBlackKing(b, path)[1];
    }
    if ((b.Heur & SH_DONTLEAVEMAINDIAGONAL) && b.PlyStack) {
        const u8 field = b.PlyStack->SearchState.Data.MainDiagonalBlackField;
        if (field < 64) {
            const u8 t = b.TraceFigureFromRoot(field);
            // The king's own field would pass the diagonal test with both differences zero, so it
            // is excluded separately.
            if (t < 64 && std::abs(SquareFile(t) - b.BlackKingFile) == std::abs(SquareRank(t) - b.BlackKingRank) &&
                t != b.BlackKingSquare()) {
                d.TracedFigure = (i8)t;
                // This count is the baseline that AdjustTracedDiagonalFigure compares with the
                // count after each move.
                d.TracedLineCount = CountFreeFieldsOnBlackKingLine(b, (i8)t);
            }
        }
    }
    const TChessboard* grand = b.Parent ? b.Parent->Parent : nullptr;
    // White is to move here, so both last moves are Black's: the newer one must run exactly back
    // along the older, for example d8-e8 after e8-d8. The result packs two fields, one in each
    // byte.
    if (grand && b.LastMove.From == grand->LastMove.To && b.LastMove.To == grand->LastMove.From) d.RookSwap = DidWhiteRooksSwapLines(b);
    // The node's own edge-cut pattern sets the quicker-mate analyses' short limit below it, and a node
    // without it clears the bit its board inherited: the limit follows the node, not its parent.
    if (!IsTwoRooksAndMinorCornerPosition(b)) {
        b.PositionFlags &= (u16)~PositionFlagEdgeCutTaken;
    } else {
        // The flag follows the pattern alone, while d.EdgeCut below also needs both cutting lines
        // to lie on the board's edge. The flag can therefore be set with d.EdgeCut still false.
        b.PositionFlags |= PositionFlagEdgeCutTaken;
        // One rook-field byte for both tests: the file test leaves out the rook the rank test found, so one
        // rook standing on both lines never makes the pattern.
        u8 cuttingRook = 255;
        const u8 rank = FindRookCuttingBlackKingRank(b, &cuttingRook);
        const u8 file = FindRookCuttingBlackKingFile(b, &cuttingRook);
        if (IsEdgeLine(rank) && IsEdgeLine(file)) {
            d.EdgeCut = true;
            d.EdgeCutRank = rank;
            d.EdgeCutFile = file;
            d.EdgeCutSupport = CountMinorFigureSupportOfEdges(b, (i8)file, (i8)rank);
        }
    }
}

bool HasWhiteMateAfterBlackPass(TChessboard& child)
{
    // A pass is no legal answer to a check, the copy needs a ply stack, and a pass followed by a
    // mating move needs two plies.
    if (child.BlackKingChecker >= 0 || !child.PlyStack || child.PliesLeft < 2) return false;
    // The pass is made on a copy, so the child keeps its side to move and its plies.
    TChessboard& passed = CopyIntoChildSlot(child);
    if (!passed.MakeBlackPassMoveInPlace()) return false;
    if (passed.HasWhiteMateInOne()) return true;
    if (passed.PliesLeft < 3) return false;
    const u16 plies = passed.PliesLeft;
    // A mate in n moves takes 2n - 1 plies, so the mate-in-two question is held to 3. The real
    // number is put back afterwards because the longer questions below need at least 5 and 7.
    passed.PliesLeft = 3;
    const bool two = HasWhiteMateInTwo(passed);
    passed.PliesLeft = plies;
    if (two) return true;
    if (plies >= 5 && HasWhiteMateInThreeWithHeuristics(passed)) return true;
    return plies >= 7 && HasWhiteMateInFourWithHeuristics(passed);
}

int AdjustExtendedEdgeRookMove(const TChessboard& node, const TChessboard& child, const TMove& m, int u)
{
    if (!(node.Heur & SH_KEEPKINGWITHINEXTEDGE) || node.WhiteRooks != 2 || node.WhiteQueens != 0 ||
        node.WhiteBishops + node.WhiteKnights >= 2 || node.Fields[m.From] != WROOK)
        return u;
    // The start field is judged on the board before the move and the target on the board after it.
    // The answer 255 on either side leaves the score alone.
    const u8 a = IsFarAlongEdgeFromBlackKing<2>(node, (i8)m.From), b = IsFarAlongEdgeFromBlackKing<3>(child, (i8)m.To);
    if (a == 255 || b == 255) return u;
    // Gains and losses offset each other: a rook that becomes far (+1) but breaks the alignment
    // (-1) gives 0 and keeps u.
    const int v = (b != 0) - (a != 0) - AreWhiteRooksAligned(node) + AreWhiteRooksAligned(child);
    if (v > 0) return u / 2;
    if (v < 0) return u * 2;
    return u;
}

int AdjustSweepingRookMove(TChessboard& node, TChessboard& child, const TMove& m, const TWhiteMoveEvaluation& r,
                           const TAdjustmentNodeData& d, int s, int u)
{
    if (!(node.Heur & SH_SWEEPINGWHITEROOK) || node.Fields[m.From] != WROOK) return u;
    const u8 taken = node.Fields[m.To];
    const bool gives = child.BlackKingChecker >= 0;
    const int tf = SquareFile(m.To), tr = SquareRank(m.To), of = SquareFile(m.From), orank = SquareRank(m.From);
    const int kf = node.BlackKingFile, kr = node.BlackKingRank;
    // A quiet check that leaves the king no escaping move is divided by 6 when the sweep has a
    // positive pawn target, but multiplied by 4 without one. Any king escape doubles the score.
    if (gives && taken == EMPTY) {
        if (r.nEscapingKingMoves == 0) u = d.SweepTarget > 0 ? u / 6 : u * 4;
        else u *= 2;
    } else if (IsBlackPiece(taken)) {
        // Taking an officer on the first rank with no recapture gets the strongest cut. Taking a
        // bishop or knight on a field that is not safe costs a factor of 12, while a queen or rook
        // taken there keeps its score.
        if (tr == 0 && r.nCapturesOfMovedFigure == 0) u /= 12;
        else if (taken != BROOK && taken != BQUEEN && !IsSafeField(child, m.To)) u *= 12;
    } else if (taken == BPAWN) {
        if (IsLoneWhitePawnBelowField(node, tf, tr) && node.BlackPawns >= 2) {
            u *= 2;
        } else {
            const int low = LowestBlackPawn(child);
            // The cut for taking a pawn is withheld when another black pawn already stands on one
            // of the two lowest ranks and the move neither checks nor threatens mate.
            const bool spared = low >= 0 && SquareRank(low) <= 1 && !gives && !TestMateThreatAfterBlackPass(child);
            if (!spared && !StaticExchangeOfLastMove(child)) u = tr >= 4 && IsBlackPawnAboveOnFile(child, tf, tr) ? u / 6 : u / 10;
        }
    }
    // Only quiet moves without check and pawn captures go on to the four rules below; a pawn
    // capture may still give check, which is why rule (1) tests for it again.
    if (!((taken == EMPTY && !gives) || taken == BPAWN)) return u;
    // (1) A black officer alone between the rook and the king on the king's file, guarded there.
    if (tf == kf && !gives && d.SweepTarget > 0 && tr != kr) {
        const int step = Sign(kr - tr);
        int between = -1, count = 0;
        // Looks at the fields strictly between rook and king: from rank 0 to a king on rank 5
        // these are ranks 1 to 4. `between` keeps the last figure met, which is the only one when
        // the count is 1.
        for (int rank = tr + step; rank != kr; rank += step)
            if (child.Fields[MakeSquare(tf, rank)] != EMPTY) {
                ++count;
                between = MakeSquare(tf, rank);
            }
        if (count == 1 && IsBlackPiece(child.Fields[between]) && node.IsFieldAttackedByBlack(SquareFile(between), SquareRank(between)))
            u *= 4;
    }
    // (2) The black officer Black just moved can be taken by the rook.
    const u8 recent = FindRecentlyMovedBlackOfficer(node);
    if (recent < 64 && recent != m.To && CanFigureReachField(child, recent, m.To) &&
        !IsBlackFigurePinnedImmobile(child, SquareFile(recent), SquareRank(recent)))
        u += CountLegalBlackPawnMoves(child) - r.nEscapingPawnMoves + 1;
    // (3) With the black king above the first rank.
    if (kr > 0) {
        if (tr == 0 && !r.bMaterialAtRisk && HasFileRouteToBlackFigureNearKing(child, m.To)) u /= 2;
        if (tf != kf && tr != kr && tf != of && d.SweepTarget >= 0 && GetSweepingRookPawnAboveField(child, m.To) != 0) u /= 3;
        // A rook that leaves the king's file or rank by exactly two fields, landing off both
        // lines, is put back, and more strongly when its sub-score is below 2.
        if ((of == kf || orank == kr) && tf != kf && tr != kr && KingDist(m.From, m.To) == 2) u += s < 2 ? 5 : 1;
    }
    // (4) Nothing to win: the rook below the king with an open rank to the king's file.
    if (!d.Winnable && kr > 0 && orank < kr - 1 && of != kf) {
        bool open = true;
        // Walks along the rook's rank up to, but not including, the king's file; with the king's
        // file next door there is nothing to test and the rank counts as open.
        for (int f = of + Sign(kf - of); f != kf && open; f += Sign(kf - of)) open = node.Fields[MakeSquare(f, orank)] == EMPTY;
        if (open) {
            // The guard on u keeps this step from pushing a zero score below zero.
            if (GetSweepingRookPawnAboveField(child, m.To) != 0 && u > 0) --u;
            if (tr < orank) ++u;
        }
    }
    return u;
}

int AdjustBlockedPawnRookMove(const TChessboard& node, const TChessboard& child, const TMove& m, int u)
{
    if (!(node.NodeFlags & 0x4000)) return u;
    // This stands before the rook test because a promoting move starts from a pawn and would
    // otherwise leave too early.
    if (m.PromotionType() != 0 && m.PromotionType() != FT_QUEEN) u /= 2;
    if (node.Fields[m.From] != WROOK) return u;
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    if ((tf > 0 && IsBlackPawnBlockedOnFile(node, (i8)(tf - 1))) || (tf < 7 && IsBlackPawnBlockedOnFile(node, (i8)(tf + 1)))) u /= 2;
    u8 figureMet = 0;
    const u8 p = FindPawnBelowOnFile(node, (i8)tf, (i8)tr, &figureMet);
    if (p != 0) {
        // The halvings add up as p gets smaller: with u = 16, no figure met and p = 1 the score
        // goes 8, 4, 2.
        u = u / 2 + (figureMet ? 1 : 0);
        if (p < 3) u /= 2;
        if (p == 1) u /= 2;
    }
    // A pawn that could take the rook stands one rank higher, and black pawns never stand on the
    // last rank, so from rank 6 up there is nothing to look for.
    if (tr >= 6 || node.BlackPawns == 0) return u;
    for (int side : {-1, 1}) {
        const int pf = tf + side;
        if (pf < 0 || pf > 7) continue;
        const int pawn = MakeSquare(pf, tr + 1);
        if (node.Fields[pawn] != BPAWN || !CanBlackPawnTakeOn(node, pawn, m.To)) continue;
        bool backed = false;
        if (tr > 0)
            for (int bf : {tf - 1, tf + 1})
                if (bf >= 0 && bf < 8 && IsWhiteFigure(child.Fields[MakeSquare(bf, tr - 1)])) backed = true;
        // The first pawn able to take decides, so two such pawns do not add twice.
        return u + (backed ? 2 : 1);
    }
    return u;
}

int AdjustTracedDiagonalFigure(const TChessboard& node, const TChessboard& child, const TMove& m, const TAdjustmentNodeData& d, int u)
{
    if (d.TracedFigure < 0) return u;
    if (m.To == d.TracedFigure) return u / 2;
    const int now = CountFreeFieldsOnBlackKingLine(child, d.TracedFigure);
    const int diff = now - d.TracedLineCount;
    // A shortened line replaces the score by its free-field count, whatever u was: from 4 fields
    // to 2 the answer is 2. A lengthened one lands above 244, so from 2 to 4 it is 246.
    if (diff < 0) return now;
    if (diff > 0) return 244 + diff;
    const int traced = SquareFile(d.TracedFigure), tf = SquareFile(m.To);
    // A rook landing on the file beside the traced figure is judged by side: toward the king it
    // gets a flat 8, away from the king it keeps u.
    if (node.Fields[m.From] == WROOK && std::abs(tf - traced) == 1)
        return Sign(tf - traced) == Sign(node.BlackKingFile - traced) ? 8 : u;
    // The cap keeps this result below 245, the least a lengthened line can get.
    return std::min(u + 9, 244);
}

int AdjustEdgeCutSupport(const TChessboard& node, const TChessboard& child, const TMove& m, const TWhiteMoveEvaluation& r,
                         const TAdjustmentNodeData& d, int u)
{
    if (!d.EdgeCut) return u;
    const int support = CountMinorFigureSupportOfEdges(child, (i8)d.EdgeCutFile, (i8)d.EdgeCutRank);
    const int diff = support - d.EdgeCutSupport;
    const bool positive = u > 0;
    if (diff <= -2) u *= 3;
    else if (diff == -1) u = u * 3 / 2;
    else if (diff == 1) u = std::max(u * 2 / 3, positive ? 1 : 0);
    else if (diff >= 2) u = std::max(u / 3, positive ? 1 : 0);
    else if (support == 2 && d.EdgeCutSupport == 2 && node.Fields[m.From] == WBISHOP && r.bDiscoveredOrDoubleCheck) {
        auto onCut = [&](int f) { return SquareFile(f) == d.EdgeCutFile || SquareRank(f) == d.EdgeCutRank; };
        if (onCut(m.From) && onCut(m.To)) u = u * 2 / 3;
    }
    // Applied last, so material at risk outweighs every reduction above.
    if (r.bMaterialAtRisk) u *= 16;
    return u;
}

bool TakeEdgeCutFromChild(TChessboard& node, const TChessboard& child, TAdjustmentNodeData& d)
{
    // All tests come before the first write, so an answer of false leaves both the node and `d` as
    // they were.
    if (d.EdgeCut || (node.PositionFlags & PF_BLACK_KING_EDGE_MASK) != 0) return false;
    const int kf = node.BlackKingFile, kr = node.BlackKingRank;
    // The king must be within one line of an edge in both directions, which means in or beside a
    // corner.
    if (std::min(kf, 7 - kf) > 1 || std::min(kr, 7 - kr) > 1) return false;
    if (node.WhiteRooks != 2 || node.WhiteQueens != 0 || node.WhiteBishops + node.WhiteKnights != 1 ||
        node.BlackBishops + node.BlackKnights != 1 || node.BlackQueens + node.BlackRooks != 0)
        return false;
    if (!IsTwoRooksAndMinorCornerPosition(child)) return false;
    u8 cuttingRook = 255;  // shared: the two edge lines must be held by different rooks
    const u8 rank = FindRookCuttingBlackKingRank(child, &cuttingRook);
    const u8 file = FindRookCuttingBlackKingFile(child, &cuttingRook);
    if (!IsEdgeLine(rank) || !IsEdgeLine(file)) return false;
    d.EdgeCut = true;
    d.EdgeCutRank = rank;
    d.EdgeCutFile = file;
    // The baseline is this child's support, so the same child passed to AdjustEdgeCutSupport shows
    // a difference of 0, and the moves judged later are measured against it.
    d.EdgeCutSupport = CountMinorFigureSupportOfEdges(child, (i8)file, (i8)rank);
    // The quicker-mate analyses below this node keep to their short limit once the cut stands.
    node.PositionFlags |= PositionFlagEdgeCutTaken;
    return true;
}

int AdjustRookLineMove(const TChessboard& node, const TChessboard& child, const TMove& m, const TWhiteMoveEvaluation& r,
                       int trapped, int u)
{
    if (node.Fields[m.From] != WROOK || !(node.NodeFlags & 0x0020) || node.BlackPawns <= 4 || r.bMaterialAtRisk) return u;
    const u8 b = ScoreRookLinesThroughField(child, (i8)SquareFile(m.To), (i8)SquareRank(m.To));
    if ((b & 3) == 0) return u;
    const int of = SquareFile(m.From), orank = SquareRank(m.From);
    const int kf = node.BlackKingFile, kr = node.BlackKingRank;
    // True when the rook stands next to the king, or is within one line of it and can run along
    // that line to the king's neighbourhood. Such a rook is already placed well and goes on only
    // if both low bits are set and no trapped figure is taken.
    const bool near = KingDist(m.From, node.BlackKingSquare()) <= 1 ||
                      (std::abs(of - kf) <= 1 && orank != kr && WalkReachesKingLine(node, m.From, 0, Sign(kr - orank))) ||
                      (std::abs(orank - kr) <= 1 && of != kf && WalkReachesKingLine(node, m.From, Sign(kf - of), 0));
    if (near && ((b & 3) != 3 || trapped > 0)) return u;
    const u8 b0 = ScoreRookLinesThroughField(node, (i8)of, (i8)orank);
    // The low two bits must improve, and a step from 1 to 2 does not count as an improvement; 0 to
    // 1, 1 to 3 and 2 to 3 do.
    if ((b0 & 3) >= (b & 3) || ((b & 3) == 2 && (b0 & 3) == 1)) return u;
    const u8 g = b & ~b0;
    if (!(g & (RLS_RANK_PARTNER | RLS_FILE_PARTNER))) return std::max(1, u / 2);
    // New bits from both groups give the strongest cut, and this branch may truncate to 0, while
    // the two others hold the score at 1 or more.
    if ((g & 48) && (g & 192)) return u / 6;
    return std::max(1, u / 3);
}

int AdjustAfterRookSwap(TChessboard& node, TChessboard& child, const TMove& m, const TAdjustmentNodeData& d, int u)
{
    // Moves that start from either field packed into RookSwap keep their score; only other moves
    // are considered.
    if (d.RookSwap == 0 || m.From == (d.RookSwap >> 8) || m.From == (d.RookSwap & 255)) return u;
    const TChessboard* twoUp = node.Parent ? node.Parent->Parent : nullptr;
    // The move must already have been playable two plies earlier, before Black went back. This
    // cheap test also spares most of the cost of the mate searches that follow.
    if (!twoUp || CanWhiteMoveBePlayedOn(*twoUp, m)) return u;
    if (!HasWhiteMateAfterBlackPass(child)) return u;
    // The field test is tried first, so the mate-in-three search runs only when the field is not
    // safe.
    if (IsSafeField(child, m.To) || DoAllBlackRepliesAllowMateInThree(child)) return std::max(1, u / 6);
    return u;
}

int AdjustKingsNearMove(TChessboard& node, TChessboard& child, const TMove& m, const TAdjustmentNodeData& d, int u)
{
    if (!(node.Heur & SH_AREKINGSNEAR) || !(node.Heur & SH_ONECOLORPLAYPOSSIBLE)) return u;
    const int w = 4 * u;
    if (FigureTakenBy(node, m) != EMPTY) return w / 2;
    u8 path[2];
    GetWhiteKingPathToBlackKing(child, path);
    // The casts turn 255, the value for no steps known, into -1, so the sign tests below can
    // recognise it.
    const int nodeSteps = (i8)d.NearCornerSteps, childSteps = (i8)path[1];
    if (path[0] == 255) return nodeSteps > 0 ? 16 * u : w;
    if (nodeSteps < 0) return w / 4;
    // With u = 6, so w = 24, and 4 steps at the node, a child with 2 steps gets 24 / 3 = 8, one
    // with 5 steps gets 24 * 2 = 48, and an unchanged 4 keeps 24.
    if (childSteps < nodeSteps) return w / (nodeSteps - childSteps + 1);
    return w * (childSteps - nodeSteps + 1);
}

int AdjustEdgePawnBishopMove(const TChessboard& node, const TMove& m, int u)
{
    // Equal ply counts mean that the node is the root, where the rule applies even without the
    // heuristic flag.
    const bool root = node.PliesLeft == node.RootPliesLeft;
    if (!(node.Heur & SH_KEEPKINGNEARCORNER) && !root) return u;
    if (node.Fields[m.From] != WBISHOP || !IsOneColourBishopsVersusEdgePawnEnding(node)) return u;
    const int pawn = LowestBlackPawn(node);
    // Fields of the first rank are numbered like their files, so a pawn on file 7 asks for a
    // bishop move to field 7.
    if (pawn < 0 || m.To != SquareFile(pawn)) return u;
    u8 list[32];
    // The figures are counted on the board before the move, including those that attack through
    // another figure; the list itself is only a buffer for the call.
    if (ListWhiteFiguresAttackingFieldExceptKingWithXRay(node, (i8)SquareFile(pawn), 0, list) > 2) return u / 2;
    return u;
}
