// The search of the continuation analysis: for a later position with White to move, the White moves that force
// mate within the plies left, each kept at the smallest depth of the analysis's depth ladder at which it was
// proved, with the continuation text that the analysis shows. Portable; none draws.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "solving/run/RunProblemSolve.h"

class TProblemContext;

// The depths (plies, White to move: odd) at which the analysis searches, ascending.
using DepthLadder = std::set<u16>;

// Orders moves by from, then to, then promotion type (the low 5 bits of the promotion byte); the sort key does
// not count, so two moves are equivalent exactly when IsSameMove (core/MoveText.h) holds.
struct TMoveOrder {
    bool operator()(const TMove& a, const TMove& b) const
    {
        if (a.From != b.From) return a.From < b.From;
        if (a.To != b.To) return a.To < b.To;
        return a.PromotionType() < b.PromotionType();
    }
};

// The smallest depth (plies) at which each continuation was found.
using TMoveDepthMap = std::map<TMove, u16, TMoveOrder>;
// The text of each continuation under the depth (plies) at which it was found, ascending.
using TDepthTexts = std::map<u16, std::vector<std::wstring>>;

// problem: the analysed problem; board: the analysed board (White to move); root: the top of the board's chain;
// ladder: the depths to search; bAskHeuristics: the one-shot heuristics prompt was requested when the analysis
// started; nodeFlags0: the board's node flags (low 16 bits) as the analysis found them.
// found, list and text come in false and empty (list.Flag set: no move is listed twice); they leave with the
// continuations proved to mate (quickest first, within a depth by from, to and promotion type) and their text.
// Only a register fact or a completed search counts: a stop, skip or error adds no move. list.UndecidedMoves
// receives the moves that the search of the full depth left undecided (neither proved nor refuted).
// The register pass asks the problem's temporary register, depth by depth, which moves it proves; the search
// pass solves the board at each depth. With SMF_ALLSOLUTIONS every depth runs, otherwise the first depth that
// yields a move ends both passes; a stop or skip request ends them at the next depth.
// The board's plies are left at the last depth searched. Exceptions of the engine pass through.
void FindContinuations(TProblemContext& problem, TChessboard& board, TChessboard* root, const DepthLadder& ladder,
                       bool bAskHeuristics, u16 nodeFlags0, bool& found, TSolveResult& list, std::wstring& text);

// The text cut at its first "+", or without one at its first "x", or without either at its first "=".
std::wstring StripMoveMark(const std::wstring& text);

// Rebuilds the list from the depths: the moves of the smallest depth first, within a depth in the map's move
// order; with list.Flag set a move the list already holds is skipped.
void SortFoundMovesByDepth(TSolveResult& list, const TMoveDepthMap& depths);

// When texts has a non-empty list at exactly this depth, erases its first text that equals the given one once
// both are cut by StripMoveMark; nothing otherwise.
void RemoveMoveTextAtDepth(TDepthTexts& texts, const std::wstring& text, u16 depth);

// The continuation text: the groups in ascending depth, the texts of one group joined by ", ", the groups by
// " | ", each group but the last followed (unless bNoLabels) by " (#n) " naming the mate length in moves of the
// entry visited before the next group.
std::wstring JoinContinuationTexts(const TDepthTexts& texts, bool bNoLabels);
