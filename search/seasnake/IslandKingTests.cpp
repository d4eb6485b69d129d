#include "search/seasnake/IslandKingTests.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/boardfacts/IslandKingPath.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/seasnake/IslandPathSearch.h"
#include "search/quickmates/SafeCheckLookAheads.h"
#include "search/kingwalks/KingPathSearch.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/shortsearches/PassProbes.h"

namespace {

const TSeaSnakeRecord& RecordOf(const TChessboard& board) { return board.PlyStack->SearchState.Data.SeaSnakeRecord; }

void LowerBlackCounter(TChessboard& b, u8 code, int by)
{
    switch (code) {
    case BBISHOP: b.BlackBishops = (u8)(b.BlackBishops + by); break;
    case BROOK: b.BlackRooks = (u8)(b.BlackRooks + by); break;
    case BQUEEN: b.BlackQueens = (u8)(b.BlackQueens + by); break;
    case BKNIGHT: b.BlackKnights = (u8)(b.BlackKnights + by); break;
    case BPAWN: b.BlackPawns = (u8)(b.BlackPawns + by); break;
    default: break;
    }
}

// Number of squares of a king walk over an island, or 0 when there is none.
int WalkLength(const TChessboard& board, int from, int to, const TIslandCacheEntry& island)
{
    u8 walk[64];
    const u8 n = FindKingPath(board, (u8)SquareFile(from), (u8)SquareRank(from), (u8)SquareFile(to), (u8)SquareRank(to),
                              island.SquareClasses, walk, 0, &island.VisitedSquares, NoKingWalk);
    return n == NoKingWalk ? 0 : n;
}

int MaxWalkSteps(const TChessboard& board) { return std::min(32, board.PliesLeft / 2 + 1); }

} // namespace

// Below a black pawn its file holds only black pawns down to an empty square or the white king.
bool IsPawnOverOpenFile(const TChessboard& board, int pawn)
{
    for (int sq = pawn - 8; sq >= 0; sq -= 8) {
        const u8 code = board.Fields[sq];
        if (code == BPAWN) continue;
        return code == EMPTY || code == WKING;
    }
    return false;
}

// The nearest other black pawn two or more ranks above `pawn` on its file (up to the 7th rank).
bool HasPawnAbove(const TChessboard& board, int pawn)
{
    for (int r = SquareRank(pawn) + 2; r <= 6; ++r)
        if (board.Fields[MakeSquare(SquareFile(pawn), r)] == BPAWN) return true;
    return false;
}

