#include "search/quickermate/SingleQueenLevelSearch.h"

#include <algorithm>
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardfacts/SingleQueenMateFields.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/searchstate/SearchResult.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/quickermate/LevelSearchHelpers.h"

namespace {

u8 TargetOfLevel(u32 packed, int level) { return (u8)((packed >> (8 * level)) & 0xFF); }

bool SameMove(const TMove& a, const TMove& b)
{
    return a.From == b.From && a.To == b.To && (a.Promotion & 31) == (b.Promotion & 31);
}

u32 MoveWord(const TMove& m) { return (u32)m.From | ((u32)m.To << 8) | ((u32)m.Promotion << 16) | ((u32)m.SortKey << 24); }

// The answer of the global register, when it has one: 1 mate within the plies (or within the
// allowance of a nested short search), 0 none.
bool ProbeGlobalRegister(TChessboard& b, i8& result)
{
    if (!(b.NodeFlags & NF_GLOBAL_REGISTER_COVERED) || b.Problem->DefenceAnalysisActive || !HasNoCastlingOrEnPassantRights(b))
        return false;
    TGlobalSubregister* sub = GetOrLoadSubregister(b);
    if (!sub) return false;
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    const u16 v = IsMateByIndex(sub, b);
    ReleaseGlobalSubregister(sub);
    if (v == GlobalRegisterNoAnswer) return false;
    const int p = b.PliesLeft, a = s.AdditionalMovesAllowance;
    if (v == 0) result = SR_NOMATE;
    else if (v <= p) result = SR_MATE;
    else if (s.DeepeningNesting != 0 && a != 0 && v <= p + 2 * a) {
        s.AdditionalMovesUsed = 1;
        result = SR_MATE;
    } else {
        result = SR_NOMATE;
    }
    return true;
}

// White's moves of the node: the queen's alone when there is one, else every figure's (the check
// evasions when the white king is in check).
u8 GenerateLevelSearchWhiteMoves(const TChessboard& b, TMove* out)
{
    if (b.WhiteQueens > 0) {
        int queen = b.FigureFieldsValid && b.WhiteQueenField >= 0 && b.Fields[b.WhiteQueenField] == WQUEEN ? b.WhiteQueenField : -1;
        for (int sq = 0; queen < 0 && sq < 64; ++sq)
            if (b.Fields[sq] == WQUEEN) queen = sq;
        return queen >= 0 ? b.GenerateWhiteFigureMoves(queen, out) : 0;
    }
    if (b.WhiteKingChecker >= 0) return b.GenerateWhiteCheckEvasions(out);
    int count = 0;
    for (int sq = 0; sq < 64 && count < MaxMovesPerPosition - 32; ++sq)
        if (IsWhiteFigure(b.Fields[sq])) count += b.GenerateWhiteFigureMoves(sq, out + count);
    return (u8)count;
}

template <bool Aggregated>
class TLevelSearchNode {
public:
    TLevelSearchNode(TChessboard& board, u8 levelNumber)
        : B(board), S(board.PlyStack->SearchState.Data), Problem(*board.Problem), LevelNumber(levelNumber),
          EntrySkipCuts(board.Problem->SolveState.SkipCuts.load(std::memory_order_relaxed))
    {
    }

    i8 Run();

private:
    TChessboard& B;
    TSearchStateData& S;
    TProblemContext& Problem;
    // The caller's level number: only the node's flag is taken from it.
    const u8 LevelNumber;
    const u32 EntrySkipCuts;
    bool Stopped = false;
    // Handed to the ordering of the node's moves and to the searches below it.
    bool Flag = false;

