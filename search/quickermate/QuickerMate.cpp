// The quicker-mate analysis: does White, to move, mate faster than the remaining plies would allow?
//
// First the core search runs on the position itself at 1, 3, 5 ... plies up to a depth limit of at most 13
// (raised in a few endgame patterns); when the limit is exactly 13 and many plies remain, special White moves
// follow (queen promotions, a queen move into the kings' opposition, moves that leave the black king only
// worse steps, moves that restrict Black, captures), each tried against every legal Black reply with a
// deeper search. A mate is reported only when one of these searches proved it within the board's plies.
#include "search/quickermate/QuickerMate.h"

#include <algorithm>
#include <cstdlib>

#include "core/MaterialCounts.h"
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/quickermate/BlackKingRegionServices.h"
#include "search/probes/BlockBlackPawnsReSearch.h"
#include "search/probes/IterativeDeepening.h"
#include "search/searchstate/ThreadNodeTally.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/quickermate/ProblemMoveRecords.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/boardtests/PawnDomination.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/probes/WhiteMovesRestrictingBlack.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

// Node-flag bits read here.
constexpr u16 NodeFlagPrepared = 0x2;
constexpr u16 NodeFlagShortLimit = 0x20;
constexpr u16 NodeFlagHalvedLimit = 0x80;
// Position-flag bit set by the White move preparation: the analysis keeps to 11 plies.
constexpr u16 PositionFlagShortLimit = 0x200;

constexpr int DeepeningLimit = 13;
constexpr int ShortLimit = 11;
constexpr int ManyQueensLimit = 9;
// The move credit is granted three White moves before the last iteration, for a long enough remainder.
constexpr int CreditLead = 6;
constexpr int CreditMinimumSpan = 15;

constexpr u32 EdgeHeuristics = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK |
                               SH_ASSERTBLACKKINGSURROUNDED;

int CountMenOnFields(const TChessboard& b)
{
    int men = 0;
    for (const u8 f : b.Fields) men += f != EMPTY;
    return men;
}

bool IsCornerSquare(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }
bool IsEdgeSquare(int file, int rank) { return file == 0 || file == 7 || rank == 0 || rank == 7; }
int EdgeDistanceOf(int square) { return std::min(EdgeDistance[SquareFile(square)], EdgeDistance[SquareRank(square)]); }

bool HasWhitePawnOnSeventhRank(const TChessboard& b)
{
    for (int sq = 48; sq < 56; ++sq)
        if (b.Fields[sq] == WPAWN) return true;
    return false;
}

// The White move that produced `after` (a board with Black to move) took a black queen.
bool DidWhiteMoveTakeQueen(const TChessboard* after)
{
    if (!after || !after->Parent || after->LastMove.To > 63) return false;
    return after->Parent->Fields[after->LastMove.To] == BQUEEN;
}

// In one-colour mode Black, when not in check, may also pass. The reply loops of the stages after the
// deepening play only Black's moves, so after a White move that leaves Black this pass they have proved
// nothing: such a move is not taken as forcing mate. The deepening searches the node itself, whose
// defender replies include the pass, and stays sound in this mode.
bool MayBlackPass(const TChessboard& afterWhite) { return afterWhite.OneColourMode() != 0 && afterWhite.BlackKingChecker < 0; }

// The ply-stack bookkeeping of one analysis: raised nesting and the move credits of entry, put back on
// every exit (the credits to 0 when this is the outermost analysis of the thread).
class TAnalysisFrame {
public:
    explicit TAnalysisFrame(TChessboard& board)
        : S(board.PlyStack->SearchState.Data), Saved(S.DepthReduction), Bonus(S.AdditionalMovesAllowance)
    {
        ++S.DeepeningNesting;
    }
    ~TAnalysisFrame() { Leave(); }
    TAnalysisFrame(const TAnalysisFrame&) = delete;
    TAnalysisFrame& operator=(const TAnalysisFrame&) = delete;

    bool Outermost() const { return S.DeepeningNesting == 1; }
    // Restores the credits and lowers the nesting; later calls do nothing.
    void Leave()
    {
        if (Left) return;
        Left = true;
        const bool outermost = Outermost();
        S.DepthReduction = outermost ? 0 : Saved;
        S.AdditionalMovesAllowance = outermost ? 0 : Bonus;
        --S.DeepeningNesting;
    }

private:
    TSearchStateData& S;
    const i16 Saved;
    const i16 Bonus;
    bool Left = false;
};

