// Reading positions given as FEN text (from the clipboard, problem files, the find dialog, the
// tablebase cache and pasted award notes) and as position-id text.
#pragma once
#include <string>

#include "core/Chessboard.h"

// Reads a FEN into the board's squares and checks the position (derived fields recomputed). True on
// success; failure is reported by the result only, and a refused placement leaves the board
// untouched (a position refused by the legality check has already been written).
// castlingRestricted becomes true when the position allows a castling that the text does not
// grant; enPassantGiven when the text names an en-passant square. Neither is ever set to false.
// The board must have a ply stack with its root board set.
bool ParseFEN(TChessboard& board, const char* text, bool& castlingRestricted, bool& enPassantGiven);
// ParseFEN on a scratch board of its own.
bool CheckFENText(const std::string& text);
// Decodes a position-id text into 64 squares; false (squares untouched) when it is no valid id.
bool ParsePositionIdText(u8 fields[64], const char* text);
// Quick test of a FEN placement at the start of a line: 7 '/', one 'K', one 'k', 64 squares.
bool IsFENPlacementText(const std::wstring& text);
