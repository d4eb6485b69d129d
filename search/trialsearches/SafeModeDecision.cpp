#include "search/trialsearches/SafeModeDecision.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/ChessCoreHooks.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/seasnake/CandidateFieldSet.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/figuretraps/FigureTrapAnalysis.h"
#include "search/figuretraps/FigureTrapTests.h"
#include "search/shortsearches/SafeModeLookAheads.h"
#include "search/boardtests/UnblockList.h"
#include "search/trialsearches/UnblockTrials.h"
#include "search/quickmates/FiguresWithSafeMoves.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/kingwalks/WhiteKingWalks.h"

namespace {

// 3 per knight and bishop, 5 per rook, 9 per queen, 1 per pawn, each product taken modulo 256.
int MaterialSum(u8 queens, u8 rooks, u8 bishops, u8 knights, u8 pawns)
{
    return (u8)(9 * queens) + (u8)(5 * rooks) + (u8)(3 * bishops) + (u8)(3 * knights) + pawns;
}

int FreeFieldsKingLifted(const TChessboard& b)
{
    TChessboard lifted = b;
    lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
    return CountBlackKingFreeFields(lifted);
}

bool HasFlight(const TChessboard& b) { return BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank); }

template <int N>
bool ListHoldsCode(const TChessboard& b, const TFieldList<N>& list, u8 code)
{
    for (int i = 0; i < list.Count; ++i)
        if (b.Fields[list.Fields[i]] == code) return true;
    return false;
}

template <int N>
void Drop(TFieldList<N>& list, u8 field)
{
    for (int i = 0; i < list.Count; ++i)
        if (list.Fields[i] == field) {
            for (int j = i + 1; j < list.Count; ++j) list.Fields[j - 1] = list.Fields[j];
            --list.Count;
            return;
        }
}

bool OnBorder(int sq) { return sq < 9 || sq > 54 || SquareFile(sq) == 0 || SquareFile(sq) == 7; }

// The black pawn test: a free black pawn (front field empty, no white figure on its capture fields) with
// two or more black pawns above it on its file before any white pawn keeps quick mode.
bool HasFreePawnWithTwoBehind(const TChessboard& b)
{
    for (int c = 0; c < 8; ++c)
        for (int r = 1; r <= 6; ++r) {
            if (b.Fields[MakeSquare(c, r)] != BPAWN || b.Fields[MakeSquare(c, r - 1)] != EMPTY) continue;
            if ((c > 0 && IsWhiteFigure(b.Fields[MakeSquare(c - 1, r - 1)])) || (c < 7 && IsWhiteFigure(b.Fields[MakeSquare(c + 1, r - 1)])))
                continue;
            int behind = 0;
            for (int y = r + 1; y <= 6; ++y) {
                const u8 code = b.Fields[MakeSquare(c, y)];
                if (code == WPAWN) break;
                if (code == BPAWN) ++behind;
            }
            if (behind >= 2) return true;
        }
    return false;
}

// Step 9.1: M joins the unblock list; when the trial keeps it, the edge heuristics become the strict edge.
void ListFigureForUnblock(TChessboard& b, u8 m, TTrialSearchCache* cache)
{
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    if (d.UnblockCount >= UnblockListCapacity || m == b.BlackKingSquare() || FindDontLetFigureUnblockField(b, m) >= 0) return;
    const bool pawn = b.Fields[m] == BPAWN;
    if (pawn && !d.bUnblockListHasPawns && b.PliesLeft != b.RootPliesLeft) return;
    const u8 index = d.UnblockCount;
    b.DontLetFigureUnblock[index] = m;
    d.UnblockCurrentFields[index] = m;
    d.UnblockRootFields[index] = TraceFieldBackToRoot(b, m);
    d.UnblockCount = (u8)(index + 1);
    if (pawn) d.bUnblockListHasPawns = 1;
    b.HeurParams = ComputeHeurParams(b);
    if (TrimDontLetFigureUnblockList(b, (i8)index, cache) != 0) return;
    b.Heur = (b.Heur & ~(u32)(SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED)) | SH_KEEPKINGONTHEEDGE;
    d.KeepKingOnTheEdgeStrict = 1;
    d.bKeepKingAllowExceptions = 1;
    b.HeurParams = ComputeHeurParams(b);
}

enum class TVerdict { Safe, Quick, Next };

