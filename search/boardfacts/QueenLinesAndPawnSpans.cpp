#include "search/boardfacts/QueenLinesAndPawnSpans.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"

namespace {

// A line square T the figure on `from` could go to: no black figure but the king takes there
// (`lifted` is the board with the figure lifted, so it does not shield T), and the king either cannot
// reach T or meets two white guards on the board as it stands.
bool IsLineSquareSafe(const TChessboard& b, const TChessboard& lifted, int tf, int tr)
{
    u8 taker;
    if (lifted.FindBlackAttackerOfFieldExceptKing(tf, tr, &taker)) return false;
    if (KingDistance(tf, tr, b.BlackKingFile, b.BlackKingRank) > 1) return true;
    u8 guards[16];
    return b.ListWhiteFiguresAttackingField(tf, tr, guards) > 1;
}

}  // namespace

bool HasWhiteQueenSafeLineMove(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    // The board with the queen lifted, made once for all the line squares the first time one is tested.
    TChessboard lifted;
    bool liftedMade = false;
    // The pin depends on the direction only, so a line's first square answers for the line. A line along
    // the white king's line never breaks a pin, and every other line answers as the first one asked (-1
    // until then): the pin test reads the target only to see whether it keeps to the king's line.
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    int pinnedOffKingLine = -1;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            if (!IsOnBoard(f + df, r + dr)) continue;
            if (df * (r - kr) != dr * (f - kf)) {
                if (pinnedOffKingLine < 0) pinnedOffKingLine = IsPinnedForCapture(b, true, square, MakeSquare(f + df, r + dr)) ? 1 : 0;
                if (pinnedOffKingLine) continue;
            }
            for (int tf = f + df, tr = r + dr; IsOnBoard(tf, tr); tf += df, tr += dr) {
                const u8 code = b.Fields[MakeSquare(tf, tr)];
                if (code == BQUEEN) return true;
                if (IsWhiteFigure(code)) break;
                if (!liftedMade) {
                    lifted = b;
                    lifted.Fields[square] = EMPTY;
                    liftedMade = true;
                }
                if (IsLineSquareSafe(b, lifted, tf, tr)) return true;
                if (code != EMPTY) break;
            }
        }
    return false;
}

u8 IsAnyPawnOrWhiteKingInFrontSpan(const TChessboard& b, int file, int rank)
{
    for (int f = file - 1; f <= file + 1; ++f) {
        if (f < 0 || f > 7) continue;
        for (int r = rank + 1; r <= 6; ++r) {
            const u8 code = b.Fields[MakeSquare(f, r)];
            if (code == WPAWN || code == BPAWN || code == WKING) return 1;
        }
    }
    return 0;
}
