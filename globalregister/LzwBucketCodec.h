// The LZW coder of the random-access packed buffers: every bucket is coded on its own, starting from a
// preset dictionary, codes written least significant bit first with a width that follows the dictionary's
// size. The decoder treats its input as outside data: it never reads past the coded bytes, never writes
// past the output bucket, and gives 0 for a bucket that names an unknown code or runs short.
#pragma once
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Types.h"

// One dictionary state; the same record serves the encoder (string look-up through a hash of
// (prefix code, symbol)) and the decoder (entries by code).
template <class TElement, u32 MaxCodes>
class CLZWDictionary {
public:
    static constexpr u32 MaxStringLength = sizeof(TElement) == 1 ? 255 : 0xFFFFFFFFu;

    u32 Count = 0;
    u32 Width = 0;
    u32 Threshold = 1;
    i32 Prefix[MaxCodes];        // code of the entry without its last symbol; -1 for one symbol
    TElement Last[MaxCodes];     // last symbol
    TElement First[MaxCodes];    // first symbol
    u32 Length[MaxCodes];        // symbols

    // Adds (prefix, symbol) under the add rule; false when the dictionary takes no further entry.
    bool Add(i32 prefix, TElement symbol)
    {
        const u32 length = prefix < 0 ? 1 : Length[prefix] + 1;
        if (Count >= MaxCodes || length > MaxStringLength) return false;
        Prefix[Count] = prefix;
        Last[Count] = symbol;
        First[Count] = prefix < 0 ? symbol : First[prefix];
        Length[Count] = length;
        ++Count;
        if (Count == Threshold) {
            ++Width;
            Threshold = 1u << Width;
        }
        return true;
    }
    void CopyFrom(const CLZWDictionary& preset)
    {
        Count = preset.Count;
        Width = preset.Width;
        Threshold = preset.Threshold;
        std::memcpy(Prefix, preset.Prefix, sizeof(i32) * Count);
        std::memcpy(Last, preset.Last, sizeof(TElement) * Count);
        std::memcpy(First, preset.First, sizeof(TElement) * Count);
        std::memcpy(Length, preset.Length, sizeof(u32) * Count);
    }
    void Clear()
    {
        Count = 0;
        Width = 0;
        Threshold = 1;
    }
};

// Codes each single symbol as itself: 256 byte codes, or 1,024 codes for 16-bit symbols.
template <class TElement, u32 MaxCodes>
void InitPlainLzwDictionary(CLZWDictionary<TElement, MaxCodes>& d)
{
    d.Clear();
    const u32 symbols = sizeof(TElement) == 1 ? 256 : 1024;
    for (u32 s = 0; s < symbols; ++s) d.Add(-1, (TElement)s);
}

// The preset with the never-computed value's pairs and runs (bytes: 403 codes; 16-bit: 1,172 codes).
template <class TElement, u32 MaxCodes>
void InitExtendedLzwDictionary(CLZWDictionary<TElement, MaxCodes>& d)
{
    d.Clear();
    if constexpr (sizeof(TElement) == 1) {
        for (u32 b = 0; b < 256; ++b) {
            d.Add(-1, (TElement)b);
            if (b >= 1 && b <= 20) d.Add((i32)d.Count - 1, 255);
        }
        i32 previous = 275;  // the single symbol 255
        for (u32 n = 2; n <= 128; ++n) {
            d.Add(previous, 255);
            previous = (i32)d.Count - 1;
        }
    } else {
        i32 previous = -1;
        for (u32 n = 1; n <= 128; ++n) {
            d.Add(previous, (TElement)0xFFFF);
            previous = (i32)d.Count - 1;
        }
        d.Add(-1, 0);
        for (u32 v = 1; v <= 20; ++v) {
            d.Add(-1, (TElement)v);
            d.Add((i32)d.Count - 1, (TElement)0xFFFF);
        }
        for (u32 v = 21; v <= 1023; ++v) d.Add(-1, (TElement)v);
    }
}

