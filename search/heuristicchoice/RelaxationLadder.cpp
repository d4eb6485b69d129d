// The relaxation ladder: after a pass without a mate, the special heuristics are weakened by one notch in a
// fixed order (a parameter made less strict, a bit dropped or replaced by a weaker one, or the FindForcedMate
// threat level raised), until nothing is left; the last pass then runs without any heuristic and is exact.
#include "search/heuristicchoice/RelaxationLadder.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "search/heuristicchoice/EdgeRelaxation.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/heuristicchoice/RelaxationLog.h"
#include "search/boardtests/RelaxationPositionTests.h"
#include "search/boardtests/SolveDriverServices.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/boardfacts/BlackKingSurroundings.h"
#include "search/forcedmaterequest/FindForcedMateRequest.h"
#include "search/boardfacts/KingZone.h"
#include "search/pawnraces/PawnStructurePredicates.h"
#include "search/probes/WhiteSafeChecks.h"
#include "search/boardtests/UnblockList.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

// The spin guard of the table of step times, shared by every solve thread of the process.
std::atomic<u16> RelaxClockGuard{0};

u8 WhiteOfficers(const TChessboard& b) { return (u8)(b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights); }
u16 WhiteMaterial(const TChessboard& b)
{
    return (u16)(9 * b.WhiteQueens + 5 * b.WhiteRooks + 3 * (b.WhiteBishops + b.WhiteKnights) + b.WhitePawns);
}
u16 BlackMaterial(const TChessboard& b)
{
    return (u16)(9 * b.BlackQueens + 5 * b.BlackRooks + 3 * (b.BlackBishops + b.BlackKnights) + b.BlackPawns);
}
bool IsBlackKingInCorner(const TChessboard& b)
{
    return (b.BlackKingFile == 0 || b.BlackKingFile == 7) && (b.BlackKingRank == 0 || b.BlackKingRank == 7);
}

i8 Recompute(TChessboard& b)
{
    b.HeurParams = ComputeHeurParams(b);
    return b.Heur != 0 ? 1 : 0;
}

i8 DropBit(TChessboard& b, u32 bit)
{
    b.Heur &= ~bit;
    return Recompute(b);
}

// Shortens the unblock list by its release squares; when nothing is left to shorten the heuristic goes.
i8 ReduceUnblockList(TChessboard& b, TSearchStateData& d)
{
    if (!ReleaseFiguresFromUnblockList(b)) {
        b.Heur &= ~(u32)SH_DONTLETFIGUREUNBLOCK;
        d.bDLFUDynamic = 0;
        d.bDLFUPending = 0;
        if (d.bMarkDLFUDrop) d.bDLFUDroppedMark = 1;
    }
    return Recompute(b);
}