class TQuickerMateAnalysis {
public:
    explicit TQuickerMateAnalysis(TChessboard& board)
        : B(board), S(board.PlyStack->SearchState.Data), P(board.PliesLeft), W(WhiteOfficers(board))
    {
    }

    bool Run();

private:
    int DepthLimit(TAnalysisFrame& frame, bool& leaveAtOnce);
    bool QueenCaptureExtends() const;
    bool PromotionExtends() const;
    bool Deepen(TAnalysisFrame& frame, int limit);
    bool PromotionStage();
    bool KingRegionStageApplies() const;
    bool KingRegionStage();
    bool WasQueenTakenRecently() const;
    bool ExtendedAfterQueenTaken(bool queenTaken) const;
    bool CouldBlackTakeBack(const TChessboard& after, int to) const;
    bool WasCapturePossibleAtRoot(const TMove& m) const;
    bool AdditionalMoveStage();

    TChessboard& B;
    TSearchStateData& S;
    const int P;
    const int W;
};

bool TQuickerMateAnalysis::Run()
{
    TAnalysisFrame frame(B);
    bool leaveAtOnce = false;
    const int limit = DepthLimit(frame, leaveAtOnce);
    if (leaveAtOnce) return false;
    // The problem's phase names this analysis to the stop watchdog, which checks that a stop lands within its
    // 100 ms in every phase of a solve (the stop rule). Only the outermost analysis marks its phase: the nested
    // ones are part of it.
    TSolvePhaseScope phase(frame.Outermost() ? B.Problem : nullptr, TSolvePhase::QuickerMate);
    if (Deepen(frame, limit)) return true;
    frame.Leave();
    if (limit > DeepeningLimit) return false;
    if (PromotionStage()) return true;
    if (limit != DeepeningLimit) return false;
    if (P >= 16 && KingRegionStageApplies()) {
        if (KingRegionStage()) return true;
    }
    return AdditionalMoveStage();
}

// The depth limit of the deepening, never above P. leaveAtOnce: the analysis gives up before searching.
int TQuickerMateAnalysis::DepthLimit(TAnalysisFrame& frame, bool& leaveAtOnce)
{
    const u32 heur = B.Heur;
    int d = std::min(DeepeningLimit, (heur & SH_SWEEPINGWHITEROOK) && B.BlackKingRank > 0 && frame.Outermost() ? P : P - 1);
    bool cap = (B.NodeFlags & NodeFlagShortLimit) || heur == 0 || (B.WhiteQueens >= 2 && W >= 3);
    if (!cap && !(heur & EdgeHeuristics) && P < B.RootPliesLeft - 4) {
        const bool loneQueenFarAway = B.WhiteQueens > 0 && W == 1 &&
                                      KingDistance(B.WhiteKingFile, B.WhiteKingRank, B.BlackKingFile, B.BlackKingRank) > 3 &&
                                      !IsWhitePawnNextToBlackKing(B);
        cap = B.WhiteQueens == 0 || loneQueenFarAway;
    }
    if (cap) d = std::min(d, ShortLimit);
    if (heur & (SH_ZUGZWANG | SH_ONECOLORPLAYPOSSIBLE | SH_SWEEPINGWHITEROOK)) {
        if ((heur & SH_ONECOLORPLAYPOSSIBLE) ||
            ((heur & (SH_ZUGZWANG | SH_SWEEPINGWHITEROOK)) && (B.NodeFlags & NodeFlagHalvedLimit))) {
            const int halved = d / 2 + 3;
            d = halved >= P || halved > 7 ? d / 2 + 1 : halved;
        }
        if ((heur & SH_ZUGZWANG) && !(heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED)))
            d = std::min(d, ShortLimit);
    }
    if (B.PositionFlags & PositionFlagShortLimit) d = std::min(d, ShortLimit);
    if (B.PositionFlags & PF_FRESH_BOARD) {
        if (heur & SH_ZUGZWANG) {
            if (P == B.RootPliesLeft - 2 && IsMoveListedForPreviousMove(B)) {
                leaveAtOnce = true;
                return 0;
            }
        } else {
            // No deeper than the candidate evaluation looked.
            d = std::min<int>(d, S.EvaluatorDepthCap);
        }
    }
    if (B.WhiteQueens >= 3 && CountMenOnFields(B) < 16) d = std::min(d, ManyQueensLimit);
    if (2 * d <= P + 1 && QueenCaptureExtends()) {
        d += 6;
        while (d > P) d -= 2;
    }
    if (d <= DeepeningLimit && PromotionExtends()) d += 2;
    return std::max(0, std::min(d, P));
}

