// Installs the global register's coverage test into the core's make-move path before the program entry.
// Listed as an INTERFACE source of kvsearch, so it is compiled into every program that links the layer.
#include "core/GlobalRegisterCoverageHook.h"
#include "search/boardtests/GlobalRegisterCoverage.h"

namespace {

const bool Installed = (GlobalRegisterCoverageHook = &ComputeGlobalRegisterCoverage, true);

}  // namespace
