/*
 * Stores the hook table and solve generation; getters return a live reference and a snapshot.
 */
#include "solving/state/SolvingWindowHooks.h"

TSolvingWindowHooks InstalledSolvingWindowHooks;
std::atomic<u32> SolveGeneration{0};

const TSolvingWindowHooks& GetSolvingWindowHooks() { return InstalledSolvingWindowHooks; }

u32 GetSolveGeneration() { return SolveGeneration.load(); }