// The FindForcedMate threat levels: raised within their allowance, once more when the steps so far went
// quickly, then the bit goes (a custom setting first runs the levels once more under the ordinary count).
i8 RelaxFindForcedMate(TChessboard& b, TSearchStateData& d, u8 n)
{
    // F1: the preliminary pass is over.
    if (d.PreliminaryPass) {
        d.PreliminaryPass = 0;
        b.Heur = d.HeurBeforePreliminaryPass;
        return Recompute(b);
    }
    u8& level = d.FFMThreatLevel;
    const int limit = d.CustomThreatLevel ? d.FFMCustomRelaxationSteps : d.FFMRelaxationCount;
    // F2: the next level within the allowance.
    if ((int)level - (int)d.FFMInitialLevel < limit) {
        ++level;
        if (level == 4 && IsLoneQueenAgainstBlockedFigures(b)) level = 5;
        return Recompute(b);
    }
    // F3
    if (level == 5 && b.WhiteQueens == 0 && (((b.NodeFlags & NF_EARLY_SPLIT) && b.BlackQueens) || b.RootPliesLeft <= 21)) {
        level = 6;
        return Recompute(b);
    }
    // F4: a verification once, from the position's own FindForcedMate request.
    if ((i8)d.VerifyHeuristics > 0) {
        const u8 free = (u8)FreeFieldsOfLiftedBlackKing(b);
        const u16 request = EvaluateFindForcedMateRequest(b, (i16)WhiteMaterial(b), (i16)BlackMaterial(b), free);
        if (request != 0) {
            InitFFMThreatLevel(b, request);
            return Recompute(b);
        }
    }
    // F5: positions in which another level would not pay.
    const u8 w = WhiteOfficers(b);
    bool skipTimeStep = w < 3 && !(w == 2 && b.WhiteQueens == 0);
    if (!skipTimeStep && IsBlackKingInCorner(b) && w >= 4 && TestWhiteRookAndQueenSquares(b) && CountWhiteFiguresNearBlackKing<4>(b) < 2)
        skipTimeStep = true;
    if (!skipTimeStep) {
        const u8 s = SumDontLetFigureUnblockValuesNearField(b, b.BlackKingSquare());
        if (s != 0 && (int)BlackMaterial(b) - (int)s < (int)WhiteMaterial(b)) skipTimeStep = true;
    }
    if (!skipTimeStep && b.WhiteQueens && w >= 3 && CanSomeWhiteQueenMoveSafely(b) && HasWhiteMoveWithMateThreat(b)) skipTimeStep = true;
    // F6: one more level when this step was first reached within the time limit of the main search.
    if (!skipTimeStep && b.Problem) {
        TProblemContext& p = *b.Problem;
        const u64 t = ReadRelaxStepTicks(p, n) - p.SolveStartTick;
        const std::string line = FormatTimeDependentRelaxationLine(t);
        if (!line.empty()) WriteProgramLogLine(line.c_str());
        if (t < RelaxTimeLimitMs && level < 6 && !(level == 2 && b.WhiteQueens)) {
            ++level;
            if (level == 3 || level == 5) ++level;
            return Recompute(b) != 0 ? (i8)-1 : (i8)0;
        }
    }
    // F7
    if (!d.CustomThreatLevel) return DropBit(b, SH_FINDFORCEDMATE);
    d.CustomThreatLevel = 0;
    level = d.FFMInitialLevel;
    return Recompute(b);
}

// The tail of the ladder: the unblock list, the extended edge, then the last bits.
i8 RelaxTail(TChessboard& b, TSearchStateData& d)
{
    bool listFirst = (b.Heur & SH_DONTLETFIGUREUNBLOCK) || d.bDLFUPending;
    if (listFirst && (b.Heur & SH_KEEPKINGWITHINEXTEDGE) && !HasBlackFigureLegalMove(b)) {
        // The black figures that guard the king's own field (those pinned to the king left out) are pawns only.
        u8 guards[24];
        const u8 count = b.ListBlackFiguresAttackingFieldExceptKing(b.BlackKingFile, b.BlackKingRank, guards);
        bool onlyPawns = true;
        for (int i = 0; i < count; ++i)
            if (b.Fields[guards[i] & 63] != BPAWN) onlyPawns = false;
        if (onlyPawns && !CanOfficerBackedBlackPawnMove(b)) listFirst = false;
    }
    if (listFirst) {
        if (DropMinorFiguresFromUnblockList(b)) return Recompute(b);
        b.Heur &= ~(u32)SH_DONTLETFIGUREUNBLOCK;
        d.bDLFUDynamic = 0;
        d.bDLFUPending = 0;
        return Recompute(b);
    }
    if (!(b.Heur & SH_KEEPKINGWITHINEXTEDGE)) {
        if (b.Heur & SH_DONTLETBLACKQUEENCHECKTWICE) b.Heur &= ~(u32)SH_DONTLETBLACKQUEENCHECKTWICE;
        else if (b.Heur & SH_SKIPWORSTWHITEMOVES) b.Heur &= ~(u32)SH_SKIPWORSTWHITEMOVES;
        else b.Heur = 0;
        return Recompute(b);
    }
    if (d.bExtEdgeStrict) {
        d.bExtEdgeStrict = 0;
        return Recompute(b);
    }
    b.Heur &= ~(u32)SH_KEEPKINGWITHINEXTEDGE;
    const int free = FreeFieldsOfLiftedBlackKing(b);
    if (free <= 1 || ClassifyQueenAgainstKingWithThreePawns(b) != 0) b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    return Recompute(b);
}

