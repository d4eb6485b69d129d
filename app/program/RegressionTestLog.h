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
// Appends the text as it stands; false when the line could not be written whole (the line is then lost, without
// a report).
bool AppendRegressionTestLine(const std::filesystem::path& folder, const std::string& text);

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
    // The problem checks the order of White's first moves (EXPECTEDSORTWHITEMOVES), or only that order
    // (EXPECTEDSORTWHITEMOVESONLY); SortCheckText is the outcome of that check, empty when it passed.
    bool bExpectedSortWhiteMoves = false;
    bool bExpectedSortWhiteMovesOnly = false;
    std::string SortCheckText;
};

// The run's line: a failed order of White's first moves first; then "ok ... - ExpectedSortWhiteMovesOnly."
// when only that order was checked; then "Prob.#" with the keys when the problem states no answer and has no
// main variant, else "Test #" with "ok" or "failed" and both move lists.
std::string FormatRegressionTestLine(const TRegressionRun& run);
// Whether the found keys agree with the stated answer or, without one, with the main variant's first move.
bool RegressionRunAgrees(const TRegressionRun& run);

// The GUI checks of a run along the main variant v (v[0] the key, presented by the solve): each step starts
// the analysis of the displayed position and compares the move it presents with v[j]; a Black defence is
// judged as a best defence, a White move as a continuation (auxMate). With GUICHECK and count c, step k checks
// the defence v[2k + 1] and the continuation v[2k + 2]; GUICHECKBESTDEFENCE advances one move per step, through
// v[2c]. No step reaches past the variant's last move.
enum class TGuiCheckKind : u8 { BestDefence, Continuation };
struct TGuiCheckStep {
    TGuiCheckKind Kind;
    size_t VariantIndex;
    bool operator==(const TGuiCheckStep&) const = default;
};
std::vector<TGuiCheckStep> PlanGuiChecks(u16 optionFlags, u16 count, size_t variantLength);
// The failure line of a step whose analysis played `found` where the variant has `expected`; both texts
// with the figure of the position before the move.
std::string FormatGuiCheckFailure(TGuiCheckKind kind, const std::string& expected, const std::string& found);

// The requirement clauses of a run: a missing REQUIRES type skips the problem, a missing ALLSOLUTIONSREQUIRES
// type runs it for one solution (for this run only: the problem keeps its ALLSOLUTIONS bit).
struct TRunRequirements {
    bool bSkip = false;
    bool bAllSolutions = false;
    std::vector<std::string> Lines;
};
TRunRequirements DecideRunRequirements(bool bRequiresMet, bool bAllSolutions, bool bAllSolutionsRequiresMet);
// The tablebase requirements of a run that the requirement clauses let take place (`answerAtHand`: the
// tablebase's answer for the start position is at hand, or the run does not need it): without it
// RequiresSyzygy skips the problem, AllSolutionsRequiresSyzygy runs it for one solution (this run only).
void ApplyTablebaseRequirement(TRunRequirements& requirements, u16 optionFlags, bool answerAtHand);
