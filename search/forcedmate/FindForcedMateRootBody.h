// The body of the FindForcedMate pass root, one template for every threat level and heuristics group.
//
// A pass root answers for one first move, the ply stack's kept move: 1 when that move, played on the
// root board, forces mate under the rules of the pass (every legal Black reply refuted by the step of the
// pass's level, or in a narrow endgame by the ordinary mate search), 0 when it does not, when it is no
// candidate of the level, or when the answer cannot be trusted (a search a stop or a skip cut short, an
// allowance mate). A 0 never refutes the move: the drivers leave it open for the exact last pass. A mate
// proved while a stop holds is answered 1 and not recorded.
//
// The callees (candidate builder, reply filter, the steps, the ordinary mate search of the capture
// fallback, the knight-cycle test and the sleep) come from the policy `TCallees`, so that the body can be
// run on stubbed callees; FindForcedMateRoots.cpp binds the real ones, by the log value too.
//
// With `Log` the root writes the moves log: the kept move's line, each Black reply's line (the steps below
// write theirs), the mate line on the board after the kept move, and a doubtful line for the root when no
// candidate exists or the kept move is not proved. A stop, a skip or a withdrawn proof writes no line: the
// log never shows a result the pass did not reach.
#pragma once
#include <atomic>

#include "core/BoardQueries.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/FindForcedMateBoardHelpers.h"
#include "search/forcedmate/FindForcedMateRoots.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/MovesLog.h"
#include "search/nodes/FindMate.h"
#include "search/boardtests/ForcedMateStepPredicates.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/ThreadNumbering.h"
#include "search/boardtests/UnblockList.h"

// The depth the steps of a pass run with: a bound that limits nothing of its own.
constexpr u16 FFMStepDepth = 0x7FFE;
// The depth of the entry step that the roots of levels 7 to 9 run on their own board first.
constexpr u16 FFMPreCheckDepth = 0x7FFF;
// Room of the root's reply list: every pseudo-legal reply of a legal position with a wide margin.
constexpr int FFMRootReplyCapacity = ReplyListCapacity;

// Black's replies on `child` (Black to move): the check evasions when Black is in check, else the moves of
// every black figure by ascending square. -1 when they would not fit in `capacity` moves: the list is then
// not to be searched at all, as a shortened list would leave replies unrefuted.
int CollectFFMRootReplies(const TChessboard& child, TMove* out, int capacity);

// The depth in plies with which a proved root position enters the register: the root's plies, plus the
// plies of the additional moves when a node of the root's search accepted a mate within the deepening
// allowance (FFMAdditionalMovesPlies): such a mate may be that much longer than the root's plies.
u16 FindForcedMateRegisterDepth(u16 rootPlies, u16 additionalPlies);

// The root board's line calls for the heuristics-fallback pre-check of levels 7 to 9: White's last move
// took a black queen that was no promoted pawn (origin asked more than 2 plies below the search root). The
// pre-check runs when, besides, the fallback is switched on.
bool IsFFMHeuristicsFallbackDue(const TChessboard& root);

// The capture fallback's conditions on the reply board (White's kept move on `child`, `root` before it).
bool IsFFMCaptureFallbackDue(const TChessboard& root, const TChessboard& child, const TChessboard& reply);

// How the root answers the solve state before it searches the kept move.
enum class TFFMRootPoll { Search, Leave };