// Key white figure given up; with the strict edge rule and the unblock list both in force, the next pass runs
// once with the key figure in place of the list.
void DropKeyWhiteFigure(TChessboard& b, TSearchStateData& d)
{
    b.Heur &= ~(u32)SH_KEYWHITEFIGURE;
    b.HeurParams = ComputeHeurParams(b);
    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && d.KeepKingOnTheEdgeStrict && (b.Heur & SH_DONTLETFIGUREUNBLOCK)) d.bSwapDLFUForKeyFigure = 1;
}

i8 RelaxWithoutFindForcedMate(TChessboard& b, TSearchStateData& d, bool unblockJustRestored)
{
    const u32 h = b.Heur;
    if (h & SH_SWEEPINGWHITEROOK) return DropBit(b, SH_SWEEPINGWHITEROOK);
    if (h & SH_ZUGZWANG) return DropBit(b, SH_ZUGZWANG);
    if (h & SH_SEASNAKE) {
        // The trapped black figures' list is always empty (nothing fills it), so every drop of the sea snake
        // asks the next choice to drop the doubtful results of its setting and to skip the doubtful-position
        // analysis: results are only taken away, none is added.
        if (d.SeaSnakeTrappedFigureFields.Count == 0 && b.Problem) b.Problem->bRemoveDoubtfulPending = 1;
        return DropBit(b, SH_SEASNAKE);
    }
    if (h & SH_ONECOLORPLAYPOSSIBLE) {
        b.ModeFlags &= (u8)~MF_ONE_COLOUR_MODE_MASK;
        return DropBit(b, SH_ONECOLORPLAYPOSSIBLE);
    }
    if (h & SH_KEEPKINGNEARCORNER) return DropBit(b, SH_KEEPKINGNEARCORNER);
    i8 result = 0;
    if (RelaxEarlySurroundKeepKingOnTheEdge(b, result)) {
        Recompute(b);
        return result;
    }
    const bool unblockActive = (b.Heur & SH_DONTLETFIGUREUNBLOCK) || d.bDLFUPending;
    if (d.bDLFUReducible && unblockActive && d.FreeBlackOfficersAtRoot >= 3) return ReduceUnblockList(b, d);
    if (b.Heur & SH_DONTLEAVEMAINDIAGONAL) return DropBit(b, SH_DONTLEAVEMAINDIAGONAL);
    if ((b.Heur & SH_KEYWHITEFIGURE) && WhiteOfficers(b) >= 2 && IsBlackKingInCorner(b) && IsBlackKingSurroundedByOwnFigures(b)) {
        DropKeyWhiteFigure(b, d);
        return b.Heur != 0 ? 1 : 0;
    }
    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && d.KeepKingOnTheEdgeStrict && RelaxStrictKeepKingOnTheEdge(b, unblockJustRestored, result)) {
        Recompute(b);
        return result;
    }
    if (d.bDLFUReducible && ((b.Heur & SH_DONTLETFIGUREUNBLOCK) || d.bDLFUPending)) return ReduceUnblockList(b, d);
    if (b.Heur & SH_KEYWHITEFIGURE) {
        DropKeyWhiteFigure(b, d);
        return 1;
    }
    if (d.bMayDropBlackQueenCheckTwice && (b.Heur & SH_DONTLETBLACKQUEENCHECKTWICE)) return DropBit(b, SH_DONTLETBLACKQUEENCHECKTWICE);
    if (d.bMayDropPromotedQueenMove && (b.Heur & SH_DONTLETPROMOTEDQUEENMOVE)) return DropBit(b, SH_DONTLETPROMOTEDQUEENMOVE);
    if (d.UnblockCount > 0 && !d.bUnblockListPerBoard) {
        d.bUnblockListPerBoard = 1;
        Recompute(b);
        return 1;
    }
    if (b.Heur & SH_SINGLEQUEENMATE) return DropBit(b, SH_SINGLEQUEENMATE);
    if (b.Heur & SH_DONTLOSEANYFIGURES) {
        bool drop = !(b.NodeFlags & NF_BLACK_KING_ALONE);
        for (int s = 0; s < 64 && !drop; ++s)
            if (b.Fields[s] == WPAWN && IsWhitePawnUnstoppable(b, s)) drop = true;
        const bool keepForSurround = !drop && (b.Heur & SH_ASSERTBLACKKINGSURROUNDED) && b.WhiteQueens == 0 && b.WhiteRooks == 0 &&
                                     WhiteOfficers(b) < 4;
        if (!keepForSurround) return DropBit(b, SH_DONTLOSEANYFIGURES);
    }
    if (b.Heur & SH_ASSERTBLACKKINGSURROUNDED) {
        if (d.SurroundedKingStrict) d.SurroundedKingStrict = 0;
        else b.Heur &= ~(u32)SH_ASSERTBLACKKINGSURROUNDED;
        return Recompute(b);
    }
    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && ReplaceKeepKingOnTheEdge(b, result)) {
        Recompute(b);
        return result;
    }
    return RelaxTail(b, d);
}

