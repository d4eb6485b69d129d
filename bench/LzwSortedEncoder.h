// The LZW bucket encoder with a dictionary kept as a list of entries sorted by their strings over a string area,
// each string found by binary search: the other form of the encoder's look-up, beside the program's own (a table
// of (prefix code, symbol) pairs). Both write the same codes; bench-packed measures their packing speed, and a
// test keeps the program's form the faster one.
#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "globalregister/LzwBucketCodec.h"

template <class TElement, u32 MaxCodes>
class CLZWSortedEncoder {
public:
    // The preset's entries, sorted once: the program's preset dictionary gives their strings and codes.
    explicit CLZWSortedEncoder(const CLZWDictionary<TElement, MaxCodes>& preset) : m_Preset(std::make_unique<TState>())
    {
        TState& p = *m_Preset;
        p.Count = preset.Count;
        p.Width = preset.Width;
        p.Threshold = preset.Threshold;
        for (u32 c = 0; c < preset.Count; ++c) {
            const u32 length = preset.Length[c];
            p.Start[c] = p.Used;
            p.Length[c] = length;
            p.Code[c] = c;
            u32 k = c;
            for (u32 i = length; i > 0; --i) {
                p.Area[p.Used + i - 1] = preset.Last[k];
                k = (u32)preset.Prefix[k];
            }
            p.Used += length;
        }
        for (u32 c = 0; c < p.Count; ++c) p.Sorted[c] = c;
        std::sort(p.Sorted, p.Sorted + p.Count, [&](u32 a, u32 b) { return Compare(p, &p.Area[p.Start[a]], p.Length[a], b) < 0; });
        m_Work = std::make_unique<TState>();
    }

    // As EncodeLzwBucket: the coded length in bytes, 0 when the codes do not fit or a symbol has no entry.
    u32 Encode(u8* output, u64 capacity, const TElement* input, u32 count)
    {
        TState& d = *m_Work;
        const TState& p = *m_Preset;
        d.Count = p.Count;
        d.Width = p.Width;
        d.Threshold = p.Threshold;
        d.Used = p.Used;
        std::copy(p.Start, p.Start + p.Count, d.Start);
        std::copy(p.Length, p.Length + p.Count, d.Length);
        std::copy(p.Code, p.Code + p.Count, d.Code);
        std::copy(p.Sorted, p.Sorted + p.Count, d.Sorted);
        std::copy(p.Area, p.Area + p.Used, d.Area);
        const u64 limit = std::min<u64>(capacity == 0 ? 0 : (capacity - 1) * 8, 0xFFFFFFFEull);
        u64 bit = 0;
        u32 start = 0, length = 1, match = 0;
        while ((u64)start + length <= count) {
            u32 at = 0;
            if (Find(d, input + start, length, at)) {
                match = at;
                ++length;
                continue;
            }
            if (length == 1) return 0;  // a symbol without an entry
            if (bit + d.Width > limit) return 0;
            LzwDetail::PutCode(output, bit, d.Code[d.Sorted[match]]);
            bit += d.Width;
            Add(d, input + start, length, at);
            start += length - 1;
            length = 1;
        }
        if (bit + d.Width > limit) return 0;
        LzwDetail::PutCode(output, bit, d.Code[d.Sorted[match]]);
        bit += d.Width;
        return (u32)((bit + 7) / 8);
    }

private:
    static constexpr u32 AreaUnits = MaxCodes * 16;
    static constexpr u32 MaxStringLength = sizeof(TElement) == 1 ? 255 : 0xFFFFFFFFu;
    struct TState {
        u32 Count = 0, Width = 0, Threshold = 1, Used = 0;
        u32 Sorted[MaxCodes];  // entries in the order of their strings
        u32 Start[MaxCodes], Length[MaxCodes], Code[MaxCodes];
        TElement Area[AreaUnits];
    };

