#include "temporaryregister/Lz4PackedImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "temporaryregister/RegisterFileUtils.h"

namespace {

constexpr u64 MaxImageBytes = 0xFFFFFFFFull;
constexpr u64 Window = 65535;
constexpr u32 HashCount = 65536;
constexpr size_t ChainLimit = 2048;
constexpr size_t ChainKeep = 2032;
constexpr u64 MinMatch = 4;
constexpr u64 ShortOffsetLimit = 16;  // matches with nearer offsets never run past their offset
// One image byte unpacks to at most 255 bytes (a length-extension byte), so a larger stated size is a lie.
constexpr u64 MaxExpansionPerByte = 256;

u32 ReadWord(const u8* p)
{
    u32 w;
    std::memcpy(&w, p, 4);
    return w;
}

u32 PositionHash(const u8* p)
{
    const u32 w = ReadWord(p);
    return ((w >> 15) ^ w) & 0xFFFF;
}

u64 WriteLengthExtension(u8* out, u64 rest)
{
    u64 written = 0;
    for (u64 i = 0; i < rest / 255; ++i) out[written++] = 255;
    out[written++] = (u8)(rest % 255);
    return written;
}

// The chains of earlier positions per hash, oldest first, bounded in length and in distance.
class TMatchFinder {
public:
    TMatchFinder(const u8* source, u64 size) : m_Source(source), m_Size(size), m_Chains(HashCount) {}

    void EnterPositionsBefore(u64 i)
    {
        for (; m_NextToEnter < i; ++m_NextToEnter) {
            if (m_NextToEnter + 4 > m_Size) continue;
            auto& chain = m_Chains[PositionHash(m_Source + m_NextToEnter)];
            if (chain.size() >= ChainLimit) chain.erase(chain.begin(), chain.begin() + (chain.size() - ChainKeep));
            chain.push_back((u32)m_NextToEnter);
        }
        if (i - m_LastSweep < 65536) return;
        for (auto& chain : m_Chains) {
            const auto firstNear = std::find_if(chain.begin(), chain.end(), [&](u32 p) { return i - p <= Window; });
            chain.erase(chain.begin(), firstNear);
        }
        m_LastSweep = i;
    }

    // The longest match at i, the nearest among equals; length 0 when none.
    u64 FindMatch(u64 i, u64& offset) const
    {
        if (m_Size - i < MinMatch) return 0;
        const u32 word = ReadWord(m_Source + i);
        const auto& chain = m_Chains[PositionHash(m_Source + i)];
        u64 best = 0;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const u64 c = *it;
            if (i - c > Window) break;
            if (i - c < MinMatch || ReadWord(m_Source + c) != word) continue;
            u64 limit = m_Size - i;
            if (i - c < ShortOffsetLimit) limit = std::min(limit, i - c);
            // Only a longer match replaces the best one: one that differs at the best one's length, or cannot
            // reach past it, is passed over unread (a run of equal bytes has thousands of such candidates).
            if (best >= limit || m_Source[c + best] != m_Source[i + best]) continue;
            u64 length = 0;
            while (length < limit && m_Source[c + length] == m_Source[i + length]) ++length;
            if (length > best) {
                best = length;
                offset = i - c;
                if (best == m_Size - i) break;  // nothing further back can be longer
            }
        }
        return best;
    }

private:
    const u8* m_Source;
    u64 m_Size;
    std::vector<std::vector<u32>> m_Chains;
    u64 m_NextToEnter = 0;
    u64 m_LastSweep = 0;
};

// Fills `out` (at least Lz4PackedImageBound(size) bytes) and returns the image length.
u64 PackInto(const u8* source, u64 size, u8* out)
{
    std::memcpy(out, "LZ4 ", 4);
    WriteLE32(out + 4, (u32)size);
    WriteLE32(out + 8, 0);
    WriteLE32(out + 12, 0);
    u64 length = Lz4ImageHeaderSize;
    TMatchFinder finder(source, size);
    u64 anchor = 0, i = 0;
    while (i < size) {
        finder.EnterPositionsBefore(i);
        u64 offset = 0;
        const u64 match = finder.FindMatch(i, offset);
        if (match < MinMatch) {
            ++i;
            continue;
        }
        length += EmitLz4Sequence(out + length, i - anchor, match, source + anchor, (u16)offset);
        anchor = i + match;
        i = anchor;
    }
    length += EmitLz4Sequence(out + length, size - anchor, 0, source + anchor, 0);
    return length;
}

