// Short look-aheads and counts that the White candidate evaluator reads on the position after a
// candidate move. None of them changes the board it is given: moves are made in ply-stack slots.
#pragma once
#include <array>
#include <vector>

#include "core/Chessboard.h"
#include "core/FieldList.h"

// White's safe moves (CountSafeWhiteMoves: those of the checking-move generator that land where Black
// does not attack) plus White's weight around the black king less Black's.
i16 ScoreWhiteControlAroundBlackKing(TChessboard& board);
// White rooks, bishops and knights that a pin to their king freezes.
void CollectPinnedWhiteFigures(const TChessboard& board, TFieldList<23>& list);
// A black figure other than the king can go to the field without White mating in one.
bool CanBlackOccupyFieldWithoutMateInOne(TChessboard& board, int file, int rank);
// Black's last move brought a bishop or knight out of a cramped edge field into play.
bool DidBlackMinorFigureEscapeCrampedField(const TChessboard& board);
// A black pawn stands by a black king on the lower half of the board.
bool HasBlackPawnNearLowBlackKing(const TChessboard& board);
// After which White moves Black has exactly one reply that escapes a short mate: the positions
// after those replies are appended (only those whose castling and en-passant state the squares tell).
void LookAheadForWhiteCandidateMove(TChessboard& board, std::vector<std::array<u8, 64>>& positions, bool mateInOneOnly);
// White's previous move freed a black pawn in a way that keeping the listed figures blocked forbids.
// Needs SH_DONTLETFIGUREUNBLOCK; the board is the one after Black's reply (White to move).
bool DidWhiteMoveReleaseBlackPawn(TChessboard& board);
// White (to move) has a move that restricts Black and whose figure Black cannot take: after a double
// check the king cannot take it either, after a single check the checker stands safe, otherwise the
// moved figure does (next to the black king only when White protects it).
bool HasSafeRestrictingWhiteMove(TChessboard& board);
