// The defender reply filter's analysis of its node, made once before the replies are scored.

#include "search/boardfacts/LegalityFilters.h"
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardtests/CheckGiving.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardfacts/ReplyFilterNode.h"
#include "core/SpecialHeuristicNames.h"
#include "search/pawnraces/BlackPawnRaceTests.h"
#include "search/boardmeasures/CheckerQueries.h"
#include "search/probes/HangingFigures.h"
#include "search/pawnraces/MovePreparationPawnTests.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/shortsearches/KingZoneMeasures.h"
#include "search/boardfacts/SafeWhitePromotion.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/replyfilters/ReplyFilterRules.h"
#include "search/shortsearches/WhiteOtherFigureMoves.h"

namespace {

// The pin test of a black figure's move, edge mode included: on an edge the board's edge mode lets the
// figure go, pinned or not.
bool BlackPinAllows(const TChessboard& b, int from, int to)
{
    return MayBlackFigureMove(b, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to));
}

// A rank-2 black pawn runs when White can take on none of its promotion squares: the push first,
// then the captures (a-side first); a target the pawn may not take for a pin is passed over.
bool DoesSecondRankPawnRun(TChessboard& b, int s)
{
    const int f = SquareFile(s);
    const int checker = b.BlackKingChecker;
    if (checker >= 0) {
        if (checker >= 64 || SquareRank(checker) != 0 || AbsInt(SquareFile(checker) - f) != 1) return false;
        b.Fields[s] = EMPTY;
        const bool covered = CanWhiteCaptureOnField(b, SquareFile(checker), 0);
        b.Fields[s] = BPAWN;
        return !covered && BlackPinAllows(b, s, checker);
    }
    int targets[3], n = 0;
    if (b.Fields[s - 8] == EMPTY) targets[n++] = s - 8;
    if (f > 0 && IsWhiteFigure(b.Fields[s - 9])) targets[n++] = s - 9;
    if (f < 7 && IsWhiteFigure(b.Fields[s - 7])) targets[n++] = s - 7;
    for (int i = 0; i < n; ++i) {
        b.Fields[s] = EMPTY;
        const bool covered = CanWhiteCaptureOnField(b, SquareFile(targets[i]), 0);
        b.Fields[s] = BPAWN;
        if (!covered && BlackPinAllows(b, s, targets[i])) return true;
    }
    return false;
}

// Beside a white king on the first rank, a third-rank pawn runs when Black covers both squares of
// its path, the pawn may step for the pins and no white figure but the king reaches either square. All
// of it is asked with the pawn lifted.
bool DoesThirdRankPawnRunBesideKing(TChessboard& b, int s)
{
    const int f = SquareFile(s);
    b.Fields[s] = EMPTY;
    u8 attacker = 0;
    const bool runs = b.IsFieldAttackedByBlack(f, 1) && b.IsFieldAttackedByBlack(f, 0) && BlackPinAllows(b, s, s - 8) &&
                      !FindWhiteAttackerOfFieldExceptKingMarkPinned(b, f, 1, &attacker) &&
                      !FindWhiteAttackerOfFieldExceptKingMarkPinned(b, f, 0, &attacker);
    b.Fields[s] = BPAWN;
    return runs;
}