// Reads a 255-continued length extension; false when the image ends inside it.
bool ReadLengthExtension(const u8* image, u64 imageSize, u64& pos, u64& value)
{
    for (;;) {
        if (pos >= imageSize) return false;
        const u8 b = image[pos++];
        value += b;
        if (b != 255) return true;
    }
}

struct TDecoder {
    const u8* Image;
    u64 ImageSize;
    u8* Out;
    u64 Unpacked;
    char Variant;
    u64 Pos = Lz4ImageHeaderSize;
    u64 OutPos = 0;

    bool ReadOffset(u64 bytes, u64& offset)
    {
        if (ImageSize - Pos < bytes) return false;
        offset = Image[Pos] | ((u64)Image[Pos + 1] << 8);
        if (bytes == 3) offset |= (u64)Image[Pos + 2] << 16;
        Pos += bytes;
        return true;
    }

    bool ReadMatch(u8 token, u64& length, u64& offset)
    {
        const u8 nibble = token & 15;
        length = nibble + MinMatch;
        if (Variant != 'e') {
            if (!ReadOffset(2, offset)) return false;
            return nibble != 15 || ReadLengthExtension(Image, ImageSize, Pos, length);
        }
        if (nibble != 15) return ReadOffset(2, offset);
        if (Pos >= ImageSize) return false;
        const u8 x = Image[Pos++];
        length = (x & 0x7F) + 15 + MinMatch;
        if ((x & 0x7F) == 127 && !ReadLengthExtension(Image, ImageSize, Pos, length)) return false;
        return ReadOffset((x & 0x80) ? 3 : 2, offset);
    }

    bool Run()
    {
        while (Pos < ImageSize) {
            const u8 token = Image[Pos++];
            u64 literals = token >> 4;
            if (literals == 15 && !ReadLengthExtension(Image, ImageSize, Pos, literals)) return false;
            if (literals > ImageSize - Pos || literals > Unpacked - OutPos) return false;
            std::memcpy(Out + OutPos, Image + Pos, literals);
            Pos += literals;
            OutPos += literals;
            if (Pos == ImageSize) break;
            u64 length = 0, offset = 0;
            if (!ReadMatch(token, length, offset)) return false;
            if (offset == 0 || offset > OutPos || length > Unpacked - OutPos) return false;
            // Forward, as if byte by byte: a near offset repeats the bytes just written. The output is byte for
            // byte that of copies in 16-byte steps; those steps would read up to 16 bytes past the image's end,
            // and the images given here (a caller's vector, a file read whole) are not 16 bytes larger than the
            // image: a read past the buffer.
            if (offset >= length) {
                std::memcpy(Out + OutPos, Out + OutPos - offset, length);
                OutPos += length;
            } else {
                for (u64 k = 0; k < length; ++k, ++OutPos) Out[OutPos] = Out[OutPos - offset];
            }
        }
        // A stream that gives fewer bytes than the stated size is refused: the rest of the output would be
        // uninitialised bytes, read by the register loader as records.
        return OutPos == Unpacked;
    }
};

} // namespace

u64 Lz4PackedImageBound(u64 size)
{
    // Five per cent over the source and the header are not enough for small sources: an empty source packs to
    // 17 bytes (the header and one token byte), and n bytes without a match take the header, a token, n / 255
    // extension bytes and the n literals. Packed into the smaller buffer, such an image would be written past
    // its end.
    return std::max(size * 105 / 100 + 16, Lz4ImageHeaderSize + size + size / 255 + 64);
}

