#include "globalregister/PrecalcSettings.h"

#include "platform/Options.h"
#include "platform/System.h"

TPrecalcSettings ReadPrecalcSettings()
{
    TPrecalcSettings s;
    // A problem's own budget first; the options' quota is zero until the options were read: the ratio's default
    // share of the memory then.
    const u64 runQuota = EngineSettings.RunPrecalcQuotaBytes;
    s.MemoryQuotaBytes = runQuota != EngineSettings.NoRunPrecalcQuota ? runQuota
                         : EngineSettings.PrecalcMemoryQuotaBytes != 0
                             ? EngineSettings.PrecalcMemoryQuotaBytes.load()
                             : ComputePrecalcQuotaBytes(EngineSettings.MaxMemRatioForPrecalculatedData, GetTotalPhysicalMemory());
    s.MaxMemRatio = EngineSettings.MaxMemRatioForPrecalculatedData;
    s.ProgramFolder = EngineSettings.ProgramFolder.empty() ? std::filesystem::path(".") : std::filesystem::path(EngineSettings.ProgramFolder);
    s.PrecalcPath = EngineSettings.PrecalcPath;
    s.UseDataPackedForRandomAccess = EngineSettings.UseDataPackedForRandomAccess;
    s.ForceDiskAccess = EngineSettings.GlobalRegisterForceDiskAccess;
    return s;
}
