// The relaxation steps of the edge heuristics: SH_KEEPKINGONTHEEDGE loses its strictness first, then the
// bit itself, which SH_KEEPKINGWITHINEXTEDGE and/or SH_ASSERTBLACKKINGSURROUNDED replace when the position
// suggests that the black king can still be held. The relaxation ladder (TryRelaxSpecialHeuristics) calls
// the three steps at their places; each only ever takes pruning away or swaps a heuristic for a weaker one.
// All take a board with White to move; every change of Heur or of a packed parameter is followed by a
// recomputation of HeurParams.
#pragma once
#include "core/Chessboard.h"

// The strict edge rule with exceptions and early-surround hint gives way to SH_ASSERTBLACKKINGSURROUNDED.
// True when the step applied; `result` is then the ladder's result (1).
bool RelaxEarlySurroundKeepKingOnTheEdge(TChessboard& board, i8& result);

// The strict SH_KEEPKINGONTHEEDGE loosens by one notch: a pass without SH_DONTLETFIGUREUNBLOCK (which the
// next step restores), then "ALMOST_STRICT", then the plain rule (or its replacement by
// SH_ASSERTBLACKKINGSURROUNDED). unblockJustRestored: this ladder call has just set SH_DONTLETFIGUREUNBLOCK
// again. False when the step does not apply (not strict), or when the black king is off the edge line:
// the ladder then goes on with its next rule.
bool RelaxStrictKeepKingOnTheEdge(TChessboard& board, bool unblockJustRestored, i8& result);

// SH_KEEPKINGONTHEEDGE (strict or not) is cleared and replaced by SH_KEEPKINGWITHINEXTEDGE, by
// SH_ASSERTBLACKKINGSURROUNDED, by both or by neither. False when the bit is not set; `result` is
// otherwise the ladder's result (Heur still non-zero, or 1 for the surrounded king of a pawn wall).
bool ReplaceKeepKingOnTheEdge(TChessboard& board, i8& result);

// With White to move: holding the black king within the extended edge looks worth a pass.
bool ShouldAddKeepKingWithinExtEdge(TChessboard& board);

// The black king's quadrant is closed by a pawn chain (or by free white pawns) towards the centre; sets
// the ply stack's bInclCorner when it returns true. False at once for a king on the d or e file or on
// the 4th rank.
bool DetectPawnClosedBlackKingCorner(TChessboard& board);