u64 EmitLz4Sequence(u8* destination, u64 literalCount, u64 matchLength, const u8* literals, u16 offset)
{
    u8 token = (u8)(std::min<u64>(literalCount, 15) * 16);
    if (matchLength > 0) token = (u8)(token + (matchLength < 19 ? matchLength - MinMatch : 15));
    u64 written = 0;
    destination[written++] = token;
    if (literalCount >= 15) written += WriteLengthExtension(destination + written, literalCount - 15);
    if (literalCount) std::memcpy(destination + written, literals, literalCount);
    written += literalCount;
    if (matchLength == 0) return written;
    destination[written++] = (u8)offset;
    destination[written++] = (u8)(offset >> 8);
    if (matchLength >= 19) written += WriteLengthExtension(destination + written, matchLength - 19);
    return written;
}

bool EncodeLz4PackedImage(const u8* source, u64 size, u8** output, u64* outputSize)
{
    const bool allocated = *output == nullptr;
    if (size >= MaxImageBytes + 1) return false;
    const u64 capacity = Lz4PackedImageBound(size);
    if (allocated) {
        *output = static_cast<u8*>(std::malloc(capacity));
        if (!*output) return false;
    }
    // On failure the output pointer is set to null only where the packer allocated the buffer (and frees it).
    // A buffer the caller gave stays the caller's: its pointer set to null, the caller could no longer free it
    // (a leak), and a caller that keeps its own copy of the pointer would find a pointer changed under it.
    auto fail = [&] {
        if (allocated) {
            std::free(*output);
            *output = nullptr;
        }
        return false;
    };
    u64 length;
    try {
        length = PackInto(source, size, *output);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    if (length > MaxImageBytes) return fail();
    WriteLE32(*output + 8, (u32)length);
    if (allocated && length < capacity) {
        if (u8* shrunk = static_cast<u8*>(std::realloc(*output, length))) *output = shrunk;
    }
    *outputSize = length;
    return true;
}

bool EncodeLz4PackedImage(const u8* source, u64 size, std::vector<u8>& image)
{
    if (size > MaxImageBytes) return false;
    try {
        image.assign(Lz4PackedImageBound(size), 0);
        u8* out = image.data();
        u64 length = 0;
        if (!EncodeLz4PackedImage(source, size, &out, &length)) return false;
        image.resize(length);
        return true;
    } catch (const std::bad_alloc&) {
        image.clear();
        return false;
    }
}

bool DecodeLz4PackedImage(const u8* image, u64 imageSize, u8** output, u64* unpackedSize, u64 outputCapacity)
{
    *unpackedSize = 0;
    // Refused: the header of a shorter image would be read past its end.
    if (imageSize < Lz4ImageHeaderSize) return false;
    // Every variant byte but 'e' has plain sequences; only '2' keeps the size at bytes 12-15.
    const char variant = (char)image[3];
    const u64 unpacked = ReadLE32(image + (variant == '2' ? 12 : 4));
    *unpackedSize = unpacked;
    if (std::memcmp(image, "LZ4", 3) != 0) return false;
    // Refused before the output is allocated: a stated size above what the stream can give (256 bytes a
    // stream byte) would make an allocation of up to 4 GB that the data can never fill.
    if (unpacked > (imageSize - Lz4ImageHeaderSize) * MaxExpansionPerByte) return false;
    const bool allocated = *output == nullptr;
    if (allocated) {
        *output = static_cast<u8*>(std::malloc(unpacked + 32));
        if (!*output) return false;
    } else if (outputCapacity < unpacked) {
        return false;
    }
    TDecoder decoder{image, imageSize, *output, unpacked, variant};
    if (decoder.Run()) return true;
    if (allocated) {
        std::free(*output);
        *output = nullptr;
    }
    return false;
}

bool DecodeLz4PackedImage(const u8* image, u64 imageSize, std::vector<u8>& unpacked)
{
    unpacked.clear();
    u8* out = nullptr;
    u64 size = 0;
    if (!DecodeLz4PackedImage(image, imageSize, &out, &size)) return false;
    try {
        unpacked.assign(out, out + size);
    } catch (const std::bad_alloc&) {
        std::free(out);
        return false;
    }
    std::free(out);
    return true;
}
