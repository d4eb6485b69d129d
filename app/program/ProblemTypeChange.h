// Switching a problem between direct mate and self-mate. A self-mate in n needs one ply more than a mate in
// n + 1 would, so the stipulation is converted, and the registers, whose entries count plies of the old
// type, are emptied.
#pragma once
#include "core/Types.h"

class TProblemContext;
struct TChessboard;

// Sets the problem's type (PT_MATE, PT_SELFMATE or any other type, which only takes the type). The shown
// board (the start board after the caller took every move back; may be null) takes the ply count of the new
// type. True when the stipulation was converted; the temporary register and the global register's buffers
// have then been emptied.
bool ChangeProblemType(TProblemContext& problem, TChessboard* displayed, u8 type);
