// Pawn ending tests.
#include "search/pawnraces/PawnEndingTests.h"

#include <algorithm>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/pawnraces/PawnMobilityTests.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/shortsearches/PassProbes.h"

namespace {

bool IsFreeNeighbour(const TChessboard& b, int x, int y)
{
    return IsOnBoard(x, y) && !IsBlackFigure(b.Fields[MakeSquare(x, y)]) && !IsFieldAttackedByWhite(b, x, y);
}

// No black pawn stands on the pawn's file or a neighbouring one above it, up to the seventh rank.
bool IsWhitePawnPassed(const TChessboard& b, int f, int r)
{
    for (int x = std::max(f - 1, 0); x <= std::min(f + 1, 7); ++x)
        for (int y = r + 1; y <= 6; ++y)
            if (b.Fields[MakeSquare(x, y)] == BPAWN) return false;
    return true;
}

}  // namespace

u8 CountBlackKingFreeFieldsUpToTwo(const TChessboard& b)
{
    u8 n = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (!dx && !dy) continue;
            if (IsFreeNeighbour(b, b.BlackKingFile + dx, b.BlackKingRank + dy) && ++n == 2) return n;
        }
    return n;
}

u8 ClassifyBlackKingAndPawnPlay(TChessboard& b)
{
    if (b.BlackPawns == 0 || b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights != 0) return 0;
    const int w = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights;
    if (w > 2 || (w == 2 && b.WhiteQueens + b.WhiteRooks != 0)) return 0;
    bool runner = false;
    if (b.WhitePawns)
        for (int sq = 0; sq < 64 && !runner; ++sq) {
            if (b.Fields[sq] != WPAWN) continue;
            const int f = SquareFile(sq), r = SquareRank(sq);
            runner = IsWhitePawnPassed(b, f, r) && b.PliesLeft / 2 + 1 >= 7 - r;
        }
    int need = 0, count = -1;
    if (b.WhiteQueens || (b.WhitePawns >= 3 && CountWhitePawnsNearBlackKing(b) >= 3)) {
        need = 1;
        count = CountBlackKingFreeFieldsUpToTwo(b);
    } else if (w == 2 && KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) == 2) {
        const int kf = b.BlackKingFile, kr = b.BlackKingRank;
        bool found = false;
        for (int x = std::max(kf - 1, 0); x <= std::min(kf + 1, 7) && !found; ++x)
            for (int y = std::max(kr - 2, 0); y <= kr - 1 && !found; ++y)
                found = b.Fields[MakeSquare(x, y)] == WPAWN;
        if (found && CountWhiteFiguresGuardingBlackKingZone(b) > 1) {
            need = 1;
            count = CountBlackKingFreeFieldsUpToTwo(b);
        }
    }
    if (count < 0) {
        count = 0;
        for (int dx = -1; dx <= 1 && count == 0; ++dx)
            for (int dy = -1; dy <= 1 && count == 0; ++dy)
                if ((dx || dy) && IsFreeNeighbour(b, b.BlackKingFile + dx, b.BlackKingRank + dy)) count = 1;
    }
    const bool pawnPlay = FindAdvanceableBlackPawn(b) != NoSquare;
    if (runner) return count > need && pawnPlay ? 255 : 0;
    if (count > need) return pawnPlay ? 1 : 0;
    if (b.WhitePawns == 0 && w == 1 && (b.PositionFlags & PF_BLACK_KING_EDGE_MASK)) return pawnPlay ? 1 : 0;
    return 0;
}

bool CanWhiteWinLastBlackFigure(TChessboard& b)
{
    if (!b.PlyStack || !b.IsWhiteToMove()) return false;
    if (b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights != 1) return false;
    const int heavy = b.WhiteQueens + b.WhiteRooks, minor = b.WhiteBishops + b.WhiteKnights;
    if (!((heavy == 1 && minor == 0) || (heavy == 0 && minor == 2))) return false;
    int target = -1;
    for (int sq = 0; sq < 64 && target < 0; ++sq)
        if (b.Fields[sq] >= 0x84) target = sq;
    if (target < 0) return false;
    u8 list[64];
    const u8 n = ListWhiteFiguresAttackingFieldSafeFromRecapture(b, SquareFile(target), SquareRank(target), list);
    for (int i = 0; i < n; ++i) {
        const u8 from = list[i] & 63;
        TMove m{from, (u8)target, (u8)(b.Fields[from] == WPAWN && SquareRank(target) == 7 ? FT_QUEEN : 0), 0};
        TChessboard& c = CopyIntoChildSlot(b);
        if (c.MakeWhiteMove(&m) && ClassifyBlackKingAndPawnPlay(c) == 1) return true;
    }
    return false;
}

