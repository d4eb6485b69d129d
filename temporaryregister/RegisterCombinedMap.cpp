#include "temporaryregister/RegisterCombinedMap.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "platform/System.h"
#include "temporaryregister/RegisterHooks.h"

namespace {

// The bucket arrays come from the platform's table blocks: every look-up reads a word at a random place of the
// array, and a large array is put on huge pages where the system has them (4 MB of words are a thousand pages
// of 4 KB, and most look-ups first missed the address translation).
u64* AllocateBucketArray(u32 count) { return static_cast<u64*>(AllocateZeroedTableBlock(size_t(count) * sizeof(u64))); }
void FreeBucketArray(u64* buckets, u32 count) { FreeZeroedTableBlock(buckets, size_t(count) * sizeof(u64)); }

constexpr u32 RepaintBucketMask = 1023;
constexpr u64 RepaintIntervalMs = 600;

void SubtractCounter(std::atomic<u32>* counter, u64 amount)
{
    if (counter) counter->fetch_sub((u32)amount);
}

} // namespace

void WriteRegisterFileRecord(u8* out, u16 first, u16 second, const TChessboardRegisterItem& position)
{
    out[0] = (u8)first;
    out[1] = (u8)(first >> 8);
    out[2] = (u8)second;
    out[3] = (u8)(second >> 8);
    std::memcpy(out + 4, position.Fields, 64);
}

// Emptied without repaints: a table is destroyed together with its register (a problem's register is deleted
// through the problem's pointer, which stays set until the delete returns). A paint sent from here would draw
// the register count and read that register while it is being destroyed: a read of a destroyed object.
TRegisterCombinedMap::~TRegisterCombinedMap() { Clear(false, nullptr, nullptr, true); }

u64 TRegisterCombinedMap::MakeWord(const void* address, bool isMap, u64 filter)
{
    return (filter & FilterMask) | (static_cast<u64>(reinterpret_cast<uintptr_t>(address)) & AddressMask) | (isMap ? MapKindBit : 0);
}

u64 TRegisterCombinedMap::FilterBitsOf(const u8* fields)
{
    // The eight words of the squares, each times its own odd constant: the top half of the sum depends on every
    // byte. Its top 32 bits, as a fraction times 15, give the first of the 15 filter bits, the fraction left
    // over times 15 the second.
    static constexpr u64 Multipliers[8] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                           0xD6E8FEB86659FD93ull, 0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull,
                                           0x94D049BB133111EBull, 0xBF58476D1CE4E5B9ull};
    u64 mix = 0;
    for (int i = 0; i < 8; ++i) {
        u64 w;
        std::memcpy(&w, fields + 8 * i, 8);
        mix += w * Multipliers[i];
    }
    const u64 scaled = (mix >> 32) * 15;
    const u64 first = scaled >> 32, second = ((scaled & 0xFFFFFFFFull) * 15) >> 32;
    return (1ull << (48 + first)) | (1ull << (48 + second));
}

u64 TRegisterCombinedMap::CountBucketEntries(u64 word)
{
    const void* address = BucketAddress(word);
    if (!address) return 0;
    if (IsMapBucket(word)) return static_cast<const TMapBucket*>(address)->size();
    return static_cast<const TVectorBucket*>(address)->Count;
}

void TRegisterCombinedMap::FreeBucket(u64& word)
{
    void* address = BucketAddress(word);
    if (address) {
        if (IsMapBucket(word)) delete static_cast<TMapBucket*>(address);
        else delete static_cast<TVectorBucket*>(address);
    }
    StoreWord(word, MakeWord(nullptr, false, 0));
}

u64 TRegisterCombinedMap::EmptyAllBuckets(std::atomic<u32>* counter1, std::atomic<u32>* counter2, bool noRepaint)
{
    u64 total = 0, sinceRepaint = 0;
    u64 lastRepaint = GetTickCountMs();
    // Block by block; a block without its mark holds no container and is passed over whole. The repaint is
    // looked at after every 1,024 buckets as before (every second block of 512).
    static_assert((RepaintBucketMask + 1) % BucketsPerBlock == 0);
    const u32 blocks = (m_BucketCount + BucketsPerBlock - 1) / BucketsPerBlock;
    for (u32 block = 0; block < blocks; ++block) {
        const u32 first = block * BucketsPerBlock;
        const u32 end = std::min(m_BucketCount, first + BucketsPerBlock);
        if (IsBlockUsed(block)) {
            for (u32 group = first; group < end; group += 8) {
                // Eight words at a time: most groups of a sparse table hold no container at all.
                const u32 groupEnd = std::min(end, group + 8);
                u64 any = 0;
                for (u32 b = group; b < groupEnd; ++b) any |= m_Buckets[b];
                if ((any & AddressMask) == 0) continue;
                for (u32 b = group; b < groupEnd; ++b) {
                    if ((m_Buckets[b] & AddressMask) == 0) continue;
                    const u64 n = CountBucketEntries(m_Buckets[b]);
                    total += n;
                    sinceRepaint += n;
                    FreeBucket(m_Buckets[b]);
                }
            }
        }
        if (((end - 1) & RepaintBucketMask) != RepaintBucketMask || noRepaint || !IsRegisterRepaintAvailable()) continue;
        const u64 now = GetTickCountMs();
        if (now - lastRepaint < RepaintIntervalMs) continue;
        SubtractCounter(counter1, sinceRepaint);
        SubtractCounter(counter2, sinceRepaint);
        sinceRepaint = 0;
        RepaintMainWindowForRegister();
        lastRepaint = GetTickCountMs();
    }
    for (u32 i = 0; i < (blocks + 63) / 64; ++i) m_UsedBlocks[i].store(0, std::memory_order_relaxed);
    // Every bucket is empty now: a cursor left where an early stop put it could name a bucket past the end of a
    // smaller table rebuilt next, and the next removal would start reading outside the array.
    m_ScanCursor = 0;
    return total;
}

