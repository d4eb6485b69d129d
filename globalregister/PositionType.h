// Position types of the global register: the material besides the two kings, written over the letters of
// "QRBNPqrbnpXx" (White before Black; queens, rooks, bishops, knights, pawns), and its material key, the
// name read as base-16 digits (letter numbers 1 to 12) times two. Material keys are even; 0 is no type.
#pragma once
#include <string>

#include "core/Types.h"

struct TChessboard;

inline constexpr const char* PosTypeAlphabet = "QRBNPqrbnpXx";
// Most men besides the kings that a material type holds.
inline constexpr int MaxMaterialTypeLetters = 5;

// 0 for bare kings and for more than five men besides the kings.
u64 GetMaterialKey(const TChessboard& board);
// The type name of a material key; keys 0 and 1 give the empty name.
std::string MaterialKeyToPosType(u64 key);
// The key of a type name over the alphabet; 0 for an empty name, a letter outside it or more than five letters.
u64 PosTypeToMaterialKey(const std::string& posType);
// The figure code of a letter of a type name (X and x stand for an empty field: 0).
u8 PosTypeLetterFigure(char letter);

// The name without the first occurrence of the letter; throws std::runtime_error when it has none.
std::string RemoveFromPosType(const std::string& posType, char letter);
// Position in a of the letter whose removal gives b; all bits set when none. Throws std::runtime_error
// unless a is one letter longer than b.
u64 GetIndexToRemoveToObtainOtherPosType(const std::string& a, const std::string& b);
// The stem of the type's data files: "_" after each black letter (QRq gives QRq_).
std::string PosTypeToFileStem(const std::string& posType);
