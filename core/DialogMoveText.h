// Moves typed into the program's dialogs: the long form only ("Ng1-f3", "e4:d5", "e7-e8Q"), checked on the
// board they are meant for.
#pragma once
#include <string>

#include "core/Chessboard.h"

// The move of the text for the side to move; throws ChessException "Empty string", "Improper move
// description", "Short notation not supported." or "Illegal move" (and what the move reader throws).
TMove ParseDialogMoveText(const TChessboard& board, TMove& move, const std::string& text);
[[noreturn]] void ThrowShortNotationNotSupported();
// The long form written: "Ng1-f3", "e4:d5", "0-0"; with no board only the squares and the promotion letter. The
// text is always returned, never printed: the window program has no console to print to.
// The letter of a figure type in a move's long form ('E' for a type that names no figure), and a square's text.
char LongFormFigureLetter(u8 type);
std::string LongFormSquareText(int square);
std::string FormatMoveWithBoard(const TMove& move, const TChessboard* boardBefore);