namespace {

u8 FindSwingingFigure(const TChessboard& b, const TSeaSnakeRecord& r)
{
    if (r.PendulumField2 < 64 && b.Fields[r.PendulumField2] == r.PendulumFigure) return r.PendulumField2;
    if (r.PendulumField1 < 64 && b.Fields[r.PendulumField1] == r.PendulumFigure) return r.PendulumField1;
    const u8 beside = FindAdjacentFigureOfRecord(b, r);
    return beside < 64 ? beside : r.PendulumField2;
}

bool IsLineBetweenEmpty(const TChessboard& b, int a, int c)
{
    const int df = SquareFile(c) - SquareFile(a), dr = SquareRank(c) - SquareRank(a);
    if (KingDistance(a, c) < 2 || !(df == 0 || dr == 0 || std::abs(df) == std::abs(dr))) return true;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = SquareFile(a) + sf, r = SquareRank(a) + sr; MakeSquare(f, r) != c; f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// White mates within three plies after the Black move; a capture is never answered so quickly here.
bool HasWhiteQuickMateAfterBlackMove(TChessboard& board, TMove move)
{
    if (board.Fields[move.To] != EMPTY) return false;
    return HasWhiteMateInTwoAfterBlackMove(board, move);
}

} // namespace

bool CanPendulumFigureSwing(TChessboard& board, int file, int rank)
{
    // The swing, the king's step and each answer of the figure are made one below the other; with fewer
    // than three plies left the answer's board would wrap its ply count round, and the quick-mate test
    // after it would take its board from a slot past the end of the ply stack (a crash).
    if (!board.PlyStack || board.PliesLeft < 3) return true;
    const TSeaSnakeRecord& r = RecordOf(board);
    const u8 p = FindSwingingFigure(board, r);
    if (p > 63 || !IsBlackFigure(board.Fields[p])) return true;
    const u8 q = p == r.PendulumField2 ? r.PendulumField1 : p == r.PendulumField1 ? r.PendulumField2 : NoSquare;
    if (q > 63 || IsBlackFigure(board.Fields[q]) || !IsLineBetweenEmpty(board, p, q)) return true;
    TChessboard& swung = CopyIntoChildSlot(board);
    TMove swing{p, q, 0, 0};
    const i8 made = swung.MakeBlackMove(&swing, false);
    if (made < 0) return false;
    if (made == 0) return true;
    if (swung.IsFieldAttackedByBlack(file, rank)) return false;
    // The figure's legal moves that bring it onto a square from which it reaches the king's square (one pinned
    // on its other field has nothing to answer the king with). A move that only opens another black figure's
    // line is no answer of the pendulum figure itself.
    TMove figureMoves[MaxMovesPerPosition];
    const u8 n = GenerateBlackFigureLegalMoves(swung, q, MakeSquare(file, rank), figureMoves);
    if (n == 0) return true;
    TChessboard& stepped = CopyIntoChildSlot(swung);
    TMove step{(u8)swung.WhiteKingSquare(), (u8)MakeSquare(file, rank), 0, 0};
    if (!stepped.MakeWhiteMove(&step)) return false;
    for (u8 i = 0; i < n; ++i) {
        TChessboard& trial = CopyIntoChildSlot(stepped);
        TMove m = figureMoves[i];
        const i8 result = trial.MakeBlackMove(&m, false);
        if (result < 0) return false;
        if (result > 0 && !HasWhiteQuickMateAfterBlackMove(stepped, figureMoves[i])) return false;
    }
    return true;
}

std::pair<u8, u8> LiftPendulumFigure(TChessboard& board)
{
    if (!(board.Heur & SH_SEASNAKE) || !board.PlyStack) return {NoSquare, 0};
    const TSeaSnakeRecord& r = RecordOf(board);
    const u8 code = r.PendulumFigure;
    if (!IsBlackFigure(code) || code < BBISHOP || code == NoSquare) return {NoSquare, 0};
    for (u8 sq : {r.PendulumField2, r.PendulumField1})
        if (sq < 64 && board.Fields[sq] == code) {
            board.Fields[sq] = EMPTY;
            LowerBlackCounter(board, code, -1);
            return {sq, code};
        }
    return {NoSquare, 0};
}

bool CanWhiteKingBeCaughtOnAnIsland(TChessboard& board, int file, int rank)
{
    const int s = MakeSquare(file, rank);
    if (board.Fields[s] != EMPTY && board.Fields[s] != BPAWN) throw std::runtime_error("Error in CanWhiteKingBeCaughtOnAnIsland");
    const TChessboard saved = board;
    LiftPendulumFigure(board);
    board.Heur &= ~(u32)SH_DONTLETFIGUREUNBLOCK;
    board.HeurParams = ComputeHeurParams(board);
    if (board.Fields[s] == BPAWN) --board.BlackPawns;
    board.Fields[board.WhiteKingSquare()] = EMPTY;
    board.Fields[s] = WKING;
    board.WhiteKingFile = (i8)file;
    board.WhiteKingRank = (i8)rank;
    bool caught = board.IsFieldAttackedByBlack(file, rank);
    if (!caught && board.PlyStack) {
        TMove steps[16];
        int n = 0;
        for (int r = rank + 1; r <= 7; ++r) {
            const int from = MakeSquare(file, r);
            if (board.Fields[from] != BPAWN || board.Fields[from - 8] != EMPTY) continue;
            steps[n++] = TMove{(u8)from, (u8)(from - 8), 0, 0};
            if (r == 6 && board.Fields[MakeSquare(file, 4)] == EMPTY) steps[n++] = TMove{(u8)from, (u8)MakeSquare(file, 4), 0, 0};
        }
        const TSeaSnakeRecord record = RecordOf(board);
        for (int i = 0; i < n && !caught; ++i) {
            TChessboard& mover = board.IsWhiteToMove() ? MakeWhitePassChild(board) : board;
            TChessboard& child = CopyIntoChildSlot(mover);
            TMove m = steps[i];
            if (child.MakeBlackMove(&m, false) <= 0) continue;
            const TIslandCache::TSnapshot island = QueryWhiteKingIsland(child, record.PendulumField2, record.PendulumField1);
            if (!island || record.SeaSnakeApproachField >= 64) continue;
            caught = WalkLength(child, s, record.SeaSnakeApproachField, *island) == 0;
        }
    }
    board = saved;
    return caught;
}

std::pair<u8, u8> FindNearestIslandPawn(TChessboard& board, int file, int rank)
{
    if (!board.PlyStack) return {NoSquare, 127};
    const TSeaSnakeRecord& record = RecordOf(board);
    const TIslandCache::TSnapshot island = GetWhiteKingIsland(board, record.PendulumField2, record.PendulumField1);
    if (!island) return {NoSquare, 127};
    const int from = MakeSquare(file, rank);
    for (int d = 1; d <= 5; ++d)
        for (int f = std::max(file - d, 0); f <= std::min(file + d, 7); ++f)
            for (int r = std::max(rank - d, 0); r <= std::min(rank + d, 7); ++r) {
                if (std::abs(f - file) != d && std::abs(r - rank) != d) continue;
                const int b = MakeSquare(f, r);
                if (board.Fields[b] != BPAWN || (i8)island->SquareClasses[b] < 1 || !IsPawnOverOpenFile(board, b)) continue;
                if (HasPawnAbove(board, b) && CanWhiteKingBeCaughtOnAnIsland(board, f, r)) continue;
                if (KingDistance(b, from) == 1) return {(u8)b, 1};
                const i8 length = GetKingPathLengthOnIslandMap(board, file, rank, f, r, island->SquareClasses);
                if (length >= 0) return {(u8)b, (u8)length};
            }
    return {NoSquare, 127};
}

u8 GetIslandDetourLength(TChessboard& board, int from, int pawn, int target)
{
    if (!board.PlyStack || target < 0 || target > 63) return NoSquare;
    const TSeaSnakeRecord& record = RecordOf(board);
    const TIslandCache::TSnapshot island = GetWhiteKingIsland(board, record.PendulumField2, record.PendulumField1);
    if (!island) return NoSquare;
    u8 walk[64];
    const u8 l1 = FindKingPath(board, (u8)SquareFile(from), (u8)SquareRank(from), (u8)SquareFile(pawn), (u8)SquareRank(pawn),
                               island->SquareClasses, walk, 0, &island->VisitedSquares, NoKingWalk);
    if (l1 == NoKingWalk || l1 < 1 || SquareRank(pawn) < 1) return NoSquare;
    // A pawn of the 2nd rank would step onto the 1st, where no black pawn stands: no detour then. One whose
    // square below is taken is only lifted, on any rank.
    const bool step = board.Fields[pawn - 8] == EMPTY;
    if (step && SquareRank(pawn) < 2) return NoSquare;
    TIslandCache::TSnapshot after;
    {
        const TChessboard saved = board;
        board.Fields[pawn] = EMPTY;
        if (step) board.Fields[pawn - 8] = BPAWN;
        else --board.BlackPawns;
        after = QueryWhiteKingIsland(board, record.PendulumField2, record.PendulumField1);
        board = saved;
    }
    if (!after) return NoSquare;
    // The walk from the pawn's square goes over the island after the pawn step with that island's own exit
    // memo, as every walk over an island here does (the first one with the first island's). The memo holds
    // the onward squares of the squares that open only once the king has passed the pawns beside them;
    // without it the walk could pass such a square in any direction and count a detour the island refuses.
    const int l2 = WalkLength(board, pawn, target, *after);
    if (l2 < 1 || l1 - 1 < 2) return NoSquare;
    int best = NoSquare;
    const TFieldList<64> none{};
    for (int i = 1; i <= l1 - 2; ++i)
        for (int k = 1; k < MaxWalkSteps(board); ++k) {
            if (SearchIslandPathRecursive(board, (u16)k, walk[i], *island, none, (u8)target, nullptr) != NoSquare) {
                best = std::min(best, 2 * k + l1 + l2 - 4);
                break;
            }
            // A walk left on a stop or skip found nothing: no detour is claimed, and no further walk starts.
            if (ShouldLeaveProbe(board)) return NoSquare;
        }
    return (u8)std::min(best, 255);
}

u8 GetPawnStepIslandReach(TChessboard& board, int target)
{
    if (!board.PlyStack || target < 0 || target > 63) return NoSquare;
    const TSeaSnakeRecord record = RecordOf(board);
    const u8 approach = record.SeaSnakeApproachField;
    int best = -1;
    for (int s = 8; s < 56 && approach < 64; ++s) {
        if (board.Fields[s] != BPAWN || board.Fields[s - 8] != EMPTY) continue;
        board.Fields[s] = EMPTY;
        board.Fields[s - 8] = BPAWN;
        const TIslandCache::TSnapshot island = GetWhiteKingIsland(board, record.PendulumField2, record.PendulumField1);
        if (island) {
            const TFieldList<64> none{};
            for (int k = 1; k < MaxWalkSteps(board); ++k) {
                const u8 reached = SearchIslandPathRecursive(board, (u16)k, approach, *island, none, approach, nullptr);
                if (reached == NoSquare) {
                    // A walk left on a stop or skip found nothing: the pawn goes back and no reach is claimed.
                    if (!ShouldLeaveProbe(board)) continue;
                    board.Fields[s - 8] = EMPTY;
                    board.Fields[s] = BPAWN;
                    return NoSquare;
                }
                // Over the island after the step, with that island's exit memo (as the detour's second walk).
                const int l = WalkLength(board, target, reached, *island);
                if (l > 0) best = std::max(best, l - 1);
                break;
            }
        }
        board.Fields[s - 8] = EMPTY;
        board.Fields[s] = BPAWN;
    }
    return best < 0 ? NoSquare : (u8)best;
}

// Each listed square itself first, then its neighbours (file offset -1, 0, +1 outside, rank offset inside):
// the first pawn listed is the one the king goes for.
TFieldList<23> CollectFreeBlackPawnsOnIsland(const TChessboard& board, const u8* listed, int count, const u8* classes)
{
    TFieldList<23> pawns;
    auto take = [&](int sq) {
        // Open is any class but 0: 255 (a field a pawn may enter only by capture) counts as open too.
        if (board.Fields[sq] == BPAWN && classes[sq] != 0 && IsPawnOverOpenFile(board, sq)) pawns.AddUnique((u8)sq);
    };
    for (int i = 0; i < count; ++i) {
        const int s = listed[i];
        if (s > 63) continue;
        take(s);
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = SquareFile(s) + df, r = SquareRank(s) + dr;
                if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
                take(MakeSquare(f, r));
            }
    }
    return pawns;
}

