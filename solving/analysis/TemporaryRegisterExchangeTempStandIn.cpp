// Temporary: the scoped exchange by the register's own Swap. Replaced by the real exchange.
#include "solving/analysis/TemporaryRegisterExchange.h"

#include "problems/ProblemContext.h"
#include "registers/temporary/TemporaryRegister.h"

// Swaps the two registers' contents on construction and swaps them again in Restore, which returns
// each to its place; without a problem register the flag stays false and Restore never
// dereferences the null pointer.
TScopedTemporaryRegisterExchange::TScopedTemporaryRegisterExchange(TProblemContext& problem, TAggregatedTemporaryChessboardRegister& own)
    : m_Problem(problem.TemporaryRegister), m_Own(&own)
{
    if (m_Problem) {
        SwapTemporaryRegisterContents(*m_Problem, *m_Own);
        m_InForce = true;
    }
}
TScopedTemporaryRegisterExchange::~TScopedTemporaryRegisterExchange() { Restore(); }
void TScopedTemporaryRegisterExchange::Restore()
{
    if (!m_InForce) return;
    // Cleared before swapping, so the destructor after an explicit Restore does not exchange them
    // again.
    m_InForce = false;
    SwapTemporaryRegisterContents(*m_Problem, *m_Own);
}
u32 SwapTemporaryRegisterContents(TAggregatedTemporaryChessboardRegister& a, TAggregatedTemporaryChessboardRegister& b)
{
    // Taken before the swap, while a still holds its former entries.
    const u32 count = a.GetElementsCount();
    TProblemContext* owner = a.OwningProblem;
    TProblemContext* otherOwner = b.OwningProblem;
    a.Swap(b);
    // Owners stay with the register objects, whatever Swap does to them.
    a.OwningProblem = owner;
    b.OwningProblem = otherOwner;
    return count;
}
