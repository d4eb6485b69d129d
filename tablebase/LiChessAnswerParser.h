// Reading the tablebase service's JSON answer into a TLiChessResult.
//
// Only the position's own keys ("wdl" or "category", "dtm", "dtz", "moves") and each move's own keys ("uci",
// "wdl" or "category", "dtm", "dtz") are read. A text that is not JSON, a number that is not an integer or out
// of range, or a move that cannot be read makes the answer failed (MoveCount -1); nothing here throws.
#pragma once
#include <string_view>

#include "tablebase/LiChessResult.h"

TLiChessResult ParseLiChessAnswer(std::string_view text);

// A category word: "win" and "cursed-win" 1, "draw" 0, "loss" and "blessed-loss" -1, anything else -2.
i8 ParseLiChessCategory(std::string_view word);
// A distance to zeroing as a byte: 0..254 as it is, larger 254, -255..-1 its magnitude, below -255 255.
u8 ParseLiChessSmallNumber(long long value);
