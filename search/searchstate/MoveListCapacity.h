// The room of the move lists of the search nodes.
#pragma once
#include "core/Chessboard.h"

// Room of a node's move list; White's generators stay well below it in any legal position.
constexpr int WhiteMoveListCapacity = 286;
// Room of a defender node's reply list: the generators' bound plus the pass reply of one-colour play.
constexpr int ReplyListCapacity = MaxMovesPerPosition + 2;
