// The choice of the special heuristics for a position about to be solved: which SH_ bits the passes use,
// with which parameters (in the ply stack, packed into HeurParams), and the node flags of the root.
#pragma once
#include <map>
#include <utility>

#include "core/Chessboard.h"

// What a trial search of the choice found under one heuristic setting.
struct TTrialSearchOutcome {
    bool MateFound = false;
    u16 Depth = 0;
};
// The trial searches of one choice by their (Heur, HeurParams): no setting is searched twice.
using TrialSearchCache = std::map<std::pair<u32, u32>, TTrialSearchOutcome>;

// The state the steps of one choice share; released when the choice returns.
struct TSpecialHeuristicsChoice {
    TrialSearchCache TrialCache;
    // Cached results of particular edge trials, 255 not yet known.
    u8 S0 = 255, S1 = 255, N0 = 255, X = 255;
    bool GlobalRegisterCovered = false;  // node flag 0x800 of the board at entry
    u16 Ret = 0;                         // the node-flag word being built
    u16 RetSaved = 0;
};

// Chooses the special heuristics of the root board (Heur, HeurParams, the ply stack's parameters) and
// returns the node flags for the caller to store in the board's NodeFlags. moveCount is not used; the
// quiet-move map is not taken here yet (its steps are not built).
u16 ChooseSpecialHeuristics(TChessboard& board, u32 moveCount);

// The resets before the first step of the choice: the ply stack's root is the board, its per-ply
// arrays are cleared and the heuristics' parameters take their start values.
void ResetSpecialHeuristicsChoiceState(TChessboard& board);

// The steps of the choice after its resets; what they decide is left in the board and its ply stack.
// Returns the node-flag word without the global-register bit.
u16 RunSpecialHeuristicsChoiceSteps(TChessboard& board, TSpecialHeuristicsChoice& choice);

// Tests and benchmarks may force a set of heuristics for the passes before the last (the problem's
// ForcedHeuristics): it replaces what the choice decided, together with the problem's required
// heuristics. The last pass runs without any (the relaxation ends with Heur 0). False: nothing forced.
bool ApplyForcedSpecialHeuristics(TChessboard& board);
