// The answer of the global register for a position of a covered type.
#pragma once
#include "core/Types.h"

struct TChessboard;
class TGlobalSubregister;

// Plies to mate recorded for the board: 2N-1 for a mate in N, 0 for no mate, 65535 for no answer.
constexpr u16 GlobalRegisterNoAnswer = 65535;
u16 IsMateByIndex(TGlobalSubregister* subregister, const TChessboard& board);
