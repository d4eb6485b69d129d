// SearchDefenderReplies: the Black-to-move node of the core search, and its strict-edge retry.
//
// A mate is proved when every legal reply is mated; the first reply that escapes, comes back doubtful
// or repeats a position above this node ends the node with that answer. The board itself is never
// changed: every reply is made on a copy in the ply stack's slot of the node's ply.
#include <algorithm>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "registers/global/GlobalRegisterMateIndex.h"
#include "registers/global/GlobalRegisterLookups.h"
#include "registers/temporary/TemporaryRegister.h"
#include "search/nodes/RegisterProbe.h"
#include "search/replyfilters/DefenderReplyFilters.h"
#include "search/nodes/FindMate.h"
#include "search/nodes/FullMoveLists.h"
#include "search/heuristicchoice/HeuristicHooks.h"
#include "search/predicates/LegalityFilters.h"
#include "search/predicates/PositionPredicateServices.h"
#include "search/predicates/WhiteOtherFigureMoves.h"
#include "search/predicates/UnblockList.h"
#include "search/nodes/SearchNodeSupport.h"
#include "search/nodes/ShortMateSearches.h"
#include "search/nodes/SolveStatePolling.h"
#include "search/heuristicchoice/SpecialHeuristicServices.h"
#include "search/multithreading/MovesLog.h"

namespace {

// Below this many plies the replies are generated figure by figure and not filtered.
constexpr u16 FilteredReplyPlies = 4;
// One-colour play is considered only for long enough lines.
constexpr u16 OneColourMinimumPlies = 13;
// A black bishop with fewer moves is not worth lifting while Black has pawns.
constexpr u8 OneColourBishopMoves = 5;


int Sign(int v) { return (v > 0) - (v < 0); }

template <int Mode, bool LogMoves>
class TDefenderNode {
public:
    explicit TDefenderNode(TChessboard& board)
        : B(board), Problem(*board.Problem), S(board.PlyStack->SearchState.Data), D(board.PliesLeft)
    {
    }

    TSearchResult Run();

private:
    bool GenerateFilteredReplies(TSearchResult& result);
    bool TakeFilterVerdict(int verdict, TSearchResult& result);
    bool GenerateNextFigureBatch();
    void MarkQueenTarget();
    void AppendPassReply();
    bool SearchBatch(TSearchResult& result);
    bool ProbeRegisterForChild(TChessboard& child, TSearchResult& result, bool& mated);
    bool IsMatedByQuickerMate(TChessboard& child);
    TSearchResult SearchChild(TChessboard& child);
    bool TakeChildResult(TSearchResult r, const TChessboard& child, TSearchResult& result);
    void PassOverSiblingPromotions(int& i);
    void ApplyOneColourSimplification(TChessboard& child) const;