namespace ffm_root {

inline bool IsAddressed(const TSolveState& st, u16 context)
{
    const u16 target = st.GetTarget();
    return target == SS_ALL_THREADS || target == context;
}

// The poll before the kept move at `index` of the root's list, repeated until it goes on or leaves: with
// the state run (or aimed at another thread) and the stop level 0 the root goes on; a stop for this thread
// or for all leaves, and so does a stop level of 2 or more; a skip is served (below) and the root goes on
// with the move; anything else (a pause for this thread or all, a hold by the stop level) sleeps 10 ms and
// polls again. Serving a skip: when the root lies below the skip depth the root leaves with 0; otherwise,
// with a skip mode not 0 and a move before the kept one, the move searched before the poll changes places
// with the next one (mode 1) or goes to the end of the list, the index steps back and the list is published
// for the root's ply (`published`); then the saved state goes back.
//
// Where this poll keeps a form of its own, for these faults:
// - a skip with the root below its depth leaves with 0 also one ply below it: the 1 that would count a
//   put-off reply as done reaches the solve driver, which counts it as a mate by the kept move, a mate
//   nobody proved;
// - the thread's own stop (its line is decided elsewhere) is a stop of this thread: the root leaves as at
//   any stop;
// - state, target, skip depth and skip mode are read as one request: read apart, a state could meet the
//   target or the skip depth of the request that followed it;
// - a skip is served only when it is aimed at this thread or at all: one for another thread, met while the
//   stop level holds this root, would be ended here before that thread saw it, and its put-off move would
//   be searched on as if no skip had come;
// - the saved state goes back only while the request is still the one read: put back in any case, it would
//   overwrite a request made meanwhile (a pause or a skip the user asked for would be lost). When the put-back
//   fails the poll looks again, so that the newer request is met; a stop for another thread that refuses it
//   is waited out (the state the skip saved comes back once it is lifted), one for this thread leaves.
template <class TCallees>
TFFMRootPoll PollBeforeKeptMove(TChessboard& board, TMove* moves, int count, int& index, TPublishedMoveList& published)
{
    TSolveState& st = board.Problem->SolveState;
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    const u16 context = ContextNumberOf(s);
    // The thread's own stop (a node of the line decided it) is a stop of this thread: like every poll of the
    // thread, the root leaves at it, so that the stop lands at once and not only after the kept move's search
    // has been set up and left again.
    for (;;) {
        if (s.OwnStop) return TFFMRootPoll::Leave;
        const u8 stopLevel = LoadStopLevel(s);
        if (stopLevel >= 2) return TFFMRootPoll::Leave;
        const u8 state = st.GetState();
        const bool addressed = IsAddressed(st, context);
        if (state >= SS_STOP && addressed) return TFFMRootPoll::Leave;
        // A skip for another thread, met while the stop level holds this root, is left to that thread: served
        // here, its saved state would go back before that thread saw it, and the move the user put off there
        // would be searched on as if no skip had come (or this root would give up its kept move for a
        // request that names another thread's node). The held root sleeps as under a pause.
        if (state == SS_SKIPMOVE && addressed) {
            const TSolveState::TRequestView seen = st.ReadRequest();
            if (seen.State != SS_SKIPMOVE || (seen.Target != SS_ALL_THREADS && seen.Target != context)) continue;
            if (board.PliesLeft < seen.SkipDepth) {
                CountSkipCut(st, s);
                return TFFMRootPoll::Leave;
            }
            if (seen.SkipMode != 0 && index > 0 && index < count) {
                PutOffListEntry(moves, count, index, seen.SkipMode);
                --index;
                published.Publish(moves, count);
            }
            // Only the request read is put back: a skip another thread served already leaves the request that
            // came after it standing, which putting the saved state over it would lose. A stop that refuses
            // the restore: one for this thread leaves, one for another thread is waited out.
            if (!st.RestoreAfterSkipIfStill(seen)) {
                const TSolveState::TStopAim aim = st.AimOfStop(context);
                if (aim == TSolveState::StopForThisThread) return TFFMRootPoll::Leave;
                if (aim == TSolveState::StopForAnotherThread && WaitOutOtherThreadsStop(board) != PollGoOn) return TFFMRootPoll::Leave;
            }
            // The kept move, now at the (possibly lowered) index, is searched; a pause the skip had saved takes
            // hold at the first poll below.
            return TFFMRootPoll::Search;
        }
        if ((state == SS_PAUSE && addressed) || stopLevel == 1) {
            TCallees::Sleep(10);
            continue;
        }
        return TFFMRootPoll::Search;
    }
}

// After a step: a skip request that names a node below the root (of this thread or of one of its workers)
// has been served down there; its saved state goes back, under the spin byte and only while it is still
// that skip.
inline void RestoreSkipServedBelow(TChessboard& board)
{
    TSolveState& st = board.Problem->SolveState;
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    if (st.GetState() != SS_SKIPMOVE) return;
    const TSolveState::TRequestView seen = st.ReadRequest();
    if (seen.State != SS_SKIPMOVE) return;
    const u16 target = seen.Target;
    if (target != SS_ALL_THREADS && target != ContextNumberOf(s) && !IsChildThreadIndex(board, target)) return;
    if (seen.SkipDepth < board.PliesLeft) st.RestoreAfterSkipIfStill(seen);
}

// The first square, in ascending order, that holds a black queen, rook, bishop or knight; -1 when none.
int FirstBlackOfficerSquare(const TChessboard& board);

// The capture fallback: the ordinary mate search on the reply board without SH_FINDFORCEDMATE, and once
// more with the edge heuristics exchanged. True when one of them mates.
template <class TCallees>
bool RunCaptureFallback(const TChessboard& root, TChessboard& reply)
{
    reply.Heur &= ~(u32)SH_FINDFORCEDMATE;
    if (reply.WhiteQueens + reply.WhiteRooks >= 2 && root.PliesLeft > 13) reply.Heur |= SH_SKIPWORSTWHITEMOVES;
    reply.HeurParams = ComputeHeurParams(reply);
    if (TCallees::FallbackMateSearch(reply) > 0) return true;
    constexpr u32 edgeHeuristics = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    if (!(reply.Heur & edgeHeuristics)) return false;
    reply.Heur = (reply.Heur & ~edgeHeuristics) | SH_SAVEQUEENROOK | SH_DONTLETPROMOTEDFIGUREMOVE;
    u8 added = 255;
    if (const int square = FirstBlackOfficerSquare(reply); square >= 0) added = AddDontLetFigureUnblockField(reply, (u8)square);
    reply.HeurParams = ComputeHeurParams(reply);
    const bool mate = TCallees::FallbackMateSearch(reply) > 0;
    if (added < 128) {
        // The parameters pack the list: the trial's entry out, fresh ones.
        RemoveDontLetFigureUnblockField(reply, added, nullptr);
        reply.HeurParams = ComputeHeurParams(reply);
    }
    return mate;
}

// The kept move searched: 1 when every reply is refuted. `mated` is the board after the kept move, for the
// mate line. `unproved` when a skip cut the search of a reply short: the reply counts as done and the other
// replies are searched, but the move is not proved.
template <int Level, int Group, bool Log, class TCallees>
bool SearchKeptMove(TChessboard& board, const TMove& candidate, bool knightCycle, TChessboard*& mated, bool& unproved)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    TChessboard& child = CopyIntoChildSlot(board);
    mated = &child;
    TMove move = candidate;
    if (!child.MakeWhiteMove(&move)) return false;
    const bool check = child.BlackKingChecker >= 0;
    if constexpr (Level == 0) {
        if (!check) return false;
    }
    if constexpr (Log) LogMoveToMovesLog(child, move, 1);
    // The root's repetition walk goes over reversible moves in the root's sense: no pawn on the to square
    // after the move and that square empty before, so a promotion without capture is one (IsRepeatedInLine,
    // the walk of the steps below). The walk of the core search stops at every pawn move instead.
    if (IsRepeatedInLine(child)) return false;

