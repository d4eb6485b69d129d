// Blockade tests.
#include "search/boardtests/BlockadeTests.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/PositionTestPawnTests.h"
#include "search/boardtests/LoneKingEndgames.h"

namespace {

// Each step is a file offset followed by a rank offset.
constexpr int DiagonalSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int StraightSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
constexpr int KingSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
constexpr int KnightSteps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};

// Every target on the board holds a black figure other than the king; targets off the board do not count.
template <int N>
bool IsBoxedIn(const TChessboard& board, int square, const int (&steps)[N][2])
{
    // A bishop on square 0 has one target on the board, square 9; a black pawn there is enough to
    // box it in.
    for (const auto& step : steps) {
        const int f = SquareFile(square) + step[0], r = SquareRank(square) + step[1];
        if (!IsOnBoard(f, r)) continue;
        const u8 code = board.Fields[MakeSquare(f, r)];
        // The black king does not count as a wall, since it could step away and free the figure. A
        // white figure could be taken, so it does not box anything in either.
        if (!IsBlackFigure(code) || code == BKING) return false;
    }
    return true;
}

// The figure rules shared by both tests; pawns and the king are left to the caller (true here).
bool IsBlackFigureBoxedIn(const TChessboard& board, int square)
{
    switch (board.Fields[square]) {
    case BBISHOP: return IsBoxedIn(board, square, DiagonalSteps);
    case BROOK: return IsBoxedIn(board, square, StraightSteps);
    case BQUEEN: return IsBoxedIn(board, square, KingSteps);
    case BKNIGHT: return IsBoxedIn(board, square, KnightSteps);
    default: return true;
    }
}

// Either colour may block the square ahead, but not the black king, which can move off. A white
// unit diagonally ahead would let the pawn leave its file by taking.
bool IsPawnBlockedAtFront(const TChessboard& board, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (r == 0) return false;
    const u8 ahead = board.Fields[MakeSquare(f, r - 1)];
    if (ahead == EMPTY || ahead == BKING) return false;
    for (int df : {-1, 1})
        if (IsOnBoard(f + df, r - 1) && IsWhiteFigure(board.Fields[MakeSquare(f + df, r - 1)])) return false;
    return true;
}

} // namespace

// Stops at the first black unit that is not held, so after false the list may lack queens on
// higher squares. Squares are added to whatever the caller's list already holds.
bool IsBlackBlockadedAtPawnFronts(const TChessboard& board, TFieldList<23>& queens)
{
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        if (!IsBlackFigure(code) || code == BKING) continue;
        if (code == BPAWN) {
            if (!IsPawnBlockedAtFront(board, sq)) return false;
            continue;
        }
        // Noted before the boxed-in test, so a queen that fails it is in the list as well.
        if (code == BQUEEN) queens.AddUnique((u8)sq);
        if (!IsBlackFigureBoxedIn(board, sq)) return false;
    }
    return true;
}

// With no black unit besides the king nothing can fail and the answer is true; the blockade test
// asks for two black officers beforehand.
bool IsBlackBlockadedAlongPawnPaths(const TChessboard& board)
{
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        if (!IsBlackFigure(code) || code == BKING) continue;
        const bool held = code == BPAWN ? IsBlackPawnStopped(board, SquareFile(sq), SquareRank(sq)) : IsBlackFigureBoxedIn(board, sq);
        if (!held) return false;
    }
    return true;
}

bool IsBlockadeWithoutWhiteQueen(const TChessboard& board, int variant)
{
    // Exactly one queen is needed because the loop below lifts the first it finds and then stops.
    if (board.PliesLeft < 8 || board.WhiteQueens != 1) return false;
    if (board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights < 2) return false;
    // The queen is lifted on a copy, so the caller's board is never written.
    TChessboard lifted = board;
    for (int sq = 0; sq < 64; ++sq)
        if (lifted.Fields[sq] == WQUEEN) {
            lifted.Fields[sq] = EMPTY;
            // The count and the queen's square must change together with the field, or the copy
            // would contradict itself in the tests that follow.
            lifted.WhiteQueens = 0;
            lifted.WhiteQueenField = -1;
            break;
        }
    TFieldList<23> queens;
    // Both tests run on the copy, so the lifted queen neither blocks a black pawn nor offers
    // itself for capture. The queen list is needed just for the call and is dropped afterwards.
    const bool black = variant == 0 ? IsBlackBlockadedAtPawnFronts(lifted, queens) : IsBlackBlockadedAlongPawnPaths(lifted);
    return black && AreWhiteFiguresBlockedByBlackPawns(lifted);
}