// The encoder's string look-up: an open-addressed table of (prefix code, symbol) -> code whose entries of
// an earlier bucket are told apart by a stamp, so that restarting a bucket costs no clearing. It writes the same
// codes as a dictionary of strings sorted over a string area and found by binary search (the containers are
// byte for byte the same; only the packing time differs), and it packs about ten times faster. Measured with
// `bench/packed_bench.sh build Q R N QR` (16,384-byte buckets of the generated tables, Release, one thread):
// 104, 93, 164 and 117 MB/s for Q, R, N and QR against 9.0, 8.3, 3.5 and 8.7 MB/s for the sorted form. The test
// LzwBucketCodec.ThePairLookUpCodesAsTheSortedOneAndFaster fails when it codes otherwise or is no longer at least
// twice as fast.
template <u32 MaxCodes>
class CLZWEncoderIndex {
public:
    static constexpr u32 Slots = MaxCodes * 4;
    CLZWEncoderIndex() : Singles(65536, -1), m_Keys(Slots), m_Codes(Slots), m_Stamps(Slots, 0) {}

    std::vector<i32> Singles;  // code of each one-symbol string of the preset, -1 where it has none
    bool SinglesReady = false;

    void Restart()
    {
        if (++m_Stamp == 0) {
            std::fill(m_Stamps.begin(), m_Stamps.end(), 0);
            m_Stamp = 1;
        }
    }
    i32 Find(i32 prefix, u32 symbol) const
    {
        const u64 key = Key(prefix, symbol);
        for (u32 slot = Hash(key);; slot = (slot + 1) & (Slots - 1)) {
            if (m_Stamps[slot] != m_Stamp) return -1;
            if (m_Keys[slot] == key) return (i32)m_Codes[slot];
        }
    }
    void Insert(i32 prefix, u32 symbol, u32 code)
    {
        const u64 key = Key(prefix, symbol);
        u32 slot = Hash(key);
        while (m_Stamps[slot] == m_Stamp) slot = (slot + 1) & (Slots - 1);
        m_Stamps[slot] = m_Stamp;
        m_Keys[slot] = key;
        m_Codes[slot] = code;
    }

private:
    static u64 Key(i32 prefix, u32 symbol) { return ((u64)(u32)(prefix + 1) << 16) | (symbol & 0xFFFF); }
    static u32 Hash(u64 key) { return (u32)((key * 0x9E3779B97F4A7C15ull) >> 40) & (Slots - 1); }

    std::vector<u64> m_Keys;
    std::vector<u32> m_Codes;
    std::vector<u32> m_Stamps;
    u32 m_Stamp = 0;
};

