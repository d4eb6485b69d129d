// The depth-limited mate search pair: FindMateAtDepth (White to move) and CheckBlackRepliesAtDepth
// (Black to move). Every move is made on a copy in the ply stack's slot of its ply; nothing is unmade.
#include "search/probes/DepthLimitedMateSearch.h"

#include <algorithm>
#include <bit>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/FindForcedMateBoardHelpers.h"
#include "search/shortsearches/EvaluatorScoringPredicates.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/MoveLevelHeuristicTests.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/shortsearches/KnownMateProbe.h"
#include "search/searchstate/MoveListCapacity.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

// A paused thread looks again in short steps, so that a stop or a resume that comes meanwhile takes hold at once.
constexpr u32 PauseSleepMs = 10;
constexpr u32 HoldSleepMs = 10;

TSearchStateData& StateOf(const TChessboard& b) { return b.PlyStack->SearchState.Data; }

// A state other than run that addresses this thread: a pause is waited out; a skip or a stop ends the node.
// Leaving for a skip is counted, so that no node above stores a verdict that this cut took part in (a verdict
// resting on a cut search, stored, would refute or prove a move no search decided). The thread's own stop and
// a stop level of 2 or more are how a stop aimed at this thread reaches it here (its line decided on another
// thread; a launcher ending its workers without touching the user's solve state): they end the node as the
// stop in the solve state would.
bool MustLeave(const TChessboard& b)
{
    TSearchStateData& s = StateOf(b);
    TSolveState& st = b.Problem->SolveState;
    for (;;) {
        if (s.OwnStop || LoadStopLevel(s) >= 2) return true;
        const u8 state = st.GetState();
        if (state == SS_RUN || !st.Addresses(ContextNumberOf(s))) return false;
        if (state == SS_PAUSE) {
            SleepMilliseconds(PauseSleepMs);
            continue;
        }
        if (state == SS_SKIPMOVE) CountSkipCut(st, s);
        return true;
    }
}

// A child that left with 3 for a skip: the skip ends the whole probe when the board the outermost running
// deepening started on lies below the skip depth. Otherwise (no deepening running, or its board at or above
// the skip depth) the node goes on (the next poll leaves while the skip stands); what the cut child left open
// proves nothing, and the cut counts keep it out of the register.
bool IsSkipBelowProbe(const TChessboard& b)
{
    const TSearchStateData& s = StateOf(b);
    const TSolveState& st = b.Problem->SolveState;
    if (st.GetState() != SS_SKIPMOVE || !st.Addresses(ContextNumberOf(s))) return false;
    if (s.MateProbeNesting == 0) return false;
    return s.MateProbeStartPlies < st.SkipDepth.load(std::memory_order_acquire);
}

// The cuts whose verdicts hold for the line only, counted when a node starts: a skip on any thread, and a
// repetition cut of this thread that no repetition bound carries up (the White node's skipped repetition in
// quick mode, the reply filter's cuts). A no-mate is stored only when neither count moved meanwhile.
struct TNodeCuts {
    u32 Skips, Repetitions;
};

TNodeCuts CutsOf(const TChessboard& b)
{
    return {b.Problem->SolveState.SkipCuts.load(std::memory_order_acquire), StateOf(b).RepetitionCuts};
}

bool IsUncutSince(const TChessboard& b, const TNodeCuts& entry)
{
    const TNodeCuts now = CutsOf(b);
    return now.Skips == entry.Skips && now.Repetitions == entry.Repetitions;
}

// Inserts are made only while nothing calls the thread back, on boards whose squares say everything, in
// problems long enough for the register, at 3 plies or more.
bool MayStore(const TChessboard& b)
{
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(b);
    if (!reg || reg->Capacity.load(std::memory_order_relaxed) == 0) return false;
    if (IsThreadCalledBack(b) || LoadStopLevel(StateOf(b)) > 1 || StateOf(b).RegisterStoreVeto) return false;
    if (b.PliesLeft < 3) return false;
    return IsRegisterApplicable(b);
}

// The global register's answer: 0 a mate within depth + 1 plies, 2 no mate within the plies remaining,
// 254 none (also for a mate that needs more plies than the node searches). A longer mate is not an answer
// here, as with the temporary register below: the node proves and stores a mate for depth + 1 plies, so
// taken for a proof it would call a reply mated sooner than it is and store a mate count that is too short.
u8 ProbeGlobalRegister(TChessboard& b, u16 depth)
{
    if (!(b.NodeFlags & NF_GLOBAL_REGISTER_COVERED) || b.Problem->DefenceAnalysisActive || !HasNoCastlingOrEnPassantRights(b))
        return 254;
    TGlobalSubregister* sub = GetOrLoadSubregister(b);
    if (!sub) return 254;
    const u16 v = IsMateByIndex(sub, b);
    ReleaseGlobalSubregister(sub);
    if (v == GlobalRegisterNoAnswer) return 254;
    if (v == 0 || v > b.PliesLeft) return DLS_REFUTED;
    return v <= depth + 1 ? DLS_PROVED : 254;
}

