// A short forced-mate search in which White only gives check and Black always has exactly one
// defence. It finds long forcing mates cheaply: each White node tries only checking moves and each
// Black node follows its single defence, so the tree stays a handful of lines. Every move is made on
// a copy in the thread's ply stack (the board's child slot); the given board is never changed.
#pragma once
#include "core/Chessboard.h"

// The square of the white slider that stands behind `from` on a clear line from the black king on
// `king` through `from` (a rook or queen on a rank or file, a bishop or queen on a diagonal): the
// figure whose check a move off that line uncovers. (dx, dy) get the unit step from the king towards
// `from` when `from` lies on a clear line with it. Negative when there is no such slider.
int FindWhiteSliderBehindOnBlackKingLine(const TChessboard& board, int from, int king, int& dx, int& dy);

// Defence codes of the counters below.
enum TOnlyDefence : u8 {
    OD_NONE = 0,   // more than one defence, a reply after which White can no longer mate, or stalemate
    OD_ONE = 1,    // exactly one defence, written to the out move
    OD_MATED = 2,  // no defence while in check (every reply mated, or running into a mate in one)
};

// The members of the forcing-line family: White gives check (through a filter that drops checks Black
// can simply take, or that uncover a checker Black can take), Black has a single defence, and the line
// goes on from there.
enum class TForcingLine : u8 {
    ChecksOnly,     // the single defence may not take the checking figure
    SingleEscapes,  // a defence is a reply after which White has no mate in one
    Sacrifices,     // as ChecksOnly, but a capture the filter refuses is played when White keeps a queen
                    // and the black king has at most one free field, and then the checker may be taken
    OnlyDefence,    // every checking move, no filter; the defence may take the checker
};
// The family's search: with `mateInOneFirst` the recursive step (a mate in one answers at once), else
// the entry. Depth min(depth, plies); a line ends without mate at 1 ply.
bool SearchForcingLineMate(TChessboard& board, u16 depth, TForcingLine kind, bool mateInOneFirst);

// White (to move) forces mate by checks alone, each leaving Black one defence, within `bound` plies
// (never more than the board's plies). Callers have already tested mate in one.
bool SearchChecksOnlyMate(TChessboard& board, u16 bound);
// The recursive step: mate in one first, then checks as the entry.
bool SearchChecksOnlyMateStep(TChessboard& board, u16 depth);
// The thorough family's step: a reply after which White mates in one never counts as a defence.
bool SearchChecksOnlyMateThoroughStep(TChessboard& board, u16 depth);

// Black (to move) has exactly one defence. A king with more than one free neighbour (more than two
// when a square is excluded) has several; in check an interposition or other non-king move that does
// not take the checker counts only when White has no mate in one after it. Replies to
// `excludedField` (-1 none) are neither made nor counted.
u8 FindOnlyBlackDefenceExceptToField(TChessboard& board, TMove& defence, i8 excludedField);
// The same without an excluded square: true when exactly one defence.
bool FindOnlyBlackDefence(TChessboard& board, TMove& defence);
// Every reply after which White has no mate in one is a defence (no free-square shortcut).
u8 FindOnlyBlackReplyAvoidingMateInOne(TChessboard& board, TMove& defence);
bool HasOnlyOneBlackReplyAvoidingMateInOne(TChessboard& board, TMove& defence);
