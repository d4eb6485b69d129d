/*
 * Compares stored variants with the line of play, which is read from the `Parent` links and
 * `LastMove` of the boards. Every comparison of moves goes through `DoVariantMovesAgree`, so
 * counting, the main-variant test and the grouping share one notion of equality. The counts say
 * how many leading moves agree, and `CommentOfGameMove` takes such counts as its limits. The
 * results hold pointers into `problem.Variants`, valid only while those entries exist.
 */
#include "app/model/VariantMatching.h"

#include <algorithm>

bool DoVariantMovesAgree(const TMove& a, const TMove& b)
{
    return a.From == b.From && a.To == b.To && (a.Promotion & FT_TYPE_MASK) == (b.Promotion & FT_TYPE_MASK);
}

namespace {

// The boards of the game from the root to `board`, root first.
std::vector<const TChessboard*> CollectGameBoards(const TChessboard* board)
{
    std::vector<const TChessboard*> boards;
    for (const TChessboard* b = board; b; b = b->Parent) boards.push_back(b);
    std::reverse(boards.begin(), boards.end());
    return boards;
}

}  // namespace

std::vector<TMove> CollectGameMoves(const TChessboard* board)
{
    std::vector<TMove> moves;
    // The root is left out, since no move led to it; a null board gives an empty list.
    for (const TChessboard* b = board; b && b->Parent; b = b->Parent) moves.push_back(b->LastMove);
    std::reverse(moves.begin(), moves.end());
    return moves;
}

// The redo list counts only once every game move has agreed. With three game moves of which the
// variant shares two, the result is 2, whatever the redo list holds.
size_t CountVariantMovesInGame(const TChessboard* board, TRedoMoveView redo, const TVariant& variant)
{
    const std::vector<TMove> game = CollectGameMoves(board);
    size_t count = 0;
    for (const TMove& move : game) {
        if (count >= variant.Moves.size() || !DoVariantMovesAgree(move, variant.Moves[count].Move)) return count;
        ++count;
    }
    // Walked backwards because the next move to redo is the last entry.
    for (auto next = redo.rbegin(); next != redo.rend(); ++next) {
        if (count >= variant.Moves.size() || !DoVariantMovesAgree(*next, variant.Moves[count].Move)) break;
        ++count;
    }
    return count;
}

size_t FindLongestMatchingVariant(const TProblemContext& problem, const TChessboard* board, TRedoMoveView redo,
                                  const TVariant** best)
{
    size_t longest = 0;
    for (const auto& [name, variant] : problem.Variants) {
        const size_t count = CountVariantMovesInGame(board, redo, variant);
        // Strictly greater, so a tie keeps the earlier variant, and `best` stays untouched when
        // nothing agrees.
        if (count > longest) {
            longest = count;
            if (best) *best = &variant;
        }
    }
    return longest;
}

const TVariant* FindMainVariant(const TProblemContext& problem)
{
    const auto found = problem.Variants.find(GetLocalMainVariantName());
    return found == problem.Variants.end() ? nullptr : &found->second;
}

size_t CountMainVariantMovesInGame(const TProblemContext& problem, const TChessboard* board, TRedoMoveView redo)
{
    const TVariant* main = FindMainVariant(problem);
    return main ? CountVariantMovesInGame(board, redo, *main) : 0;
}

// An empty comment in the main variant also falls through to the best one, even where the main
// variant agrees.
std::wstring CommentOfGameMove(const TVariant* main, size_t mainCount, const TVariant* best, size_t bestCount,
                               size_t index)
{
    std::wstring comment;
    if (main && index < mainCount && index < GetVariantMoves(*main).size()) comment = GetVariantMoves(*main)[index].Comment;
    if (comment.empty() && best && index < bestCount && index < GetVariantMoves(*best).size())
        comment = GetVariantMoves(*best)[index].Comment;
    return comment;
}

bool IsGameWholeMainVariant(const TProblemContext& problem)
{
    const TVariant* main = FindMainVariant(problem);
    const TChessboard* displayed = problem.DisplayedBoard;
    const TChessboard* start = problem.StartBoard;
    if (!main || !displayed || !start || displayed == start) return false;
    // With 6 plies left at the start and 3 now, `made` is 3, and the main variant must have
    // exactly 3 moves.
    const int made = (int)start->PliesLeft - (int)displayed->PliesLeft;
    if (made <= 0 || (size_t)made != main->Moves.size()) return false;
    size_t index = main->Moves.size();
    for (const TChessboard* b = displayed; b && b->Parent && index > 0; b = b->Parent)
        if (!DoVariantMovesAgree(b->LastMove, main->Moves[--index].Move)) return false;
    // Above 0 when the parent chain ended before all moves were compared.
    return index == 0;
}

void GroupVariantsAlongGame(const TProblemContext& problem, const TChessboard* board,
                            std::map<const TChessboard*, TVariantSet>& leaving,
                            std::map<const TChessboard*, TVariantSet>& following,
                            std::map<std::string, TVariantSet>& nextMoves)
{
    const std::vector<const TChessboard*> boards = CollectGameBoards(board);
    TVariantSet alive;
    for (const auto& [name, variant] : problem.Variants) alive.push_back(&variant);

    // The number of game moves compared so far, hence the index of the next move for variants
    // still alive after the loop.
    size_t examined = 0;
    for (size_t k = 0; k + 1 < boards.size() && !alive.empty(); ++k) {
        const TChessboard* before = boards[k];
        const TMove played = boards[k + 1]->LastMove;
        examined = k + 1;
        TVariantSet leaves;
        // A variant that ends before move `k` does not leave; it stays alive but offers no next
        // move below.
        for (const TVariant* variant : alive)
            if (k < variant->Moves.size() && !DoVariantMovesAgree(variant->Moves[k].Move, played))
                leaves.push_back(variant);
        if (leaves.empty()) continue;
        // Copied before the erase, so the set includes the variants that leave here.
        following[before] = alive;
        TVariantSet& left = leaving[before];
        left.insert(left.end(), leaves.begin(), leaves.end());
        std::erase_if(alive, [&](const TVariant* v) { return std::find(leaves.begin(), leaves.end(), v) != leaves.end(); });
    }
    nextMoves.clear();
    if (alive.empty()) return;
    for (const TVariant* variant : alive)
        if (examined < variant->Moves.size()) nextMoves[variant->Moves[examined].Text].push_back(variant);
    // A single continuation is no branch.
    if (nextMoves.size() < 2) nextMoves.clear();
}