// A third-rank pawn whose step (or capture) to the second rank lands on a square White does not
// attack, after which White can neither stop it on the first rank, nor move at all, nor check.
bool DoesThirdRankPawnStepRun(TChessboard& b, int s)
{
    const int f = SquareFile(s);
    int files[3], n = 0;
    if (f > 0 && IsWhiteFigure(b.Fields[MakeSquare(f - 1, 1)]) && b.Fields[MakeSquare(f - 1, 0)] == EMPTY) files[n++] = f - 1;
    if (f < 7 && IsWhiteFigure(b.Fields[MakeSquare(f + 1, 1)]) && b.Fields[MakeSquare(f + 1, 0)] == EMPTY) files[n++] = f + 1;
    if (b.Fields[MakeSquare(f, 1)] == EMPTY && b.Fields[MakeSquare(f, 0)] == EMPTY) files[n++] = f;
    for (int i = 0; i < n; ++i) {
        const int c = files[i];
        if (IsFieldAttackedByWhite(b, c, 1)) continue;
        TChessboard& copy = *b.PlyStack->ChildSlot(b.PliesLeft);
        copy = b;
        copy.Parent = &b;
        TMove step{(u8)s, (u8)MakeSquare(c, 1), 0, 0};
        // Only a made step (above 0) is tested further: a refused one (0) and one after which White can no
        // longer mate (-1) leave the file out. The node set-up's account of the running pawn takes every legal
        // step, -1 included; the account of the third-rank runner routine itself (FindBlackThirdRankRunner, by
        // that name, the one that defines it) takes only a made step, and every filter instance shares this one
        // routine in its defining form.
        if (copy.MakeBlackMove(&step, false) <= 0) continue;
        if (IsFieldAttackedByWhite(copy, c, 0) || HasWhiteLegalMoveWithOtherFigure(copy, c, 0) || CanWhiteGiveCheck(copy)) continue;
        return true;
    }
    return false;
}

bool DoesThirdRankPawnRun(TChessboard& b, int s)
{
    const int f = SquareFile(s);
    // The white king on the first rank on a file beside the pawn's, whatever the pawn's file (on the a-file
    // only the b-file is beside it, on the h-file only the g-file).
    const bool kingBeside = b.WhiteKingRank == 0 && (b.WhiteKingFile == f - 1 || b.WhiteKingFile == f + 1);
    if (kingBeside && DoesThirdRankPawnRunBesideKing(b, s)) return true;
    return DoesThirdRankPawnStepRun(b, s);
}

i8 ComputeEdgeCode(const TChessboard& b)
{
    const int e = b.BlackKingEdgeDistance();
    const int bk = b.BlackKingSquare();
    const int corner = (bk == 0 || bk == 7 || bk == 56 || bk == 63) ? 1 : 0;
    if (e != 0) return (i8)(1 - e);
    if (b.NodeFlags & 0x0008) return (i8)(2 * corner + 1);
    if (b.NodeFlags & 0x0002) return (i8)(8 * corner + 12);
    return (i8)(4 * (corner + 1));
}

int MaterialSum(int minors, int queens, int rooks, int pawns) { return 3 * minors + 9 * queens + 5 * rooks + pawns; }

// Black's only figure (rook first, then bishop, knight, queen) and how White threatens it: 0 safe, 1
// attacked or loose beside the white king, 2 attacked without a defender.
void AnalyseLoneBlackFigure(TReplyFilterNode& node, const TChessboard& b)
{
    node.LoneBlackFigureThreat = 0;
    node.LoneBlackFigureSquare = NoSquare;
    if (node.BlackFigureCount != 1 || node.Near14 || node.HasRunningBlackPawn) return;
    const u8 order[4] = {BROOK, BBISHOP, BKNIGHT, BQUEEN};
    int s = -1;
    for (int k = 0; k < 4 && s < 0; ++k)
        for (int q = 0; q < 64; ++q)
            if (b.Fields[q] == order[k]) {
                s = q;
                break;
            }
    if (s < 0) return;
    node.LoneBlackFigureSquare = (u8)s;
    const int f = SquareFile(s), r = SquareRank(s);
    u8 any = 0;
    const bool attacked = b.FindWhiteAttackerOfFieldExceptKing(f, r, &any);
    const bool defended = b.FindBlackAttackerOfFieldExceptKing(f, r, &any);
    const bool blackKingBeside = KingDistance(s, b.BlackKingSquare()) == 1;
    if (!attacked && !(KingDistance(s, b.WhiteKingSquare()) == 1 && !defended && !blackKingBeside)) return;
    node.LoneBlackFigureThreat = 1;
    if (defended) return;
    u8 list[32];
    if (blackKingBeside && ListWhiteFiguresAttackingFieldWithXRay(b, f, r, list) < 2) return;
    node.LoneBlackFigureThreat = 2;
}

