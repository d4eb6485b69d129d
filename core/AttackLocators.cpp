// Attackers of a square without regard to pins. Lists hold (file, rank) byte pairs.
#include "core/Chessboard.h"

#include <initializer_list>

namespace {

constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int kDiagonalSteps[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr int kStraightSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

struct TAttackerCollector {
    u8* List;
    int Count = 0;
    int LastSquare = -1;

    void Add(int file, int rank)
    {
        if (List) {
            List[2 * Count] = (u8)file;
            List[2 * Count + 1] = (u8)rank;
        }
        ++Count;
        LastSquare = MakeSquare(file, rank);
    }
};

// Walks each ray from (file, rank) to the first figure and reports it when `matches` accepts it.
template <typename Pred>
void ScanRays(const u8* fields, int file, int rank, const int (&steps)[4][2], Pred matches, TAttackerCollector& out)
{
    for (const auto& s : steps) {
        for (int x = file + s[0], y = rank + s[1]; IsOnBoard(x, y); x += s[0], y += s[1]) {
            const u8 code = fields[MakeSquare(x, y)];
            if (code == EMPTY) continue;
            if (matches(code)) out.Add(x, y);
            break;
        }
    }
}

u8 Summarise(const TAttackerCollector& c, bool kingAttacks, int kingSquare, u8* count)
{
    if (count) *count = (u8)c.Count;
    const int total = c.Count + (kingAttacks ? 1 : 0);
    if (total == 0) return NoSquare;
    if (total > 1) return DoubleCheck;
    return (u8)(kingAttacks ? kingSquare : c.LastSquare);
}

} // namespace

u8 TChessboard::LocateWhiteAttackersOfField(int file, int rank, u8* list, u8* count) const
{
    TAttackerCollector c{list};
    if (rank >= 1) {
        for (int dx : {-1, 1})
            if (IsOnBoard(file + dx, rank - 1) && Fields[MakeSquare(file + dx, rank - 1)] == WPAWN) c.Add(file + dx, rank - 1);
    }
    for (const auto& s : kKnightSteps)
        if (IsOnBoard(file + s[0], rank + s[1]) && Fields[MakeSquare(file + s[0], rank + s[1])] == WKNIGHT)
            c.Add(file + s[0], rank + s[1]);
    ScanRays(Fields, file, rank, kDiagonalSteps, [](u8 code) { return IsWhiteDiagonalSlider(code); }, c);
    ScanRays(Fields, file, rank, kStraightSteps, [](u8 code) { return IsWhiteLineSlider(code); }, c);
    const int kdx = WhiteKingFile - file, kdy = WhiteKingRank - rank;
    const bool king = WhiteKingFile >= 0 && kdx >= -1 && kdx <= 1 && kdy >= -1 && kdy <= 1 && (kdx || kdy);
    return Summarise(c, king, MakeSquare(WhiteKingFile, WhiteKingRank), count);
}

u8 TChessboard::LocateBlackAttackersOfField(int file, int rank, u8* list, u8* count) const
{
    TAttackerCollector c{list};
    if (rank <= 6) {
        for (int dx : {-1, 1})
            if (IsOnBoard(file + dx, rank + 1) && Fields[MakeSquare(file + dx, rank + 1)] == BPAWN) c.Add(file + dx, rank + 1);
    }
    for (const auto& s : kKnightSteps)
        if (IsOnBoard(file + s[0], rank + s[1]) && Fields[MakeSquare(file + s[0], rank + s[1])] == BKNIGHT)
            c.Add(file + s[0], rank + s[1]);
    ScanRays(Fields, file, rank, kDiagonalSteps, [](u8 code) { return IsBlackDiagonalSlider(code); }, c);
    ScanRays(Fields, file, rank, kStraightSteps, [](u8 code) { return IsBlackLineSlider(code); }, c);
    const int kdx = BlackKingFile - file, kdy = BlackKingRank - rank;
    const bool king = BlackKingFile >= 0 && kdx >= -1 && kdx <= 1 && kdy >= -1 && kdy <= 1 && (kdx || kdy);
    return Summarise(c, king, MakeSquare(BlackKingFile, BlackKingRank), count);
}
