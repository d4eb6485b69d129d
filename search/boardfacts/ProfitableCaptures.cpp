// Profitable captures of one white figure.
#include "search/boardfacts/ProfitableCaptures.h"

#include <algorithm>
#include <cstdlib>

#include "core/AttacksInternal.h"
#include "core/SpecialHeuristicNames.h"

namespace {

// The single comparison in IsBlackOfficer works only while the black officers are the highest
// codes on the board. A figure code added at or above 132 would count as a capturable officer.
constexpr u8 FirstBlackOfficer = BBISHOP;  // bishop 132, rook 136, queen 140, knight 144

bool IsBlackOfficer(u8 code) { return code >= FirstBlackOfficer; }

// The mask drops the colour bits, so both colours share one value table: 132 & 31 is 4 for the
// black bishop, 144 & 31 is 16 for the black knight.
u8 ValueOf(u8 code) { return FigureValueByType[code & 31]; }

bool IsCaptureWorthwhile(const TChessboard& b, int from, int to)
{
    const u8 taker = b.Fields[from];
    // This comes before the value comparison, so under the flag even a knight that could take a
    // queen is refused. Pawn and king captures never call this function and so are not affected.
    if ((b.Heur & SH_SWEEPINGWHITEROOK) && taker != WROOK) return false;
    if (ValueOf(b.Fields[to]) > ValueOf(taker)) return true;
    u8 attacker;
    if (b.FindBlackAttackerOfFieldExceptKing(SquareFile(to), SquareRank(to), &attacker)) return false;
    // An adjacent black king refuses the capture even when White guards the square. With the king
    // on g8, a target on e8 gives max(2, 0) = 2 and passes, while f8 gives 1 and fails.
    return std::max(std::abs(SquareFile(to) - b.BlackKingFile), std::abs(SquareRank(to) - b.BlackKingRank)) >= 2;
}

bool IsLegalByPin(const TChessboard& b, int from, int to) { return !AttackScan::MoveBreaksPin<true>(b, from, to); }

bool HasPawnCapture(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (r >= 7) return false;
    for (int df : {-1, 1}) {
        // The unsigned cast turns -1 into a huge number, so one comparison rejects both board
        // edges.
        if ((unsigned)(f + df) >= 8) continue;
        const int to = MakeSquare(f + df, r + 1);
        if (IsBlackOfficer(b.Fields[to]) && IsLegalByPin(b, square, to)) return true;
    }
    return false;
}

bool HasKnightCapture(const TChessboard& b, int square)
{
    static constexpr int Jumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    const int f = SquareFile(square), r = SquareRank(square);
    for (const auto& j : Jumps) {
        const int tf = f + j[0], tr = r + j[1];
        if ((unsigned)tf >= 8 || (unsigned)tr >= 8) continue;
        const int to = MakeSquare(tf, tr);
        if (IsBlackOfficer(b.Fields[to]) && IsLegalByPin(b, square, to) && IsCaptureWorthwhile(b, square, to)) return true;
    }
    return false;
}

bool HasSliderCapture(const TChessboard& b, int square, bool diagonals, bool straights)
{
    const int f = SquareFile(square), r = SquareRank(square);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            if (!((df != 0 && dr != 0) ? diagonals : straights)) continue;
            // The pin rule depends on the direction only: ask it of the first step.
            if ((unsigned)(f + df) >= 8 || (unsigned)(r + dr) >= 8) continue;
            if (!IsLegalByPin(b, square, MakeSquare(f + df, r + dr))) continue;
            for (int tf = f + df, tr = r + dr; (unsigned)tf < 8 && (unsigned)tr < 8; tf += df, tr += dr) {
                const int to = MakeSquare(tf, tr);
                if (b.Fields[to] == EMPTY) continue;
                if (IsBlackOfficer(b.Fields[to]) && IsCaptureWorthwhile(b, square, to)) return true;
                // The first occupied square ends the ray, whether it holds a white figure, a black
                // pawn, the black king or an officer not worth taking. Figures behind it can't be
                // reached.
                break;
            }
        }
    return false;
}

bool HasKingCapture(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int tf = f + df, tr = r + dr;
            if ((df == 0 && dr == 0) || (unsigned)tf >= 8 || (unsigned)tr >= 8) continue;
            // No pin test is needed for the king: the attack test below decides both legality and
            // whether Black could retake.
            if (!IsBlackOfficer(b.Fields[MakeSquare(tf, tr)])) continue;
            // The king lifted: a square behind it on a black slider's line stays attacked.
            if (!b.IsFieldAttackedByBlackWithoutFigure(tf, tr, square)) return true;
        }
    return false;
}

} // namespace

bool HasWhiteFigureProfitableCapture(const TChessboard& board, int square)
{
    // Negative squares become large unsigned values, so this also rejects them before Fields is
    // indexed.
    if ((unsigned)square >= 64) return false;
    switch (board.Fields[square]) {
    case WPAWN: return HasPawnCapture(board, square);
    case WKNIGHT: return HasKnightCapture(board, square);
    case WBISHOP: return HasSliderCapture(board, square, true, false);
    case WROOK: return HasSliderCapture(board, square, false, true);
    case WQUEEN: return HasSliderCapture(board, square, true, true);
    case WKING: return HasKingCapture(board, square);
    default: return false;
    }
}
