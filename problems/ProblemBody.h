// Items of the body of a problem text, shared by the problem-file reader and the clipboard reader:
// piece lists, answer moves and the moves of a game.
#pragma once
#include <string>
#include <vector>

#include "core/Chessboard.h"

// Upper-cased copy of an identifier or move word.
std::string UpperCaseLexem(std::string text);

bool IsWhiteListIdentifier(const std::string& upper);
bool IsBlackListIdentifier(const std::string& upper);
// The identifiers that may follow a piece list: the black list, a game's moves, an answer section.
bool IsBodySectionIdentifier(const std::string& upper);

// Puts the figure of one piece word ("Ke1", "e2" for a pawn) on its square as White's or Black's.
// Throws "... figure specification is invalid: ", "... figure position is invalid: ",
// "Field e1 already occupied." or the figure-letter text.
void PlacePieceWord(TChessboard& board, const std::string& word, bool white);

// Reads a piece list of a problem file after its "W:" or "B:". The list may be empty. Returns the
// lexem that ended it (read without special lines).
std::string ReadPieceList(TChessboard& board, const char*& text, bool white);

// Reads the moves of an answer section up to and including its closing "}" into `moves`.
void ReadAnswerMoves(const char*& text, std::vector<TMove>& moves);

// One move of a "Moves:" list; false (text unchanged) when the next lexem is not a move.
bool ParseMoveText(const TChessboard& board, const char*& text, TMove& out, bool white);
