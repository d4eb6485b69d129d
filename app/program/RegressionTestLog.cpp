#include "app/program/RegressionTestLog.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app/program/SolutionTexts.h"
#include "core/MoveText.h"
#include "problems/ProblemContext.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "search/boardmeasures/ProgressLine.h"

namespace {

// Equal counts and every move of the first list in the second. The first list within the second is not
// enough on its own, even with equal counts: found "x, x" against expected "x, y" would pass, and a run that
// missed a key would be logged as ok. The second list is therefore also checked within the first.
bool SameMoveSets(const std::vector<TMove>& a, const std::vector<TMove>& b)
{
    if (a.size() != b.size()) return false;
    const auto contains = [](const std::vector<TMove>& list, const TMove& move) {
        return std::any_of(list.begin(), list.end(), [&](const TMove& other) { return IsSameMove(other, move); });
    };
    return std::all_of(a.begin(), a.end(), [&](const TMove& m) { return contains(b, m); }) &&
           std::all_of(b.begin(), b.end(), [&](const TMove& m) { return contains(a, m); });
}

std::string KeyMoveTexts(const TRegressionRun& run)
{
    if (run.KeyMoves.empty()) return "No solution";
    std::string text;
    for (const TMove& move : run.KeyMoves) {
        if (move.From > 63 || move.To > 63) continue;
        const u8 figure = run.StartFields[move.From];
        const bool bCapture = IsBlackFigure(run.StartFields[move.To]) ||
                              (FigureType(figure) == FT_PAWN && IsWhiteFigure(figure) && (move.From % 8) != (move.To % 8));
        char buffer[8] = {};
        Move2String(move, buffer, figure, bCapture);
        if (!text.empty()) text += ", ";
        text += buffer;
    }
    return text;
}

std::string Printed(const char* format, const std::string& head, i32 id, const std::string& mirror, const std::string& middle,
                    long long ms)
{
    char buffer[4096];
    if (middle.empty()) std::snprintf(buffer, sizeof buffer, format, head.c_str(), id, mirror.c_str(), ms);
    else std::snprintf(buffer, sizeof buffer, format, head.c_str(), id, mirror.c_str(), middle.c_str(), ms);
    return buffer;
}

}  // namespace

bool RotateRegressionTestLog(const std::filesystem::path& folder)
{
    const std::filesystem::path log = folder / kRegressionTestLogName;
    const std::filesystem::path backup = folder / kRegressionTestBackupName;
    RemoveFile(backup);
    // A rename that fails (also for want of a log) is tried again after 0, 100 and 200 ms.
    bool bFirst = true;
    for (unsigned pause : {0u, 0u, 100u, 200u}) {
        if (!bFirst) SleepMilliseconds(pause);
        bFirst = false;
        if (MoveFileReplacing(log, backup)) return true;
    }
    // Without a log there was nothing to rename: the fresh log starts all the same.
    return !DoesFileExist(log);
}

bool AppendRegressionTestLine(const std::filesystem::path& folder, const std::string& text)
{
    std::ofstream out(folder / kRegressionTestLogName, std::ios::app);
    if (!out) return false;
    out << text;
    out.close();
    return !out.fail();
}

std::vector<TGuiCheckStep> PlanGuiChecks(u16 optionFlags, u16 count, size_t variantLength)
{
    std::vector<TGuiCheckStep> steps;
    const bool bFull = (optionFlags & PO_GUICHECK) != 0;
    if (!bFull && !(optionFlags & PO_GUICHECKBESTDEFENCE)) return steps;
    // Without a move after the key there is nothing to compare.
    if (variantLength <= 1) return steps;
    // last := 2c - 1 in 16 bits, the count being at least 1.
    const u16 last = (u16)(2 * std::max<u16>(count, 1) - 1);
    // The kind follows the side that makes v[j]: odd indexes are Black's defences, even ones White's moves
    // (with GUICHECKBESTDEFENCE every second step stands on a position with White to move, where the solve
    // command starts the continuation analysis: its move is judged as the continuation it is).
    const auto kindOf = [](size_t j) { return j % 2 ? TGuiCheckKind::BestDefence : TGuiCheckKind::Continuation; };
    for (u32 i = 0; i <= last;) {
        u32 j = i + 1;
        if (j >= variantLength) break;
        steps.push_back({kindOf(j), j});
        if (bFull) {
            j = i + 2;
            if (i + 1 <= last && variantLength > 2) {
                if (j >= variantLength) break;
                steps.push_back({kindOf(j), j});
            }
        }
        i = j;
    }
    return steps;
}

