// The interface of a random-access packed buffer: an array of precalculated entries cut into buckets that
// are coded one by one, so that one entry is read by decoding one bucket. The ".packed.lzw" container
// holds a 32-byte header, one u64 file offset per bucket, then the buckets (little-endian throughout).
#pragma once
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "core/Types.h"
#include "platform/Sync.h"

namespace RandomAccessLZWBuffer {

struct TUnpackedData {
    std::unique_ptr<u8[]> Data;  // element count x element size bytes; null on failure
    u64 Count = 0;
};

// Header flags of a container.
inline constexpr u16 PackedFlagCombinationIndex = 2;
inline constexpr u16 PackedFlagTwoByteElements = 4;
inline constexpr u32 PackedHeaderSize = 32;
inline constexpr u64 PackedDictionaryFlag = 1ull << 63;

class CRandomAccessPackedBufferBase {
public:
    virtual ~CRandomAccessPackedBufferBase() = default;
    virtual bool Load(const std::filesystem::path& path, bool bKeepOnDisk) = 0;
    virtual bool Save(const std::filesystem::path& path, bool bCallOnSave, u16 flags) = 0;
    // One element (the never-computed value when its bucket cannot be decoded). One base serves the byte and
    // the 16-bit buffers and every caller holds the base, so an element travels as u32, which holds either
    // width unchanged.
    virtual u32 Get(u64 index, bool bWholeBucket = false) = 0;
    virtual bool Update(u64 index, u32 value) = 0;
    virtual TUnpackedData UnpackAll() = 0;
    // The largest known value from element 1 on, and the first maxCount indexes that hold it.
    virtual u32 GetMaxValueIndexes(std::set<u64>& indexes, u32 maxCount) = 0;
    virtual bool Pack(u64 count, const void* source, bool bShrink, u32 minBucketBytes, u32 extraBytes, u32 repeat) = 0;
    virtual u64 GetPackedSize() const = 0;
    virtual u64 GetMemoryUsage() const = 0;
    virtual void OnSave(const std::filesystem::path&, bool, u16) {}
    virtual void ResetCache() = 0;
    virtual void SetHeaderValue(u32 value) = 0;
    virtual u32 GetHeaderValue() const = 0;
    virtual u32 GetBucketSize() const = 0;
    virtual bool IsOnDisk() const = 0;
    virtual bool PackFile(const std::filesystem::path& outPath, std::FILE* source, u64 count, u16 flags) = 0;
    virtual u32 GetElementSize() const = 0;
    // Beyond the operations above, which keep their order: the elements held, and the bytes held for the image
    // in memory (its table alone when the buckets stay on disk; a pack holds about what it wrote, not the worst
    // case of its element count).
    virtual u64 GetElementCount() const = 0;
    virtual u64 GetImageCapacity() const = 0;
};

} // namespace RandomAccessLZWBuffer

using RandomAccessLZWBuffer::CRandomAccessPackedBufferBase;

// Serialises every seek and read of a bucket from disk across all buffers.
extern TPlatformLock PackedBucketReadLock;

// A buffer for a container header: the element width and bucket size it names, the dictionary flag.
// Null for a header whose bucket size is neither 8,192 nor 16,384.
std::unique_ptr<CRandomAccessPackedBufferBase> CreateRandomAccessLzwBuffer(bool twoByteElements, u32 bucketSize, bool plainDictionary);
// The one-slot, lock-free buffer of the packing tool (plain dictionary, 16,384-element buckets).
std::unique_ptr<CRandomAccessPackedBufferBase> CreatePackingLzwBuffer(bool twoByteElements);
