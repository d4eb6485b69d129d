/*
 * Answers questions about a search node from the board's squares, its capture counts and the ply
 * stack, and in one function extends the SH_DONTLETFIGUREUNBLOCK list. The repetition test
 * compares the board with the search root and with snapshots on the ply stack, so a board without
 * a ply stack never counts as repeated. The trapped tests look one step or jump around each black
 * officer, and the capture test builds on them. An addition writes both to the board and to the
 * search state shared through the ply stack, and the count of unlisted figures reads that list
 * back.
 */
#include "search/boardtests/ForcedMateStepPredicates.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardtests/SolveDriverHelpers.h"
#include "search/boardtests/UnblockList.h"
#include "search/boardfacts/BlackFigureWalledIn.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/boardtests/LineOfPlayTracing.h"

namespace {

bool IsBlackOfficer(u8 code) { return code == BQUEEN || code == BROOK || code == BBISHOP || code == BKNIGHT; }

constexpr u8 CaptureBitsMask = MF_BLACK_CAPTURES_MASK | MF_WHITE_CAPTURES_MASK;

// Compares piece placement alone: side to move, counts and flags play no part.
bool SameSquaresExcept(const TChessboard& a, const TChessboard& b, int skipped)
{
    for (int sq = 0; sq < 64; ++sq)
        if (sq != skipped && a.Fields[sq] != b.Fields[sq]) return false;
    return true;
}

// A black man other than the king stands on the square (off the board counts as closed).
bool IsClosedByBlackMan(const TChessboard& board, int file, int rank)
{
    if (!IsOnBoard(file, rank)) return true;
    const u8 code = board.Fields[MakeSquare(file, rank)];
    return IsBlackFigure(code) && code != BKING;
}

// A bishop or rook all of whose neighbours in its own directions are closed by black men stays shut in
// unless one of those men can step away.
bool IsSliderShutIn(const TChessboard& board, int file, int rank, bool diagonal)
{
    static const int kDiagonal[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static const int kStraight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const auto& steps = diagonal ? kDiagonal : kStraight;
    for (const auto& s : steps)
        if (!IsClosedByBlackMan(board, file + s[0], rank + s[1])) return false;
    return !CanBlackNeighbourReleaseFigure(board, MakeSquare(file, rank));
}

// Unlike a bishop or rook, a queen counts as shut in without asking whether a neighbour can step
// away. The edge closes squares too, so in a corner three black men are enough.
bool IsQueenShutIn(const TChessboard& board, int file, int rank)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if ((dx || dy) && !IsClosedByBlackMan(board, file + dx, rank + dy)) return false;
    return true;
}

// A white man on a target square leaves it open, since the knight could take him. On a8 only b6
// and c7 lie on the board, so two black men shut the knight in.
bool IsKnightShutIn(const TChessboard& board, int file, int rank)
{
    static const int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& j : kJumps)
        if (!IsClosedByBlackMan(board, file + j[0], rank + j[1])) return false;
    return true;
}

} // namespace

bool IsRepeatedOnPlyStack(const TChessboard& board)
{
    if (!board.PlyStack) return false;
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    const u8 whiteCaptures = (board.ModeFlags & MF_WHITE_CAPTURES_MASK) >> MF_WHITE_CAPTURES_SHIFT;
    const u8 blackCaptures = (board.ModeFlags & MF_BLACK_CAPTURES_MASK) >> MF_BLACK_CAPTURES_SHIFT;
    // With exactly one white capture and no black one, slot 0 describes the only man gone from the
    // line, so one skipped square is enough for the comparisons below.
    if (whiteCaptures != 1 || blackCaptures != 0 || s.WhiteCaptureSlots.Codes[0] != BPAWN) return false;
    const int taken = s.WhiteCaptureSlots.Squares[0];
    if (taken > 63) return false;
    const bool nearKing = board.BlackKingFile >= 0 && KingDistance(board.BlackKingSquare(), taken) <= 1;
    // Squares 0 to 15 are White's first two ranks; a pawn taken higher up counts only when it
    // stood next to the black king.
    if (!nearKing && taken >= 16) return false;
    // The root still has the pawn on this square, so it is left out. Every other square must
    // match, which means the capturing figure's old square has to be filled as before.
    if (s.RootBoard && SameSquaresExcept(board, *s.RootBoard, taken)) return true;
    const int played = (int)board.RootPliesLeft - (int)board.PliesLeft;
    for (int into = 2; into <= 6 && played >= into; into += 2) {
        // The slot is one above the plies left at that position: with 9 plies at the root, 2 plies
        // into the line is slot 8 and 4 plies is slot 6. Steps of two keep the same side to move
        // as at the root.
        const int slot = (int)board.RootPliesLeft - into + 1;
        if (slot < 0 || slot >= PlyStackSlots) return false;
        const TChessboard& earlier = board.PlyStack->Snapshots[slot];
        // Only snapshots from before any capture are compared; one that already carries a capture
        // is passed over.
        if (earlier.ModeFlags & CaptureBitsMask) {
            if (into == 6) return false;
            continue;
        }
        if (SameSquaresExcept(board, earlier, taken)) return true;
    }
    return false;
}

