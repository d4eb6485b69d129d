// Installs this layer's launchers into the search before the program entry. Listed as an
// INTERFACE source of kvthreads, so it is compiled into every program that links the layer and cannot be dropped
// by the linker the way an unreferenced object of a static library would be.
#include "searchthreads/FindForcedMateLauncher.h"
#include "searchthreads/FindMateLaunchers.h"

namespace {

bool InstallLaunchers()
{
    SearchExtensions.FindMateLaunchers[SM_SOLVE][0] = &FindMateMultithreadingLevel<SM_SOLVE, false>;
    SearchExtensions.FindMateLaunchers[SM_SOLVE][1] = &FindMateMultithreadingLevel<SM_SOLVE, true>;
    SearchExtensions.FindMateLaunchers[SM_DEFENCEROOT][0] = &FindMateMultithreadingLevel<SM_DEFENCEROOT, false>;
    SearchExtensions.FindMateLaunchers[SM_DEFENCEROOT][1] = &FindMateMultithreadingLevel<SM_DEFENCEROOT, true>;
    SearchExtensions.FindMateLaunchers[SM_DEFENCE][0] = &FindMateMultithreadingLevel<SM_DEFENCE, false>;
    SearchExtensions.FindMateLaunchers[SM_DEFENCE][1] = &FindMateMultithreadingLevel<SM_DEFENCE, true>;
    SearchExtensions.FindForcedMateLauncher = &FindForcedMateMultithreadingLevel;
    return true;
}

const bool Installed = InstallLaunchers();

}  // namespace
