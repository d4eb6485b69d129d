// The FEN check of a text file: the piece placements written anywhere in a text, and which of them no problem of
// the open file starts from. Portable; the window asks for the file and shows the result.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "problems/ProblemMap.h"

// The placements of one line of text: tokens that start the line or follow a blank, spell eight ranks of eight
// fields with one white and one black king, and end at a blank or at the end of the line.
std::vector<std::string> FindFenPlacements(const std::string& line);

struct TFenFileCheck {
    size_t Found = 0;                    // placements in the whole text
    std::vector<std::string> Missing;    // per placement no problem starts from: its whole line, line feed included
};
// Reads the text line by line (lines of any length: a placement never splits) and compares each placement with
// the start positions of the problems.
TFenFileCheck CheckFenPlacementsOfText(const std::string& text, const TProblemMap& problems);

// The whole tool on a file. An input that cannot be read is told through `inform` ("Error opening file ...") before
// anything is asked; then `ask` gets the question naming the output file ("<path>.FENNotFound.txt") and only a
// yes goes on: the check, the missing lines written to the output (through a temporary file that replaces it only
// when complete), and one message through `inform`.
void CheckFENCodesOfTextFile(const std::wstring& path, const TProblemMap& problems,
                             const std::function<bool(const std::wstring& question)>& ask,
                             const std::function<void(const std::wstring& message)>& inform);
std::wstring FenFileCheckOutputPath(const std::wstring& path);
// The output file's text: each line as read, with the line end of a text file written on this system (CR LF
// on Windows, LF elsewhere); a line read without a line end keeps none, unless another entry follows it.
std::string FenFileCheckOutputText(const std::vector<std::string>& lines);