u8 CountUnlistedBlackFiguresOffEdge(const TChessboard& board)
{
    TFieldList<64> inner;
    for (u8 code : {BQUEEN, BROOK, BBISHOP, BKNIGHT}) CollectOffEdgeSquaresOfFigure(board, inner, code);
    int count = inner.Count;
    const int listed = board.PlyStack ? board.PlyStack->SearchState.Data.UnblockCount : 0;
    // A listed square on the edge is not in the inner list and takes nothing off: four inner
    // officers, with two of them and one edge square listed, give 2.
    for (int i = 0; i < listed && i < UnblockListCapacity; ++i)
        if (board.DontLetFigureUnblock[i] < 64 && inner.Contains(board.DontLetFigureUnblock[i])) --count;
    // A square listed twice would be subtracted twice, so the floor at zero keeps the cast from
    // wrapping to a large count.
    return (u8)(count < 0 ? 0 : count);
}

bool DidCaptureLeaveBlackFiguresTrapped(const TChessboard& board)
{
    // The parent still shows what stood on the destination before the move, which is how the
    // captured officer is recognised.
    if (!board.Parent || board.LastMove.To > 63 || !IsBlackOfficer(board.Parent->Fields[board.LastMove.To])) return false;
    if (board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights == 0) return true;
    TFieldList<23> work;
    return AreAllBlackFiguresTrapped(board, work);
}

bool HasAnyBlackFigureMove(const TChessboard& board)
{
    if (board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights == 0) return false;
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackOfficer(board.Fields[sq]) && BlackPieceHasMove(board, SquareFile(sq), SquareRank(sq))) return true;
    return false;
}

// With no black officer on the board this answers true. It is not the opposite of
// HasAnyBlackFigureMove: a pin on the officer itself is not considered, so a pinned one with an
// open neighbour square counts as free here.
bool AreAllBlackFiguresTrapped(const TChessboard& board, TFieldList<23>&)
{
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        if (!IsBlackOfficer(code)) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        bool shut;
        switch (code) {
        case BBISHOP: shut = IsSliderShutIn(board, f, r, true); break;
        case BROOK: shut = IsSliderShutIn(board, f, r, false); break;
        case BQUEEN: shut = IsQueenShutIn(board, f, r); break;
        default: shut = IsKnightShutIn(board, f, r); break;
        }
        if (!shut) return false;
    }
    return true;
}

u8 AddDontLetFigureUnblockField(TChessboard& board, u8 square)
{
    if (!board.PlyStack || square > 63) return NoSquare;
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    const bool wasOn = (board.Heur & SH_DONTLETFIGUREUNBLOCK) != 0;
    if (wasOn && FindDontLetFigureUnblockField(board, square) >= 0) return NoSquare;

    // A refused addition keeps the switch-on and its notes: the heuristic stays on with the list it has.
    const auto refuse = [] { return NoSquare; };

    // The trace finds only pawns that have moved in the line, so one still standing as a pawn is
    // recognised by its code.
    const bool pawnBorn = board.Fields[square] == BPAWN || IsFigureFromBlackPawn(board, square);
    const bool atRoot = board.PliesLeft == board.RootPliesLeft;
    if (!wasOn) {
        board.Heur |= SH_DONTLETFIGUREUNBLOCK;
        // The ply of the switch-on is recorded only below the root; at the root these notes keep
        // their values.
        if (!atRoot) {
            s.UnblockInitPlies = board.PliesLeft;
            s.bUnblockListSetAtRoot = 0;
            if (pawnBorn) s.bUnblockListHasPawns = 1;
        }
    }
    // At the root a pawn-born figure can still raise the flag after the switch-on. Deeper down
    // only the switch-on itself can, so a later pawn-born figure is refused while the flag is
    // clear.
    if (atRoot && !s.bUnblockListHasPawns && pawnBorn) s.bUnblockListHasPawns = 1;
    if (pawnBorn && !s.bUnblockListHasPawns) return refuse();
    if (s.UnblockCount >= UnblockListCapacity) return refuse();

    const u8 i = s.UnblockCount;
    s.UnblockCount = (u8)(i + 1);
    // The three arrays run in parallel: entry i holds the present square twice, in the search
    // state and on the board, and the square traced back to the root. They must be kept in step.
    s.UnblockCurrentFields[i] = square;
    s.UnblockRootFields[i] = TraceFieldBackToRoot(board, square);
    board.DontLetFigureUnblock[i] = square;
    // HeurParams is left as it was: every caller recomputes it before the board is searched (it carries the
    // list and keys the temporary register).
    return i;
}
