/*
 * Defines the one program-wide SearchExtensions object, value-initialised at start-up.
 */
#include "search/SearchExtensions.h"

TSearchExtensions SearchExtensions{};
