#include "search/boardfacts/IslandKingPath.h"

#include <cstring>

#include "core/AttacksGeometry.h"
#include "search/searchstate/SolveStatePolling.h"

namespace {

// Square states of the walk: whether Black attacks a square is asked only when the walk first comes to it.
constexpr u8 WalkUnknown = 255;
constexpr u8 WalkOpen = 0;
constexpr u8 WalkBlocked = 1;

struct TIslandWalk {
    const TChessboard& Board;
    TChessboard Lifted;       // the board without the white king, for the attack tests
    u8 Goal;
    u8 State[64];             // WalkOpen, WalkBlocked or WalkUnknown
    bool Entered[64] = {};
    u8 Path[64];
    bool Left = false;        // a stop or skip ended the walk

    TIslandWalk(const TChessboard& board, u8 goal, const u8* map) : Board(board), Lifted(board), Goal(goal)
    {
        Lifted.Fields[board.WhiteKingSquare()] = EMPTY;
        for (int sq = 0; sq < 64; ++sq) State[sq] = (i8)map[sq] < 1 ? WalkBlocked : WalkUnknown;
    }

    bool IsWalkable(int sq)
    {
        if (IsWhiteFigure(Board.Fields[sq]) && sq != Board.WhiteKingSquare()) return false;
        if (State[sq] == WalkUnknown) State[sq] = Lifted.IsFieldAttackedByBlack(SquareFile(sq), SquareRank(sq)) ? WalkBlocked : WalkOpen;
        return State[sq] == WalkOpen;
    }

    // Depth first, every square entered once (so the walk ends after at most 64 squares), the neighbours
    // nearer to the goal first: on open ground the first walk found is a shortest one.
    bool Search(int sq, int depth)
    {
        Path[depth] = (u8)sq;
        if (sq == Goal) return true;
        if (ShouldLeaveProbe(Board)) {
            Left = true;
            return false;
        }
        int next[8], count = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = SquareFile(sq) + df, r = SquareRank(sq) + dr;
                if ((!df && !dr) || (unsigned)f > 7 || (unsigned)r > 7) continue;
                const int n = MakeSquare(f, r);
                if (Entered[n] || !IsWalkable(n)) continue;
                int at = count++;
                while (at > 0 && KingDistance(next[at - 1], Goal) > KingDistance(n, Goal)) {
                    next[at] = next[at - 1];
                    --at;
                }
                next[at] = n;
            }
        for (int i = 0; i < count && !Left; ++i) {
            if (Entered[next[i]]) continue;
            Entered[next[i]] = true;
            if (Search(next[i], depth + 1)) return true;
        }
        return false;
    }
};

} // namespace

i8 GetKingPathLengthOnIslandMap(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank, const u8* map)
{
    if ((unsigned)fromFile > 7 || (unsigned)fromRank > 7 || (unsigned)toFile > 7 || (unsigned)toRank > 7) return -1;
    const int from = MakeSquare(fromFile, fromRank);
    TIslandWalk walk(board, (u8)MakeSquare(toFile, toRank), map);
    walk.Entered[from] = true;
    if (!walk.Search(from, 0)) return -1;
    for (int i = 0; i < 64; ++i)
        if (walk.Path[i] == walk.Goal) return (i8)i;
    return -1;
}
