// The hook table starts empty at compile time, so it is valid before any constructor runs.
#include "core/ChessCoreHooks.h"

constinit TChessCoreHooks ChessCoreHooks{};
