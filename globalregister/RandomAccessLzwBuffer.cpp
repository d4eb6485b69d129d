// The LZW random-access buffers. A container file is outside input: its size word must be the file's
// size, its offsets must rise within the file and no bucket may be longer than the worst coding of a full
// bucket, so a look-up never reads past the image or the read buffer; a damaged bucket reads as the
// never-computed value. Packed files are written under a temporary name and put in place only when
// complete, so a failed pack replaces nothing.
#include "globalregister/RandomAccessPackedBuffer.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "platform/TextUtils.h"
#include "globalregister/LzwBucketCodec.h"
#include "globalregister/TemporaryFiles.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "temporaryregister/RegisterHooks.h"

TPlatformLock PackedBucketReadLock{4000};

namespace RandomAccessLZWBuffer {

namespace fs = std::filesystem;

namespace {

constexpr u32 FreeSlot = 0xFFFFFFFFu;
constexpr u64 PackFileChunkElements = 0x20000000ull;

u64 FileSizeOf(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0) return ~0ull;
#ifdef _WIN32
    const long long size = _ftelli64(file);
#else
    const long long size = ftello(file);
#endif
    return size < 0 ? ~0ull : (u64)size;
}

void ShowUnpackError()
{
    ShowRegisterMessage(LanguageId == 0 ? L"B\u0142\u0105d rozpakowywania danych LZW" : L"Error unpacking LZW data", L"Error");
}

// The image of a buffer lives in malloc'ed memory, so that a pack can shrink it in place where the system allows.
struct TFreeDeleter {
    void operator()(u8* block) const { std::free(block); }
};
using TImage = std::unique_ptr<u8[], TFreeDeleter>;

class TOptionalLock {
public:
    TOptionalLock(TPlatformLock& lock, bool use) : m_Lock(use ? &lock : nullptr)
    {
        if (m_Lock) m_Lock->Lock();
    }
    ~TOptionalLock()
    {
        if (m_Lock) m_Lock->Unlock();
    }

private:
    TPlatformLock* m_Lock;
};

} // namespace

template <class TElement, u32 BucketSize, u32 Unused3, u32 DecoderSlots, bool bLocking, u32 Unused6>
class CRandomAccessLZWBuffer final : public CRandomAccessPackedBufferBase {
    static_assert(BucketSize == 8192 || BucketSize == 16384);
    static constexpr u32 MaxCodes = BucketSize == 8192 ? 2048 : 4096;
    // A code is at most 13 bits wide and stands for at least one element.
    static constexpr u64 MaxCodedBucketBytes = ((u64)BucketSize * 13 + 7) / 8;
    // The padding a chunked container puts after each chunk's last bucket.
    static constexpr u64 MaxBucketSpan = MaxCodedBucketBytes + 8;
    static constexpr u32 UnknownValue = sizeof(TElement) == 1 ? 255 : 65535;
    using TDictionary = CLZWDictionary<TElement, MaxCodes>;

    struct TSlot {
        std::vector<TElement> Decoded;
        std::unique_ptr<TDictionary> Dictionary;
        std::vector<u8> ReadBuffer;
        std::atomic<u32> Bucket{FreeSlot};
    };

public:
    // Every slot gets its decoded bucket and its dictionary here: slot 0's dictionary is built with the preset,
    // kept as the preset copy and copied into the other slots. A lack of memory is the allocation error of the
    // construction, which the loader's caller handles; the buffer that is built decodes in every slot.
    explicit CRandomAccessLZWBuffer(bool bPlainDictionary) : m_bPlainDictionary(bPlainDictionary)
    {
        for (TSlot& slot : m_Slots) {
            slot.Decoded.resize(BucketSize);
            slot.Dictionary = std::make_unique<TDictionary>();
        }
        TDictionary& first = *m_Slots[0].Dictionary;
        if (bPlainDictionary) InitPlainLzwDictionary(first);
        else InitExtendedLzwDictionary(first);
        m_Preset.CopyFrom(first);
        for (u32 s = 1; s < DecoderSlots; ++s) m_Slots[s].Dictionary->CopyFrom(first);
    }

    ~CRandomAccessLZWBuffer() override { ResetCache(); }

