// The problem object's two registers, reached from problems/ without the registers' headers: the
// solved-problem register tied to the start position and the temporary register of the solve.
#pragma once
#include <array>
#include <string>

#include "core/Types.h"

class TProblemContext;

// Builds both registers and points the temporary register back at the problem.
void CreateProblemRegisters(TProblemContext& problem);
void DestroyProblemRegisters(TProblemContext& problem);
// Bucket count of the temporary register (keep-if-same set).
void SetTemporaryRegisterBucketCount(TProblemContext& problem, u32 buckets);
// Ties the solved-problem register to the position and loads its solved-problem files. A contradiction
// between the files' records is thrown on as the register's text (a narrow string); the records before it stay.
void TieSolvedProblemRegister(TProblemContext& problem, const u8* fields);
// The same for a caller that shows the text itself (a window command, the start of a solve): returns the
// contradiction's text, empty when the files loaded.
std::string TieSolvedProblemRegisterOrMessage(TProblemContext& problem, const u8* fields);
// The position the solved-problem register is tied to (all zeros without a register).
std::array<u8, 64> SolvedProblemRegisterRoot(const TProblemContext& problem);
// The solve records of the start position (one solution, all solutions) that the board shows as books; either
// one marks the problem as solved. They come from the position's ".cpdb" file and from the solves of this run.
bool IsMarkedSolved(const TProblemContext& problem);