// White's last move took the black queen, Black has none left, and the queen was not promoted in this line.
bool TQuickerMateAnalysis::QueenCaptureExtends() const
{
    const TChessboard* parent = B.Parent;
    if (!DidWhiteMoveTakeQueen(parent) || B.BlackQueens != 0) return false;
    if (!(B.Heur & EdgeHeuristics) || (W != 2 && W != 3) || B.WhiteQueens == 0) return false;
    const TChessboard* before = parent->Parent;
    // The root counts as the start of the line unless it has a parent in a later-position analysis: then
    // the line goes on above it, and a queen promoted there is traced as well.
    const bool laterPosition = B.Problem && B.Problem->ContinuationAnalysisActive;
    const bool beforeIsRoot = before == S.RootBoard || !before->Parent;
    const bool traced = !beforeIsRoot || (before->Parent && laterPosition);
    if (B.RootPliesLeft - P > 2 && traced) {
        // Follow the queen back through Black's earlier moves: a pawn move onto its square was its promotion.
        int square = parent->LastMove.To;
        for (const TChessboard* b = before; b && b->Parent; b = b->Parent->Parent) {
            const TMove m = b->LastMove;
            if (m.To != square || m.From > 63) continue;
            if (m.PromotionType() != 0 || b->Parent->Fields[m.From] == BPAWN) return false;
            square = m.From;
        }
    }
    return true;
}

// The move before Black's last one promoted a white pawn to a queen, another white pawn stands on the 7th
// rank and at most one white figure is not dominated by black pawns.
bool TQuickerMateAnalysis::PromotionExtends() const
{
    const TChessboard* parent = B.Parent;
    if (!parent || parent->LastMove.PromotionType() != FT_QUEEN || B.WhitePawns == 0 || !HasWhitePawnOnSeventhRank(B))
        return false;
    int dominated = 0;
    for (int sq = 0; sq < 64; ++sq) {
        switch (B.Fields[sq]) {
        case WBISHOP: dominated += IsWhiteBishopDominatedByBlackPawns(B, sq); break;
        case WROOK: dominated += IsWhiteRookDominatedByBlackPawns(B, sq); break;
        case WQUEEN: dominated += IsWhiteQueenDominatedByBlackPawns(B, sq); break;
        case WKNIGHT: dominated += IsWhiteKnightDominatedByBlackPawns(B, sq); break;
        default: break;
        }
    }
    return W - dominated <= 1;
}