i8 RelaxOneStep(TChessboard& b)
{
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    d.bDLFUDroppedMark = 0;
    if (!d.bRelaxationEnabled) return 0;
    if (!b.IsWhiteToMove()) {
        if (!b.Parent) return 0;
        // The position with White to move one ply earlier relaxes; this board takes its heuristics.
        const TChessboard own = b;
        const i8 result = TryRelaxSpecialHeuristics(*b.Parent);
        const u32 heur = b.Parent->Heur, heurParams = b.Parent->HeurParams;
        b = own;
        if (result != 0) {
            b.Heur = heur;
            b.HeurParams = heurParams;
        } else {
            b.Heur = 0;
        }
        Recompute(b);
        return result;
    }
    // Step numbers stop at the last one, which ends the ladder: no table of step times is overrun, and
    // the passes end even if some request kept the ladder from running out.
    if (d.RelaxationStep >= LastRelaxationStep) return 0;
    const u8 n = ++d.RelaxationStep;
    bool unblockJustRestored = false;
    if (d.bRestoreDLFU) {
        d.bRestoreDLFU = 0;
        b.Heur |= SH_DONTLETFIGUREUNBLOCK;
        unblockJustRestored = true;
    }
    if (d.bSwapDLFUForKeyFigure) {
        if (b.Heur & SH_DONTLETFIGUREUNBLOCK) {
            b.Heur = (b.Heur & ~(u32)SH_DONTLETFIGUREUNBLOCK) | SH_KEYWHITEFIGURE;
            Recompute(b);
            return 1;
        }
        b.Heur = (b.Heur | SH_DONTLETFIGUREUNBLOCK) & ~(u32)SH_KEYWHITEFIGURE;
        d.bSwapDLFUForKeyFigure = 0;
    }
    if (b.Heur & SH_FINDFORCEDMATE) return RelaxFindForcedMate(b, d, n);
    return RelaxWithoutFindForcedMate(b, d, unblockJustRestored);
}

}  // namespace

u64 ReadRelaxStepTicks(TProblemContext& p, u8 n)
{
    u64& slot = p.RelaxStepTicks[n];
    // Slots are written under the guard; one that is already newer than the reset is only read.
    u16 holders = RelaxClockGuard.fetch_add(1) + 1;
    for (u32 spins = 0; holders > 1;) {
        RelaxClockGuard.fetch_sub(1);
        if (++spins % 100 == 0) SleepMilliseconds(0);
        holders = RelaxClockGuard.fetch_add(1) + 1;
    }
    if (slot < p.RelaxClockResetTicks) slot = ReadSolveClock(p);
    const u64 t = slot;
    RelaxClockGuard.fetch_sub(1);
    return t;
}

