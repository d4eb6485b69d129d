// "RegressionTest.log": its rotation when a test starts, the appending of single lines, and the line that
// each run of a problem leaves in it.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "core/Types.h"

constexpr const char* kRegressionTestLogName = "RegressionTest.log";
constexpr const char* kRegressionTestBackupName = "RegressionTest.log.BAK";

// The backup of the folder goes, then the log becomes the backup; up to three retries after waits of 0, 100
// and 200 ms. False when a log is still there: the new lines are then appended to it.
bool RotateRegressionTestLog(const std::filesystem::path& folder);
// Appends the text as it stands; a log that cannot be opened loses the line.
void AppendRegressionTestLine(const std::filesystem::path& folder, const std::string& text);

// What one run of a problem came to, as its test line needs it.
struct TRegressionRun {
    u8 SolvingMode = 0;  // the SMF_ bits of the run
    size_t Threads = 1;
    i32 ProblemId = 0;
    bool bMirrored = false;
    long long ElapsedMs = 0;
    std::vector<TMove> KeyMoves;
    bool bHasExpected = false;  // the problem states its answer
    std::vector<TMove> Expected;
    bool bHasMainVariant = false;
    std::vector<TMove> MainVariant;
    // Figures of the start position: the key texts of a problem without a stated answer name them.
    u8 StartFields[64] = {};
};

// The run's line: "Prob.#" with the keys when the problem states no answer and has no main variant, else
// "Test #" with "ok" or "failed" and both move lists.
std::string FormatRegressionTestLine(const TRegressionRun& run);
// A line break, then "1. e2-e4" and a line break per move.
std::string FormatNumberedLongMoveList(const std::vector<TMove>& moves);
// Whether the found keys agree with the stated answer or, without one, with the main variant's first move.
bool RegressionRunAgrees(const TRegressionRun& run);
