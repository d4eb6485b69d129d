// The table of the search's entry points for the routines below them (search/boardfacts/SearchRecursion.h); zero
// until the installer fills it before main.
#include "search/boardfacts/SearchRecursion.h"

TSearchRecursionHooks SearchRecursionHooks{};
