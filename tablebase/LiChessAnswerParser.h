// Reading the tablebase service's JSON answer into a TLiChessResult.
//
// The answer is parsed as JSON by nlohmann/json, not searched for key texts, for two reasons. This project reads
// generic formats such as JSON with a well-kept library, not with a reader of its own. And a plain substring
// search has faults of its own: it takes the first "wdl" of the whole answer, which for an answer whose position
// has no "wdl" is a move's "wdl" (that move's value read as the position's result: a wrong result), and it
// searches a move's keys up to the end of the whole answer, so a key missing from one move's object is taken
// from a later move (wrong data). Only the position's own keys ("wdl" or "category", "dtm", "dtz", "moves") and
// each move's own keys ("uci", "wdl" or "category", "dtm", "dtz") are read; a move's keys come from its own object
// only, since a key missing there and taken from a later move would give this move that move's distance.
// Read as JSON, a key that an object repeats keeps its last value, and a value's escapes are decoded before it
// is compared ("\u0077in" is "win"): that is what the JSON text means, where a search for the first raw key text
// would read another value. The service's answers repeat no key and escape no letter.
//
// A number ("wdl", "dtm", "dtz") is the leading decimal integer of its value's text: a JSON integer as it is, a
// number with a fraction or an exponent by the digits before them (3.5e1 reads 3), and 0 for a value that begins
// with no digit (a string, a truth value, an object, an array). A text that is not JSON, a dtm beyond +-32767, or
// a move that cannot be read makes the answer failed (MoveCount -1); nothing here throws.
//
// A category is read from the characters right after its colon: a blank between the colon and the opening double
// quote gives no value (-2). A "moves" that is an empty object or no array at all holds no move record: the
// move count is 0.
#pragma once
#include <string_view>

#include "tablebase/LiChessResult.h"

TLiChessResult ParseLiChessAnswer(std::string_view text);

// A category word: "win" and "cursed-win" 1, "draw" 0, "loss" and "blessed-loss" -1, anything else -2.
i8 ParseLiChessCategory(std::string_view word);
// A distance to zeroing as a byte, from the low 16 bits of the number taken as a signed n: 0..254 as it is,
// larger 254, -255..-1 its magnitude, below -255 255.
u8 ParseLiChessSmallNumber(long long value);
