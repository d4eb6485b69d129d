// The board and ply stack a launcher's worker searches on.
#pragma once
#include <memory>

#include "core/Chessboard.h"

// Gives the worker its own copy of the root board (into `rootCopy`) with a clone of the node's ply stack,
// whose search state runs under `contextNumber` with no stop, cancel, own stop or hand-over pending.
// Returns the worker's slot of the node's board in that ply stack. Throws std::bad_alloc when memory runs out.
TChessboard* CloneWorkerContext(std::unique_ptr<TChessboard>& rootCopy, const TChessboard& root, const TChessboard& node,
                                u16 contextNumber);
