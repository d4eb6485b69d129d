// The files of a problem's temporary register (".tmpReg"): the default name of a problem's file, and a save
// and load that never leave a half-written file or a half-filled register behind. Portable.
#pragma once
#include <filesystem>
#include <string>

#include "core/Types.h"

class TProblemContext;
class TAggregatedTemporaryChessboardRegister;

// ProgramFolder\SavedTmpRegisterData\<position id>.<letter-case mark>.tmpReg
std::filesystem::path GetDefaultTempRegisterPath(const TProblemContext& problem);

enum class TTempRegisterSaveStatus : u8 {
    Written,     // the file holds the register (all levels, or those that fitted; empty when nothing to save)
    OpenFailed,  // the file could not be created; an old one stays as it was
    WriteFailed, // the register could not be written; an old one stays as it was
    CloseFailed, // the file could not be closed; an old one stays as it was
};

struct TTempRegisterSaveResult {
    TTempRegisterSaveStatus Status = TTempRegisterSaveStatus::WriteFailed;
    bool bAllLevels = true;  // false: the size limit cut off levels
    u16 LevelReached = 0;    // the level that did not fit
    u64 Bytes = 0;
};

// Saves from topLevel downwards within sizeMB megabytes (packed: an image of up to five times that much
// before packing, at most 1 GiB; when that buffer cannot be had or packing yields nothing, the plain save
// within the limit). An empty register gives an empty file. The file is replaced only once its new content
// is complete.
TTempRegisterSaveResult SaveTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister& reg, const std::filesystem::path& path,
                                                  i32 sizeMB, bool bPacked, i16 topLevel);

enum class TTempRegisterLoadStatus : u8 { Loaded, LoadedWithErrors, OpenFailed, ReadFailed };

// Loads the file into the register (bucket count by the stipulation). LoadedWithErrors: a position held a
// square without a figure code (entered all the same), the file ended inside a record (the records before it
// are in the register), or a packed image could not be unpacked (nothing entered). ReadFailed: the load
// threw, with its narrow text when it had one; what was read before stays.
TTempRegisterLoadStatus LoadTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister& reg, const std::filesystem::path& path,
                                                  u32 bucketCount, bool bWithLog, std::string& errorText);

// The save's note when the limit cut off levels: "#first to #last" in moves.
std::wstring FormatSavedLevelsNote(u16 stipulationPlies, u16 levelReached);
