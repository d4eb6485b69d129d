// When the temporary register may speak for a board: the one rule every look-up and every store of the
// search follows, whatever depth conditions the caller adds.
#pragma once
#include "core/Chessboard.h"
#include "search/shortsearches/ShortMateSearches.h"

class TAggregatedTemporaryChessboardRegister;

// Stipulations shorter than this many plies are searched faster than the register answers them, so their
// searches neither look up nor store.
constexpr u16 RegisterMinRootPlies = 10;

inline bool IsProblemLongEnoughForRegister(const TChessboard& board) { return board.RootPliesLeft >= RegisterMinRootPlies; }

// An entry keyed by the 64 squares fits the board: no one-colour simplification has changed the position the
// squares describe (modes 1 and 2; mode 3 only marks the root), and the castling and en-passant rights are
// those the squares suggest (IsRegisterEligible).
inline bool CanUseTemporaryRegister(const TChessboard& board)
{
    const u8 oneColour = board.OneColourMode();
    return (oneColour == 0 || oneColour == 3) && IsRegisterEligible(board);
}

inline bool IsRegisterApplicable(const TChessboard& board)
{
    return IsProblemLongEnoughForRegister(board) && CanUseTemporaryRegister(board);
}

// What the register's main table knows of the position at `limit` plies: 1 a mate within them, 0 no mate
// within them, -1 nothing that answers (no entry, or contradictory counts). The caller has asked the rules
// above and its own depth conditions first.
int LookUpRegisterAnswer(TAggregatedTemporaryChessboardRegister& reg, const TChessboard& board, u16 limit);
