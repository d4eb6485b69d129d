// The body of the FindForcedMate step (FindForcedMateStep.h) for the files that build its instances. A node
// answers at once when it is shallow or known, tries a short ordinary mate search, and otherwise plays
// White's candidate moves of its threat level against every Black reply the filter keeps, searching each
// child with the step again. Every row of the grid (FindForcedMateStepInstances.h) is built once, in the file
// of its threat level (FindForcedMateStepLevels*.cpp) or in FindForcedMateStep.cpp; every other file that
// includes this only declares the rows, so that none builds another's.
//
// Soundness rules the step keeps whatever its instance:
// - true means a mate within the board's plies still to search that this call proved; a mate that a
//   search accepted only with the additional moves of an enclosing deepening is no such mate;
// - a skip or a stop makes a node answer false, never true; a node one ply below a put-off Black reply
//   marks the reply as done (SkipRepliesCountedDone), and the step that searched it goes on with the
//   other replies but does not take the White move as proved;
// - a proof rests only on searches that ran to the end: a White move whose replies a skip cut short (a
//   reply counted as done, or a mate of the ordinary search while a skip cut a search anywhere) proves
//   nothing, while a White move searched in full proves its mate whatever a skip did to the node's other
//   moves or on another thread;
// - only mates enter the temporary register from the step's own records, with the length that was proved (the
//   shortcut's mate in two records its own verdict, mate or no mate, which its exhaustive search proves);
// - a tablebase answer only orders and cuts the list: the moves it keeps are searched, and its count of
//   moves that mate in time never answers the node. That count is read from the online tablebase's answer,
//   input from outside that the program does not check move by move (an answer given for another position
//   or side to move, castling rights the service does not see, a damaged cache file): a true taken from it
//   would report a key, or refute a Black defence, that no search proved.
#pragma once
#include "search/forcedmate/FindForcedMateStep.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/FindForcedMateBoardHelpers.h"
#include "search/forcedmate/FindForcedMateStepInstances.h"
#include "search/forcedmaterequest/MajorPieceApproach.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/probes/FFMCandidateGenerators.h"
#include "search/boardfacts/MovesLog.h"
#include "search/forcedmate/FindForcedMateWorkerCall.h"
#include "search/boardfacts/SearchExtensions.h"
#include "search/nodes/FindMate.h"
#include "search/boardtests/ForcedMateStepPredicates.h"
#include "search/probes/IterativeDeepening.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/probes/FindForcedMateSliderHelpers.h"
#include "search/boardfacts/ThreadNumbering.h"
#include "search/boardtests/UnblockList.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "search/replyfilters/DefenderReplyFilters.h"

namespace ffm_step {

// Room of the candidate list: the generators write at most 255 moves, a hand-over at most 255.
constexpr int CandidateCapacity = 256;
// Room of the reply list: every black figure's pseudo-legal moves (16 figures, a queen 27 at most, a
// pawn 12 with its promotions), so that no position's replies are ever cut.
constexpr int ReplyCapacity = 16 * 28;
constexpr int MaxRepliesOfOneFigure = 28;
static_assert(ReplyCapacity >= MaxMovesPerPosition + 2 * MaxRepliesOfOneFigure);

constexpr u16 DepthWithoutBound = 0x3FFF;
constexpr u16 DeepEntryChildDepth = 0x7FFE;
constexpr u16 DeepEntryPlyLimit = 65533;
constexpr u16 QueenMoveDepthCap = 4;
constexpr u32 PauseStepMs = 10;
constexpr u16 SplitPlies = 13;
constexpr u16 EarlySplitPlies = 11;
constexpr u16 PreparePlies = 13;
constexpr u16 RepetitionTestPlies = 13;
constexpr u16 RegisterRootPlies = 9;
// The launcher's verdict when the smallest result of its workers was -3 as a signed byte: a position
// repetition, no mate.
constexpr u8 LauncherRepetitionVerdict = 253;
// The generator a raised level calls: levels above 9 take the level-9 list, as the selector does.
constexpr int FFMRaisedGeneratorLevel(int level) { return level > 9 ? 9 : level; }

// Helpers of the step that are no templates (FindForcedMateStep.cpp).
int KingsDistance(const TChessboard& b);
void AuditProof(const TChessboard& board, int kind, u16 plies);
// The checking black queen on `square` can be won by White.
bool CanCheckingQueenBeWon(TChessboard& b, int square, u32 heurOfCheck);
// White's last move took a black queen that was not a promoted pawn (or the line is still short), and the
// pass allows the heuristics fallback.
bool HoldsHeuristicsFallbackCondition(const TChessboard& b);

template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
class TForcedMateStep {
public:
    static constexpr TFFMStepKey Self{T, G, Log, Reg, Cap, Q};
    static constexpr bool DeepEntry = Q == -11;
    static constexpr bool VerifyGroup = G == 1;
    // The four steps of the "Partially" group (its entry step and its level 7 to 9 steps) record a mate that
    // took the additional moves with twice the deepening's cut of the plies; every other step with twice the
    // additional moves.
    static constexpr bool RecordsWithDepthReduction =
        G == 255 && !Log && Reg && !Cap && ((T == 2 && Q == -11) || (T >= 7 && T <= 9 && Q == 11));
    // The heuristic sub-test search (the level-3 relaxation of the position test's checking step) keeps no
    // per-ply bookkeeping of its own: its candidate count and list are written only when a skip reorders
    // them, and neither the indices of the moves being searched nor Black's reply lists are written.
    static constexpr bool KeepsPlyBookkeeping = !(Self == FFMRelaxationStep(FFMPositionTestCheckingStep));

