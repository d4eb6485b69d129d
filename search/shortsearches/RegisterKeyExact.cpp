#include "core/PlyStack.h"
#include "search/shortsearches/ShortMateSearches.h"

namespace {

const TChessboard& RootBoardOf(const TChessboard& board)
{
    if (board.PlyStack && board.PlyStack->SearchState.Data.RootBoard) return *board.PlyStack->SearchState.Data.RootBoard;
    return *board.GetChainRootBoard();
}

// A move of the line ended on the square. The topmost board came from outside the search, so its own
// last move does not count.
bool WasSquareEnteredOnLine(const TChessboard& board, int square)
{
    for (const TChessboard* b = &board; b->Parent; b = b->Parent)
        if (b->LastMove.To == square) return true;
    return false;
}

// Rights the placement suggests: king on its square, rooks in their corners.
u8 SuggestedCastlingRights(const TChessboard& board, bool white)
{
    const int base = white ? 0 : 56;
    const u8 rook = white ? WROOK : BROOK;
    if (board.Fields[base + 4] != (white ? WKING : BKING)) return 0;
    return (u8)((board.Fields[base] == rook ? 2 : 0) + (board.Fields[base + 7] == rook ? 1 : 0));
}

u8 CastlingRightsOfSide(const TChessboard& board, bool white)
{
    const int base = white ? 0 : 56;
    const u8 king = white ? WKING : BKING;
    const u8 rook = white ? WROOK : BROOK;
    const TChessboard& root = RootBoardOf(board);
    // The board's own king is asked too: a king that stepped off its square has lost castling even while no
    // move of the line has ended on that square yet (it went e8-d8 and stays there). Rights taken from the
    // root and the line alone would give it rights it no longer has. Where the callers compare rights (the
    // register's eligibility, the repetition walks) the king stands at home on both boards, so their answers
    // are those of the line alone.
    if (board.Fields[base + 4] != king || root.Fields[base + 4] != king || WasSquareEnteredOnLine(board, base + 4)) return 0;
    u8 rights = 0;
    for (const int corner : {base, base + 7}) {
        if (board.Fields[corner] == rook && root.Fields[corner] == rook && !WasSquareEnteredOnLine(board, corner))
            rights = (u8)(rights + (corner == base ? 2 : 1));
    }
    return rights;
}

} // namespace

u8 GetWhiteCastlingRights(const TChessboard& board) { return CastlingRightsOfSide(board, true); }

u8 GetBlackCastlingRights(const TChessboard& board) { return CastlingRightsOfSide(board, false); }

// A double step of the pawn that moved last can be taken en passant (pins are not tested). The side
// that moved is read from the pawn on the arrival square, not from the parity of the plies: the
// depth-clamped short searches also run on boards whose plies do not tell the side to move, and the
// move generators offer the capture after any double step that was the last move.
bool CanCaptureEnPassant(const TChessboard& b)
{
    const TMove& m = b.LastMove;
    if (m.To > 63) return false;
    const int file = SquareFile(m.To);
    const bool whiteToMove = b.Fields[m.To] == BPAWN;
    const u8 mover = whiteToMove ? BPAWN : WPAWN;
    const u8 taker = whiteToMove ? WPAWN : BPAWN;
    const int rank = whiteToMove ? 4 : 3;
    const int from = whiteToMove ? m.To + 16 : m.To - 16;
    if (SquareRank(m.To) != rank || m.From != from || b.Fields[m.To] != mover) return false;
    const int checker = whiteToMove ? b.WhiteKingChecker : b.BlackKingChecker;
    if (checker >= 0 && checker != m.To) return false;
    return (file > 0 && b.Fields[m.To - 1] == taker) || (file < 7 && b.Fields[m.To + 1] == taker);
}

bool IsRegisterEligible(const TChessboard& board)
{
    // The en-passant rule needs the move that made the board; the castling rules and the one-colour check of
    // the callers hold for a board without a parent as well. Such a board takes its castling rights from the
    // ply stack's reference board, which need not be the board itself (a copy cut from its line, as the
    // re-rooted boards of the queen-line search): its king and rook can stand on their squares without the
    // right, and its search plays no castling there. The register keys the 64 squares alone, so a fact
    // stored for it would answer a board of the same squares that has the right: its "no mate" would lose a
    // key that castles, and its mate against a Black that cannot castle would be a false mate where Black
    // castles out. A board without a parent is therefore eligible only when the squares tell its rights too.
    if (board.Parent && CanCaptureEnPassant(board)) return false;
    for (const bool white : {true, false}) {
        const u8 suggested = SuggestedCastlingRights(board, white);
        if (suggested != 0 && suggested != (white ? GetWhiteCastlingRights(board) : GetBlackCastlingRights(board))) return false;
    }
    return true;
}
