// Free neighbours of the black king that White does not cover: the input of the thin-material
// pre-test of the mate-in-one search, and the black king's flight test.
#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/Chessboard.h"
#include "core/MakeMoveCommon.h"
#include "core/MoveWriter.h"

using namespace MakeMoveCommon;

namespace {

// Covered by the white king, a white pawn or a tracked white rook, bishop or knight (lines
// blocked by whatever stands between).
bool IsCoveredWithoutQueen(const TChessboard& b, int x, int y)
{
    if (KingDistance(x, y, b.WhiteKingFile, b.WhiteKingRank) <= 1) return true;
    if (y >= 1) {
        if (x > 0 && b.Fields[MakeSquare(x - 1, y - 1)] == WPAWN) return true;
        if (x < 7 && b.Fields[MakeSquare(x + 1, y - 1)] == WPAWN) return true;
    }
    for (int i = 0; i < b.WhiteKnights && i < 2; ++i) {
        const int s = b.WhiteKnightFields[i];
        if (AbsInt(SquareFile(s) - x) * AbsInt(SquareRank(s) - y) == 2) return true;
    }
    for (int i = 0; i < b.WhiteRooks && i < 2; ++i) {
        const int s = b.WhiteRookFields[i];
        const int sf = SquareFile(s), sr = SquareRank(s);
        if ((sf == x) != (sr == y) && IsBetweenEmpty(b, sf, sr, x, y)) return true;
    }
    for (int i = 0; i < b.WhiteBishops && i < 2; ++i) {
        const int s = b.WhiteBishopFields[i];
        const int sf = SquareFile(s), sr = SquareRank(s);
        if (sf != x && AbsInt(sf - x) == AbsInt(sr - y) && IsBetweenEmpty(b, sf, sr, x, y)) return true;
    }
    return false;
}

// The count square by square, for a board without both kings.
u8 CountUncoveredNeighboursBySquares(const TChessboard& b, u8* twoOnDiagonal, u8* threeOnOneRank)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    int found[8][2];
    u8 n = 0;
    for (const auto& s : MoveWriter::KingSteps) {
        const int x = kf + s[0], y = kr + s[1];
        if (!IsOnBoard(x, y) || IsBlackFigure(b.Fields[MakeSquare(x, y)]) || IsCoveredWithoutQueen(b, x, y)) continue;
        found[n][0] = x, found[n][1] = y;
        ++n;
    }
    if (n == 2 && twoOnDiagonal) {
        const int dx = found[0][0] - found[1][0], dy = found[0][1] - found[1][1];
        *twoOnDiagonal = (dx != 0 && AbsInt(dx) == AbsInt(dy)) ? 1 : 0;
    }
    if (n == 3 && threeOnOneRank) {
        const bool sameRank = found[0][1] == found[1][1] && found[1][1] == found[2][1] && found[0][1] != kr;
        *threeOnOneRank = sameRank ? 1 : 0;
    }
    return n;
}

// The squares that the white king, the white pawns and the tracked white rooks, bishops and knights cover
// (lines blocked by whatever stands between), the squares of IsCoveredWithoutQueen as one set. The king
// covers its own square too (its distance 0); a rook or a bishop does not cover its own square.
u64 SquaresCoveredWithoutQueen(const TChessboard& b)
{
    const u64 occupied = OccupiedSquares(b.Fields);
    const int wk = MakeSquare(b.WhiteKingFile, b.WhiteKingRank);
    u64 covered = StepTargets.King[wk] | (1ull << wk);
    const u64 pawns = SquaresWithCode(b.Fields, WPAWN);
    covered |= (pawns & ~FileHSquares) << 9 | (pawns & ~FileASquares) << 7;
    for (int i = 0; i < b.WhiteKnights && i < 2; ++i) covered |= StepTargets.Knight[b.WhiteKnightFields[i]];
    for (int i = 0; i < b.WhiteRooks && i < 2; ++i)
        for (int d = 0; d < 8; d += 2) covered |= RayUpToFirst(b.WhiteRookFields[i], d, occupied);
    for (int i = 0; i < b.WhiteBishops && i < 2; ++i)
        for (int d = 1; d < 8; d += 2) covered |= RayUpToFirst(b.WhiteBishopFields[i], d, occupied);
    return covered;
}

} // namespace

// The neighbours as one set: the free ones (no black figure) less the covered ones. A king off the board
// (a board being set up) is answered square by square.
u8 TChessboard::CountBlackKingUncoveredNeighbourFields(u8* twoOnDiagonal, u8* threeOnOneRank) const
{
    const int kf = BlackKingFile, kr = BlackKingRank;
    if (!IsOnBoard(kf, kr) || !IsOnBoard(WhiteKingFile, WhiteKingRank))
        return CountUncoveredNeighboursBySquares(*this, twoOnDiagonal, threeOnOneRank);
    const u64 free = StepTargets.King[MakeSquare(kf, kr)] & ~BlackFigureSquares(Fields);
    const u64 uncovered = free & ~SquaresCoveredWithoutQueen(*this);
    const u8 n = (u8)CountSquares(uncovered);
    if (n == 2 && twoOnDiagonal) {
        const int a = std::countr_zero(uncovered), c = 63 - std::countl_zero(uncovered);
        const int dx = SquareFile(a) - SquareFile(c), dy = SquareRank(a) - SquareRank(c);
        *twoOnDiagonal = (dx != 0 && AbsInt(dx) == AbsInt(dy)) ? 1 : 0;
    }
    if (n == 3 && threeOnOneRank) {
        // Three neighbours on one rank lie on one rank of the king's three: the rank's byte holds all of them.
        const int r = SquareRank(std::countr_zero(uncovered));
        *threeOnOneRank = r != kr && (uncovered >> (8 * r)) == (uncovered >> (8 * r) & 0xFF) ? 1 : 0;
    }
    return n;
}

bool BlackKingHasFlightSquare(const TChessboard& board, int file, int rank)
{
    TChessboard copy = board;
    copy.Fields[MakeSquare(file, rank)] = EMPTY;
    return AttackScan::AnyNeighbourFileMajor(file, rank, [&](int sq) { return AttackScan::IsFreeForBlackKing(copy, sq); });
}

bool BlackKingHasFlightSquareBesideAddedWhiteKing(const TChessboard& board, int file, int rank, int addedKing)
{
    TChessboard copy = board;
    copy.Fields[MakeSquare(file, rank)] = EMPTY;
    copy.Fields[addedKing] = WKING;
    const int kf = SquareFile(addedKing), kr = SquareRank(addedKing);
    // The added king covers its neighbours (the attack tests see only the board's own king, by its
    // coordinates) and stands on its square, which no black king can take.
    return AttackScan::AnyNeighbourFileMajor(file, rank, [&](int sq) {
        return KingDistance(kf, kr, SquareFile(sq), SquareRank(sq)) > 1 && AttackScan::IsFreeForBlackKing(copy, sq);
    });
}