bool HasWeakWhiteForceWith(const TChessboard& b, int blackFigures)
{
    const int white = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights;
    if (white == 1 || (b.WhiteQueens + b.WhiteRooks == 0 && white == 2)) return true;
    return (b.Heur & SH_KEEPKINGONTHEEDGE) && blackFigures != 0 && CountAdvancedBlackPawns(b, 1) >= 3;
}

// White's single figure may be won: the black moves that win it.
void ListMaterialGainMoves(TReplyFilterNode& node, TChessboard& b)
{
    node.MaterialGainMoveCount = 0;
    if (node.Near14 || node.WhiteFigureCount != 1 || !b.PlyStack) return;
    const int q = FindFirstWhiteFigureSquare(b);
    if (q < 0) return;
    const int f = SquareFile(q), r = SquareRank(q);
    u8 any = 0;
    if (KingDistance(q, b.BlackKingSquare()) == 1 && !IsFieldAttackedByWhite(b, f, r)) return;
    if (b.FindBlackAttackerOfFieldExceptKing(f, r, &any)) return;
    if (b.BlackRooks + b.BlackQueens == 0 && FindAdvanceableWhitePawnOnRank(b) != NoSquare) return;
    const int value = FigureValueByType[FigureType(b.Fields[q]) & 31];
    node.MaterialGainMoveCount = SearchBlackMaterialGain(b, 3, (i16)(value - 1), 0, node.MaterialGainMoves);
}

} // namespace

int FigureRank(u8 code)
{
    switch (FigureType(code)) {
    case FT_KING: return 5;
    case FT_QUEEN: return 4;
    case FT_ROOK: return 3;
    case FT_BISHOP:
    case FT_KNIGHT: return 2;
    case FT_PAWN: return 1;
    default: return 0;
    }
}

int GetFigureRank(const TChessboard& b, const TReplyFilterNode& node, u8 code, bool withoutRunner)
{
    const int rank = FigureRank(code);
    if (rank != 2 || b.WhiteRooks + b.WhiteQueens + b.BlackRooks + b.BlackQueens != 0) return rank;
    if (withoutRunner && node.HasRunningBlackPawn) return rank;
    return 3;
}

bool IsBlackPawnPromotionSecure(TChessboard& b, int pawnField)
{
    return pawnField >= 8 && pawnField < 16 && b.Fields[pawnField] == BPAWN && DoesSecondRankPawnRun(b, pawnField);
}

u8 FindSecureBlackPawnPromotion(TChessboard& b)
{
    for (int s = 8; s < 16; ++s)
        if (IsBlackPawnPromotionSecure(b, s)) return (u8)s;
    return NoSquare;
}

u8 FindBlackThirdRankRunner(TChessboard& b)
{
    if (b.PliesLeft <= 1 || !b.PlyStack) return NoSquare;
    for (int s = 16; s < 24; ++s)
        if (b.Fields[s] == BPAWN && DoesThirdRankPawnRun(b, s)) return (u8)s;
    return NoSquare;
}

u8 FindRunningBlackPawn(TChessboard& b)
{
    const u8 secure = FindSecureBlackPawnPromotion(b);
    if (secure != NoSquare) return secure;
    if (b.BlackKingChecker >= 0) return FindRunningBlackPawnOnSecondRank(b);
    return FindBlackThirdRankRunner(b);
}

u8 FindBlackPromotionThreat(TChessboard& b, bool lowDepth8) { return lowDepth8 ? NoSquare : FindRunningBlackPawn(b); }

bool HasWeakWhiteForce(const TChessboard& b)
{
    return HasWeakWhiteForceWith(b, b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights);
}

