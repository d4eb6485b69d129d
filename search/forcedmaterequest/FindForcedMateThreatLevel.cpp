#include "search/forcedmaterequest/FindForcedMateRequest.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/boardfacts/KingZone.h"

bool IsQueenNearBlackKingWithoutBlackCover(const TChessboard& board)
{
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    if (board.WhiteQueens > 0) {
        // Every black man in the 5 by 5 window counts, pawns included; the king's own square is skipped.
        int black = 0;
        for (int r = kr - 2; r <= kr + 2; ++r)
            for (int f = kf - 2; f <= kf + 2; ++f)
                if (IsOnBoard(f, r) && !(f == kf && r == kr) && IsBlackFigure(board.Fields[MakeSquare(f, r)])) ++black;
        if (black == 0) return true;
    }
    if (CountWhiteFiguresNearBlackKing<2>(board) < 4) return false;
    for (int r = kr - 2; r <= kr + 2; ++r)
        for (int f = kf - 2; f <= kf + 2; ++f)
            if (IsOnBoard(f, r) && IsWhiteLineSlider(board.Fields[MakeSquare(f, r)])) return true;
    return false;
}

void InitFFMThreatLevel(TChessboard& board, u16 request)
{
    if (request == 0) return;   // no FindForcedMate: the settings stay as they are
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    const u8 range = (u8)(request & 0xFF), raise = (u8)(request >> 8);
    s.FFMAddCaptures = 1;
    s.VerifyHeuristics = 255;
    u8 level = 2;
    u8 steps = 0;
    if (range >= 2) {
        steps = (range == 2 && raise == 0) ? 1 : range;
        if (IsQueenNearBlackKingWithoutBlackCover(board)) level = 3;
    }
    level = (u8)(level + raise);
    if (level == 3 && steps == 4) steps = 3;
    // Nine levels at most: the steps shrink to what is left above the level. A level of 9 or above leaves
    // none: 9 - level in a byte would wrap round to some two hundred relaxation steps.
    if (steps + level > 9) steps = (u8)(level >= 9 ? 0 : 9 - level);
    s.FFMThreatLevel = level;
    s.FFMInitialLevel = level;
    s.FFMRelaxationCount = steps;
}
