// Node analysis and dynamic heuristic arming of White's move preparation.
#include "search/movepreparation/NodeAnalysis.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "search/shortsearches/HeuristicParams.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/shortsearches/AttackerFinders.h"
#include "search/probes/HangingFigures.h"
#include "search/boardfacts/KingZoneFieldTests.h"
#include "search/pawnraces/PawnEndingTests.h"
#include "search/pawnraces/PawnMobilityTests.h"
#include "search/kingwalks/QueenReturnSquares.h"
#include "search/shortsearches/RookPawnEndingProbe.h"
#include "search/kingwalks/WhiteKingWalkSteps.h"
#include "search/pawnraces/PromotionBreakthrough.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/figuretraps/BlockedBlackFigures.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "search/boardtests/UnblockList.h"
#include "search/kingwalks/WhiteKingWalk.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "search/probes/WhiteMoveListThreats.h"
#include "search/boardfacts/Attackers.h"
#include "search/shortsearches/BlackMobility.h"

namespace {

constexpr u16 NodeFlagNoWinningPromotion = 0x0002;
constexpr u16 NodeFlagPromotionTest = 0x0004;
constexpr u16 PositionFlagDynamicUnblock = 0x0004;
constexpr u16 PositionFlagKingWalk = 0x4000;

int Men(const TChessboard& b) { return WhiteOfficers(b) + BlackOfficers(b) + b.WhitePawns + b.BlackPawns; }

// The black king's free squares with the king lifted (on a copy).
int CountLiftedBlackKingFreeFields(const TChessboard& board)
{
    TChessboard b = board;
    b.Fields[b.BlackKingSquare()] = EMPTY;
    const int n = CountBlackKingFreeFields(b);
    return n;
}

bool IsCorner(int sq) { return sq == 0 || sq == 7 || sq == 56 || sq == 63; }

void KingWalkData(TChessboard& b, TNodeAnalysis& out)
{
    if (!(b.PositionFlags & PositionFlagKingWalk)) return;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    if ((b.Heur & SH_KEYFIELD) && d.KeyField >= 0 && d.KeyField != b.BlackKingSquare()) return;
    if (!(b.Heur & SH_DONTLETFIGUREUNBLOCK) && b.PliesLeft != b.RootPliesLeft) return;
    const TChessboard* parent = b.Parent;
    if (parent && (parent->Heur & SH_DONTLETFIGUREUNBLOCK) && parent->Parent) {
        const TChessboard* grand = parent->Parent;
        const int taken = parent->LastMove.To;
        if (grand->Fields[taken] != EMPTY && IsBlackFigure(grand->Fields[taken])) {
            for (int i = 0; i < 8; ++i)
                if (grand->DontLetFigureUnblock[i] == taken) {
                    b.PositionFlags &= (u16)~PositionFlagKingWalk;
                    return;
                }
        }
    }
    out.KingWalkFirstStep = (i8)GetWhiteKingWalkStepToBlackKing(b);
    if (out.KingWalkFirstStep >= 0) return;
    u8 dominated[64];
    const u8 n = CountWhiteFiguresDominatedByBlackPawns(b, dominated);
    std::sort(dominated, dominated + std::min<int>(n, 64));
    for (int i = 0; i < n && i < 64; ++i) {
        const u8 f = dominated[i];
        if (f > 63 || KingDistance(f, b.WhiteKingSquare()) != 1 || !CanFigureReachField(b, b.WhiteKingSquare(), f)) continue;
        const u8 step = FindFieldNotAttackedByBlackInBox(b, b.WhiteKingSquare(), f);
        if (step < 64 && IsKingWalkFirstStepThroughVacatedField(b, f)) {
            out.KingWalkFirstStep = (i8)step;
            return;
        }
        u32 move = 0;
        if (FindFigureMoveOpeningKingWalk(b, f, &move)) {
            std::memcpy(&out.UnblockingMove, &move, sizeof move);
            return;
        }
    }
}

void DisarmUnblock(TChessboard& b, bool keyFieldSet)
{
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    b.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    if (keyFieldSet) b.Heur &= ~SH_KEYFIELD;
    d.bDLFUPending = 0;
    d.UnblockCount = 0;
    std::fill(b.DontLetFigureUnblock, b.DontLetFigureUnblock + 8, (u8)255);
    std::fill(d.UnblockCurrentFields, d.UnblockCurrentFields + 8, (u8)255);
    b.HeurParams = ComputeHeurParams(b);
}

void DynamicUnblockArming(TChessboard& b, TNodeAnalysis& out)
{
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    // The gate is the switch that lets the search set SH_DONTLETFIGUREUNBLOCK by itself (the option "let
    // program apply this heuristics dynamically", cleared again when a relaxation drops the rule). Read from
    // the defender node's retry byte, which nothing sets, the arming could never run and the option did nothing.
    if (!(b.PositionFlags & PositionFlagDynamicUnblock) || b.Pass != 1 || (b.Heur & SH_DONTLETFIGUREUNBLOCK) || !d.bDLFUDynamic)
        return;
    if (!(b.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_KEYFIELD | SH_ASSERTBLACKKINGSURROUNDED))) return;
    if (b.WhiteRooks + b.WhiteQueens > 2) return;
    const int blackMaterial = 3 * (b.BlackBishops + b.BlackKnights) + 5 * b.BlackRooks + b.BlackPawns;
    const int whiteMaterial = 3 * (b.WhiteBishops + b.WhiteKnights) + 9 * b.WhiteQueens + 5 * b.WhiteRooks + b.WhitePawns;
    if (b.BlackQueens == 0 && blackMaterial <= whiteMaterial) return;
    if (b.PliesLeft == b.RootPliesLeft || b.WhiteKingChecker >= 0 || !b.Parent) return;
    // The outermost move preparation of the stack only (no search drivers set a reference nesting, so the
    // preparation's nesting must be 1), no mate probe under way and no iterative deepening: the ply stack's
    // deepening nesting count is the count of the deepenings under way.
    if (d.PreparationNesting != 1 || d.MateProbeNesting != 0 || d.DeepeningNesting != 0) return;
    const TChessboard* root = d.RootBoard;
    if (!root || root->BlackKingSquare() == b.BlackKingSquare()) return;
    if (!b.IsFieldAttackedByBlackExceptKing(b.BlackKingFile, b.BlackKingRank)) return;
    if (CountBlackOfficersAroundBlackKing(b) <= CountBlackOfficersAroundBlackKing(*b.Parent) && !CanWhiteKingWalkToBlackKing(b, 0)) return;
    if (CountLiftedBlackKingFreeFields(b) > 1 || HasSafeWhiteCaptureWithThreat(b)) return;
    u8 fields[8];
    const u8 n = FindBlockedBlackFigures(b, fields, 1);
    if (n == 0) return;
    bool heavy = false;
    for (int i = 0; i < n && i < 8; ++i) heavy = heavy || b.Fields[fields[i]] == BROOK || b.Fields[fields[i]] == BQUEEN;
    if (!(b.Fields[fields[0]] == BQUEEN || (n >= 2 && heavy))) return;
    SetDontLetFigureUnblockFields(b, std::min<u8>(n, 8), fields);
    out.DynamicUnblock = true;
    // Pending for the relaxation too: the list the search set by itself counts there as one in force.
    d.bDLFUPending = 1;
    bool keyFieldSet = false;
    const TChessboard* parent = b.Parent;
    if (parent && parent->Fields[b.LastMove.From] == BKING && !(b.Heur & SH_KEYFIELD)) {
        const u8 watched = GetMostValuableWatchedFigureField(b);
        if (watched < 64 && CanFigureReachField(b, b.BlackKingSquare(), watched)) {
            b.Heur |= SH_KEYFIELD;
            d.KeyField = (i8)b.BlackKingSquare();
            if (b.WhiteKnights == 0) {
                std::fill(b.DontLetFigureUnblock, b.DontLetFigureUnblock + 8, (u8)255);
                b.DontLetFigureUnblock[0] = watched;
                d.UnblockCurrentFields[0] = watched;
                d.UnblockCount = 1;
            }
            b.HeurParams = ComputeHeurParams(b);
            out.KeyFieldArmed = keyFieldSet = true;
        }
    }
    if (CanWhiteKingWalkToBlackKing(b, 1)) {
        b.PositionFlags |= PositionFlagKingWalk;
        CollectQueenReturnSquares(b);
        out.KingWalkFirstStep = (i8)GetWhiteKingWalkStepToBlackKing(b);
        // The problem learns of the walk from the threads that search a line of their own: no scheduler
        // worker, or the worker of a scheduler node's first move.
        if (b.Problem && (d.SchedulerKey == 0 || d.SchedulerFirstMove)) b.Problem->KingWalk.store(1, std::memory_order_release);
        return;
    }
    if (CanReachWhiteKingWalkPosition(b, 1)) {
        DisarmUnblock(b, keyFieldSet);
        out.DynamicUnblock = false;
        out.KeyFieldArmed = false;
    }
}