void AnalyseReplyFilterNode(TReplyFilterNode& node, TChessboard& b)
{
    node.Board = &b;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    // Inside a mate probe (the deepening of FindMateByIterativeDeepening) the node counts as near the leaves,
    // whatever its plies. The depth flags name one more condition of the ply stack, its nested-search byte;
    // no routine writes that byte, so it stays at its reset value 0 and the term is always false. The count
    // of the running deepening searches (DeepeningSearch, the quicker-mate analysis) is another field and
    // takes no part here: inside those searches the near-the-leaves rules go by the plies alone.
    const bool nested = s.MateProbeNesting != 0;
    // The reduced filter (mode 2) runs none of the depth-gated rules: its flags read as near the leaves at
    // every depth, so that every gate asking for a node away from the leaves stays shut for it. Measured
    // from the plies alone, a short search's filter high in the tree would run rules the reduced set lacks.
    // The kept-reply probes of the reduced filter with the moves log branch on the 14-ply flag too, although
    // the reduced filter's node values leave it out: the probes, which define that branch, keep it, and a
    // flag read without a value would be a read of a value never computed. They read this same flag, set,
    // the one value the reduced filter holds for every depth gate.
    node.Near8 = node.Reduced || b.PliesLeft < 8 || nested;
    node.Near14 = node.Reduced || b.PliesLeft < 14 || nested;
    node.WhiteFigureCount = (u8)(b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights);
    node.BlackFigureCount = (u8)(b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights);
    node.RunningBlackPawnSquare = FindBlackPromotionThreat(b, node.Near8);
    node.HasRunningBlackPawn = node.RunningBlackPawnSquare < 128;
    node.AttackedBlackCount = 0;
    if (!node.Reduced && b.PliesLeft > 33)
        node.AttackedBlackCount = (u8)ListBlackFiguresUnderWhiteAttack(b, node.AttackedBlackFields, node.AttackedBlackFlags);
    node.BlackKingCentreDistance = (!node.Near14 && (b.Heur & SH_KEEPKINGWITHINEXTEDGE)) ? GetBlackKingDistanceToCentre(b) : 0;
    AnalyseLoneBlackFigure(node, b);
    node.LightWhite = HasWeakWhiteForceWith(b, node.BlackFigureCount);
    node.PawnsL1.Clear();
    node.PawnsL2.Clear();
    node.PawnClassesValid = false;
    if (!node.Near8 && !(b.Heur & SH_FINDFORCEDMATE)) {
        if (!node.Near14 && node.WhiteFigureCount < 3) {
            ListBlackPawnsByExchangeTestWithClass(b, node.PawnsL1, node.PawnClasses, node.PawnsL2);
            node.PawnClassesValid = true;
            if (node.LightWhite)
                for (int i = 0; i < node.PawnsL1.Count; ++i)
                    if (node.PawnClasses[i] == 1) node.PawnClasses[i] = 0;
        } else {
            ListBlackPawnsByExchangeTest(b, node.PawnsL1, node.PawnClasses, node.PawnsL2);
        }
    }
    node.LightWhiteWithPawnTargets = node.LightWhite && (node.PawnsL1.Count != 0 || node.PawnsL2.Count != 0);
    // The key-figure pin of SH_KEYWHITEFIGURE (none without the heuristic): no rule of the filter reads it, but
    // with the key field set it is the key figure's field as the search last found it (KeyLineField), which the
    // position test reads.
    if (s.KeyWhiteFigureField < 64)
        b.PlyStack->SearchState.Data.KeyLineField = (b.Heur & SH_KEYWHITEFIGURE) ? FindPinByKeyWhiteFigure(b).Square : NoSquare;
}