    TForcedMateStep(TChessboard& board, u16 depth)
        : B(board), S(board.PlyStack->SearchState.Data), Problem(*board.Problem), St(board.Problem->SolveState),
          P(board.PliesLeft), Depth(depth), L(DeepEntry ? DeepEntryPlyLimit : (u16)(2 * depth - 1)), H(std::min(P, L)),
          EntryAdditionalMovesUsed(S.AdditionalMovesUsed)
    {
    }

    bool Run()
    {
        // The list that the node publishes for its ply is taken back when it returns. The heuristic sub-test
        // search takes it back too: the list it publishes after a skip reorders its candidates lives in this
        // frame, and left on the ply it would send the progress panel and the next skip into a returned frame.
        const TPublishedMoveList published(S, P);
        const bool mate = Search();
        // Whatever the searches below set, the caller finds the allowance mark as it left it. A mate that needs
        // the additional moves of an enclosing deepening is not counted as this node's mate while the node runs
        // nested (the quicker-mate check and the capture fallback refuse it): the node answers only true or
        // false, and its callers (the node above, the pass root, the launchers) read true as a mate within the
        // node's plies. Counted, such a longer mate would climb to the root as a mate within the stipulation,
        // a key no search proved: a false key.
        S.AdditionalMovesUsed = EntryAdditionalMovesUsed;
        if (!mate) return false;
        AuditProof(B, FFMProofAnswer, P);
        return true;
    }

private:
    bool Search();
    bool AnswerShallow();
    int LookUpRegister();
    void TestRepetitions();
    void ReportProgress();
    bool QuickerMateCheck(u16& proved);
    bool RunQuickerMateSearch(u16& cap);
    bool RunDeepening(int plies);
    void BuildCandidates();
    int SplitOverThreads();
    bool MoveLoop();
    enum class TWait { GoOn, Leave };
    TWait WaitBeforeMove(int& i);
    bool SearchCandidateReplies(TChessboard& c, bool& mates, bool& unproved, bool& mateInOne);
    bool SearchChild(TChessboard& g, u16 childDepth);
    bool CaptureFallback(const TChessboard& c, TChessboard& g);
    bool RunFallbackSearch(TChessboard& g);
    void CleanUpSkipAfterChild();
    bool Record(u16 cap);
    bool IsRecordingRefused() const;

