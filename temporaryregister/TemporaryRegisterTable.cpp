// Insertions into and probes of one temporary register's hash table (own table or sub-register).
#include <new>

#include "platform/TextUtils.h"
#include "platform/Options.h"
#include "core/Chessboard.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "temporaryregister/RegisterHooks.h"
#include "temporaryregister/TemporaryRegister.h"

namespace {

// The stored counts when a new mate count m meets a no-mate count k >= m: the mate wins.
u16 SettledNoMateCount(u16 m) { return m >= 2 ? (u16)(m - 2) : 0; }

std::string MakeContradictionText(const u8* position, u16 n, bool isMate, TRegisterCounts counts)
{
    return FormatPlacement(position) + "\n\nnMoves=" + std::to_string(n) + ", bThereIsMate=" + (isMate ? "1" : "0") +
           "\nMovesMate=" + std::to_string(counts.MovesMate) + ", MovesNoMate=" + std::to_string(counts.MovesNoMate);
}

// The own table's counts are proved facts, a sub-register's were found under heuristics (TemporaryRegister.h).
template <int N>
u8 ReadCounts(const TRegisterCounts& c, u16 n)
{
    if constexpr (N == 0) return AnswerFromRegisterCounts(c, n);
    else return AnswerFromHeuristicRegisterCounts(c, n);
}

} // namespace

template <int N>
TTemporaryChessboardRegister<N>::TTemporaryChessboardRegister()
{
    bTemporary = 1;
}

template <int N>
TAggregatedTemporaryChessboardRegister* TTemporaryChessboardRegister<N>::GetCleanupTarget()
{
    if (Owner) return Owner;
    if constexpr (N == 0) return dynamic_cast<TAggregatedTemporaryChessboardRegister*>(this);
    return nullptr;
}

template <int N>
void TTemporaryChessboardRegister<N>::WriteInfoLog(const char* message, i32 p)
{
    if (TAggregatedTemporaryChessboardRegister* target = GetCleanupTarget()) target->WriteInfoLog(message, p, 0);
}

template <int N>
bool TTemporaryChessboardRegister<N>::MakeRoomForEntry()
{
    const u32 capacity = Capacity.load();
    if (AtomicLoadU32(TableCount) < capacity) return true;
    if (capacity == 0) return false;
    // The clean-up's flag as the clean-up itself reads it: 1 asks only for the soft form, 0 for the hard
    // form, which every insertion asks for. The value is the one the node's store rule gives (0); that rule
    // calls it the soft form, in the opposite sense of the words, so the value, on which the two agree, is kept.
    if (TAggregatedTemporaryChessboardRegister* target = GetCleanupTarget()) EmptySomeDataWhenRegisterFull(*target, 0);
    return AtomicLoadU32(TableCount) < capacity;
}

template <int N>
bool TTemporaryChessboardRegister<N>::InsertEntry(u16 n, const TChessboard& board, bool isMate)
{
    // Quick mode is a setting of the problem; a board without one is treated as in safe mode: with no problem
    // there is no setting that allows the quick merge, which lowers a proved no-mate count (a stored result
    // changed without being searched).
    const TBoardSafeModeHook safeModeOf = BoardSafeModeHook.load(std::memory_order_relaxed);
    const bool safeMode = board.Problem == nullptr || safeModeOf == nullptr || safeModeOf(board);
    return InsertWithRule(n, board.Fields, isMate, TMergeRule::Search, safeMode);
}

template <int N>
bool TTemporaryChessboardRegister<N>::InsertEntryInMode(u16 n, const u8* position, bool isMate, bool safeMode)
{
    return InsertWithRule(n, position, isMate, TMergeRule::Search, safeMode);
}

template <int N>
bool TTemporaryChessboardRegister<N>::InsertLoadedEntry(u16 n, const u8* position, bool isMate)
{
    return InsertWithRule(n, position, isMate, TMergeRule::Loaded, false);
}

template <int N>
bool TTemporaryChessboardRegister<N>::InsertHeuristicEntry(u16 n, const u8* position, bool isMate)
{
    return InsertWithRule(n, position, isMate, TMergeRule::Heuristic, false);
}

