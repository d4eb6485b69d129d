// The report of the position-id command: the id of a position as text, the file name made from it and,
// for the shown board, its FEN.
#pragma once
#include <string>

#include "core/Types.h"

// " Id: <text>\n Id (as a unique file name): <text>.<case mark>" (the second label in Polish for language
// 0), then "\n FEN code: <fen>" when a FEN is given. Throws the id's own exception for a square that holds
// no figure code.
std::string BuildPositionIdReport(const u8 fields[64], int languageId, const std::string* fen);
