/*
 * Hands every caller the same lock.
 */
#include "problems/ProblemMap.h"

TPlatformRecursiveLock& GetProblemMapLock()
{
    // Constructed on first call, even during static initialisation.
    static TPlatformRecursiveLock lock;
    return lock;
}
