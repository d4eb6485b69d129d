// The packed image: a whole block of bytes packed as a 16-byte header and a stream of LZ4-style sequences
// (literal runs and back-references of at least 4 bytes).
//
// Header (little-endian): "LZ4" and a variant byte (' ' plain sequences; 'e' extended sequences with long
// offsets; '2' plain sequences with the size at bytes 12-15, read only), u32 unpacked size (variants ' ' and
// 'e'), u32 size of the whole image, u32 0 (variant '2': the unpacked size). The temporary register packs its
// saved files as variant ' '; the decoder reads all three.
//
// A match whose offset is below 16 is never longer than its offset; the packer keeps to this.
#pragma once
#include <vector>

#include "core/Types.h"

constexpr u32 Lz4ImageHeaderSize = 16;

// Packs `size` bytes into an image of variant ' '. With *output null the packer allocates the buffer with
// std::malloc (the caller frees it with std::free); a given buffer must hold Lz4PackedImageBound(size)
// bytes. False (and *output null when the packer allocated it) for sources or images of 2^32 bytes or more
// and failed allocations.
bool EncodeLz4PackedImage(const u8* source, u64 size, u8** output, u64* outputSize);
bool EncodeLz4PackedImage(const u8* source, u64 size, std::vector<u8>& image);
// Room an image of `size` source bytes may need.
u64 Lz4PackedImageBound(u64 size);

// Writes one sequence: the token, the literal-count extension, the literals, and for a match (length > 0)
// the offset and the length extension. Returns the number of bytes written.
u64 EmitLz4Sequence(u8* destination, u64 literalCount, u64 matchLength, const u8* literals, u16 offset);

// Unpacks an image of any variant. The unpacked size is stored in *unpackedSize before anything else is
// examined. With *output null the decoder allocates unpacked size + 32 bytes with std::malloc (freed again on
// failure); a given buffer must hold outputCapacity >= unpacked size bytes. False for a bad magic, a failed
// allocation, and any sequence that would read past the image, write past the unpacked size or reach before
// the start of the output, and for an image that does not unpack to exactly its stated size.
bool DecodeLz4PackedImage(const u8* image, u64 imageSize, u8** output, u64* unpackedSize, u64 outputCapacity = 0);
bool DecodeLz4PackedImage(const u8* image, u64 imageSize, std::vector<u8>& unpacked);
