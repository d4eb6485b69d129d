// White moves that steer the play towards a position recorded after a first move.
#pragma once
#include <set>

#include "core/Chessboard.h"

// Move words of the set: from << 24 | to << 16 | promotion << 8 | sort key, so that the set orders them
// by from square, then to square, then promotion.
constexpr u32 RecordedMoveWord(const TMove& m)
{
    return ((u32)m.From << 24) | ((u32)m.To << 16) | ((u32)m.Promotion << 8) | m.SortKey;
}

// White to move: compares the position with the recorded one (its listed squares) and adds to `moves`
// the White moves that bring it closer; true when it added any.
bool FindWhiteMoveTowardsRecordedPosition(TChessboard& board, const TChessboard& reference, const u8* fields, u8 count,
                                          std::set<u32>& moves);
