// The table of the search's entry points for the routines below them (search/nodes/SearchRecursion.h); zero
// until the installer fills it before main.
#include "search/nodes/SearchRecursion.h"

TSearchRecursionHooks SearchRecursionHooks{};
