// Precalculated-data tools of the console: packing generated tables, the packing benchmark, and the
// check of a type's data with fixes confirmed by the engine's search.
#pragma once
#include "core/Types.h"

struct TChessboard;

// The engine's search on the position: a mate in exactly `moves` moves (none in one less), or for 0 none
// within `storedMoves`. Suits ConfirmPrecalcValueHook.
bool ConfirmPrecalcValueBySearch(const TChessboard& board, i16 moves, i16 storedMoves);

// kvbench pack-precalc <folder> <type>...
int RunPackPrecalcCommand(int argc, char** argv);
// kvbench verify-precalc <folder> <type> [--fix] [--step N]
int RunVerifyPrecalcCommand(int argc, char** argv);
// kvbench bench-packed <type>...: packing ratio and look-ups per second, plain against packed
int RunPackedBenchCommand(int argc, char** argv);
