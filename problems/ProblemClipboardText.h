// The problem text of the clipboard: a problem block reduced to a "#n" header, the tag, variant and
// sort-indication lines and a body with the description and the FEN placement. A position taken
// from inside a solution carries the comment "After N move(s): " (or "After N* move(s): " with
// Black to move) at the start of its description.
#pragma once
#include <string>

#include "core/Chessboard.h"

// The text of the board's problem and position; the board must belong to a problem.
std::wstring WriteProblemText(const TChessboard& board, bool withVariants, i8 variantNameMode, bool withTags);
// The text of a position shown by the solving progress display: `squares` pliesPlayed plies after
// the start and pliesLeft plies before the end of the stipulation. Empty on any failure.
std::wstring WriteSolvedProblemText(u16 pliesPlayed, u16 pliesLeft, const wchar_t* description, const u8 squares[64]);
// Reads a problem text (UTF-8) into the board and its problem and returns the description. On any
// failure the board's squares and ply counts and the problem's tags, variants and sort indications
// are put back and the exception is passed on: a wide text for a text without the "#n" header,
// otherwise the reader's narrow texts or ChessException.
std::wstring ParseProblemText(TChessboard& board, const char* text);

// The description with the solution comment for a position `played` plies after the one its
// description speaks of (an existing comment is advanced).
std::wstring AddSolutionComment(const std::wstring& description, u16 played);
