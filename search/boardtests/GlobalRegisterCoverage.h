// The global register's answer to making a move: is the new node worth looking up in the register?
#pragma once

struct TChessboard;

// Sets or clears NF_GLOBAL_REGISTER_COVERED on the board after a change of material.
void ComputeGlobalRegisterCoverage(TChessboard& board);
// The first coverage of a search root, answering whether a sub-register for the board was found (one that
// was found but does not cover the board counts as found). Unlike a node's, a root found in a sub-register
// that reads from disk is covered only with more than 12 plies to go, inside a deepening search too.
bool ComputeGlobalRegisterCoverageFindingSubregister(TChessboard& board);
// The coverage of a search root after its heuristics are chosen: always with the 11-ply minimum and the
// filtered look-up, also while a deepening search is active (a root of fewer plies is covered only by a
// sub-register that is loaded already).
void ComputeRootGlobalRegisterCoverage(TChessboard& board);

// While set on a thread, no node that thread makes counts as covered, so its searches never ask the
// register: a search that has to confirm precalculated data must not take its answers from them.
extern thread_local bool GlobalRegisterCoverageSuppressed;
