// Moves typed into the program's dialogs: the long form only ("Ng1-f3", "e4:d5", "e7-e8Q"), checked on the
// board they are meant for.
#pragma once
#include <string>

#include "core/Chessboard.h"

// The move of the text for the side to move; throws ChessException "Empty string", "Improper move
// description", "Short notation not supported." or "Illegal move" (and what the move reader throws).
TMove ParseDialogMoveText(const TChessboard& board, TMove& move, const std::string& text);
[[noreturn]] void ThrowShortNotationNotSupported();
// The letter of a figure type in a move's long form ('E' for a type that names no figure), and a square's text.
char LongFormFigureLetter(u8 type);
std::string LongFormSquareText(int square);
// The long form of a move, "Ng1-f3", "e4:d5", "0-0"; with no board before the move only the squares and the
// promotion letter. Written into the buffer (replacing what it held), or to the standard output when no buffer
// is given (the window program has no console: there it goes nowhere).
void FormatMoveWithBoard(const TMove& move, std::string* buffer, const TChessboard* boardBefore);