u64 TRegisterCombinedMap::Clear(bool keepArray, std::atomic<u32>* counter1, std::atomic<u32>* counter2, bool noRepaint)
{
    const u64 removed = EmptyAllBuckets(counter1, counter2, noRepaint);
    if (!keepArray) {
        FreeBucketArray(m_Buckets, m_BucketCount);
        m_Buckets = nullptr;
        m_UsedBlocks.reset();
        m_BucketCount = 0;
    }
    return removed;
}

u64 TRegisterCombinedMap::SetBucketCount(u32 count, bool keepIfSame)
{
    // The bucket of a position is its hash AND (count - 1): a count that is no power of two would leave some
    // buckets unreachable and put positions of different masks into one bucket, and a count above 2^30 would
    // overflow the rounding (bit_ceil of a larger u32 is undefined). Rounded up and capped.
    if (count > MaxBucketCount) count = MaxBucketCount;
    if (count) count = std::bit_ceil(count);
    if (count == m_BucketCount && m_Buckets) {
        return keepIfSame ? 0 : EmptyAllBuckets(nullptr, nullptr, false);
    }
    const u64 removed = Clear(false, nullptr, nullptr, false);
    if (count) {
        const u32 blocks = (count + BucketsPerBlock - 1) / BucketsPerBlock;
        m_UsedBlocks = std::make_unique<std::atomic<u64>[]>((blocks + 63) / 64);
        m_Buckets = AllocateBucketArray(count);
        if (!m_Buckets) {
            m_UsedBlocks.reset();
            throw std::bad_alloc();
        }
        m_BucketCount = count;
    }
    return removed;
}

bool TRegisterCombinedMap::Find(const u8* fields, u32 hash, TRegisterCounts& counts) const
{
    if (!m_Buckets) return false;
    const u64 word = m_Buckets[hash & (m_BucketCount - 1)];
    const void* address = BucketAddress(word);
    if (!address) return false;
    if (IsMapBucket(word)) {
        const auto* map = static_cast<const TMapBucket*>(address);
        const auto it = map->find(TChessboardRegisterItem::FromFields(fields));
        if (it == map->end()) return false;
        counts = it->second;
        return true;
    }
    const auto* vector = static_cast<const TVectorBucket*>(address);
    for (u32 i = 0; i < vector->Count; ++i) {
        const TRegisterEntry& e = vector->Entries[i];
        if (IsSamePosition(e.Position.Fields, fields)) {
            counts = e.Counts;
            return true;
        }
    }
    return false;
}

// Builds the map before anything changes, so that a failed allocation leaves the bucket a full vector.
TRegisterCounts* TRegisterCombinedMap::AddToFullVector(u64& word, const TChessboardRegisterItem& position)
{
    auto* vector = static_cast<TVectorBucket*>(BucketAddress(word));
    auto map = std::make_unique<TMapBucket>();
    for (u32 i = 0; i < vector->Count; ++i) {
        const TRegisterEntry& e = vector->Entries[i];
        map->emplace(e.Position, e.Counts);
    }
    TRegisterCounts* counts = &map->emplace(position, TRegisterCounts{}).first->second;
    delete vector;
    StoreWord(word, MakeWord(map.release(), true, FilterMask));
    return counts;
}

