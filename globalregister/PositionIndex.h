// The index of a position within its position type: a mixed-radix number with one digit per letter of the
// type name (a mapped group of equal men one combination rank), then the black king (64) and the white
// king (10 folded fields without pawns, 32 fields of files a-d with pawns). Without pawns the board is
// folded by the eight symmetries of the square, with pawns by the a-d/e-h mirror only. Side to move is not
// part of it: the tables hold White-to-move values.
#pragma once
#include "core/Types.h"

struct TChessboard;
class TGlobalSubregister;
template <int N>
struct TFieldList;

inline constexpr u8 KingFieldOfCode[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};

// The board must hold exactly the men of the type besides the kings.
u64 GetPositionIndex(const TGlobalSubregister& subregister, const TChessboard& board);
u64 GetPositionIndexMapped(const TGlobalSubregister& subregister, const TChessboard& board);
// The index by the type's own scheme (mapped for types with pawns).
u64 GetPositionIndexOfType(const TGlobalSubregister& subregister, const TChessboard& board);

// Fill the 64 fields and the king fields; false for an index that stands for no position (kings on one
// or neighbouring fields, two men on one field). An index at or beyond the type's index count decodes like
// its remainder. The counters and other derived fields are not set.
bool IndexToBoard(const TGlobalSubregister& subregister, u64 index, TChessboard& board);
bool IndexToBoardMapped(const TGlobalSubregister& subregister, u64 index, TChessboard& board);
// As above, and they also record White's queen, rooks, bishops and knights in the tracked fields.
bool IndexToBoardKingOn10Fields(const TGlobalSubregister& subregister, u64 index, TChessboard& board);
bool IndexToBoardKingOn32Fields(const TGlobalSubregister& subregister, u64 index, TChessboard& board);

// Key of the board's position type in the global register: the material key for at most five men besides
// the kings; for more, the custom key of a blockade with a single white queen at the search root, else 0.
// The lists get the fixed men and the undefended fixed black pawns of a custom key (empty otherwise).
u64 GetPositionTypeKey(const TChessboard& board);
u64 GetPositionTypeKey(const TChessboard& board, TFieldList<64>& fixed, TFieldList<64>& undefended);
