// After a solve: the result of the start position goes into the problem's solved-problem register and its
// ".cpdb" file, so that a later run (or the corner of the Start button) can show it without searching.
#pragma once
#include <vector>

#include "core/Chessboard.h"

class TProblemContext;
template <class TResult>
class TChessboardRegister;

// Records the run's keys: one-solution runs the single key (or none), all-solutions runs the key list. A run
// whose result is not exact (`bNotExact`: stopped, or first moves left undecided by a skip; or a stop state
// left on the problem by any stop) is recorded only when several threads found keys in one-solution mode (the
// key is then proved). Positions of 12 plies or fewer are not recorded. True when the file was rewritten.
bool StoreSolveResult(TProblemContext& problem, const std::vector<TMove>& keys, u8 keysFlag, u64 elapsedMs, bool bNotExact);

// The single-key record of a one-solution run (key null: no key found), stamped now; the same key found again
// leaves the summary as it was, and the file is written either way. True when the file was rewritten.
bool UpdateSingleKeyRecord(TChessboardRegister<bool>& reg, const TMove* key, u16 plies, u32 milliseconds);
// The key-list record of an all-solutions run with the list's flag byte, stamped now. True when the file was
// rewritten.
bool UpdateKeyListRecord(TChessboardRegister<bool>& reg, const std::vector<TMove>& keys, u8 keysFlag, u16 plies,
                         u32 milliseconds);

// What a stored result says beside its keys (for the report of a run that showed it instead of searching).
struct TStoredResultInfo {
    u32 Date = 0;  // yyyymmdd; 0: no stored result was shown
    u32 Time = 0;  // hhmmss
    u32 Revision = 0;
    u32 Milliseconds = 0;
};

// The stored result that answers a request of `plies` plies: the key list stored for exactly that many plies,
// else the single-key record (a key found within p plies answers requests of p plies or more; a record
// without a key for p plies answers requests of p plies or fewer). False when nothing answers.
bool FindStoredResult(const TProblemContext& problem, u16 plies, std::vector<TMove>& keys, u8& keysFlag, TStoredResultInfo& info);
