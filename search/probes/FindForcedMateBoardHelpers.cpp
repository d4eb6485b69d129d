#include "search/probes/FindForcedMateBoardHelpers.h"

#include "core/PlyStack.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardtests/SolveDriverServices.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/FFMCandidateGenerators.h"
#include "search/probes/FFMCandidateSteps.h"
#include "search/probes/FFMCandidateAppenders.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/probes/ThreatCandidateAppenders.h"

bool ApplyInitialPassEdgeHeuristics(TChessboard& b)
{
    if (!b.PlyStack) return false;
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    if (!d.PreliminaryPass || !(b.Heur & SH_FINDFORCEDMATE)) return false;
    d.HeurBeforePreliminaryPass = b.Heur;
    b.Heur = (b.Heur & ~(u32)(SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)) | SH_KEEPKINGWITHINEXTEDGE;
    b.HeurParams = ComputeHeurParams(b);
    return true;
}

bool IsKnightCheckCycle(const TChessboard& b, i16 fullMoves)
{
    if (b.RootPliesLeft - b.PliesLeft < 2 * fullMoves || !b.Parent || b.WhiteKnights == 0) return false;
    const TChessboard* w = &b;
    int captures = 0, knightMoves = 0, covered = 0;
    for (;;) {
        const TChessboard* x = w->Parent;
        if (!x) return false;
        if (x->Fields[w->LastMove.To] != EMPTY) return false;          // Black took something
        if (!x->Parent || x->BlackKingChecker < 0) return false;       // Black's move answered no check
        if (x->Parent->Fields[x->LastMove.To] != EMPTY) ++captures;
        if (x->Fields[x->LastMove.To] == WKNIGHT) ++knightMoves;
        w = x->Parent;
        ++covered;
        if (covered >= fullMoves && captures && knightMoves) {
            bool match = true;
            for (int sq = 0; sq < 64 && match; ++sq)
                match = b.Fields[sq] == w->Fields[sq] || (IsBlackFigure(w->Fields[sq]) && b.Fields[sq] == EMPTY);
            if (match) return true;
        }
    }
}

u8 DispatchFFMCandidateGenerator(TChessboard& b, TMove* out, u8 parameter)
{
    if (!b.PlyStack) return 0;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    const bool group = d.VerifyHeuristics == 1 || d.CustomThreatLevel != 0;
    const u8 level = d.FFMThreatLevel;
    if (level > 9) return 0;
    if (level == 0) {
        // White's legal checking moves, castling with check included.
        u8 n = b.GenerateWhiteMovesWithCastling(out);
        n = KeepLegalWhiteMoves(b, out, n);
        if (n != 0) return n;
        // No check: with two white queens or more, the first capture of a black queen or of the figure checking
        // the white king, filtered as the queen-capture step of the candidate levels filters it.
        return ffm_candidates::QueenCaptureStep(b, 0, out, FindFirstBlackQueenCaptureCandidate);
    }
    return SelectFFMReplyFilterGenerator(b, level, group, out, parameter != 0);
}

u8 GenerateFFMCandidatesOfNode(TChessboard& b, TMove* out, u8 parameter)
{
    if (!b.PlyStack) return 0;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    const u8 level = d.FFMThreatLevel;
    if (level >= 10) return 0;
    const bool group = d.VerifyHeuristics == 1 || d.CustomThreatLevel != 0;
    if (level == 0) {
        if (b.PliesLeft != b.RootPliesLeft) return GenerateFFMCandidates<0, false>(b, out, false);
        // At the search root the level-0 list is built here: White's legal checking moves, castling with
        // check included, and with two white queens or more the captures of a black queen or of the figure
        // checking the white king after them, closed up in their order.
        u8 n = b.GenerateWhiteMovesWithCastling(out);
        n = KeepLegalWhiteMoves(b, out, n);
        if (b.WhiteQueens < 2) return n;
        const u8 added = AppendBlackQueenCaptureCandidates(b, n, out);
        u8 kept = n;
        for (int i = n; i < added; ++i) {
            const bool checker = b.WhiteKingChecker >= 0 && b.WhiteKingChecker < 64 && out[i].To == b.WhiteKingChecker;
            if (checker || b.Fields[out[i].To] == BQUEEN) out[kept++] = out[i];
        }
        return kept;
    }
    // Levels 1 and 2 take the threat flag; the others ignore it.
    const bool threatFlag = level <= 2 && parameter != 0;
    return group ? SelectFFMCandidateGenerator<true>(b, level, out, threatFlag)
                 : SelectFFMCandidateGenerator<false>(b, level, out, threatFlag);
}
