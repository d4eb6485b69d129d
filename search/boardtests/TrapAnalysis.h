// Square tests behind the trapped-figure analysis: which white unit holds a square a trapped black
// figure could flee to, whether a way out along the lines exists, whether a black pawn is stuck on
// its file. The callers pass square lists in which the holding white units are recorded, so they
// can tell which white figures are tied to the trap.
//
// Other names of these routines (a caller that knows one by its other name calls the routine listed here):
//   routine                                   other name
//   PickCheapestUsableWhiteGuard              PickCheapestUsableWhiteAttacker
//   CollectWhiteGuardOfField                  IsFieldUnheldByWhiteRecordGuard
//   CanTrappedFigureEscapeAlongLines(false)   HasUnheldFieldOnStraightLines (the single-attacker flag kept
//                                             per field here)
//   IsFieldFreeOfWhiteGuard                   IsFieldUnheldByWhite (search/shortsearches/RookTraps.h)
//   FindUnlistedSupportingWhitePawn           FindUnlistedWhitePawnGuardingField
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Every knight jump from the square holds a black figure (the black king only with `kingAllowed`).
bool AreAllKnightSquaresHeldByBlack(const TChessboard& board, int file, int rank, bool kingAllowed);
// The cheapest white attacker of the list that can be used against the figure on `trappedSquare`
// (x-ray entries never, pinned ones only when the trapped figure is their pinner); the entry with
// its marks, 255 when none.
u8 PickCheapestUsableWhiteGuard(const TChessboard& board, int count, const u8* list, int trappedSquare);
// True when the trapped figure on (tf, tr) could stand on (sf, sr). Otherwise the holding white
// unit is appended to `guards` when one does the holding; `single` is 1 when exactly one white
// figure bears on the square (cleared when a pawn holds it).
bool CollectWhiteGuardOfField(const TChessboard& board, int sf, int sr, int tf, int tr, u8& single, TFieldList<23>& guards);
// A way out along the four straight lines from (qf, qr) for the figure on (tf, tr): a white figure
// to take (rooks and queens, or with `anyFigure` every figure but king and pawn), or a square no
// white unit holds.
bool CanTrappedFigureEscapeAlongLines(const TChessboard& board, int qf, int qr, int tf, int tr, bool anyFigure, TFieldList<23>& guards);
// The black pawn on (file, rank) can never get past White's pawns and figures; the white pawns
// that do the holding are appended to `holders`. Squares of `exempt` do not hold it.
bool IsBlackPawnStuck(const TChessboard& board, int file, int rank, const TFieldList<23>& exempt, TFieldList<23>& holders);

// The square of a white pawn one rank below (file-1 first, then file+1) not in the list; -1 none.
int FindUnlistedSupportingWhitePawn(const TChessboard& board, int file, int rank, const TFieldList<23>& listed);
// A white figure other than king and pawn that bears on the square is blocked by its own figures.
bool IsFieldAttackedByBlockedWhiteFigure(const TChessboard& board, int file, int rank);
