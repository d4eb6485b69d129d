// Step tests of the white king's walks.
#pragma once
#include "core/Types.h"

// The square comes back next to a square of the walk (entries 0 to `last` - 1, the last square excluded).
bool IsSquareNearEarlierPathSquare(const u8* walk, int last, int square);
