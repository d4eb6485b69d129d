/*
 * A table built at compile time maps every char value to a figure type, zero meaning no figure.
 */
#include "core/FigureLetters.h"

#include <array>
#include <string>

namespace {

constexpr std::array<u8, 256> kTypeByLetter = [] {
    std::array<u8, 256> table{};
    constexpr struct { const char* Letters; u8 Type; } kLetters[] = {
        {"Kk", FT_KING}, {"Pp", FT_PAWN}, {"BbGg", FT_BISHOP},
        {"RrWw", FT_ROOK}, {"QqHh", FT_QUEEN}, {"NnSs", FT_KNIGHT},
    };
    for (const auto& entry : kLetters)
        for (const char* c = entry.Letters; *c; ++c) table[(u8)*c] = entry.Type;
    return table;
}();

} // namespace

u8 FigureLetterToCode(char letter)
{
    // Where char is signed, a non-ASCII letter would give a negative index without the cast.
    const u8 type = kTypeByLetter[(u8)letter];
    if (type == 0) throw std::string("Unknown figure letter: ") + letter;
    return type;
}
