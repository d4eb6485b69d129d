// Moves as text and the small comparisons of move records.
//
// Move texts have the long form "e2-e4", "Ng1-f3", "Bc4:f7", "e7-e8Q", "0-0", "0-0-0"; a pass move
// (from == to) is "-". Move texts typed by users or read from problem texts are parsed without a
// board: only castling texts need the side to move.
#pragma once
#include "core/ChessException.h"
#include "core/Types.h"

struct TChessboard;

// Comparators for std::qsort over TMove arrays: by sort key read unsigned (0 first, 255 last) or
// signed (-128 first, 127 last, so keys of 128 and above sort before 0).
int CompareMoveSortKeysUnsigned(const void* a, const void* b);
int CompareMoveSortKeysSigned(const void* a, const void* b);

// Same from, same to and same promotion type; sort keys and the marks of the promotion byte are ignored.
bool IsSameMove(TMove a, TMove b);

// Writes the text of a move into `buffer` (at least 7 bytes). `movingFigure` is the code of the
// figure that moves (its letter is put in front unless it is a pawn); `capture` gives ':' instead of '-'.
void Move2String(const TMove& move, char* buffer, u8 movingFigure, bool capture);
// The text of a move on the board it is played from, with its capture mark. An en-passant capture lands on
// an empty square: it is marked all the same, or the key would read as a plain pawn move.
void BoardMoveText(const TChessboard& board, const TMove& move, char* buffer);

// Parses a move text into `out`. Throws ChessException "Empty string", "Improper string length" or
// "Improper full description of move", and the text "Unknown figure letter: " + letter for a bad
// promotion letter. Only the sort key (0) and the promotion byte are written before the squares
// have been parsed, so a failed parse leaves from and to as they were.
void String2Move(TMove& out, const char* text, bool white);

// Parses a square name such as "e4" (file letter in either case); characters after the second are
// ignored. Throws the text "Error in String2Field() " followed by the whole text.
u8 String2Field(const char* text);
