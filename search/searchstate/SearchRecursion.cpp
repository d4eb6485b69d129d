// The table of the search's entry points for the routines below them (search/searchstate/SearchRecursion.h); zero
// until the installer fills it before main.
#include "search/searchstate/SearchRecursion.h"

TSearchRecursionHooks SearchRecursionHooks{};
