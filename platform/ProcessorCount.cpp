#include "platform/ProcessorCount.h"

#include "platform/System.h"

uint64_t PhysicalCoreCount = GetPhysicalCoreCount();
uint64_t LogicalProcessorCount = GetLogicalProcessorCount();

uint64_t GetProcessorCount(bool bLogical, bool bUseCache)
{
    if (!bUseCache || PhysicalCoreCount == 0) {
        LogicalProcessorCount = GetLogicalProcessorCount();
        PhysicalCoreCount = GetPhysicalCoreCount();
        // A platform that cannot tell the cores counts every logical processor as a core.
        if (PhysicalCoreCount == 0) PhysicalCoreCount = LogicalProcessorCount;
    }
    return bLogical ? LogicalProcessorCount : PhysicalCoreCount;
}
