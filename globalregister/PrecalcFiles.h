// Names and helpers of the precalculated data files. One table per position type, named by the type's
// file stem and ".precalc" plus the kind's extension, below "Precalc" in the program folder (location 0) or
// directly in the folder of the PrecalcPath setting (location 1), each optionally in a subfolder such as
// "5pieces-pawns". A plain table holds the entries in index order, nothing else; its byte 0 doubles as the
// header byte (the entries sharing it stand for no legal position).
#pragma once
#include <filesystem>
#include <memory>

#include "core/Types.h"

class TGlobalSubregister;
struct TPrecalcSettings;

enum PrecalcFileKind : u8 {
    PFK_PLAIN = 0,
    PFK_LZ4 = 1,
    PFK_PACKED_LZW = 2,
    PFK_PACKED_LZ4 = 3,
};

// Header byte bits of a plain table.
enum : u8 {
    PH_PAWN_FIELDS_48 = 1,
    PH_COMBINATION_INDEX = 2,
    PH_TWO_BYTE_ENTRIES = 4,
};

// Empty for location 1 while PrecalcPath is empty.
std::filesystem::path BuildPrecalcFileName(const TGlobalSubregister& subregister, PrecalcFileKind kind, bool details,
                                           bool location1, const TPrecalcSettings& settings);
// The name of the packed version of a data file (".packed.lzw" or ".packed.lz4"). The name itself is the result:
// the one case without a name, a source holding ".lz4" but no '.' to cut at, cannot occur (".lz4" holds one).
std::filesystem::path BuildPackedFileName(const std::filesystem::path& source, bool lzw);
// Whether the path is an existing folder; asked of the file system once per path and run.
bool GetCachedFileAttributes(const std::filesystem::path& path);
// An existing file that is no folder.
bool IsExistingDataFile(const std::filesystem::path& path);

// Reads a whole file into the buffer, growing it to the size + 16 when shorter, and sets the length to the file's
// size; false (buffer untouched in size and ownership) for a missing, empty or unreadable file, and for a read
// that got fewer bytes than that size.
bool ReadWholeFile(const std::filesystem::path& path, std::unique_ptr<u8[]>& buffer, u64& capacity, u64& length);
