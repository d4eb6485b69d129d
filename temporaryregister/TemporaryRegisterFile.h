// Temporary-register files (".tmpReg", kept in the folder "SavedTmpRegisterData"): the register's results
// saved deepest level first, plain or packed as a whole into a packed image.
//
// Plain layout, little-endian: blocks of a 12-byte header (u32 0xFFFFFFFF, u64 key: 0 the register's own
// table, else a sub-register's Heur + HeurParams x 2^32) followed by 68-byte records (u16 first count, u16
// second count, the 64 squares). For each level L = T, T - 2, ..., 1: the own table's header and records,
// then each sub-register's, in ascending key order.
#pragma once
#include <filesystem>
#include <string>

#include "temporaryregister/TemporaryRegister.h"

constexpr u32 RegisterFileHeaderMark = 0xFFFFFFFF;
constexpr u32 RegisterFileHeaderSize = 12;
constexpr u32 RegisterFileRecordSize = 68;

// The top level of a save: the stipulation in plies made odd.
constexpr i16 MakeRegisterFileTopLevel(u16 plies) { return (i16)(2 * ((plies + 1) / 2) - 1); }

// One line of "TmpRegLoad.log" in the current folder (the load log of Load).
void LogTmpRegLoadLine(i16 first, i16 second, i32 heur, i32 heurParams, const u8* position);

struct TTmpRegSaveResult {
    bool Written = false;   // the file is in place, complete as far as the size limit allowed
    bool Complete = false;  // every level was written
    u16 LevelReached = 0;   // the level being written when the size limit stopped the save
    u64 Bytes = 0;          // bytes of the plain form
    std::string Error;      // why nothing was written
};

// The save command of the main window: writes the register to `path` through a new file that replaces the
// old one only once it is complete, so that a failed save leaves the previous file as it was (Written false,
// Error set: the caller reports the failure, not a created file). The plain form stops at the size limit;
// packed, the plain form may take five times the limit (at most 1 GiB) before it is packed, and a packed
// save that cannot get its buffer or pack falls back to the plain form.
TTmpRegSaveResult SaveTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister& reg, const std::filesystem::path& path,
                                            u64 sizeLimitBytes, i16 topLevel, bool packed);

struct TTmpRegLoadResult {
    bool Loaded = false;  // read without fault
    std::string Error;    // the fault (empty when it loaded); the records read before it stay in the register
};

// The load command of the main window: the bucket count follows the stipulation; withLog selects Load
// (with "TmpRegLoad.log" and the decoded dump) or LoadWithoutLog.
TTmpRegLoadResult LoadTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister& reg, const std::filesystem::path& path,
                                            u16 plies, bool withLog);
