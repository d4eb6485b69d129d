// The temporary register: what the search has proved about positions, shared by every search thread of a
// solve.
//
// TAggregatedTemporaryChessboardRegister (the problem object's TemporaryRegister) keeps proved results in
// its own hash table and results that hold only under one set of special heuristics (Heur, HeurParams) in
// sub-registers, TTemporaryChessboardRegister<1>, one per heuristics key, answered as doubtful. It cleans
// itself up when full and is saved to and loaded from ".tmpReg" files.
//
// Lock order: SubRegisterLock, then the process-wide clean-up lock, then Lock, then any TableLock. Probes
// hold the locks shared, so all search threads look up in parallel. A look-up compares the full position:
// the register never answers from a hash collision.
#pragma once
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "temporaryregister/ChessboardRegister.h"
#include "temporaryregister/RegisterCombinedMap.h"

class TProblemContext;

// Answers of the look-ups of the temporary register.
enum : i8 {
    TR_MATE = 1,          // White mates within n plies
    TR_NO_MATE = 0,       // White does not mate within n plies
    TR_LONGER_MATE = 2,   // a mate is known, only in more than n plies (FindWithinDepths)
    TR_DOUBTFUL = -1,     // no mate within n plies under the board's special heuristics
    TR_NO_ANSWER = -2,
};
// Answer of the table probes when they know nothing.
constexpr u8 ProbeNoAnswer = 254;

// The reading of an entry of the own table for the question "does White mate within n plies?": 0 no mate
// (no mate is known within at least n plies), 1 mate (a mate in at most n plies is known), ProbeNoAnswer
// otherwise. This table holds only what exact searches proved, so an entry whose counts contradict each
// other (a mate in m plies, yet no mate within k >= m plies) holds a wrong result. Quick mode settles such
// entries when they are stored (the mate count wins), so only safe mode keeps them, and reports them.
// Which of the two is wrong is not known: reading the no-mate first would refute a true key for good in the
// last pass if the no-mate is the wrong one (it rests on the search having seen every line, which a
// repetition of the line, a skip or a stop that slipped into it would break), reading the mate first would
// make a false key if that one is. Such an entry answers nothing, in any column, and the search decides the
// position instead.
inline bool AreRegisterCountsContradictory(const TRegisterCounts& c) { return c.MovesMate > 0 && c.MovesMate <= c.MovesNoMate; }
inline u8 AnswerFromRegisterCounts(const TRegisterCounts& c, u16 n)
{
    if (AreRegisterCountsContradictory(c)) return ProbeNoAnswer;
    if (c.MovesNoMate > 0 && n <= c.MovesNoMate) return 0;
    if (c.MovesMate > 0 && n >= c.MovesMate) return 1;
    return ProbeNoAnswer;
}
// The reading of an entry of a sub-register: the no-mate count is tested first, then the mate count. Both
// counts keep the largest value recorded, so a first count at or below the second is the usual state of
// such an entry, not a contradiction: the no-mate count was found while the heuristics pruned the search,
// and a no-mate answer from it is doubtful, which only a pass before the last takes, under the same
// heuristics, and which never refutes a first move for good (the last pass searches it again).
inline u8 AnswerFromHeuristicRegisterCounts(const TRegisterCounts& c, u16 n)
{
    if (c.MovesNoMate > 0 && n <= c.MovesNoMate) return 0;
    if (c.MovesMate > 0 && n >= c.MovesMate) return 1;
    return ProbeNoAnswer;
}

// Bucket counts that the solving control and the loader choose by the stipulation.
constexpr u32 SmallRegisterBucketCount = 16384;
constexpr u32 LargeRegisterBucketCount = 524288;
constexpr u32 ChooseRegisterBucketCount(u16 plies) { return plies < 15 ? SmallRegisterBucketCount : LargeRegisterBucketCount; }

template <int N>
class TTemporaryChessboardRegister : public TChessboardRegister<bool> {
public:
    // Guarded by TableLock and the stripes: a look-up or an insertion holds the stripe of its bucket; every
    // operation on the whole table holds TableLock and then every stripe (TRegisterStripeLocks).
    TRegisterCombinedMap Table;
    std::atomic<u32> TableCount{0};     // entries in Table
    mutable TRecursiveRWSpinLock TableLock;
    mutable TRegisterStripeLocks Stripes;

    TTemporaryChessboardRegister();

    u32 GetElementsCount() const override { return TableCount.load(); }

