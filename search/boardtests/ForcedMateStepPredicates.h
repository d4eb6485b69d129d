// Small board tests that the FindForcedMate search steps and their look-ahead searches ask at every node:
// the repetition of a line in which White has won a single black pawn, three questions about Black's
// officers (queens, rooks, bishops, knights; never the king or a pawn), and the trial addition of a figure
// to the SH_DONTLETFIGUREUNBLOCK list. All but the last only read the board and its ply stack.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// White has taken exactly one black pawn on the line (Black nothing), next to the black king or on
// White's first two ranks, and the board is, on every square but that of the capture, the search root or
// the position 2, 4 or 6 plies into the line.
bool IsRepeatedOnPlyStack(const TChessboard& board);
// Black officers on the inner squares b2 to g7, less the listed ones among them.
u8 CountUnlistedBlackFiguresOffEdge(const TChessboard& board);
// The last move took a black officer and Black has none left or all of them are trapped.
bool DidCaptureLeaveBlackFiguresTrapped(const TChessboard& board);
// Some black officer has a legal move.
bool HasAnyBlackFigureMove(const TChessboard& board);
// Every black officer is hemmed in by black men other than the king (with no blocker able to step away
// for a bishop or a rook); `work` is left untouched.
bool AreAllBlackFiguresTrapped(const TChessboard& board, TFieldList<23>& work);
// Adds the black figure on the square to the SH_DONTLETFIGUREUNBLOCK list, switching the heuristic on
// when it is off: the index of the new entry, or 255 when nothing was added (the list as before the call).
// HeurParams is left as it was: the caller recomputes it for the list it keeps. The switch-on stays even when
// the addition is refused (a pawn-born figure without the pawn-born flag, a full list): Heur then has the bit
// and its switch-on record. The caller takes an added entry out again with RemoveDontLetFigureUnblockField.
u8 AddDontLetFigureUnblockField(TChessboard& board, u8 square);