std::string FormatGuiCheckFailure(TGuiCheckKind kind, const std::string& expected, const std::string& found)
{
    const char* what = kind == TGuiCheckKind::BestDefence ? "Error in best defence" : "Error in auxMate";
    return std::string("Failed: ") + what + ":\n\nexpected " + expected + "\nfound " + found + "\n";
}

TRunRequirements DecideRunRequirements(bool bRequiresMet, bool bAllSolutions, bool bAllSolutionsRequiresMet)
{
    TRunRequirements r;
    r.bAllSolutions = bAllSolutions;
    if (!bRequiresMet) {
        r.bSkip = true;
        r.Lines.push_back("Requires clause not satisfied\n");
        return r;
    }
    if (bAllSolutions && !bAllSolutionsRequiresMet) {
        r.bAllSolutions = false;
        r.Lines.push_back("AllSolutionsRequires clause not satisfied\n");
    }
    return r;
}

void ApplyTablebaseRequirement(TRunRequirements& requirements, u16 optionFlags, bool answerAtHand)
{
    if (requirements.bSkip || answerAtHand || !(optionFlags & (PO_REQUIRESSYZYGY | PO_ALLSOLUTIONSREQUIRESSYZYGY))) return;
    if (optionFlags & PO_REQUIRESSYZYGY) {
        requirements.bSkip = true;
        requirements.Lines.push_back("RequiresSyzygy not satisfied\n");
        return;
    }
    requirements.bAllSolutions = false;
    requirements.Lines.push_back("AllSolutionsRequiresSyzygy not satisfied\n");
}

bool RegressionRunAgrees(const TRegressionRun& run)
{
    if (run.bHasExpected) return SameMoveSets(run.KeyMoves, run.Expected);
    if (run.MainVariant.empty()) return true;
    return run.KeyMoves.size() == 1 && IsSameMove(run.KeyMoves[0], run.MainVariant[0]);
}

std::string FormatRegressionTestLine(const TRegressionRun& run)
{
    std::string head;
    FormatThreadsAndSolutionsText(head, run.SolvingMode, run.Threads);
    const std::string mirror = run.bMirrored ? " M1" : " M0";
    if (run.bExpectedSortWhiteMoves && !run.SortCheckText.empty())
        return Printed("[%s] Test #%d%s failed: %s\n", head, run.ProblemId, mirror, run.SortCheckText, 0);
    if (run.bExpectedSortWhiteMovesOnly)
        return Printed("[%s] Test #%d%s ok (%lld msec) - ExpectedSortWhiteMovesOnly.\n", head, run.ProblemId, mirror, "", run.ElapsedMs);
    if (!run.bHasExpected && !run.bHasMainVariant)
        return Printed("[%s] Prob.#%d%s %s (%lld msec).\n", head, run.ProblemId, mirror, KeyMoveTexts(run), run.ElapsedMs);
    if (RegressionRunAgrees(run)) return Printed("[%s] Test #%d%s ok (%lld msec).\n", head, run.ProblemId, mirror, "", run.ElapsedMs);
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "[%s] Test #%d%s failed:\n\tfound:\n", head.c_str(), run.ProblemId, mirror.c_str());
    std::string found, expected;
    FormatNumberedMoveList(run.KeyMoves, found, true, nullptr);
    FormatNumberedMoveList(run.Expected, expected, true, nullptr);
    return buffer + found + "\tshould be:\n" + expected;
}
