#include "search/shortsearches/MoveListMateSolver.h"

#include <algorithm>
#include <memory>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SolutionTree.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/searchstate/MoveListCapacity.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

// Below the root the move preparation is worth its cost only for deep probes.
constexpr u16 PreparationMinPlies = 11;
// The shallow tries of a Black node stop at this depth.
constexpr u16 ShallowTryMaxDepth = 7;

u32 SkipCutsOf(const TChessboard& b) { return b.Problem ? b.Problem->SolveState.SkipCuts.load(std::memory_order_relaxed) : 0; }

// Answers a White node from the global register; false when the register does not speak for it. The
// answer is for the node's own plies, not the probe depth: a mate the register knows within them is a
// mate of the node, and a store above takes it as one within its own plies.
bool ProbeGlobalRegister(const TChessboard& b, i8& result)
{
    if (!(b.NodeFlags & NF_GLOBAL_REGISTER_COVERED) || b.Problem->DefenceAnalysisActive || !HasNoCastlingOrEnPassantRights(b))
        return false;
    TGlobalSubregister* sub = GetOrLoadSubregister(b);
    if (!sub) return false;
    const u16 v = IsMateByIndex(sub, b);
    ReleaseGlobalSubregister(sub);
    // 65535 is the register's "unknown", not "no mate": the node searches on, as every other look-up of
    // the global register does with it. Taken as 0 it would refute a move whose mate the register simply
    // does not hold.
    if (v == GlobalRegisterNoAnswer) return false;
    result = v != 0 && v <= b.PliesLeft ? 1 : 0;
    return true;
}

// One-colour play keys the register only in its mode 3 (the separated bishop) or off.
bool IsKeyableOneColourMode(const TChessboard& b)
{
    const u8 oneColour = b.OneColourMode();
    return oneColour == 0 || oneColour == 3;
}

// The register is asked about the node's own plies, as the global register is. Near the leaves only
// a deepening that lets a known mate run beyond its iteration (an allowance of moves) asks it.
bool ProbeTemporaryRegister(const TChessboard& b, i8& result)
{
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(b);
    if (!reg || !IsProblemLongEnoughForRegister(b)) return false;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    if (b.PliesLeft < 3 && !(s.DeepeningNesting != 0 && s.AdditionalMovesAllowance > 0)) return false;
    if (!IsEligibleForTemporaryRegister(b) || !IsKeyableOneColourMode(b)) return false;
    const i8 r = reg->Find(b.PliesLeft, b, b.Heur, b.HeurParams);
    if (r == TR_NO_ANSWER || (r == TR_DOUBTFUL && b.Pass >= 2)) return false;
    result = r;
    return true;
}

// The node's position as the root of the probe: the register is not asked about the position it is to
// prove, and only there does the move preparation run under a heuristic the solver itself belongs to.
bool IsProbeRoot(const TChessboard& b) { return b.PliesLeft == b.RootPliesLeft; }

bool AreKingsTwoApartOnOneLine(const TChessboard& b)
{
    const int df = std::abs(b.WhiteKingFile - b.BlackKingFile);
    const int dr = std::abs(b.WhiteKingRank - b.BlackKingRank);
    return std::max(df, dr) == 2 && df + dr == 2;
}

u8 GenerateWhiteMoves(const TChessboard& b, TMove* moves)
{
    return GenerateFullWhiteMoveList(b, moves);
}

u8 PrepareMoves(TChessboard& b, u16 depth, u8 count, TMove* moves)
{
    if (IsProbeRoot(b)) {
        b.Heur &= ~(u32)SH_CAPTUREKNIGHT;
        count = SearchRecursion::PrepareWhiteMoveList(b, count, moves, nullptr, nullptr, false, nullptr);
        b.Heur |= SH_CAPTUREKNIGHT;
        // The variant of SH_CAPTUREKNIGHT goes back to the ordinary one, the only variant in which the probe
        // runs: the preparation of the root's list must not leave the scoring that called the probe in another.
        b.PlyStack->SearchState.Data.CaptureKnightVariant = 0;
        return count;
    }
    if (depth >= PreparationMinPlies && b.PliesLeft >= PreparationMinPlies)
        count = SearchRecursion::PrepareWhiteMoveList(b, count, moves, nullptr, nullptr, false, nullptr);
    return count;
}

