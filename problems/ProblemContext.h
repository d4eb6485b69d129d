// TProblemContext: one chess problem and everything a solve of it needs.
// Least form for the chess core: the problem number only; the problem-file work fills in the rest.
#pragma once
#include "core/Types.h"

class TProblemContext {
public:
    i32 Id = 0;
};
