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
    TMove scratch[MaxMovesPerPosition];
    const TSeaSnakeMoves snake = GenerateSeaSnakeWhiteMoves(board, scratch, moves);
    // A stop or skip inside the generator leaves no plan: every root move then counts as appended.
    const u8 c = snake.Left ? 0 : snake.Count;
    // The plan's moves stand in front in its order. A plan move that is a root move takes the root move's
    // bytes and its answer count; one that is not (the tablebase cut it from the root list) keeps the
    // generator's bytes and is searched like the others, which costs time but proves nothing it should not.
    u8 n = c;
    for (const TMove& m : saved) {
        TMove* at = nullptr;
        for (u8 i = 0; i < c && !at; ++i)
            if (SameMove(moves[i], m)) at = &moves[i];
        if (!at) at = &moves[n++];
        *at = m;
        at->SortKey = (u8)GetAnswerCountFromMap(m, answerCounts);
    }
    return n;
}
