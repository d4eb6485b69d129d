/*
 * Judges Black's figures by trial: the mobility count plays listed black moves on a child board
 * and asks what White can do next, while the promotion test lifts the pawn on a private copy and
 * lists the black figures bearing on the square.
 */
#include "search/predicates/KingWalkServices.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/nodes/FullMoveLists.h"
#include "search/probes/PassProbes.h"
#include "search/probes/ProbeCopies.h"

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
        // One good move is enough: once a figure's square is marked, its other moves are skipped,
        // so the result counts figures, not moves.
        if (counted[from] || FigureType(b.Fields[from]) < FT_BISHOP || b.Fields[from] == BKING) continue;
        TMove m = moves[i];
        TChessboard& child = CopyIntoChildSlot(b);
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
    // The lifted pawn no longer blocks its file, so a black rook below it can reach the square and
    // bring the answer to 0.
    b.Fields[field - 8] = EMPTY;
    const int f = SquareFile(field);
    u8 pairs[32];
    // A black figure that can step onto the square blocks the pawn; what is left guards it from afar.
    if (b.ListBlackFiguresReachingField(f, 7, pairs) != 0) return 0;
    return b.ListBlackFiguresAttackingField(f, 7, pairs) == 1 ? 1 : 0;
}