    TMove replies[FFMRootReplyCapacity];
    int count = 0;
    if (check && !child.CanBlackParryCheck()) return true;  // checkmate at once
    count = CollectFFMRootReplies(child, replies, FFMRootReplyCapacity);
    if (count < 0) return false;
    // The filter takes an 8-bit count; a longer list is searched whole.
    if (count >= 2 && count <= 255 && board.PliesLeft >= 4) {
        count = TCallees::FilterReplies(child, (u8)count, replies);
        if (count < 0) return false;
    }
    const u16 childPly = child.PliesLeft;
    TPublishedMoveList published(s, childPly);
    published.Publish(replies, count);

    int legal = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard& reply = CopyIntoChildSlot(child);
        TMove r = replies[i];
        const i8 made = reply.MakeBlackMove(&r, false);
        if (made == 0) continue;
        if (made < 0) return false;
        ++legal;
        s.MoveIndex[childPly] = s.ReplyIndex[childPly] = (u8)(i > 255 ? 255 : i);
        if constexpr (Log) LogMoveToMovesLog(reply, r, 1);
        if (IsRepeatedInLine(reply)) return false;

        const u32 countedDone = s.SkipRepliesCountedDone;
        bool refuted = TCallees::template Step<Level, Group>(reply, FFMStepDepth);
        if constexpr (Level <= 2) {
            if (!refuted && knightCycle) {
                const u8 level = s.FFMThreatLevel;
                s.FFMThreatLevel = 3;
                reply.HeurParams = ComputeHeurParams(reply);
                refuted = TCallees::template Step<3, Group>(reply, FFMStepDepth);
                s.FFMThreatLevel = level;
            }
        }
        RestoreSkipServedBelow(board);
        if (s.SkipRepliesCountedDone != countedDone) {
            s.SkipRepliesCountedDone = countedDone;
            unproved = true;
            continue;
        }
        if (refuted) continue;
        // An unrefuted reply: in a narrow endgame the ordinary mate search may still refute it. Its success
        // refutes this reply only; the replies after it are searched as every other: taking the kept move as
        // mating at once would count those replies as mated unsearched, a mate nobody proved. That search keeps no
        // mark of a reply a skip counted as done: its mate while a skip cut a search anywhere is no proof.
        if (!IsFFMCaptureFallbackDue(board, child, reply)) return false;
        const u32 cuts = board.Problem->SolveState.SkipCuts.load(std::memory_order_acquire);
        const bool fallbackMate = RunCaptureFallback<TCallees>(board, reply);
        s.SkipRepliesCountedDone = countedDone;
        if (!fallbackMate || board.Problem->SolveState.SkipCuts.load(std::memory_order_acquire) != cuts) return false;
    }
    if constexpr (Level != 0) {
        if (!check && legal == 0) return false;  // stalemate
    }
    return true;
}

} // namespace ffm_root