    // The insertion of the search: mate keeps the smallest count, no mate the largest; a contradiction is
    // settled by the mate count in quick mode and shown in safe mode (when CheckTempRegCoherency is on),
    // without holding the table lock while the message is up. Returns true when a new entry was made.
    bool InsertEntry(u16 n, const TChessboard& board, bool isMate);
    bool InsertEntryInMode(u16 n, const u8* position, bool isMate, bool safeMode);
    // The insertion of the register-file loader: contradictions are always settled, silently.
    bool InsertLoadedEntry(u16 n, const u8* position, bool isMate);
    // The insertion into a sub-register: both counts keep the larger value.
    bool InsertHeuristicEntry(u16 n, const u8* position, bool isMate);

    // The calling protocol of the search before an InsertEntry: cleans up when the table is full and
    // tells whether there is room now.
    bool MakeRoomForEntry();

    // Probes; `hash` is ChessboardHash of the position. ProbeNoAnswer (254) when nothing applies. The own
    // table (N = 0) reads its entries with AnswerFromRegisterCounts, a sub-register (N = 1) with
    // AnswerFromHeuristicRegisterCounts.
    u8 FindMovesMate(u16 n, const u8* position, u32 hash) const;
    u8 FindInDepthRange(u16 n, u16 bound, const u8* position, u32 hash) const;
    u8 FindNoMate(u16 n, const u8* position, u32 hash) const;
    u8 FindInDepthRangeVariant(u16 n, u16 bound, const u8* position, u32 hash) const;

    // The counts stored for the position, read under its bucket's stripe; false when it has none (also in a
    // table that has no buckets yet).
    bool LookUpCounts(const u8* position, TRegisterCounts& counts) const { return Probe(position, ChessboardHash(position), counts); }

    // Empties the table (own or sub-register) under TableLock; returns the number of entries dropped.
    u64 Clear(bool keepArray, std::atomic<u32>* counter, bool noRepaint);

    // Forwards to the register information log of the temporary register.
    void WriteInfoLog(const char* message, i32 p);

protected:
    enum class TMergeRule { Search, Loaded, Heuristic };
    bool InsertWithRule(u16 n, const u8* position, bool isMate, TMergeRule rule, bool safeMode);
    bool Probe(const u8* position, u32 hash, TRegisterCounts& counts) const;
    TAggregatedTemporaryChessboardRegister* GetCleanupTarget();
};

extern template class TTemporaryChessboardRegister<0>;
extern template class TTemporaryChessboardRegister<1>;

class TAggregatedTemporaryChessboardRegister : public TTemporaryChessboardRegister<0> {
public:
    using TSubRegister = TTemporaryChessboardRegister<1>;

    // Key = Heur + HeurParams x 2^32, ordered as signed numbers.
    std::map<i64, std::unique_ptr<TSubRegister>> SubRegisters;  // guarded by Lock
    // Total entries held in the sub-registers (hides the base field, which stays 0 here).
    std::atomic<u32> DoubtfulElementsIn{0};
    // Per key, the pending requests to keep that key's sub-register through a RemoveDoubtful.
    std::map<i64, u32> DoubtfulCounters;  // guarded by Lock
    TCriticalSection LogLock;
    TCriticalSection SubRegisterLock;
    u64 LastCleanupTick;  // guarded by the clean-up lock
    TProblemContext* OwningProblem = nullptr;
    u32 BucketCount = 0;
    // A number no other register and no earlier state of this one had, set anew (under Lock held exclusively)
    // whenever SubRegisters gains, loses or exchanges sub-registers: a look-up reuses the sub-register that the
    // same thread found last under the same number and key, without looking for it in the map again.
    u64 SubRegistersStamp;
    // Called by every change of SubRegisters, with Lock held exclusively (an exchange of two registers' maps
    // calls it for both).
    void RenewSubRegistersStamp();

    TAggregatedTemporaryChessboardRegister();
    ~TAggregatedTemporaryChessboardRegister() override;

    static i64 MakeHeuristicsKey(u32 heur, u32 heurParams) { return (i64)(((u64)heurParams << 32) | heur); }

    u32 GetElementsCount() const override;
    u32 GetDoubtfulElementsCount() const override { return DoubtfulElementsIn.load(); }
    u32 RemoveAllDoubtful() override;

