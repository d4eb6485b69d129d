// The status of the precalculated files: every position type of 3 to 7 men walked in a fixed order, and
// the types whose data are missing listed per category (number of men, with or without pawns).
#pragma once
#include <string>
#include <vector>

// Advances a type name of `length` letters to the next name of the walk (letters never decrease along the
// name, over Q R B N P q r b n p; P and p only with pawns); false when the walk has ended.
bool AdvancePositionTypeName(int length, std::string& name, bool bWithPawns);
// Types whose missing data are not reported (endings that need none).
bool IsPrecalcDataNotExpected(const std::string& name);
// The types of the category without data in the process's global register (each type present is loaded
// and unloaded again). A category with pawns holds only names with a pawn letter.
std::vector<std::string> ListMissingPrecalcTypes(int men, bool bWithPawns);
// The English text of the list for the message of the status command.
std::string FormatMissingPrecalcList(int men, bool bWithPawns, const std::vector<std::string>& names);
