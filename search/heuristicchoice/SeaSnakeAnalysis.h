// The sea-snake analysis: whether a position has the SH_SEASNAKE pattern, described by its record.
#pragma once
#include <array>
#include <vector>

#include "core/Chessboard.h"
#include "core/SeaSnakeRecord.h"

// One step of a white figure's relocation: a field, then up to 23 fields with their count.
using TSeaSnakeRelocationEntry = std::array<u8, 25>;

// Fills `record` (the empty record when there is no pattern) and, with a pattern, the ply stack's
// sea-snake lists and the path area; returns the record.
TSeaSnakeRecord AnalyseSeaSnake(TChessboard& board, TSeaSnakeRecord& record, u8* pathArea,
                                std::vector<TSeaSnakeRelocationEntry>& relocations);

// The look-ahead of the choice: 1 when a sea-snake pattern arises after one of the `count` listed White
// moves (`FindSeaSnakeAfterWhiteMove`), or after a White move and Black's single sensible reply
// (`FindSeaSnakeAfterForcedReply`); 0 otherwise.
u8 FindSeaSnakeAfterWhiteMove(TChessboard& board, u8 count, TMove* moves);
u8 FindSeaSnakeAfterForcedReply(TChessboard& board);