// The temporary register's answer: 0 a mate within depth + 1 plies, 1 no mate known, 254 none. The node
// proves and stores a mate for depth + 1 plies, so a known mate counts only within them: a longer one,
// taken for a proof, would call a reply mated too soon and store a mate count that is too short.
u8 ProbeTemporaryRegister(TChessboard& b, u16 depth)
{
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(b);
    const TSearchStateData& s = StateOf(b);
    if (!reg || !IsProblemLongEnoughForRegister(b)) return 254;
    if (b.PliesLeft < 3 && !(s.DeepeningNesting != 0 && s.AdditionalMovesAllowance >= 1)) return 254;
    if (!CanUseTemporaryRegister(b)) return 254;
    const u16 within = (u16)std::min<int>(b.PliesLeft, depth + 1);
    const i8 r = reg->Find(b.PliesLeft, b, b.Heur, b.HeurParams);
    if (r == TR_MATE) return within == b.PliesLeft || reg->Find(within, b, b.Heur, b.HeurParams) == TR_MATE ? DLS_PROVED : 254;
    if (r == TR_NO_MATE || r == TR_DOUBTFUL) return DLS_DOUBTFUL;
    if (!reg->HasHeuristicMateInDepthRange(within, (u16)(depth + 1), b, b.Heur, b.HeurParams)) return 254;
    // Under the strict edge rule's loose form a king off the edge is searched again.
    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && !s.KeepKingOnTheEdgeStrict && b.BlackKingEdgeDistance() != 0) return 254;
    return DLS_PROVED;
}

// SH_KEYWHITEFIGURE: a move of the pinning figure that leaves the black king's line of the key figure's
// kind is set aside, unless a battery of White's stands on that ray.
bool IsSetAsideByKeyLine(const TChessboard& b, const TMove& m, u8 pinField)
{
    if (pinField > 63 || m.From != pinField) return false;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int df = SquareFile(pinField) - kf, dr = SquareRank(pinField) - kr;
    const bool rook = StateOf(b).KeyWhiteFigureIsRook != 0;
    const bool onLine = rook ? (df == 0 || dr == 0) && (df | dr) : df != 0 && (df == dr || df == -dr);
    if (!onLine) return false;
    const int sf = Sign(df), sr = Sign(dr);
    const int mf = SquareFile(m.To) - SquareFile(m.From), mr = SquareRank(m.To) - SquareRank(m.From);
    const bool alongLine = mf * sr == mr * sf;
    return !alongLine && !HasWhiteBatteryOnBlackKingRay(b, sf, sr);
}

} // namespace

