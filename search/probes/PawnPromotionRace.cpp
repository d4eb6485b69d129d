// The promotion race of one white pawn.
#include "search/probes/PawnPromotionRace.h"

#include "core/AttacksGeometry.h"
#include "search/predicates/PromotionRaces.h"
#include "search/predicates/TrappedFigures.h"

namespace {

// The pawn on the seventh rank promotes on an empty square in front, or by taking a black unit (not the
// king) diagonally, where no black unit bears once the pawn has left its square.
bool PromotesAtOnce(const TChessboard& b, int field)
{
    const int f = SquareFile(field);
    TChessboard lifted = b;
    lifted.Fields[field] = EMPTY;
    for (int df : {0, -1, 1}) {
        const int tf = f + df;
        if (tf < 0 || tf > 7) continue;
        const u8 code = b.Fields[MakeSquare(tf, 7)];
        const bool fits = df == 0 ? code == EMPTY : (IsBlackFigure(code) && code != BKING);
        if (fits && !lifted.IsFieldAttackedByBlack(tf, 7)) return true;
    }
    return false;
}

// Moves the pawn needs to promote: the double step shortens the way from the second rank when both
// squares in front are empty.
int MovesToPromote(const TChessboard& b, int field)
{
    const int r = SquareRank(field);
    if (r == 1 && b.Fields[field + 8] == EMPTY && b.Fields[field + 16] == EMPTY) return 5;
    return 7 - r;
}

// Every black pawn ahead of the white pawn within one file stands on squares of the bishop's colour.
bool BlackPawnsAheadOnBishopColour(const TChessboard& b, int field, int bishop)
{
    const int f = SquareFile(field), r = SquareRank(field);
    const int colour = (SquareFile(bishop) + SquareRank(bishop)) & 1;
    for (int x = f - 1; x <= f + 1; ++x) {
        if (x < 0 || x > 7) continue;
        for (int y = r + 1; y < 8; ++y)
            if (b.Fields[MakeSquare(x, y)] == BPAWN && ((x + y) & 1) != colour) return false;
    }
    return true;
}

} // namespace

bool CanWhitePawnWinPromotionRace(const TChessboard& board, int field)
{
    if (field < 0 || field > 63 || board.Fields[field] != WPAWN) return false;
    const int f = SquareFile(field), r = SquareRank(field);
    if (r == 6 && PromotesAtOnce(board, field)) return true;

    const int moves = MovesToPromote(board, field);
    const int whiteMoves = (board.PliesLeft + 1) / 2;   // half the remaining plies, rounded up
    const int blackOfficers = board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights;
    const int trapped = CountTrappedBlackQueens(board) + CountTrappedBlackRooks(board) + CountTrappedBlackBishops(board) +
                        CountTrappedBlackKnights(board);
    const int whiteOfficers = board.WhiteQueens + board.WhiteRooks + board.WhiteBishops + board.WhiteKnights;
    const bool blocked = IsWhitePawnPathBlockedByBlackPawns(board, f, r);

    if (blackOfficers - trapped <= 1) {
        const bool kingAhead = AbsInt(board.BlackKingFile - f) <= 1 && board.BlackKingRank > r;
        const int allowed = kingAhead ? (board.PliesLeft + 3) / 4 : whiteMoves;
        // The white king is too far away when it cannot reach the pawn in the moves the race leaves.
        const bool kingNear = KingDistance(board.WhiteKingFile, board.WhiteKingRank, f, r) <= whiteMoves;
        if (moves <= allowed && !blocked && whiteOfficers > 0 && kingNear) return true;
    }
    if (board.BlackQueens + board.BlackRooks + board.BlackBishops > 0 || board.BlackKnights >= 2) return false;
    if (moves > whiteMoves) return false;
    if (!blocked) return true;
    if (whiteOfficers >= 2) return true;
    if (whiteOfficers == 1 && board.WhiteBishops == 1) {
        for (int sq = 0; sq < 64; ++sq)
            if (board.Fields[sq] == WBISHOP) return BlackPawnsAheadOnBishopColour(board, field, sq);
    }
    return false;
}