// A black pawn next to the capture square can take back: unless a pin to its king along another line
// than its capture diagonal holds it.
bool CanBlackPawnRetake(const TChessboard& c, int pawnFile, int pawnRank, int toFile)
{
    if (pawnFile < 0 || pawnFile > 7 || c.Fields[MakeSquare(pawnFile, pawnRank)] != BPAWN) return false;
    const int df = c.BlackKingFile - pawnFile;
    const int dr = c.BlackKingRank - pawnRank;
    const bool aligned = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
    if (!aligned) return true;
    // The capture runs one file towards toFile and one rank down: a pin along that very diagonal allows it.
    const int stepFile = toFile - pawnFile;
    if (df != 0 && std::abs(df) == std::abs(dr) && (df > 0) == (stepFile < 0) && dr > 0) return true;
    return !c.IsPinnedToBlackKing(pawnFile, pawnRank);
}

bool CanBlackPawnRetakeOn(const TChessboard& c, int t)
{
    const int f = SquareFile(t), r = SquareRank(t);
    if (r >= 6 || c.BlackPawns == 0) return false;
    return CanBlackPawnRetake(c, f - 1, r + 1, f) || CanBlackPawnRetake(c, f + 1, r + 1, f);
}

enum class TKnightCapture { NotOne, Skip, Mates, Search };

// The shortcut of a capture of a black knight on the child board c.
TKnightCapture JudgeKnightCapture(const TChessboard& b, TChessboard& c, const TMove& m, bool prove)
{
    if (b.Fields[m.To] != BKNIGHT) return TKnightCapture::NotOne;
    if (CanBlackPawnRetakeOn(c, m.To)) return TKnightCapture::Skip;
    const int f = SquareFile(m.To), r = SquareRank(m.To);
    if (c.IsFieldAttackedByBlack(f, r) && !IsFieldAttackedByWhite(c, f, r)) return TKnightCapture::Skip;
    if (!prove) return BlackKingHasFlightSquare(c, c.BlackKingFile, c.BlackKingRank) ? TKnightCapture::Search : TKnightCapture::Mates;
    // The ordinary search judges the capture on the child as it stands, with all the plies the board has
    // left, at any probe depth: a mate it proves is a mate within the node's plies, the bound every answer
    // of the node keeps. Only a child without plies is left out: the ordinary search is not made for one,
    // and there the mate-in-one test of the node (which ran, the depth being 1) has already said no.
    if (c.PliesLeft == 0) return TKnightCapture::Search;
    return SearchRecursion::SearchDefenderReplies<SM_SOLVE, false>(c) == SR_MATE ? TKnightCapture::Mates : TKnightCapture::Search;
}

// The poll before move `index`: false when the node is to end. Once a served skip has put the saved state back, the node goes on with the move at `index`; a pause that comes
// back with it takes hold at the next poll. A skip that puts off a move reorders the list; the node then
// publishes the list and its count for its ply, under the guard that takes them back when the node returns,
// so that no reader follows them into the node's frame once it is gone.
bool GoOnAfterPoll(TChessboard& b, bool white, TMove* moves, u8 count, int& index, TPublishedMoveList& published)
{
    if (!b.Problem || !b.PlyStack) return true;
    const int before = index;
    const bool goOn = PollSolveStateBetweenMoves(b, white, true, moves, count, index, true) == PollGoOn;
    if (index < before) published.Publish(moves, count);
    return goOn;
}

void ReportProgress(TChessboard& b, u16 depth)
{
    if (b.PliesLeft < 5 || (b.PliesLeft - 5) % 6 != 0 || depth <= 5) return;
    if (TProgressCallback hook = ProgressCallback) {
        hook(&b, 0);
        if (b.PlyStack) b.PlyStack->SearchState.Data.LastProgressTick = GetTickCountMs();
    }
}

// A heuristic verdict goes where only the heuristic passes read it: the sub-register of the board's own
// special heuristics, which the final pass, run without any, never asks (and drops before it starts).
bool IsReadOnlyByHeuristicPasses(const TChessboard& b) { return b.Heur != 0 && b.Pass < 2; }

