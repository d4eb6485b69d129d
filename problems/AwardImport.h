// Import of problems copied from problem-database pages and award reports: a few lines with the
// authors, source and year, the award, the stipulation ("#3"), a database reference and the FEN.
// The pasted text is classified line by line; what is recognised becomes the displayed problem's
// stipulation, description, prize tag and position.
#pragma once
#include <cstddef>
#include <string>

#include "core/Chessboard.h"

struct TAwardRecord {
    bool Found = false;
    std::string FEN;           // the line that held a FEN, whole, in the ANSI code page
    std::wstring Authors;      // joined by ", "
    i32 Year = 0;
    u16 Prize = 0;             // 1, 2 or 3; 0 when none
    std::wstring References;   // database references ("P...", "Y...", "A...", "M..."), joined by ", "
    i32 MateMoves = 0;         // n of a "#n" line
};

TAwardRecord ParseAwardText(const std::wstring& text);
// Writes the record into the board and its problem (the board must belong to a problem). A FEN
// line that is refused leaves the position as it was.
void ComposeSourceAndPrizeTags(TChessboard& board, const TAwardRecord& record);

// Index of the separator in front of the first year-like number at or after `start`, or npos.
size_t FindYearInText(const std::wstring& text, size_t start);
std::wstring ParseDatabaseReferences(const std::wstring& line);
std::wstring ParseFirstLineReference(const std::wstring& line);
bool HasFENInParentheses(const std::wstring& line);
std::wstring GetWordAfterColon(const std::wstring& line);
