// Processor counts taken once at start, from which the default number of worker threads is derived.
#pragma once
#include <cstdint>

extern uint64_t PhysicalCoreCount;
extern uint64_t LogicalProcessorCount;

// The number of logical processors when bLogical, else of physical cores. With bUseCache the counts taken at
// start are answered; without it the platform is asked again and the cache refreshed.
uint64_t GetProcessorCount(bool bLogical, bool bUseCache);
