// Safe black moves, made on the ply stack's child slots.
#include "search/quickmates/SafeBlackMoves.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/probes/MaterialRisk.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardfacts/StaticExchange.h"
#include "search/searchstate/SearchRecursion.h"
#include "search/quickmates/SideMoveLists.h"

bool HasBlackFigureSafeMoveWithExceptions(TChessboard& board, int square, bool capturesOnly)
{
    if (!board.PlyStack || board.PliesLeft == 0) return false;
    const u8 code = board.Fields[square];
    if (!IsBlackFigure(code)) return false;
    const bool pawn = FigureType(code) == FT_PAWN;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackFigureMoves(board, square, moves);
    for (int i = 0; i < count; ++i) {
        if (capturesOnly) {
            const bool capture = board.Fields[moves[i].To] != EMPTY || (pawn && SquareFile(moves[i].To) != SquareFile(square));
            if (!capture) continue;
        }
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return true;
        // The excuse is asked at most once per move; the probe overwrites the slots below the child.
        int excused = -1;
        auto isExcused = [&] {
            if (excused < 0) excused = HasWhiteNoSafeConfiningMove(child) ? 1 : 0;
            return excused == 1;
        };
        if ((IsLastMovedFigureHanging(child) || IsBlackQueenOnLastMoveDiagonal(child)) && !isExcused()) continue;
        if (StaticExchangeOfLastBlackMove(child) && !isExcused()) continue;
        if (child.HasWhiteMateInOne()) continue;
        return true;
    }
    return false;
}

bool HasWhiteNoSafeConfiningMove(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft == 0) return true;
    TMove moves[MaxMovesPerPosition];
    const u8 count = ListWhiteMoves(board, moves);
    const int bk = board.BlackKingSquare();
    for (int i = 0; i < count; ++i) {
        // The figures' moves without castling: the king's two-file step is no confining move here.
        if (board.Fields[moves[i].From] == WKING && AbsInt(SquareFile(moves[i].To) - SquareFile(moves[i].From)) == 2) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        TChessboard lifted = child;
        lifted.Fields[bk] = EMPTY;
        const bool escape = CountBlackKingFreeFields(lifted) != 0 && HasBlackFigureOnFieldMoveAvoidingMateInOne(child, bk, false);
        const bool risk = GetMaterialRiskOfLastWhiteMove(child, true) != 0;
        if (!escape && !risk) return false;
    }
    return true;
}

bool HasBlackReplyPassingProbe(TChessboard& board)
{
    // Each reply is made a ply below the board on the ply stack's snapshot: with no ply left its ply count would
    // go below zero and wrap to a huge count, and without a ply stack there is no snapshot to make it on.
    if (!board.PlyStack || board.PliesLeft == 0) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = ListBlackMoves(board, moves);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return true;
        if (SearchRecursion::CheckSpecialHeuristics<false>(child, nullptr) != 0) return true;
        // The reply escapes when the short deepening shows no mate after it; a stopped deepening proves
        // nothing, so it counts as an escape too and no white move passes on it (a stop never reads as a
        // mate). Where no depth runs at all (a child with too few plies for the deepening, or a nested one),
        // the probe has searched nothing and says nothing of the reply: it is not taken for an escape.
        const u8 r = FindMateByIterativeDeepening(child, 2, 2, true);
        if (r != MateProbeMate && r != MateProbeNothing) return true;
    }
    return false;
}
