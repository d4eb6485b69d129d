// Custom position types: blockade positions with more men than a material type holds. Most men stand
// fixed (list A of the blocking units); only the free men are indexed: the white queen, the black king,
// each free black pawn within the range of its file it can still reach, and the white king where it is
// free. The type name lists the free men, one "p(<top field>)" group per free black pawn, then "+" groups
// of the fixed men with their fields, for example Qkp(b7)+Kh1+Rc2+Pa2b3+pa3. Custom keys are odd.
#pragma once
#include <string>

#include "core/FieldList.h"

class TGlobalSubregister;

// Most free men of a custom type, kings included.
inline constexpr int MaxCustomFreeMen = 7;

// The key of the board's custom type (odd), or 0 when it has more than seven free men.
u64 BuildCustomTypeKey(const TChessboard& board, const TFieldList<64>& fixed, const TFieldList<64>& undefended);
void AppendMenToCustomTypeKey(const TChessboard& board, u8 figure, u64& key, const TFieldList<64>& fixed,
                              const TFieldList<64>& undefended);
// The rank (0-7) of the top of a free black pawn's range; records the top field in `rangeTops`, which one
// key or name computation passes from pawn to pawn.
int FindBlackPawnRangeTop(int field, const TChessboard& board, const TFieldList<64>& fixed, TFieldList<64>& rangeTops);

void BuildCustomTypeName(std::string& name, const TChessboard& board, const TFieldList<64>& fixed);
void AppendFixedMenToCustomTypeName(std::string& name, const TChessboard& board, u8 figure, char letter, const TFieldList<64>& fixed);

// The field of the man that the letter at `position` of the type name stands for; 255 for none.
u8 GetCustomLetterField(const TGlobalSubregister& subregister, const TChessboard& board, size_t position);
// The index of a board that fits the type (below GetCustomIndexCount); false for any other board.
bool FindCustomPositionIndex(const TGlobalSubregister& subregister, const TChessboard& board, u64& index);
// The same, and for a board that does not fit the index count: past the table, where every read answers "no
// answer".
u64 GetCustomPositionIndex(const TGlobalSubregister& subregister, const TChessboard& board);
// Writes the men of the "+" groups; false when the name has none or a man lands on an occupied field.
bool PlaceFixedMenOfCustomType(const TGlobalSubregister& subregister, TChessboard& board, TFieldList<64>& occupied);
// Fills the 64 fields (the king file and rank fields are left alone); false as PlaceFixedMenOfCustomType.
bool CustomIndexToBoard(const TGlobalSubregister& subregister, u64 index, TChessboard& board);
u64 GetCustomIndexCount(const TGlobalSubregister& subregister);
// The fixed men and the free letters.
u8 GetCustomPieceCount(const TGlobalSubregister& subregister);

// The board's fixed men stand where the type's name puts them, it holds no other men than the type's, and each
// free man stands where its letter's digit can say (a free pawn on its range). Boards of other fixed men can
// share a key, and a board outside the digits would share its index with another board: their look-ups must
// not read this type's table.
bool BoardFitsCustomType(const TGlobalSubregister& subregister, const TChessboard& board);

// A custom type is outside input once it comes from a name (a data file or a caller): its free men, the
// groups of its name and its index count must fit what the index can hold, and its table must hold its
// positions (the men of a letter together, the pawn ranges by file and from the top, one king of each side).
// False with the reason.
bool CheckCustomTypeDefinition(const TGlobalSubregister& subregister, std::string& error);
