// Context numbers of the worker threads a search node starts. Every thread searches under one
// context number; a node that splits its moves numbers its workers from GetChildThreadIndexBase on,
// so that a stop, pause or skip addressed to a number reaches exactly the workers below it.
#pragma once
#include "core/Chessboard.h"

// The first context number of this node's workers; worker k gets base + k, k below
// GetChildThreadCountLimit. 0 when the node's block would not fit the 16-bit numbering (the node then
// starts no workers).
u32 GetChildThreadIndexBase(const TChessboard& board);
// The most workers a node starts: the thread cap, or the start board's smaller limit.
u32 GetChildThreadCountLimit(const TChessboard& board);
// `index` is the number of one of the workers this node may start (never when its block does not fit).
bool IsChildThreadIndex(const TChessboard& board, u16 index);
