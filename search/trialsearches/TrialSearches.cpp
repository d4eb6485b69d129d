#include "search/trialsearches/TrialSearches.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/probes/HeuristicHooks.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/KingZone.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/trialsearches/SweepingWhiteRook.h"
#include "search/probes/BlackEscapeProbes.h"

namespace {

TSearchStateData& StateOf(TChessboard& board) { return board.PlyStack->SearchState.Data; }

int Officers(u8 queens, u8 rooks, u8 bishops, u8 knights) { return queens + rooks + bishops + knights; }

// How a trial puts HeurParams back: recomputed from the restored Heur word and strictness bytes (the
// wrapper and the edge trials that go through it), or the saved word put back (the strict edge trial,
// which installs its Heur word directly).
enum class THeurParamsBack : u8 { Recomputed, Saved };

// Puts back what a trial changes on every way out, a stop or an exception included: the strictness bytes,
// Heur, the one-colour mode (ModeFlags bits 0-1) and HeurParams. The other bits of ModeFlags keep what the
// search left there: the trial clears only the mode bits, so only those are its to put back.
class TTrialRestore {
public:
    explicit TTrialRestore(TChessboard& board, THeurParamsBack heurParams = THeurParamsBack::Recomputed)
        : Board(board), Heur(board.Heur), HeurParams(board.HeurParams), ModeFlags(board.ModeFlags),
          Strict(StateOf(board).KeepKingOnTheEdgeStrict), AlmostStrict(StateOf(board).bKeepKingAllowExceptions),
          ParamsBack(heurParams)
    {
    }
    ~TTrialRestore()
    {
        StateOf(Board).KeepKingOnTheEdgeStrict = Strict;
        StateOf(Board).bKeepKingAllowExceptions = AlmostStrict;
        Board.Heur = Heur;
        Board.ModeFlags = (u8)((Board.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | (ModeFlags & MF_ONE_COLOUR_MODE_MASK));
        Board.HeurParams = ParamsBack == THeurParamsBack::Recomputed ? ComputeHeurParams(Board) : HeurParams;
    }
    TTrialRestore(const TTrialRestore&) = delete;
    TTrialRestore& operator=(const TTrialRestore&) = delete;

    u32 SavedHeur() const { return Heur; }

private:
    TChessboard& Board;
    const u32 Heur, HeurParams;
    const u8 ModeFlags, Strict, AlmostStrict;
    const THeurParamsBack ParamsBack;
};

// SH_KEYWHITEFIGURE stays beside the edge heuristic off the root, and at the root unless the sweeping
// white rook pattern stands.
u32 WithKeyWhiteFigure(TChessboard& board, u32 flags, u32 savedHeur)
{
    if ((flags & SH_KEEPKINGONTHEEDGE) && (savedHeur & SH_KEYWHITEFIGURE)) {
        if (board.PliesLeft != board.RootPliesLeft || !IsSweepingWhiteRookPosition(board)) flags |= SH_KEYWHITEFIGURE;
    }
    return flags;
}

// Installs `flags` with the one-colour mode cleared and runs the trial; the caller's guard restores.
bool RunUnderFlags(TChessboard& board, u32 flags, TTrialSearchCache* cache, u8 depthOverride, u32 savedHeur)
{
    board.Heur = WithKeyWhiteFigure(board, flags, savedHeur);
    board.ModeFlags = (u8)(board.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK);
    board.HeurParams = ComputeHeurParams(board);
    return PassesQuickTrialSearch(board, cache, depthOverride);
}

bool IsNearPromotion(const TChessboard& b)
{
    int men = 2;
    for (int i = 0; i < 10; ++i) men += b.FigureCounts()[i];
    return men <= 7 && CountBlackPawnsOnSecondRank(b) + CountAdvancedWhitePawns(b) >= 2;
}

// A black pawn on the second rank with its push square free and its promotion square not covered by White.
bool HasUncoveredBlackPromotion(TChessboard& b)
{
    for (int sq = 8; sq < 16; ++sq) {
        if (b.Fields[sq] != BPAWN || b.Fields[sq - 8] != EMPTY) continue;
        b.Fields[sq] = EMPTY;
        const bool covered = b.IsFieldAttackedByWhiteByScan(SquareFile(sq), 0);
        b.Fields[sq] = BPAWN;
        if (!covered) return true;
    }
    return false;
}

bool CanSomeBlackHeavyFigureMove(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq)
        if ((b.Fields[sq] == BQUEEN || b.Fields[sq] == BROOK) && b.CanBlackPieceMove(SquareFile(sq), SquareRank(sq))) return true;
    return false;
}

// The deepening with its mate-in-one pre-test. The deepening leaves out a position White mates in one;
// that mate stands under any heuristics, so it counts as the proved mate the trial asks for.
u8 RunTrialDeepening(TChessboard& b, u16 first, u16 last, bool skipOnMateInOne)
{
    if (skipOnMateInOne && b.HasWhiteMateInOne()) return MateProbeMate;
    return FindMateByIterativeDeepening(b, first, last, skipOnMateInOne);
}

} // namespace

