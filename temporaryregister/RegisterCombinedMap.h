// TRegisterCombinedMap: the hash table of the temporary register and of its sub-registers.
//
// An open table of buckets, one 64-bit word each, so that half a million empty buckets cost 4 MB. A word
// holds the address of the bucket's container in bits 0-47 and its kind in bit 63: clear, a vector of at
// most 8 entries (the common case: one hash, one word, a few 64-byte compares); set, an ordered map, which
// a bucket becomes when a 9th distinct position arrives and stays until the table is cleared. Bits 48-62
// are the bucket's filter: every bit that the filter bits of one of its positions has (FilterBitsOf, two
// bits chosen by a hash of the squares that does not depend on the bucket's hash), all of them for a map,
// none for a bucket without a container. A look-up reads the word alone first and does not look into a
// container whose filter lacks one of the position's bits: most positions asked are not in the table, and
// the container of their bucket is then never read from memory.
//
// The table itself has no lock: the owning register holds its TableLock shared around look-ups and
// exclusively around every change.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

#include "temporaryregister/RegisterEntry.h"

class TRegisterCombinedMap {
public:
    static constexpr u32 VectorBucketCapacity = 8;
    static constexpr u32 MaxBucketCount = 1u << 30;
    // Buckets per block of the used-block marks: 512 words, one 4 KB page of the array.
    static constexpr u32 BucketsPerBlock = 512;

    TRegisterCombinedMap() = default;
    ~TRegisterCombinedMap();
    TRegisterCombinedMap(const TRegisterCombinedMap&) = delete;
    TRegisterCombinedMap& operator=(const TRegisterCombinedMap&) = delete;

    // Rebuilds the table with `count` buckets (rounded up to a power of two, at most MaxBucketCount; 0
    // frees the array). With the same count, keepIfSame leaves everything as it is and otherwise every
    // bucket is emptied but the array kept. Returns the number of entries dropped. May throw std::bad_alloc
    // when the new array cannot be made; the table is then left without buckets.
    u64 SetBucketCount(u32 count, bool keepIfSame);

    // Empties every bucket and frees the array unless keepArray. While a repaint hook is installed and
    // noRepaint is clear, the main window is repainted every 1,024 buckets once 600 ms have passed; at
    // each repaint the entries freed since the last one are subtracted from the given counters. Returns
    // the number of entries dropped.
    u64 Clear(bool keepArray, std::atomic<u32>* counter1, std::atomic<u32>* counter2, bool noRepaint);

    // Removes every entry with MovesMate <= a and MovesNoMate <= b, starting at the scan cursor.
    u32 RemoveUpToNMovers(u16 a, u16 b);

    // Copies the counts of the position into `counts`; false when it is not in the table.
    bool Find(const TChessboardRegisterItem& position, u32 hash, TRegisterCounts& counts) const
    {
        return Find(position.Fields, hash, counts);
    }
    // The same for the 64 square bytes of a board, compared where they lie (no key is built for a vector bucket).
    bool Find(const u8* fields, u32 hash, TRegisterCounts& counts) const;

    // The filter bits of a position (two of the bits 48-62, or one when both fall on the same).
    static u64 FilterBitsOf(const u8* fields);
    // The filter of the position's bucket (0 when the table has no buckets). It reads no container and is read
    // without the bucket's stripe, so it needs only the array to stay in place (the owning register's Lock held
    // shared), not the table lock; a bucket whose filter lacks a bit of a position cannot hold the position
    // (FilterAdmits).
    u64 PeekBucketFilter(u32 hash) const
    {
        if (!m_Buckets) return 0;
        return LoadWord(m_Buckets[hash & (m_BucketCount - 1)]) & FilterMask;
    }
    static bool FilterAdmits(u64 bucketFilter, u64 positionBits) { return (bucketFilter & positionBits) == positionBits; }

    // The counts of the position, added with both counts 0 when missing (`added` then true). Throws
    // std::bad_alloc when a bucket cannot grow; the table is then as it was. Needs buckets.
    TRegisterCounts* FindOrAdd(const TChessboardRegisterItem& position, u32 hash, bool& added);

    // Calls visit(position, counts) for every entry in bucket order (vector or map order inside a bucket)
    // until it returns false; returns false when stopped.
    template <class TVisit>
    bool ForEachEntry(TVisit&& visit) const;

    // Writes the table's records of one level (the register-file layout): true when all were written,
    // false when the byte count reached the limit - 67 (file) or a record did not fit (memory).
    // A failed write throws the text "Cannot write to file in TRegisterCombinedMap::SaveExact".
    bool SaveExact(FILE* file, i64 sizeLimit, u64* byteCount, u16 level) const;
    bool SaveExactToMemory(u8* buffer, u64 bufferSize, u64* byteCount, u16 level) const;