namespace {

bool HasWhitePawnOn(const TChessboard& board, const u8* squares, int count)
{
    for (int i = 0; i < count; ++i)
        if (squares[i] < 64 && board.Fields[squares[i]] == WPAWN) return true;
    return false;
}

// The king's walk from `from` to `to` over the island (its exit map included): the number of its squares,
// 0 when there is none.
int IslandWalk(const TChessboard& board, int from, int to, const TIslandCacheEntry& island, u8* walk)
{
    const u8 n = FindKingPath(board, (u8)SquareFile(from), (u8)SquareRank(from), (u8)SquareFile(to), (u8)SquareRank(to),
                              island.SquareClasses, walk, 0, &island.VisitedSquares, NoKingWalk);
    return n == NoKingWalk ? 0 : n;
}

// The square a walk of the fewest steps that fit the moves left reaches, avoiding the approach field: from
// the king's square, or from the walk's second square when that ends more than a step apart. 255 none.
u8 FindTempoSquare(const TChessboard& board, const TIslandCacheEntry& island, int king, u8 approach, const u8* walk, int walkLength,
                   u8 firstPawn)
{
    const int limit = std::min(32, board.PliesLeft / 2 + 1);
    const TFieldList<64> none{};
    for (int s = 1; s < limit; ++s) {
        const u8 reached = SearchIslandPathRecursive(board, (u16)s, (u8)king, island, none, approach, nullptr);
        if (reached == NoSquare) {
            if (ShouldLeaveProbe(board)) return NoSquare;
            continue;
        }
        // The second search, from the walk's second square, is one step shorter (that square is one step on
        // already); with a single step there is nothing left for it to search.
        if (walkLength > 1 && firstPawn != walk[1] && s > 1) {
            TFieldList<64> visited;
            visited.AddUnique((u8)king);
            const u8 other = SearchIslandPathRecursive(board, (u16)(s - 1), walk[1], island, visited, approach, nullptr);
            if (other != NoSquare && KingDistance(other, reached) > 1) return other;
        }
        return reached;
    }
    return NoSquare;
}

} // namespace