void StartReplyFilterPass(TReplyFilterNode& node)
{
    const TChessboard& b = *node.Board;
    node.KingReplyCount = 0;
    node.WhiteKingZoneKnown = node.BlackKingZoneKnown = 0;
    node.BlackSliderReachKnown[0] = node.BlackSliderReachKnown[1] = 0;
    node.WhiteMinorSquaresKnown = false;
    node.NodeSquaresKnown = false;
    node.EnPriseFromSquare = NoSquare;
    node.FromSquareEnPrise = 0;
    node.RepetitionSeen = false;
    node.MinRepetitionPly = 599;
    node.ShortProbeFailed = false;
    node.EdgeCode = ComputeEdgeCode(b);
    node.WhiteLineFigureCount = (u8)(b.WhiteQueens + b.WhiteBishops + b.WhiteRooks);
    const int white = MaterialSum(b.WhiteBishops + b.WhiteKnights, b.WhiteQueens, b.WhiteRooks, b.WhitePawns);
    const int black = MaterialSum(b.BlackBishops + b.BlackKnights, b.BlackQueens, b.BlackRooks, b.BlackPawns);
    node.BlackMaterialDominant = (b.NodeFlags & 0x0100) != 0 || 2 * white - 2 <= black;
    node.WhiteKingPinSquares = WhiteKingPinLineSquares(b);
    node.AdvancedWhitePawnSquare = NoSquare;
    node.AdvancedPawnSquareAttacked = node.AdvancedPawnNextSquareAttacked = false;
    if ((b.NodeFlags & 0x0008) || node.WhiteFigureCount == 0) {
        const u8 p = FindAdvanceableWhitePawnOnRank(b);
        if (p < 64) {
            node.AdvancedWhitePawnSquare = p;
            node.AdvancedPawnSquareAttacked = b.IsFieldAttackedByBlack(SquareFile(p), SquareRank(p));
            node.AdvancedPawnNextSquareAttacked = SquareRank(p) < 7 && b.IsFieldAttackedByBlack(SquareFile(p), SquareRank(p) + 1);
        }
    }
    // The secure white promotion on the node board, whatever the node flags say: both accounts of the node
    // values, which define it, compute it so. The lost-promotion rule's restatement of the value also clears
    // it under node flag 0x100; the defining form is kept, in every instance.
    node.WhitePromotes = HasSecureWhitePawnPromotion(*node.Board);
    node.DiagonalFigureSquare = NoSquare;
    const u8 traced = b.PlyStack->SearchState.Data.MainDiagonalBlackField;
    if ((b.Heur & SH_DONTLEAVEMAINDIAGONAL) && traced < 64) {
        const u8 d = b.TraceFigureFromRoot(traced);
        if (d < 64 && AbsInt(SquareFile(d) - b.BlackKingFile) == AbsInt(SquareRank(d) - b.BlackKingRank)) node.DiagonalFigureSquare = d;
    }
    ListMaterialGainMoves(node, *node.Board);
    node.LastWhitePawnFile = 7;
    node.LastWhitePawnRank = -1;
    node.LastWhitePawnKingRating = 0;
    if (b.PositionFlags & 0x0800) {
        // The white pawn on the highest square; with none the square is 255, read as file 7 and rank -1 (a
        // row below the board). The rating is plain arithmetic on file and rank and reads no square, so that
        // row gives a defined rating too, which the king replies measure their steps against.
        u8 last = NoSquare;
        for (int q = 63; q >= 0; --q)
            if (b.Fields[q] == WPAWN) {
                last = (u8)q;
                break;
            }
        node.LastWhitePawnFile = (i8)(last & 7);
        node.LastWhitePawnRank = (i8)((i8)last >> 3);
        node.LastWhitePawnKingRating = RateBlackKingDistanceToField(b, node.LastWhitePawnFile, node.LastWhitePawnRank);
    }
    node.GateTermsMade = node.BlackFigureCount != 0;
    if (node.GateTermsMade) {
        const int bk = b.BlackKingSquare();
        node.BlackKingRingValid = bk < 64;
        node.BlackKingRing = bk < 64 ? StepTargets.King[bk] : 0;
        node.KingZoneRulesOpen = AreKingZoneRulesOpenAtNode(node);
        node.LateRulesOpen = AreLateRulesOpenAtNode(node);
    }
    node.NearLeafBlackKingFreeFields = -1;
    if (!node.Near8) {
        node.BlackKingFreeFields = CountLiftedBlackKingFreeFields(b);
    } else {
        node.BlackKingFreeFields = 0;
    }
}
