// The key of every register entry and the entry of the register hash table.
//
// A register entry is keyed by the 64 square bytes of a position and nothing else: side to move, castling
// and the special heuristics are not part of the key. Look-ups compare all 64 bytes, so a hash collision can
// never give a wrong answer.
#pragma once
#include <bit>
#include <cstring>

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
constexpr u32 ChessboardHash(const u8* fields)
{
    u32 sum = 0;
    for (u32 i = 0; i < 64; ++i) sum += (u32)fields[i] * (i + 1) * (i + 1);
    return sum;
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
