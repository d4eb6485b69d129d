// The answer of the global register for a position of a loaded type.
#pragma once
#include "core/Types.h"

struct TChessboard;
class TGlobalSubregister;

// Plies to mate recorded for the board (White to move): 2N-1 for a mate in N, 0 for no mate, 65535 for no answer.
constexpr u16 GlobalRegisterNoAnswer = 65535;
// The caller holds a reference on the sub-register.
u16 IsMateByIndex(TGlobalSubregister* subregister, const TChessboard& board);
// The verdict of one index of the sub-register's storage.
u16 ReadMateByIndex(const TGlobalSubregister& subregister, u64 index);
