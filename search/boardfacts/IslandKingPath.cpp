/*
 * Finds a white king walk by depth-first search over a map of open squares.
 * GetKingPathLengthOnIslandMap sets up three arrays (closed or untested squares, entry marks, the
 * path) and starts the recursion at depth 1 with the start square in path[0]. All levels share
 * these arrays, so a square is attack-tested at most once, and one entered in a failed branch
 * stays entered.
 */
#include "search/boardfacts/IslandKingPath.h"

#include <cstring>

#include "core/AttacksGeometry.h"
#include "search/searchstate/SolveStatePolling.h"

namespace {

constexpr u8 NotEntered = 255;

// Whether the white king may step onto `sq`: no white figure stands there and its blocked value is 0. An
// unknown value (255) becomes, on first use, whether Black attacks the square with the white king lifted.
bool IsWalkable(const TChessboard& board, int sq, u8* blocked)
{
    if (IsWhiteFigure(board.Fields[sq]) && sq != board.WhiteKingSquare()) return false;
    if (blocked[sq] == UnknownKingPathSquare) {
        TChessboard lifted = board;
        lifted.Fields[board.WhiteKingSquare()] = EMPTY;
        blocked[sq] = lifted.IsFieldAttackedByBlack(SquareFile(sq), SquareRank(sq)) ? 1 : 0;
    }
    return blocked[sq] == 0;
}

} // namespace

bool SearchKingPathRecursive(const TChessboard& board, int depth, u8* path, int from, int to, u8* blocked, u8* open)
{
    if (from == to) return true;
    // The limit keeps path[depth] inside its 64 entries; the goal test comes first, so a walk that
    // arrives at depth 64 still counts.
    if (depth >= 64 || ShouldLeaveProbe(board)) return false;
    open[from] = (u8)(depth - 1);
    int next[8], count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = SquareFile(from) + df, r = SquareRank(from) + dr;
            if ((!df && !dr) || (unsigned)f > 7 || (unsigned)r > 7) continue;
            const int n = MakeSquare(f, r);
            if (open[n] != NotEntered || !IsWalkable(board, n, blocked)) continue;
            int at = count++;
            while (at > 0 && KingDistance(next[at - 1], to) > KingDistance(n, to)) {
                next[at] = next[at - 1];
                --at;
            }
            next[at] = n;
        }
    for (int i = 0; i < count; ++i) {
        // An earlier sibling's branch may have entered this square since the list was built.
        if (open[next[i]] != NotEntered) continue;
        path[depth] = (u8)next[i];
        if (SearchKingPathRecursive(board, depth + 1, path, next[i], to, blocked, open)) return true;
        // A stop or skip ends the whole walk, not only this branch.
        if (ShouldLeaveProbe(board)) return false;
    }
    return false;
}

i8 GetKingPathLengthOnIslandMap(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank, const u8* map)
{
    if ((unsigned)fromFile > 7 || (unsigned)fromRank > 7 || (unsigned)toFile > 7 || (unsigned)toRank > 7) return -1;
    const int from = MakeSquare(fromFile, fromRank), to = MakeSquare(toFile, toRank);
    u8 blocked[64], open[64], path[64];
    // Read as signed, a map byte of 200 is -56 and closes the square.
    for (int sq = 0; sq < 64; ++sq) blocked[sq] = (i8)map[sq] < 1 ? 1 : UnknownKingPathSquare;
    std::memset(open, NotEntered, sizeof open);
    std::memset(path, NotEntered, sizeof path);
    path[0] = (u8)from;
    if (!SearchKingPathRecursive(board, 1, path, from, to, blocked, open)) return -1;
    // The goal is written only by the last step, so leftovers of failed branches cannot match it;
    // equal start and goal give 0.
    for (int i = 0; i < 64; ++i)
        if (path[i] == to) return (i8)i;
    return -1;
}
