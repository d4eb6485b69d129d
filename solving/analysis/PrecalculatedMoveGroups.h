// The moves of a position grouped by what precalculated data say they lead to: the position details list
// of the window for positions whose type the global register holds.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Chessboard.h"

class TGlobalSubregister;

// Keys compare unsigned: 1..32766 White mates in so many moves, 32767 no mate (also stalemate), 32768 not
// determinable, 32769..65535 Black mates in (65536 - key) moves. Inside a group the moves are ordered by
// from square, to square and promotion.
using TMoveResultGroups = std::map<u16, std::vector<std::pair<TMove, std::string>>>;

constexpr u16 kGroupNoMate = 32767;
constexpr u16 kGroupUndetermined = 32768;

// Plies to mate of the board (White to move) from the global register: 2N-1 for a mate in N, 0 no mate,
// 65535 when the register has no data for the type.
i32 LookUpPrecalculatedMateLength(const TChessboard& board);

// Fills `groups` with every legal move of the side to move. Returns 1 when every "no mate" verdict could
// be checked for Black's own chances, else 0 (also for fewer than 2 plies left or a board without a ply
// stack). A null sub-register is fetched for the board (and given back) when the board has no castling or
// en-passant rights; the board's ply stack slots below it are used for the trial moves.
u8 ClassifyMovesByPrecalculatedData(const TChessboard& board, TGlobalSubregister* subregister,
                                    TMoveResultGroups& groups);
