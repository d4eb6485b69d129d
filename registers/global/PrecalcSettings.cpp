/*
 * Gathers the engine's options for precalculated data into one value, filling in a memory quota
 * and a program folder where the options hold none.
 */
#include "registers/global/PrecalcSettings.h"

#include "platform/Options.h"
#include "platform/System.h"

TPrecalcSettings ReadPrecalcSettings()
{
    TPrecalcSettings s;
    // Zero until the options were read: the ratio's default share of the memory then.
    s.MemoryQuotaBytes = EngineSettings.PrecalcMemoryQuotaBytes != 0 ? EngineSettings.PrecalcMemoryQuotaBytes.load()
                                                       : ComputePrecalcQuotaBytes(EngineSettings.MaxMemRatioForPrecalculatedData, GetTotalPhysicalMemory());
    // Copied even when a nonzero quota was taken above, so the two need not agree.
    s.MaxMemRatio = EngineSettings.MaxMemRatioForPrecalculatedData;
    // An empty folder becomes ".", the current directory of the process.
    s.ProgramFolder = EngineSettings.ProgramFolder.empty() ? std::filesystem::path(".") : std::filesystem::path(EngineSettings.ProgramFolder);
    s.PrecalcPath = EngineSettings.PrecalcPath;
    s.UseDataPackedForRandomAccess = EngineSettings.UseDataPackedForRandomAccess;
    s.ForceDiskAccess = EngineSettings.GlobalRegisterForceDiskAccess;
    return s;
}