TRegisterCounts* TRegisterCombinedMap::FindOrAdd(const TChessboardRegisterItem& position, u32 hash, bool& added)
{
    added = false;
    const u32 bucket = hash & (m_BucketCount - 1);
    u64& word = m_Buckets[bucket];
    void* address = BucketAddress(word);
    if (address && IsMapBucket(word)) {
        auto [it, inserted] = static_cast<TMapBucket*>(address)->try_emplace(position);
        added = inserted;
        return &it->second;
    }
    if (!address) {
        address = new TVectorBucket;
        StoreWord(word, MakeWord(address, false, 0));
        MarkBlockUsed(bucket);
    }
    auto* vector = static_cast<TVectorBucket*>(address);
    for (u32 i = 0; i < vector->Count; ++i) {
        TRegisterEntry& e = vector->Entries[i];
        if (IsSamePosition(e.Position.Fields, position.Fields)) return &e.Counts;
    }
    added = true;
    if (vector->Count == VectorBucketCapacity) return AddToFullVector(word, position);
    TRegisterEntry& e = vector->Entries[vector->Count++];
    e.Position = position;
    e.Counts = TRegisterCounts{};
    // The filter gains the new position's bits once the entry is in place: a look-up that passes the filter takes
    // the stripe, which this insertion holds until it returns.
    StoreWord(word, word | FilterBitsOf(position.Fields));
    return &e.Counts;
}

u32 TRegisterCombinedMap::RemoveFromBucket(u64& word, u16 a, u16 b)
{
    void* address = BucketAddress(word);
    if (!address) return 0;
    u32 removed = 0;
    if (IsMapBucket(word)) {
        auto* map = static_cast<TMapBucket*>(address);
        for (auto it = map->begin(); it != map->end();) {
            if (it->second.MovesMate <= a && it->second.MovesNoMate <= b) {
                it = map->erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }
    auto* vector = static_cast<TVectorBucket*>(address);
    u32 kept = 0;
    u64 filter = 0;
    for (u32 i = 0; i < vector->Count; ++i) {
        const TRegisterEntry& e = vector->Entries[i];
        if (e.Counts.MovesMate <= a && e.Counts.MovesNoMate <= b) {
            ++removed;
        } else {
            if (kept != i) vector->Entries[kept] = e;
            filter |= FilterBitsOf(e.Position.Fields);
            ++kept;
        }
    }
    vector->Count = kept;
    // The filter of the positions kept; a bucket whose removal took nothing keeps its word as it is.
    if (removed) StoreWord(word, MakeWord(address, false, filter));
    return removed;
}

u32 TRegisterCombinedMap::RemoveUpToNMovers(u16 a, u16 b)
{
    if (!m_Buckets) return 0;
    constexpr u64 Saturated = 0xFFFFFFFFull;
    u64 total = 0;
    u32 bucket = m_ScanCursor;
    for (u32 visited = 0; visited < m_BucketCount; ++visited) {
        total += RemoveFromBucket(m_Buckets[bucket], a, b);
        bucket = (bucket + 1) & (m_BucketCount - 1);
        if (total >= Saturated) {
            m_ScanCursor = bucket;
            return (u32)Saturated;
        }
    }
    return (u32)total;
}

int TRegisterCombinedMap::GetBucketKind(u32 hash) const
{
    if (!m_Buckets) return 0;
    const u64 word = m_Buckets[hash & (m_BucketCount - 1)];
    if (!BucketAddress(word)) return 0;
    return IsMapBucket(word) ? 2 : 1;
}

bool TRegisterCombinedMap::SaveExact(FILE* file, i64 sizeLimit, u64* byteCount, u16 level) const
{
    return ForEachEntry([&](const TChessboardRegisterItem& position, TRegisterCounts counts) {
        if (!IsSelectedForLevel(counts.MovesMate, counts.MovesNoMate, level)) return true;
        u8 record[68];
        WriteRegisterFileRecord(record, counts.MovesMate, counts.MovesNoMate, position);
        if (std::fwrite(record, 1, sizeof record, file) != sizeof record)
            throw std::string("Cannot write to file in TRegisterCombinedMap::SaveExact");
        *byteCount += sizeof record;
        return (i64)*byteCount < sizeLimit - 67;
    });
}

bool TRegisterCombinedMap::SaveExactToMemory(u8* buffer, u64 bufferSize, u64* byteCount, u16 level) const
{
    return ForEachEntry([&](const TChessboardRegisterItem& position, TRegisterCounts counts) {
        if (!IsSelectedForLevel(counts.MovesMate, counts.MovesNoMate, level)) return true;
        if (*byteCount > bufferSize || bufferSize - *byteCount < 68) return false;
        WriteRegisterFileRecord(buffer + *byteCount, counts.MovesMate, counts.MovesNoMate, position);
        *byteCount += 68;
        return true;
    });
}

void TRegisterCombinedMap::Swap(TRegisterCombinedMap& other)
{
    std::swap(m_Buckets, other.m_Buckets);
    std::swap(m_UsedBlocks, other.m_UsedBlocks);
    std::swap(m_BucketCount, other.m_BucketCount);
    std::swap(m_ScanCursor, other.m_ScanCursor);
}