// The pass root on the policy's callees. Returns 1 only for a mate proved after the kept move.
template <int Level, int Group, class TCallees, bool Log = false>
bool FindForcedMateRootWith(TChessboard& board)
{
    static_assert(Level >= 0 && Level <= 9);
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    TProblemContext& problem = *board.Problem;
    // The handed-over flag, count and list are read and the flag cleared first: a hand-over serves this root
    // alone, also when it answers at once, and a deeper node must never take it for its own.
    const bool handedOver = s.HandOverMode != 0;
    s.HandOverMode = 0;
    const u8 handedCount = s.HandedOverCount;
    const TMove* const handedMoves = s.HandedOverMoves;
    const TMove kept = s.KeptMove;
    if (ChildrenShareASlot(board)) return false;

    bool knightCycle = false;
    if constexpr (Level <= 2) knightCycle = TCallees::KnightCycle(board);
    if constexpr (Level >= 7) {
        // The level-2 entry step on the root board answers for the position as a whole, whatever move
        // mates: its answer is no verdict on the kept move. What it proves stays in the register, where the
        // kept move's own search finds it.
        if (IsFFMHeuristicsFallbackDue(board) && TCallees::HeuristicsFallbackEnabled(board)) {
            const u32 countedDone = s.SkipRepliesCountedDone;
            (void)TCallees::template PreCheckStep<Group>(board, FFMPreCheckDepth);
            s.SkipRepliesCountedDone = countedDone;
        }
    }

    TMove candidates[WhiteMoveListCapacity];
    u8 count;
    // A set hand-over flag with moves but no list is no hand-over the copy could read: it would read through
    // a null list. The root then builds its candidates itself, which lists the kept move as a hand-over would.
    if (handedOver && (handedMoves || handedCount == 0)) {
        count = handedCount;
        for (int i = 0; i < count; ++i) candidates[i] = handedMoves[i];
    } else {
        count = TCallees::template BuildCandidates<Level, Group>(board, candidates, &kept, knightCycle);
        if constexpr (Log) {
            if (count == 0) s.DoubtfulReason = SH_FINDFORCEDMATE;
        }
    }

    // What may turn a proof into no verdict while the root runs: a skip that cut a reply's search short, a
    // mate accepted within a deepening allowance outside any deepening. A skip cut elsewhere in the solve
    // leaves the proof as it is. A skip that cut a search of this thread (or of a worker it joined) keeps
    // the doubtful line of a root without a mate out of the log: that search reached no result; a skip on
    // another thread says nothing about this root's search and leaves its line in.
    const u32 skipCutsMet = s.SkipCutsMet;
    const u8 allowanceUsedBefore = s.AdditionalMovesUsed;
    s.AdditionalMovesUsed = 0;

    bool mate = false;
    bool left = false;
    bool unproved = false;
    TChessboard* mated = nullptr;
    // The candidate list as a skip at the root reorders it, for the root's ply.
    TPublishedMoveList publishedCandidates(s, board.PliesLeft);
    for (int i = 0; i < count && !mate; ++i) {
        if (!IsSameMove(candidates[i], kept)) continue;
        if (ffm_root::PollBeforeKeptMove<TCallees>(board, candidates, count, i, publishedCandidates) == TFFMRootPoll::Leave) {
            left = true;
            break;
        }
        // A skip served at the root has moved the kept move to the lowered index.
        if (!IsSameMove(candidates[i], kept)) continue;
        mate = ffm_root::SearchKeptMove<Level, Group, Log, TCallees>(board, candidates[i], knightCycle, mated, unproved);
    }

    const bool allowanceUsed = s.AdditionalMovesUsed != 0;
    const u16 additionalPlies = FFMAdditionalMovesPlies(s);
    s.AdditionalMovesUsed = (u8)(allowanceUsedBefore | s.AdditionalMovesUsed);
    // A search that a stop or a skip cut short reached no result: it writes none. A mate found while a stop
    // holds is a proof all the same: every search that the stop cuts short answers no mate at White's moves
    // (the steps leave at their wait before a move, the core search's White nodes leave with no mate and
    // its Black nodes with White's failure), and the reply filters keep every legal reply, so a stop never
    // lets a Black position read as mated. It is answered, and not recorded (below).
    const bool cutShort = left || unproved;
    if (!mate || cutShort) {
        if constexpr (Log) {
            // No mate under a stop is no verdict either: no line.
            if (!cutShort && !IsThreadStopped(board) && s.SkipCutsMet == skipCutsMet) LogNodeResultToMovesLog(board, SR_DOUBTFUL);
        }
        return false;
    }
    // A mate that a node accepted within the additional moves of a deepening is a mate within the root's
    // plies plus those moves. Without a running deepening whose allowance is positive there is no count of
    // those moves: the mate may be any length beyond the root's plies, and counted as 1 it would read as a
    // mate by the kept move within the stipulation, one nobody proved. Such a mate is no verdict.
    const bool inAllowance = s.DeepeningNesting != 0 && s.AdditionalMovesAllowance > 0;
    if (allowanceUsed && !inAllowance) return false;

    // The root's plies, plus twice the additional moves when a node of this search used them.
    u16 depth = FindForcedMateRegisterDepth(board.PliesLeft, additionalPlies);
    const TSolveState& st = problem.SolveState;
    const bool addressed = ffm_root::IsAddressed(st, ContextNumberOf(s));
    if (board.RootPliesLeft <= 9 || board.PliesLeft < 3 || (st.GetState() >= SS_SKIPMOVE && addressed) ||
        LoadStopLevel(s) > 1 || LoadCancelCount(s) != 0 || s.OwnStop || !CanUseTemporaryRegister(board))
        depth = 0;
    TAggregatedTemporaryChessboardRegister* reg = problem.TemporaryRegister;
    if (depth != 0 && reg && reg->MakeRoomForEntry()) reg->InsertEntry(depth, board, true);
    else depth = 0;
    if (FindForcedMateRootAuditHook) FindForcedMateRootAuditHook(board, kept, depth);
    if constexpr (Log) LogNodeResultToMovesLog(*mated, SR_MATE);
    return true;
}
