#include "search/seasnake/SeaSnakeRootOrder.h"

#include <stdexcept>

#include "search/boardfacts/SpecialHeuristicServices.h"
#include "search/seasnake/IslandPathSearch.h"

namespace {

// The same move: from, to and the promotion figure (the low five bits; the marks above them differ).
bool SameMove(const TMove& a, const TMove& b)
{
    return a.From == b.From && a.To == b.To && (a.Promotion & 0x1F) == (b.Promotion & 0x1F);
}

bool IsFiled(const TMove& move, const TAnswerCountMap& map)
{
    for (const auto& entry : map)
        for (const TMove& filed : entry.second)
            if (SameMove(filed, move)) return true;
    return false;
}

} // namespace

i32 GetAnswerCountFromMap(const TMove& move, const TAnswerCountMap& map)
{
    for (const auto& [key, movesOfKey] : map)
        for (const TMove& filed : movesOfKey)
            if (SameMove(filed, move)) return key;
    throw std::runtime_error("Error in GetAnswerCountFromMap!");
}

u8 OrderRootMovesBySeaSnake(TChessboard& board, u8 count, TMove* moves, const TAnswerCountMap& answerCounts)
{
    PrepareSeaSnakePendulumData(board);
    const std::vector<TMove> saved(moves, moves + count);
    TMove scratch[MaxMovesPerPosition], generated[MaxMovesPerPosition];
    const TSeaSnakeMoves snake = GenerateSeaSnakeWhiteMoves(board, scratch, generated);
    const u8 c = snake.Left ? 0 : snake.Count;
    // The plan's moves keep their places in front; a move of the plan that is not a root move here (one the
    // caller has already handled or cut) stays out, so the list is the root list reordered.
    std::vector<TMove> front(c), rest;
    std::vector<bool> taken(c, false);
    for (const TMove& m : saved) {
        TMove entry = m;
        // A move the evaluation did not reach (it ended on a stop or skip) takes the key of a refused one.
        entry.SortKey = IsFiled(m, answerCounts) ? (u8)GetAnswerCountFromMap(m, answerCounts) : 127;
        int at = -1;
        for (int i = 0; i < c && at < 0; ++i)
            if (!taken[i] && SameMove(generated[i], m)) at = i;
        if (at < 0) {
            rest.push_back(entry);
            continue;
        }
        front[at] = entry;
        taken[at] = true;
    }
    u8 n = 0;
    for (int i = 0; i < c; ++i)
        if (taken[i]) moves[n++] = front[i];
    for (const TMove& m : rest) moves[n++] = m;
    return n;
}
