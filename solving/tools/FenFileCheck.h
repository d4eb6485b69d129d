// The FEN check of a text file: the piece placements written anywhere in a text, and which of them no problem of
// the open file starts from. Portable; the window asks for the file and shows the result.
#pragma once
#include <cstddef>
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

// The whole tool on a file: false with `message` "Error opening file ..." when the input cannot be read or the
// output ("<path>.FENNotFound.txt") cannot be written in full (the output is written to a temporary file that
// replaces it only when complete); otherwise true with the message to show.
bool RunFenFileCheck(const std::wstring& path, const TProblemMap& problems, std::wstring& message);
std::wstring FenFileCheckOutputPath(const std::wstring& path);
