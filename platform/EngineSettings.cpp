#include "platform/EngineSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/System.h"

TEngineSettings EngineSettings;

namespace {

// Threads per level before the program entry applies the processor defaults.
const bool ThreadsPerLevelSet = (EngineSettings.ThreadsPerLevel = GetPhysicalCoreCount(), true);

uint64_t IntegerSquareRoot(uint64_t value)
{
    uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(value)));
    while (root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    return root;
}

}  // namespace

uint32_t ComputeTempRegQuotaMB(unsigned ratio, uint64_t totalPhysicalBytes)
{
    return static_cast<uint32_t>((totalPhysicalBytes >> 20) * ratio / 100);
}

uint64_t ComputePrecalcQuotaBytes(unsigned ratio, uint64_t totalPhysicalBytes)
{
    return ratio * totalPhysicalBytes / 100;
}

void RecomputeMemoryQuotas()
{
    // Each size reads the memory status as it is now (not a count cached at start-up).
    EngineSettings.TempRegMemoryQuotaMB =
        ComputeTempRegQuotaMB(EngineSettings.MaxMemRatioForTempReg, GetMemoryStatus().TotalPhysicalBytes);
    EngineSettings.SchedulerMemoryQuotaMB = ComputeTempRegQuotaMB(20, GetMemoryStatus().TotalPhysicalBytes);
    EngineSettings.PrecalcMemoryQuotaBytes =
        ComputePrecalcQuotaBytes(EngineSettings.MaxMemRatioForPrecalculatedData, GetMemoryStatus().TotalPhysicalBytes);
}

namespace {

// The scheduler's live-worker cap (physical memory in MiB x 20 / 100) before an options file is read: the console
// drivers and the tests read none. Reading the options sets it again (RecomputeMemoryQuotas).
const bool SchedulerQuotaSet =
    (EngineSettings.SchedulerMemoryQuotaMB = ComputeTempRegQuotaMB(20, GetMemoryStatus().TotalPhysicalBytes), true);

}  // namespace

TThreadDefaults ComputeThreadDefaults(uint64_t physicalCores, uint64_t logicalProcessors)
{
    if (physicalCores >= 8 || (physicalCores >= 6 && logicalProcessors >= 12))
        return TThreadDefaults{std::max<uint64_t>(4, IntegerSquareRoot(physicalCores)), true};
    return TThreadDefaults{physicalCores, false};
}

TThreadSettings DeriveThreadSettings(uint64_t physicalCores, uint64_t logicalProcessors, uint8_t fileLevels)
{
    const TThreadDefaults defaults = ComputeThreadDefaults(physicalCores, logicalProcessors);
    return TThreadSettings{defaults.threadsPerLevel, defaults.bForceTwoLevels ? (uint8_t)2 : fileLevels};
}

void ApplyDefaultThreadSettings(uint64_t physicalCores, uint64_t logicalProcessors)
{
    const TThreadSettings settings = DeriveThreadSettings(physicalCores, logicalProcessors, EngineSettings.MultithreadingLevels);
    EngineSettings.ThreadsPerLevel = settings.threadsPerLevel;
    EngineSettings.MultithreadingLevels = settings.levels;
}