void LoneQueenMode(TChessboard& b, TNodeAnalysis& out)
{
    if (b.WhiteQueens != 1 || b.WhiteRooks + b.WhiteBishops + b.WhiteKnights != 0) return;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    if (BlackOfficers(b) >= 2 || b.BlackQueens + b.BlackRooks == 1) {
        const bool trapped = d.TrappedQueenCount + d.TrappedRookCount + d.TrappedBishopCount + d.TrappedKnightCount != 0;
        out.LoneQueenMode = trapped && CountMobileBlackFiguresNoPawnPushes(b, false) < 2 && FindAdvanceableBlackPawn(b) != NoSquare ? 255 : 0;
        return;
    }
    int around = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = b.BlackKingFile + dx, y = b.BlackKingRank + dy;
            if ((dx || dy) && IsOnBoard(x, y) && IsBlackFigure(b.Fields[MakeSquare(x, y)])) ++around;
        }
    const bool edge = (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) != 0;
    if (around < 3 && (edge || (around < 2 && !IsCorner(b.BlackKingSquare())))) {
        out.LoneQueenMode = 1;
        return;
    }
    // "Near" the black king is the window of CountWhitePawnsNearBlackKing (two files either side, two ranks
    // below to one above), the measure the method choice uses for the same words.
    const bool pawnNear = CountWhitePawnsNearBlackKing(b) != 0;
    bool pawnHigh = false;
    for (int sq = 48; sq < 64 && !pawnHigh; ++sq) pawnHigh = b.Fields[sq] == WPAWN;
    if (KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) > 3 && !pawnNear) {
        out.LoneQueenMode = pawnHigh ? 0 : 1;
        return;
    }
    out.LoneQueenMode = b.WhitePawns == 0 && edge && around <= 3 ? 1 : 0;
}

