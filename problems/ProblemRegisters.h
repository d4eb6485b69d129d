// The problem object's two registers, reached from problems/ without the registers' headers: the
// solved-problem register tied to the start position and the temporary register of the solve.
#pragma once
#include "core/Types.h"

class TProblemContext;

// Builds both registers and points the temporary register back at the problem.
void CreateProblemRegisters(TProblemContext& problem);
void DestroyProblemRegisters(TProblemContext& problem);
// Bucket count of the temporary register (keep-if-same set).
void SetTemporaryRegisterBucketCount(TProblemContext& problem, u32 buckets);
// Ties the solved-problem register to the position and loads its solved-problem files.
void TieSolvedProblemRegister(TProblemContext& problem, const u8* fields);
// The solve records of the start position (one solution, all solutions) that the board shows as books; either
// one marks the problem as solved. They come from the position's ".cpdb" file and from the solves of this run.
bool IsMarkedSolved(const TProblemContext& problem);
