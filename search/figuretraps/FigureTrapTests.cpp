#include "search/figuretraps/FigureTrapTests.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/boardtests/StalemateTests.h"
#include "search/shortsearches/PassProbes.h"

namespace {

bool IsOpenForBlack(const TChessboard& b, int f, int r)
{
    return IsOnBoard(f, r) && (b.Fields[MakeSquare(f, r)] == EMPTY || IsWhiteFigure(b.Fields[MakeSquare(f, r)]));
}

} // namespace

bool HasFigureEscapeStep(const TChessboard& b, int field)
{
    const u8 code = b.Fields[field];
    if (!IsBlackFigure(code)) return false;
    const int f = SquareFile(field), r = SquareRank(field);
    if (code == BKNIGHT) {
        static constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
        for (const auto& j : kJumps)
            if (IsOpenForBlack(b, f + j[0], r + j[1])) return true;
        return false;
    }
    // A queen has both: its diagonal steps first, then its straight ones.
    if (code & FT_BISHOP) {
        for (const int df : {-1, 1})
            for (const int dr : {-1, 1})
                if (IsOpenForBlack(b, f + df, r + dr)) return true;
    }
    if (code & FT_ROOK) {
        return IsOpenForBlack(b, f - 1, r) || IsOpenForBlack(b, f + 1, r) || IsOpenForBlack(b, f, r - 1) || IsOpenForBlack(b, f, r + 1);
    }
    return false;
}

bool IsBlackStalematedWithoutFigure(TChessboard& board, int field)
{
    if (board.IsWhiteToMove() && board.WhiteKingChecker >= 0) return false;
    // The test runs on a copy with the figure lifted and its counter lowered; the board stays as it is.
    TChessboard b = board;
    const u8 code = b.Fields[field];
    b.Fields[field] = EMPTY;
    switch (code) {
    case BQUEEN: --b.BlackQueens; break;
    case BROOK: --b.BlackRooks; break;
    case BBISHOP: --b.BlackBishops; break;
    case BKNIGHT: --b.BlackKnights; break;
    case BPAWN: --b.BlackPawns; break;
    default: break;
    }
    if (!b.IsWhiteToMove()) return IsBlackStalemated(b);
    // The white pass is made in the board's child slot, and a board with no ply left has none.
    if (b.PliesLeft < 1) return false;
    return IsBlackStalemated(MakeWhitePassChild(b));
}

bool IsBlackKingWalledByWhitePawns(const TChessboard& b)
{
    if (b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights != 0) return false;
    const int kf = b.BlackKingFile;
    if (b.BlackKingRank != 7 || kf == 0 || kf == 7) return false;
    for (const int f : {kf - 1, kf + 1}) {
        if (b.Fields[MakeSquare(f, 5)] != WPAWN) return false;
        for (const int r : {6, 7})
            if (b.Fields[MakeSquare(f, r)] != EMPTY || b.IsFieldAttackedByBlackExceptKing(f, r)) return false;
    }
    return true;
}
