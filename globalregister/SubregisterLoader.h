// Loading a sub-register's data: the kinds of data file tried in a fixed order over the two locations,
// the choice between memory, the open file and a packed buffer, the size and header checks, all within
// the memory quota.
#pragma once
#include <atomic>
#include <filesystem>

#include "core/Types.h"

class TGlobalSubregister;

// True when the sub-register now holds its data (in memory, in its open file, or as a packed buffer).
bool LoadSubregister(TGlobalSubregister& subregister, bool bKeepAll, bool bIgnoreForceDisk);
// A whole-file ".lz4" image decoded into memory; false (nothing held) for a bad or mismatched image. In the
// customised version, with the developer keys held, the decoded bytes are also written beside the image as
// "<path>.unpacked" (whole or not at all; a file that cannot be written is passed over).
bool LoadLz4DataFile(TGlobalSubregister& subregister, const std::filesystem::path& path);

// Whether the developer keys (Ctrl and Shift) are held now; set by the window. Unset: never.
using TDeveloperKeysHook = bool (*)();
extern std::atomic<TDeveloperKeysHook> DeveloperKeysHook;
// A ".packed.lzw" container opened as the sub-register's packed buffer.
bool LoadPackedSubregister(TGlobalSubregister& subregister, const std::filesystem::path& path, bool bOnDisk, bool bSkipQuota);

// The user's answer, asked once per run, whether a packed container that cannot be unpacked in full while the
// register keeps everything may stay packed, its entries decoded on demand: 255 not asked yet, 1 Yes, 0 No.
extern std::atomic<u8> RememberedUnpackAnswer;

// Memory quota (the loaded sub-registers plus the claims of the other loads in progress).
// The room test alone, without unloading; sets the type's claim.
bool HasRoomForSubregister(u64 typeKey, u64 size);
// True when size more bytes fit, after unloading sub-registers nobody uses if needed.
bool CheckSubregisterMemoryQuota(u64 size, u64 typeKey);
// Bound on what is read or decoded whole into memory.
u64 GetUnpackLimit();
