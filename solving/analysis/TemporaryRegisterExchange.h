// The precalculated data a problem declares it needs, and the exchange of two temporary registers' contents
// that lets an analysis search with a register of its own inside the problem object.
#pragma once
#include "core/Types.h"

class TProblemContext;
class TAggregatedTemporaryChessboardRegister;

// The data of every position type of the problem's "Requires" list can be had from the global register
// (true for an empty list). Stops at the first type that cannot be loaded.
bool CheckRequiresClause(const TProblemContext& problem);
// The same for the "AllSolutionsRequires" list.
bool CheckAllSolutionsRequiresClause(const TProblemContext& problem);

// Exchanges what the two registers hold: the hash table (bucket array, bucket count, scan cursor) with its
// entry count, the sub-registers by heuristics key with their doubtful counters and their entry count. The
// locks, capacities, per-depth maps and identities stay. Returns the number of table entries `a` held.
// Takes both registers' locks for the exchange itself, but a search thread that has read one register and
// writes the other would still mix them: only call it while no search of either register runs. Analyses use
// TScopedTemporaryRegisterExchange, which keeps to that rule.
u32 SwapTemporaryRegisterContents(TAggregatedTemporaryChessboardRegister& a, TAggregatedTemporaryChessboardRegister& b);

// Puts `own` into the problem's temporary register for the life of the object and gives the problem its
// register back on every way out (Restore, or the destructor, also during stack unwinding). The analysis
// thread makes and ends it between its searches, never while one runs: every search call of the engine has
// joined its worker threads (launchers, scheduler workers) before it returns, so no thread of the problem
// is left to read one register and write the other. Throws a text when the problem has no register.
class TScopedTemporaryRegisterExchange {
public:
    TScopedTemporaryRegisterExchange(TProblemContext& problem, TAggregatedTemporaryChessboardRegister& own);
    ~TScopedTemporaryRegisterExchange();
    TScopedTemporaryRegisterExchange(const TScopedTemporaryRegisterExchange&) = delete;
    TScopedTemporaryRegisterExchange& operator=(const TScopedTemporaryRegisterExchange&) = delete;

    // Gives the problem its register back now; later calls and the destructor do nothing.
    void Restore();
    bool IsInForce() const { return m_InForce; }

private:
    TAggregatedTemporaryChessboardRegister* m_Problem;
    TAggregatedTemporaryChessboardRegister* m_Own;
    bool m_InForce = false;
};
