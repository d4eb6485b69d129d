// Settings a run of one problem decides before the engine starts: the scheduler levels handed to the engine,
// the sort indications taken from the main variant, and the check of queens and pawns that keeps positions
// with too many moves from the engine unless the user insists.
#pragma once
#include <functional>
#include <list>
#include <optional>
#include <string>

#include "core/Chessboard.h"

class TProblemContext;
struct TVariant;

// Levels of the worker scheduler for the board's search: none for short problems; the limit when it is
// negative and the problem is short. Boards marked for a late split start two plies later.
i16 GetSchedulerLevels(const TChessboard& board, i16 limit);

// Sets the problem's scheduler levels for the run from the options, or from the problem's own value when
// the file gives one; no levels switch the custom scheduler off.
void DecideSchedulerLevels(TProblemContext& problem);

// "1.Qd1-h5+; 2.Rf1:f7": White's moves of the variant played from the start board, each with its move number
// and a check mark. Stops at a move that cannot be made.
std::string MainVariantToSortIndications(const TVariant& variant, const TChessboard& startBoard);

// The working sort indications: the file's, or those of the main variant when the option or the problem
// asks for them and the problem has one (none when the variant gives none). A hint of the main variant that
// does not parse leaves the file's and throws its error text on.
void DecideSortIndications(TProblemContext& problem, bool bUseMainVariantOption);

// Queens and pawns of each colour together number at most 9 (else more than the 218 moves the engine's
// lists hold may be possible).
bool HasAtMostNineQueensAndPawnsEach(const TChessboard& board);
// The question asked when they do not: "Note: There are more than 9 queens ... continue anyway?".
std::wstring QueensAndPawnsQuestion();
// True when the count is within the limit, or when `ask` (the Yes/No question above; null goes on) answers yes.
bool CheckQueensAndPawns(const TChessboard& board, const std::function<bool(const std::wstring& question)>& ask);

// The budget of precalculated data for a run of the problem, in bytes: none with NOGLOBREG, n MiB with
// GLOBREGMB n; without either the options' quota counts (no value).
std::optional<u64> GetProblemPrecalcBudget(const TProblemContext& problem);

// Puts the problem's budget of precalculated data in force for the length of a run; a run without one solves
// under the options' quota. The budget is the process's: of runs that overlap, the one that started last and
// still runs decides, and the options' quota returns when the last of them ends.
class TRunPrecalcBudget {
public:
    explicit TRunPrecalcBudget(const TProblemContext& problem);
    ~TRunPrecalcBudget();
    TRunPrecalcBudget(const TRunPrecalcBudget&) = delete;
    TRunPrecalcBudget& operator=(const TRunPrecalcBudget&) = delete;

private:
    std::list<u64>::iterator m_Entry;
};