    bool Load(const fs::path& path, bool bKeepOnDisk) override
    {
        ResetCache();
        TFileHandle file(OpenRegisterFile(path, "rb"));
        if (!file) return false;
        ReleaseAll();
        const u64 fileSize = FileSizeOf(file.get());
        u8 header[PackedHeaderSize];
        if (!SeekFileTo(file.get(), 0) || std::fread(header, 1, PackedHeaderSize, file.get()) != PackedHeaderSize) return false;
        const u64 size = ReadLE64(header) & ~PackedDictionaryFlag;
        const u64 count = ReadLE64(header + 8);
        if (ReadLE32(header + 16) != BucketSize || size != fileSize) return false;
        const u64 buckets = count / BucketSize + (count % BucketSize != 0);
        if (buckets > 0xFFFFFFFFull || buckets > (size - PackedHeaderSize) / 8) return false;
        const u64 tableEnd = PackedHeaderSize + 8 * buckets;
        TImage image;
        if (!bKeepOnDisk) image.reset(static_cast<u8*>(std::malloc((size_t)size)));
        const u64 held = image ? size : tableEnd;
        if (!image) image.reset(static_cast<u8*>(std::malloc((size_t)tableEnd)));
        if (!image) return false;
        std::memcpy(image.get(), header, PackedHeaderSize);
        if (std::fread(image.get() + PackedHeaderSize, 1, held - PackedHeaderSize, file.get()) != held - PackedHeaderSize) return false;
        WriteLE64(image.get(), size);
        if (!AreOffsetsSound(image.get(), buckets, size)) return false;
        if (held != size) {
            // A read buffer that cannot be had ends the load: the file closes and the table goes with the
            // locals, and the buffers given so far are released.
            try {
                for (TSlot& slot : m_Slots) slot.ReadBuffer.assign(MaxBucketSpan, 0);
            } catch (const std::bad_alloc&) {
                for (TSlot& slot : m_Slots) std::vector<u8>().swap(slot.ReadBuffer);
                return false;
            }
            m_DataFile = std::move(file);
        }
        m_Image = std::move(image);
        m_uImageAllocated = held;
        m_uElementCount = count;
        m_uImageSize = size;
        m_uBucketCount = (u32)buckets;
        return true;
    }

    bool Save(const fs::path& path, bool bCallOnSave, u16 flags) override
    {
        if (bCallOnSave) OnSave(path, bCallOnSave, flags);
        if (!m_Image || m_DataFile) return false;
        WriteLE16(m_Image.get() + 24, flags);
        std::memset(m_Image.get() + 26, 0, 6);
        const fs::path temporary = TemporaryNameFor(path);
        std::FILE* file = OpenRegisterFile(temporary, "wb");
        if (!file) return false;
        u8 sizeWord[8];
        WriteLE64(sizeWord, m_uImageSize | (m_bPlainDictionary ? PackedDictionaryFlag : 0));
        bool ok = std::fwrite(sizeWord, 1, 8, file) == 8;
        ok = ok && std::fwrite(m_Image.get() + 8, 1, m_uImageSize - 8, file) == m_uImageSize - 8;
        ok = std::fclose(file) == 0 && ok;
        if (!ok) {
            DiscardTemporaryFile(temporary);
            return false;
        }
        return CommitTemporaryFile(temporary, path);
    }

    u32 Get(u64 index, bool bWholeBucket) override
    {
        if (index >= m_uElementCount) return UnknownValue;
        const u32 bucket = (u32)(index / BucketSize);
        const u32 position = (u32)(index % BucketSize);
        TSlot& slot = AcquireDecoderSlot(bucket);
        const u32 wanted = bWholeBucket ? BucketElementCount(bucket) : position + 1;
        const u32 produced = DecodeBucketIntoSlot(bucket, wanted, slot);
        const u32 value = produced > position ? (u32)slot.Decoded[position] : UnknownValue;
        slot.Bucket.store(FreeSlot, std::memory_order_release);
        return value;
    }

    bool Update(u64, u32) override { throw "Call to Update for non-update'able instance of CRandomAccessLZWBuffer."; }

    TUnpackedData UnpackAll() override
    {
        TOptionalLock guard(m_InstanceLock, bLocking);
        TUnpackedData result;
        std::unique_ptr<u8[]> block(new (std::nothrow) u8[m_uElementCount * sizeof(TElement) + 1]);
        if (!block) return result;
        u64 appended = 0;
        for (u32 b = 0; b < m_uBucketCount; ++b) {
            const u32 expected = BucketElementCount(b);
            TSlot& slot = AcquireDecoderSlot(b);
            const u32 produced = DecodeBucketIntoSlot(b, expected, slot);
            if (produced == expected) std::memcpy(block.get() + appended * sizeof(TElement), slot.Decoded.data(), expected * sizeof(TElement));
            slot.Bucket.store(FreeSlot, std::memory_order_release);
            if (produced != expected) break;
            appended += expected;
        }
        if (appended != m_uElementCount) {
            ShowUnpackError();
            return result;
        }
        result.Data = std::move(block);
        result.Count = m_uElementCount;
        return result;
    }

