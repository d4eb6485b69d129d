// Pawn tests of the position test.
#include "search/boardtests/PositionTestPawnTests.h"

#include "core/AttacksGeometry.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"

// Answers three pawn questions without changing the caller's board. The first walks down a file
// and calls itself for each capture that would shift the pawn sideways; the rank falls with every
// call, so it ends. The second compares a figure's guard of one field before and after its move,
// and the third merely counts material and distance.
bool IsBlackPawnStopped(const TChessboard& board, int file, int rank)
{
    if (rank <= 0) return false;
    for (int y = rank - 1; y >= 0; --y) {
        // Captures come before the square ahead, because a pawn blocked in front can still escape
        // sideways from the same rank.
        for (int df : {-1, 1}) {
            const int x = file + df;
            if ((unsigned)x >= 8) continue;
            const u8 code = board.Fields[MakeSquare(x, y)];
            if (IsWhiteFigure(code) && code != WKING && !IsBlackPawnStopped(board, x, y)) return false;
        }
        const u8 ahead = board.Fields[MakeSquare(file, y)];
        if ((IsBlackFigure(ahead) && ahead != BKING) || ahead == WKING) return true;
        if (y == 0) return false;
    }
    return false;
}

bool DoesBlackMoveAbandonPromotionGuard(const TChessboard& board, const TMove& move, int whitePawn)
{
    const int from = move.From, to = move.To, q = whitePawn + 8;
    if (q > 63) return false;
    const int bk = board.BlackKingSquare();
    if (to == q || from == bk || from == q) return false;
    if (board.Fields[q] != EMPTY) return false;
    // The white pawn is lifted so that a rook or queen below it on the file counts as bearing on
    // the field: with the pawn on 52, that field is 60.
    TChessboard lifted = board;
    lifted.Fields[whitePawn] = EMPTY;
    if (!CanFigureReachField(lifted, q, from)) return false;
    const int qf = SquareFile(q), qr = SquareRank(q);
    u8 list[40];
    const u8 n = ListBlackFiguresAttackingFieldExceptKingWithXRay(lifted, qf, qr, list);
    for (int i = 0; i < n; ++i)
        if ((list[i] & 63) != from) return false;  // another guard remains
    if (KingDistance(board.BlackKingFile, board.BlackKingRank, qf, qr) == 1 && !lifted.IsFieldAttackedByWhiteByScan(qf, qr))
        return false;  // the king guards it
    const int tf = SquareFile(to), tr = SquareRank(to);
    auto blockedAfter = [&] { return !IsLineBetweenEmpty(board.Fields, tf, tr, qf, qr, from); };
    const bool onFile = tf == qf, onRank = tr == qr, onDiagonal = AbsInt(tf - qf) == AbsInt(tr - qr);
    switch (FigureType(board.Fields[from])) {
    // A knight changes square colour with each jump, so it cannot attack the same field from its
    // new square.
    case FT_KNIGHT: return true;
    case FT_BISHOP: return !onDiagonal || blockedAfter();
    case FT_ROOK: return (!onFile && !onRank) || blockedAfter();
    case FT_QUEEN: return (!onFile && !onRank && !onDiagonal) || blockedAfter();
    default: return false;
    }
}

bool CanWhitePawnPromoteInTime(const TChessboard& board)
{
    if (board.WhitePawns == 0) return false;
    if (board.WhiteQueens + board.WhiteRooks + board.WhiteBishops + board.WhiteKnights < 2) return false;
    if (board.BlackPawns + board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights != 0) return false;
    // An odd count rounds up: 5 plies give 3 moves, enough for a pawn on rank index 4, since 7 - 4
    // = 3.
    const int moves = (board.PliesLeft + 1) / 2;
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == WPAWN && 7 - SquareRank(sq) <= moves) return true;
    return false;
}