    void Swap(TRegisterCombinedMap& other);

    u32 GetBucketCount() const { return m_BucketCount; }
    bool HasBuckets() const { return m_Buckets != nullptr; }
    u32 GetScanCursor() const { return m_ScanCursor; }
    // 0 empty, 1 vector, 2 map: for tests of the bucket growth.
    int GetBucketKind(u32 hash) const;

private:
    struct TVectorBucket {
        u32 Count = 0;
        TRegisterEntry Entries[VectorBucketCapacity];
    };
    using TMapBucket = std::map<TChessboardRegisterItem, TRegisterCounts>;

    static constexpr u64 MapKindBit = 1ull << 63;
    static constexpr u64 AddressMask = (1ull << 48) - 1;
    static constexpr u64 FilterMask = ~(AddressMask | MapKindBit);

    // A word is read without the stripe by PeekBucketFilter while an insertion under the stripe may write it:
    // both go through an atomic view of the word (a plain load and store on the processors built for).
    static u64 LoadWord(u64& word) { return std::atomic_ref<u64>(word).load(std::memory_order_relaxed); }
    static void StoreWord(u64& word, u64 value) { std::atomic_ref<u64>(word).store(value, std::memory_order_relaxed); }

    static void* BucketAddress(u64 word)
    {
        u64 address = word & AddressMask;
        if (address & (1ull << 47)) address |= ~AddressMask;  // sign-extend
        return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    }
    static bool IsMapBucket(u64 word) { return (word & MapKindBit) != 0; }
    static u64 MakeWord(const void* address, bool isMap, u64 filter);
    static u64 CountBucketEntries(u64 word);
    static void FreeBucket(u64& word);

    u64 EmptyAllBuckets(std::atomic<u32>* counter1, std::atomic<u32>* counter2, bool noRepaint);
    // Threads that hold the locks of different stripes insert at once, and the buckets of two stripes share a
    // word of marks: a plain `|=` of one could overwrite the other's bit, and the block it marked would then be
    // passed over when the table is emptied (its entries outliving a clear). The mark is an atomic or, asked
    // only when the bit is not set yet.
    void MarkBlockUsed(u32 bucket)
    {
        std::atomic<u64>& word = m_UsedBlocks[bucket / BucketsPerBlock / 64];
        const u64 bit = 1ull << (bucket / BucketsPerBlock % 64);
        if (!(word.load(std::memory_order_relaxed) & bit)) word.fetch_or(bit, std::memory_order_relaxed);
    }
    bool IsBlockUsed(u32 block) const { return (m_UsedBlocks[block / 64].load(std::memory_order_relaxed) >> (block % 64)) & 1; }
    u32 RemoveFromBucket(u64& word, u16 a, u16 b);
    TRegisterCounts* AddToFullVector(u64& word, const TChessboardRegisterItem& position);

    // Zeroed by the platform's table block (AllocateZeroedTableBlock): a big table's pages are given zeroed by the
    // system and only those a bucket lands in are ever touched, where `new u64[]()` wrote all of them (4 MB for a sub-register of the
    // large count, most of which never holds an entry).
    u64* m_Buckets = nullptr;
    // One bit per block of BucketsPerBlock buckets: set once a bucket of the block got a container, cleared
    // when every bucket is emptied. Emptying the table visits only the marked blocks; the unmarked ones hold
    // no container.
    std::unique_ptr<std::atomic<u64>[]> m_UsedBlocks;
    u32 m_BucketCount = 0;
    u32 m_ScanCursor = 0;
};

template <class TVisit>
bool TRegisterCombinedMap::ForEachEntry(TVisit&& visit) const
{
    for (u32 b = 0; b < m_BucketCount; ++b) {
        const u64 word = m_Buckets[b];
        const void* address = BucketAddress(word);
        if (!address) continue;
        if (IsMapBucket(word)) {
            for (const auto& [position, counts] : *static_cast<const TMapBucket*>(address))
                if (!visit(position, counts)) return false;
        } else {
            const auto* vector = static_cast<const TVectorBucket*>(address);
            for (u32 i = 0; i < vector->Count; ++i) {
                const TRegisterEntry& e = vector->Entries[i];
                if (!visit(e.Position, e.Counts)) return false;
            }
        }
    }
    return true;
}

// Whether an entry with counts (j, k) is written at level L of a register file: j <= L and either k = L or
// (j = L and k <= L). Every entry whose larger count is odd and within the levels is written exactly once.
constexpr bool IsSelectedForLevel(u16 j, u16 k, u16 level)
{
    return j <= level && (k == level || (j == level && k <= level));
}

// The 68-byte record of a register file: first count, second count (u16 little-endian), position.
void WriteRegisterFileRecord(u8* out, u16 first, u16 second, const TChessboardRegisterItem& position);