// Steps 6 to 11 (White not in check).
TVerdict DecideWithUnitLists(TChessboard& b, TTrialSearchCache* cache)
{
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    TFieldList<23> lb;
    TFieldList<64> lw;
    const u8 nB = CollectBlackFiguresWithSafeMove(b, &lb);
    u8 nW = CollectWhiteFiguresWithSafeMove(b, &lw);
    const u8 m = lb.Count ? lb.Fields[0] : NoSquare;
    const bool dlfu = (b.Heur & SH_DONTLETFIGUREUNBLOCK) != 0;
    const bool mListed = m != NoSquare && FindDontLetFigureUnblockField(b, m) >= 0;

    // 6: one black unit moves, and it is a figure that White's king and figures could trap.
    if (nB == 1 && nW > 0 && lw.Contains(b.WhiteKingSquare()) && m != b.BlackKingSquare() && b.Fields[m] != BPAWN &&
        !ListHoldsCode(b, lw, WPAWN)) {
        TChessboard analysed = b;
        bool kingMoved = false;
        if (b.IsWhiteToMove() && KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) <= 2) {
            const u8 j = FindSafeJunctionFieldForWhiteKing(b);
            if (j != NoSquare && analysed.Fields[j] == EMPTY) {
                analysed.Fields[j] = WKING;
                analysed.Fields[analysed.WhiteKingSquare()] = EMPTY;
                analysed.WhiteKingFile = (i8)SquareFile(j);
                analysed.WhiteKingRank = (i8)SquareRank(j);
                kingMoved = true;
            }
        }
        TSeaSnakeRecord record = EmptySeaSnakeRecord();
        TFigureTrapLists lists;
        if (!(kingMoved && IsFieldAttackedByWhite(analysed, b.BlackKingFile, b.BlackKingRank)))
            FillFigureTrapAnalysisRecord(analysed, record, 9, lists);
        // The trap field's checks and the candidate analysis come after the fill whether it ran or not: a
        // record left empty is analysed as it stands.
        if (record.PendulumField2 != NoSquare) {
            record.PendulumFigure = b.Fields[record.PendulumField2];
            const bool secondWhite = record.PendulumField1 != NoSquare && IsWhiteFigure(b.Fields[record.PendulumField1]);
            if (secondWhite || IsBlackStalematedWithoutFigure(b, record.PendulumField2)) record.PendulumField2 = record.PendulumField1 = NoSquare;
        }
        TCandidateFieldSet set;
        set.Guards = &lists.C;
        set.PawnGuards = &lists.F;
        CollectHeldFigureTargets(b, record, set.Targets);
        if (AnalyseCandidateFieldSet(b, record, set)) return TVerdict::Safe;
    }
    // 7
    if (nB == 1 && dlfu && mListed && ListHoldsCode(b, lw, WPAWN)) return TVerdict::Quick;
    // 8
    if ((b.Heur & SH_KEYWHITEFIGURE) && lw.Contains(d.KeyWhiteFigureField)) {
        Drop(lw, d.KeyWhiteFigureField);
        --nW;
    }
    // 9
    const int wm = MaterialSum(b.WhiteQueens, b.WhiteRooks, b.WhiteBishops, b.WhiteKnights, b.WhitePawns);
    const int bm = MaterialSum(b.BlackQueens, b.BlackRooks, b.BlackBishops, b.BlackKnights, b.BlackPawns);
    bool skipTen = false;
    if (wm < bm) {
        if (nB == 1 && dlfu && d.UnblockCount < UnblockListCapacity && GetMinBlackSafeFiguresAfterWhiteMove(b) == 0) {
            ListFigureForUnblock(b, m, cache);
        } else if (!dlfu && bm >= 4 * wm && nB >= 6) {
            if (WhiteOfficers(b) == 1) return TVerdict::Safe;
            skipTen = true;
        }
    }
    // 10
    if (!skipTen && nB < 2 && nW < 3) {
        if (nB == 1 && dlfu && FindDontLetFigureUnblockField(b, m) >= 0) {
            if (nW < 2) return TVerdict::Safe;
            if (nW == 2)
                for (int i = 0; i < lw.Count; ++i) {
                    const u8 t = FigureType(b.Fields[lw.Fields[i]]);
                    if ((t == FT_BISHOP || t == FT_ROOK || t == FT_QUEEN) && FindBlackFigurePinnedByWhiteSlider(b, lw.Fields[i]) != 0)
                        return TVerdict::Safe;
                }
        }
        if (!ListHoldsCode(b, lw, WQUEEN) && !ListHoldsCode(b, lw, WROOK)) {
            if (lw.Count == 0 || !lw.Contains(b.WhiteKingSquare())) return TVerdict::Safe;
            if (lw.Count > 1 && KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) == 2 && !HasFlight(b)) return TVerdict::Safe;
            int box = 0;
            for (int x = std::max(0, b.BlackKingFile - 1); x <= std::min(7, b.BlackKingFile + 1); ++x)
                for (int y = std::max(0, b.BlackKingRank - 1); y <= std::min(7, b.BlackKingRank + 1); ++y)
                    if (IsWhiteFigure(b.Fields[MakeSquare(x, y)])) ++box;
            if (CountBlackFiguresAroundBlackKing(b) + box > 5 && b.BlackBishops == 1 && BlackOfficers(b) == 1 && b.WhiteKnights == 1 &&
                WhiteOfficers(b) == 1)
                return TVerdict::Safe;
        }
        if (lw.Count == 1 && lw.Fields[0] == b.WhiteKingSquare() && lb.Count == 1 && lb.Fields[0] == b.BlackKingSquare() &&
            FreeFieldsKingLifted(b) == 1 && WhiteOfficers(b) > 2 && BlackOfficers(b) > 2)
            return TVerdict::Safe;
    }
    // 11 (the first rule weighs the material sums the heuristic choice stored for this position)
    if ((b.PositionFlags & PF_BLACK_KING_EDGE_MASK) == 0 && b.WhiteKnights + b.WhiteBishops <= 2 && b.WhiteQueens + b.WhiteRooks == 0 &&
        d.ChoiceWhiteMaterial < d.ChoiceBlackMaterial &&
        !HasFlight(b) && CountWhiteFiguresGuardingBlackKingZone(b) != 0)
        return TVerdict::Safe;
    if (nB == 1 && m == b.BlackKingSquare() && WhiteOfficers(b) < 3) {
        if (CollectBlackFiguresWithSafeMoveNoExchange(b, nullptr) == 1 && CollectBlackFiguresWithMoveOrPawnCapture(b, nullptr) > 1 && FreeFieldsKingLifted(b) == 1 &&
            !CoreHook::DetectSingleQueenMate(b))
            return TVerdict::Safe;
    }
    if (d.UnblockCount >= 7 && d.UnblockCandidateCount >= 7 && b.WhiteQueens + b.WhiteRooks >= 2) return TVerdict::Safe;
    // The look-ahead plays White's moves: on a board with Black to move it would play them out of turn and
    // answer for a position that does not stand there.
    if (HasFlight(b) && b.IsWhiteToMove() && HasWhiteMateInTwoIgnoringChecks(b)) return TVerdict::Safe;
    return TVerdict::Next;
}

