// The status of the precalculated files: every position type of 3 to 7 men walked in a fixed order, and
// the types whose data are missing listed per category (number of men, with or without pawns).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TChessboard;

// Advances a type name of `length` letters to the next name of the walk (letters never decrease along the
// name, over Q R B N P q r b n p; P and p only with pawns); false when the walk has ended.
bool AdvancePositionTypeName(int length, std::string& name, bool bWithPawns);
// Types whose missing data are not reported (endings that need none).
bool IsPrecalcDataNotExpected(const std::string& name);
// The types of the category without data in the process's global register (each type present is loaded
// and unloaded again). A category with pawns holds only names with a pawn letter.
// `present`, when given, sees each type with data after its table was given back; false from it ends the
// walk early (the list then holds the types missing so far).
using TPresentTypeVisitor = std::function<bool(const std::string& name)>;
std::vector<std::string> ListMissingPrecalcTypes(int men, bool bWithPawns, const TPresentTypeVisitor& present = {});
// The English text of the list for the message of the status command.
std::string FormatMissingPrecalcList(int men, bool bWithPawns, const std::vector<std::string>& names);

// The type name of a board from its counters: Q R B N P q r b n p, each repeated by its count.
std::string GetPositionTypeName(const TChessboard& board);

// One run of the status command, its window parts given as callbacks so that the walk runs without one.
struct TPrecalcTypeCheck {
    size_t Failures = 0;
    bool bStopped = false;
    std::string Error;  // a check that could not run; ends the command like a stop
};
struct TPrecalcStatusCallbacks {
    // Shows the list of a category; true to go on with the next one (never asked after the last).
    std::function<bool(int men, bool bWithPawns, const std::vector<std::string>& missing, bool bLast)> ShowMissing;
    // Checks the data of one type against the engine's moves.
    std::function<TPrecalcTypeCheck(const std::string& name)> CheckType;
    std::function<void(const std::string& line)> Log;
};
// Walks the categories 3 to 7 men, without then with pawns. With bVerify every present type is checked, from
// `resumeType` on when it is not empty (the categories before it are still searched for missing types).
// A stopped or failed check ends the run after its log line. False when the run ended early.
bool RunPrecalcFilesStatus(bool bVerify, const std::string& resumeType, const TPrecalcStatusCallbacks& callbacks);
// The log line after the check of a type.
std::string FormatPrecalcCheckLogLine(const std::string& name, const TPrecalcTypeCheck& check);
// The check of one type's data (every index, nothing fixed): loads the type, runs the check and gives it back.
TPrecalcTypeCheck CheckPrecalcTypeData(const std::string& name, const std::atomic<bool>* stop,
                                       const std::function<void(uint64_t done, uint64_t total)>& progress);
