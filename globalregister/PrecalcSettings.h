// The settings that steer the global register, read where the program keeps them. The only place of this
// folder that knows where that is.
#pragma once
#include <filesystem>

#include "core/Types.h"

struct TPrecalcSettings {
    u64 MemoryQuotaBytes;            // bytes loaded precalculated data may occupy
    u8 MaxMemRatio;                  // percent of physical memory; 0 switches the register off
    std::filesystem::path ProgramFolder;
    std::filesystem::path PrecalcPath;  // second location of data files; empty for none
    u8 UseDataPackedForRandomAccess;
    bool ForceDiskAccess;
};

TPrecalcSettings ReadPrecalcSettings();
