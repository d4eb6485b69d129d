#include "solving/tools/ComputerMove.h"

#include <algorithm>

#include "core/BoardQueries.h"
#include "search/shortsearches/FullMoveLists.h"

namespace {

constexpr u8 PinnedMark = 64, BehindMark = 128, SquareMask = 63;
constexpr int CentreSquares[] = {26, 27, 28, 29, 34, 35, 36, 37};  // c4 to f4, c5 to f5

int Value(u8 code) { return code ? FigureValueByType[code & 31] : 0; }

// The attackers of a square of one side, with the pinned and the behind marks. The king comes first when it
// stands next to the square or on it: both sides' lists count it on its own square alike.
u8 ListAttackers(const TChessboard& b, bool white, int square, u8* list)
{
    const int file = SquareFile(square), rank = SquareRank(square);
    return white ? b.ListWhiteFiguresAttackingField(file, rank, list) : ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, file, rank, list);
}

// The attackers that count: a pinned one counts one less, and so does one behind an attacker on its line while
// a pinned attacker stands in front of them. An entry can count one less twice (a pinned attacker behind a
// pinned one); a list whose sum would go below 0 counts 0, never a byte wrapped to 255 attackers.
u8 EffectiveCount(const u8* list, u8 n)
{
    int count = 0;
    bool carry = false;
    for (u8 i = 0; i < n; ++i) {
        int c = 1;
        if (carry) {
            if (i > 0 && (list[i - 1] & BehindMark)) --c;
            else carry = false;
        }
        if (list[i] & PinnedMark) {
            --c;
            if (list[i] & BehindMark) carry = true;
        }
        count += c;
    }
    return (u8)std::clamp(count, 0, 255);
}

u8 EffectiveAttackers(const TChessboard& b, bool white, int square, u8* first = nullptr)
{
    u8 list[32];
    const u8 n = ListAttackers(b, white, square, list);
    if (first) *first = n ? (u8)(list[0] & SquareMask) : 255;
    return EffectiveCount(list, n);
}

// A copy of the board with the move made on it by the search's move makers; false when the move does not
// count: a White move counts when it is made, a Black move only when it is made and White can still mate after
// it (a result of exactly 1). The copies live on this thread's stack and keep enough plies for the move makers,
// however late in the game: in its last plies a copy in the ply stack's slot would have the move makers count
// the plies left below 0, a count that wraps to 65535 plies.
bool MakeOnCopy(const TChessboard& board, TMove move, TChessboard& child)
{
    child = board;
    child.Parent = const_cast<TChessboard*>(&board);  // read only: the move makers look back at the parent
    // The side to move is the parity of the plies left: raised two at a time.
    while (child.PliesLeft < 4) child.PliesLeft = (u16)(child.PliesLeft + 2);
    return board.IsWhiteToMove() ? child.MakeWhiteMove(&move) : child.MakeBlackMove(&move, false) == 1;
}

u8 GenerateMoves(const TChessboard& b, TMove* moves)
{
    return b.IsWhiteToMove() ? GenerateFullWhiteMoveList(b, moves) : GenerateFullBlackMoveList(b, moves);
}

}  // namespace

bool HasNoFigureEnPrise(const TChessboard& b, u8 side)
{
    const bool white = side == FC_WHITE;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (!code || (white ? !IsWhiteFigure(code) : !IsBlackFigure(code))) continue;
        u8 first = 255;
        const u8 attackers = EffectiveAttackers(b, !white, sq, &first);
        if (attackers == 0) continue;
        if (first < 64 && Value(code) > Value(b.Fields[first])) return false;
        if (attackers > EffectiveAttackers(b, white, sq)) return false;
    }
    return true;
}

namespace {

// The capture sequence of the side `white`, which is to move on the board. It needs no bound of its own: each
// step takes a figure, so that at most 30 captures follow one another, and the copy each step makes lives on
// this thread's stack (a board and a move list, a few kilobytes a step), not in a ply-stack slot that a long
// sequence could run past.
i32 CaptureGainOf(const TChessboard& b, bool white)
{
    if (HasNoFigureEnPrise(b, white ? FC_BLACK : FC_WHITE)) return 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateMoves(b, moves);
    i32 best = 0;
    for (u8 i = 0; i < n; ++i) {
        const int v = Value(b.Fields[moves[i].To]);
        if (v <= 0) continue;
        // A dearer figure onto a defended square without a second attacker of its own is not tried.
        if (Value(b.Fields[moves[i].From]) > v && EffectiveAttackers(b, !white, moves[i].To) >= 1 &&
            EffectiveAttackers(b, white, moves[i].To) <= 1)
            continue;
        TChessboard child;
        if (!MakeOnCopy(b, moves[i], child)) continue;
        best = std::max(best, v - (white ? GetBlackBestCaptureGain(child) : GetWhiteBestCaptureGain(child)));
    }
    return best;
}

}  // namespace

i32 GetWhiteBestCaptureGain(const TChessboard& b) { return b.IsWhiteToMove() ? CaptureGainOf(b, true) : 0; }

i32 GetBlackBestCaptureGain(const TChessboard& b) { return b.IsWhiteToMove() ? 0 : CaptureGainOf(b, false); }

i32 GetBestCaptureGain(const TChessboard& b) { return b.IsWhiteToMove() ? GetWhiteBestCaptureGain(b) : GetBlackBestCaptureGain(b); }

i32 EvaluateComputerMove(const TChessboard& after, const TMove& move)
{
    const u8 moved = after.Fields[move.To];
    const bool white = IsWhiteFigure(moved);
    i32 bonus = 0;
    if (after.PliesLeft > 235) {
        for (int sq : CentreSquares) {
            const int count = EffectiveAttackers(after, white, sq);
            bonus += (SquareFile(sq) == 3 || SquareFile(sq) == 4) ? 2 * count : count;
        }
        bonus *= 5;
        // A heavy figure (rook, queen, king) pays 10, and 10 more for each rank that lies between it and its
        // side's first rank: on the first and the second rank it pays 10, on the third 20.
        if (Value(moved) >= 5) {
            const int distance = white ? SquareRank(move.To) : 7 - SquareRank(move.To);
            bonus -= 10 * (1 + std::max(0, distance - 1));
        }
    }
    i32 material = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = after.Fields[sq];
        if (!code) continue;
        material += (IsWhiteFigure(code) == white ? 1 : -1) * Value(code);
    }
    // The opponent, to move in `after`, takes what it can.
    const i32 gain = white ? GetBlackBestCaptureGain(after) : GetWhiteBestCaptureGain(after);
    return 100 * (material - gain) + bonus;
}

std::optional<TMove> ChooseComputerMove(TChessboard& board)
{
    board.Pass = 2;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateMoves(board, moves);
    i32 best = -100000;
    std::optional<TMove> chosen;
    for (u8 i = 0; i < n; ++i) {
        TChessboard child;
        if (!MakeOnCopy(board, moves[i], child)) continue;
        const i32 score = EvaluateComputerMove(child, moves[i]);
        if (score > best) {
            best = score;
            chosen = moves[i];
        }
    }
    return chosen;
}
