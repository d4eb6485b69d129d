// The forcing look-aheads: White plays attacking candidates of the FindForcedMate threat levels only,
// Black the replies the reply filter keeps, so a true answer is a forcing mate under the board's
// heuristics and a false one proves nothing. Every position goes into the ply stack's slots.
#include "search/quickmates/LookAheadSearches.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/FindForcedMateBoardHelpers.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/probes/FFMCandidateGenerators.h"
#include "search/boardmeasures/EngineSupport.h"
#include "search/boardtests/ForcedMateStepPredicates.h"
#include "search/probes/IterativeDeepening.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/searchstate/CandidateListAppend.h"
#include "search/boardfacts/ThreadNumbering.h"
#include "search/boardtests/UnblockList.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/searchstate/SearchRecursion.h"
#include "search/quickmates/SideMoveLists.h"

namespace {

enum class TLookAhead { Attacker, Threat };

TSearchStateData& StateOf(const TChessboard& b) { return b.PlyStack->SearchState.Data; }

bool Search(TChessboard& board, u16 moves, TLookAhead kind);

// A mate the look-ahead found holds under the board's heuristics (White played only candidates, Black only
// the replies the filter kept): it goes into their sub-register, never as a fact of the position, and not
// at all without heuristics or when the thread is being called back.
// The gates, in order: without a temporary register there is nowhere to keep it. With Heur 0 the entry's key
// would be the plain one, which the search reads as a proved fact of the position, while the look-ahead
// left Black's filtered replies untried: an unproved mate would then read as proved. Fewer than 3 plies, a
// search root too short for the register, a one-colour mode and a board whose register key is not exact
// (IsRegisterApplicable) are the register's own limits for every short search. A thread called back, a stop
// level above 1 or a raised cancel count mean the look-ahead may have been cut short, and a cut search never
// reads as a mate. The register store of a found mate does not ask the register-store veto: the mate is a
// mate under the heuristics it is kept under, whatever the line's own results (RememberLookAheadMate does).
bool MayKeepLookAheadMate(const TChessboard& b)
{
    if (!TemporaryRegisterOf(b) || b.Heur == 0 || b.PliesLeft < 3 || !IsRegisterApplicable(b)) return false;
    const TSearchStateData& s = StateOf(b);
    return !IsThreadCalledBack(b) && LoadStopLevel(s) <= 1 && LoadCancelCount(s) == 0;
}

// A mate accepted within the additional-moves allowance took up to two plies more per allowed move than
// the depth searched: kept with the bare depth it would claim a mate shorter than the one found.
u16 LookAheadMateDepth(const TChessboard& b, u16 depth)
{
    const TSearchStateData& s = StateOf(b);
    return s.AdditionalMovesUsed && s.AdditionalMovesAllowance > 0 ? (u16)(depth + 2 * s.AdditionalMovesAllowance) : depth;
}

void StoreLookAheadMate(const TChessboard& b, u16 depth)
{
    if (!MayKeepLookAheadMate(b)) return;
    TemporaryRegisterOf(b)->AddWithFlag(LookAheadMateDepth(b, depth), b, b.Heur, b.HeurParams, 0);
}

// Short cases: the mate in one, and at three plies the depth-clamped mate in two.
bool ShortCase(TChessboard& b, int p)
{
    if (b.HasWhiteMateInOne()) return true;
    return p == 3 && HasWhiteMateInTwoClamped(b);
}

// The quick deepening check with SH_FINDFORCEDMATE off; d receives its depth.
bool QuickMateCheck(TChessboard& b, int plies, int limit, int& d)
{
    const u32 heur = b.Heur, params = b.HeurParams;
    b.Heur &= ~(u32)SH_FINDFORCEDMATE;
    if (StateOf(b).CustomThreatLevel) b.Heur &= ~(u32)SH_ASSERTBLACKKINGSURROUNDED;
    b.HeurParams = ComputeHeurParams(b);
    bool mate;
    if (limit <= 15) {
        d = std::min({plies, limit - 2, 11});
        mate = DispatchSearchVariant(b, (i16)d);
    } else if (plies == 11) {
        d = 11;
        mate = DeepeningSearch<11>(b);
    } else {
        d = std::min(7, plies);
        mate = DeepeningSearch<7>(b);
    }
    b.Heur = heur;
    b.HeurParams = params;
    return mate;
}

// A skip aimed at a deeper level is withdrawn after each recursive call.
void WithdrawDeeperSkip(const TChessboard& b)
{
    TSolveState& st = b.Problem->SolveState;
    if (st.GetState() != SS_SKIPMOVE) return;
    // One request read in one go, and put back only while it is still that one: a newer skip for another
    // thread or depth stays for the node it names.
    const TSolveState::TRequestView seen = st.ReadRequest();
    if (seen.State != SS_SKIPMOVE) return;
    const u16 target = seen.Target;
    const bool ours = target == SS_ALL_THREADS || target == ContextNumberOf(StateOf(b)) || IsChildThreadIndex(b, target);
    if (ours && seen.SkipDepth < b.PliesLeft) st.RestoreAfterSkipIfStill(seen);
}

// After a failed look-ahead below a candidate that won material: White's technical win is tried with the
// core search on G (White to move). True when it mates.
bool TechnicalWinAfterReply(const TChessboard& board, const TChessboard& child, TChessboard& g, const TMove& candidate)
{
    if (g.PliesLeft < 2) return false;
    const bool queenTaken = board.Fields[candidate.To] == BQUEEN && g.BlackQueens == 0;
    if (!queenTaken && !DidCaptureLeaveBlackFiguresTrapped(child)) return false;
    if (g.WhiteQueens + g.WhiteRooks == 0) return false;
    const int near = KingDistance(g.WhiteKingFile, g.WhiteKingRank, g.BlackKingFile, g.BlackKingRank) < 4 ? 1 : 0;
    if (g.WhiteQueens + g.WhiteRooks + g.WhiteBishops + g.WhiteKnights + near < 3) return false;
    const int officers = BlackOfficers(g);
    if (officers > 1 || (officers == 1 && HasAnyBlackFigureMove(g))) return false;

    g.Heur &= ~(u32)SH_FINDFORCEDMATE;
    if (g.WhiteQueens + g.WhiteRooks >= 2 && board.PliesLeft > 13) g.Heur |= SH_SKIPWORSTWHITEMOVES;
    g.HeurParams = ComputeHeurParams(g);
    if (SearchRecursion::FindMate<SM_SOLVE, false>(g, true) == SR_MATE) return true;
    constexpr u32 EdgeBits = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    if (!(g.Heur & EdgeBits)) return false;
    g.Heur = (g.Heur & ~EdgeBits) | SH_SAVEQUEENROOK | SH_DONTLETPROMOTEDFIGUREMOVE;
    u8 added = 255;
    for (int sq = 0; sq < 64 && officers == 1 && added == 255; ++sq)
        if (IsBlackFigure(g.Fields[sq]) && g.Fields[sq] >= BBISHOP) {
            added = AddDontLetFigureUnblockField(g, (u8)sq);
            break;
        }
    g.HeurParams = ComputeHeurParams(g);
    const bool mate = SearchRecursion::FindMate<SM_SOLVE, false>(g, true) == SR_MATE;
    if (added < 8) {
        // The parameters pack the list: the trial's entry out, fresh ones.
        RemoveDontLetFigureUnblockField(g, added, nullptr);
        g.HeurParams = ComputeHeurParams(g);
    }
    return mate;
}

u8 GenerateCandidates(TChessboard& b, TLookAhead kind, bool lineRepeated, bool grandparentRepeated, bool knightCycle, TMove* list)
{
    switch (kind) {
    case TLookAhead::Attacker:
        if (lineRepeated) return SelectFFMCandidateGenerator<true>(b, 4, list, false);
        if (grandparentRepeated) return SelectFFMCandidateGenerator<true>(b, 3, list, false);
        return GenerateFFMCandidates<2, true>(b, list, knightCycle);
    default:
        if (lineRepeated) return SelectFFMCandidateGenerator<true>(b, 5, list, false);
        if (grandparentRepeated) return SelectFFMCandidateGenerator<true>(b, 4, list, false);
        return GenerateFFMCandidates<3, true>(b, list, false);
    }
}

bool Search(TChessboard& b, u16 moves, TLookAhead kind)
{
    if (!b.PlyStack || !b.Problem) return false;
    // No moves asked (a limit of -1 plies) is the short case too: the mate-in-one test.
    if (moves == 0) return ShortCase(b, -1);
    TSearchStateData& s = StateOf(b);
    const int plies = b.PliesLeft, limit = 2 * moves - 1;
    const int depth = std::min(plies, limit);
    if (plies < 4 || limit < 4) return ShortCase(b, depth);

    const int played = b.RootPliesLeft - plies;
    bool lineRepeated = false, grandparentRepeated = false;
    if (plies > 12) {
        lineRepeated = IsRepeatedOnPlyStack(b);
        if (!lineRepeated && played > 5 && b.Parent && b.Parent->Parent) grandparentRepeated = IsRepeatedOnPlyStack(*b.Parent->Parent);
    }

    if (plies % 32 == 11 && (plies == 11 || played > 10)) {
        if (const TProgressCallback callback = ProgressCallback.load()) {
            callback(&b, 0);
            s.LastProgressTick = GetTickCountMs();
        }
    }
    int d = 0;
    if (QuickMateCheck(b, plies, limit, d)) {
        StoreLookAheadMate(b, (u16)std::min(plies, d));
        return true;
    }

    const bool knightCycle = kind == TLookAhead::Attacker && IsKnightCheckCycle(b, 8);
    TMove list[CandidateListCapacity + 1];
    u8 count = GenerateCandidates(b, kind, lineRepeated, grandparentRepeated, knightCycle, list);
    if (depth > 12) {
        i32 proved = 0;
        count = SearchRecursion::PrepareWhiteMoveList(b, count, list, &proved, nullptr, false, nullptr);
        if (proved != 0) return true;
    }
    TPublishedMoveList published(s, (u16)plies);
    published.Publish(list, count);
    if (count == 0) return false;

    for (int i = 0; i < count; ++i) {
        if (WaitWhileThreadHeld(b) != PollGoOn) return false;
        // The poll of the stop, pause and skip states (and of the thread's own stop).
        const int poll = PollSolveStateBetweenMoves(b, true, true, list, count, i);
        if (poll != PollGoOn) return poll == SR_MATE;

        const TMove candidate = list[i];
        TChessboard& child = CopyIntoChildSlot(b);
        TMove made = candidate;
        if (!child.MakeWhiteMove(&made)) continue;
        s.MoveIndex[plies] = s.ReplyIndex[plies] = (u8)i;
        if (RepeatsEarlierPosition(child)) continue;
        if (child.BlackKingChecker >= 0 && !child.CanBlackParryCheck()) {
            StoreLookAheadMate(b, (u16)depth);
            return true;
        }

        TMove replies[MaxMovesPerPosition];
        int replyCount = ListBlackMoves(child, replies);
        if (replyCount > 1 && plies > 3) {
            replyCount = SearchRecursion::FilterAndOrderDefenderReplies<0, true, false>(child, (u8)replyCount, replies);
            if (replyCount < 0) continue;
        }
        TPublishedMoveList publishedReplies(s, child.PliesLeft);
        publishedReplies.Publish(replies, replyCount);

        const u16 deeper = (u16)(moves - 1);
        bool failed = false, acceptedAtOnce = false;
        int playedReplies = 0;
        for (int j = 0; j < replyCount && !failed && !acceptedAtOnce; ++j) {
            TChessboard& g = CopyIntoChildSlot(child);
            TMove reply = replies[j];
            const i8 r = g.MakeBlackMove(&reply, false);
            if (r == 0) continue;
            if (r < 0) {
                failed = true;
                break;
            }
            ++playedReplies;
            s.MoveIndex[child.PliesLeft] = s.ReplyIndex[child.PliesLeft] = (u8)j;
            if (RepeatsEarlierPosition(g)) {
                failed = true;
                break;
            }
            bool mates = Search(g, deeper, kind);
            if (!mates && knightCycle) {
                const u8 level = s.FFMThreatLevel;
                s.FFMThreatLevel = 3;
                g.HeurParams = ComputeHeurParams(g);
                mates = LookAheadThreatSearch(g, deeper);
                s.FFMThreatLevel = level;
            }
            WithdrawDeeperSkip(b);
            if (mates) continue;
            if (TechnicalWinAfterReply(b, child, g, candidate)) acceptedAtOnce = true;
            else failed = true;
        }
        if (failed) continue;
        if (acceptedAtOnce || child.BlackKingChecker >= 0 || playedReplies > 0) {
            // A candidate taken on the strength of one reply is kept out of the register.
            if (!acceptedAtOnce) StoreLookAheadMate(b, (u16)depth);
            return true;
        }
    }
    return false;
}

} // namespace

bool LookAheadAttackerSearch(TChessboard& board, u16 moves) { return Search(board, moves, TLookAhead::Attacker); }

bool LookAheadThreatSearch(TChessboard& board, u16 moves) { return Search(board, moves, TLookAhead::Threat); }

// The remembered positions are entered into the temporary register later as positions White mates within
// their plies, the same claim a store into the register makes: so the look-ahead's mate is remembered only
// under the gates of that store, and with the depth the mate really needed. Remembering a mate found by a
// search that a stop cut short, or one found with Heur 0 against filtered replies, would enter an unproved
// mate as proved; remembering it with the bare ply limit would enter a longer mate as a shorter one.
void RememberLookAheadMate(const TChessboard& board, u16 plies)
{
    // The remembered positions follow the caller's store veto as well.
    if (!board.Problem || !MayKeepLookAheadMate(board) || StateOf(board).RegisterStoreVeto) return;
    RememberEvaluatedPosition(*board.Problem, board.Fields, LookAheadMateDepth(board, plies), board.Heur, board.HeurParams);
}
