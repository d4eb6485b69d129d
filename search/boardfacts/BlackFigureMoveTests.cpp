// The black queen's geometric mobility and the black knight's checking jumps.
#include "search/boardfacts/BlackFigureMoveTests.h"

#include "core/AttacksGeometry.h"

bool BlackQueenHasMove(const TChessboard& board, int file, int rank)
{
    static constexpr int kSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& s : kSteps) {
        const int x = file + s[0], y = rank + s[1];
        if (IsOnBoard(x, y) && !IsBlackFigure(board.Fields[MakeSquare(x, y)])) return true;
    }
    return false;
}

u8 GenerateBlackKnightCheckingMoves(const TChessboard& board, int file, int rank, TMove* out)
{
    const int wf = board.WhiteKingFile, wr = board.WhiteKingRank;
    if (wf < 0) return 0;
    const int distance = AbsInt(wf - file) + AbsInt(wr - rank);
    // Check needs one jump now and a second from there to the king. Each changes file plus rank by
    // an odd amount, so the two together cover an even distance, at most 3 + 3 = 6; a knight on
    // (1, 0) and a king on (4, 4) give 7 and no move.
    if ((distance & 1) || distance > 6) return 0;
    static constexpr int kJumps[8][2] = {{-1, -2}, {-1, 2}, {-2, -1}, {-2, 1}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    u8 n = 0;
    for (const auto& j : kJumps) {
        const int x = file + j[0], y = rank + j[1];
        if (!IsOnBoard(x, y) || IsBlackFigure(board.Fields[MakeSquare(x, y)])) continue;
        // The product is 2 only for offsets 1 and 2, which is a knight's jump from the king.
        if (AbsInt(x - wf) * AbsInt(y - wr) != 2) continue;
        out[n].From = (u8)MakeSquare(file, rank);
        out[n].To = (u8)MakeSquare(x, y);
        out[n].Promotion = 0;
        ++n;
    }
    return n;
}