    TChessboard& B;
    TProblemContext& Problem;
    TSearchStateData& S;
    const u16 D;
    TMove Replies[ReplyListCapacity];
    u8 Count = 0;
    int ScanSquare = 0;
    bool LastBatch = true;
    bool LegalReplyMade = false;
};

template <int Mode, bool LogMoves>
TSearchResult TDefenderNode<Mode, LogMoves>::Run()
{
    if (WaitWhileThreadHeld(B) != PollGoOn) return SR_NOMATE;
    if (D == 0) {
        if (B.BlackKingChecker < 0) return SR_NOMATE;
        return B.CanBlackParryCheck() ? SR_NOMATE : SR_MATE;
    }
    TSearchResult result;
    if (D >= FilteredReplyPlies) {
        if (GenerateFilteredReplies(result)) return result;
    } else if (B.BlackKingChecker >= 0) {
        Count = B.GenerateBlackCheckEvasions(Replies);
    } else {
        LastBatch = !GenerateNextFigureBatch();
    }
    for (;;) {
        AppendPassReply();
        if (SearchBatch(result)) return result;
        int index = Count;
        const int poll = PollSolveStateBetweenMoves(B, false, false, Replies, Count, index);
        if (poll != PollGoOn) return (TSearchResult)poll;
        if (LastBatch) break;
        LastBatch = !GenerateNextFigureBatch();
    }
    if (LegalReplyMade) return SR_MATE;
    return B.BlackKingChecker >= 0 ? SR_MATE : SR_NOMATE;
}

// True when the filter's verdict ends the node.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::GenerateFilteredReplies(TSearchResult& result)
{
    const u8 generated = GenerateFullBlackMoveList(B, Replies);
    const int kept = FilterAndOrderDefenderReplies<Mode, true, LogMoves>(B, generated, Replies);
    if (kept < 0) return TakeFilterVerdict(kept, result);
    Count = (u8)kept;
    if (D + 1 == B.RootPliesLeft) MarkQueenTarget();
    return false;
}

template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::TakeFilterVerdict(int verdict, TSearchResult& result)
{
    const TSolveState& st = Problem.SolveState;
    if (st.GetState() == SS_SKIPMOVE && st.Addresses(ContextNumberOf(S)) && D < st.SkipDepth.load()) {
        Problem.SolveState.SkipCuts.fetch_add(1, std::memory_order_relaxed);
        result = SR_NOMATE;
        return true;
    }
    if (verdict <= SR_REPETITION) {
        const u16 bound = S.PerPlyWord[D - 1];
        if (bound > D) {
            S.PerPlyWord[D] = bound;
            result = (TSearchResult)std::max(verdict, -128);
        } else {
            result = SR_DOUBTFUL;
        }
        return true;
    }
    result = verdict == SR_NOANSWER ? SR_NOMATE : SR_DOUBTFUL;
    if constexpr (LogMoves) LogNodeResultToMovesLog(B, result);
    return true;
}

// The next black figure, from the scan square on, that has a move gives the batch; false (and an
// empty batch) when none is left.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::GenerateNextFigureBatch()
{
    for (; ScanSquare < 64; ++ScanSquare) {
        if (!IsBlackFigure(B.Fields[ScanSquare])) continue;
        Count = GenerateBlackFigureMoves(B, ScanSquare, Replies);
        if (Count != 0) {
            ++ScanSquare;
            return true;
        }
    }
    Count = 0;
    return false;
}

// At Black's first ply, a white queen three fields diagonally from the black king that pins the lone
// black rook becomes the ply stack's queen target, for the special heuristics deeper down.
template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::MarkQueenTarget()
{
    if (B.BlackKingChecker >= 0 || (B.Heur & SH_USEBLOCKBLACKPAWNSLEVEL) || S.QueenTargetField >= 0 || !B.Parent) return;
    const int bkFile = B.BlackKingFile, bkRank = B.BlackKingRank;
    if (KingDistance(bkFile, bkRank, B.WhiteKingFile, B.WhiteKingRank) != 2) return;
    const int queen = B.LastMove.To;
    if (queen > 63 || B.Fields[queen] != WQUEEN) return;
    if (std::abs(SquareFile(queen) - bkFile) != 3 || std::abs(SquareRank(queen) - bkRank) != 3) return;
    if (B.WhiteQueens + B.WhiteRooks + B.WhiteBishops + B.WhiteKnights != 1) return;
    if (B.BlackRooks != 1 || B.BlackQueens + B.BlackBishops + B.BlackKnights != 0 || B.WhiteQueenField < 0) return;
    const int df = Sign(SquareFile(B.WhiteQueenField) - bkFile), dr = Sign(SquareRank(B.WhiteQueenField) - bkRank);
    if (!IsOnBoard(bkFile + 2 * df, bkRank + 2 * dr)) return;
    if (B.Fields[MakeSquare(bkFile + df, bkRank + dr)] != BROOK || B.Fields[MakeSquare(bkFile + 2 * df, bkRank + 2 * dr)] != EMPTY)
        return;
    u8 attacker = 0;
    if (B.FindBlackAttackerOfFieldExceptKing(SquareFile(queen), SquareRank(queen), &attacker)) return;
    TChessboard& copy = *B.PlyStack->ChildSlot(D);
    copy = B;
    copy.Parent = &B;
    if (copy.MakeBlackPassMoveInPlace() && CanWhiteFigureMove(copy, queen, 0)) S.QueenTargetField = (i8)queen;
}

template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::AppendPassReply()
{
    if (B.OneColourMode() == 0 || B.BlackKingChecker >= 0) return;
    const u8 king = B.BlackKingSquare();
    Replies[Count++] = TMove{king, king, 0, 0};
}

// True when the node is decided (result set).
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::SearchBatch(TSearchResult& result)
{
    PublishMoveList(S, D, Replies, Count);
    for (int i = 0; i < Count; ++i) {
        const int poll = PollSolveStateBetweenMoves(B, false, true, Replies, Count, i);
        if (poll != PollGoOn) {
            result = (TSearchResult)poll;
            return true;
        }
        TChessboard& child = *B.PlyStack->ChildSlot(D);
        child = B;
        child.Parent = &B;
        const i8 made = child.MakeBlackMove(&Replies[i], D >= FilteredReplyPlies);
        if (made == 0) continue;
        if constexpr (LogMoves) LogMoveToMovesLog(child, Replies[i], made < 0 ? 0 : 1);
        LegalReplyMade = true;
        S.MoveIndex[D] = S.ReplyIndex[D] = (u8)i;
        if (made < 0) {
            result = SR_NOMATE;
            return true;
        }
        // Only the answer of this reply's own node may pass over its sibling promotions.
        if (Replies[i].PromotionType() != 0) S.PromotionCaptureFlag = 0;
        if ((B.Heur & SH_ZUGZWANGTRIANGLES) && !MatchesZugzwangTrianglePosition(child)) {
            child.Heur &= ~SH_ZUGZWANGTRIANGLES;
            child.HeurParams = ComputeHeurParams(child);
        }
        if (B.Pass == 1) ApplyOneColourSimplification(child);
        if (D != 2) {
            bool mated = false;
            if (ProbeRegisterForChild(child, result, mated)) return true;
            if (mated) continue;
            if (IsMatedByQuickerMate(child)) {
                PassOverSiblingPromotions(i);
                continue;
            }
        }
        if (TakeChildResult(SearchChild(child), child, result)) return true;
        PassOverSiblingPromotions(i);
    }
    return false;
}

// True when the register's answer ends the node; mated when it proves this reply mated.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::ProbeRegisterForChild(TChessboard& child, TSearchResult& result, bool& mated)
{
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(B);
    if (!reg || !IsRegisterApplicable(child)) return false;
    const i8 r = reg->Find(child.PliesLeft, child, child.Heur, child.HeurParams);
    if (r <= SR_NOANSWER || (r == SR_DOUBTFUL && B.Pass >= 2)) return false;
    if (r == SR_NOMATE || r == SR_DOUBTFUL) {
        if constexpr (LogMoves) {
            S.DoubtfulReason = r == SR_NOMATE ? 0 : (u32)-1;
            LogNodeResultToMovesLog(child, r);
        }
        result = r;
        return true;
    }
    if (Problem.DefenceAnalysisActive && S.DeepeningNesting == 0 &&
        !FindSolvedPositionInHeurMap(Problem, child.PliesLeft, child, child.Heur, child.HeurParams))
        return false;
    if constexpr (LogMoves) LogLineToMovesLog(child, "Mate found (pos.in temp.reg.)");
    mated = true;
    return false;
}

// Positions the global register covers are left to the search, which asks the register itself.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::IsMatedByQuickerMate(TChessboard& child)
{
    if ((child.Heur & SH_ZUGZWANGTRIANGLES) || child.OneColourMode() != 0) return false;
    if ((child.NodeFlags & NF_GLOBAL_REGISTER_COVERED) && HasNoCastlingOrEnPassantRights(child)) {
        if (TGlobalSubregister* sub = GetOrLoadSubregister(child)) {
            ReleaseGlobalSubregister(sub);
            return false;
        }
    }
    if (!FindQuickerMateWithAdditionalMoves(child)) return false;
    if constexpr (LogMoves) {
        if (S.AdditionalMovesUsed)
            LogLineToMovesLog(child, "QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
    }
    return true;
}

template <int Mode, bool LogMoves>
TSearchResult TDefenderNode<Mode, LogMoves>::SearchChild(TChessboard& child)
{
    if (!(D >= 17 && B.RootPliesLeft - D <= 6 && S.DynamicUnblockRetry && AreDontLetFigureUnblockFiguresStillBlocked(child)))
        return FindMate<Mode, LogMoves>(child, true);
    const u32 heur = child.Heur, heurParams = child.HeurParams;
    child.Heur |= SH_DONTLETFIGUREUNBLOCK;
    child.HeurParams = ComputeHeurParams(child);
    TSearchResult r = FindMate<Mode, LogMoves>(child, true);
    if (r <= 0) {
        child.Heur = heur;
        child.HeurParams = heurParams;
        r = FindMate<Mode, LogMoves>(child, true);
    }
    child.Heur = heur;
    child.HeurParams = heurParams;
    return r;
}

// True when the child's answer ends the node (result set); false when the reply is mated.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::TakeChildResult(TSearchResult r, const TChessboard& child, TSearchResult& result)
{
    if (r > 0) return false;
    if (r <= SR_REPETITION) {
        // The repetition closes here unless the repeated position lies above this node.
        const u16 bound = S.PerPlyWord[D - 1];
        if (bound > D) {
            S.PerPlyWord[D] = bound;
            result = r;
        } else {
            result = B.Pass == 1 ? SR_DOUBTFUL : SR_NOMATE;
        }
        return true;
    }
    if constexpr (LogMoves) LogNodeResultToMovesLog(child, r);
    result = r;
    return true;
}

// After a mated promotion whose mate began by taking on the promotion field, the other promotions of
// the same pawn lead to the same position after that capture and need no search.
template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::PassOverSiblingPromotions(int& i)
{
    const TMove m = Replies[i];
    if (m.PromotionType() == 0 || !S.PromotionCaptureFlag) return;
    S.PromotionCaptureFlag = 0;
    while (i + 1 < Count && Replies[i + 1].From == m.From && Replies[i + 1].To == m.To) ++i;
    int kept = i + 1;
    for (int k = i + 1; k < Count; ++k)
        if (Replies[k].From != m.From || Replies[k].To != m.To) Replies[kept++] = Replies[k];
    Count = (u8)kept;
    PublishMoveList(S, D, Replies, Count);
}

// In a bishop ending where White's bishop and king keep to one colour, the black bishop of the other
// colour is lifted off, and the node below verifies the mate for every square it could stand on.
template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::ApplyOneColourSimplification(TChessboard& c) const
{
    if (!(c.Heur & SH_ONECOLORPLAYPOSSIBLE) || !c.FigureFieldsValid || c.OneColourMode() != 0) return;
    if (c.PliesLeft == c.RootPliesLeft || c.PliesLeft < OneColourMinimumPlies) return;
    if (c.WhiteQueens + c.BlackQueens + c.WhiteRooks + c.BlackRooks + c.BlackKnights != 0) return;
    if (c.BlackBishops != 1 || c.WhiteBishops != 1) return;
    const int colour = SquareColour(c.WhiteBishopFields[0]);
    int bishop = 0;
    while (bishop < 64 && c.Fields[bishop] != BBISHOP) ++bishop;
    if (bishop == 64 || SquareColour(bishop) == colour) return;
    if (c.Heur & SH_DONTLETFIGUREUNBLOCK)
        for (const u8 watched : c.DontLetFigureUnblock)
            if (watched == bishop) return;
    TMove scratch[MaxMovesPerPosition];
    if (c.BlackPawns != 0 && GenerateBlackFigureMoves(c, bishop, scratch) < OneColourBishopMoves) return;
    if (!IsBlackBishopSeparableFromKing(c, bishop) || SquareColour(c.WhiteKingSquare()) != colour) return;
    if (!DoWhiteKnightsHaveFreeApproachToBlackKing(c) || !ArePawnsFixedForOneColourPlay(c, colour)) return;
    if (c.WhiteKnights != 0) {
        for (int k = 0; k < c.WhiteKnights && k < 2; ++k)
            if (SquareColour(c.WhiteKnightFields[k]) != colour) return;
        if (!DoWhiteKnightsGuardFieldsNearBlackKing(c)) return;
    }
    c.ModeFlags = (u8)((c.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | (colour == 1 ? 1 : 2));
    c.HeurParams = ComputeHeurParams(c);
    c.Fields[bishop] = EMPTY;
    --c.BlackBishops;
}

} // namespace

template <int Mode, bool LogMoves>
TSearchResult SearchDefenderReplies(TChessboard& board)
{
    TDefenderNode<Mode, LogMoves> node(board);
    return node.Run();
}

template <bool LogMoves>
TSearchResult SearchDefenderRepliesWithEdgeRetry(TChessboard& board)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    const u32 heur = board.Heur, heurParams = board.HeurParams;
    const u8 strict = s.KeepKingOnTheEdgeStrict;
    const auto restore = [&] {
        board.Heur = heur;
        board.HeurParams = heurParams;
        s.KeepKingOnTheEdgeStrict = strict;
    };
    board.Heur |= SH_KEEPKINGONTHEEDGE;
    s.KeepKingOnTheEdgeStrict = 1;
    board.HeurParams = ComputeHeurParams(board);
    TSearchResult r = SearchDefenderReplies<SM_SOLVE, LogMoves>(board);
    if (r <= 0) {
        restore();
        r = SearchDefenderReplies<SM_SOLVE, LogMoves>(board);
    }
    restore();
    return r;
}

template TSearchResult SearchDefenderReplies<SM_SOLVE, false>(TChessboard&);
template TSearchResult SearchDefenderReplies<SM_SOLVE, true>(TChessboard&);
template TSearchResult SearchDefenderReplies<SM_DEFENCEROOT, false>(TChessboard&);
template TSearchResult SearchDefenderReplies<SM_DEFENCEROOT, true>(TChessboard&);
template TSearchResult SearchDefenderReplies<SM_DEFENCE, false>(TChessboard&);
template TSearchResult SearchDefenderReplies<SM_DEFENCE, true>(TChessboard&);
template TSearchResult SearchDefenderRepliesWithEdgeRetry<false>(TChessboard&);
template TSearchResult SearchDefenderRepliesWithEdgeRetry<true>(TChessboard&);
