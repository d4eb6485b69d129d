// A small self-contained mate search with an explicit depth, for the probes of the position predicates
// and the reply filters. White's moves are neither prepared nor ordered; Black's replies are filtered
// from depth 2 on; results are kept in the special-heuristics sub-register of the temporary register.
#pragma once
#include "core/Chessboard.h"

// Result codes of both nodes.
enum : u8 {
    DLS_PROVED = 0,     // White node: some move forces the win within depth + 1 plies; Black node: every reply answered
    DLS_DOUBTFUL = 1,   // not proved, with doubt (a move set aside, candidate moves only, a doubtful escape)
    DLS_REFUTED = 2,    // not proved, without doubt
    DLS_STOPPED = 3,    // stopped, skipped, or a repetition bound passed up: nothing proved either way
};

// White to move: can White force mate within depth + 1 plies (the board's own plies remaining may be more)?
u8 FindMateAtDepth(TChessboard& board, u16 depth);
// Black to move (after a White move): is every reply answered within depth plies? Also 255 when the
// special-heuristics test rejects an escaping reply at the last Black level. `lineAboveParent` holds the
// line above the board's parent for the repetition test of the last Black level (the parent's White node
// passes one to all its children).
class TGrandchildRepetitionLine;
u8 CheckBlackRepliesAtDepth(TChessboard& board, u16 depth, TGrandchildRepetitionLine& lineAboveParent);