template <int N>
bool TTemporaryChessboardRegister<N>::InsertWithRule(u16 n, const u8* position, bool isMate, TMergeRule rule,
                                                     bool safeMode)
{
    // Short results are dropped after a clean-up that found too few to remove. A count of 0 is entered like any
    // other: a new entry of two zero counts answers nothing, and a file never holds one.
    if (n < 4 && !bStoreShortEntries.load(std::memory_order_relaxed)) return false;
    const TChessboardRegisterItem item = TChessboardRegisterItem::FromFields(position);
    const u32 hash = ChessboardHash(position);
    std::string contradiction;
    bool added = false;
    {
        TRegisterStripeGuard guard(Stripes, hash);
        // A guard against a crash: a table whose bucket count was never set has no bucket array to index.
        if (!Table.HasBuckets()) return false;
        TRegisterCounts* counts;
        try {
            counts = Table.FindOrAdd(item, hash, added);
        } catch (const std::bad_alloc&) {
            // Only this insertion's own stripe is released, and nothing when the thread holds every stripe: the
            // whole table then belongs to a caller on this thread that still works in it. Opening the stripes
            // under it would let other threads insert and convert buckets while that caller reads and changes
            // them (a torn bucket, a crash). The clean-up below takes every stripe: this one must be free.
            guard.Release();
            WriteInfoLog("Exception caught in method TChessboardRegister::Insert", 0);
            if (TAggregatedTemporaryChessboardRegister* target = GetCleanupTarget())
                EmptySomeDataWhenRegisterFull(*target, 0);
            return false;
        }
        u16& m = counts->MovesMate;
        u16& k = counts->MovesNoMate;
        if (rule == TMergeRule::Heuristic || added) {
            if (isMate && n > m) m = n;
            if (!isMate && n > k) k = n;
        } else {
            if (isMate && (m == 0 || n < m)) m = n;
            if (!isMate && n > k) k = n;
            if (m > 0 && m <= k) {
                if (rule == TMergeRule::Loaded || !safeMode) k = SettledNoMateCount(m);
                else if (EngineSettings.CheckTempRegCoherency) contradiction = MakeContradictionText(position, n, isMate, *counts);
            }
        }
        if (added) {
            TableCount.fetch_add(1);
            // Counted under the table lock, so that a removal can never subtract an entry not yet counted.
            if (Owner) Owner->DoubtfulElementsIn.fetch_add(1);
        }
    }
    // Shown after the stripe is released. Shown while it is held, the box could hang the program: the window's
    // own short searches (the threat shown after a move) insert here on the GUI thread, whose box runs the
    // window's message loop with the lock held. A solve started from that loop clears the register first and
    // waits for this lock while it holds `Lock` (and its threads wait for it without looking at a stop), and the
    // window's next look-up waits for `Lock`: the loop stops, and the box can no longer be closed.
    if (!contradiction.empty()) ShowRegisterMessage(AnsiToWide(contradiction), L"Error");
    return added;
}

template <int N>
bool TTemporaryChessboardRegister<N>::Probe(const u8* position, u32 hash, TRegisterCounts& counts) const
{
    TRegisterStripeGuard guard(Stripes, hash);
    return Table.HasBuckets() && Table.Find(position, hash, counts);
}

template <int N>
u8 TTemporaryChessboardRegister<N>::FindMovesMate(u16 n, const u8* position, u32 hash) const
{
    TRegisterCounts c;
    if (!Probe(position, hash, c)) return ProbeNoAnswer;
    return ReadCounts<N>(c, n);
}

template <int N>
u8 TTemporaryChessboardRegister<N>::FindInDepthRange(u16 n, u16 bound, const u8* position, u32 hash) const
{
    TRegisterCounts c;
    if (!Probe(position, hash, c)) return ProbeNoAnswer;
    const u8 answer = ReadCounts<N>(c, n);
    // A contradictory entry of the own table answers nothing here either (a sub-register's always answers).
    if (answer != ProbeNoAnswer || AreRegisterCountsContradictory(c)) return answer;
    if (c.MovesMate > n && n >= bound) return 2;
    return ProbeNoAnswer;
}

template <int N>
u8 TTemporaryChessboardRegister<N>::FindNoMate(u16 n, const u8* position, u32 hash) const
{
    TRegisterCounts c;
    if (!Probe(position, hash, c)) return ProbeNoAnswer;
    return ReadCounts<N>(c, n) == 0 ? 0 : ProbeNoAnswer;
}

template <int N>
u8 TTemporaryChessboardRegister<N>::FindInDepthRangeVariant(u16 n, u16 bound, const u8* position, u32 hash) const
{
    TRegisterCounts c;
    if (!Probe(position, hash, c)) return ProbeNoAnswer;
    return (c.MovesMate > 0 && bound <= c.MovesMate && (c.MovesNoMate == 0 || n > c.MovesNoMate)) ? 1 : 0;
}

template <int N>
u64 TTemporaryChessboardRegister<N>::Clear(bool keepArray, std::atomic<u32>* counter, bool noRepaint)
{
    TExclusiveSpinLockGuard guard(TableLock);
    TRegisterAllStripesGuard stripes(Stripes);
    const u64 removed = Table.Clear(keepArray, &TableCount, counter, noRepaint);
    Stripes.SetBucketCount(Table.GetBucketCount());
    TChessboardRegister<bool>::Clear();
    TableCount.store(0);
    return removed;
}

template class TTemporaryChessboardRegister<0>;
template class TTemporaryChessboardRegister<1>;