bool HasBlackNonPawnLegalMove(TChessboard& b)
{
    if (b.IsWhiteToMove()) {
        // The pass is made in the ply stack's next slot: a board without a stack has none (the copy would be
        // written through a null stack), and is answered false.
        if (!b.PlyStack) return false;
        return HasBlackNonPawnLegalMove(MakeWhitePassChild(b));
    }
    // Black to move, the moves are only generated and filtered for legality: a board at the leaves (no ply
    // left) is answered as any other.
    const bool checkerRule = b.LastMove.From == b.LastMove.To && b.Parent && b.Parent->WhiteKingChecker >= 0;
    TMove moves[MaxMovesPerPosition];
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (!IsBlackFigure(code) || code == BPAWN) continue;
        if (checkerRule && sq == b.Parent->WhiteKingChecker) return true;
        const u8 n = GenerateBlackFigureMoves(b, sq, moves);
        if (n && KeepLegalBlackMoves(b, moves, n) > 0) return true;
    }
    return false;
}

bool AreBlackPawnMovesHarmless(TChessboard& b)
{
    if (HasBlackNonPawnLegalMove(b)) return false;
    int queen = b.FigureFieldsValid && b.WhiteQueenField >= 0 && b.WhiteQueenField < 64 ? b.WhiteQueenField : -1;
    for (int sq = 0; sq < 64 && queen < 0; ++sq)
        if (b.Fields[sq] == WQUEEN) queen = sq;
    const int qf = SquareFile(std::max(queen, 0));
    int pawns[8], n = 0;
    bool fileSeen[8] = {};
    for (int sq = 8; sq < 56; ++sq)
        if (b.Fields[sq] == BPAWN && !fileSeen[SquareFile(sq)]) {
            fileSeen[SquareFile(sq)] = true;
            pawns[n++] = sq;
        }
    if (n == 0) return true;
    bool accepted[8] = {};
    for (int i = 0; i < n; ++i) {
        const int f = SquareFile(pawns[i]), r = SquareRank(pawns[i]);
        if ((f > 0 && accepted[f - 1]) || (f < 7 && accepted[f + 1])) return false;
        const u8 below = b.Fields[pawns[i] - 8];
        if (IsBlackFigure(below) || below == WKING) continue;
        if (std::abs(f - qf) <= 1 || std::abs(f - b.WhiteKingFile) == 1 || r < 7 - std::abs(f - qf)) return false;
        accepted[f] = true;
    }
    return true;
}

i32 FindFileBetweenSplitBlackPawns(const TChessboard& b, const TFieldList<23>& pawns)
{
    // The rook must stand on White's first rank: its first tracked field, read as a signed byte, at most 7.
    // While the tracking is not valid that field can name a square the rook has left, or none (-1, which
    // would pass as the first rank), and a rook off the first rank would be judged as standing on it: its
    // square is then looked up.
    int rook = b.FigureFieldsValid ? b.WhiteRookFields[0] : -1;
    for (int sq = 0; sq < 64 && !b.FigureFieldsValid && rook < 0; ++sq)
        if (b.Fields[sq] == WROOK) rook = sq;
    if (b.WhiteRooks != 1 || (i8)rook > 7 || pawns.Count < 2) return 0;
    if (b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights != 0) return 0;
    if (b.WhiteQueens + b.WhiteBishops + b.WhiteKnights != 0) return 0;
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WPAWN && IsWhitePawnPassed(b, SquareFile(sq), SquareRank(sq))) return 0;
    u16 v = 0;
    for (int i = 0; i < pawns.Count; ++i)
        if (pawns.Fields[i] <= 15) v = (u16)(v * 256 + 1 + SquareFile(pawns.Fields[i]));
    if (v < 9) return 0;
    const int a = (v >> 8) - 1, c = (v & 255) - 1;
    if (std::abs(a - c) != 4) return 0;
    for (int i = 0; i < pawns.Count; ++i) {
        const int r = SquareRank(pawns.Fields[i]), f = SquareFile(pawns.Fields[i]);
        if ((r == 0 || r == 2 || r == 3) && (std::abs(f - c) == 1 || std::abs(f - a) == 1)) return 0;
    }
    return (a + c) / 2;
}
