// The repetition bounds the defender reply filter reads and hands on.
#pragma once
#include "core/PlyStack.h"

// The repetition bound of the node's ply (`plies` left) is PerPlyWord[plies - 1]: raised to `bound`
// when lower.
inline void RaiseRepetitionBound(TSearchStateData& s, u16 plies, u16 bound)
{
    if (s.PerPlyWord[plies - 1] < bound) s.PerPlyWord[plies - 1] = bound;
}
// The node's bound handed to the next ply: PerPlyWord[plies], inside the table for every node.
inline void CopyRepetitionBoundToNextPly(TSearchStateData& s, u16 plies) { s.PerPlyWord[plies] = s.PerPlyWord[plies - 1]; }