// The core search on the board itself at 1, 3, 5 ... plies up to the limit; true at the first mate. The
// searches' nodes are not the solve's work: this thread's share is taken back off the node counter.
bool TQuickerMateAnalysis::Deepen(TAnalysisFrame& frame, int limit)
{
    TProblemContext& problem = *B.Problem;
    const u64 tally = ThreadNodeTally;
    const bool outermost = frame.Outermost();
    const bool blockPawnsRunning = S.ZugzwangTriangles.bTriangleSearchRunning != 0 || S.BlockBlackPawnsPly >= 0;
    bool blockPawnsAllowed = B.Pass <= 1 && B.WhiteKingChecker < 0 && !blockPawnsRunning &&
                             P > ((B.NodeFlags & NodeFlagPrepared) ? 13 : 11) && !(B.Heur & SH_SWEEPINGWHITEROOK);
    if (outermost) {
        S.DepthReduction = 0;
        S.AdditionalMovesAllowance = 0;
        S.OutermostDeepeningPlies = (u16)P;
        S.OutermostDeepeningBoard = &B;
    }
    bool mated = false;
    for (int i = 1; i <= limit && !mated; i += 2) {
        if (blockPawnsAllowed && B.FigureFieldsValid && (i >= P / 3 || i >= limit - 1) && S.SpecialHeuristicsTestDepth == 0) {
            B.PliesLeft = (u16)P;
            --S.DeepeningNesting;
            mated = TrySearchWithBlockBlackPawnsLevel(B, nullptr);
            ++S.DeepeningNesting;
            blockPawnsAllowed = false;
            if (mated) break;
        }
        const i16 k = (i16)((P - i) / 2);
        if (outermost) {
            S.DepthReduction = k;
            if (i + CreditLead == limit) {
                if (P - i >= CreditMinimumSpan && !(B.NodeFlags & NF_GLOBAL_REGISTER_COVERED) &&
                    (!S.AllowanceRestricted || (W == 1 && BlackOfficers(B) == 0))) {
                    S.AdditionalMovesUsed = 0;
                    S.AdditionalMovesAllowance = k;
                }
            } else if (i + CreditLead > limit && S.AdditionalMovesAllowance > 0) {
                S.AdditionalMovesAllowance = k;
            }
        } else {
            S.DepthReduction = (i16)(S.DepthReduction + k);
            if (S.AdditionalMovesAllowance != 0) S.AdditionalMovesAllowance = (i16)(S.AdditionalMovesAllowance + k);
        }
        const TChessboard saved = B;
        S.PerPlyWord[i] = S.PerPlyWord[P];
        B.PliesLeft = (u16)i;
        mated = SearchRecursion::FindMate<SM_SOLVE, false>(B, true) > 0;
        B = saved;
        // Only the bonus gives the credit back after the search; the moves saved keep it, summed over the depths
        // of a nested analysis. The quicker-mate analysis owns this bookkeeping and restores both on every exit,
        // so the plain iterative deepening, which gives both back, is no guide here.
        if (!outermost && S.AdditionalMovesAllowance != 0) S.AdditionalMovesAllowance = (i16)(S.AdditionalMovesAllowance - k);
    }
    B.PliesLeft = (u16)P;
    TakeBackOwnNodes(problem.NodeCounter, tally);
    return mated;
}

// A queen promotion of a 7th-rank pawn that forces mate, in a long line with little white material.
bool TQuickerMateAnalysis::PromotionStage()
{
    if (P < 23 || W > 2 || CountMenOnFields(B) <= 7 || B.WhitePawns == 0 || !HasWhitePawnOnSeventhRank(B)) return false;
    for (int sq = 48; sq < 56; ++sq) {
        if (B.Fields[sq] != WPAWN) continue;
        TMove promotions[3];
        const u8 n = GenerateWhitePawnQueenPromotions(B, promotions, sq);
        for (int i = 0; i < n; ++i)
            if (DoesWhiteMoveForceMateWithin13Plies(B, promotions[i])) return true;
    }
    return false;
}

// A lone white queen (with pawns) against a king two squares from the white king that has little room.
bool TQuickerMateAnalysis::KingRegionStageApplies() const
{
    if (KingDistance(B.WhiteKingFile, B.WhiteKingRank, B.BlackKingFile, B.BlackKingRank) != 2 || B.WhiteKingChecker >= 0)
        return false;
    if (B.WhiteQueens != 1 || B.WhiteRooks + B.WhiteBishops + B.WhiteKnights != 0) return false;
    const int blackOfficers = BlackOfficers(B);
    if (blackOfficers == 0 || (blackOfficers == 1 && B.BlackBishops + B.BlackKnights == 1)) {
        int around = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = B.BlackKingFile + df, r = B.BlackKingRank + dr;
                if ((df || dr) && IsOnBoard(f, r) && IsBlackFigure(B.Fields[MakeSquare(f, r)])) ++around;
            }
        const bool edge = IsEdgeSquare(B.BlackKingFile, B.BlackKingRank);
        if (around <= 1) return !IsCornerSquare(B.BlackKingFile, B.BlackKingRank);
        if (around == 2) return !edge;
        return around == 3 && !edge && B.WhitePawns == 0;
    }
    // The four marks the blocked-figure analysis leaves at the search root: its trapped queens, rooks,
    // bishops and knights. Not all 0: some black figure of the root is held.
    const int marks = S.TrappedQueenCount + S.TrappedRookCount + S.TrappedBishopCount + S.TrappedKnightCount;
    return marks != 0 && CountMobileBlackFiguresNoPawnPushes(B, false) <= 1 &&
           FindAdvancingBlackPawn(B) != 255;
}

