// The problems of the open file, by problem number, in ascending order; the map owns them.
#pragma once
#include <map>
#include <memory>

#include "platform/Sync.h"
#include "problems/ProblemContext.h"

using TProblemMap = std::map<i32, std::unique_ptr<TProblemContext>>;

// Deletes every problem of the map and empties it.
inline void DeleteAllProblems(TProblemMap& problems) { problems.clear(); }

// Guards the open file's map while the reader inserts problems and while the main window walks or
// changes it. Recursive, like the critical section it stands for.
TPlatformRecursiveLock& GetProblemMapLock();
