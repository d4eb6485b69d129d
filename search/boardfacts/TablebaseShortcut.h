// The first look of White's move preparation at a node of few men: whether loaded precalculated data cover
// the material (the node is then marked for the register probe), else what the online tablebase's cached
// answer says about the moves. A move is dropped only when the answer rates it as not winning in time; a
// failed, pending or partial answer changes nothing, and a move the answer does not list (castling) stays.
#pragma once
#include <map>
#include <set>
#include <utility>

#include "core/Chessboard.h"
#include "tablebase/LiChessResult.h"

// One move of an answer: the move and its distance-to-zeroing byte (255: not given). Ordered by from, to and
// the promotion's figure type only.
struct TTablebaseMoveEntry {
    TMove Move;
    u8 Dtz;
    bool operator<(const TTablebaseMoveEntry& o) const
    {
        if (Move.From != o.Move.From) return Move.From < o.Move.From;
        if (Move.To != o.Move.To) return Move.To < o.Move.To;
        return Move.PromotionType() < o.Move.PromotionType();
    }
    bool operator==(const TTablebaseMoveEntry& o) const { return !(*this < o) && !(o < *this); }
};

// Normalised distances, always seen from White: 1..32766 White mates in that many plies (a White node:
// counted from the node, White's move included); 0 draw; 32767 White wins without a usable distance; 32768
// undecided; 32769 White does not win; any other value (two's complement) the other side mates. A move
// after which Black is mated on the board counts as a win without a usable distance.
constexpr u16 kTablebaseDraw = 0;
constexpr u16 kTablebaseWinNoDistance = 32767;
constexpr u16 kTablebaseUndecided = 32768;
constexpr u16 kTablebaseNoWin = 32769;
using TTablebaseMoveMap = std::map<u16, std::set<TTablebaseMoveEntry>>;

// False (map untouched) for a null, failed or partial answer (fewer or more moves than it counts).
bool BuildTablebaseMoveMap(const TLiChessResult* answer, TTablebaseMoveMap& map, const TChessboard& board);
// Keys the moves that win in time with their distance-to-zeroing byte, gives the moves the answer does not
// list key 255 and removes those it rates as not winning in time. With no move winning in time the list is
// left whole. Returns the new count.
int OrderMovesByTablebaseMap(const TChessboard& board, TMove* moves, int count, const TTablebaseMoveMap& map);
// The root's cut: keeps, in their order and with their sort keys, the moves the answer rates as winning in
// time (a mate within the plies left, a win without a distance, undecided) and the moves it does not list
// (castling), and drops the others. When the answer rates no move so, the list stays whole. Returns the
// new count.
int FilterMovesByTablebaseMap(const TChessboard& board, TMove* moves, int count, const TTablebaseMoveMap& map);
// Some move has a real distance to mate for either side.
bool HasDecisiveTablebaseEntry(const TTablebaseMoveMap& map);
// Removes the moves rated as not winning in time (draws, mates too late, no win, the other side's mates), the
// moves that mate in time first. Returns {moves left, moves mating within the plies left}.
std::pair<int, int> SelectTablebaseMovesAndMateValue(const TChessboard& board, TMove* moves, int count, const TTablebaseMoveMap& map);

// The shortcut's outcome at one node.
struct TTablebaseShortcutResult {
    bool Used = false;      // an answer's map was built and the list ordered by it
    int Mates = 0;          // moves proved to mate within the plies left, in front of the list
    u8 SavedKeys[256];      // by position in the list after the call: the move's dtz byte, 255 none
};

// The node's gate: early in the search, at most seven men, room for the look-up's depth.
bool PassesTablebaseGate(const TChessboard& board);
// Behind the node's gate and without precalculated data covering the node (which then marks it): the
// tablebase, asked now, gives a real distance to mate for either side for some move.
bool IsResultKnownToTablebase(TChessboard& board);
// The whole step on a White node: coverage by precalculated data, else the tablebase's answer (the service
// asked once in the calling thread when allowed). Returns the new count.
u8 ApplyTablebaseShortcut(TChessboard& board, u8 count, TMove* moves, TTablebaseShortcutResult& out);
// After the list was put in another order: each saved key follows its move from its place in `before` to
// its place in `after` (both the same `count` moves).
void ReorderSavedTablebaseKeys(TTablebaseShortcutResult& result, const TMove* before, const TMove* after, int count);