u8 FindWhiteKingRouteOnIsland(TChessboard& board, const TIslandCacheEntry* island, i8 reference, u8& pawnOnPath, u8* next)
{
    if (!board.PlyStack) return 0;
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    const TSeaSnakeRecord& record = s.SeaSnakeRecord;
    const u8 followed = record.PendulumField1, goal = record.SeaSnakeApproachField;
    const int king = board.WhiteKingSquare();
    const int plies = board.PliesLeft;
    // Without the followed field or the goal there is no route to judge: the parity would read the board at
    // square 255 and the king distance to a goal that is no square, both outside the board.
    if (followed > 63 || goal > 63) return 0;
    // With a large bishop region the pendulum figure may stand anywhere in it: its tempo is read from the
    // distance between its square and the first pendulum field.
    int parity = IsBlackFigure(board.Fields[followed]) ? 1 : 0;
    if (record.BishopRegionLarge && reference >= 0) parity = KingDistance(followed, reference) % 2 == 0 ? 1 : 0;
    if (parity == 1 && king == goal) {
        if (next) *next = followed;
        return 0;
    }
    if (!island) return (u8)((parity + KingDistance(king, goal) + plies) & 1);
    // An early stop of the sea snake would end the route here as well; nothing ever asks for one, so only
    // the empty pawn list of the island decides below.
    const TFieldList<23> freePawns = CollectFreeBlackPawnsOnIsland(board, s.SeaSnakeSafeFields.Fields, s.SeaSnakeSafeFields.Count, island->SquareClasses);
    pawnOnPath = HasWhitePawnOn(board, s.SeaSnakeSafeFields.Fields, s.SeaSnakeSafeFields.Count) ? 1 : 0;
    int distance = island->PathResults[king];
    u8 step = island->FirstSteps[king];
    u8 walk[64];
    if (distance < 0 || step == NoSquare) {
        const int n = IslandWalk(board, king, goal, *island, walk);
        // A walk cut short by a stop or a skip: the answer is the parity, as without an island.
        if (ShouldLeaveProbe(board)) return (u8)((parity + KingDistance(king, goal) + plies) & 1);
        // No path on the island: no next field, and the answer is 0.
        if (n < 1) return 0;
        distance = n;
        step = n > 1 ? walk[1] : walk[0];
        pawnOnPath = HasWhitePawnOn(board, walk, n) ? 1 : 0;
    }
    if (step == NoSquare) return 0;
    const int d = distance - 1;
    if ((parity + d + plies) % 2 == 0 && freePawns.Count == 0) {
        if (next) *next = step;
        return 0;
    }
    const int q = IslandWalk(board, king, goal, *island, walk);
    // The later walks are left at once on a stop or a skip (a stop lands within 100 ms), with no next field:
    // the caller leaves as on any stop.
    if (ShouldLeaveProbe(board)) return 0;
    // A walk over a triangle square can lose the tempo itself: the king walks on.
    bool turnBack = q > 0;
    for (int i = 1; i <= d && i < q && turnBack; ++i) turnBack = island->SquareClasses[walk[i]] != IslandTriangleSquare;
    if (freePawns.Count > 0) {
        bool pawnBesideWalk = false;
        for (int i = 0; i < q && !pawnBesideWalk; ++i)
            for (int j = 0; j < freePawns.Count && !pawnBesideWalk; ++j) pawnBesideWalk = KingDistance(walk[i], freePawns.Fields[j]) <= 1;
        if (!pawnBesideWalk && next) {
            u8 toPawn[64];
            const u8 n = FindKingPath(board, (u8)SquareFile(king), (u8)SquareRank(king), (u8)SquareFile(freePawns.Fields[0]),
                                      (u8)SquareRank(freePawns.Fields[0]), island->SquareClasses, toPawn, 0, nullptr, NoKingWalk);
            if (n != NoKingWalk && n >= 2) {
                *next = toPawn[1];
                return 1;
            }
            if (ShouldLeaveProbe(board)) return 0;
        }
    }
    if (!turnBack) {
        if (next && q > 1) *next = walk[1];
        return 0;
    }
    const u8 tempo = FindTempoSquare(board, *island, king, goal, walk, q, freePawns.Count > 0 ? freePawns.Fields[0] : NoSquare);
    if (ShouldLeaveProbe(board)) return 0;
    if (next) *next = tempo;
    return 1;
}
