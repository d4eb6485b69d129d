// One-move probes of White's checks: whether White has a check whose checking figure cannot be
// taken, and whether one given check mates or forces mate with the next move. Moves are made on
// copies in the board's child slot; the given board is never changed.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// 1 when White has a check after which the checking figure cannot be taken (by the king when it is
// unguarded next to the king, or by another black figure) and which repeats no earlier position of
// the line. With Black to move (not in check) Black passes first. The two bytes are not used.
u8 HasWhiteSafeCheck(TChessboard& board, u8 field = 255, u8 unused = 0);
// White (after a black pass when Black is to move and not in check) has a move, a king step only
// when it uncovers a slider's check, whose figure Black cannot take on its target square. One White
// move deep; the byte is not used.
u8 SearchWhiteMovesWithBlackPassing(TChessboard& board, u8 unused = 255);
// The legal twin: White (after a black pass when Black is to move and not in check; false for Black
// in check) has a legal check, a king step only when it uncovers a slider's check, landing on a
// square Black does not attack with the moving figure lifted. The two bytes are not used.
bool SearchWhiteMovesWithBlackPassingLegal(TChessboard& board, u8 unused = 255, u8 unused2 = 0);
// The reply filters' short probe: HasWhiteSafeCheck as a truth value (a safe check that repeats no
// earlier position of the line). The two bytes are not used.
bool ProbeWhiteMovesWithShortSearch(TChessboard& board, u8 unused = 255, u8 unused2 = 0);

// The white figure on `square` has a check (a king step only when it uncovers a slider's check;
// castling when the rook checks) that the move maker accepts, that repeats no earlier position of
// the line, and after which no black figure but the king can take the moved figure, nor the king
// when White leaves the square unguarded. With Black to move (not in check) after a black pass.
bool CanWhiteFigureGiveSafeCheck(TChessboard& board, int square);
// The same without the repetition rule.
bool HasWhiteFigureSafeMoveAfterPass(TChessboard& board, int square);
// A white queen has a safe move (with Black to move: after a black pass; the checking queen, and every
// queen in a double check, left out). Child boards go into the ply stack.
bool CanSomeWhiteQueenMoveSafely(TChessboard& board);

// The given move mates at once or, with two plies or more left, forces mate with the next move.
bool TestWhiteCheckingMove(TChessboard& board, int from, int to);
bool TestWhiteCheckingMoveByFileRank(TChessboard& board, int fromFile, int fromRank, int toFile, int toRank);
// The king's move from e1 to the given square (castling).
bool TestWhiteCastlingCheck(TChessboard& board, int to);
// As TestWhiteCheckingMoveByFileRank; on true the move goes to the ply stack's FoundWhiteMove.
bool TestWhiteCheckingMoveAndRecord(TChessboard& board, int fromFile, int fromRank, int toFile, int toRank);

// 1 when the white figure on `square` has a legal check (a king step only when it uncovers a
// slider's check) to a square Black does not attack with that figure lifted. With Black to move
// (not in check) after a black pass; 0 for Black in check. The byte is not used.
u8 HasWhiteFigureSafeCheck(TChessboard& board, u8 square, u8 unused = 0);
// The number of White's legal checks (king steps only when they uncover a check) landing on squares
// Black does not attack with the moving figure lifted; after a black pass with Black to move (0 when
// Black is in check). The byte is not used.
u8 CountSafeWhiteChecks(TChessboard& board, u8 unused = 255);
// The starting value of the king-zone control score: White's moves of the checking-move generator
// (castling included), kept legal, a king step only when it uncovers a check, that land on squares
// Black does not attack with the moving figure lifted; after a black pass with Black to move (0 when
// Black is in check). The bytes are handed on and not read (callers give 255 and 0).
u8 CountSafeWhiteMoves(TChessboard& board, u8 unused = 255, u8 unused2 = 0);
// Appends every white bishop, rook, queen and knight (a1 to h8) with a safe check to the list;
// returns the list's count.
u8 CollectWhiteFiguresWithSafeCheck(TChessboard& board, TFieldList<23>& list);