u32 RepetitionCutsOf(const TChessboard& b) { return b.PlyStack ? b.PlyStack->SearchState.Data.RepetitionCuts : 0; }

// Stores only when no skip request cut a line below the node since it began, and a failure only when no
// repetition of a position above the node refuted a line below it: a line cut short proved nothing, and a
// repetition refutes only on this line of play, so either stored as the node's result would file a verdict
// that does not hold for the position.
void StoreIfUncut(TChessboard& b, u16 depth, i8 result, u32 entryCuts, u32 entryRepetitionCuts)
{
    if (SkipCutsOf(b) != entryCuts) return;
    if (result != 1 && RepetitionCutsOf(b) != entryRepetitionCuts) return;
    StoreMoveListSolveResult(b, depth, result);
}

} // namespace

i8 SolveWhiteNodeForMoveList(TChessboard& b, u16 depth, TMove* move, bool prove, TSolutionNode* node)
{
    // The plies of the board bound the search: a child slot exists for every ply still to play.
    depth = std::min(depth, b.PliesLeft);
    if (depth == 0 || !b.PlyStack || !b.Problem) return 0;
    const u32 entryCuts = SkipCutsOf(b), entryRepetitionCuts = RepetitionCutsOf(b);
    if (!IsProbeRoot(b)) {
        i8 r = 0;
        if (ProbeGlobalRegister(b, r) || ProbeTemporaryRegister(b, r)) {
            if (r == 1 && node) node->AddFromTemporaryRegisterChild();
            return r;
        }
    }
    if (depth == 1 || (b.BlackKingEdgeDistance() == 0 && AreKingsTwoApartOnOneLine(b))) {
        if (b.HasWhiteMateInOne()) return 1;
    }
    TMove moves[WhiteMoveListCapacity];
    u8 count = PrepareMoves(b, depth, GenerateWhiteMoves(b, moves), moves);
    ReportProgress(b, depth);
    TPublishedMoveList published(b.PlyStack->SearchState.Data, b.PliesLeft);
    for (int i = 0; i < count; ++i) {
        if (!GoOnAfterPoll(b, true, moves, count, i, published)) return 0;
        std::unique_ptr<TSolutionNode> child;
        if (node) child = std::make_unique<TSolutionNode>(moves[i].From, moves[i].To);
        TChessboard& c = *b.PlyStack->ChildSlot(b.PliesLeft);
        c = b;
        c.Parent = &b;
        TMove m = moves[i];
        if (!c.MakeWhiteMove(&m)) continue;
        bool mates = false;
        const TKnightCapture capture = JudgeKnightCapture(b, c, moves[i], prove);
        if (capture == TKnightCapture::Skip) continue;
        if (capture == TKnightCapture::Mates) mates = true;
        else if (depth >= 2) mates = SolveBlackNodeForMoveList(c, (u16)(depth - 1), prove, child.get());
        if (!mates) continue;
        *move = moves[i];
        if (prove) StoreIfUncut(b, depth, 1, entryCuts, entryRepetitionCuts);
        if (node) node->Children.push_back(std::move(child));
        return 1;
    }
    StoreIfUncut(b, depth, -1, entryCuts, entryRepetitionCuts);
    return 0;
}

bool SolveBlackNodeForMoveList(TChessboard& b, u16 depth, bool prove, TSolutionNode* node)
{
    depth = std::min(depth, b.PliesLeft);
    auto fail = [node] {
        if (node) node->ClearChildren();
        return false;
    };
    if (depth < 2 || !b.PlyStack) return fail();
    TMove replies[ReplyListCapacity];
    int count = GenerateFullBlackMoveList(b, replies);
    if (prove) {
        count = SearchRecursion::FilterAndOrderDefenderReplies<SM_SOLVE, true, false>(b, (u8)count, replies);
        if (count < 0) return fail();
    }
    bool anyReply = false;
    TPublishedMoveList published(b.PlyStack->SearchState.Data, b.PliesLeft);
    for (int i = 0; i < count; ++i) {
        if (!GoOnAfterPoll(b, false, replies, (u8)count, i, published)) return fail();
        TChessboard& c = *b.PlyStack->ChildSlot(b.PliesLeft);
        c = b;
        c.Parent = &b;
        TMove m = replies[i];
        const i8 made = c.MakeBlackMove(&m, false);
        if (made < 0) return fail();
        if (made != 1) continue;
        anyReply = true;
        TSolutionNode* replyNode = node ? &node->AddChild(replies[i].From, replies[i].To) : nullptr;
        TMove scratch{};
        bool answered = false;
        const u16 shallowLimit = depth > 3 ? std::min<u16>((u16)(depth - 3), ShallowTryMaxDepth) : 0;
        for (u16 j = 1; j <= shallowLimit && !answered; j += 2) {
            const TChessboard saved = c;
            answered = SolveWhiteNodeForMoveList(c, j, &scratch, prove, replyNode) == 1;
            c = saved;
        }
        if (answered) continue;
        if (SolveWhiteNodeForMoveList(c, (u16)(depth - 1), &scratch, prove, replyNode) < 1) return fail();
    }
    if (anyReply || b.BlackKingChecker >= 0) return true;
    return fail();
}

