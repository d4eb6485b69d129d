// kvprecalcmaker <folder> <type>... [--threads N]: the build's maker of the endgame tables shipped with the
// program, written into <folder>/Precalc. It is kvbench's gen-precalc alone, without the engine, so that the
// build can compile it natively for either tree and need not make the tables again when the engine changes.
#include "bench/PrecalcGenerator.h"

int main(int argc, char** argv) { return RunGeneratePrecalcCommand(argc - 1, argv + 1); }