    // Look-ups of the search: TR_MATE, TR_NO_MATE, TR_DOUBTFUL or TR_NO_ANSWER (and TR_LONGER_MATE from
    // FindWithinDepths).
    i8 Find(u16 n, const TChessboard& board, u32 heur, u32 heurParams) const;
    i8 Find(u16 n, const u8* position, u32 heur, u32 heurParams) const;
    i8 FindWithinDepths(u16 n, u16 bound, const TChessboard& board, u32 heur, u32 heurParams) const;
    i8 FindWithinDepths(u16 n, u16 bound, const u8* position, u32 heur, u32 heurParams) const;
    // The shortest known mate count of n's parity, or Find's answer when that is not TR_MATE.
    i32 FindQuickestMate(u16 n, const TChessboard& board, u32 heur, u32 heurParams) const;
    i32 FindQuickestMate(u16 n, const u8* position, u32 heur, u32 heurParams) const;

    // The depth-limited probes' look-up of the sub-register of (heur, heurParams): a mate stored there of at
    // least `bound` plies, longer than any stored no-mate below n, and itself within n plies.
    bool HasHeuristicMateInDepthRange(u16 n, u16 bound, const TChessboard& board, u32 heur, u32 heurParams) const;
    // No mate within n plies under these heuristics.
    void Add(u16 n, const TChessboard& board, u32 heur, u32 heurParams);
    void Add(u16 n, const u8* position, u32 heur, u32 heurParams);
    // Flag set: as Add (the second count); flag clear: the first count.
    void AddWithFlag(u16 n, const TChessboard& board, u32 heur, u32 heurParams, u8 flag);
    void AddWithFlag(u16 n, const u8* position, u32 heur, u32 heurParams, u8 flag);

    // Each AddDoubtful holds back one later RemoveDoubtful of the same key.
    void AddDoubtful(u32 heur, u32 heurParams);
    u32 RemoveDoubtful(u32 heur, u32 heurParams);
    // Removes entries with both counts <= n from the own table and, from the sub-registers, entries with
    // the first count <= n and the second <= n - 2.
    u32 RemoveNMovers(u16 n);

    // mode 1: own entries only (the bucket array kept); 0: own entries and every sub-register; -1:
    // sub-registers only.
    void Clear(i8 mode, bool noRepaint);
    // Runs before a solve or a load.
    void SetBucketCount(u32 count, bool keepIfSame);
    // Exchanges every field but the locks (the pre-analysis sub-search swaps in a small register).
    void Swap(TAggregatedTemporaryChessboardRegister& other);

    void WriteInfoLog(const char* message, i32 p1, i32 p2);

    // Register files (".tmpReg"). The savers write deepest level first, so that a size limit cuts off the
    // cheapest results; false when the limit stopped them (levelReached: the level being written). A failed
    // write throws a text.
    bool SaveAllLevels(FILE* file, i64 sizeLimit, u64* byteCount, i16 topLevel, u16* levelReached);
    bool SaveExact(FILE* file, i64 sizeLimit, u64* byteCount, u16 level);
    bool SaveAllLevelsToMemory(u8* buffer, u64 bufferSize, u64* byteCount, i16 topLevel, u16* levelReached);
    bool SaveExactToMemory(u8* buffer, u64 bufferSize, u64* byteCount, u16 level);
    // Loads a plain or packed file from its start, after setting the bucket count (kept with its entries when
    // it is the same). Every whole record enters the register. False when a position held a byte that is no
    // figure code (loaded all the same), when the data end inside a header or a record (the records before it
    // loaded) and when a packed image cannot be decoded (nothing loaded); a read error (also where the bytes
    // that complete a header's record run out) or a lack of memory throws a text.
    bool Load(FILE* file, u32 bucketCount, u64 fileSize);
    bool LoadWithoutLog(FILE* file, u32 bucketCount, u64 fileSize);

private:
    TSubRegister* FindSubRegister(i64 key) const;
    // FindSubRegister for the look-ups, with Lock held shared: the calling thread's last answer when it is still
    // the map's.
    const TSubRegister* FindSubRegisterForLookUp(i64 key) const;
    u32 RemoveDoubtfulLocked(i64 key);
    TSubRegister* GetOrCreateSubRegister(i64 key);
    void AddToSubRegister(u16 n, const u8* position, i64 key, bool isMate);
    struct TLookUpStart;
    TLookUpStart StartLookUp(const u8* position, u32 hash, u32 heur, u32 heurParams) const;
    bool LoadRecords(FILE* file, u32 bucketCount, u64 fileSize, bool withLog);

    friend void EmptySomeDataWhenRegisterFull(TAggregatedTemporaryChessboardRegister& reg, u8 soft);
};

// Frees room in a full temporary register: doubtful results no pass needs first, then results of short
// sub-problems, shortest first. soft 1: the search's periodic call; 0: an insertion found it full.
void EmptySomeDataWhenRegisterFull(TAggregatedTemporaryChessboardRegister& reg, u8 soft);
