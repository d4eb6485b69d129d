#include "solving/analysis/TemporaryRegisterExchange.h"

#include <set>
#include <string>
#include <utility>

#include "core/Chessboard.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/PositionType.h"
#include "temporaryregister/TemporaryRegister.h"

namespace {

// The squares of the probe board: the kings on f8 and h8, the figures of the type from a2 on.
constexpr int ProbeWhiteKingSquare = 61;
constexpr int ProbeBlackKingSquare = 63;
constexpr int ProbeFirstFigureSquare = 8;

// Whether the global register can give the data of the position type written with figure letters. Each
// letter goes through the letter-to-figure table; a letter it does not know leaves its square empty, so the
// type is probed with the figures it does name. The only refusal is a type longer than the probe board holds
// from a2 up to the kings' rank: its letters would be written past the board's 64 squares.
bool CanLoadPositionType(const std::string& type)
{
    if (ProbeFirstFigureSquare + type.size() > (size_t)ProbeWhiteKingSquare) return false;
    TChessboard board{};
    board.InitEmpty(false);
    board.Fields[ProbeWhiteKingSquare] = WKING;
    board.Fields[ProbeBlackKingSquare] = BKING;
    for (size_t i = 0; i < type.size(); ++i) board.Fields[ProbeFirstFigureSquare + i] = PosTypeLetterFigure(type[i]);
    board.RecomputeFromSquares(true);
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(board);
    if (!sub) return false;
    // The data stay loaded until the register frees buffers nobody holds; the reference goes back at once.
    ReleaseGlobalSubregister(sub);
    return true;
}

bool CanLoadEveryType(const std::set<std::string>& types)
{
    for (const std::string& type : types)
        if (!CanLoadPositionType(type)) return false;
    return true;
}

} // namespace

bool CheckRequiresClause(const TProblemContext& problem) { return CanLoadEveryType(problem.RequiredTexts); }

bool CheckAllSolutionsRequiresClause(const TProblemContext& problem)
{
    return CanLoadEveryType(problem.AllSolutionsRequiredTexts);
}

u32 SwapTemporaryRegisterContents(TAggregatedTemporaryChessboardRegister& a, TAggregatedTemporaryChessboardRegister& b)
{
    if (&a == &b) return a.TableCount.load();
    // Both registers' locks are held for the exchange: a register that a thread of a running solve changes
    // meanwhile would come out half of one and half of the other, its data corrupted. They are taken in the
    // register's own order, the two registers in address order, so that two exchanges of the same pair cannot
    // wait for each other.
    TAggregatedTemporaryChessboardRegister& first = &a < &b ? a : b;
    TAggregatedTemporaryChessboardRegister& second = &a < &b ? b : a;
    TCriticalSectionGuard firstSub(first.SubRegisterLock, true);
    TCriticalSectionGuard secondSub(second.SubRegisterLock, true);
    TExclusiveSpinLockGuard firstLock(first.Lock);
    TExclusiveSpinLockGuard secondLock(second.Lock);
    TExclusiveSpinLockGuard firstTable(first.TableLock);
    TExclusiveSpinLockGuard secondTable(second.TableLock);
    TRegisterAllStripesGuard firstStripes(first.Stripes);
    TRegisterAllStripesGuard secondStripes(second.Stripes);

    a.SubRegisters.swap(b.SubRegisters);
    a.RenewSubRegistersStamp();
    b.RenewSubRegistersStamp();
    a.DoubtfulCounters.swap(b.DoubtfulCounters);
    // A sub-register logs, cleans up and counts through its holder: it follows its entries.
    for (auto& entry : a.SubRegisters) entry.second->Owner = &a;
    for (auto& entry : b.SubRegisters) entry.second->Owner = &b;
    a.Table.Swap(b.Table);
    a.Stripes.SetBucketCount(a.Table.GetBucketCount());
    b.Stripes.SetBucketCount(b.Table.GetBucketCount());
    a.DoubtfulElementsIn.store(b.DoubtfulElementsIn.exchange(a.DoubtfulElementsIn.load()));
    const u32 former = a.TableCount.load();
    a.TableCount.store(b.TableCount.exchange(former));
    return former;
}

TScopedTemporaryRegisterExchange::TScopedTemporaryRegisterExchange(TProblemContext& problem,
                                                                   TAggregatedTemporaryChessboardRegister& own)
    : m_Problem(problem.TemporaryRegister), m_Own(&own)
{
    if (!m_Problem) throw std::string("The problem has no temporary register to exchange");
    SwapTemporaryRegisterContents(*m_Problem, *m_Own);
    m_InForce = true;
}

TScopedTemporaryRegisterExchange::~TScopedTemporaryRegisterExchange() { Restore(); }

void TScopedTemporaryRegisterExchange::Restore()
{
    if (!m_InForce) return;
    m_InForce = false;
    SwapTemporaryRegisterContents(*m_Problem, *m_Own);
}
