/*
 * Turns a threat level and a heuristics group into White's candidate list, or into a quick answer
 * whether there is any candidate at all. The full lists come from BuildCandidates in its non-root
 * form; the reply-filter form walks the steps itself, so that it can return early and use
 * first-found appenders. Levels are template arguments, and the two Select functions lead from a
 * run-time level to the matching instance. A step added or moved in BuildCandidates has to be
 * matched in the reply-filter form, or the two can disagree on whether White has a candidate.
 */
#include "search/probes/FFMCandidateGenerators.h"

#include "search/probes/FFMCandidateSteps.h"

using namespace ffm_candidates;

template <int Level, bool bVerifyHeuristics>
u8 GenerateFFMCandidates(TChessboard& board, TMove* list, bool threatFlag)
{
    // At level 0 BuildCandidates runs the legal checks and the queen-capture step, neither of
    // which depends on the group, so the one instance with false is enough.
    static_assert(Level >= 0 && Level <= 9 && (Level != 0 || !bVerifyHeuristics));
    // The last template argument leaves out the two root steps, so the null kept move is never
    // looked at.
    return BuildCandidates<Level, bVerifyHeuristics, false>(board, list, threatFlag, nullptr);
}

// The header only declares the templates; an instance used by another source file has to be
// instantiated here or the program does not link.
template u8 GenerateFFMCandidates<0, false>(TChessboard&, TMove*, bool);
#define KV_FFM_GENERATORS(level)                                             \
    template u8 GenerateFFMCandidates<level, true>(TChessboard&, TMove*, bool); \
    template u8 GenerateFFMCandidates<level, false>(TChessboard&, TMove*, bool);
KV_FFM_GENERATORS(1)
KV_FFM_GENERATORS(2)
KV_FFM_GENERATORS(3)
KV_FFM_GENERATORS(4)
KV_FFM_GENERATORS(5)
KV_FFM_GENERATORS(6)
KV_FFM_GENERATORS(7)
KV_FFM_GENERATORS(8)
KV_FFM_GENERATORS(9)
#undef KV_FFM_GENERATORS

template <bool V>
u8 SelectFFMCandidateGenerator(TChessboard& board, u8 level, TMove* list, bool threatFlag)
{
    switch (level) {
    // V is ignored on purpose: an instance <0, true> would fail the static assertion.
    case 0: return GenerateFFMCandidates<0, false>(board, list, threatFlag);
    case 1: return GenerateFFMCandidates<1, V>(board, list, threatFlag);
    case 2: return GenerateFFMCandidates<2, V>(board, list, threatFlag);
    case 3: return GenerateFFMCandidates<3, V>(board, list, threatFlag);
    case 4: return GenerateFFMCandidates<4, V>(board, list, threatFlag);
    case 5: return GenerateFFMCandidates<5, V>(board, list, threatFlag);
    case 6: return GenerateFFMCandidates<6, V>(board, list, threatFlag);
    case 7: return GenerateFFMCandidates<7, V>(board, list, threatFlag);
    case 8: return GenerateFFMCandidates<8, V>(board, list, threatFlag);
    case 9: case 10: case 11: case 12: return GenerateFFMCandidates<9, V>(board, list, threatFlag);
    default: return 0;
    }
}

template u8 SelectFFMCandidateGenerator<true>(TChessboard&, u8, TMove*, bool);
template u8 SelectFFMCandidateGenerator<false>(TChessboard&, u8, TMove*, bool);

namespace {

// The first-found threat appender of levels 3 to 9.
template <int Level, bool V>
u8 FirstFoundLevelThreat(TChessboard& b, TMove* list)
{
    // The branches mirror LevelThreatStep and must stay in step with it. Level 5 changes finder
    // with the distance from the root: with 23 plies left at the root, a node with 18 left (18 + 5
    // = 23) takes the level 6 finder, and a node with 17 left the level 5 finder.
    if constexpr (Level == 3) return V ? FindFirstMoveRestrictingBlack(b, 0, list) : FindFirstFFMExceptionCandidate(b, 0, list);
    else if constexpr (Level == 6) return FindFirstFFMThreatCandidate<V>(b, 0, list);
    else if constexpr (Level == 5)
        return IsNearRootOfLongProblem(b) ? FindFirstFFMThreatCandidate<V>(b, 0, list) : FindFirstFFMThreatCandidateForLevel<5, V>(b, 0, list);
    else return FindFirstFFMThreatCandidateForLevel<Level, V>(b, 0, list);
}

} // namespace