namespace LzwDetail {

inline void PutCode(u8* output, u64 bit, u32 code)
{
    // Up to 13 bits at any shift fit into the three bytes from the code's first byte.
    const u32 shifted = code << (bit & 7);
    u8* p = output + bit / 8;
    p[0] |= (u8)shifted;
    p[1] |= (u8)(shifted >> 8);
    p[2] |= (u8)(shifted >> 16);
}

inline bool GetCode(const u8* input, u64 length, u64 bit, u32 width, u32& code)
{
    if (bit + width > length * 8) return false;
    const u64 first = bit / 8;
    u32 word = 0;
    for (u64 i = 0; i < 4 && first + i < length; ++i) word |= (u32)input[first + i] << (8 * i);
    code = (word >> (bit & 7)) & ((1u << width) - 1);
    return true;
}

inline u32 BitLength(u32 value)
{
    u32 bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

} // namespace LzwDetail

// Codes `count` symbols into output (capacity bytes, all zero); the coded length in bytes, or 0 when the
// codes would not fit (with the byte the last code's write needs) or a symbol has no single-symbol code in the
// preset.
template <class TElement, u32 MaxCodes>
u32 EncodeLzwBucket(CLZWDictionary<TElement, MaxCodes>& dictionary, const CLZWDictionary<TElement, MaxCodes>& preset,
                    CLZWEncoderIndex<MaxCodes>& index, u8* output, u64 capacity, const TElement* input, u32 count)
{
    dictionary.CopyFrom(preset);
    index.Restart();
    const std::vector<i32>& singles = index.Singles;
    for (u32 c = 0; c < dictionary.Count; ++c) {
        if (dictionary.Prefix[c] < 0) {
            if (!index.SinglesReady) index.Singles[dictionary.Last[c]] = (i32)c;
        } else {
            index.Insert(dictionary.Prefix[c], dictionary.Last[c], c);
        }
    }
    index.SinglesReady = true;
    // The output limit in bits. PutCode writes the three bytes from a code's first byte, which for a code that
    // ends in the last byte of the output reaches one byte past it: a limit of all 8 x capacity bits would write
    // past the output. The limit keeps that room: every code ends before the last byte. As in any bucket, at
    // most 0xFFFFFFFE bits.
    const u64 limit = std::min<u64>(capacity == 0 ? 0 : (capacity - 1) * 8, 0xFFFFFFFEull);
    u64 bit = 0;
    // No symbol: the tail's match stays the first entry of the preset, code 0, and that one code is written.
    i32 match = count == 0 ? 0 : singles[input[0]];
    if (match < 0) return 0;
    for (u32 i = 1; i < count; ++i) {
        const TElement symbol = input[i];
        const i32 next = index.Find(match, symbol);
        if (next >= 0) {
            match = next;
            continue;
        }
        if (bit + dictionary.Width > limit) return 0;
        LzwDetail::PutCode(output, bit, (u32)match);
        bit += dictionary.Width;
        if (dictionary.Add(match, symbol)) index.Insert(match, symbol, dictionary.Count - 1);
        match = singles[symbol];
        if (match < 0) return 0;
    }
    if (bit + dictionary.Width > limit) return 0;
    LzwDetail::PutCode(output, bit, (u32)match);
    bit += dictionary.Width;
    return (u32)((bit + 7) / 8);
}

// Decodes codes from input (length bytes) until at least `wanted` symbols are in output (room for
// `capacity`); the symbols written, or 0 for damaged input.
template <class TElement, u32 MaxCodes>
u32 DecodeLzwBucket(CLZWDictionary<TElement, MaxCodes>& d, const CLZWDictionary<TElement, MaxCodes>& preset, const u8* input,
                    u64 length, u32 wanted, TElement* output, u32 capacity)
{
    d.CopyFrom(preset);
    u32 produced = 0;
    u64 bit = 0;
    i32 previous = -1;
    while (produced < wanted) {
        // The encoder had already added the entry that follows the previous code when it wrote this one, so the
        // width grows with that entry only while the dictionary can still take it (fewer than MaxCodes codes, the
        // string not beyond the longest). Widening on the count alone would read the code written at a count of
        // 2^w - 1 with one bit too many when no entry was added: a misread code, and corrupted data from there on.
        u32 width = d.Width;
        if (previous >= 0 && d.Count < MaxCodes && d.Length[previous] + 1 <= d.MaxStringLength)
            width = LzwDetail::BitLength(d.Count + 1);
        u32 code = 0;
        if (!LzwDetail::GetCode(input, length, bit, width, code)) return 0;
        if (previous >= 0) {
            if (code > d.Count) return 0;
            const TElement first = code < d.Count ? d.First[code] : d.First[previous];
            if (!d.Add(previous, first) && code == d.Count) return 0;
        } else if (code >= d.Count) {
            return 0;
        }
        const u32 n = d.Length[code];
        if (n > capacity - produced) return 0;
        u32 c = code;
        for (u32 k = n; k > 0; --k) {
            output[produced + k - 1] = d.Last[c];
            c = (u32)d.Prefix[c];
        }
        produced += n;
        bit += width;
        previous = (i32)code;
    }
    return produced;
}
