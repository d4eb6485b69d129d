// White's moves that give check or pin a black figure around two squares a and b: the selection by
// which the threat classification rates a black pawn's promotion (a is the pawn's square, b the square
// it would promote on), with the check, pin and line tests it is made of.
#pragma once
#include "core/Chessboard.h"

// The marks the selection leaves in the sort-key byte of its moves, which it returns sorted by them.
enum : u8 {
    FIELD_PAIR_PIN = 0,       // the move pins the figure on a so that it cannot go to b
    FIELD_PAIR_PIN_WEAK = 1,  // such a pin whose pinning unit Black can take while White's force is short
    FIELD_PAIR_CHECK = 2,     // the move gives check
};

// White's force is thin: one officer, or two without a queen or rook; or the edge heuristic holds the
// king while Black keeps an officer and three pawns on the first three ranks.
bool IsWhiteForceShort(const TChessboard& b);
// The move (not made) gives check: by the unit it puts on its target (a castling rook, a promotion
// figure, an en-passant capture included) or by a line it uncovers.
bool DoesWhiteMoveGiveCheckByLines(const TChessboard& board, const TMove& move);
// The en-passant capture gives check: by the pawn, by discovery through its square, or through the
// square of the pawn it takes (on a rank or diagonal of the black king).
bool DoesEnPassantGiveCheck(const TChessboard& board, const TMove& move);
// After the move the black figure on `a` is pinned to its king, on a line that does not run through `b`.
bool DoesWhiteMovePinBlackFigure(const TChessboard& board, const TMove& move, int a, int b);
// A pinning move is to be rejected: it is refused, repeats an earlier position, or the black king
// steps to a free square next to `b` after which White has no pin or check left but weak ones. Only
// with at least 14 plies, `a` next to the black king and `b` at most one step from it, and a short
// white force; otherwise false. Moves are tried in the ply stack's slots below the board.
bool IsPinningWhiteMoveRefuted(TChessboard& board, const TMove& move, int a, int b);
// The white king stands between (file, rank) and a white slider of the line: its steps off the line
// to squares Black does not attack with the king gone. `out` needs room for 8 moves.
u8 ListWhiteKingStepsOffLine(const TChessboard& board, int file, int rank, TMove* out);
// White's legal moves that give check or make a pin that holds around a and b, marked and sorted as
// above (each move once). In check the evasion twin answers. `out` needs room for MaxMovesPerPosition.
u8 SelectWhiteMovesForFieldPair(TChessboard& board, int af, int ar, int bf, int br, TMove* out);
// In check: the white king's steps off a line that uncover a check on the black king, then those
// that uncover a pin of the figure on a that holds, marked and sorted as above.
u8 SelectWhiteEvasionsForFieldPair(TChessboard& board, int a, int b, TMove* out);
