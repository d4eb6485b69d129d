// The register hash table, the position hash and order, the spin lock, and the insertions and probes of
// one temporary register's table.
#include <atomic>
#include <thread>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "platform/Options.h"
#include "temporaryregister/RegisterHooks.h"
#include "temporaryregister/RegisterLocks.h"
#include "tests/registers/RegisterTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

TEST(ChessboardHash, EmptyBoardAndLoneKing)
{
    TPosition p{};
    EXPECT_EQ(ChessboardHash(p.data()), 0u);
    p[63] = WKING;
    EXPECT_EQ(ChessboardHash(p.data()), 0x41u * 4096u);
    TPosition full;
    full.fill(255);
    EXPECT_EQ(ChessboardHash(full.data()), 255u * 89440u);
}

// The look-ups' vector sum against the plain sum over the squares, on random bytes and on every square alone at
// the largest byte.
TEST(ChessboardHash, VectorSumEqualsTheSumBySquares)
{
    std::mt19937 random(12345);
    TPosition p{};
    for (int round = 0; round < 20000; ++round) {
        for (u8& byte : p) byte = (u8)(round % 3 == 0 ? random() : (random() % 4 == 0 ? random() & 0xDF : 0));
        ASSERT_EQ(ChessboardHash(p.data()), ChessboardHashBySquares(p.data())) << "round " << round;
    }
    for (int sq = 0; sq < 64; ++sq) {
        TPosition one{};
        one[sq] = 255;
        ASSERT_EQ(ChessboardHash(one.data()), 255u * (u32)((sq + 1) * (sq + 1))) << "square " << sq;
        ASSERT_TRUE(IsSamePosition(one.data(), one.data()));
        TPosition other = one;
        other[sq] = 254;
        ASSERT_FALSE(IsSamePosition(one.data(), other.data())) << "square " << sq;
    }
}

TEST(PositionOrder, FirstDifferingWordComparedSigned)
{
    TChessboardRegisterItem a{}, b{};
    a.Fields[7] = 0x80;  // highest byte of word 0: negative
    b.Fields[0] = 0x01;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    TChessboardRegisterItem c{}, d{};
    c.Fields[8] = 2;  // word 1 decides only when word 0 is equal
    d.Fields[8] = 1;
    d.Fields[0] = 1;
    EXPECT_TRUE(c < d);
    EXPECT_FALSE(c < c);
}

TEST(RecursiveRWSpinLock, OwnerReentersExclusiveAndShared)
{
    TRecursiveRWSpinLock lock;
    {
        TExclusiveSpinLockGuard first(lock);
        TExclusiveSpinLockGuard second(lock);
        EXPECT_EQ(lock.Recursion, 1u);
        TSharedSpinLockGuard shared(lock);
        EXPECT_EQ(lock.Readers.load(), 1);
        shared.Release();
        second.Release();
        EXPECT_EQ(lock.Locked.load(), 1u);
        EXPECT_TRUE(lock.IsHeldExclusivelyByCaller());
    }
    EXPECT_EQ(lock.Locked.load(), 0u);
    EXPECT_EQ(lock.OwnerThread.load(), 0u);
    EXPECT_EQ(lock.Readers.load(), 0);
}

