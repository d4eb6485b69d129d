// Context numbers of the worker threads a search node starts. Every thread searches under one
// context number; a node that splits its moves numbers its workers from GetChildThreadIndexBase on,
// so that a stop, pause or skip addressed to a number reaches exactly the workers below it.
#pragma once
#include "core/Chessboard.h"

// The first context number of this node's workers (callers use the low 16 bits).
u32 GetChildThreadIndexBase(const TChessboard& board);
// `index` belongs to one of the workers this node starts.
bool IsChildThreadIndex(const TChessboard& board, i16 index);
