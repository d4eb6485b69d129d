#include "search/predicates/KingWalkServices.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/nodes/FullMoveLists.h"
#include "search/probes/PassProbes.h"
#include "search/probes/ProbeCopies.h"

namespace {

bool IsStuckWhitePawn(const TChessboard& b, int sq)
{
    if (b.Fields[sq] != WPAWN) return false;
    const int f = SquareFile(sq), r = SquareRank(sq);
    if (r < 7 && b.Fields[sq + 8] == EMPTY) return false;
    for (int df : {-1, 1})
        if (IsOnBoard(f + df, r + 1) && IsBlackFigure(b.Fields[MakeSquare(f + df, r + 1)])) return false;
    return true;
}

bool HasFreeFirstStep(const TChessboard& b, int sq, const int (*steps)[2], int count)
{
    for (int i = 0; i < count; ++i) {
        const int f = SquareFile(sq) + steps[i][0], r = SquareRank(sq) + steps[i][1];
        if (IsOnBoard(f, r) && !IsStuckWhitePawn(b, MakeSquare(f, r))) return true;
    }
    return false;
}

constexpr int DiagonalSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int StraightSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int KnightSteps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

} // namespace

u8 CountUnblockedWhiteFigures(const TChessboard& board)
{
    u8 n = 0;
    for (int sq = 0; sq < 64; ++sq) {
        switch (board.Fields[sq]) {
        case WBISHOP: n += HasFreeFirstStep(board, sq, DiagonalSteps, 4); break;
        case WROOK: n += HasFreeFirstStep(board, sq, StraightSteps, 4); break;
        case WKNIGHT: n += HasFreeFirstStep(board, sq, KnightSteps, 8); break;
        default: break;
        }
    }
    return n;
}

u8 CountSafelyMovableBlackFigures(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 2) return 0;
    TChessboard& b = board.IsWhiteToMove() ? MakeWhitePassChild(board) : board;
    TMove moves[MaxMovesPerPosition]{};
    const u8 n = GenerateFullBlackMoveList(b, moves);
    bool counted[64] = {};
    u8 count = 0;
    for (int i = 0; i < n; ++i) {
        const int from = moves[i].From;
        if (counted[from] || FigureType(b.Fields[from]) < FT_BISHOP || b.Fields[from] == BKING) continue;
        TMove m = moves[i];
        TChessboard& child = CopyIntoProbeSlot(b);
        if (child.MakeBlackMove(&m, false) <= 0) continue;
        if (child.PliesLeft > 0 && child.HasWhiteMateInOne()) continue;
        u8 list[32];
        if (child.FindSafeWhiteCaptureOnField(SquareFile(moves[i].To), SquareRank(moves[i].To), list)) continue;
        counted[from] = true;
        ++count;
    }
    return count;
}

u8 IsPromotionFieldGuardedOnce(const TChessboard& board, int field)
{
    if (field < 56 || field > 63 || board.Fields[field] != EMPTY || board.Fields[field - 8] != WPAWN) return 0;
    TChessboard b = board;
    b.Fields[field - 8] = EMPTY;
    const int f = SquareFile(field);
    u8 pairs[32];
    // A black figure that can step onto the square blocks the pawn; what is left guards it from afar.
    if (b.ListBlackFiguresReachingField(f, 7, pairs) != 0) return 0;
    return b.ListBlackFiguresAttackingField(f, 7, pairs) == 1 ? 1 : 0;
}