    TChessboard& B;
    TSearchStateData& S;
    TProblemContext& Problem;
    TSolveState& St;
    const u16 P;
    const u16 Depth;
    const u16 L;
    const u16 H;
    const u8 EntryAdditionalMovesUsed;
    bool HeurFFMOnEntry = false;
    bool HandedOver = false;
    bool PositionRepeated = false;
    bool GrandparentRepeated = false;
    bool KnightCheckCycle = false;
    u8 Count = 0;
    TMove Moves[CandidateCapacity];
};

template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::Search()
{
    HeurFFMOnEntry = (B.Heur & SH_FINDFORCEDMATE) != 0;
    // The moves a launcher handed over serve this node alone, even when it answers before using them.
    const u8 handOver = S.HandOverMode;
    S.HandOverMode = 0;
    if (handOver != 0) {
        HandedOver = true;
        Count = S.HandedOverCount;
        std::memcpy(Moves, S.HandedOverMoves, sizeof(TMove) * Count);
    }
    // A depth of 0 wraps its ply bound round to 65535, no bound of its own: the board's plies still to search
    // bound the node, so any mate it answers is one within them, and a depth of 0 is never split over threads.
    // No plies left at all: the shallow answers would ask for a mate in one, a mate one ply beyond the node's
    // plies, and answered true it would be taken as a mate within none (a mate no search proved within them);
    // a node with no plies has no mate.
    if (P == 0) return false;
    if (P <= 3 || L <= 3) return AnswerShallow();
    // The register's answer first: the look-up writes no board, so it is sound also where the node's children
    // would share a slot, and a known answer is not thrown away.
    if constexpr (Reg) {
        const int known = LookUpRegister();
        if (known >= 0) return known == 1;
    }
    if (ChildrenShareASlot(B)) return false;
    TestRepetitions();
    if constexpr (Q == 9 || Q == 3) ReportProgress();
    if constexpr (!DeepEntry && Q != 0) {
        u16 proved = 0;
        if (QuickerMateCheck(proved)) return Record(proved);
    }
    if constexpr (FFMHasHeuristicsFallback(Self)) {
        if (HoldsHeuristicsFallbackCondition(B)) {
            constexpr TFFMStepKey k = FFMHeuristicsFallbackStep(Self);
            if (FindForcedMateThreadLevel<k.Level, k.Group, k.LogMoves, k.UseRegister, k.CapDepth, k.QuickDepth>(B, Depth))
                return true;
        }
    }
    BuildCandidates();
    const int split = SplitOverThreads();
    if (split >= 0) return split == 1;
    if constexpr (KeepsPlyBookkeeping) PublishMoveList(S, P, Moves, Count);
    if (Count == 0) {
        if constexpr (Log) LogNodeResultToMovesLog(B, SR_DOUBTFUL);
        return false;
    }
    return MoveLoop();
}

// The mate in two here is the register-backed one (HasWhiteMateInTwo), in every instance whatever its own
// register switch: on a long enough root and a position the 64 squares describe it first asks the register's
// own table (a mate within 1 to 3 plies, or no mate within at least 3), and what its search proves it records
// there at 3 plies, mate or no mate, unless a skip or stop addresses the thread, the stop level or a
// scheduler stop says leave, the register stays full, or the board carries a heuristic under which the move
// makers refuse legal moves. Its search is exhaustive over White's moves and Black's legal replies, so its
// verdict is a fact of the position; a search that a stop or skip cut short answers false and records
// nothing.
template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::AnswerShallow()
{
    const u16 m = std::min(P, L);
    bool mate;
    if (m != 3) {
        mate = B.HasWhiteMateInOne();
    } else if (B.HasWhiteMateInOne()) {
        mate = true;
    } else if (P == 3) {
        mate = HasWhiteMateInTwo(B);
    } else if (!ChildrenShareASlot(B)) {
        // The question clamped to three plies, on a copy in the snapshot in which the node builds its
        // children: the board keeps its own plies, and the mate in two plays below that copy.
        TChessboard& copy = *B.PlyStack->ChildSlot(P);
        copy = B;
        copy.PliesLeft = 3;
        mate = HasWhiteMateInTwo(copy);
    } else {
        // With the second block of slots serving the node's plies, that snapshot is the board itself or the
        // slot in which the mate in two makes its moves: the copy would overwrite the board under its caller,
        // or the moves would be made on the very board they are generated from. The copy stays in the frame.
        TChessboard copy = B;
        copy.PliesLeft = 3;
        mate = HasWhiteMateInTwo(copy);
    }
    if constexpr (Log) LogNodeResultToMovesLog(B, mate ? SR_MATE : (L < P ? SR_ENDOFFFMDEPTH : SR_NOMATE));
    return mate;
}

// 1 mate known, 0 no mate known, -1 search.
template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
int TForcedMateStep<T, G, Log, Reg, Cap, Q>::LookUpRegister()
{
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(B);
    if (!reg || B.RootPliesLeft <= RegisterRootPlies || !CanUseTemporaryRegister(B)) return -1;
    const i8 a = reg->Find(H, B, B.Heur, B.HeurParams);
    if (a == TR_MATE) return 1;
    if (a == TR_NO_MATE) return 0;
    if (a == TR_DOUBTFUL && B.Pass < 2 && HeurFFMOnEntry) return 0;
    return -1;
}

template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
void TForcedMateStep<T, G, Log, Reg, Cap, Q>::TestRepetitions()
{
    if (P < RepetitionTestPlies) return;
    PositionRepeated = IsRepeatedOnPlyStack(B);
    // Six plies below the root promise no grandparent: a search begun on a position that a longer line leads
    // to (its root plies set above its own, as for the position of a game or an analysis) starts its chain of
    // boards there, without a parent. The links are tested first: without them the test would read through a
    // null parent and crash.
    if (!PositionRepeated && B.RootPliesLeft - P >= 6 && B.Parent && B.Parent->Parent)
        GrandparentRepeated = IsRepeatedOnPlyStack(*B.Parent->Parent);
}

template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
void TForcedMateStep<T, G, Log, Reg, Cap, Q>::ReportProgress()
{
    if (P % 32 != 11 || !(P == 11 || B.RootPliesLeft - P >= 11)) return;
    if (const TProgressCallback hook = ProgressCallback.load(std::memory_order_acquire)) {
        hook(&B, 0);
        // The position test's threat-level sub-search also stamps the time of its report; the steps of the
        // passes (quicker-mate depth 9) only report.
        if constexpr (Q == 3) S.LastProgressTick = GetTickCountMs();
    }
}

template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::RunDeepening(int plies)
{
    if (FFMStepCallees.QuickerMate) return FFMStepCallees.QuickerMate(B, plies);
    switch (plies) {
    case 9: return DeepeningSearch<9>(B);
    case 11: return DeepeningSearch<11>(B);
    case 13: return DeepeningSearch<13>(B);
    default: return DispatchSearchVariant(B, (i16)plies);
    }
}

template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::RunQuickerMateSearch(u16& cap)
{
    if (L <= 15) {
        const u16 n = std::min<u16>(std::min<u16>((u16)(L - 2), P), 11);
        cap = n;
        return RunDeepening(n);
    }
    if constexpr (Q == 11) {
        cap = std::min<u16>(P, 11);
        return RunDeepening(11);
    } else if constexpr (Q == 3) {
        // The short check of the position test's threat step: eleven plies at a node with eleven left, else
        // a mate in two.
        if (P == 11) {
            cap = 11;
            return RunDeepening(11);
        }
        cap = std::min<u16>(P, 3);
        if (FFMStepCallees.QuickerMate) return FFMStepCallees.QuickerMate(B, 3);
        return DeepeningSearch<3>(B);
    } else {
        if (P == 11) {
            cap = 11;
            return RunDeepening(11);
        }
        if (P <= 9) {
            cap = P;
            return RunDeepening(9);
        }
        const TChessboard* grand = B.Parent ? B.Parent->Parent : nullptr;
        const bool queenTaken = B.BlackQueens == 0 && P != B.RootPliesLeft && grand && B.Parent->LastMove.To < 64 &&
                                (grand->Fields[B.Parent->LastMove.To] & 0x0C) == 0x0C;
        const i8 checker = B.WhiteKingChecker;
        const bool queenCheck = checker >= 0 && checker != 64 && B.Fields[checker] == BQUEEN;
        if (PositionRepeated || GrandparentRepeated || queenTaken || (queenCheck && CanCheckingQueenBeWon(B, checker, B.Heur))) {
            cap = 13;
            return RunDeepening(13);
        }
        cap = 11;
        if (checker >= 0) return RunDeepening(11);
        const int from = B.LastMove.From, to = B.LastMove.To;
        if (P + 2 == B.RootPliesLeft && to < 64 && B.Fields[to] == BKING) {
            const bool fromCorner = (SquareFile(from) == 0 || SquareFile(from) == 7) && (SquareRank(from) == 0 || SquareRank(from) == 7);
            const bool toEdge = SquareFile(to) == 0 || SquareFile(to) == 7 || to >= 55 || to <= 8;
            if (fromCorner && !toEdge) return RunDeepening(11);
        }
        cap = 9;
        if (RunDeepening(9)) return true;
        if (P > 15 && HasWhiteMajorPieceApproachMove(B)) {
            cap = 11;
            return true;
        }
        return false;
    }
}

// True with the proved length in `proved` when the short ordinary search finds the mate.
template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::QuickerMateCheck(u16& proved)
{
    const u32 savedHeur = B.Heur, savedParams = B.HeurParams;
    bool strictTaken = false;
    if constexpr (G == 0) {
        B.Heur = 0;
    } else {
        u32 h = B.Heur & ~(u32)SH_FINDFORCEDMATE;
        if (S.CustomThreatLevel) h &= ~(u32)SH_ASSERTBLACKKINGSURROUNDED;
        if constexpr (G == 255) {
            // The edge rule of the Partially group tests, takes and gives back the strictness of the edge
            // heuristic (KeepKingOnTheEdgeStrict), as the check's own description of the rule names that field
            // with its meaning; the flag of a retry that added the heuristic (KeepKingOnTheEdgeAdded), which
            // one description of the group's steps names instead, belongs to the short searches' reply tests,
            // and is left as the search set it.
            if (h & SH_KEEPKINGONTHEEDGE) {
                const int officers = WhiteOfficers(B);
                if (S.KeepKingOnTheEdgeStrict) {
                    S.KeepKingOnTheEdgeStrict = 0;
                    strictTaken = true;
                    if (officers == 2 && B.WhiteQueens == 1 && B.WhiteBishops == 1)
                        h = (h & ~(u32)SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
                } else if (B.WhiteQueens == 0 && B.WhiteRooks <= 1 && officers >= 4 && KingsDistance(B) > 2) {
                    h = (h & ~(u32)SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
                }
            }
        }
        B.Heur = h;
    }
    B.HeurParams = ComputeHeurParams(B);
    const bool nested = S.DeepeningNesting != 0;
    // The additional-moves flag is cleared for the check, so that it tells whether the check's own mate rests
    // on an enclosing deepening's additional moves (such a mate may be longer than the node's plies: taken, it
    // would be a mate no search proved within them). The node puts the flag back as it came when it ends, and
    // its record adds the additional moves when the flag was set on entry or since.
    S.AdditionalMovesUsed = 0;
    u16 cap = 0;
    // The ordinary search under it answers mate also where a skip counted a put-off reply as done, and it
    // keeps no mark of its own: a mate it found while a skip cut a search anywhere in the solve is no proof.
    const u32 cuts = St.SkipCuts.load(std::memory_order_acquire);
    const u32 countedDone = S.SkipRepliesCountedDone;
    bool found = RunQuickerMateSearch(cap);
    S.SkipRepliesCountedDone = countedDone;
    if (St.SkipCuts.load(std::memory_order_acquire) != cuts) found = false;
    const bool usedAllowance = S.AdditionalMovesUsed != 0;
    B.Heur = savedHeur;
    B.HeurParams = savedParams;
    if (strictTaken) S.KeepKingOnTheEdgeStrict = 1;
    if (!found) return false;
    if (usedAllowance) {
        // The mate rests on the additional moves of a deepening: inside an enclosing one it may be longer than
        // this node's plies, and is no answer (taken, the node's true would read as a mate within its plies, a
        // false key); the check's own deepening bounds it by the node's plies.
        if (nested) return false;
        cap = P;
    }
    proved = std::min(P, cap);
    return true;
}

template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
void TForcedMateStep<T, G, Log, Reg, Cap, Q>::BuildCandidates()
{
    constexpr TFFMGeneratorChoice gen = FFMCandidateGenerator(Self);
    if constexpr (FFMWatchesKnightCheckCycle(Self)) KnightCheckCycle = IsKnightCheckCycle(B, 8);
    if (!HandedOver) {
        if (FFMStepCallees.GenerateCandidates) {
            Count = FFMStepCallees.GenerateCandidates(B, Moves);
        } else if (PositionRepeated) {
            // The register-backed members reach the raised level through the selector, the others call its
            // generator directly: the same list either way.
            if constexpr (Reg)
                Count = SelectFFMCandidateGenerator<gen.RaisedVerify>(B, (u8)(gen.Level + 2), Moves, KnightCheckCycle);
            else
                Count = GenerateFFMCandidates<FFMRaisedGeneratorLevel(gen.Level + 2), gen.RaisedVerify>(B, Moves, KnightCheckCycle);
        } else if (GrandparentRepeated) {
            if constexpr (Reg)
                Count = SelectFFMCandidateGenerator<gen.RaisedVerify>(B, (u8)(gen.Level + 1), Moves, KnightCheckCycle);
            else
                Count = GenerateFFMCandidates<FFMRaisedGeneratorLevel(gen.Level + 1), gen.RaisedVerify>(B, Moves, KnightCheckCycle);
        } else {
            Count = GenerateFFMCandidates<gen.Level, gen.Verify>(B, Moves, KnightCheckCycle);
        }
        if constexpr (Log) {
            if (Count == 0) S.DoubtfulReason = SH_FINDFORCEDMATE;
        }
    }
    // The steps of the position test try their candidates as generated: its question is a short forced
    // mate, asked of positions that a search already prepares. The level-3 relaxation of its checking step
    // (the heuristic sub-test search) does the same.
    constexpr bool prepares = !(Self == FFMPositionTestThreatStep || Self == FFMPositionTestCheckingStep ||
                                Self == FFMRelaxationStep(FFMPositionTestCheckingStep));
    // An empty list is prepared too: the heuristics the preparation arms on the board stay there, and a caller
    // that goes on with the same board after this step (the level-3 relaxation, the heuristics fallback of
    // levels 7 to 9) searches under them.
    if (prepares && H >= PreparePlies) {
        i32 tablebase = 0;
        u8 marked = 0;
        if (FFMStepCallees.PrepareMoves)
            Count = FFMStepCallees.PrepareMoves(B, Count, Moves, &tablebase);
        else
            Count = PrepareWhiteMoveList(B, Count, Moves, &tablebase, &marked, false, nullptr);
        // A non-zero count of tablebase mates does not end the node with true: the count comes from the
        // online tablebase's answer (its distances to mate; the distance-to-zeroing bytes only order the
        // moves), outside input that nothing here checks move by move: an answer given for another position
        // or side to move, castling rights the service does not see, a damaged cache file. A true taken from
        // it would report a key, or refute a Black defence, that no search proved. The answer has cut the
        // list to the moves it rates as winning; whether one of them mates within the plies left is for the
        // move loop to prove.
    }
}

// -1 when the node searches its moves itself, else the launcher's verdict (1 mate, 0 none). Only 1 is a
// proved mate: any code but 1 and 0 (no thread started, or a value the launcher does not give for a proof,
// 253 among them: the launcher answers 1, 0 or 128, and taking another code as a mate would count a mate no
// worker proved) leaves the moves to this node.
template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
int TForcedMateStep<T, G, Log, Reg, Cap, Q>::SplitOverThreads()
{
    if (!DeepEntry && Depth <= DepthWithoutBound) return -1;
    if ((B.RootPliesLeft - P) / 2 > Problem.MultithreadingLevels - 1) return -1;
    // The further probe mark that the split would test beside the probe count is never raised by any search of
    // this project (a reset only clears it): the ply stack keeps the probe count alone, MateProbeNesting.
    if (S.DeepeningNesting != 0 || S.MateProbeNesting != 0 || P == B.RootPliesLeft || HandedOver || Count < 2) return -1;
    // Nor inside a side search of the line (the block-black-pawns re-search, the queen-line search of the
    // defence analysis) or inside White's move preparation: their positions live in slots of this thread.
    if ((u16)S.BlockBlackPawnsPly != 65535 || (B.Heur & SH_ZUGZWANGTRIANGLES) || S.ReplyFilterRunning) return -1;
    // Nor inside White's move preparation (`PrepareWhiteMoveList`) or the root analysis (`SolvePosition`).
    // Every level's split reads the ply stack's move-preparation nesting count, and that count is raised while
    // either of the two runs on the thread (the level-3 steps call it by the preparation's name only). Here
    // the one count is kept as two marks, the preparation's own nesting and `bInsideSolvePosition`; the
    // split reads both, which is the one condition. A search reached from there runs on a trial position of
    // this thread's slots, and the launcher would take the published move lists of the plies above off this
    // thread's ply stack while the preparation or the root analysis above still works with them.
    if (S.PreparationNesting != 0) return -1;
    if (S.bInsideSolvePosition != 0) return -1;
    // Thirteen plies still, or eleven at a node flagged NF_EARLY_SPLIT (the heuristics choice flags a
    // position whose subtrees are large already there). The lowered threshold belongs to the rule of the
    // step itself, which every threat level keeps, the level-0 members among them: a threshold of 13 for
    // those alone would search the flagged nodes of 11 and 12 plies on one thread at level 0 while the same
    // node is split at every other level.
    if (!(P >= SplitPlies || (P >= EarlySplitPlies && (B.NodeFlags & NF_EARLY_SPLIT)))) return -1;
    const u8 a = FindMateMultithreadingLevelFFM<T, G, Log, Reg, Cap, Q>(B, Count, Moves, DeepEntry ? 0x7FFF : Depth);
    // Only a proved mate is one; a worker that failed, or any other code, leaves the moves to this node.
    if (a == FFMMateProved) return 1;
    if (a == 0) return 0;
    // 253 is the launcher's smallest worker result, -3: a worker met a position repetition, and none proved
    // a mate. The launcher's own account of its verdicts decides what it means here: taken as a mate, as the
    // step's table of verdicts has it, it would count a mate no worker proved. The node takes over the
    // repetition bound the launcher left on the ply below and answers no mate.
    if (a == LauncherRepetitionVerdict) {
        S.PerPlyWord[P] = S.PerPlyWord[P - 1];
        return 0;
    }
    return -1;
}

// The wait before each White move: pause, skip and stop requests addressed to this thread, and the hold
// of the worker scheduler. The thread's own stop (its line decided elsewhere) ends the node as a stop does:
// that stop is a mark of this thread, not a state of the solve, and a node that did not leave on it would
// search on through a line already decided, a stop that never lands.
template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
typename TForcedMateStep<T, G, Log, Reg, Cap, Q>::TWait TForcedMateStep<T, G, Log, Reg, Cap, Q>::WaitBeforeMove(int& i)
{
    const u16 context = ContextNumberOf(S);
    for (;;) {
        if (S.OwnStop) return TWait::Leave;
        u8 state = St.GetState();
        bool addressed = false;
        TSolveState::TRequestView seen;
        if (state != SS_RUN) {
            // State, target, skip depth and skip mode of one request: read apart, a state could meet the
            // target of the request that followed it.
            seen = St.ReadRequest();
            state = seen.State;
            addressed = state != SS_RUN && (seen.Target == SS_ALL_THREADS || seen.Target == context);
        }
        const u16 skipDepth = seen.SkipDepth;
        const u8 mode = seen.SkipMode;
        const u8 hold = LoadStopLevel(S);
        if (!addressed && hold == 0) return TWait::GoOn;
        if (addressed && state >= SS_STOP) return TWait::Leave;
        if (hold >= 2) return TWait::Leave;
        // A skip for another thread, met while the stop level holds this node, is left to that thread: served
        // here, its saved state would go back before that thread saw it, and the move the user put off there
        // would be searched on as if no skip had come (or this node would put off its own move for a request
        // that names another thread's node). The held node sleeps as under a pause.
        if (!addressed || state != SS_SKIPMOVE) {
            SleepMilliseconds(PauseStepMs);
            continue;
        }
        if (P < skipDepth) {
            // Below the node whose move is put off: this search is cut short and answers no mate. One ply
            // below a put-off Black reply the reply counts as done: the step above searches the other
            // replies, but the White move it searched is not proved by this visit.
            CountSkipCut(St, S);
            if (skipDepth - P == 1) ++S.SkipRepliesCountedDone;
            return TWait::Leave;
        }
        if (mode != 0 && i > 0 && i < Count) {
            PutOffListEntry(Moves, Count, i, mode);
            --i;
            PublishMoveList(S, P, Moves, Count);
        }
        if (St.RestoreAfterSkipIfStill(seen)) return TWait::GoOn;
        // A stop for another thread that refuses the restore is waited out: the restore is tried again at
        // once, without sleeping, until that stop is lifted (the state the skip saved, a pause say, comes back
        // then; left undone, the thread would go on as if it had been lifted). A stop for this thread, or its
        // stop level, leaves. Otherwise the skip is no longer in force as it was (another node served it, a
        // newer one came): the next round looks again.
        // Once that stop is lifted and the saved state is back, move i is played without another poll: a pause
        // the skip had saved takes hold at the first poll below.
        if (St.AimOfStop(context) == TSolveState::StopForAnotherThread)
            return WaitOutOtherThreadsStop(B) == PollGoOn ? TWait::GoOn : TWait::Leave;
    }
}

template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::MoveLoop()
{
    for (int i = 0; i < Count; ++i) {
        if (WaitBeforeMove(i) == TWait::Leave) return false;
        TChessboard& c = CopyIntoChildSlot(B);
        if (!c.MakeWhiteMove(&Moves[i])) continue;
        if constexpr (T == 0) {
            if (c.BlackKingChecker < 0) continue;
        }
        if constexpr (KeepsPlyBookkeeping) S.MoveIndex[P] = S.ReplyIndex[P] = (u8)i;
        if constexpr (Log) LogMoveToMovesLog(c, Moves[i], 1);
        if (IsRepeatedInLine(c)) continue;
        bool mates = false, unproved = false, mateInOne = false;
        if (!SearchCandidateReplies(c, mates, unproved, mateInOne)) return false;
        // A reply that a skip cut short leaves the move unproved: the node goes on with its other moves.
        if (mates && !unproved && mateInOne) {
            // White's check cannot be parried: a mate in one, recorded with the node's bound (the smaller
            // of its plies and its depth bound), which the one ply is within.
            (void)Record(L);
            if constexpr (Log) LogNodeResultToMovesLog(c, SR_MATE);
            return true;
        }
        if (mates && !unproved) {
            // After Black's replies, a child's true is a mate within its plies, which may be more than its
            // depth bound (a quicker mate that took a deepening's additional moves, the capture fallback's
            // full search): what the node proved is a mate within its own plies, whatever its bound. Recorded
            // with the smaller of the plies and the bound, it would be stored as a mate shorter than the one
            // proved. The additional moves are added in Record.
            (void)Record(P);
            // The mate line stands under the mating move, as the move line above it.
            if constexpr (Log) LogNodeResultToMovesLog(c, SR_MATE);
            return true;
        }
    }
    if constexpr (Log) LogNodeResultToMovesLog(B, SR_DOUBTFUL);
    return false;
}

// Black's replies to the candidate on `c`: `mates` when none escapes, `unproved` when a skip cut the search
// of one of them short (it counts as done, and the move is not proved), `mateInOne` when Black cannot parry
// White's check. False when the node is to leave.
template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::SearchCandidateReplies(TChessboard& c, bool& mates, bool& unproved, bool& mateInOne)
{
    TMove replies[ReplyCapacity];
    int r = 0;
    if (T == 0 || c.BlackKingChecker >= 0) {
        if (!c.CanBlackParryCheck()) {
            mates = mateInOne = true;
            return true;
        }
        r = c.GenerateBlackCheckEvasions(replies);
    } else {
        for (u64 figures = BlackFigureSquares(c.Fields); figures != 0; figures &= figures - 1) {
            const int sq = std::countr_zero(figures);
            // Never reached with real material (16 figures fit); a list that could not hold every reply
            // would leave replies unsearched, so the candidate is given up instead.
            if (r + MaxRepliesOfOneFigure > ReplyCapacity) return true;
            r += GenerateBlackFigureMoves(c, sq, replies + r);
        }
    }
    // The filter takes its count as 8 bits: a list of 256 replies or more (a candidate with that many replies
    // has never been met, but the list can hold them) would reach it cut to its low byte and be filtered as a
    // short list, its other replies never searched, a mate taken for proved that they may refute. Such a list
    // is searched whole in generation order.
    if (r > 1 && r <= 255 && P >= 4) {
        constexpr bool withHeuristicsTest = G == 1;
        const int f = FilterAndOrderDefenderReplies<0, withHeuristicsTest, Log>(c, (u8)r, replies);
        if (f < 0) return true;
        r = std::min(f, r);
    }
    TPublishedMoveList published(S, (u16)(P - 1));
    if constexpr (KeepsPlyBookkeeping) published.Publish(replies, r);
    int made = 0;
    for (int j = 0; j < r; ++j) {
        TChessboard& g = CopyIntoChildSlot(c);
        const i8 k = g.MakeBlackMove(&replies[j], false);
        if (k == 0) continue;
        ++made;
        if (k < 0) return true;
        if constexpr (KeepsPlyBookkeeping) S.MoveIndex[P - 1] = S.ReplyIndex[P - 1] = (u8)std::min(j, 255);
        if constexpr (Log) LogMoveToMovesLog(g, replies[j], 1);
        u16 childDepth = DeepEntry ? DeepEntryChildDepth : (u16)(Depth - 1);
        if constexpr (Cap) {
            if (c.Fields[c.LastMove.To] == WQUEEN && CountUnlistedBlackFiguresOffEdge(B) < 3 && childDepth > QueenMoveDepthCap)
                childDepth = QueenMoveDepthCap;
        }
        if (IsRepeatedInLine(g)) return true;
        const u32 countedDone = S.SkipRepliesCountedDone;
        const bool mated = SearchChild(g, childDepth);
        if (S.SkipRepliesCountedDone != countedDone) {
            S.SkipRepliesCountedDone = countedDone;
            unproved = true;
            continue;
        }
        if (mated) continue;
        // The reply is mated only when the capture fallback proves it; the replies after it are searched
        // all the same. Accepting the White move at once on the fallback's mate, without the replies that
        // follow the escaping one, would count those replies as mated unsearched: a mate nobody proved. It
        // runs after a stop too: its core search answers no mate at every White move it leaves on the stop,
        // and the stop ends this node at its next wait before a move.
        if (!CaptureFallback(c, g)) return true;
    }
    mates = T == 0 || c.BlackKingChecker >= 0 || made >= 1;
    return true;
}

template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::SearchChild(TChessboard& g, u16 childDepth)
{
    bool r;
    if (FFMStepCallees.SearchChild) {
        r = FFMStepCallees.SearchChild(g, childDepth);
    } else {
        constexpr TFFMStepKey k = FFMChildStep(Self);
        r = FindForcedMateThreadLevel<k.Level, k.Group, k.LogMoves, k.UseRegister, k.CapDepth, k.QuickDepth>(g, childDepth);
        if constexpr (FFMHasRelaxation(Self)) {
            if (!r && KnightCheckCycle) {
                constexpr TFFMStepKey x = FFMRelaxationStep(Self);
                const u8 level = S.FFMThreatLevel;
                S.FFMThreatLevel = 3;
                g.HeurParams = ComputeHeurParams(g);
                r = FindForcedMateThreadLevel<x.Level, x.Group, x.LogMoves, x.UseRegister, x.CapDepth, x.QuickDepth>(g, childDepth);
                S.FFMThreatLevel = level;
            }
        }
    }
    CleanUpSkipAfterChild();
    return r;
}

// A skip aimed below this node that is still pending when the child returns ends here.
template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
void TForcedMateStep<T, G, Log, Reg, Cap, Q>::CleanUpSkipAfterChild()
{
    if (St.GetState() != SS_SKIPMOVE) return;
    // Decided on one request and restored only while that request is in force: a skip served meanwhile and
    // a newer one asked for another thread must not be the one that ends here.
    const TSolveState::TRequestView seen = St.ReadRequest();
    if (seen.State != SS_SKIPMOVE) return;
    const u16 target = seen.Target;
    if (!(target == SS_ALL_THREADS || target == ContextNumberOf(S) || IsChildThreadIndex(B, target))) return;
    if (seen.SkipDepth >= P) return;
    St.RestoreAfterSkipIfStill(seen);
}

template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::RunFallbackSearch(TChessboard& g)
{
    // The ordinary search counts a put-off reply as done and keeps no mark of it: a mate it found while a
    // skip cut a search anywhere in the solve is no proof.
    const u32 cuts = St.SkipCuts.load(std::memory_order_acquire);
    const u32 countedDone = S.SkipRepliesCountedDone;
    bool mate;
    if (FFMStepCallees.FallbackSearch) {
        mate = FFMStepCallees.FallbackSearch(g) > 0;
    } else {
        S.AdditionalMovesUsed = 0;
        mate = FindMate<SM_SOLVE, Log>(g, true) > 0;
        // A mate that needs the additional moves of an enclosing deepening may be longer than the child's plies:
        // taken, the reply would count as mated within them, which no search proved (a false key).
        mate = mate && !(S.AdditionalMovesUsed != 0 && S.DeepeningNesting != 0);
    }
    S.SkipRepliesCountedDone = countedDone;
    return mate && St.SkipCuts.load(std::memory_order_acquire) == cuts;
}

// The ordinary search of a child after White has won Black's last active material. Its mate refutes the
// escaping reply only (SearchCandidateReplies searches the replies after it).
template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::CaptureFallback(const TChessboard& c, TChessboard& g)
{
    // The re-check asks for at least 2 plies left on the reply board.
    if (g.PliesLeft < 2) return false;
    const int to = c.LastMove.To;
    const bool queenWon = to < 64 && B.Fields[to] == BQUEEN && c.BlackQueens == 0;
    if (!queenWon && !DidCaptureLeaveBlackFiguresTrapped(c)) return false;
    if (g.WhiteQueens + g.WhiteRooks < 1) return false;
    if (WhiteOfficers(g) + (KingsDistance(g) <= 3 ? 1 : 0) < 3) return false;
    const int black = BlackOfficers(g);
    if (black >= 2 || (black == 1 && HasAnyBlackFigureMove(g))) return false;
    g.Heur &= ~(u32)SH_FINDFORCEDMATE;
    if (g.WhiteQueens + g.WhiteRooks >= 2 && P > 13) g.Heur |= SH_SKIPWORSTWHITEMOVES;
    g.HeurParams = ComputeHeurParams(g);
    bool ok = RunFallbackSearch(g);
    constexpr u32 kingZone = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    if (!ok && (g.Heur & kingZone)) {
        g.Heur = (g.Heur & ~kingZone) | SH_DONTLETPROMOTEDFIGUREMOVE | SH_SAVEQUEENROOK;
        u8 index = 255;
        if (black != 0) {
            int square = 255;
            for (int sq = 0; sq < 64; ++sq)
                if (g.Fields[sq] >= BBISHOP) {
                    square = sq;
                    break;
                }
            if (square != 255) index = AddDontLetFigureUnblockField(g, (u8)square);
        }
        g.HeurParams = ComputeHeurParams(g);
        ok = RunFallbackSearch(g);
        if (index != 255) {
            // The parameters pack the list: the trial's entry out, fresh ones.
            RemoveDontLetFigureUnblockField(g, index, nullptr);
            g.HeurParams = ComputeHeurParams(g);
        }
    }
    return ok;
}

// The conditions in their order: root plies, a skip or a stop for this thread or all (the thread's own stop,
// OwnStop, is the stop aimed at this thread's own context), the stop level, the scheduler's stop count, the
// ply stack's register veto, the position's eligibility (one-colour mode included).
template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::IsRecordingRefused() const
{
    if (B.RootPliesLeft <= RegisterRootPlies) return true;
    const u8 state = St.GetState();
    if (S.OwnStop || (state >= SS_SKIPMOVE && St.Addresses(ContextNumberOf(S)))) return true;
    if (LoadStopLevel(S) >= 2 || LoadCancelCount(S) != 0) return true;
    return !CanUseTemporaryRegister(B);
}

// The node is mated within min(p, cap) plies, plus twice the additional moves when a search of the node
// accepted a mate within them: stored when the position and the solve allow it.
template <int T, int G, bool Log, bool Reg, bool Cap, int Q>
bool TForcedMateStep<T, G, Log, Reg, Cap, Q>::Record(u16 cap)
{
    if constexpr (Reg) {
        TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(B);
        if (!reg || IsRecordingRefused() || !reg->MakeRoomForEntry()) return true;
        // Twice the added moves whenever the flag is set, also when it was set before the node began (the node's
        // checks clear it while they run): the length stored is never shorter than the line's allowance. The
        // moves added are the enclosing deepening's additional moves (AdditionalMovesAllowance), the moves a mate
        // under the flag may run beyond the node's plies; the "Partially" steps add the deepening's cut of the
        // plies (DepthReduction) instead. The deepening searches raise and lower both by the same amount and arm
        // the allowance with the cut itself, so whenever the allowance is above 0 the cut equals it, and the cut
        // is never the smaller: either word files the mate at least as long as proved (a shorter entry would be
        // a mate nobody proved). A count of 0 or below adds nothing: a negative one would file it shorter.
        const bool used = S.AdditionalMovesUsed != 0 || EntryAdditionalMovesUsed != 0;
        const i16 moves = RecordsWithDepthReduction ? S.DepthReduction : S.AdditionalMovesAllowance;
        const u16 extra = used && moves > 0 ? (u16)(2 * moves) : 0;
        const u16 plies = (u16)(std::min(P, cap) + extra);
        reg->InsertEntry(plies, B, true);
        AuditProof(B, FFMProofRecord, plies);
    }
    return true;
}

} // namespace ffm_step

template <int FFMThreatLevel, int VerifyHeuristics, bool LogMoves, bool bUseTemporaryRegister, bool bCapDepthAfterQueenMove,
          int LookForQuickerMateDepth>
bool FindForcedMateThreadLevel(TChessboard& board, u16 depth)
{
    static_assert(FFMBuiltSteps().Contains(TFFMStepKey{FFMThreatLevel, VerifyHeuristics, LogMoves, bUseTemporaryRegister,
                                                           bCapDepthAfterQueenMove, LookForQuickerMateDepth}),
                  "a step instance outside the grid");
    ffm_step::TForcedMateStep<FFMThreatLevel, VerifyHeuristics, LogMoves, bUseTemporaryRegister, bCapDepthAfterQueenMove, LookForQuickerMateDepth>
        step(board, depth);
    return step.Run();
}

#define KV_FFM_DECLARE_STEP(t, g, log, reg, cap, q) extern template bool FindForcedMateThreadLevel<t, g, log, reg, cap, q>(TChessboard&, u16);
KV_FFM_ALL_GRID_ROWS(KV_FFM_DECLARE_STEP)
#undef KV_FFM_DECLARE_STEP
