#include "solving/results/StoredResults.h"

#include <cstring>

#include "problems/ProblemContext.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/ChessboardRegister.h"

namespace {

// The register's files live in the folder "SolvedProblemsDB" of the program folder, which the user provides:
// without it the summary is not saved (false), as the register's own saves are not.
bool SaveStoredResults(TChessboardRegister<bool>& reg) { return reg.SaveCpdbFile(); }

}  // namespace

bool UpdateSingleKeyRecord(TChessboardRegister<bool>& reg, const TMove* key, u16 plies, u32 milliseconds)
{
    TSolvedProblemSummary before;
    {
        TSharedSpinLockGuard guard(reg.Lock);
        before = reg.Summary;
    }
    reg.RecordPartialResult(plies, milliseconds, key);
    // The same key found again leaves the summary as it was; the file is still written (its old version
    // becomes the backup and the file's date is renewed).
    const bool bChanged = std::memcmp(&before, &reg.Summary, sizeof before) != 0;
    // Both records share one plies field: a key list found for other plies would now claim these, and its keys
    // may not mate in them (or miss keys that do). It no longer answers anything. An unchanged summary still
    // holds the plies of its key list.
    if (bChanged && before.HasCompleteResult && before.Plies != plies) {
        TExclusiveSpinLockGuard guard(reg.Lock);
        reg.Summary.HasCompleteResult = 0;
        reg.Summary.CompleteMoveCount = 0;
        reg.SummaryMoves.clear();
    }
    return SaveStoredResults(reg);
}

bool UpdateKeyListRecord(TChessboardRegister<bool>& reg, const std::vector<TMove>& keys, u8 keysFlag, u16 plies,
                         u32 milliseconds)
{
    std::vector<u32> moves;
    for (const TMove& m : keys) moves.push_back((u32)m.From | ((u32)m.To << 8) | ((u32)m.Promotion << 16) | ((u32)m.SortKey << 24));
    bool bOtherPlies = false;
    {
        TSharedSpinLockGuard guard(reg.Lock);
        bOtherPlies = reg.Summary.HasPartialResult && reg.Summary.Plies != plies;
    }
    reg.RecordCompleteResult(plies, milliseconds, moves, keysFlag);
    // The shared plies field: a single-key verdict reached for other plies must not be read for these.
    if (bOtherPlies) {
        TExclusiveSpinLockGuard guard(reg.Lock);
        reg.Summary.HasPartialResult = 0;
    }
    return SaveStoredResults(reg);
}

bool StoreSolveResult(TProblemContext& problem, const std::vector<TMove>& keys, u8 keysFlag, u64 elapsedMs, bool bNotExact)
{
    TChessboardRegister<bool>* reg = problem.SolvedProblemRegister;
    const TChessboard* board = problem.StartBoard;
    if (!reg || !board || board->RootPliesLeft <= 12) return false;
    const bool bSingle = (problem.SolvingMode & SMF_ALLSOLUTIONS) == 0;
    // Every stop counts, not only the user's: the solving-time budget, the stop of all solves before a file
    // operation or at the window's close, a failed check of the expected order of White's moves and a stop on
    // a dual leave the same stop state. Without this, an all-solutions run cut short with some keys found
    // stored its partial key list as the complete answer, which the corner of the Start button then showed.
    const bool bStopState = bNotExact || problem.SolveState.IsStopped();
    if (bStopState && !(problem.Threads > 1 && !keys.empty() && bSingle)) return false;
    const u32 milliseconds = (u32)elapsedMs;
    if (bSingle) return UpdateSingleKeyRecord(*reg, keys.empty() ? nullptr : &keys[0], board->RootPliesLeft, milliseconds);
    return UpdateKeyListRecord(*reg, keys, keysFlag, board->RootPliesLeft, milliseconds);
}

bool FindStoredResult(const TProblemContext& problem, u16 plies, std::vector<TMove>& keys, u8& keysFlag, TStoredResultInfo& info)
{
    const TChessboardRegister<bool>* reg = problem.SolvedProblemRegister;
    if (!reg) return false;
    TSharedSpinLockGuard guard(reg->Lock);
    const TSolvedProblemSummary& summary = reg->Summary;
    keys.clear();
    keysFlag = 0;
    if (summary.HasCompleteResult && summary.Plies == plies) {
        for (u32 m : reg->SummaryMoves) keys.push_back(TMove{(u8)(m & 0xFF), (u8)((m >> 8) & 0xFF), (u8)((m >> 16) & 0xFF), (u8)(m >> 24)});
        keysFlag = reg->SummaryMovesFlag;
        info = TStoredResultInfo{summary.CompleteDate, summary.CompleteTime, summary.CompleteRevision, summary.CompleteMilliseconds};
        return true;
    }
    if (!summary.HasPartialResult) return false;
    const bool bKey = summary.PartialHasKeyMove != 0;
    if (bKey ? plies < summary.Plies : plies > summary.Plies) return false;
    if (bKey) keys.push_back(TMove{summary.PartialKeyFrom, summary.PartialKeyTo, summary.PartialKeyPromotion, 0});
    info = TStoredResultInfo{summary.PartialDate, summary.PartialTime, summary.PartialRevision, summary.PartialMilliseconds};
    return true;
}
