// The packer of LZ4e images: LZ4-style sequences whose matches may reach 16 MiB back through 3-byte
// offsets announced by an extension byte. The image is "LZ4e", the unpacked size (u32), the image size
// (u32), 0 (u32), then the sequence stream; the decoder of temporaryregister/Lz4PackedImage.h reads it.
//
// A sequence: a token (literal count in the high nibble, 15 for 15 or more; the match length - 4 in the low
// nibble, 15 for 19 or more, 0 in the last sequence), the literal count's 255-continued rest, the literals;
// the last sequence ends there. Then, for a match of 19 or more, an extension byte (bit 7: a 3-byte offset
// follows; bits 0-6: min(length - 19, 127), at 127 followed by the 255-continued rest of length - 146), and
// the offset, 2 bytes or 3, little-endian. Every match is at least 4 long, reaches 4 to 16,777,215 bytes
// back, takes a 3-byte offset only with a length of 19 or more, and is never longer than an offset below 16
// (the decoders copy in steps of 16 bytes).
#pragma once
#include <cstddef>
#include <vector>

#include "core/Types.h"

inline constexpr u64 Lz4eWindow = 16777216;
inline constexpr u32 Lz4eChainCount = 65536;
inline constexpr std::size_t Lz4eChainLimit = 4096;

// Positions filed under one hash, oldest first: those from Head on. Dropping the oldest only moves Head;
// the dropped ones are compacted away now and then, so filing a position costs the same however full.
struct TLz4eChain {
    std::vector<u64> Positions;
    std::size_t Head = 0;
    std::size_t Size() const { return Positions.size() - Head; }
    u64 At(std::size_t k) const { return Positions[Head + k]; }
    void DropOldest(std::size_t count);
};

// The chains by hash. A chain is made when its hash is first filed: all 65536 of them took 2 MiB, written in
// full for every bucket, however small.
struct Lz4eHashChains {
    Lz4eHashChains() : Slots(Lz4eChainCount, 0) {}
    std::vector<u32> Slots;  // per hash, 1 + its chain's place in Chains; 0 while it has none
    std::vector<TLz4eChain> Chains;

    const TLz4eChain* Find(u32 hash) const { return Slots[hash] ? &Chains[Slots[hash] - 1] : nullptr; }
    TLz4eChain& Get(u32 hash)
    {
        if (!Slots[hash]) {
            Chains.emplace_back();
            Slots[hash] = (u32)Chains.size();
        }
        return Chains[Slots[hash] - 1];
    }
};

// Room the image of n bytes may need: n x 105 / 100 + 16, but at least the all-literals coding.
u64 Lz4ePackedImageCapacity(u64 n);

// With *buffer null the packer allocates the image with std::malloc (the caller frees it with std::free);
// a given buffer must hold Lz4ePackedImageCapacity(n) bytes. False for inputs or images of 2^32 bytes or
// more and for failed allocations; nothing the call allocated is then left behind.
bool EncodeLz4ePackedImage(const u8* data, u64 n, u8** buffer, u64* length);
// The same for one bucket of a ".packed.lz4" container; an allocated buffer keeps its full capacity, so that
// it serves the next bucket too.
bool EncodeLz4ePackedBucket(const u8* data, u64 n, u8** buffer, u64* length);

// Forgets, in every chain, the positions 16 MiB or more before pos.
void TrimLz4eHashChains(Lz4eHashChains& chains, u64 pos);
// Writes one sequence (a match length of 0: the token, the literal count and the literals only) and
// returns its length in bytes.
u64 EmitLz4eSequence(u8* destination, u64 literalCount, u64 matchLength, const u8* literals, u64 offset);
