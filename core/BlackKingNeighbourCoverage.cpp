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

} // namespace

u8 TChessboard::CountBlackKingUncoveredNeighbourFields(u8* twoOnDiagonal, u8* threeOnOneRank) const
{
    const int kf = BlackKingFile, kr = BlackKingRank;
    int found[8][2];
    u8 n = 0;
    for (const auto& s : MoveWriter::KingSteps) {
        const int x = kf + s[0], y = kr + s[1];
        if (!IsOnBoard(x, y) || IsBlackFigure(Fields[MakeSquare(x, y)]) || IsCoveredWithoutQueen(*this, x, y)) continue;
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
