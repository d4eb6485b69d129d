/*
 * Defines the one shared launcher table; the empty braces start every entry as null.
 */
#include "search/multithreading/SearchExtensions.h"

TSearchExtensions SearchExtensions{};