template <int Level, bool V>
u8 GenerateFFMCandidatesForReplyFilter(TChessboard& b, TMove* list, bool threatFlag)
{
    static_assert(Level >= 1 && Level <= 9);
    // Stays 0 through every early step that finds nothing, so the late steps also begin at the
    // start of the list.
    u8 count = 0;
    // Early steps: each starts from an empty list and ends the call when it finds anything.
    auto early = [&](u8 found) { count = found; return found != 0; };
    if constexpr (Level <= 2) {
        if (early(LegalWhiteChecks(b, list))) return count;
        if (early(FreeFieldStep(b, 0, list))) return count;
        if (early(CheckStep(b, 0, list))) return count;
        if (early(FindFirstSafeCaptureCandidate(b, 0, list))) return count;
        if constexpr (Level == 2)
            if (early(FindFirstPawnPushThreatCandidate(b, 0, list))) return count;
        if (early(FindFirstSafeBishopCandidate(b, 0, list))) return count;
        // RunsExceptionStep is asked first and spares the appender: it is false at once when White
        // is not in check.
        if (RunsExceptionStep(b) && early(AppendFFMExceptionCandidates(b, 0, list))) return count;
        // Late steps add up.
        if (threatFlag) count = FindFirstFFMThreatCandidate<V>(b, count, list);
        // The step still drops a found capture that takes neither a black queen nor the checker.
        // It closes up from index count on, so a threat move found just before stays in place.
        count = QueenCaptureStep(b, count, list, FindFirstBlackQueenCaptureCandidate);
        return SeventhRankStep(b, count, list);
    } else {
        if (early(FreeFieldStep(b, 0, list))) return count;
        if (early(CheckStep(b, 0, list))) return count;
        if (early(FirstFoundLevelThreat<Level, V>(b, list))) return count;
        if (early(AppendWhiteBatterySliderMoves(b, 0, list))) return count;
        if (early(AppendCapturesOfLoneBlackQueenForReplyFilter(b, 0, list))) return count;
        // A board without a parent and grandparent has no previous White move to look at, and the
        // step is skipped.
        if (PreviousMoveTookQueen(b) && early(AppendPawnAdvancesAfterQueenCapture<Level>(b, 0, list))) return count;
        count = QueenCaptureStep(b, count, list, FindFirstBlackQueenCaptureCandidate);
        // Levels 3 and 4 never take this step, whatever FFMAddCaptures says; BuildCandidates has
        // the same bound.
        if constexpr (Level >= 5)
            if (AddsCapturesNearBlackKing(b)) count = Append(AppendCapturesNearBlackKingForReplyFilter, b, count, list);
        return SeventhRankStep(b, count, list);
    }
}

#define KV_FFM_REPLY_FILTER_GENERATORS(level)                                              \
    template u8 GenerateFFMCandidatesForReplyFilter<level, true>(TChessboard&, TMove*, bool); \
    template u8 GenerateFFMCandidatesForReplyFilter<level, false>(TChessboard&, TMove*, bool);
KV_FFM_REPLY_FILTER_GENERATORS(1)
KV_FFM_REPLY_FILTER_GENERATORS(2)
KV_FFM_REPLY_FILTER_GENERATORS(3)
KV_FFM_REPLY_FILTER_GENERATORS(4)
KV_FFM_REPLY_FILTER_GENERATORS(5)
KV_FFM_REPLY_FILTER_GENERATORS(6)
KV_FFM_REPLY_FILTER_GENERATORS(7)
KV_FFM_REPLY_FILTER_GENERATORS(8)
KV_FFM_REPLY_FILTER_GENERATORS(9)
#undef KV_FFM_REPLY_FILTER_GENERATORS

namespace {

// Level 0 has no case because the generator's assertion starts at 1; DispatchFFMCandidateGenerator
// answers level 0 before it comes here. Levels 10 to 12 give 0, whereas
// SelectFFMCandidateGenerator maps them to level 9.
template <bool V>
u8 ReplyFilterGeneratorOfGroup(TChessboard& b, u8 level, TMove* list, bool threatFlag)
{
    switch (level) {
    case 1: return GenerateFFMCandidatesForReplyFilter<1, V>(b, list, threatFlag);
    case 2: return GenerateFFMCandidatesForReplyFilter<2, V>(b, list, threatFlag);
    case 3: return GenerateFFMCandidatesForReplyFilter<3, V>(b, list, threatFlag);
    case 4: return GenerateFFMCandidatesForReplyFilter<4, V>(b, list, threatFlag);
    case 5: return GenerateFFMCandidatesForReplyFilter<5, V>(b, list, threatFlag);
    case 6: return GenerateFFMCandidatesForReplyFilter<6, V>(b, list, threatFlag);
    case 7: return GenerateFFMCandidatesForReplyFilter<7, V>(b, list, threatFlag);
    case 8: return GenerateFFMCandidatesForReplyFilter<8, V>(b, list, threatFlag);
    case 9: return GenerateFFMCandidatesForReplyFilter<9, V>(b, list, threatFlag);
    default: return 0;
    }
}

} // namespace

// The group is settled once here, and the generators below it carry it as a template argument.
u8 SelectFFMReplyFilterGenerator(TChessboard& board, u8 level, bool bVerifyHeuristics, TMove* list, bool threatFlag)
{
    return bVerifyHeuristics ? ReplyFilterGeneratorOfGroup<true>(board, level, list, threatFlag)
                             : ReplyFilterGeneratorOfGroup<false>(board, level, list, threatFlag);
}