bool TQuickerMateAnalysis::KingRegionStage()
{
    const int edge = EdgeDistanceOf(B.BlackKingSquare());
    const u8 opposition = GetSquareBetweenKingsInOpposition(B);
    const u8 span = GetBlackKingRegionSpan(B);
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(B, moves);
    for (int i = 0; i < count; ++i) {
        TMove w = moves[i];
        TChessboard& child = CopyIntoChildSlot(B);
        if (!child.MakeWhiteMove(&w)) continue;
        TMove replies[MaxMovesPerPosition];
        const u8 n = KeepLegalBlackMoves(child, replies, GenerateFullBlackMoveList(child, replies));
        const bool intoOpposition = opposition != 0 && B.Fields[moves[i].From] == WQUEEN && moves[i].To == opposition;
        if (!intoOpposition && n > 0) {
            const u8 king = child.BlackKingSquare();
            bool allKingMoves = true, allTowardEdge = true, allNarrowing = true;
            for (int r = 0; r < n && allKingMoves; ++r) {
                if (replies[r].From != king) {
                    allKingMoves = false;
                    break;
                }
                if (EdgeDistanceOf(replies[r].To) >= edge) allTowardEdge = false;
                if (GetBlackKingRegionSpanAfterMove(child, replies[r].From, replies[r].To) > span) allNarrowing = false;
            }
            if (!allKingMoves || !(allTowardEdge || allNarrowing)) continue;
        }
        if (DoesWhiteMoveForceMateWithin13Plies(B, moves[i])) return true;
        if (!intoOpposition || P <= 17) continue;
        // The queen's check from the opposition square, each reply met by the white king's step into
        // opposition and a forced mate.
        TChessboard& again = CopyIntoChildSlot(B);
        w = moves[i];
        if (!again.MakeWhiteMove(&w) || again.BlackKingChecker != (i8)moves[i].To || MayBlackPass(again)) continue;
        bool allMet = true;
        for (int r = 0; r < n && allMet; ++r) {
            TChessboard& grandchild = CopyIntoChildSlot(again);
            TMove reply = replies[r];
            const i8 made = grandchild.MakeBlackMove(&reply, false);
            if (made == 0) continue;
            allMet = made > 0 && HasWhiteKingOppositionMoveForcingMate(grandchild);
        }
        if (allMet) return true;
    }
    return false;
}

// One of White's last three moves took a black queen.
bool TQuickerMateAnalysis::WasQueenTakenRecently() const
{
    const TChessboard* after = B.Parent;
    for (int k = 0; k < 3 && after; ++k) {
        if (DidWhiteMoveTakeQueen(after)) return true;
        after = after->Parent ? after->Parent->Parent : nullptr;
    }
    return false;
}

bool TQuickerMateAnalysis::ExtendedAfterQueenTaken(bool queenTaken) const
{
    if (!queenTaken) return false;
    if (W <= 2) return true;
    if (W != 3) return false;
    int free = W;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 f = B.Fields[sq];
        if (IsWhiteFigure(f) && f != WKING && f != WPAWN && IsWhiteFigureImmobile(B, sq)) --free;
    }
    if (HasProtectedBlockedBlackPawnOnSecondRank(B)) --free;
    return free <= 2;
}

// After a White capture on `to`: the black king beside the square takes back (White no longer guards it),
// or another black figure can.
bool TQuickerMateAnalysis::CouldBlackTakeBack(const TChessboard& after, int to) const
{
    const int f = SquareFile(to), r = SquareRank(to);
    if (KingDistance(f, r, after.BlackKingFile, after.BlackKingRank) == 1 && !IsFieldAttackedByWhite(after, f, r)) return true;
    u8 taker = 0;
    return after.FindBlackAttackerOfFieldExceptKing(f, r, &taker);
}

// The capture stood on the board at the search root already (both squares unchanged since, untouched by
// every move of the line): it counts only when Black could have taken back there.
bool TQuickerMateAnalysis::WasCapturePossibleAtRoot(const TMove& m) const
{
    const TChessboard* root = S.RootBoard;
    if (!root || root == &B) return false;
    if (root->Fields[m.To] != B.Fields[m.To] || root->Fields[m.From] != B.Fields[m.From]) return false;
    for (const TChessboard* b = &B; b && b != root && b->Parent; b = b->Parent)
        if (b->LastMove.To == m.To || b->LastMove.To == m.From) return false;
    return true;
}

