#include "search/boardmeasures/SearchNodeSupport.h"

#include <cstring>
#include <new>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/searchstate/KeyMoveRing.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/probes/BlackEscapeProbes.h"

namespace {

std::atomic<u64> AllocationFailureCount{0};

} // namespace

bool IsMoveInShortList(const TKeyMoveRing* ring, const TMove& move)
{
    if (!ring) return false;
    const int n = ring->Count.load(std::memory_order_acquire);
    for (int i = 0; i < n && i < KeyMoveRingCapacity; ++i) {
        const TMove& m = ring->Moves[i];
        if (m.From == move.From && m.To == move.To && m.PromotionType() == move.PromotionType()) return true;
    }
    return false;
}


namespace {

u64 HeuristicPositionKey(u32 heur, u32 heurParams) { return (u64)heur | ((u64)heurParams << 32); }

TPositionSquares SquaresOf(const TChessboard& board)
{
    TPositionSquares squares;
    std::memcpy(squares.data(), board.Fields, 64);
    return squares;
}

// The recorded count of the position under the key, added to the node counter (and to the defence node
// counter with `defence`). False when not recorded or on any failure.
// A key not yet in the map gets an empty group of positions.
bool CreditSolvedPosition(TProblemContext& problem, const TChessboard& board, u32 heur, u32 heurParams, bool defence)
{
    try {
        const TPositionSquares squares = SquaresOf(board);
        u64 count;
        {
            TPlatformLockGuard<TPlatformLock> guard(problem.HeuristicPositionsLock);
            const u64 key = HeuristicPositionKey(heur, heurParams);
            auto group = problem.HeuristicPositions.find(key);
            if (group == problem.HeuristicPositions.end()) group = problem.HeuristicPositions.try_emplace(key).first;
            const auto it = group->second.find(squares);
            if (it == group->second.end()) return false;
            count = it->second;
        }
        problem.NodeCounter.fetch_add(count, std::memory_order_relaxed);
        ThreadNodeTally += count;
        if (defence) {
            problem.DefenceNodeCounter.fetch_add(count, std::memory_order_relaxed);
        }
        return true;
    } catch (const std::bad_alloc&) {
        AllocationFailureCount.fetch_add(1, std::memory_order_relaxed);
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace

bool LookupSolvedPositionInHeurMap(TProblemContext& problem, u16, const TChessboard& board, u32 heur, u32 heurParams)
{
    return CreditSolvedPosition(problem, board, heur, heurParams, true);
}

void InsertHeuristicPosition(TProblemContext& problem, u16, const TChessboard& board, u32 heur, u32 heurParams, u64 count)
{
    if (count == 0) return;
    try {
        const TPositionSquares squares = SquaresOf(board);
        TPlatformLockGuard<TPlatformLock> guard(problem.HeuristicPositionsLock);
        problem.HeuristicPositions[HeuristicPositionKey(heur, heurParams)][squares] = count;
    } catch (const std::bad_alloc&) {
        AllocationFailureCount.fetch_add(1, std::memory_order_relaxed);
    } catch (...) {
    }
}

void ClearHeuristicPositions(TProblemContext& problem)
{
    TPlatformLockGuard<TPlatformLock> guard(problem.HeuristicPositionsLock);
    problem.HeuristicPositions.clear();
}

bool FindSolvedPositionInHeurMap(TProblemContext& problem, u16, const TChessboard& board, u32 heur, u32 heurParams)
{
    return CreditSolvedPosition(problem, board, heur, heurParams, false);
}

u64 GetAllocationFailureCount() { return AllocationFailureCount.load(); }

void CountAllocationFailure() { AllocationFailureCount.fetch_add(1, std::memory_order_relaxed); }

namespace {

// A field of the first or eighth rank or of the a- or h-file.
bool IsEdgeField(int field) { return field < 9 || field > 54 || SquareFile(field) == 0 || SquareFile(field) == 7; }

// Field colour as (rank + file) mod 2 of the square number, floored, so that a missing field (-1) counts
// as dark.
int FieldColour(int field)
{
    const int rank = field >= 0 ? field / 8 : -1;
    return ((rank + field) % 2 + 2) % 2;
}

int FindBlackBishop(const TChessboard& board)
{
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == BBISHOP) return sq;
    return -1;
}

// The material and flight conditions under which a king that reached the edge is held there: no queen or
// rook on the board; Black a lone bishop (or nothing, in one-colour play) against at most one white bishop
// of the other colour; and the king without a flight square.
bool IsEdgeEndingHeld(const TChessboard& b)
{
    if (b.WhiteQueens || b.BlackQueens || b.WhiteRooks || b.BlackRooks) return false;
    const bool loneBishop = b.BlackBishops == 1 && b.BlackKnights == 0;
    const bool oneColour = b.BlackBishops == 0 && b.BlackKnights == 0 && (b.Heur & SH_ONECOLORPLAYPOSSIBLE) && b.OneColourMode() != 0;
    if (!loneBishop && !oneColour) return false;
    if (b.WhiteBishops > 1 || !b.FigureFieldsValid) return false;
    if (loneBishop) {
        const int black = FindBlackBishop(b);
        if (black < 0) return false;
        const int white = b.WhiteBishopFields[0] >= 0 ? b.WhiteBishopFields[0] : b.WhiteBishopFields[1];
        if (FieldColour(black) == FieldColour(white)) return false;
    }
    return !BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank);
}

bool SameMove(const TMove& a, const TMove& b) { return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType(); }

} // namespace

bool IsBlackKingDrivenToEdge(const TChessboard& board)
{
    if (!board.PlyStack || !board.PlyStack->SearchState.Data.EdgeSearch || !board.Parent) return false;
    const TMove& m = board.LastMove;
    if (m.To > 63 || m.From > 63 || board.Fields[m.To] != BKING) return false;
    if (IsEdgeField(m.From) || !IsEdgeField(m.To)) return false;
    return IsEdgeEndingHeld(board);
}

bool IsBlackKingDrivenToEdgeAfterWhiteMove(const TChessboard& child)
{
    const TChessboard* node = child.Parent;
    if (!node || !child.PlyStack || !child.PlyStack->SearchState.Data.EdgeSearch || !node->Parent) return false;
    const TMove& black = node->LastMove;
    if (black.To > 63 || black.From > 63 || child.Fields[black.To] != BKING || IsEdgeField(black.From)) return false;
    // The white king walks along the first rank up to a black pawn's front and takes the opposition.
    const TMove& white = child.LastMove;
    if (white.To < 8 && white.From < 64 && child.Fields[white.To] == WKING && child.Fields[white.To + 8] == BPAWN &&
        KingDistance(white.To, black.To) == 2 && KingDistance(white.From, black.To) > 2 &&
        !BlackKingHasFlightSquare(child, SquareFile(black.To), SquareRank(black.To)))
        return true;
    return IsEdgeField(black.To) && IsEdgeEndingHeld(child);
}

u8 PrependEarlierListedMoves(TChessboard& board, TMove* moves, u8 count, const std::set<u32>& earlier)
{
    if (earlier.empty()) return count;
    TMove generated[MaxMovesPerPosition];
    int n = 0;
    if (board.WhiteKingChecker >= 0) {
        n = board.GenerateWhiteCheckEvasions(generated);
    } else {
        for (int sq = 0; sq < 64 && n < MaxMovesPerPosition - 32; ++sq)
            if (IsWhiteFigure(board.Fields[sq])) n += board.GenerateWhiteFigureMoves(sq, generated + n);
    }
    for (const u32 key : earlier) {
        if (count >= 255) break;
        const TMove wanted{(u8)(key >> 16), (u8)(key >> 8), (u8)(key & FT_TYPE_MASK), 0};
        bool listed = false;
        for (int i = 0; i < count && !listed; ++i) listed = SameMove(moves[i], wanted);
        if (listed) continue;
        const TMove* legal = nullptr;
        for (int i = 0; i < n && !legal; ++i)
            if (SameMove(generated[i], wanted)) legal = &generated[i];
        if (!legal) continue;
        std::memmove(moves + 1, moves, count * sizeof(TMove));
        moves[0] = *legal;
        ++count;
    }
    return count;
}

u8 GenerateWhiteMovesForcingReturn(TChessboard& board, TMove* out)
{
    TMove whites[MaxMovesPerPosition];
    // The castling generator lists White's checking moves, castling with check included: quiet moves are not
    // among those judged. The node that searches this list under the key-figure heuristic counts a doubt for
    // it, so a move left out makes its answer doubtful, never a "no mate" stored as exact.
    const u8 n = board.GenerateWhiteMovesWithCastling(whites);
    const TMove last = board.LastMove;
    u8 kept = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& c1 = CopyIntoChildSlot(board);
        TMove w = whites[i];
        if (!c1.MakeWhiteMove(&w)) continue;
        TMove replies[MaxMovesPerPosition];
        int m = 0;
        if (c1.BlackKingChecker >= 0) {
            m = c1.GenerateBlackCheckEvasions(replies);
        } else {
            for (int sq = 0; sq < 64 && m < MaxMovesPerPosition - 32; ++sq)
                if (IsBlackFigure(c1.Fields[sq])) m += GenerateBlackFigureMoves(c1, sq, replies + m);
        }
        bool dropped = false;
        for (int j = 0; j < m && !dropped; ++j) {
            TChessboard& c2 = CopyIntoChildSlot(c1);
            TMove r = replies[j];
            const i8 t = c2.MakeBlackMove(&r, false);
            if (t == 0) continue;
            if (t < 0) {
                dropped = true;
            } else if (r.From == last.To && r.To == last.From) {
                dropped = RepeatsEarlierPosition(c2);
            } else if (r.To != last.From || c2.PliesLeft <= 1) {
                dropped = true;
            } else {
                dropped = ((c2.Heur & SH_SEASNAKE) ? HasBlackFigureMoveAvoidingMate(c2) : HasBlackFigureMoveAvoidingMateInOne(c2)) > 0;
            }
        }
        if (!dropped) out[kept++] = whites[i];
    }
    return kept;
}