    // The sign of (string - entry e's string): symbol by symbol, 16-bit symbols by their signed difference; a
    // prefix sorts first.
    static int Compare(const TState& d, const TElement* s, u32 length, u32 e)
    {
        const TElement* t = &d.Area[d.Start[e]];
        const u32 n = std::min(length, d.Length[e]);
        for (u32 i = 0; i < n; ++i) {
            if (s[i] == t[i]) continue;
            if constexpr (sizeof(TElement) == 1) return s[i] < t[i] ? -1 : 1;
            else return (i16)(u16)(s[i] - t[i]) < 0 ? -1 : 1;
        }
        return length == d.Length[e] ? 0 : length < d.Length[e] ? -1 : 1;
    }
    static bool Find(const TState& d, const TElement* s, u32 length, u32& at)
    {
        u32 low = 0, high = d.Count;
        while (low < high) {
            const u32 mid = (low + high) / 2;
            const int c = Compare(d, s, length, d.Sorted[mid]);
            if (c == 0) {
                at = mid;
                return true;
            }
            if (c < 0) high = mid;
            else low = mid + 1;
        }
        at = low;
        return false;
    }
    static void Add(TState& d, const TElement* s, u32 length, u32 at)
    {
        if (d.Count >= MaxCodes || d.Used + length >= AreaUnits || length > MaxStringLength) return;
        const u32 e = d.Count;
        d.Start[e] = d.Used;
        d.Length[e] = length;
        d.Code[e] = e;
        std::copy(s, s + length, d.Area + d.Used);
        d.Used += length;
        std::copy_backward(d.Sorted + at, d.Sorted + d.Count, d.Sorted + d.Count + 1);
        d.Sorted[at] = e;
        ++d.Count;
        if (d.Count == d.Threshold) {
            ++d.Width;
            d.Threshold = 1u << d.Width;
        }
    }

    std::unique_ptr<TState> m_Preset, m_Work;
};

#include <chrono>

// Seconds that coding every 16,384-element bucket of the table takes with the program's encoder and with the
// sorted one, best of `rounds`; `same` tells whether both wrote the same bytes for every bucket.
struct TLzwEncoderTimes {
    double Program = 0, Sorted = 0;
    bool Same = true;
};
template <class TElement>
TLzwEncoderTimes MeasureLzwEncoders(const std::vector<TElement>& table, int rounds)
{
    constexpr u32 Bucket = 16384;
    using TDictionary = CLZWDictionary<TElement, 4096>;
    auto preset = std::make_unique<TDictionary>();
    auto work = std::make_unique<TDictionary>();
    InitPlainLzwDictionary(*preset);
    auto index = std::make_unique<CLZWEncoderIndex<4096>>();
    auto sorted = std::make_unique<CLZWSortedEncoder<TElement, 4096>>(*preset);
    const u64 room = (u64)Bucket * 2 + 16;
    std::vector<u8> a(room), b(room);
    TLzwEncoderTimes times;
    times.Program = times.Sorted = 1e30;
    for (int r = 0; r < rounds; ++r) {
        double program = 0, other = 0;
        for (size_t first = 0; first < table.size(); first += Bucket) {
            const u32 n = (u32)std::min<size_t>(Bucket, table.size() - first);
            std::fill(a.begin(), a.end(), 0);
            std::fill(b.begin(), b.end(), 0);
            const auto t0 = std::chrono::steady_clock::now();
            const u32 la = EncodeLzwBucket(*work, *preset, *index, a.data(), room, table.data() + first, n);
            const auto t1 = std::chrono::steady_clock::now();
            const u32 lb = sorted->Encode(b.data(), room, table.data() + first, n);
            const auto t2 = std::chrono::steady_clock::now();
            program += std::chrono::duration<double>(t1 - t0).count();
            other += std::chrono::duration<double>(t2 - t1).count();
            if (la != lb || !std::equal(a.begin(), a.begin() + la, b.begin())) times.Same = false;
        }
        times.Program = std::min(times.Program, program);
        times.Sorted = std::min(times.Sorted, other);
    }
    return times;
}
