// Installs this layer's launchers into the search before the program entry. Listed as an
// INTERFACE source of kvthreads, so it is compiled into every program that links the layer and cannot be dropped
// by the linker the way an unreferenced object of a static library would be.
#include "searchthreads/FindForcedMateLauncher.h"
#include "searchthreads/FindMateLaunchers.h"

namespace {

bool InstallLaunchers()
{
    // The best-defence analysis modes (SM_DEFENCEROOT, SM_DEFENCE) get no launcher: their nodes run only while
    // the problem's defence-analysis flag is set, and a node never splits its moves over threads while that
    // flag or the continuation-analysis flag is set, so a launcher of theirs could never be called. Their slots
    // stay empty and read as "no thread started".
    SearchExtensions.FindMateLaunchers[SM_SOLVE][0] = &FindMateMultithreadingLevel<SM_SOLVE, false>;
    SearchExtensions.FindMateLaunchers[SM_SOLVE][1] = &FindMateMultithreadingLevel<SM_SOLVE, true>;
    SearchExtensions.FindForcedMateLauncher = &FindForcedMateMultithreadingLevel;
    return true;
}

const bool Installed = InstallLaunchers();

}  // namespace
