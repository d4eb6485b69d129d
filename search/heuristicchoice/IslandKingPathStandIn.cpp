/*
 * Floods outward from the start square on a copy of the board, and returns the target's step count
 * when that square leaves the queue.
 */
#include "search/heuristicchoice/IslandKingPath.h"

#include "core/AttacksGeometry.h"

// Stand-in: the shortest walk (breadth first) instead of the island search's own walk, so it is never
// longer than the walk the real search reports.
i8 GetKingPathLengthOnIslandMap(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank, const u8* map)
{
    if ((unsigned)fromFile > 7 || (unsigned)fromRank > 7 || (unsigned)toFile > 7 || (unsigned)toRank > 7) return -1;
    const int from = MakeSquare(fromFile, fromRank), to = MakeSquare(toFile, toRank);
    TChessboard lifted = board;
    // Lifted, the king no longer shields the squares behind it from a line attack, and its own
    // square does not count as occupied.
    lifted.Fields[board.WhiteKingSquare()] = EMPTY;
    i8 distance[64];
    for (i8& d : distance) d = -1;
    int queue[64], head = 0, tail = 0;
    // The start is not tested against the map or for attacks; a start equal to the target gives 0.
    distance[from] = 0;
    queue[tail++] = from;
    while (head < tail) {
        const int sq = queue[head++];
        if (sq == to) return distance[sq];
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = SquareFile(sq) + df, r = SquareRank(sq) + dr;
                if ((!df && !dr) || (unsigned)f > 7 || (unsigned)r > 7) continue;
                const int n = MakeSquare(f, r);
                if (distance[n] >= 0 || map[n] < 1 || IsWhiteFigure(lifted.Fields[n])) continue;
                if (lifted.IsFieldAttackedByBlack(f, r)) continue;
                // Marking on entry queues each square at most once, so 64 slots suffice.
                distance[n] = (i8)(distance[sq] + 1);
                queue[tail++] = n;
            }
    }
    return -1;
}
