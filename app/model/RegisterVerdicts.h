// What the registers already know about a position reached on the board after a Black move: the verdict of
// the precalculated data, a mate in one, or the shortest mate the problem's temporary register holds. The
// status line shows it instead of the usual text after a move.
#pragma once
#include <string>

struct TChessboard;
class TProblemContext;

// The status text for the board (White to move), or an empty text when no register has a verdict.
// Reads only: the temporary register is asked as it is, never resized or cleared for the look-up.
// The precalculated data are asked when the position has at most seven men or the single-queen-mate pattern
// was detected on it, and neither side has castling or en-passant rights. When they hold the position but
// answer neither a mate nor a no-mate, the text is empty and *pbLeaveStatus (when given) is set: the status
// line stays as it was.
std::wstring RegisterVerdictAfterBlackMove(TChessboard& board, const TProblemContext* problem,
                                           bool* pbLeaveStatus = nullptr);