bool QueenFileBishopPattern(const TChessboard& b)
{
    if (b.BlackBishops == 0 || b.WhiteQueens != 1 || b.WhitePawns + b.WhiteBishops + b.WhiteKnights + b.WhiteRooks != 0) return false;
    if (!b.FigureFieldsValid || b.WhiteKingChecker >= 0) return false;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank, q = b.WhiteQueenField;
    if ((kf != 0 && kf != 7) || q < 0 || q > 63 || SquareFile(q) != kf || SquareRank(q) < kr) return false;
    if (KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) != 2) return false;
    int bishops = 0, last = -1;
    for (int y = kr + 1; y < SquareRank(q); ++y) {
        const u8 code = b.Fields[MakeSquare(kf, y)];
        if (code == BBISHOP) {
            ++bishops;
            if (last < 0) last = y;
        } else if (code != EMPTY) {
            return false;
        }
    }
    return bishops > 0 && last == kr + 1;
}

}  // namespace

void ArmQueenSaving(TChessboard& b)
{
    // Only in a heuristic pass. SH_SAVEQUEEN/ROOK gives up the lines in which Black takes the queen without
    // an immediate compensation, so arming it in the last pass (Heur 0) would cut that exact pass by a
    // heuristic: a key that lets the queen go would be lost, and its "no mate" would no longer be proved.
    if (b.Heur == 0 || (b.Heur & SH_SAVEQUEENROOK) || WhiteOfficers(b) != 1) return;
    if (!b.Parent || !b.Parent->Parent) return;
    const TMove& promotion = b.Parent->LastMove;
    if (promotion.PromotionType() != FT_QUEEN || b.LastMove.To == promotion.To) return;
    const int free = CountLiftedBlackKingFreeFields(b);
    if (free < 1 || (free == 1 && !CanAnyBlackPawnMove(b))) return;
    u8 list[64];
    if (ListBlackFiguresAttackingFieldExceptKingWithXRay(b, SquareFile(promotion.To), SquareRank(promotion.To), list) != 0) return;
    b.Heur |= SH_SAVEQUEENROOK;
    b.HeurParams = ComputeHeurParams(b);
}