TEST(RecursiveRWSpinLock, WriterWaitsForReaderAndExcludesOthers)
{
    TRecursiveRWSpinLock lock;
    std::atomic<int> stage{0};
    auto shared = std::make_unique<TSharedSpinLockGuard>(lock);
    std::thread writer([&] {
        TExclusiveSpinLockGuard guard(lock);
        stage.store(2);
    });
    while (lock.Locked.load() == 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(stage.load(), 0) << "the writer entered while a reader held the lock";
    shared.reset();
    writer.join();
    EXPECT_EQ(stage.load(), 2);
}

// A reader that comes while a writer waits for the readers already in gives way to the writer: it must not
// slip in on its quick way past the taken lock.
TEST(RecursiveRWSpinLock, NewReaderGivesWayToWaitingWriter)
{
    TRecursiveRWSpinLock lock;
    std::atomic<int> order{0};
    std::atomic<int> writerDone{0}, readerIn{0};
    auto shared = std::make_unique<TSharedSpinLockGuard>(lock);
    std::thread writer([&] {
        TExclusiveSpinLockGuard guard(lock);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        writerDone.store(++order);
    });
    while (lock.WritersWaiting.load() == 0) std::this_thread::yield();
    std::thread reader([&] {
        TSharedSpinLockGuard guard(lock);
        readerIn.store(++order);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(readerIn.load(), 0) << "a reader entered while a writer waited for the lock";
    shared.reset();
    writer.join();
    reader.join();
    EXPECT_EQ(writerDone.load(), 1);
    EXPECT_EQ(readerIn.load(), 2);
    EXPECT_EQ(lock.Readers.load(), 0);
    EXPECT_EQ(lock.Locked.load(), 0u);
}

// A lock whose shared holders count themselves per thread slot (the temporary register's Lock): a writer
// waits for the readers of every slot, and the count of each slot goes back to 0.
TEST(RecursiveRWSpinLock, WriterWaitsForTheReadersOfEverySlot)
{
    TRecursiveRWSpinLock lock;
    lock.CountReadersPerThread();
    constexpr int ReaderCount = 6;
    std::atomic<int> readersIn{0}, release{0}, writerIn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < ReaderCount; ++i)
        readers.emplace_back([&] {
            TSharedSpinLockGuard guard(lock);
            readersIn.fetch_add(1);
            while (release.load() == 0) std::this_thread::yield();
        });
    while (readersIn.load() < ReaderCount) std::this_thread::yield();
    std::thread writer([&] {
        TExclusiveSpinLockGuard guard(lock);
        writerIn.store(1);
    });
    while (lock.Locked.load() == 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(writerIn.load(), 0) << "the writer entered while readers held the lock";
    release.store(1);
    for (std::thread& t : readers) t.join();
    writer.join();
    EXPECT_EQ(writerIn.load(), 1);
    EXPECT_FALSE(lock.HasReaders());
    {
        // The owner of the exclusive lock still takes it shared without waiting for itself.
        TExclusiveSpinLockGuard exclusive(lock);
        TSharedSpinLockGuard shared(lock);
        EXPECT_TRUE(lock.HasReaders());
    }
    EXPECT_FALSE(lock.HasReaders());
    EXPECT_EQ(lock.Locked.load(), 0u);
}

// Readers on two threads count themselves in two slots of their own, never in one count that both write:
// the shared count stays 0 while they hold the lock, and each one's slot holds it alone.
TEST(RecursiveRWSpinLock, ReadersOfTwoThreadsCountInSlotsOfTheirOwn)
{
    TRecursiveRWSpinLock lock;
    lock.CountReadersPerThread();
    std::atomic<int> readersIn{0}, release{0};
    std::atomic<std::atomic<i32>*> slots[2] = {nullptr, nullptr};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back([&, i] {
            TSharedSpinLockGuard guard(lock);
            slots[i].store(&lock.ReaderCount());
            readersIn.fetch_add(1);
            while (release.load() == 0) std::this_thread::yield();
        });
    while (readersIn.load() < 2) std::this_thread::yield();
    EXPECT_EQ(lock.Readers.load(), 0);
    EXPECT_NE(slots[0].load(), slots[1].load());
    EXPECT_EQ(slots[0].load()->load(), 1);
    EXPECT_EQ(slots[1].load()->load(), 1);
    release.store(1);
    for (std::thread& t : readers) t.join();
    EXPECT_FALSE(lock.HasReaders());
}

// Two positions whose buckets lie in different stripes of a table of 16,384 buckets, and a third in the
// stripe of the first.
struct TStripePositions {
    TPosition First, Other, SameStripe;
};
TStripePositions FindStripePositions()
{
    const u32 mask = TRegisterStripeLocks::Count - 1;
    TStripePositions found{MakePosition(0), {}, {}};
    const u32 stripe = ChessboardHash(found.First.data()) & mask;
    bool other = false, same = false;
    for (u32 i = 1; !(other && same); ++i) {
        const TPosition p = MakePosition(i);
        const u32 h = ChessboardHash(p.data()) & (SmallRegisterBucketCount - 1);
        const u32 h0 = ChessboardHash(found.First.data()) & (SmallRegisterBucketCount - 1);
        if (!other && (h & mask) != stripe) found.Other = p, other = true;
        if (!same && (h & mask) == stripe && h != h0) found.SameStripe = p, same = true;
    }
    return found;
}

// Look-ups and insertions hold only the stripe of their bucket: while one insertion holds its stripe (here
// held by hand, as a slow insertion would), a look-up and an insertion in another stripe go on at once, one
// in the same stripe waits, and so does an operation on the whole table. With one lock for the whole table,
// which every insertion held exclusively, no search thread looked up while any other inserted.
TEST(TemporaryRegisterStripes, OnlyTheSameStripeWaitsForAnInsertion)
{
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg);
    const TStripePositions p = FindStripePositions();
    reg.InsertEntryInMode(7, p.Other.data(), true, false);
    reg.InsertEntryInMode(7, p.SameStripe.data(), true, false);

    auto held = std::make_unique<TRegisterStripeGuard>(reg.Stripes, ChessboardHash(p.First.data()));
    std::atomic<int> otherDone{0}, sameDone{0}, clearDone{0};
    std::thread other([&] {
        EXPECT_EQ(reg.Find(7, p.Other.data(), 0, 0), TR_MATE);
        reg.InsertEntryInMode(9, p.Other.data(), false, false);
        otherDone.store(1);
    });
    // Waited for with a generous limit while the first stripe stays held: a table back on one lock for all
    // its buckets would keep the other stripe's look-up and insertion out until the stripe is let go, and
    // the test fails here instead of hanging.
    for (int waited = 0; otherDone.load() == 0 && waited < 10000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(otherDone.load(), 1) << "a look-up and an insertion in another stripe waited for the held stripe";
    if (otherDone.load() == 0) held.reset();
    other.join();
    if (!held) held = std::make_unique<TRegisterStripeGuard>(reg.Stripes, ChessboardHash(p.First.data()));
    std::thread same([&] {
        EXPECT_EQ(reg.Find(7, p.SameStripe.data(), 0, 0), TR_MATE);
        sameDone.store(1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(sameDone.load(), 0) << "a look-up entered a stripe an insertion held";
    held.reset();
    same.join();
    EXPECT_EQ(sameDone.load(), 1);

    held = std::make_unique<TRegisterStripeGuard>(reg.Stripes, ChessboardHash(p.First.data()));
    std::thread clear([&] {
        reg.Clear(1, true);
        clearDone.store(1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(clearDone.load(), 0) << "a clear ran while an insertion held a stripe";
    held.reset();
    clear.join();
    EXPECT_EQ(reg.TableCount.load(), 0u);
    EXPECT_FALSE(reg.Stripes.IsAnyHeld());
}

// A table of fewer buckets than stripes keeps every bucket in stripe 0, so that two threads never work in
// one bucket under two stripes; the mask follows each rebuild, and the thread that holds every stripe (a
// clear that repaints the window) may still look up in the table.
TEST(TemporaryRegisterStripes, SmallTablesUseOneStripeAndTheWholeTableOwnerLooksUp)
{
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg, 64);
    EXPECT_EQ(reg.Stripes.Mask(), 0u);
    reg.SetBucketCount(SmallRegisterBucketCount, false);
    EXPECT_EQ(reg.Stripes.Mask(), TRegisterStripeLocks::Count - 1);
    const TPosition p = MakePosition(5);
    reg.InsertEntryInMode(5, p.data(), true, false);
    {
        TRegisterAllStripesGuard all(reg.Stripes);
        EXPECT_TRUE(reg.Stripes.IsHeldWhollyByCaller());
        EXPECT_EQ(reg.Find(5, p.data(), 0, 0), TR_MATE);
        reg.InsertEntryInMode(3, p.data(), false, false);
    }
    EXPECT_FALSE(reg.Stripes.IsAnyHeld());
    reg.SetBucketCount(16, false);
    EXPECT_EQ(reg.Stripes.Mask(), 0u);
}

TEST(RegisterCombinedMap, NinthPositionTurnsVectorIntoMap)
{
    TRegisterCombinedMap table;
    table.SetBucketCount(1, false);
    std::vector<TChessboardRegisterItem> items;
    for (u32 i = 0; i < 9; ++i) {
        items.push_back(TChessboardRegisterItem::FromFields(MakePosition(i).data()));
        bool added = false;
        TRegisterCounts* counts = table.FindOrAdd(items.back(), 0, added);
        ASSERT_TRUE(added);
        counts->MovesMate = (u16)(i + 1);
        EXPECT_EQ(table.GetBucketKind(0), i < 8 ? 1 : 2);
    }
    for (u32 i = 0; i < 9; ++i) {
        TRegisterCounts counts;
        ASSERT_TRUE(table.Find(items[i], 0, counts));
        EXPECT_EQ(counts.MovesMate, i + 1);
    }
    // Removing from a map bucket keeps it a map, also when it becomes empty.
    EXPECT_EQ(table.RemoveUpToNMovers(100, 100), 9u);
    EXPECT_EQ(table.GetBucketKind(0), 2);
}

// Clearing passes over the blocks of buckets that never got an entry: the entries of the first and the last
// bucket of blocks far apart are all dropped, the table fills again afterwards, and a swapped table takes its
// marks along.
TEST(RegisterCombinedMap, ClearDropsEntriesOfEveryBlockAndTheTableFillsAgain)
{
    constexpr u32 buckets = 1u << 19;
    const u32 hashes[] = {0, 1, 511, 512, 1023, 70000, 262143, 262144, buckets - 512, buckets - 1};
    const auto fill = [&](TRegisterCombinedMap& table, u32 offset) {
        for (u32 i = 0; i < std::size(hashes); ++i) {
            const TPosition p = MakePosition(i + offset);
            bool added = false;
            table.FindOrAdd(TChessboardRegisterItem::FromFields(p.data()), hashes[i], added)->MovesMate = 3;
            ASSERT_TRUE(added);
        }
    };
    const auto found = [&](const TRegisterCombinedMap& table, u32 offset) {
        u32 n = 0;
        for (u32 i = 0; i < std::size(hashes); ++i) {
            const TPosition p = MakePosition(i + offset);
            TRegisterCounts counts;
            n += table.Find(p.data(), hashes[i], counts) ? 1 : 0;
        }
        return n;
    };
    TRegisterCombinedMap table;
    table.SetBucketCount(buckets, false);
    fill(table, 0);
    EXPECT_EQ(found(table, 0), std::size(hashes));
    EXPECT_EQ(table.Clear(true, nullptr, nullptr, true), std::size(hashes));
    EXPECT_EQ(found(table, 0), 0u);
    for (u32 hash : hashes) EXPECT_EQ(table.GetBucketKind(hash), 0);
    fill(table, 0);
    EXPECT_EQ(table.Clear(true, nullptr, nullptr, true), std::size(hashes));
    fill(table, 0);
    TRegisterCombinedMap other;
    other.SetBucketCount(buckets, false);
    fill(other, 100);
    table.Swap(other);
    EXPECT_EQ(found(table, 100), std::size(hashes));
    EXPECT_EQ(table.SetBucketCount(buckets, false), std::size(hashes));
    EXPECT_EQ(other.Clear(false, nullptr, nullptr, true), std::size(hashes));
}

TEST(RegisterCombinedMap, RemoveUpToNMoversLimits)
{
    struct TCase {
        u16 mate, noMate;
        bool removed;
    };
    const TCase cases[] = {{3, 0, true}, {1, 3, true}, {5, 3, false}, {0, 5, false}, {2, 2, true}};
    for (u32 buckets : {1u, 1024u}) {  // one vector bucket (side by side) and spread buckets
        TRegisterCombinedMap table;
        table.SetBucketCount(buckets, false);
        for (u32 i = 0; i < std::size(cases); ++i) {
            const TPosition p = MakePosition(i);
            bool added;
            *table.FindOrAdd(TChessboardRegisterItem::FromFields(p.data()), ChessboardHash(p.data()), added) =
                TRegisterCounts{cases[i].mate, cases[i].noMate};
        }
        EXPECT_EQ(table.RemoveUpToNMovers(3, 3), 3u);
        for (u32 i = 0; i < std::size(cases); ++i) {
            const TPosition p = MakePosition(i);
            TRegisterCounts counts;
            EXPECT_EQ(table.Find(TChessboardRegisterItem::FromFields(p.data()), ChessboardHash(p.data()), counts),
                      !cases[i].removed)
                << "case " << i << " with " << buckets << " buckets";
        }
    }
}

TEST(RegisterCombinedMap, ClearWithoutWindowNeverRepaints)
{
    static std::atomic<int> repaints{0};
    RegisterRepaintHook.store(nullptr);
    TRegisterCombinedMap table;
    table.SetBucketCount(4096, false);
    for (u32 i = 0; i < 5000; ++i) {
        const TPosition p = MakePosition(i);
        bool added;
        table.FindOrAdd(TChessboardRegisterItem::FromFields(p.data()), ChessboardHash(p.data()), added)->MovesMate = 5;
    }
    std::atomic<u32> counter{5000};
    EXPECT_EQ(table.Clear(true, &counter, nullptr, false), 5000u);
    EXPECT_EQ(counter.load(), 5000u) << "counters are only lowered at repaints";
    RegisterRepaintHook.store([] { ++repaints; });
    table.Clear(false, &counter, nullptr, true);
    RegisterRepaintHook.store(nullptr);
    EXPECT_EQ(repaints.load(), 0);
    EXPECT_FALSE(table.HasBuckets());
}

// The clearing loops repaint, and lower the counters they were given, only while the main window exists: a
// repaint hook installed without a main window (before it is created, after it is closed) does not count.
TEST(RegisterCombinedMap, RepaintsNeedTheMainWindow)
{
    static bool windowExists = false;
    const struct {
        TRegisterRepaintHook Repaint;
        TRegisterMainWindowHook Window;
        bool Exists;
        bool Available;
    } cases[] = {
        {nullptr, nullptr, false, false},
        {nullptr, [] { return windowExists; }, true, false},
        {[] {}, nullptr, false, false},
        {[] {}, [] { return windowExists; }, false, false},
        {[] {}, [] { return windowExists; }, true, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        RegisterRepaintHook.store(cases[i].Repaint);
        RegisterMainWindowHook.store(cases[i].Window);
        windowExists = cases[i].Exists;
        EXPECT_EQ(IsRegisterRepaintAvailable(), cases[i].Available) << "case " << i;
    }
    RegisterRepaintHook.store(nullptr);
    RegisterMainWindowHook.store(nullptr);
}

class TemporaryTableTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareRegister(Reg); }

    TRegisterCounts CountsOf(const TPosition& p)
    {
        TRegisterCounts counts;
        EXPECT_TRUE(Reg.Table.Find(TChessboardRegisterItem::FromFields(p.data()), ChessboardHash(p.data()), counts));
        return counts;
    }
    u8 MovesMate(u16 n, const TPosition& p) { return Reg.FindMovesMate(n, p.data(), ChessboardHash(p.data())); }

    TAggregatedTemporaryChessboardRegister Reg;
    TPosition P = MakePosition(42);
};

TEST_F(TemporaryTableTest, MergeKeepsSmallestMateAndLargestNoMate)
{
    Reg.InsertEntryInMode(9, P.data(), true, true);
    Reg.InsertEntryInMode(5, P.data(), true, true);
    Reg.InsertEntryInMode(7, P.data(), true, true);
    EXPECT_EQ(CountsOf(P).MovesMate, 5);
    const TPosition q = MakePosition(43);
    Reg.InsertEntryInMode(5, q.data(), false, true);
    Reg.InsertEntryInMode(3, q.data(), false, true);
    EXPECT_EQ(CountsOf(q).MovesNoMate, 5);
    EXPECT_EQ(Reg.TableCount.load(), 2u);
}

TEST_F(TemporaryTableTest, QuickModeLetsTheMateCountWin)
{
    Reg.InsertEntryInMode(9, P.data(), false, false);
    Reg.InsertEntryInMode(7, P.data(), true, false);
    EXPECT_EQ(CountsOf(P).MovesMate, 7);
    EXPECT_EQ(CountsOf(P).MovesNoMate, 5);
    for (u16 n = 1; n <= 11; ++n) EXPECT_EQ(MovesMate(n, P), n <= 5 ? 0 : n == 6 ? ProbeNoAnswer : 1) << n;

    const TPosition q = MakePosition(44);
    Reg.InsertEntryInMode(1, q.data(), false, false);
    Reg.InsertEntryInMode(1, q.data(), true, false);
    EXPECT_EQ(CountsOf(q).MovesNoMate, 0);
}

// The contradiction is shown with the table lock released, so that other search threads are not held up.
TEST_F(TemporaryTableTest, SafeModeShowsContradictionWithoutHoldingTheLock)
{
    static std::wstring shownText;
    static bool tableWasLocked = true;
    static TAggregatedTemporaryChessboardRegister* registerShown = nullptr;
    registerShown = &Reg;
    const TGlobalGuard hook(RegisterMessageHook, [](const std::wstring& text, const std::wstring& caption, TRegisterMessageIcon, bool) {
        shownText = text;
        EXPECT_EQ(caption, L"Error");
        tableWasLocked = registerShown->TableLock.Locked.load() != 0 || registerShown->Stripes.IsAnyHeld();
        // Another thread can look up and insert while the message is up.
        std::thread other([] {
            const TPosition other = MakePosition(7);
            registerShown->InsertEntryInMode(5, other.data(), true, true);
        });
        other.join();
    });
    {
        const TGlobalGuard check(EngineSettings.CheckTempRegCoherency, true);
        Reg.InsertEntryInMode(9, P.data(), false, true);
        TChessboard board = MakeBoard(P);
        Reg.InsertEntry(7, board, true);  // a board without a problem counts as safe mode
    }

    EXPECT_FALSE(tableWasLocked);
    EXPECT_NE(shownText.find(L"\n\nnMoves=7, bThereIsMate=1\nMovesMate=7, MovesNoMate=9"), std::wstring::npos) << shownText.c_str();
    EXPECT_EQ(CountsOf(P).MovesMate, 7);
    EXPECT_EQ(CountsOf(P).MovesNoMate, 9);
    EXPECT_EQ(MovesMate(7, P), ProbeNoAnswer) << "a contradictory entry answers neither way";
    EXPECT_EQ(Reg.TableCount.load(), 2u);
}

TEST(RegisterCounts, OneReadingForEveryReader)
{
    struct Case {
        const char* name;
        u16 mate, noMate, n;
        u8 expected;
    };
    const Case cases[] = {
        {"empty entry", 0, 0, 5, ProbeNoAnswer},
        {"mate within the depth", 5, 0, 7, 1},
        {"mate exactly at the depth", 7, 0, 7, 1},
        {"mate only beyond the depth", 9, 0, 7, ProbeNoAnswer},
        {"no mate within at least the depth", 0, 9, 7, 0},
        {"no mate known only for fewer plies", 0, 5, 7, ProbeNoAnswer},
        {"both, consistent: no mate in 5, mate in 9, asked 7", 9, 5, 7, ProbeNoAnswer},
        {"both, consistent, asked 9", 9, 5, 9, 1},
        {"both, consistent, asked 3", 9, 5, 3, 0},
        {"contradictory: mate in 7, no mate within 9", 7, 9, 7, ProbeNoAnswer},
        {"contradictory, asked deeper", 7, 9, 11, ProbeNoAnswer},
        {"contradictory, equal counts", 7, 7, 7, ProbeNoAnswer},
    };
    for (const Case& c : cases) {
        TRegisterCounts counts;
        counts.MovesMate = c.mate;
        counts.MovesNoMate = c.noMate;
        EXPECT_EQ(AnswerFromRegisterCounts(counts, c.n), c.expected) << c.name;
    }
}

TEST_F(TemporaryTableTest, SafeModeWithCheckOffKeepsBothSilently)
{
    static int shown = 0;
    {
        const TGlobalGuard hook(RegisterMessageHook, [](const std::wstring&, const std::wstring&, TRegisterMessageIcon, bool) { ++shown; });
        const TGlobalGuard check(EngineSettings.CheckTempRegCoherency, false);
        Reg.InsertEntryInMode(9, P.data(), false, true);
        Reg.InsertEntryInMode(7, P.data(), true, true);
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(CountsOf(P).MovesNoMate, 9);
}

TEST_F(TemporaryTableTest, LoadedAndHeuristicMergeRules)
{
    Reg.InsertEntryInMode(9, P.data(), false, true);
    Reg.InsertLoadedEntry(7, P.data(), true);  // always settled, whatever the mode
    EXPECT_EQ(CountsOf(P).MovesNoMate, 5);

    TAggregatedTemporaryChessboardRegister::TSubRegister sub;
    sub.Table.SetBucketCount(64, false);
    sub.InsertHeuristicEntry(5, P.data(), true);
    sub.InsertHeuristicEntry(9, P.data(), true);
    sub.InsertHeuristicEntry(3, P.data(), true);
    TRegisterCounts counts;
    ASSERT_TRUE(sub.Table.Find(TChessboardRegisterItem::FromFields(P.data()), ChessboardHash(P.data()), counts));
    EXPECT_EQ(counts.MovesMate, 9);
}

// A count of 0 is entered as any other: a new position gets an entry of two zero counts (which answers nothing),
// and a mate count of 0 is the smallest mate count.
TEST_F(TemporaryTableTest, CountZeroIsEntered)
{
    enum class TKind { Search, Loaded, Heuristic };
    const struct {
        const char* Name;
        TKind Kind;
        u16 StoredMate, StoredNoMate;  // 0, 0: no entry before
        bool IsMate;
        u16 Mate, NoMate;
    } cases[] = {
        {"new position, mate", TKind::Search, 0, 0, true, 0, 0},
        {"new position, no mate", TKind::Search, 0, 0, false, 0, 0},
        {"mate count 5 meets mate 0", TKind::Search, 5, 0, true, 0, 0},
        {"no-mate count 5 meets no mate 0", TKind::Search, 0, 5, false, 0, 5},
        {"loaded: mate count 5 meets mate 0", TKind::Loaded, 5, 0, true, 0, 0},
        {"heuristic: mate count 5 meets mate 0", TKind::Heuristic, 5, 0, true, 5, 0},
    };
    u32 i = 100;
    for (const auto& c : cases) {
        TAggregatedTemporaryChessboardRegister::TSubRegister sub;
        sub.SetMemoryBudget(64ull << 20);
        sub.Table.SetBucketCount(64, false);
        const TPosition p = MakePosition(i++);
        auto insert = [&](u16 n, bool isMate) {
            if (c.Kind == TKind::Search) sub.InsertEntryInMode(n, p.data(), isMate, true);
            else if (c.Kind == TKind::Loaded) sub.InsertLoadedEntry(n, p.data(), isMate);
            else sub.InsertHeuristicEntry(n, p.data(), isMate);
        };
        if (c.StoredMate) insert(c.StoredMate, true);
        if (c.StoredNoMate) insert(c.StoredNoMate, false);
        insert(0, c.IsMate);
        TRegisterCounts counts;
        ASSERT_TRUE(sub.Table.Find(TChessboardRegisterItem::FromFields(p.data()), ChessboardHash(p.data()), counts)) << c.Name;
        EXPECT_EQ(counts.MovesMate, c.Mate) << c.Name;
        EXPECT_EQ(counts.MovesNoMate, c.NoMate) << c.Name;
        EXPECT_EQ(sub.TableCount.load(), 1u) << c.Name;
    }
}

TEST_F(TemporaryTableTest, ProbesInDepthRange)
{
    Reg.InsertEntryInMode(9, P.data(), true, true);
    const u32 h = ChessboardHash(P.data());
    EXPECT_EQ(Reg.FindInDepthRange(5, 3, P.data(), h), 2);
    EXPECT_EQ(Reg.FindInDepthRange(5, 7, P.data(), h), ProbeNoAnswer);
    EXPECT_EQ(Reg.FindInDepthRange(9, 7, P.data(), h), 1);
    EXPECT_EQ(Reg.FindNoMate(9, P.data(), h), ProbeNoAnswer);
    EXPECT_EQ(Reg.FindInDepthRangeVariant(5, 9, P.data(), h), 1);
    EXPECT_EQ(Reg.FindInDepthRangeVariant(5, 11, P.data(), h), 0);
    const TPosition absent = MakePosition(1000);
    EXPECT_EQ(Reg.FindInDepthRangeVariant(5, 3, absent.data(), ChessboardHash(absent.data())), ProbeNoAnswer);
}

// The three probes on one entry, in the own table and in a sub-register. The own table's counts are proved
// facts, so counts that contradict each other (a mate in m plies, no mate within k >= m) answer nothing
// there: either answer could be the wrong one. A sub-register keeps the larger of both counts, so a first
// count at or below the second is its usual state: the no-mate column is tested first and answers.
TEST_F(TemporaryTableTest, ProbesOfOwnTableAndSubRegister)
{
    struct TAnswers {
        u8 MovesMate, InDepthRange, NoMate;
    };
    struct TCase {
        const char* Name;
        u16 Mate, NoMate, N, Bound;
        TAnswers Own, Sub;
    };
    constexpr u8 X = ProbeNoAnswer;
    const TCase cases[] = {
        {"mate in 9 only, asked 5 from 3: a longer mate", 9, 0, 5, 3, {X, 2, X}, {X, 2, X}},
        {"mate in 9 only, asked 5 from 7: below the bound", 9, 0, 5, 7, {X, X, X}, {X, X, X}},
        {"mate in 9 only, asked 9", 9, 0, 9, 7, {1, 1, X}, {1, 1, X}},
        {"no mate within 9 only, asked 7", 0, 9, 7, 3, {0, 0, 0}, {0, 0, 0}},
        {"no mate within 5 only, asked 7", 0, 5, 7, 3, {X, X, X}, {X, X, X}},
        {"no mate within 5, mate in 9, asked 3", 9, 5, 3, 3, {0, 0, 0}, {0, 0, 0}},
        {"no mate within 5, mate in 9, asked 7", 9, 5, 7, 3, {X, 2, X}, {X, 2, X}},
        {"no mate within 5, mate in 9, asked 9", 9, 5, 9, 3, {1, 1, X}, {1, 1, X}},
        {"no mate within 9, mate in 7, asked 7", 7, 9, 7, 3, {X, X, X}, {0, 0, 0}},
        {"no mate within 9, mate in 7, asked 5", 7, 9, 5, 3, {X, X, X}, {0, 0, 0}},
        {"no mate within 9, mate in 7, asked 9", 7, 9, 9, 3, {X, X, X}, {0, 0, 0}},
        {"no mate within 9, mate in 7, asked 11", 7, 9, 11, 3, {X, X, X}, {1, 1, X}},
        {"no mate within 7, mate in 7, asked 7", 7, 7, 7, 3, {X, X, X}, {0, 0, 0}},
    };
    const TGlobalGuard check(EngineSettings.CheckTempRegCoherency, false);
    TAggregatedTemporaryChessboardRegister::TSubRegister sub;
    sub.Table.SetBucketCount(64, false);
    u32 index = 100;
    for (const TCase& c : cases) {
        const TPosition p = MakePosition(index++);
        const u32 h = ChessboardHash(p.data());
        // Safe mode keeps both counts of the own table as they came.
        if (c.NoMate) Reg.InsertEntryInMode(c.NoMate, p.data(), false, true);
        if (c.Mate) Reg.InsertEntryInMode(c.Mate, p.data(), true, true);
        if (c.Mate) sub.InsertHeuristicEntry(c.Mate, p.data(), true);
        if (c.NoMate) sub.InsertHeuristicEntry(c.NoMate, p.data(), false);
        const TAnswers own{Reg.FindMovesMate(c.N, p.data(), h), Reg.FindInDepthRange(c.N, c.Bound, p.data(), h),
                           Reg.FindNoMate(c.N, p.data(), h)};
        const TAnswers heuristic{sub.FindMovesMate(c.N, p.data(), h), sub.FindInDepthRange(c.N, c.Bound, p.data(), h),
                                 sub.FindNoMate(c.N, p.data(), h)};
        EXPECT_EQ(CountsOf(p).MovesMate, c.Mate) << c.Name;
        EXPECT_EQ(CountsOf(p).MovesNoMate, c.NoMate) << c.Name;
        EXPECT_EQ(own.MovesMate, c.Own.MovesMate) << "own table, FindMovesMate: " << c.Name;
        EXPECT_EQ(own.InDepthRange, c.Own.InDepthRange) << "own table, FindInDepthRange: " << c.Name;
        EXPECT_EQ(own.NoMate, c.Own.NoMate) << "own table, FindNoMate: " << c.Name;
        EXPECT_EQ(heuristic.MovesMate, c.Sub.MovesMate) << "sub-register, FindMovesMate: " << c.Name;
        EXPECT_EQ(heuristic.InDepthRange, c.Sub.InDepthRange) << "sub-register, FindInDepthRange: " << c.Name;
        EXPECT_EQ(heuristic.NoMate, c.Sub.NoMate) << "sub-register, FindNoMate: " << c.Name;
    }
}

TEST_F(TemporaryTableTest, ShortEntriesDroppedWhenSwitchedOff)
{
    Reg.bStoreShortEntries.store(0);
    for (u16 n = 1; n <= 3; ++n) {
        const TPosition p = MakePosition(n);
        EXPECT_FALSE(Reg.InsertEntryInMode(n, p.data(), true, true));
        EXPECT_FALSE(Reg.InsertLoadedEntry(n, p.data(), true));
        EXPECT_FALSE(Reg.InsertHeuristicEntry(n, p.data(), false));
    }
    EXPECT_TRUE(Reg.InsertEntryInMode(4, P.data(), false, true));
    EXPECT_EQ(Reg.TableCount.load(), 1u);
}

// Positions that share a bucket are told apart by all 64 squares: a lookup never answers for a
// colliding position.
TEST_F(TemporaryTableTest, CollidingPositionsNeverShareAnAnswer)
{
    Reg.SetBucketCount(1, false);
    for (u32 i = 0; i < 50; ++i) {
        const TPosition p = MakePosition(i);
        Reg.InsertEntryInMode((u16)(2 * i + 1), p.data(), (i % 2) == 0, true);
    }
    for (u32 i = 0; i < 50; ++i) {
        const TPosition p = MakePosition(i);
        const u16 n = (u16)(2 * i + 1);
        EXPECT_EQ(MovesMate(n, p), (i % 2) == 0 ? 1 : 0);
    }
    EXPECT_EQ(MovesMate(5, MakePosition(60)), ProbeNoAnswer);
}

// The look-ups that read the bucket filters first against the plain probes of the own table and the
// sub-register, which read every bucket's container: the same answers for positions that are stored, removed
// again or never stored, in tables of one bucket (a map), of a few buckets (full vectors and maps) and of the
// small count (vectors of one or two), with and without a removal of short results.
TEST(RegisterBucketFilter, LookUpsEqualThePlainProbesOfBothTables)
{
    struct TCase {
        const char* Name;
        u32 Buckets, Positions;
        u16 RemovedUpTo;
    };
    const TCase cases[] = {
        {"one bucket", 1, 60, 0},
        {"one bucket, short results removed", 1, 60, 7},
        {"64 buckets", 64, 900, 0},
        {"64 buckets, short results removed", 64, 900, 9},
        {"small count", SmallRegisterBucketCount, 3000, 0},
        {"small count, short results removed", SmallRegisterBucketCount, 3000, 5},
    };
    const TGlobalGuard check(EngineSettings.CheckTempRegCoherency, false);
    constexpr u32 Heur = 0x10, HeurParams = 3;
    for (const TCase& c : cases) {
        TAggregatedTemporaryChessboardRegister reg;
        PrepareRegister(reg, c.Buckets);
        std::mt19937 random(c.Buckets * 31 + c.RemovedUpTo);
        std::vector<TPosition> stored;
        for (u32 i = 0; i < c.Positions; ++i) {
            TPosition p = MakePosition(random() % (64 * 63 * 62));
            if (i % 5 == 0) p[random() % 64] = (u8)(BPAWN + 2 * (random() % 3));
            stored.push_back(p);
            const u16 n = (u16)(3 + random() % 12);
            if (i % 3 != 1) reg.InsertEntryInMode(n, p.data(), random() % 2 == 0, random() % 2 == 0);
            if (i % 3 != 0) reg.AddWithFlag(n, p.data(), Heur, HeurParams, (u8)(random() % 2));
        }
        if (c.RemovedUpTo) reg.RemoveNMovers(c.RemovedUpTo);
        const auto& subs = reg.SubRegisters;
        const auto it = subs.find(TAggregatedTemporaryChessboardRegister::MakeHeuristicsKey(Heur, HeurParams));
        ASSERT_NE(it, subs.end()) << c.Name;
        const TAggregatedTemporaryChessboardRegister::TSubRegister& sub = *it->second;
        std::vector<TPosition> asked = stored;
        for (u32 i = 0; i < c.Positions; ++i) asked.push_back(MakePosition(random() % (64 * 63 * 62)));
        u32 answered = 0;
        for (const TPosition& p : asked) {
            const u32 h = ChessboardHash(p.data());
            TRegisterCounts counts;
            if (reg.Table.Find(p.data(), h, counts))
                ASSERT_TRUE(TRegisterCombinedMap::FilterAdmits(reg.Table.PeekBucketFilter(h), TRegisterCombinedMap::FilterBitsOf(p.data())))
                    << c.Name;
            for (u16 n = 3; n <= 15; n += 4) {
                const u8 own = reg.FindMovesMate(n, p.data(), h);
                const i8 plain = own <= 1 ? (i8)own : sub.FindNoMate(n, p.data(), h) == 0 ? (i8)TR_DOUBTFUL : (i8)TR_NO_ANSWER;
                ASSERT_EQ(reg.Find(n, p.data(), Heur, HeurParams), plain) << c.Name << ", n " << n;
                const u16 bound = (u16)(n - 2);
                const u8 inRange = reg.FindInDepthRange(n, bound, p.data(), h);
                const i8 plainInRange =
                    inRange <= 2 ? (i8)inRange : sub.FindNoMate(n, p.data(), h) == 0 ? (i8)TR_DOUBTFUL : (i8)TR_NO_ANSWER;
                ASSERT_EQ(reg.FindWithinDepths(n, bound, p.data(), Heur, HeurParams), plainInRange) << c.Name << ", n " << n;
                answered += plain != TR_NO_ANSWER;
            }
        }
        EXPECT_GT(answered, c.Positions / 2) << c.Name;
    }
}

} // namespace
