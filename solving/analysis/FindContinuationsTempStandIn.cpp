/*
 * Solves the board at each ladder depth in ascending order and rebuilds the key list after every
 * solve, so a break between depths still leaves a sorted list.
 */
#include "solving/analysis/ContinuationSearch.h"

#include <algorithm>

#include "problems/ProblemContext.h"
#include "search/nodes/SolveProblem.h"

// Temporary stand-in: searches the depths of the ladder with the solve driver only (no register pass, no texts).
void FindContinuations(TProblemContext& problem, TChessboard& board, TChessboard*, const DepthLadder& ladder, bool, u16,
                       bool& found, TSolveResult& list, std::wstring&)
{
    TMoveDepthMap depths;
    const u16 full = ladder.empty() ? board.PliesLeft : *ladder.rbegin();
    for (const u16 d : ladder) {
        if ((found && !(problem.SolvingMode & SMF_ALLSOLUTIONS)) || problem.SolveState.GetState() >= SS_SKIPMOVE) break;
        CheckStartPositionForTask(board, d, false, nullptr);
        TKeyMoveList keys;
        const i8 r = SolveProblem<false>(&board, d, &keys, d != full, false, false, false, false);
        found = found || r == SP_KEY_FOUND;
        // Only the deepest search reports its open moves; if the loop breaks earlier, the caller's
        // UndecidedMoves stays untouched.
        if (d == full) list.UndecidedMoves = keys.Undecided;
        // Depths ascend, so the first entry is the smallest: a move proved at 3 and again at 5
        // keeps 3.
        for (const TMove& m : keys.Moves)
            if (depths.find(m) == depths.end()) depths[m] = d;
        list.KeyMoves.clear();
        std::vector<std::pair<u16, TMove>> byDepth;
        for (const auto& [m, depth] : depths) byDepth.push_back({depth, m});
        // Stability preserves the map's from, to, promotion order among equal depths.
        std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : byDepth) list.KeyMoves.push_back(entry.second);
    }
}
