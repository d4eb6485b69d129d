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

// White to move: when at most one figure of each side still stands differently from the recorded position
// (and the board has every officer the record has), adds to `moves` the first White move, in the order
// of SortWhiteMovesTowardRecord, after which White reaches the record or forces it within two or four
// plies (the move word with sort key 0); true when it added one. The board is not changed; the moves are
// tried on its child slot and the slots below.
bool FindWhiteMoveTowardRecordedPosition(TChessboard& board, const TChessboard& reference, const u8* fields, u8 count,
                                          std::set<u32>& moves);
