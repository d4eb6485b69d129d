/*
 * Measures the room of the black king and how White gets near him. The width functions count files
 * and ranks of the collected reachable squares, on the given board or on a copy with one figure
 * displaced. For the white king's walk, a grid of open and closed squares is built from Black's
 * attacks, narrowed for one-colour play and handed to FindKingPath; the length function reads only
 * that result.
 */
#include "search/kingwalks/KingRegion.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/BlackPawnTargets.h"
#include "search/kingwalks/KingPathSearch.h"

namespace {

int KingDistance(int a, int b) { return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b))); }
int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// One bit is set per file and per rank met, so gaps do not count: a region of a1, b1 and c1 spans
// 3 files and 1 rank and gives 1.
u8 GetBlackKingRegionWidth(const TChessboard& board)
{
    TFieldList<64> list;
    CollectBlackKingReachableFields(board, list);
    if (list.Count == 0) return 0;
    u8 files = 0, ranks = 0;
    for (int i = 0; i < list.Count; ++i) {
        files |= (u8)(1 << SquareFile(list.Fields[i]));
        ranks |= (u8)(1 << SquareRank(list.Fields[i]));
    }
    return (u8)std::min(__builtin_popcount(files), __builtin_popcount(ranks));
}

u8 GetBlackKingRegionWidthAfterDisplacement(const TChessboard& board, u8 from, u8 to)
{
    TChessboard b = board;
    const u8 mover = b.Fields[from];
    // The target is cleared first so that PutFigure meets an empty square.
    if (b.Fields[to] != EMPTY) RemoveFigure(b, to);
    RemoveFigure(b, from);
    b.PutFigure(to, mover);
    return GetBlackKingRegionWidth(b);
}

bool CanBlackKingStepAwayFromEdge(const TChessboard& board)
{
    TChessboard b = board;
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    // With the king lifted, white lines run on through his square: against a rook on a1 with
    // nothing between, a king on e1 finds f1 attacked too.
    b.Fields[MakeSquare(kf, kr)] = EMPTY;
    const u8 edge = board.BlackKingEdgeDistance();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int x = kf + df, y = kr + dr;
            if ((!df && !dr) || !IsOnBoard(x, y) || b.IsFieldAttackedByWhiteByScan(x, y)) continue;
            const u8 c = b.Fields[MakeSquare(x, y)];
            if (c == EMPTY && std::min(EdgeDistance[x], EdgeDistance[y]) > edge) return true;
            // Taking an unattacked white figure counts even if it brings the king no farther from
            // the edge.
            if (IsWhiteFigure(c)) return true;
        }
    return false;
}

bool DoesWhiteFigureAimAtBlackKingZone(const TChessboard& b, i8 file, u8 rank)
{
    if (!IsOnBoard(file, rank)) return false;
    const u8 code = b.Fields[MakeSquare(file, rank)];
    const int f = file, r = rank, bf = b.BlackKingFile, br = b.BlackKingRank;
    const int adf = std::abs(f - bf), adr = std::abs(r - br);
    // A neighbour of the king is at most 1 file and 1 rank off and a knight's move adds 2 and 1,
    // so offsets 3 and 2 still reach one, while 3 and 3 (sum 6) do not.
    if (code == WKNIGHT) return std::max(adf, adr) < 4 && adf + adr < 6;
    if (IsWhiteLineSlider(code)) {
        if (adf > 1) {
            if (adr <= 1)
                for (int x = f + Sign(bf - f); x >= 0 && x < 8; x += Sign(bf - f)) {
                    // Tested before the blocker, so the zone square itself may be occupied: from
                    // a4 against a king on e5, b4 and c4 must be empty, d4 need not be.
                    if (std::abs(x - bf) <= 1) return true;
                    if (b.Fields[MakeSquare(x, r)] != EMPTY) break;
                }
        } else {
            if (adr < 2) return true;
            for (int y = r + Sign(br - r); y >= 0 && y < 8; y += Sign(br - r)) {
                if (std::abs(y - br) <= 1) return true;
                if (b.Fields[MakeSquare(f, y)] != EMPTY) break;
            }
        }
    }
    if (!IsWhiteDiagonalSlider(code)) return false;
    if (f == bf) return adr < 3;
    if (r == br) return adf < 3;
    if (std::abs(adr - adf) > 2) return false;
    if (std::max(adf, adr) < 3) return true;
    for (int x = f + Sign(bf - f), y = r + Sign(br - r); IsOnBoard(x, y); x += Sign(bf - x), y += Sign(br - y)) {
        if (std::max(std::abs(x - bf), std::abs(y - br)) <= 1) return true;
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    }
    return false;
}