bool TQuickerMateAnalysis::AdditionalMoveStage()
{
    if (P <= 17) return false;
    TMove list[256];
    u8 count = CollectWhiteMovesRestrictingBlackForQuickerMate(B, 0, list);
    if (P > 21) {
        int square = -1;
        if (B.BlackQueens == 1) {
            for (int sq = 0; sq < 64 && square < 0; ++sq)
                if (B.Fields[sq] == BQUEEN) square = sq;
        } else if (B.BlackQueens == 0 && B.LastMove.PromotionType() != 0 && B.LastMove.To < 64) {
            square = B.LastMove.To;
        }
        if (square >= 0) count = CollectWhiteMovesOntoFieldThreateningMate(B, (u8)square, count, list);
    }
    const bool queenTaken = WasQueenTakenRecently();
    const bool extend = ExtendedAfterQueenTaken(queenTaken);
    for (int i = 0; i < count; ++i) {
        const TMove m = list[i];
        if (extend && P > 23 &&
            (BlackOfficers(B) > 0 || !IsCornerSquare(B.BlackKingFile, B.BlackKingRank) ||
             BlackKingHasFlightSquare(B, B.BlackKingFile, B.BlackKingRank))) {
            // A move that leaves Black a single legal reply: the line after it gets a deeper search.
            TChessboard& child = CopyIntoChildSlot(B);
            TMove w = m;
            if (child.MakeWhiteMove(&w)) {
                TMove replies[MaxMovesPerPosition];
                const u8 n = KeepLegalBlackMoves(child, replies, GenerateFullBlackMoveList(child, replies));
                if (n == 1 && !MayBlackPass(child)) {
                    TChessboard& grandchild = CopyIntoChildSlot(child);
                    TMove reply = replies[0];
                    // A reply after which White can no longer mate (result below 0) proves no mate, and the
                    // move maker may have left that board unfinished: it is not searched.
                    if (grandchild.MakeBlackMove(&reply, true) > 0 && DeepeningSearch<15>(grandchild)) return true;
                }
            }
        }
        const u8 taken = B.Fields[m.To];
        if (!IsBlackFigure(taken)) continue;
        const bool takesOnlyQueen = taken == BQUEEN && B.BlackQueens == 1;
        TChessboard& child = CopyIntoChildSlot(B);
        TMove w = m;
        if (!child.MakeWhiteMove(&w) || MayBlackPass(child)) continue;
        const u8 mover = FigureType(B.Fields[m.From]);
        if (mover != FT_KING && mover != FT_PAWN && CouldBlackTakeBack(child, m.To)) continue;
        if (WasCapturePossibleAtRoot(m)) {
            // Safe at the root as well: the search there has seen it already.
            TChessboard atRoot = *S.RootBoard;
            atRoot.Fields[m.To] = atRoot.Fields[m.From];
            atRoot.Fields[m.From] = EMPTY;
            atRoot.FigureFieldsValid = 0;
            if (!CouldBlackTakeBack(atRoot, m.To)) continue;
        }
        bool deeper = false;
        if (P > 21 && W <= 3) {
            const int allowed = (queenTaken || takesOnlyQueen ||
                                 (m.To == B.LastMove.To && B.LastMove.PromotionType() != 0)) ? 1 : 0;
            const u8 king = child.BlackKingSquare();
            child.Fields[king] = EMPTY;
            deeper = CountBlackKingFreeFields(child) <= allowed;
            child.Fields[king] = BKING;
        }
        TMove replies[MaxMovesPerPosition];
        const u8 n = GenerateFullBlackMoveList(child, replies);
        bool anyLegal = false, allMated = true;
        for (int r = 0; r < n && allMated; ++r) {
            TChessboard& grandchild = CopyIntoChildSlot(child);
            TMove reply = replies[r];
            const i8 made = grandchild.MakeBlackMove(&reply, false);
            if (made == 0) continue;
            anyLegal = true;
            allMated = made > 0 && (deeper ? FindQuickerMateWithAdditionalMoves(grandchild) : DeepeningSearch<13>(grandchild));
        }
        if (allMated && (anyLegal || child.BlackKingChecker >= 0)) return true;
    }
    return false;
}

} // namespace

