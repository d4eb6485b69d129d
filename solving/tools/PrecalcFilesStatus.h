// The status of the precalculated files: every position type of 3 to 7 men walked in a fixed order, and
// the types whose data are missing listed per category (number of men, with or without pawns).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TChessboard;

// Advances a type name of `length` letters to the next name of the walk (letters never decrease along the
// name, over Q R B N P q r b n p; P and p only with pawns); false when the walk has ended.
bool AdvancePositionTypeName(int length, std::string& name, bool bWithPawns);
// Types whose missing data are not reported (endings that need none).
bool IsPrecalcDataNotExpected(const std::string& name);
// The types of the category without data in the process's global register (each type present is loaded
// and that one type unloaded again; a type without data stays recorded as unavailable). A category with pawns holds only names with a pawn letter.
// `present`, when given, sees each type with data after its table was given back; false from it ends the
// walk early (the list then holds the types missing so far).
using TPresentTypeVisitor = std::function<bool(const std::string& name)>;
std::vector<std::string> ListMissingPrecalcTypes(int men, bool bWithPawns, const TPresentTypeVisitor& present = {});
// The English text of the list for the message of the status command.
std::string FormatMissingPrecalcList(int men, bool bWithPawns, const std::vector<std::string>& names);

// The type name of a board from its counters: Q R B N P q r b n p, each repeated by its count.
std::string GetPositionTypeName(const TChessboard& board);
// The type a run resumes at for a board: its custom type's name when the board is of a custom type, else its
// type name from the counters.
std::string GetPrecalcStatusResumeTypeName(const TChessboard& board);

// One run of the status command, its window parts given as callbacks so that the walk runs without one.
struct TPrecalcTypeCheck {
    size_t Failures = 0;
    // The solve state was stop after the check: a user's stop, or a check that failed in its loop.
    bool bStopped = false;
    std::string Error;  // a check that could not run: logged as a failure, and the command goes on
};
using TPrecalcLogLine = std::function<void(const std::string& line)>;
struct TPrecalcStatusCallbacks {
    // Shows the list of a category; true to go on with the next one (never asked after the last).
    std::function<bool(int men, bool bWithPawns, const std::vector<std::string>& missing, bool bLast)> ShowMissing;
    // Checks the data of one present type (VerifyPrecalcTypeForStatus), its starting line included.
    std::function<TPrecalcTypeCheck(const std::string& name)> CheckType;
    TPrecalcLogLine Log;
};
// Walks the categories 3 to 7 men, without then with pawns. With bVerify every present type is checked: from
// the start without a resume type, else from the type of that name on (the categories before it are still
// searched for missing types; an empty name, a board of the two kings alone, matches no type). A stopped or
// failed check ends the run after its log line. False when the run ended early.
bool RunPrecalcFilesStatus(bool bVerify, const std::optional<std::string>& resumeType, const TPrecalcStatusCallbacks& callbacks);
// The log line after the check of a type.
std::string FormatPrecalcCheckLogLine(const std::string& name, const TPrecalcTypeCheck& check);
// The check of one present type as the status command runs it, on the current problem of the window hooks
// (solving/state/SolvingWindowHooks.h) and the board the window shows (TPrecalcToolWindowHooks): the check
// unattended, the type's sample position (its men on a2 to e2 beside the kings on f8 and h8) made the shown
// position, the starting line logged, the problem marked as being solved with its solve state at run and the
// type's use counted, VerifyPrecalculatedData, its fault count, then the count and the mark taken back. The
// sample position stays shown; the solving commands' stop and pause reach the check through the solve state.
TPrecalcTypeCheck VerifyPrecalcTypeForStatus(const std::string& name, const TPrecalcLogLine& log);