u8 ChooseTrialSearchDepth(TChessboard& b)
{
    const int P = b.PliesLeft;
    if (IsNearPromotion(b)) return P < 25 ? 4 : 6;
    const int whiteHeavy = b.WhiteQueens + b.WhiteRooks;
    const int whiteOfficers = Officers(b.WhiteQueens, b.WhiteRooks, b.WhiteBishops, b.WhiteKnights);
    const int blackOfficers = Officers(b.BlackQueens, b.BlackRooks, b.BlackBishops, b.BlackKnights);
    if (P >= 25 && whiteOfficers <= 2 && (i8)CountBlackPiecesAvoidingMateInOne(b) <= (whiteHeavy == 0 ? 1 : 0)) return 10;
    if (P >= 29) {
        if (b.WhitePawns + whiteOfficers <= 2 && b.BlackQueens + b.BlackRooks == 0) return 10;
        // With the promoted-queen rule and no white queen or rook: a free black promotion asks for depth 10,
        // unless a black queen or rook can still move.
        if ((b.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && whiteHeavy == 0 &&
            !(b.BlackQueens + b.BlackRooks != 0 && CanSomeBlackHeavyFigureMove(b)) && HasUncoveredBlackPromotion(b))
            return 10;
    }
    if (P >= 25 && whiteOfficers <= 1 && blackOfficers == 0) return 8;
    const bool toStepSix = P < 23;
    if (!toStepSix && b.WhiteQueens == 0 && (blackOfficers == 0 || !HasBlackPieceMoveAvoidingMateInOne(b))) return 6;
    const TSearchStateData& s = StateOf(b);
    if (P >= 19 && (b.Heur & SH_KEEPKINGONTHEEDGE) && s.KeepKingOnTheEdgeStrict && !s.bKeepKingAllowExceptions &&
        BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank) && whiteOfficers <= 2 && b.BlackQueens != 0)
        return KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank) > 2 ? 6 : 4;
    return 4;
}

