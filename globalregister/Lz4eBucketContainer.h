// The ".packed.lz4" container: the 32-byte header of the packed containers (size word = file size, the
// data size in bytes, the bucket size 16 MiB as a u64, the flags as a u16 at 24, 0 at 26, "LZ4e" at 28),
// one u64 file offset per bucket, then the buckets: each the LZ4e sequence stream of up to 16 MiB of the
// data (the image without its 16-byte header); the last bucket runs to the end of the file.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Types.h"

inline constexpr u64 Lz4eBucketBytes = 16777216;

// Packs `size` bytes read from `source` (from its current position) into a new container at `path`, and
// keeps the progress line of the last bucket in path + ".log". The container is written under a temporary
// name and takes the place of an older one only when complete; a failed pack leaves nothing behind.
bool PackLz4eBuckets(const std::filesystem::path& path, std::FILE* source, u64 size, u16 flags);

// Reads a container back (a checking and measuring tool: the file is held in memory), one bucket decoded at
// a time and the last one kept. Open() checks the header and every offset
// against the file before any bucket is decoded; a bucket that does not decode to its exact size is refused.
class TLz4eBucketReader {
public:
    bool Open(const std::filesystem::path& path, std::string& error);
    u64 GetSize() const { return m_uSize; }
    u16 GetFlags() const { return m_uFlags; }
    u64 GetBucketCount() const { return m_vOffsets.size(); }
    // The byte at `index` of the data; false for an index past it or a bucket that does not decode.
    bool ReadByte(u64 index, u8& value);
    // The whole bucket; false as above.
    bool ReadBucket(u64 bucket, std::vector<u8>& data);

private:
    std::vector<u8> m_vFile;
    std::vector<u64> m_vOffsets;
    u64 m_uSize = 0;
    u16 m_uFlags = 0;
    u64 m_uCachedBucket = ~0ull;
    std::vector<u8> m_vCached;
};
