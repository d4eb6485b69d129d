// Stalemate and locked-position tests.
#include "search/boardtests/StalemateTests.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/WhiteCaptures.h"
#include "search/boardtests/UnblockList.h"

namespace {

u8 At(const TChessboard& b, int f, int r) { return IsOnBoard(f, r) ? b.Fields[MakeSquare(f, r)] : (u8)EMPTY; }

bool IsBlackNonKing(u8 code) { return IsBlackFigure(code) && code != BKING; }

// A black pawn above the white figure on its file, reached over empty fields or the white king.
bool HasBlackPawnAboveOnFile(const TChessboard& b, int f, int r)
{
    for (int y = r + 1; y < 8; ++y) {
        const u8 code = b.Fields[MakeSquare(f, y)];
        if (code == BPAWN) return true;
        if (code != EMPTY && code != WKING) return false;
    }
    return false;
}

bool AllKnightJumpsHold(const TChessboard& b, int sq, u8 wanted)
{
    for (int i = 0; i < KnightJumps.Count[sq]; ++i)
        if (b.Fields[sq + KnightJumps.Offsets[sq][i]] != wanted) return false;
    return true;
}

// Every diagonal neighbour on the board satisfies `holds`.
template <typename Holds>
bool AllDiagonalNeighbours(int f, int r, Holds holds)
{
    for (int df : {-1, 1})
        for (int dr : {-1, 1})
            if (IsOnBoard(f + df, r + dr) && !holds(MakeSquare(f + df, r + dr))) return false;
    return true;
}

bool IsFreeForBlackKing(const TChessboard& b, int f, int r)
{
    return !IsBlackFigure(b.Fields[MakeSquare(f, r)]) && !IsFieldAttackedByWhite(b, f, r);
}

bool IsWhiteKnightLocked(const TChessboard& b, int sq)
{
    return HasBlackPawnAboveOnFile(b, SquareFile(sq), SquareRank(sq)) || AllKnightJumpsHold(b, sq, WPAWN);
}

bool IsWhiteBishopLocked(const TChessboard& b, int sq)
{
    const int f = SquareFile(sq), r = SquareRank(sq);
    return HasBlackPawnAboveOnFile(b, f, r) || AllDiagonalNeighbours(f, r, [&](int s) { return b.Fields[s] == WPAWN; });
}

// The white figures of one kind pass `locked`: taken from the tracked fields while the tracking is valid,
// else found by a scan of the board. The tracking has two slots per kind; with more figures of the kind the
// board is scanned too, since a figure beyond the slots would go untested and a free one read as locked.
template <class TLocked>
bool AreWhiteFiguresOfKindLocked(const TChessboard& b, u8 code, u8 count, const i8* tracked, TLocked locked)
{
    if (b.FigureFieldsValid && count <= 2) {
        for (int i = 0; i < count; ++i)
            if (tracked[i] >= 0 && tracked[i] < 64 && b.Fields[tracked[i]] == code && !locked(b, tracked[i])) return false;
        return true;
    }
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == code && !locked(b, sq)) return false;
    return true;
}

bool AreFiguresLocked(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq) {
        if (b.Fields[sq] != WPAWN) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        const u8 ahead = At(b, f, r + 1);
        if (ahead == EMPTY || ahead == WKING) return false;
        if (IsBlackFigure(At(b, f - 1, r + 1)) || IsBlackFigure(At(b, f + 1, r + 1))) return false;
    }
    if (!AreWhiteFiguresOfKindLocked(b, WKNIGHT, b.WhiteKnights, b.WhiteKnightFields, IsWhiteKnightLocked)) return false;
    if (!AreWhiteFiguresOfKindLocked(b, WBISHOP, b.WhiteBishops, b.WhiteBishopFields, IsWhiteBishopLocked)) return false;
    for (int sq = 0; sq < 64; ++sq) {
        const int f = SquareFile(sq), r = SquareRank(sq);
        if (b.Fields[sq] == BKNIGHT && !IsBlackKnightImmobile(b, (u8)f, (u8)r)) return false;
        if (b.Fields[sq] == BBISHOP && !AllDiagonalNeighbours(f, r, [&](int s) { return IsBlackNonKing(b.Fields[s]); })) return false;
    }
    return true;
}

} // namespace

bool IsBlackStalemated(const TChessboard& board)
{
    if (board.BlackKingChecker >= 0) return false;
    if (board.BlackKingFile >= 0 && BlackKingHasFlightSquare(board, board.BlackKingFile, board.BlackKingRank)) return false;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        if (code == BPAWN ? CanBlackPawnMove(board, sq) : IsBlackNonKing(code) && board.CanBlackPieceMove(SquareFile(sq), SquareRank(sq)))
            return false;
    }
    return true;
}

