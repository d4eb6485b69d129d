// The hook through which making a move asks the global register of precalculated data (a layer above the
// core) whether the new node is worth looking up there.
#pragma once
#include <atomic>

struct TChessboard;

// Sets or clears NF_GLOBAL_REGISTER_COVERED on the board after a change of material.
using TGlobalRegisterCoverageHook = void (*)(TChessboard& board);

// Installed by the global register before the program entry. While it is null no node counts as covered,
// so the search simply never asks the register.
extern std::atomic<TGlobalRegisterCoverageHook> GlobalRegisterCoverageHook;
