#pragma once
// The hash of a memo's key: the key's bytes read as 64-bit words, its length a multiple of 8.

#include <cstddef>
#include <cstring>

#include "core/Types.h"

inline u64 HashKeyWords(const u8* key, size_t bytes)
{
    u64 h = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < bytes; i += 8) {
        u64 w;
        std::memcpy(&w, key + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    return h;
}