u8 FindMateAtDepth(TChessboard& b, u16 depth)
{
    TSearchStateData& s = StateOf(b);
    s.DepthLimitedSearchDepth = depth;
    const TNodeCuts entry = CutsOf(b);
    if (const u8 g = ProbeGlobalRegister(b, depth); g != 254) return g;
    if (const u8 t = ProbeTemporaryRegister(b, depth); t != 254) return t;

    TMove moves[WhiteMoveListCapacity];
    u8 count;
    bool doubt = false, candidatesOnly = false;
    if ((b.Heur & SH_FINDFORCEDMATE) && depth + 2 >= s.FFMThreatLevel && !s.PreliminaryPass) {
        // The threat level's candidates are a part of White's moves: a mate proved among them is a mate,
        // a failure among them is doubtful.
        count = GenerateFFMCandidatesOfNode(b, moves, IsKnightCheckCycle(b, 8) ? 1 : 0);
        doubt = candidatesOnly = true;
    } else {
        count = GenerateFullWhiteMoveList(b, moves);
    }
    const bool keyFigure = (b.Heur & SH_KEYWHITEFIGURE) != 0;
    const u8 pinField = keyFigure ? FindPinByKeyWhiteFigure(b).Square : 255;
    if (keyFigure && s.KeyWhiteFigureField < 64) s.KeyLineField = pinField;
    // An empty candidate list of the threat level shows no mate only among the candidates: White's other
    // moves were never tried, so the failure is doubtful (and, like every failure here, stored only in the
    // sub-register of the heuristics, never as a no-mate of the position). Answered 2 (refuted), it would be
    // a "no mate" no search gave: the reply filter takes a 2 as the reply's refutation of the White move
    // and ends the node with no mate, so a mating move among the ones never tried would be lost.
    // A list cut short by a stop or a skip during its probes proves nothing either way.
    if (count == 0) return doubt ? (MustLeave(b) ? DLS_STOPPED : DLS_DOUBTFUL) : DLS_REFUTED;

    bool legalSeen = false, repetition = false;
    // The largest bound of the node's repetitions: a no-mate that any of them bears holds for the line only
    // when its earlier position lies above the node, whatever the other bounds are.
    u16 bound = 0;
    const u16 D = b.PliesLeft;
    // Read once, so that all the node's repetitions are carried up one way even when the heuristic choice
    // switches the solve to safe mode meanwhile.
    const bool safeMode = b.Problem->SafeMode.load() != 0;
    // The line above the node is walked once for all its children: every child is made from a copy of
    // the node, and the node and its line stay as they are while the children are searched.
    TChildRepetitionCandidates repetitions;
    // And the line above the node once for the replies of the last Black level below it.
    TGrandchildRepetitionLine lineAboveNode;
    for (int i = 0; i < count; ++i) {
        if (MustLeave(b)) return DLS_STOPPED;
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        legalSeen = true;
        int steps = 0;
        if (const TChessboard* earlier = repetitions.FindRepeatedPositionOfMadeChild(child, steps)) {
            if (safeMode) {
                repetition = true;
                bound = std::max(bound, earlier->PliesLeft);
            } else {
                // Quick mode skips the move and carries no bound up: the cut count keeps every node up to
                // the earlier position from storing a no-mate that rests on it.
                ++s.RepetitionCuts;
            }
            continue;
        }
        // The move-level tests of the special heuristics run in every pass here: the search answers under
        // the board's heuristics, a move they set aside only costs a proof, and no exact pass sets their bits.
        u32 reason = 0;
        if (!PassesMoveLevelHeuristicTestsInAnyPass(b, child, &reason)) {
            doubt = true;
            continue;
        }
        if (IsSetAsideByKeyLine(b, moves[i], pinField)) {
            doubt = true;
            continue;
        }
        if (keyFigure) s.KeyLineField = pinField < 64 && moves[i].From == pinField ? moves[i].To : pinField;
        const u8 r = CheckBlackRepliesAtDepth(child, (u16)(depth - 1), lineAboveNode);
        if (r == DLS_PROVED) {
            if (MayStore(b)) TemporaryRegisterOf(b)->AddWithFlag((u16)(depth + 1), b, b.Heur, b.HeurParams, 0);
            return DLS_PROVED;
        }
        if (r == DLS_DOUBTFUL) {
            doubt = true;
        } else if (r == DLS_STOPPED) {
            if (IsSkipBelowProbe(b)) return DLS_STOPPED;
            repetition = true;
            bound = std::max(bound, s.PerPlyWord[D - 1]);
        }
    }
    // A candidate list of nothing but moves the move maker refuses (the captures onto a square are listed
    // pseudo-legal) is an empty one: White's other moves were never tried, and a 2 would be a no-mate no
    // search gave. Only White's full move list without a legal move is refuted.
    if (!legalSeen) return candidatesOnly ? (MustLeave(b) ? DLS_STOPPED : DLS_DOUBTFUL) : DLS_REFUTED;
    if (repetition && bound > D) {
        // Stored, not merged: the word may still hold the bound of an earlier node of this ply.
        s.PerPlyWord[D] = bound;
        return DLS_STOPPED;
    }
    // The failure holds for the plies searched, not for all the plies remaining, and under the board's
    // heuristics only: it goes to their sub-register, whose no-mates every look-up reads as doubtful, so a
    // failure among the threat level's candidates never stands as a no-mate of the position.
    if (MayStore(b) && IsUncutSince(b, entry))
        TemporaryRegisterOf(b)->AddWithFlag((u16)std::min<int>(D, depth + 1), b, b.Heur, b.HeurParams, 1);
    return doubt || repetition ? DLS_DOUBTFUL : DLS_REFUTED;
}