// The pass rule: a trial passes when its deepening proves a mate under the trial's Heur word, at every
// depth from the first to the one chosen (the deepening ends at its first depth without a proof). The trial
// passes on the deepening's 0 in the depth-limited node's own code, where 0 is a proof (a register's mate,
// a forced win within the depth); the probes' codes put that proof in MateProbeMate, so the trial passes on
// MateProbeMate, and a cache entry passes when its search proved the mate (bFound set). Passing on the
// probes' MateProbeNothing instead, the answer of a deepening that found nothing or never ran, would adopt
// a heuristic under which White was not seen to mate at all: the trial is there to keep only heuristics
// that leave White's mate.
bool PassesQuickTrialSearch(TChessboard& b, TTrialSearchCache* cache, u8 depthOverride)
{
    const u8 depth = depthOverride != 0 ? depthOverride : ChooseTrialSearchDepth(b);
    const std::pair<u32, u32> key{b.Heur, b.HeurParams};
    if (cache) {
        const auto it = cache->find(key);
        if (it != cache->end() && it->second.Depth >= depth) return it->second.bFound != 0;
    }
    TSearchStateData& s = StateOf(b);
    s.LastTrialSearchDepth = depth;
    auto* runner = s.TrialSearchRunner ? s.TrialSearchRunner : &RunTrialDeepening;
    u8 result;
    {
        // The problem's phase names this search to the stop watchdog, which checks that a stop lands
        // within its 100 ms in every phase of a solve, the trial searches of the heuristic choice included.
        TSolvePhaseScope phase(b.Problem, TSolvePhase::TrialSearch);
        result = runner(b, 2, depth, true);
    }
    // Stopped, skipped or cut by a repetition bound: nothing proved, nothing cached.
    if (result == MateProbeStopped || LoadStopLevel(s) >= 2 || s.OwnStop || (b.Problem && IsThreadCalledBack(b))) return false;
    const u8 found = result == MateProbeMate ? 1 : 0;
    if (cache) {
        TTrialCacheEntry& e = (*cache)[key];
        if (e.Depth == 0 || e.Depth < depth) e = TTrialCacheEntry{found, depth};
    }
    return found != 0;
}

bool PassesTrialSearchWithHeuristics(TChessboard& b, u32 flags, TTrialSearchCache* cache, u8 depthOverride)
{
    TTrialRestore restore(b);
    return RunUnderFlags(b, flags, cache, depthOverride, restore.SavedHeur());
}

bool PassesTrialSearchWithinExtEdgeCached(TChessboard& b, u32, u8* result, TTrialSearchCache* cache)
{
    if (result && *result != 255) return *result != 0;
    const bool passes = PassesTrialSearchWithHeuristics(b, SH_KEEPKINGWITHINEXTEDGE, cache, 0);
    if (result) *result = passes ? 1 : 0;
    return passes;
}

u8 ClassifyTrialSearchWithExtraHeuristics(TChessboard& b, u32 extra, u32 base, TTrialSearchCache* cache)
{
    if (PassesTrialSearchWithHeuristics(b, extra | base, cache, 0)) return 1;
    if (base == 0) return 0;
    return PassesTrialSearchWithHeuristics(b, base, cache, StateOf(b).LastTrialSearchDepth) ? 0 : 255;
}

bool PassesTrialSearchOnEdge(TChessboard& b, u8 strict, u8 almostStrict, u8 withPromotedQueenRule, TTrialSearchCache* cache)
{
    TTrialRestore restore(b);
    StateOf(b).KeepKingOnTheEdgeStrict = strict;
    StateOf(b).bKeepKingAllowExceptions = almostStrict;
    const u32 flags = SH_KEEPKINGONTHEEDGE | (withPromotedQueenRule == 1 ? (u32)SH_DONTLETPROMOTEDQUEENMOVE : 0u);
    return RunUnderFlags(b, flags, cache, 0, restore.SavedHeur());
}

bool PassesStrictEdgeTrialSearch(TChessboard& b, TTrialSearchCache* cache)
{
    TTrialRestore restore(b, THeurParamsBack::Saved);
    StateOf(b).KeepKingOnTheEdgeStrict = 1;
    StateOf(b).bKeepKingAllowExceptions = 1;
    b.Heur = SH_KEEPKINGONTHEEDGE;
    b.HeurParams = ComputeHeurParams(b);
    return PassesQuickTrialSearch(b, cache, 6);
}

bool PassesTrialSearchOnEdgeCached(TChessboard& b, u8 strict, u8 almostStrict, u8* result, TTrialSearchCache* cache)
{
    if (result && *result != 255) return *result != 0;
    const bool passes = PassesTrialSearchOnEdge(b, strict, almostStrict, 0, cache);
    if (result) *result = passes ? 1 : 0;
    return passes;
}