bool FindQuickerMateWithAdditionalMoves(TChessboard& board)
{
    if (board.PlyStack->SearchState.Data.QuickerMateOff) return false;
    TQuickerMateAnalysis analysis(board);
    return analysis.Run();
}

bool DoesWhiteMoveForceMateWithin13Plies(TChessboard& board, TMove move)
{
    TChessboard& child = CopyIntoChildSlot(board);
    if (!child.MakeWhiteMove(&move) || MayBlackPass(child)) return false;
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(child, replies);
    bool anyLegal = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& grandchild = CopyIntoChildSlot(child);
        TMove reply = replies[i];
        const i8 made = grandchild.MakeBlackMove(&reply, false);
        if (made == 0) continue;
        if (made < 0 || !DeepeningSearch<13>(grandchild)) return false;
        anyLegal = true;
    }
    return anyLegal || child.BlackKingChecker >= 0;
}

bool HasWhiteKingOppositionMoveForcingMate(TChessboard& board)
{
    const int bf = board.BlackKingFile, br = board.BlackKingRank;
    if (KingDistance(board.WhiteKingFile, board.WhiteKingRank, bf, br) > 3) return false;
    TMove steps[MaxMovesPerPosition];
    const u8 n = board.GenerateWhiteFigureMoves(board.WhiteKingSquare(), steps);
    for (int i = 0; i < n; ++i) {
        const int f = SquareFile(steps[i].To), r = SquareRank(steps[i].To);
        const bool opposite = (f == bf && std::abs(r - br) == 2) || (r == br && std::abs(f - bf) == 2);
        if (opposite && DoesWhiteMoveForceMateWithin13Plies(board, steps[i])) return true;
    }
    return false;
}

u8 GetSquareBetweenKingsInOpposition(const TChessboard& board)
{
    const int wf = board.WhiteKingFile, wr = board.WhiteKingRank, bf = board.BlackKingFile, br = board.BlackKingRank;
    if ((wf == bf && std::abs(wr - br) == 2) || (wr == br && std::abs(wf - bf) == 2))
        return (u8)MakeSquare((wf + bf) / 2, (wr + br) / 2);
    return 0;
}

u8 GenerateWhitePawnQueenPromotions(const TChessboard& board, TMove* out, int square)
{
    if (board.WhiteKingChecker == 64) return 0;
    const int file = SquareFile(square), rank = SquareRank(square);
    const int king = board.WhiteKingSquare();
    const int kdf = file - board.WhiteKingFile, kdr = rank - board.WhiteKingRank;
    const bool onKingLine = (kdf == 0 || kdr == 0 || std::abs(kdf) == std::abs(kdr)) && square != king;
    const int ldf = (kdf > 0) - (kdf < 0), ldr = (kdr > 0) - (kdr < 0);
    bool pinTested = false, pinned = false;
    u8 count = 0;
    const auto offer = [&](int to, bool capture) {
        if (board.WhiteKingChecker >= 0) {
            const int checker = board.WhiteKingChecker;
            if (capture ? to != checker : !IsFieldBetweenFields(to, checker, king)) return;
        }
        const int mdf = SquareFile(to) - file, mdr = SquareRank(to) - rank;
        const bool alongLine = (mdf == ldf && mdr == ldr) || (mdf == -ldf && mdr == -ldr);
        if (onKingLine && !alongLine) {
            if (!pinTested) {
                pinned = board.IsPinnedToWhiteKing(file, rank);
                pinTested = true;
            }
            if (pinned) return;
        }
        out[count++] = TMove{(u8)square, (u8)to, (u8)FT_QUEEN, 0};
    };
    if (rank != 6 || board.Fields[square] != WPAWN) return 0;
    if (board.Fields[square + 8] == EMPTY) offer(square + 8, false);
    if (file > 0 && IsBlackFigure(board.Fields[square + 7]) && board.Fields[square + 7] != BKING) offer(square + 7, true);
    if (file < 7 && IsBlackFigure(board.Fields[square + 9]) && board.Fields[square + 9] != BKING) offer(square + 9, true);
    return count;
}
