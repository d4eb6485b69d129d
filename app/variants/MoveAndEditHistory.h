// The move history of the shown game (moves taken back that "Redo move" replays, per problem) and the edit
// history of the current problem ("Undo last change"), as the variant, tag and comment edits use them.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "problems/Variants.h"

// One move taken back: the move and its text as the problem texts write it.
struct TRedoMove {
    TMove Move{};
    std::string Text;
};
// Per problem number; the last entry is the next move to redo.
extern std::map<int32_t, std::vector<TRedoMove>> RedoMoveLists;

// Shows the position before the displayed board's last move and remembers that move for "Redo move".
void TakeBackMove(bool bClearStatus, bool bNoTablebaseLookup);
// Keeps the current problem's redo list in step with a move made on the board (a move equal to the next
// remembered one consumes it; any other forgets the list).
void UpdateRedoMovesAfterMove(uint32_t move, int32_t problemNumber);
// Records the current problem's start position, stipulation, description, tags and variants (or the
// given description or variants in their place) before an edit, for "Undo last change".
void RecordPositionEdit(TChessboard* board, bool bClearRedo, const std::wstring* description,
                        const TVariantMap* variants);
// A quick test before a stored variant move is played on the board: the figure of the side to move is on
// the from square and the generators give the move.
bool IsVariantMovePlausible(const TChessboard& board, const TVariantMove& move);