// Step 12: the key white figure is all that holds Black.
bool KeyFigureRuleAsksSafe(TChessboard& b)
{
    if (!(b.Heur & SH_KEYWHITEFIGURE)) return false;
    const bool whiteInCheck = b.WhiteKingChecker >= 0;
    if (CountBlackFiguresWithMoveOrPawnCapture(b) != (whiteInCheck ? 2 : 1)) return false;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    TFieldList<64> l;
    // White's units with a safe move, the king's moves looked at first: of the safe-move lists of White's
    // figures, the one that takes the king's moves first is the list for White in check (the rule runs with
    // White in check as well), and it lists the figures without the pawns.
    CollectWhiteNonPawnFiguresWithSafeMoveEvadingCheck(b, &l);
    Drop(l, d.KeyWhiteFigureField);
    if (l.Count < 2) return true;
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE) || (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) != 0) return false;
    const int key = d.KeyWhiteFigureField, blocked = d.KeyBlockedFigureField;
    if (key > 63 || blocked > 63 || b.Fields[key] != WROOK || !OnBorder(key) || !OnBorder(blocked)) return false;
    const bool onLine = SquareFile(key) == SquareFile(blocked) ? b.BlackKingFile == SquareFile(key) : b.BlackKingRank == SquareRank(key);
    if (!onLine) return false;
    TFieldList<23> e;
    CollectKingNeighbourFieldsOnSecondLine(b.BlackKingSquare(), e);
    int idle = 0;
    for (int i = 0; i < l.Count; ++i) {
        const int f = l.Fields[i];
        bool reaches = false;
        for (int j = 0; j < e.Count && !reaches; ++j)
            reaches = e.Fields[j] != f && CanFigureReachField(b, e.Fields[j], f);
        if (!reaches) ++idle;
    }
    return idle < 2;
}

} // namespace

bool DecideSafeMode(TChessboard& b, u8 pawnOnly, TTrialSearchCache* cache)
{
    TProblemContext* problem = b.Problem;
    if (!problem || !b.PlyStack || problem->SafeMode.load() || b.PliesLeft < 13) return false;
    // The solve goes on in safe mode from here; the choice has the results stored under its heuristics
    // before dropped after the call.
    auto safe = [problem] {
        problem->SafeMode.store(1);
        return true;
    };
    if ((b.Heur & SH_SEASNAKE) || pawnOnly) {
        if (b.PlyStack->SearchState.Data.SeaSnakeFreeFigureCount != 0) return false;
        return HasFreePawnWithTwoBehind(b) ? false : safe();
    }
    if (b.WhitePawns == 1 && WhiteOfficers(b) == 0) return false;
    if ((b.Heur & SH_SWEEPINGWHITEROOK) || (b.BlackPawns == 0 && BlackOfficers(b) == 1)) return safe();
    if (b.WhiteKingChecker < 0) {
        const TVerdict v = DecideWithUnitLists(b, cache);
        if (v == TVerdict::Safe) return safe();
        if (v == TVerdict::Quick) return false;
    }
    return KeyFigureRuleAsksSafe(b) ? safe() : false;
}
