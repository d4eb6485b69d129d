// Black's replies answered from the registers alone: whether every reply runs into a mate the temporary
// register or the precalculated data already know, without searching.
#pragma once
#include "core/Chessboard.h"

// Board with Black to move: 1 every legal reply is known to be mated within the plies left (or Black is
// mated), 0 some reply is known to escape (or Black is stalemated, or White can no longer mate after it),
// -1 no known escape but some reply undecided. Writes only the thread's own ply stack.
i8 ProbeBlackRepliesInGlobalRegister(TChessboard& board);
// The temporary register may be asked about the position: a long enough problem, plies or a deepening
// allowance left, and a position whose squares tell its castling and en-passant rights.
bool MayUseTemporaryRegister(const TChessboard& board);
