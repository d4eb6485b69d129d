/*
 * Holds the single launcher table, each entry null until one is stored.
 */
#include "search/boardfacts/SearchExtensions.h"

TSearchExtensions SearchExtensions{};
