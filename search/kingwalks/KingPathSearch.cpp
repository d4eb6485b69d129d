#include "search/kingwalks/KingPathSearch.h"

#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "search/boardtests/CheckGiving.h"
#include "search/shortsearches/PassProbes.h"

namespace {

// The poll of the solve state: false when the walk is to be given up (a stop for this thread, or a skip
// below the skip depth). A pause waits in steps of 10 ms, not 100: a stop or resume meanwhile must take hold
// within 100 ms, which a 100 ms sleep with the walk's own work after it would overrun.
bool MayWalkOn(const TChessboard& board)
{
    if (!board.Problem) return true;
    const TSolveState& state = board.Problem->SolveState;
    const u16 context = board.PlyStack ? (u16)board.PlyStack->SearchState.Data.ContextNumber : (u16)SS_ALL_THREADS;
    for (;;) {
        const u8 s = state.GetState();
        if (s == SS_RUN || !state.Addresses(context)) return true;
        if (s > SS_SKIPMOVE) return false;
        if (s == SS_SKIPMOVE) return board.PliesLeft >= state.SkipDepth.load(std::memory_order_acquire);
        SleepMilliseconds(10);
    }
}

bool IsInWalk(const u8* walk, int n, int square)
{
    for (int i = 0; i < n; ++i)
        if (walk[i] == square) return true;
    return false;
}

// The walk so far (n squares) could be shortened: two squares of it that are not consecutive stand next
// to each other. With an exit map such a pair is kept when the earlier square has an entry.
bool HasDetour(const u8* walk, int n, const TKingExitMap* exits)
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            if (KingDistance(walk[i], walk[j]) > 1) continue;
            if (!exits || !exits->HasEntry(walk[i])) return true;
        }
    return false;
}

// A square marked 255 may be entered once every black pawn that guards it has been walked over.
bool AreGuardingPawnsTaken(const TChessboard& board, int nf, int nr, const u8* walk, int n)
{
    for (int side : {-1, 1}) {
        const int pf = nf + side, pr = nr + 1;
        if (pf < 0 || pf > 7 || pr > 7) continue;
        const int pawn = MakeSquare(pf, pr);
        if (board.Fields[pawn] == BPAWN && !IsInWalk(walk, n, pawn)) return false;
    }
    return true;
}

// The eight king steps in order of preference towards the target.
void PreferredSteps(int fromFile, int fromRank, int toFile, int toRank, int steps[8][2])
{
    const int dx = Sign(toFile - fromFile), dy = Sign(toRank - fromRank);
    const int a = dx ? dx : 1, b = dy ? dy : 1;
    if (dx != 0) {
        const int order[8][2] = {{a, b}, {a, 0}, {a, -b}, {0, b}, {0, -b}, {-a, b}, {-a, 0}, {-a, -b}};
        std::memcpy(steps, order, sizeof(order));
    } else {
        const int order[8][2] = {{a, b}, {0, b}, {-a, b}, {a, 0}, {-a, 0}, {a, -b}, {0, -b}, {-a, -b}};
        std::memcpy(steps, order, sizeof(order));
    }
}

// One search: the fixed arguments of the walk.
struct TKingWalkSearch {
    const TChessboard& Board;
    const u8* Grid;
    u8* Walk;
    const TKingExitMap* Exits;
    int ToFile, ToRank;
    int PlainLimit; // squares a walk may hold before its last one

    TKingWalkSearch(const TChessboard& board, const u8* grid, u8* walk, const TKingExitMap* exits, int toFile, int toRank)
        : Board(board), Grid(grid), Walk(walk), Exits(exits), ToFile(toFile), ToRank(toRank)
    {
        PlainLimit = board.PliesLeft / 2 + 1;
    }

    // Steps 1 to 4 at walk entry `depth`, then the steps on.
    u8 Search(int fromFile, int fromRank, int depth, u8 bound)
    {
        Walk[depth] = (u8)MakeSquare(fromFile, fromRank);
        const int n = depth + 1;
        if (fromFile == ToFile && fromRank == ToRank) return (u8)n;
        if (n > PlainLimit) {
            const TSearchStateData* s = Board.PlyStack ? &Board.PlyStack->SearchState.Data : nullptr;
            if (!s || s->DeepeningNesting == 0 || n > PlainLimit + s->DepthReduction) return NoKingWalk;
        }
        if (n >= 12 && HasDetour(Walk, n, Exits)) return NoKingWalk;
        return Expand(fromFile, fromRank, n, bound);
    }

