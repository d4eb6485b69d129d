/*
 * Packs a byte stream into a file of separately compressed buckets and reads it back by byte
 * index. The file has a 32-byte header, a table of 8-byte absolute offsets and the bucket bodies,
 * stored without their LZ4e image headers. PackLz4eBuckets writes the bodies behind a zeroed head
 * and fills the head in last, when the offsets are known. TLz4eBucketReader::Open loads the whole
 * file and checks the table; ReadByte then unpacks through ReadBucket, which rebuilds the image
 * header. Reads need an Open that returned true.
 */
#include "globalregister/Lz4eBucketContainer.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "globalregister/Lz4eEncoder.h"
#include "globalregister/TemporaryFiles.h"
#include "temporaryregister/Lz4PackedImage.h"
#include "temporaryregister/RegisterFileUtils.h"

namespace {

namespace fs = std::filesystem;

struct TMallocFree {
    void operator()(u8* p) const { std::free(p); }
};

bool WriteAll(std::FILE* file, const u8* data, u64 size) { return size == 0 || std::fwrite(data, 1, size, file) == size; }

void WriteProgressLine(const fs::path& path, u64 bucket, u64 read, u64 size, u64 written)
{
    // Mode w truncates the file, so it holds just the line of the latest bucket. A log that cannot
    // be opened does not stop the packing.
    std::FILE* log = OpenRegisterFile(path, "w");
    if (!log) return;
    // Nothing read yet (the first bucket's read failed): the ratio is infinite.
    const double ratio = read ? (double)(32 + written) * 100.0 / (double)read : std::numeric_limits<double>::infinity();
    std::fprintf(log, "Compressed bucket %" PRIu64 ". Packed %" PRIu64 " of %" PRIu64 " (%" PRIu64 "%%). Compression ratio %0.1f%%\n",
                 bucket, read, size, read * 100 / size, ratio);
    std::fclose(log);
}

// The buckets, with their offsets; false at the first short read, failed pack or short write.
bool WriteBuckets(std::FILE* out, std::FILE* source, u64 size, u64 tableEnd, std::vector<u64>& offsets, u64& written,
                  const fs::path& logPath)
{
    std::vector<u8> chunk;
    std::unique_ptr<u8, TMallocFree> packed;
    // No bucket is longer than the data: a small table takes no room of a whole bucket.
    const u64 longest = std::min(size, Lz4eBucketBytes);
    chunk.resize((size_t)longest);
    packed.reset(static_cast<u8*>(std::malloc(Lz4ePackedImageCapacity(longest))));
    if (!packed) return false;
    u64 read = 0;
    for (u64 k = 0; read < size; ++k) {
        const u64 n = std::min(size - read, Lz4eBucketBytes);
        const u64 got = std::fread(chunk.data(), 1, n, source);
        const bool full = got == n;
        read += got;
        u8* image = packed.get();
        u64 length = 0;
        // A short read is not packed. The image header is left out of the file because ReadBucket
        // can rebuild it from the sizes.
        const bool ok = full && EncodeLz4ePackedBucket(chunk.data(), n, &image, &length) &&
                        WriteAll(out, image + Lz4ImageHeaderSize, length - Lz4ImageHeaderSize);
        if (ok) {
            // The offset is taken before written grows, so it marks the bucket's start. With 3
            // buckets the table ends at 56; a first body of 100 bytes puts the second at 156.
            offsets[k] = tableEnd + written;
            written += length - Lz4ImageHeaderSize;
        }
        // The line is written for every bucket, a failed one included; the loop stops after it.
        WriteProgressLine(logPath, k, read, size, written);
        if (!ok) return false;
    }
    return true;
}

} // namespace

