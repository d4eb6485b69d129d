// The key of every register entry and the entry of the register hash table.
//
// A register entry is keyed by the 64 square bytes of a position and nothing else: side to move, castling
// and the special heuristics are not part of the key. Look-ups compare all 64 bytes, so a hash collision can
// never give a wrong answer.
#pragma once
#include <bit>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "core/Types.h"

struct TChessboardRegisterItem {
    u8 Fields[64];

    static TChessboardRegisterItem FromFields(const u8* fields)
    {
        TChessboardRegisterItem item;
        std::memcpy(item.Fields, fields, 64);
        return item;
    }
    // The 64 bytes as eight little-endian words (squares 0-7 the first, square 0 its lowest byte).
    i64 Word(int i) const
    {
        static_assert(std::endian::native == std::endian::little, "the position order reads little-endian words");
        i64 w;
        std::memcpy(&w, Fields + 8 * i, 8);
        return w;
    }
    bool operator==(const TChessboardRegisterItem& other) const { return std::memcmp(Fields, other.Fields, 64) == 0; }
    // The position order of the ordered buckets and the per-depth maps: the first differing word decides,
    // compared as signed numbers. Files are written in this order, so it must not change.
    bool operator<(const TChessboardRegisterItem& other) const
    {
        for (int i = 0; i < 8; ++i) {
            const i64 a = Word(i), b = other.Word(i);
            if (a != b) return a < b;
        }
        return false;
    }
};
static_assert(sizeof(TChessboardRegisterItem) == 64);

// Sum of Fields[i] x (i + 1)^2; at most 255 x 89,440, below 2^31.
constexpr u32 ChessboardHashBySquares(const u8* fields)
{
    u32 sum = 0;
    for (u32 i = 0; i < 64; ++i) sum += (u32)fields[i] * (i + 1) * (i + 1);
    return sum;
}

#if defined(__SSE2__) || defined(_M_X64)
// The weights (i + 1)^2 as 16-bit lanes, eight squares a row. Every weight is at most 4,096 and every byte at
// most 255, so a lane pair's sum of products (pmaddwd) stays below 2^21 and the 32-bit sums are exact.
struct alignas(16) TChessboardHashWeights {
    i16 W[64];
};
inline constexpr TChessboardHashWeights ChessboardHashWeights = [] {
    TChessboardHashWeights t{};
    for (int i = 0; i < 64; ++i) t.W[i] = (i16)((i + 1) * (i + 1));
    return t;
}();
#endif

// Every look-up and insertion of the register computes it: the same sum with the processor's vector multiply
// and add, eight squares a step (the test ChessboardHash.VectorSumEqualsTheSumBySquares compares the two).
constexpr u32 ChessboardHash(const u8* fields)
{
#if defined(__SSE2__) || defined(_M_X64)
    if (!std::is_constant_evaluated()) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i* weights = reinterpret_cast<const __m128i*>(ChessboardHashWeights.W);
        __m128i sum = _mm_setzero_si128();
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * i));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), _mm_load_si128(weights + 2 * i)));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), _mm_load_si128(weights + 2 * i + 1)));
        }
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
        return (u32)_mm_cvtsi128_si32(sum);
    }
#endif
    return ChessboardHashBySquares(fields);
}

// Whether two 64-byte positions are the same, compared 16 bytes a step.
inline bool IsSamePosition(const u8* a, const u8* b)
{
#if defined(__SSE2__) || defined(_M_X64)
    __m128i same = _mm_set1_epi8(-1);
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * i));
        same = _mm_and_si128(same, _mm_cmpeq_epi8(x, y));
    }
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    return std::memcmp(a, b, 64) == 0;
#endif
}

// MovesMate = m > 0: White mates within m plies; MovesNoMate = k > 0: no mate within k plies; 0 = not known.
// Sub-registers keep their two doubtful counts in the same places.
struct TRegisterCounts {
    u16 MovesMate = 0;
    u16 MovesNoMate = 0;
};

struct TRegisterEntry {
    TChessboardRegisterItem Position;
    TRegisterCounts Counts;
};
static_assert(sizeof(TRegisterEntry) == 68);
