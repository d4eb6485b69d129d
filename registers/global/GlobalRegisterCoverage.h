// The global register's answer to making a move: is the new node worth looking up in the register?
#pragma once

struct TChessboard;

// Sets or clears NF_GLOBAL_REGISTER_COVERED on the board after a change of material.
void ComputeGlobalRegisterCoverage(TChessboard& board);
