#include "globalregister/Lz4eEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "temporaryregister/RegisterFileUtils.h"

namespace {

constexpr u64 MaxImageBytes = 0xFFFFFFFFull;
constexpr u64 HeaderBytes = 16;
constexpr u64 MinMatch = 4;
constexpr u64 LongMatch = 19;
constexpr u64 NearWindow = 65536;
constexpr size_t ChainDrop = 32;

u32 ReadGroup(const u8* p)
{
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

u32 HashGroup(u32 v) { return ((v >> 15) ^ v) & 0xFFFF; }

u64 WriteContinuedRest(u8* out, u64 rest)
{
    u64 written = 0;
    for (; rest >= 255; rest -= 255) out[written++] = 255;
    out[written++] = (u8)rest;
    return written;
}

// Leading bytes in which a and b agree, at most limit; 8 at a time, never past the data.
u64 CommonLength(const u8* a, const u8* b, u64 limit)
{
    u64 length = 0;
    while (length + 8 <= limit) {
        u64 x, y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) break;
        length += 8;
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
}

void FilePosition(Lz4eHashChains& chains, const u8* data, u64 p)
{
    TLz4eChain& chain = chains.Get(HashGroup(ReadGroup(data + p)));
    if (chain.Size() >= Lz4eChainLimit) chain.DropOldest(ChainDrop);
    chain.Positions.push_back(p);
}

// The longest match for pos; 0 for none.
u64 FindMatch(const Lz4eHashChains& chains, const u8* data, u64 n, u64 pos, u64& source)
{
    const u32 group = ReadGroup(data + pos);
    const TLz4eChain* chain = chains.Find(HashGroup(group));
    u64 best = 0;
    for (size_t k = chain ? chain->Size() : 0; k-- > 0;) {
        const u64 q = chain->At(k);
        if (ReadGroup(data + q) != group) continue;
        const u64 distance = pos - q;
        if (distance >= Lz4eWindow) break;
        if (distance < MinMatch) continue;
        u64 limit = n - pos;
        if (distance < 16) limit = std::min(limit, distance);
        // Only a longer match counts: one that differs at the byte after the best so far cannot be.
        if (best >= limit || (best > 0 && data[q + best] != data[pos + best])) continue;
        const u64 length = CommonLength(data + q, data + pos, limit);
        if (length > best && (distance < NearWindow || length >= LongMatch)) {
            best = length;
            source = q;
            // Nothing older can be longer, and an equal length never replaces a nearer match.
            if (best == n - pos) break;
        }
    }
    return best;
}

// Bytes one sequence may take at most.
u64 SequenceBound(u64 literals, u64 match) { return 1 + literals / 255 + 1 + literals + 1 + match / 255 + 1 + 3; }

bool Encode(const u8* data, u64 n, u8** buffer, u64* length, bool bucket)
{
    if (n > MaxImageBytes) return false;
    const bool allocated = *buffer == nullptr;
    const u64 capacity = Lz4ePackedImageCapacity(n);
    // A failure releases only a buffer this call allocated. A buffer the caller gave stays its own, pointer
    // included: the bucket packer keeps it in a holder that frees it when the packing ends, so releasing it here
    // (after an oversized image or any other failure) would free it twice.
    auto fail = [&] {
        if (allocated) {
            std::free(*buffer);
            *buffer = nullptr;
        }
        return false;
    };
    try {
        Lz4eHashChains chains;
        if (allocated) {
            *buffer = static_cast<u8*>(std::malloc(capacity));
            if (!*buffer) return false;
        }
        u8* out = *buffer;
        std::memcpy(out, "LZ4e", 4);
        WriteLE32(out + 4, (u32)n);
        WriteLE32(out + 8, 0);
        WriteLE32(out + 12, 0);
        u64 written = HeaderBytes;
        u64 anchor = 0, pos = 0, inserted = 0, lastTrim = 0;
        while (pos < n) {
            for (u64 p = inserted; p < pos; ++p)
                if (n - p >= 4) FilePosition(chains, data, p);
            inserted = pos;
            if (pos - lastTrim >= Lz4eWindow) {
                TrimLz4eHashChains(chains, pos);
                lastTrim = pos;
            }
            u64 source = 0;
            const u64 best = n - pos >= 4 ? FindMatch(chains, data, n, pos, source) : 0;
            if (best == 0) {
                ++pos;
                continue;
            }
            if (written + SequenceBound(pos - anchor, best) > capacity) return fail();
            written += EmitLz4eSequence(out + written, pos - anchor, best, data + anchor, pos - source);
            anchor = pos + best;
            pos = anchor;
        }
        if (written + SequenceBound(n - anchor, 0) > capacity) return fail();
        written += EmitLz4eSequence(out + written, n - anchor, 0, data + anchor, 0);
        if (written > MaxImageBytes) return fail();
        WriteLE32(out + 8, (u32)written);
        // Only a buffer this call allocated is made to fit: the caller's own buffer is the caller's to keep
        // (reallocated here, the pointer the caller holds for it would dangle).
        if (allocated && !bucket && written < capacity) {
            if (u8* shrunk = static_cast<u8*>(std::realloc(*buffer, written))) *buffer = shrunk;
        }
        *length = written;
        return true;
    } catch (const std::bad_alloc&) {
        return fail();
    }
}

} // namespace

u64 Lz4ePackedImageCapacity(u64 n)
{
    const u64 literalsOnly = n < 15 ? 17 + n : 18 + n + (n - 15) / 255;
    // The bound of one sequence beyond the stream, so that the last one is always checked against room: each
    // sequence is checked before it is written (a stream that packs badly would otherwise write past the
    // buffer's end, corrupting the memory after it), and the 8 bytes leave room for that check to pass on any
    // stream the usual bound holds.
    return std::max(n * 105 / 100 + 16, literalsOnly) + 8;
}

bool EncodeLz4ePackedImage(const u8* data, u64 n, u8** buffer, u64* length) { return Encode(data, n, buffer, length, false); }

bool EncodeLz4ePackedBucket(const u8* data, u64 n, u8** buffer, u64* length) { return Encode(data, n, buffer, length, true); }

void TLz4eChain::DropOldest(std::size_t count)
{
    Head += std::min(count, Size());
    if (Head >= Lz4eChainLimit || Head == Positions.size()) {
        Positions.erase(Positions.begin(), Positions.begin() + (std::ptrdiff_t)Head);
        Head = 0;
    }
}

void TrimLz4eHashChains(Lz4eHashChains& chains, u64 pos)
{
    for (TLz4eChain& chain : chains.Chains) {
        size_t keep = chain.Size();
        while (keep > 0 && pos - chain.At(keep - 1) < Lz4eWindow) --keep;
        // The newest position too far back goes with everything older.
        chain.DropOldest(keep);
    }
}

u64 EmitLz4eSequence(u8* destination, u64 literalCount, u64 matchLength, const u8* literals, u64 offset)
{
    u8 token = (u8)(std::min<u64>(literalCount, 15) * 16);
    if (matchLength > 0) token = (u8)(token + (matchLength < LongMatch ? matchLength - MinMatch : 15));
    u64 written = 0;
    destination[written++] = token;
    if (literalCount >= 15) written += WriteContinuedRest(destination + written, literalCount - 15);
    if (literalCount) std::memcpy(destination + written, literals, literalCount);
    written += literalCount;
    if (matchLength == 0) return written;
    if (matchLength >= LongMatch) {
        const u64 extra = std::min<u64>(matchLength - LongMatch, 127);
        destination[written++] = (u8)(extra + (offset >= NearWindow ? 128 : 0));
        if (extra == 127) written += WriteContinuedRest(destination + written, matchLength - 146);
    }
    destination[written++] = (u8)(offset & 0xFF);
    destination[written++] = (u8)((offset >> 8) & 0xFF);
    if (offset >= NearWindow) destination[written++] = (u8)((offset >> 16) & 0xFF);
    return written;
}