std::string FormatTimeDependentRelaxationLine(u64 t)
{
    if (t < RelaxTimeReportFromMs || t > RelaxTimeReportToMs) return {};
    return "Time dependent relaxation near the limit: calcTime=" + std::to_string(t) + " msec.; limit=" +
           std::to_string(RelaxTimeLimitMs) + " msec. " +
           (t < RelaxTimeLimitMs ? "(additional relaxation accepted)" : "(additional relaxation refused)");
}

i8 TryRelaxSpecialHeuristics(TChessboard& board)
{
    // The guard stands before the BEFORE line: a line that fails (no memory for its description) leaves the
    // relaxation by an exception, and that way out writes its AFTER line too.
    const TRelaxationLogGuard after(board);
    LogTryRelaxSpecialHeuristics(board, true);
    i8 result = board.PlyStack ? RelaxOneStep(board) : (i8)0;
    // Nothing left to relax: the passes end, and the last one must run without any heuristic to be exact.
    if (result == 0) {
        board.Heur = 0;
        board.HeurParams = 0;
    }
    return result;
}

void FinishPassAndRelaxHeuristics(TChessboard& board, TRelaxationCounts& counts, bool stopWhenEdgeGone)
{
    counts = TRelaxationCounts{};
    if (!board.PlyStack) return;
    TPlyStack& stack = *board.PlyStack;
    TSearchState& state = stack.SearchState;
    TProblemContext* problem = board.Problem;

    // What the ladder may change and the run puts back: the board, the search state (its bytes, lists and
    // records), and the problem's clock slots and pending flag. The board tests the steps call build their
    // positions in the board's child slot and the slots below it, which no caller reads after the run.
    const TChessboard savedBoard = board;
    auto savedData = std::make_unique<unsigned char[]>(sizeof(TSearchStateData));
    std::memcpy(savedData.get(), static_cast<const void*>(&state.Data), sizeof(TSearchStateData));
    const std::vector<u32> savedList = state.List;
    const u8 savedFlag = state.Flag;
    const std::vector<std::array<u8, 25>> savedRecords = state.Records;
    u8 savedPending = 0;
    std::unique_ptr<u64[]> savedTicks;
    if (problem) {
        savedPending = problem->bRemoveDoubtfulPending;
        savedTicks = std::make_unique<u64[]>(TProblemContext::RelaxStepSlots);
        std::memcpy(savedTicks.get(), problem->RelaxStepTicks, sizeof problem->RelaxStepTicks);
    }

    ApplyInitialPassEdgeHeuristics(board);
    for (;;) {
        const i8 result = TryRelaxSpecialHeuristics(board);
        if (result == 0) break;
        ++counts.Steps;
        if (result < 0) ++counts.NegativeSteps;
        if (stopWhenEdgeGone && !(board.Heur & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED))) break;
    }

    board = savedBoard;
    // The stop level and the abandon counter belong to other threads meanwhile: they keep their values. Put
    // back from the copy, a stop or skip that another thread asked for during the run would be wiped out and
    // the search would go on past it (the stop rule: a stop lands within 100 ms).
    constexpr size_t atomicsBegin = offsetof(TSearchStateData, StopLevel);
    constexpr size_t atomicsEnd = offsetof(TSearchStateData, OwnStop);
    auto* data = reinterpret_cast<unsigned char*>(&state.Data);
    std::memcpy(data, savedData.get(), atomicsBegin);
    std::memcpy(data + atomicsEnd, savedData.get() + atomicsEnd, sizeof(TSearchStateData) - atomicsEnd);
    state.List = savedList;
    state.Flag = savedFlag;
    state.Records = savedRecords;
    if (problem) {
        problem->bRemoveDoubtfulPending = savedPending;
        std::memcpy(problem->RelaxStepTicks, savedTicks.get(), sizeof problem->RelaxStepTicks);
    }
}
