#include "registers/global/PrecalcSettings.h"

#include "app/shell/Options.h"
#include "platform/System.h"

TPrecalcSettings ReadPrecalcSettings()
{
    TPrecalcSettings s;
    // Zero until the options were read: the ratio's default share of the memory then.
    s.MemoryQuotaBytes = PrecalcMemoryQuotaBytes != 0 ? PrecalcMemoryQuotaBytes
                                                       : ComputePrecalcQuotaBytes(MaxMemRatioForPrecalculatedData, GetTotalPhysicalMemory());
    s.MaxMemRatio = MaxMemRatioForPrecalculatedData;
    s.ProgramFolder = ProgramFolder.empty() ? std::filesystem::path(".") : std::filesystem::path(ProgramFolder);
    s.PrecalcPath = PrecalcPath;
    s.UseDataPackedForRandomAccess = UseDataPackedForRandomAccess;
    s.ForceDiskAccess = GlobalRegisterForceDiskAccess;
    return s;
}
