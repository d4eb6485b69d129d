// The "simple for random access" packing of a table of 1-byte entries: blocks of 2,048 entries, each
// run-length coded on its own, behind a table of block offsets, the whole image stored LZ4e-compressed.
//
// Image (little-endian u32): its size (8 + 4 x B + the stream), B = the block count, B offsets of each
// block's first stream byte counted from the stream's start, the stream. A stream byte 0-127 or 255 is the
// next entry; 128-254 repeats the entry before it m - 127 more times, never past its block's end. Entries
// 128 to 254 cannot be coded.
#pragma once
#include <filesystem>
#include <vector>

#include "core/Types.h"

class TGlobalSubregister;

inline constexpr u64 SimplePackingBlock = 2048;

// The run-length stream and the offset of each block's first byte in it.
struct TSimpleRandomAccessStream {
    std::vector<u8> Stream;
    std::vector<u32> Offsets;
    u64 ImageSize() const { return 8 + 4 * (u64)Offsets.size() + Stream.size(); }
};
// Codes the entries; false for an entry from 128 to 254 or an image of 4 GiB or more.
bool BuildSimpleRandomAccessStream(const u8* entries, u64 count, TSimpleRandomAccessStream& coded);
// The image of a coded stream: its size, the block count, the offsets, the stream.
void FillSimpleRandomAccessImage(const TSimpleRandomAccessStream& coded, std::vector<u8>& image);
// Both steps at once; false as BuildSimpleRandomAccessStream.
bool BuildSimpleRandomAccessImage(const u8* entries, u64 count, std::vector<u8>& image);
// Writes the LZ4e image of the data as a new file; an older file is replaced only once the new one is whole.
bool WriteCompressedDataFile(const u8* data, u64 size, const std::filesystem::path& path);
// Packs the sub-register's table beside its data file (path + ".packed.lz4") after asking the user;
// a table read from disk is read into memory first and stays there. True when the file was written.
bool PackSimpleRandomAccess(TGlobalSubregister& subregister, const std::filesystem::path& path);