    // Steps 5 to 9: the successors of the walk's last square (entry n - 1) tried in order of preference;
    // the best walk found is left in the walk buffer.
    u8 Expand(int fromFile, int fromRank, int n, u8 bound)
    {
        TFieldList<23> allowed;
        const bool restricted = Exits && Exits->Find((u8)MakeSquare(fromFile, fromRank), allowed);
        if (!MayWalkOn(Board)) return NoKingWalk;
        int steps[8][2];
        PreferredSteps(fromFile, fromRank, ToFile, ToRank, steps);
        u8 best[64];
        bool improved = false;
        for (const auto& step : steps) {
            const int nf = fromFile + step[0], nr = fromRank + step[1];
            if (nf < 0 || nf > 7 || nr < 0 || nr > 7) continue;
            const int square = MakeSquare(nf, nr);
            if (bound != NoKingWalk && n + KingDistance(nf, nr, ToFile, ToRank) > bound) continue;
            if (restricted && !allowed.Contains((u8)square)) continue;
            const u8 value = Grid[square];
            if (value == KingWalkClosed) continue;
            if (value == KingWalkPawnGuarded && !AreGuardingPawnsTaken(Board, nf, nr, Walk, n)) continue;
            if (IsInWalk(Walk, n, square)) continue;
            const u8 r = Search(nf, nr, n, bound);
            if ((i8)r < 0 || (bound != NoKingWalk && r >= bound)) continue;
            bound = r;
            std::memcpy(best, Walk, r);
            improved = true;
        }
        if (improved) std::memcpy(Walk, best, bound);
        return bound;
    }
};

} // namespace

u8 FindKingPath(const TChessboard& board, u8 fromFile, u8 fromRank, u8 toFile, u8 toRank, const u8* grid, u8* walk,
                i8 depth, const TKingExitMap* exits, u8 bound)
{
    TKingWalkSearch search(board, grid, walk, exits, toFile, toRank);
    return search.Search(fromFile, fromRank, depth, bound);
}

TFieldList<23>& CollectIslandFieldsNextToTarget(const TChessboard&, TFieldList<23>& out, u8 current, u8 target, const u8* cells)
{
    out.Clear();
    const int cf = SquareFile(current), cr = SquareRank(current);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = cf + df, r = cr + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
            const int square = MakeSquare(f, r);
            if ((i8)cells[square] <= 0 || KingDistance(square, target) != 1) continue;
            out.AddUnique((u8)square);
        }
    return out;
}

u8 FindWhiteKingPathWithSafeFirstStep(TChessboard& board, u8 fromFile, u8 fromRank, u8 toFile, u8 toRank, const u8* grid,
                                      u8* walk, i8, const TKingExitMap* exits, u8 bound)
{
    const int start = MakeSquare(fromFile, fromRank);
    walk[0] = (u8)start;
    // The top level of the walk, as FindKingPath makes it at depth 0 (its limits cannot apply there).
    u8 result = 1;
    if (fromFile != toFile || fromRank != toRank) result = TKingWalkSearch(board, grid, walk, exits, toFile, toRank).Expand(fromFile, fromRank, 1, bound);
    if ((i8)result < 3 || !board.PlyStack) return result;
    const u8 onStart = board.Fields[start];
    if (onStart != EMPTY && onStart != WKING) return result;

    // The white king stands on the start square for the time of the trials.
    const u8 oldKing = board.WhiteKingSquare();
    const bool moved = onStart == EMPTY;
    if (moved) {
        board.Fields[oldKing] = EMPTY;
        board.Fields[start] = WKING;
        board.WhiteKingFile = (i8)fromFile;
        board.WhiteKingRank = (i8)fromRank;
    }
    TFieldList<23> next;
    CollectIslandFieldsNextToTarget(board, next, (u8)start, walk[2], grid);
    const u8* alternatives = next.Fields;
    const int count = next.Count;
    // Black to move and in check cannot pass: the first step is left as found then.
    const bool blackToMove = !board.IsWhiteToMove();
    if (count >= 2 && !(blackToMove && board.BlackKingChecker >= 0)) {
        for (int i = 0; i < count; ++i) {
            TChessboard* mover = &board;
            if (blackToMove) {
                mover = MakeBlackPassChild(board);
                if (!mover) break;
            }
            TChessboard& child = CopyIntoChildSlot(*mover);
            TMove step{(u8)start, alternatives[i], 0, 0};
            if (!child.MakeWhiteMove(&step) || CanBlackGiveCheck(child)) continue;
            walk[1] = alternatives[i];
            break;
        }
    }
    if (moved) {
        board.Fields[start] = EMPTY;
        board.Fields[oldKing] = WKING;
        board.WhiteKingFile = (i8)SquareFile(oldKing);
        board.WhiteKingRank = (i8)SquareRank(oldKing);
    }
    return result;
}