// Reads size bytes from the source's current position and does not close it. The result is built
// under a temporary name and handed to path by the commit at the end, so a failed pack leaves no
// half-written file there. A size of 0 gives a file of the 32-byte header alone.
bool PackLz4eBuckets(const fs::path& path, std::FILE* source, u64 size, u16 flags)
{
    const u64 buckets = (size + Lz4eBucketBytes - 1) / Lz4eBucketBytes;
    const u64 tableEnd = 32 + 8 * buckets;
    std::vector<u8> head;
    std::vector<u64> offsets;
    try {
        head.assign((size_t)tableEnd, 0);
        offsets.assign((size_t)buckets, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const fs::path temporary = TemporaryNameFor(path);
    std::FILE* out = OpenRegisterFile(temporary, "wb");
    if (!out) return false;
    fs::path logPath = path;
    logPath += ".log";
    u64 written = 0;
    bool ok = WriteAll(out, head.data(), tableEnd);
    // Running out of memory is caught here so that the file is still closed and the temporary
    // discarded.
    try {
        ok = ok && WriteBuckets(out, source, size, tableEnd, offsets, written, logPath);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (ok) {
        WriteLE64(head.data(), tableEnd + written);
        WriteLE64(head.data() + 8, size);
        WriteLE64(head.data() + 16, Lz4eBucketBytes);
        WriteLE16(head.data() + 24, flags);
        std::memcpy(head.data() + 28, "LZ4e", 4);
        for (u64 k = 0; k < buckets; ++k) WriteLE64(head.data() + 32 + 8 * k, offsets[k]);
        ok = std::fseek(out, 0, SEEK_SET) == 0 && WriteAll(out, head.data(), tableEnd);
    }
    // The fclose stands first so that it also runs after a failure, and its result counts because
    // buffered bytes may be written only then.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        DiscardTemporaryFile(temporary);
        return false;
    }
    return CommitTemporaryFile(temporary, path);
}

bool TLz4eBucketReader::Open(const fs::path& path, std::string& error)
{
    m_vFile.clear();
    m_vOffsets.clear();
    m_uCachedBucket = ~0ull;
    const std::string name = DescribeRegisterPath(path);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open " + name;
        return false;
    }
    const u64 fileSize = (u64)in.tellg();
    if (fileSize < 32) {
        error = name + " is shorter than its header";
        return false;
    }
    m_vFile.resize((size_t)fileSize);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(m_vFile.data()), (std::streamsize)fileSize)) {
        error = "cannot read " + name;
        return false;
    }
    const u8* h = m_vFile.data();
    const u64 size = ReadLE64(h + 8);
    const u64 buckets = (size + Lz4eBucketBytes - 1) / Lz4eBucketBytes;
    // The bucket count is compared by division, since 8 * buckets could overflow for a huge size
    // in a damaged header.
    if (ReadLE64(h) != fileSize || std::memcmp(h + 28, "LZ4e", 4) != 0 || ReadLE64(h + 16) != Lz4eBucketBytes ||
        buckets > (fileSize - 32) / 8) {
        error = name + " has no valid LZ4e container header";
        return false;
    }
    const u64 tableEnd = 32 + 8 * buckets;
    u64 previous = tableEnd;
    for (u64 k = 0; k < buckets; ++k) {
        const u64 offset = ReadLE64(h + 32 + 8 * k);
        if (offset < previous || offset >= fileSize) {
            error = name + ": offset of bucket " + std::to_string(k) + " lies outside the file";
            return false;
        }
        m_vOffsets.push_back(offset);
        // The next offset has to be at least one higher, so a bucket body with no bytes is
        // refused.
        previous = offset + 1;
    }
    m_uSize = size;
    m_uFlags = ReadLE16(h + 24);
    return true;
}

bool TLz4eBucketReader::ReadBucket(u64 bucket, std::vector<u8>& data)
{
    if (bucket >= m_vOffsets.size()) return false;
    const u64 begin = m_vOffsets[bucket];
    // A body ends where the next one begins, the last at the end of the file.
    const u64 end = bucket + 1 < m_vOffsets.size() ? m_vOffsets[bucket + 1] : m_vFile.size();
    const u64 expected = std::min(Lz4eBucketBytes, m_uSize - bucket * Lz4eBucketBytes);
    std::vector<u8> image(Lz4ImageHeaderSize + (end - begin));
    std::memcpy(image.data(), "LZ4e", 4);
    WriteLE32(image.data() + 4, (u32)expected);
    WriteLE32(image.data() + 8, (u32)image.size());
    std::memcpy(image.data() + Lz4ImageHeaderSize, m_vFile.data() + begin, end - begin);
    return DecodeLz4PackedImage(image.data(), image.size(), data) && data.size() == expected;
}

bool TLz4eBucketReader::ReadByte(u64 index, u8& value)
{
    if (index >= m_uSize) return false;
    const u64 bucket = index / Lz4eBucketBytes;
    if (bucket != m_uCachedBucket) {
        // The cache is marked empty before the read, because a failed ReadBucket may already have
        // changed m_vCached. Since a read can replace the cached bucket, threads sharing one
        // reader need a lock of their own.
        m_uCachedBucket = ~0ull;
        if (!ReadBucket(bucket, m_vCached)) return false;
        m_uCachedBucket = bucket;
    }
    value = m_vCached[index % Lz4eBucketBytes];
    return true;
}