void StoreMoveListSolveResult(TChessboard& b, u16 depth, i8 result)
{
    if (!b.Problem || !b.PlyStack) return;
    TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(b);
    if (!reg || !IsProblemLongEnoughForRegister(b) || b.PliesLeft < 3) return;
    // Nothing is stored from a search the scheduler has cancelled for this thread.
    if (IsThreadCalledBack(b) || LoadCancelCount(b.PlyStack->SearchState.Data) != 0) return;
    if (!IsEligibleForTemporaryRegister(b) || !IsKeyableOneColourMode(b)) return;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    if (result == 1) {
        // A mate of the node is one within its plies, whatever the depth: the registers answer the nodes
        // below for their own plies and the ordinary search judges a knight capture with all of them. A
        // mate that leaned on a known mate within the deepening's allowance is a mate within the node's
        // plies plus the allowance's moves, no shorter. The allowance counts only when it is positive: a
        // negative one would file the mate as one within fewer plies than were proved (or, the plies being
        // unsigned, wrap them), and the register would then report a mate where none is proved.
        const u16 proved = s.AdditionalMovesUsed ? (u16)(b.PliesLeft + 2 * std::max<int>(0, s.AdditionalMovesAllowance)) : b.PliesLeft;
        if (reg->Capacity.load(std::memory_order_relaxed) != 0 && reg->MakeRoomForEntry()) reg->InsertEntry(proved, b, true);
        return;
    }
    // Any other answer than a mate (the solver passes none but -1). A node on the probe's full line (its plies
    // minus the depth equal to the probe's base plies, a depth above the plies never on it) files its failure
    // for all its plies, as a heuristic verdict, in the sub-register of its special heuristics; every other
    // failure is filed within the depth the node searched.
    // A depth above the node's plies searched only the plies: filed for the depth, the failure would claim
    // plies nobody searched.
    const u16 searched = std::min(depth, b.PliesLeft);
    const bool onFullLine = depth <= b.PliesLeft && b.PliesLeft - depth == s.StaticProbePlies[0];
    if (onFullLine && result < 0 && IsReadOnlyByHeuristicPasses(b)) {
        reg->Add(b.PliesLeft, b, b.Heur, b.HeurParams);
        return;
    }
    // On the full line under no special heuristic, or in the final pass, the failure for all the plies would
    // be read as a fact: the sub-register of (0, HeurParams) is the one the exact pass itself asks, and its
    // reply probes (ProbeBlackRepliesInGlobalRegister) take a doubtful "no mate" there as an escape, in any
    // pass. A verdict of `depth` plies stored for plies nobody searched would then refute a first move for
    // good. So it is filed within its depth, as off the full line.
    //
    // An answer of 0 on the full line would be filed with InsertEntry as "no mate within the node's plies",
    // one of 2 to 127 as "no mate within the plies and the deepening's allowance": both in the own table,
    // which holds only what exact searches proved. The solver proves no such thing (it runs only under the
    // capture-knight heuristic, its lists are cut by the move preparation and its replies refuted by doubtful
    // answers), and an unproved "no mate" taken as a fact would refute a first move for good. These answers
    // are filed within their depth under the board's heuristics too.
    if (searched >= 1) reg->Add(searched, b, b.Heur, b.HeurParams);
}