void MarkWinningPromotionFlag(TChessboard& b)
{
    if ((b.NodeFlags & NodeFlagNoWinningPromotion) || b.PliesLeft == b.RootPliesLeft || !b.Parent || !b.Parent->Parent) return;
    const TChessboard& parent = *b.Parent;
    const TChessboard& grand = *parent.Parent;
    // En-passant captures count: the pawn taken stands beside the empty destination.
    const u8 blackTook = FigureTakenBy(parent, b.LastMove);
    const u8 whiteTook = FigureTakenBy(grand, parent.LastMove);
    const bool blackCaptured = IsWhiteFigure(blackTook), whiteCaptured = IsBlackFigure(whiteTook);
    if (!blackCaptured && !whiteCaptured) return;
    const int others = Men(b);
    if (others > 5) {
        const u8 taken = blackCaptured && blackTook != WPAWN ? blackTook : whiteTook;
        if (taken == EMPTY || FigureType(taken) == FT_PAWN) return;
        if (others + 2 > 12) return;
        if (others + 2 > 7 && (WhiteOfficers(b) > 2 || BlackOfficers(b) > 2 || b.WhiteQueens + b.BlackQueens + b.WhiteRooks + b.BlackRooks != 0))
            return;
    }
    if (!BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank)) return;
    if (!HasWhiteWinningPromotion(b, false)) b.NodeFlags |= NodeFlagNoWinningPromotion;
}

void AnalyseWhiteNode(TChessboard& b, TNodeAnalysis& out)
{
    out = TNodeAnalysis{};
    if (!b.PlyStack) return;
    if (b.Heur & SH_KEYWHITEFIGURE) {
        out.KeyFigureField = FindPinByKeyWhiteFigure(b).Square;
        if (out.KeyFigureField < 64)
            out.KeyFigureAttacked = b.IsFieldAttackedByBlack(SquareFile(out.KeyFigureField), SquareRank(out.KeyFigureField));
    }
    out.SafeMode = b.Problem ? b.Problem->SafeMode.load() : 0;
    out.MoveNumber = (i16)((b.RootPliesLeft - b.PliesLeft) / 2 + 1);
    KingWalkData(b, out);
    out.WhitePieces = WhiteOfficers(b);
    out.BlackPieces = BlackOfficers(b);
    out.WhiteQueens = b.WhiteQueens;
    if (b.WhiteKingChecker >= 0 && b.WhiteQueens && (b.NodeFlags & NodeFlagNoWinningPromotion) && (b.NodeFlags & NodeFlagPromotionTest)) {
        u8 onlyByChecker = 0;
        if (IsWhiteQueenEndangered(b, onlyByChecker)) --out.WhiteQueens;
    }
    // Dynamic arming belongs to heuristic passes: it switches heuristics on for the subtree.
    if (b.Heur != 0) DynamicUnblockArming(b, out);
    LoneQueenMode(b, out);
    const u8 race = ClassifyBlackKingAndPawnPlay(b);
    out.PawnRace = race == 255 ? 0 : race;
    out.QueenFileBishop = QueenFileBishopPattern(b) && AreBlackPawnMovesHarmless(b);
    out.OneFigureCapture = b.IsWhiteToMove() && CanWhiteWinLastBlackFigure(b);
    out.RookAndPawn = race == 255 && IsFirstRankRookAgainstSplitPawns(b);
}