u8* GetWhiteKingPathToBlackKing(TChessboard& board, u8 out[2])
{
    u8 grid[64];
    const int bk = board.BlackKingSquare();
    for (int s = 0; s < 64; ++s) {
        const u8 c = board.Fields[s];
        // A black figure closes its square only when another one besides the king guards it, so
        // the walk may capture. The black king's own square stays open here because the walk ends
        // on it.
        if (IsWhiteFigure(c) && c != WKING) grid[s] = 0;
        else grid[s] = s != bk && board.IsFieldAttackedByBlackExceptKing(SquareFile(s), SquareRank(s)) ? 0 : 1;
    }
    const u8 mode = board.OneColourMode();
    if ((board.Heur & SH_ONECOLORPLAYPOSSIBLE) && (mode == 1 || mode == 2))
        for (int s = 0; s < 64; ++s)
            if (((SquareFile(s) + SquareRank(s)) & 1) == (mode == 1 ? 0 : 1)) grid[s] = 0;
    if (mode != 0 && board.WhiteBishops && (board.Heur & SH_KEEPKINGONTHEEDGE) && board.PlyStack &&
        board.PlyStack->SearchState.Data.KeepKingOnTheEdgeAdded) {
        int bishop = -1;
        // Takes the first bishop on the colour left open above: odd sums in mode 1, even sums in
        // mode 2.
        for (int s = 0; s < 64 && bishop < 0; ++s)
            if (board.Fields[s] == WBISHOP && ((SquareFile(s) + SquareRank(s)) & 1) == (mode & 1)) bishop = s;
        if (bishop >= 0 && DoesWhiteFigureAimAtBlackKingZone(board, (i8)SquareFile(bishop), (u8)SquareRank(bishop))) {
            for (int s = 0; s < 64; ++s) {
                const int df = std::abs(SquareFile(s) - SquareFile(bishop)), dr = std::abs(SquareRank(s) - SquareRank(bishop));
                if (grid[s] != 1 || board.Fields[s] != EMPTY || df == 0 || df != dr) continue;
                // A king written on s alone would cover nothing: the attack tests find the white king by its
                // coordinates, which stay on the real king.
                if (BlackKingHasFlightSquareBesideAddedWhiteKing(board, board.BlackKingFile, board.BlackKingRank, s)) grid[s] = 0;
            }
        }
    }
    u8 walk[64];
    const u8 n = FindKingPath(board, (u8)board.WhiteKingFile, (u8)board.WhiteKingRank, (u8)board.BlackKingFile,
                              (u8)board.BlackKingRank, grid, walk, 0, nullptr, NoSquare);
    if (n < 1 || n == NoKingWalk) {
        out[0] = out[1] = NoSquare;
    } else {
        out[0] = walk[1];
        // The walk includes start and target: e1, e2, e3 are 3 squares, so the result is e2 and 2
        // steps.
        out[1] = (u8)(n - 1);
    }
    return out;
}

u8 GetWhiteKingPathLengthToBlackKing(TChessboard& board)
{
    u8 path[2];
    GetWhiteKingPathToBlackKing(board, path);
    return path[1] < 1 || path[1] > 127 ? NoSquare : path[1];
}

u8 RemoveKingMovesNearField(TMove* moves, u8 count, i8 kingField, i8 field)
{
    int n = count;
    // The moves are looked at by index: a removed move's followers move up one place and the look goes on at
    // the next index, so the move that moved into the freed place is kept unexamined.
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        if (m.From != (u8)kingField || KingDistance(m.To, field) > 1) continue;
        for (int j = i + 1; j < n; ++j) moves[j - 1] = moves[j];
        --n;
    }
    // Entries from the returned count on are leftovers of the shifting, not moves of the list.
    return (u8)n;
}
