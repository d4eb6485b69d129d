// Safe moves of one black figure.
#include "search/shortsearches/BlackFigureSafeMoves.h"

#include "core/BoardQueries.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardfacts/StaticExchange.h"

bool HasSafeMoveOfBlackFigure(TChessboard& board, int square, u8 capturesOnly)
{
    // The trials below are made in the ply stack's child slot, so a board without a stack or
    // without plies left answers false before anything is generated.
    if (!board.PlyStack || board.IsWhiteToMove() || board.PliesLeft == 0) return false;
    const u8 code = board.Fields[square];
    if (!IsBlackFigure(code)) return false;
    const bool pawn = FigureType(code) == FT_PAWN;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackFigureMoves(board, square, moves);
    for (int i = 0; i < count; ++i) {
        // A pawn that changes file onto an empty square captures en passant, so the target square
        // alone cannot decide.
        const bool capture = board.Fields[moves[i].To] != EMPTY || (pawn && SquareFile(moves[i].To) != SquareFile(square));
        if (capturesOnly && !capture) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return true;
        // Pawns skip these two loss tests but still have to pass the queen and mate tests below.
        if (!pawn && (IsLastMovedFigureHanging(child) || StaticExchangeOfLastBlackMove(child))) continue;
        // The mate test comes last, so it runs only for moves that nothing else has ruled out.
        if (IsBlackQueenOnLastMoveDiagonal(child) || child.HasWhiteMateInOne()) continue;
        return true;
    }
    return false;
}