    i8 RunTargetsOfPattern();
    bool LookUpRegister(i8& result) const;
    i8 SearchLevels(int level);
    bool IsStorable() const;
    void StoreMate();
    void StoreUnproved();
};

template <bool Aggregated>
i8 Search(TChessboard& board, u8 levelNumber)
{
    return TLevelSearchNode<Aggregated>(board, levelNumber).Run();
}

template <bool Aggregated>
i8 TLevelSearchNode<Aggregated>::Run()
{
    i8 result;
    if (ProbeGlobalRegister(B, result)) return result;
    Flag = LevelNumber != 0;
    if (S.LevelTargetMode == 0) Flag = LevelSearchFlag(B, LevelNumber, TargetOfLevel(S.LevelTargetFields, S.LevelTargetIndex & 3));
    if (S.LevelTargetMode != 0) {
        if (B.Parent && B.Fields[B.LastMove.To] > BPAWN) return SR_NOMATE;
        if (AreAllBlackPawnsBlocked(B)) return RunTargetsOfPattern();
    }
    if (LookUpRegister(result)) return result;
    const int p = B.PliesLeft;
    if (p == 1) {
        Problem.NodeCounter.fetch_add(1, std::memory_order_relaxed);
        Problem.DefenceNodeCounter.fetch_add(1, std::memory_order_relaxed);
        ++ThreadNodeTally;
        return B.HasWhiteMateInOne() ? SR_MATE : SR_NOMATE;
    }
    if (B.WhiteQueens == 0 && B.WhitePawns == 0) return SR_DOUBTFUL;
    if (p % 16 == 9) {
        if (TProgressCallback hook = ProgressCallback) hook(&B, 0);
        S.LastProgressTick = GetTickCountMs();
    }
    return SearchLevels(S.LevelTargetIndex & 3);
}

// Without target squares yet: the squares of the pattern are computed and tried level by level.
template <bool Aggregated>
i8 TLevelSearchNode<Aggregated>::RunTargetsOfPattern()
{
    const u32 packed = GetPackedCandidateFields(B);
    // No target is tried any more. The node's HeurParams is recomputed only for a mate; otherwise it keeps the
    // last level's: nothing searches this board further, and the callers at the root compute their own when
    // they go on without a mate.
    const auto reset = [&] {
        S.LevelTargetFields = NoPackedFields;
        S.LevelTargetIndex = 0;
        S.LevelTargetMode = 1;
    };
    if (packed == NoPackedFields) {
        S.LevelTargetFields = NoPackedFields;
        S.LevelTargetMode = 1;
        S.LevelTargetIndex = 0;
        return SR_NOMATE;
    }
    S.LevelTargetFields = packed;
    S.LevelTargetMode = 0;
    bool doubtful = false;
    for (int level = 0; level < 4 && TargetOfLevel(packed, level) != 255; ++level) {
        S.LevelTargetIndex = (u8)level;
        B.HeurParams = ComputeHeurParams(B);
        // The pattern's levels are searched by this form again, not by the root form: the root form appends
        // each move it proves to the found list as a key, and a node below the root that did so would report
        // its own moves as first moves.
        const i8 r = Search<Aggregated>(B, LevelNumber);
        if (r == SR_MATE) {
            reset();
            B.HeurParams = ComputeHeurParams(B);
            return SR_MATE;
        }
        if (r < 0) doubtful = true;
    }
    reset();
    return doubtful ? SR_DOUBTFUL : SR_NOMATE;
}

template <bool Aggregated>
bool TLevelSearchNode<Aggregated>::LookUpRegister(i8& result) const
{
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(B);
    const int p = B.PliesLeft, P = B.RootPliesLeft;
    if (!reg || P < 10) return false;
    if (!(p >= 3 || (S.DeepeningNesting != 0 && S.AdditionalMovesAllowance >= 1))) return false;
    if (!CanUseTemporaryRegister(B) || p == P) return false;
    const i8 r = reg->Find((u16)p, B, B.Heur, B.HeurParams);
    if (r < SR_DOUBTFUL) return false;
    result = r;
    return true;
}

template <bool Aggregated>
bool TLevelSearchNode<Aggregated>::IsStorable() const
{
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(B);
    if (!reg || reg->Capacity.load(std::memory_order_relaxed) == 0) return false;
    if (B.RootPliesLeft <= 9 || B.PliesLeft <= 2 || S.RegisterStoreVeto || IsThreadCalledBack(B)) return false;
    if (LoadStopLevel(S) >= 2) return false;
    // A line below was cut short by a skip: what came back is no verdict on the position. The count is the
    // solve's own, so a skip served in another thread's line refuses the store too: the node cannot tell
    // whose line a skip cut, and a store refused costs only a later search, where a cut line stored as a
    // verdict would be a fact no search proved.
    if (Problem.SolveState.SkipCuts.load(std::memory_order_relaxed) != EntrySkipCuts) return false;
    return CanUseTemporaryRegister(B);
}

template <bool Aggregated>
void TLevelSearchNode<Aggregated>::StoreMate()
{
    if (!IsStorable() || !TemporaryRegisterOf(B)->MakeRoomForEntry()) return;
    const int a = std::max<int>(0, S.AdditionalMovesAllowance);
    const u16 plies = S.AdditionalMovesUsed ? (u16)(B.PliesLeft + 2 * a) : B.PliesLeft;
    TemporaryRegisterOf(B)->InsertEntry(plies, B, true);
}

// No mate came back: the queen's moves alone were tried, against the king's replies alone, so this is
// a finding under SH_SINGLEQUEENMATE only, kept in the sub-register of the heuristics.
template <bool Aggregated>
void TLevelSearchNode<Aggregated>::StoreUnproved()
{
    if (Stopped || !IsStorable() || (B.Heur == 0 && Problem.SafeMode)) return;
    TemporaryRegisterOf(B)->Add(B.PliesLeft, B, B.Heur, B.HeurParams);
}

template <bool Aggregated>
i8 TLevelSearchNode<Aggregated>::SearchLevels(int level)
{
    const u16 p = B.PliesLeft;
    const bool root = !Aggregated;
    const int share = root && S.ThreadCap > 1 ? S.ThreadCap : 1;
    const int context = share > 1 ? S.ContextNumber % share : 0;
    // The moves that mated, kept by move and not by index: a later level orders the list afresh (and a
    // served skip moves it about), so an index would then point at another move.
    std::vector<TMove> mated;
    bool doubtful = false;
    TMove moves[MaxMovesPerPosition];
    TPublishedMoveList published(S, p);
    for (;;) {
        const u8 target = TargetOfLevel(S.LevelTargetFields, level);
        u8 count = GenerateLevelSearchWhiteMoves(B, moves);
        // The shortcut proves a mate without naming the move, so the root searches its moves instead.
        if (OrderLevelSearchWhiteMoves(B, count, moves, target) && !root) return SR_MATE;
        published.Publish(moves, count);
        for (int i = 0; i < count; ++i) {
            if (share > 1 && i % share != context) continue;
            if (std::any_of(mated.begin(), mated.end(), [&](const TMove& m) { return SameMove(m, moves[i]); })) continue;
            // A served skip puts the previous move off and steps back, and then brings back the solve state and
            // target that the skip saved, as every node serves a skip (ServeSkipRequest, the scheduler's skip
            // rule), rather than setting the state to run without the spin byte: a run state in its place would
            // wipe out a pause the user asked for before the skip (the saved state), or a stop that came meanwhile
            // (the restore leaves every state but the skip as it is).
            // Whatever the poll answers when the node is to leave, the node leaves with no mate: its Black
            // node never serves a skip, so the 1 that the core node gives one ply below a Black skip target
            // would travel up as a mate no search proved, and at the root become a key.
            if (PollSolveStateBetweenMoves(B, true, true, moves, count, i) != PollGoOn) {
                Stopped = true;
                return SR_NOMATE;
            }
            TChessboard& child = *B.PlyStack->ChildSlot(p);
            child = B;
            child.Parent = &B;
            TMove m = moves[i];
            if (!child.MakeWhiteMove(&m)) continue;
            S.MoveIndex[p] = (u8)i;
            S.ReplyIndex[p] = (u8)i;
            // A stop or a skip that came while the replies were searched is served at the next move's poll:
            // a line it cut short comes back below 1 (the nodes below leave with no mate), so a mate that
            // came back was proved before it and is kept, and the mate store refuses while the thread is
            // called back.
            const i8 r = (i8)LevelSearchBlackReplies(child, Flag);
            if (r == SR_MATE) {
                StoreMate();
                if (!root) return SR_MATE;
                B.PlyStack->SearchState.List.push_back(MoveWord(moves[i]));
                mated.push_back(moves[i]);
                if (Problem.SolvingMode & SMF_SINGLESOLUTION) return SR_MATE;
            } else if (r < 0) {
                doubtful = true;
            }
        }
        if (!root) {
            StoreUnproved();
            return doubtful ? SR_DOUBTFUL : SR_NOMATE;
        }
        if (level < 3 && TargetOfLevel(S.LevelTargetFields, level) != 255 && TargetOfLevel(S.LevelTargetFields, level + 1) != 255) {
            ++level;
            continue;
        }
        break;
    }
    // Every move of the found list mated (the callers clear it before their first level), so a list that is
    // not empty proves the root's mate, also with moves that an earlier level put there.
    if (!B.PlyStack->SearchState.List.empty()) return SR_MATE;
    return doubtful ? SR_DOUBTFUL : SR_NOMATE;
}

} // namespace

i8 LevelSearch(TChessboard& board, u8 levelNumber) { return Search<false>(board, levelNumber); }

i8 LevelSearchWithAggregatedRegister(TChessboard& board, u8 flag) { return Search<true>(board, flag); }