bool DoAllWhiteMovesToFieldStalemate(TChessboard& board, u8 field)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = CollectWhiteLegalMovesToField(board, field, moves);
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        TChessboard& child = CopyIntoChildSlot(board);
        if (child.MakeWhiteMove(&m) && !IsBlackStalemated(child)) return false;
    }
    return true;
}

bool IsBlackKnightImmobile(const TChessboard& board, u8 file, u8 rank)
{
    const int sq = MakeSquare(file, rank);
    for (int i = 0; i < KnightJumps.Count[sq]; ++i)
        if (!IsBlackNonKing(board.Fields[sq + KnightJumps.Offsets[sq][i]])) return false;
    return true;
}

bool IsLockedPositionWithShuttlingBlackKing(const TChessboard& board)
{
    const TChessboard& b = board;
    if (b.BlackPawns == 0 || b.WhiteQueens || b.BlackQueens || b.WhiteRooks || b.BlackRooks) return false;
    if (b.BlackKingFile < 0 || b.WhiteKingFile < 0 || !AreFiguresLocked(b)) return false;
    const int bk = b.BlackKingSquare(), wk = b.WhiteKingSquare();
    if (KingDistance(bk, wk) == 2) {
        TFieldList<23> common;
        CollectCommonNeighbourFields((i8)bk, (i8)wk, common);
        for (int i = 0; i < common.Count; ++i) {
            const int s = common.Fields[i];
            u8 attacker = 0;
            if (!IsBlackFigure(b.Fields[s]) && !FindWhiteAttackerOfFieldExceptKingMarkPinned(b, SquareFile(s), SquareRank(s), &attacker))
                return false;
        }
    }
    int flight = -1, flights = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            if ((df || dr) && IsOnBoard(f, r) && IsFreeForBlackKing(b, f, r)) flight = MakeSquare(f, r), ++flights;
        }
    if (flights != 1) return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = SquareFile(flight) + df, r = SquareRank(flight) + dr;
            if (!(df || dr) || !IsOnBoard(f, r) || MakeSquare(f, r) == bk) continue;
            if (!IsBlackFigure(b.Fields[MakeSquare(f, r)]) && !IsFieldAttackedByWhite(b, f, r)) return false;
        }
    return WhiteKingHasFreeNeighbourField(b);
}

u8 CountBlackPawnsInUnblockList(const TChessboard& board)
{
    if (!board.PlyStack) return 0;
    const TSearchStateData& data = board.PlyStack->SearchState.Data;
    const TChessboard* root = board.PliesLeft == board.RootPliesLeft ? &board : data.RootBoard;
    if (!root) return 0;
    int n = 0;
    // The root board is asked where each listed figure stood at the search root. The list's current fields
    // (where the figures stood when a search below the root set the list) would name, on the root board,
    // fields those figures reached only later, and the count would miss listed pawns or count other ones.
    for (int i = 0; i < data.UnblockCount && i < 8; ++i) {
        const u8 sq = data.UnblockRootFields[i];
        n += sq < 64 && root->Fields[sq] == BPAWN;
    }
    return (u8)n;
}

bool IsBlackKingLockedInPawnChain(const TChessboard& board)
{
    const TChessboard& b = board;
    const int f = b.BlackKingFile, r = b.BlackKingRank;
    if (r < 2 || r > 5 || f < 1 || f > 6) return false;
    if (At(b, f, r - 1) != WPAWN || At(b, f, r - 2) != WKING) return false;
    if (At(b, f - 1, r) != WPAWN || At(b, f + 1, r) != WPAWN) return false;
    if (At(b, f - 1, r + 1) != BPAWN || At(b, f + 1, r + 1) != BPAWN) return false;
    for (int y = r + 1; y <= 6; ++y)
        if (At(b, f, y) == BPAWN) return false;
    // On the b or g file the file two steps beyond the king lies off the board, and the edge file is the one
    // left. Asked there as on an inner file (no black pawn from r + 1 up, no white pawn from r down), the
    // test would always fail on the chain's own pawns, (edge, r + 1) and (edge, r), and no king on those files
    // would ever count as locked, a plainly wrong answer. So the edge file is asked only for another black
    // pawn, the one figure there that can open the chain.
    if (f == 1 || f == 6) {
        const int edge = f == 1 ? 0 : 7;
        for (int y = 0; y < 8; ++y)
            if (y != r + 1 && At(b, edge, y) == BPAWN) return false;
    }
    return true;
}