    u32 GetMaxValueIndexes(std::set<u64>& indexes, u32 maxCount) override
    {
        TOptionalLock guard(m_InstanceLock, bLocking);
        u32 best = 0;
        for (u32 b = 0; b < m_uBucketCount; ++b) {
            const u32 expected = BucketElementCount(b);
            TSlot& slot = AcquireDecoderSlot(b);
            const u32 produced = DecodeBucketIntoSlot(b, expected, slot);
            for (u32 i = (b == 0 ? 1 : 0); i < produced && i < expected; ++i) {
                const u32 value = slot.Decoded[i];
                if (value < best) continue;
                if (value > best) {
                    if (value == UnknownValue) continue;
                    indexes.clear();
                    best = value;
                }
                if (indexes.size() < maxCount) indexes.insert((u64)b * BucketSize + i);
            }
            slot.Bucket.store(FreeSlot, std::memory_order_release);
        }
        return best;
    }

    bool Pack(u64 count, const void* source, bool bShrink, u32 minBucketBytes, u32 extraBytes, u32 repeat) override
    {
        ReleaseAll();
        const u64 total = count * repeat;
        if (repeat != 0 && total / repeat != count) return false;
        const u64 buckets = total / BucketSize + (total % BucketSize != 0);
        if (buckets > 0xFFFFFFFFull) return false;
        if (!m_EncoderIndex) {
            try {
                m_EncoderIndex = std::make_unique<CLZWEncoderIndex<MaxCodes>>();
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        // The room for the coded buckets, taken at once: a bucket that does not fit into what the buckets
        // before it left fails the pack. The coder adds its bits into zeros, so the whole block starts zeroed.
        const u64 capacity = (std::max<u64>(minBucketBytes, BucketSize) + 8) * buckets + PackedHeaderSize;
        const u64 allocated = capacity + 8 * (buckets + 4);
        if (allocated > (u64)SIZE_MAX) return false;
        TImage image(static_cast<u8*>(std::calloc((size_t)allocated, 1)));
        if (!image) return false;
        u64 end = PackedHeaderSize + 8 * buckets;
        WriteLE64(image.get() + 8, total);
        WriteLE32(image.get() + 16, BucketSize);
        const TElement* elements = static_cast<const TElement*>(source);
        // A repeated source has buckets that run over the end of one repetition into the next: their elements
        // are gathered first.
        std::vector<TElement> gathered;
        if (repeat > 1) {
            try {
                gathered.resize(BucketSize);
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        u64 remaining = capacity;
        for (u32 b = 0; b < buckets; ++b) {
            WriteLE64(image.get() + PackedHeaderSize + 8ull * b, end);
            const u64 first = (u64)b * BucketSize;
            const u32 n = (u32)std::min<u64>(BucketSize, total - first);
            const TElement* input = elements + first;
            if (repeat > 1) {
                for (u32 i = 0; i < n; ++i) gathered[i] = elements[(first + i) % count];
                input = gathered.data();
            }
            const u32 coded = EncodeLzwBucket(*m_Slots[0].Dictionary, m_Preset, *m_EncoderIndex, image.get() + end, remaining, input, n);
            if (coded == 0) return false;
            const u64 used = std::max<u64>(coded, minBucketBytes);
            // Buckets that coded longer than minBucketBytes leave less than minBucketBytes to a later one; its
            // padding would run past the block and the room left would wrap round below zero, so that bucket
            // does not fit.
            if (used > remaining) return false;
            end += used;
            remaining -= used;
        }
        m_uImageSize = end;
        if (extraBytes) m_uImageSize = std::min<u64>(end + extraBytes, allocated);
        WriteLE64(image.get(), m_uImageSize);
        u64 held = allocated;
        if (bShrink && held > m_uImageSize && m_uImageSize > 0) {
            // When the smaller block cannot be had, the larger one stays.
            if (u8* shrunk = static_cast<u8*>(std::realloc(image.get(), (size_t)m_uImageSize))) {
                (void)image.release();
                image.reset(shrunk);
                held = m_uImageSize;
            }
        }
        m_Image = std::move(image);
        m_uImageAllocated = held;
        m_uElementCount = total;
        m_uBucketCount = (u32)buckets;
        return true;
    }

    u64 GetPackedSize() const override { return m_Image ? m_uImageSize + 8 : 8; }
    u64 GetImageCapacity() const override { return m_Image ? m_uImageAllocated : 0; }
    u64 GetMemoryUsage() const override { return m_DataFile ? 8ull * m_uBucketCount + 40 : GetPackedSize(); }
    void ResetCache() override
    {
        TOptionalLock guard(m_CacheLock, bLocking);
        m_mapCachedBuckets.clear();
        m_setCachedBuckets.clear();
    }
    void SetHeaderValue(u32 value) override
    {
        if (m_Image) WriteLE32(m_Image.get() + 20, value);
    }
    u32 GetHeaderValue() const override { return m_Image ? ReadLE32(m_Image.get() + 20) : 0; }
    u32 GetBucketSize() const override { return BucketSize; }
    bool IsOnDisk() const override { return m_DataFile != nullptr; }
    u32 GetElementSize() const override { return sizeof(TElement); }
    u64 GetElementCount() const override { return m_uElementCount; }

    bool PackFile(const fs::path& outPath, std::FILE* source, u64 count, u16 flags) override
    {
        // The flags decide the width of the elements read from the source. The chunk is coded as elements of this
        // buffer's own width, so a width other than it would pack another table than the source: two-byte
        // elements in a one-byte buffer would keep half of the bytes read, one-byte elements in a two-byte buffer
        // would code twice the bytes read. Such a call fails instead of writing that container.
        const u32 width = (flags & PackedFlagTwoByteElements) ? 2 : 1;
        if (width != sizeof(TElement) || !source) return false;
        const u64 buckets = count / BucketSize + (count % BucketSize != 0);
        const u64 tableEnd = PackedHeaderSize + 8 * buckets;
        std::vector<u64> offsets;
        std::vector<TElement> chunk;
        try {
            offsets.resize(buckets);
            chunk.resize((size_t)std::min(count, PackFileChunkElements));
        } catch (const std::bad_alloc&) {
            return false;
        }
        const fs::path temporary = TemporaryNameFor(outPath);
        std::FILE* out = OpenRegisterFile(temporary, "w+b");
        if (!out) return false;
        bool ok = WriteZeros(out, tableEnd);
        u64 written = tableEnd;
        u64 done = 0;
        while (ok && done < count) {
            const u64 n = std::min(count - done, PackFileChunkElements);
            ok = std::fread(chunk.data(), sizeof(TElement), n, source) == n && Pack(n, chunk.data(), false, 0, 0, 1);
            if (!ok) break;
            const u64 chunkTable = PackedHeaderSize + 8 * (u64)m_uBucketCount;
            const u64 firstBucket = done / BucketSize;
            for (u32 b = 0; b < m_uBucketCount; ++b)
                offsets[firstBucket + b] = ReadLE64(m_Image.get() + PackedHeaderSize + 8ull * b) - chunkTable + written;
            const u64 bytes = m_uImageSize - chunkTable;
            ok = std::fwrite(m_Image.get() + chunkTable, 1, bytes, out) == bytes && WriteZeros(out, 8);
            written += bytes + 8;
            done += n;
        }
        ReleaseAll();
        if (ok) {
            std::vector<u8> head(tableEnd, 0);
            WriteLE64(head.data(), written | (m_bPlainDictionary ? PackedDictionaryFlag : 0));
            WriteLE64(head.data() + 8, count);
            WriteLE64(head.data() + 16, BucketSize);
            WriteLE16(head.data() + 24, flags);
            for (u64 b = 0; b < buckets; ++b) WriteLE64(head.data() + PackedHeaderSize + 8 * b, offsets[b]);
            ok = SeekFileTo(out, 0) && std::fwrite(head.data(), 1, tableEnd, out) == tableEnd;
        }
        ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            DiscardTemporaryFile(temporary);
            return false;
        }
        return CommitTemporaryFile(temporary, outPath);
    }

private:
    static bool WriteZeros(std::FILE* file, u64 count)
    {
        static const u8 zeros[4096] = {};
        while (count) {
            const u64 n = std::min<u64>(count, sizeof(zeros));
            if (std::fwrite(zeros, 1, n, file) != n) return false;
            count -= n;
        }
        return true;
    }

    static bool AreOffsetsSound(const u8* image, u64 buckets, u64 size)
    {
        u64 previous = PackedHeaderSize + 8 * buckets;
        for (u64 b = 0; b < buckets; ++b) {
            const u64 offset = ReadLE64(image + PackedHeaderSize + 8 * b);
            if (offset < previous || offset > size) return false;
            const u64 next = b + 1 < buckets ? ReadLE64(image + PackedHeaderSize + 8 * (b + 1)) : size;
            if (next < offset || next - offset > MaxBucketSpan) return false;
            previous = offset;
        }
        return true;
    }

    u32 BucketElementCount(u32 bucket) const
    {
        return (u32)std::min<u64>(BucketSize, m_uElementCount - (u64)bucket * BucketSize);
    }

    u64 BucketOffset(u32 bucket) const { return ReadLE64(m_Image.get() + PackedHeaderSize + 8ull * bucket); }
    u64 BucketEnd(u32 bucket) const { return bucket + 1 < m_uBucketCount ? BucketOffset(bucket + 1) : m_uImageSize; }

    TSlot& AcquireDecoderSlot(u32 bucket)
    {
        TOptionalLock guard(m_SlotLock, bLocking);
        for (;;) {
            for (TSlot& slot : m_Slots) {
                u32 expected = FreeSlot;
                if (slot.Bucket.compare_exchange_strong(expected, bucket, std::memory_order_acquire)) return slot;
            }
            std::this_thread::yield();
        }
    }

    // The elements decoded; 0 (read as never computed) for a bucket that cannot be read or decoded.
    u32 DecodeBucketIntoSlot(u32 bucket, u32 wanted, TSlot& slot)
    {
        const u64 offset = BucketOffset(bucket);
        const u64 length = BucketEnd(bucket) - offset;
        const u8* input = nullptr;
        if (m_DataFile) {
            TPlatformLockGuard lock(PackedBucketReadLock);
            if (length > slot.ReadBuffer.size() || !SeekFileTo(m_DataFile.get(), offset) ||
                std::fread(slot.ReadBuffer.data(), 1, length, m_DataFile.get()) != length)
                return 0;
            input = slot.ReadBuffer.data();
        } else {
            input = m_Image.get() + offset;
        }
        return DecodeLzwBucket(*slot.Dictionary, m_Preset, input, length, wanted, slot.Decoded.data(), BucketElementCount(bucket));
    }

    void ReleaseAll()
    {
        m_Image.reset();
        m_DataFile.reset();
        m_uImageAllocated = m_uImageSize = m_uElementCount = 0;
        m_uBucketCount = 0;
    }

    struct TFileCloser {
        void operator()(std::FILE* file) const
        {
            if (file) std::fclose(file);
        }
    };
    using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

    u64 m_uElementCount = 0;
    TImage m_Image;
    u64 m_uImageAllocated = 0;
    TFileHandle m_DataFile;
    u64 m_uImageSize = 0;
    u32 m_uBucketCount = 0;
    TSlot m_Slots[DecoderSlots];
    TDictionary m_Preset;
    // Made by the first packing: a buffer read from a file never packs, and the index takes half a megabyte.
    std::unique_ptr<CLZWEncoderIndex<MaxCodes>> m_EncoderIndex;
    TPlatformLock m_InstanceLock{6000};
    TPlatformLock m_SlotLock{4000};
    TPlatformLock m_CacheLock{4000};
    bool m_bPlainDictionary;
    // The decoded-bucket cache and the ordered record of its buckets: no operation fills them (every Get decodes
    // afresh); ResetCache and the destructor empty them.
    std::map<u32, std::vector<TElement>> m_mapCachedBuckets;
    std::set<u32> m_setCachedBuckets;
};

} // namespace RandomAccessLZWBuffer

using namespace RandomAccessLZWBuffer;

std::unique_ptr<CRandomAccessPackedBufferBase> CreateRandomAccessLzwBuffer(bool twoByteElements, u32 bucketSize, bool plainDictionary)
{
    const bool small = bucketSize == 8192;
    if (!small && bucketSize != 16384) return nullptr;
    if (twoByteElements) {
        if (small) return std::make_unique<CRandomAccessLZWBuffer<unsigned short, 8192, 0, 8, 1, 0>>(plainDictionary);
        return std::make_unique<CRandomAccessLZWBuffer<unsigned short, 16384, 0, 8, 1, 0>>(plainDictionary);
    }
    if (small) return std::make_unique<CRandomAccessLZWBuffer<unsigned char, 8192, 0, 8, 1, 0>>(plainDictionary);
    return std::make_unique<CRandomAccessLZWBuffer<unsigned char, 16384, 0, 8, 1, 0>>(plainDictionary);
}

std::unique_ptr<CRandomAccessPackedBufferBase> CreatePackingLzwBuffer(bool twoByteElements)
{
    if (twoByteElements) return std::make_unique<CRandomAccessLZWBuffer<unsigned short, 16384, 0, 1, 0, 0>>(true);
    return std::make_unique<CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0>>(true);
}