u8 CheckBlackRepliesAtDepth(TChessboard& b, u16 depth, TGrandchildRepetitionLine& lineAboveParent)
{
    TSearchStateData& s = StateOf(b);
    s.DepthLimitedSearchDepth = depth;
    const TNodeCuts entry = CutsOf(b);
    // A stop on entry proves nothing: the node says so.
    while (LoadStopLevel(s) != 0) {
        if (IsThreadStopped(b)) return DLS_STOPPED;
        SleepMilliseconds(HoldSleepMs);
    }
    if (IsThreadStopped(b)) return DLS_STOPPED;

    TMove replies[MaxMovesPerPosition + 2];
    const bool passMove = (b.Heur & SH_ONECOLORPLAYPOSSIBLE) && b.OneColourMode() != 0 && b.BlackKingChecker < 0;
    // The last ply's node, out of check, lists its replies one figure at a time (in the order of the
    // figures' squares, the full list's order) as the loop reaches them, and the pass move after them: its
    // first reply that escapes the mate in one ends it, so the figures after it are never generated. Any
    // state other than run completes the list first, so a skip that reorders or publishes it sees it whole.
    u64 unlisted = depth <= 1 && b.BlackKingChecker < 0 ? BlackFigureSquares(b.Fields) : 0;
    bool passUnlisted = unlisted != 0 && passMove;
    int count = 0;
    const auto listNextFigure = [&]() {
        if (unlisted) {
            count += GenerateBlackFigureMoves(b, std::countr_zero(unlisted), replies + count);
            unlisted &= unlisted - 1;
        } else {
            replies[count++] = TMove{0, 0, 0, 0};
            passUnlisted = false;
        }
    };
    if (!unlisted) {
        count = GenerateFullBlackMoveList(b, replies);
        if (passMove) replies[count++] = TMove{0, 0, 0, 0};
    }
    if (depth >= 2) {
        const int kept = SearchRecursion::FilterAndOrderDefenderReplies<0, true, false>(b, (u8)count, replies);
        if (kept == -1 || kept == -2) return DLS_DOUBTFUL;
        if (kept <= -3) {
            const u16 bound = s.PerPlyWord[b.PliesLeft - 1];
            if (bound > b.PliesLeft) {
                s.PerPlyWord[b.PliesLeft] = bound;
                return DLS_STOPPED;
            }
            return DLS_DOUBTFUL;
        }
        count = kept;
    }
    // The reply list goes onto the ply only when the node serves a skip, which reorders it: the progress
    // panel then shows the reordered list. The guard takes it back when the node returns.
    TPublishedMoveList published(s, b.PliesLeft);
    bool listPublished = false;

    bool legalSeen = false;
    for (int i = 0;; ++i) {
        while (i >= count && (unlisted || passUnlisted)) listNextFigure();
        if (i >= count) break;
        if (unlisted || passUnlisted) {
            // The poll's own first answer: the thread runs, and the list is neither published nor reordered.
            const bool running = !s.OwnStop && b.Problem->SolveState.GetState() == SS_RUN;
            if (!running)
                while (unlisted || passUnlisted) listNextFigure();
        }
        if (!unlisted && !passUnlisted) {
            if (!listPublished && b.Problem->SolveState.GetState() == SS_SKIPMOVE &&
                b.Problem->SolveState.Addresses(ContextNumberOf(s))) {
                published.Publish(replies, count);
                listPublished = true;
            }
            if (PollSolveStateBetweenMoves(b, false, true, replies, (u8)count, i) != PollGoOn) return DLS_STOPPED;
        }
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = replies[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return DLS_REFUTED;
        legalSeen = true;
        if (child.HasWhiteMateInOne()) continue;
        if (depth <= 1) {
            int steps = 0;
            if (const TChessboard* earlier = lineAboveParent.FindRepeatedPositionOfGrandchild(child, steps)) {
                s.PerPlyWord[b.PliesLeft] = earlier->PliesLeft;
                return DLS_STOPPED;
            }
            // The reply escapes the mate in one: White's move is refuted, whatever the heuristics say of it. Passed
            // over when the heuristics test answers 0, it would count as answered though nothing answers it:
            // with no heuristic active every position passes that test, so every probe of two plies would
            // "prove" a mate that this escape refutes, an unproved mate taken as proved.
            const i8 v = SearchRecursion::CheckSpecialHeuristics<false>(child, 0);
            return v > 0 ? (u8)v : (u8)DLS_REFUTED;
        }
        u8 escape;
        const u8 known = ProbeTemporaryRegisterOrShortMate(child, (u16)(depth - 1));
        if (known == 1) continue;
        if (known == 0) {
            escape = DLS_DOUBTFUL;
        } else {
            const u8 r = FindMateAtDepth(child, (u16)(depth - 1));
            if (r == DLS_PROVED) continue;
            if (r == DLS_STOPPED) {
                if (IsSkipBelowProbe(b)) return DLS_STOPPED;
                const u16 bound = s.PerPlyWord[b.PliesLeft - 1];
                if (bound > b.PliesLeft) {
                    s.PerPlyWord[b.PliesLeft] = bound;
                    return DLS_STOPPED;
                }
                return DLS_DOUBTFUL;
            }
            escape = r == DLS_DOUBTFUL ? DLS_DOUBTFUL : DLS_REFUTED;
        }
        // The escaping reply's position has no mate within the plies its search covered (not all the plies
        // it has left). Nothing is stored when a skip or a repetition cut that no bound carries took part.
        if (MayStore(child) && IsUncutSince(b, entry))
            TemporaryRegisterOf(child)->Add((u16)std::min<int>(child.PliesLeft, depth), child, child.Heur, child.HeurParams);
        return escape;
    }
    if (legalSeen) return DLS_PROVED;
    return b.BlackKingChecker >= 0 ? DLS_PROVED : DLS_REFUTED;
}
