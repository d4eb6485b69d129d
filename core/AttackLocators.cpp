// Attackers of a square without regard to pins. Lists hold (file, rank) byte pairs.
#include "core/AttacksGeometry.h"
#include "core/Chessboard.h"

#include <initializer_list>

namespace {

// The knight squares of every square in the order of the steps (-2, -1), (+2, -1), (-1, -2), (+1, -2),
// (-2, +1), (+2, +1), (-1, +2), (+1, +2), on-board ones only: the attacker lists, and so the captures of a
// checker in the check evasions, come in this order.
struct TKnightSquares {
    u8 Squares[64][8];
    u8 Count[64];
};

constexpr TKnightSquares KnightSquaresInStepOrder = [] {
    constexpr int kKnightSteps[8][2] = {{-2, -1}, {2, -1}, {-1, -2}, {1, -2}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    TKnightSquares t{};
    for (int sq = 0; sq < 64; ++sq)
        for (const auto& s : kKnightSteps)
            if (IsOnBoard(SquareFile(sq) + s[0], SquareRank(sq) + s[1]))
                t.Squares[sq][t.Count[sq]++] = (u8)MakeSquare(SquareFile(sq) + s[0], SquareRank(sq) + s[1]);
    return t;
}();

// The rays in the order of the lists: diagonals up-right, down-right, up-left, down-left, then down, up,
// left, right (RayTables direction indices).
constexpr int kDiagonalDirections[4] = {1, 7, 3, 5};
constexpr int kStraightDirections[4] = {6, 2, 4, 0};

// The attackers are appended to the caller's list behind the entries it already holds, and its count
// raised by one each, only when a list is given: a caller that gathers the attackers of two squares into
// one list keeps the first square's entries, and one that passes no list keeps its count untouched.
// `Found` counts this call's attackers alone, for the summary result.
struct TAttackerCollector {
    u8* List;
    u8* Count;
    int Found = 0;
    int LastSquare = -1;

    void Add(int file, int rank)
    {
        if (List && Count) {
            List[2 * *Count] = (u8)file;
            List[2 * *Count + 1] = (u8)rank;
            ++*Count;
        }
        ++Found;
        LastSquare = MakeSquare(file, rank);
    }
};

bool IsBlackPawnOrMarkedPawn(u8 code) { return IsBlackFigure(code) && FigureType(code) == FT_PAWN; }

// The first figure of each ray from the square is reported when `matches` accepts it.
template <typename Pred>
void ScanRays(const u8* fields, u64 occupied, int square, const int (&directions)[4], Pred matches, TAttackerCollector& out)
{
    for (const int d : directions) {
        const u64 met = occupied & RayTables.Ray[square][d];
        if (!met) continue;
        const int first = NearestOnRay(met, d);
        if (matches(fields[first])) out.Add(SquareFile(first), SquareRank(first));
    }
}

// The knights of `code` a jump away from the square.
void ScanKnights(const u8* fields, int square, u8 code, TAttackerCollector& out)
{
    for (int i = 0; i < KnightSquaresInStepOrder.Count[square]; ++i) {
        const int from = KnightSquaresInStepOrder.Squares[square][i];
        if (fields[from] == code) out.Add(SquareFile(from), SquareRank(from));
    }
}

u8 Summarise(const TAttackerCollector& c, bool kingAttacks, int kingSquare)
{
    const int total = c.Found + (kingAttacks ? 1 : 0);
    if (total == 0) return NoSquare;
    if (total > 1) return DoubleCheck;
    return (u8)(kingAttacks ? kingSquare : c.LastSquare);
}

} // namespace

u8 TChessboard::LocateWhiteAttackersOfField(int file, int rank, u8* list, u8* count) const
{
    TAttackerCollector c{list, count};
    if (rank >= 1) {
        for (int dx : {-1, 1})
            if (IsOnBoard(file + dx, rank - 1) && Fields[MakeSquare(file + dx, rank - 1)] == WPAWN) c.Add(file + dx, rank - 1);
    }
    const int square = MakeSquare(file, rank);
    // The piece counters skip whole kinds: knights, diagonal and straight sliders are looked for only while
    // White has such a figure.
    if (WhiteKnights > 0) ScanKnights(Fields, square, WKNIGHT, c);
    const u64 occupied = OccupiedSquares(Fields);
    if (WhiteBishops > 0 || WhiteQueens > 0)
        ScanRays(Fields, occupied, square, kDiagonalDirections, [](u8 code) { return IsWhiteDiagonalSlider(code); }, c);
    if (WhiteRooks > 0 || WhiteQueens > 0)
        ScanRays(Fields, occupied, square, kStraightDirections, [](u8 code) { return IsWhiteLineSlider(code); }, c);
    // The king counts at a king distance of at most 1, its own square included, as in the attack test.
    const int kdx = WhiteKingFile - file, kdy = WhiteKingRank - rank;
    const bool king = WhiteKingFile >= 0 && kdx >= -1 && kdx <= 1 && kdy >= -1 && kdy <= 1;
    return Summarise(c, king, MakeSquare(WhiteKingFile, WhiteKingRank));
}

u8 TChessboard::LocateBlackAttackersOfField(int file, int rank, u8* list, u8* count) const
{
    TAttackerCollector c{list, count};
    // A black pawn counts whether or not it carries the blocked mark (0xA2): the mark stops only its straight
    // step (the black move maker refuses that), Black's figure-move generator dispatches by the figure type
    // and so generates the marked pawn's captures as any pawn's, and the attack test counts it the same way.
    // Left out here, its check of the white king would be read as no check beside an attack test that sees it.
    if (rank <= 6) {
        for (int dx : {-1, 1})
            if (IsOnBoard(file + dx, rank + 1) && IsBlackPawnOrMarkedPawn(Fields[MakeSquare(file + dx, rank + 1)])) c.Add(file + dx, rank + 1);
    }
    const int square = MakeSquare(file, rank);
    // The same counter gates as for White's attackers.
    if (BlackKnights > 0) ScanKnights(Fields, square, BKNIGHT, c);
    const u64 occupied = OccupiedSquares(Fields);
    if (BlackBishops > 0 || BlackQueens > 0)
        ScanRays(Fields, occupied, square, kDiagonalDirections, [](u8 code) { return IsBlackDiagonalSlider(code); }, c);
    if (BlackRooks > 0 || BlackQueens > 0)
        ScanRays(Fields, occupied, square, kStraightDirections, [](u8 code) { return IsBlackLineSlider(code); }, c);
    const int kdx = BlackKingFile - file, kdy = BlackKingRank - rank;
    const bool king = BlackKingFile >= 0 && kdx >= -1 && kdx <= 1 && kdy >= -1 && kdy <= 1;
    return Summarise(c, king, MakeSquare(BlackKingFile, BlackKingRank));
}
