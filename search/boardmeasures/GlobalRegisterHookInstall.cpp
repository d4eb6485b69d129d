// Installs, before the program entry, what the global register takes from the search: its coverage test into the
// core's make-move path, and the board tests of the custom position types into the register.
// Listed as an INTERFACE source of kvsearch, so it is compiled into every program that links the layer.
#include "core/GlobalRegisterCoverageHook.h"
#include "globalregister/CustomTypeBoardHooks.h"
#include "search/boardmeasures/BlockingUnitSquares.h"
#include "search/boardtests/BlockadeTests.h"
#include "search/boardtests/GlobalRegisterCoverage.h"

namespace {

const bool Installed = (GlobalRegisterCoverageHook = &ComputeGlobalRegisterCoverage,
                        CustomTypeBoardHooks.IsBlockadeWithoutWhiteQueen = &IsBlockadeWithoutWhiteQueen,
                        CustomTypeBoardHooks.CollectBlockingUnitSquares = &CollectBlockingUnitSquares, true);

}  // namespace
