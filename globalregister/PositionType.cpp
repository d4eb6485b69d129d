/*
 * Translates a position type between its three forms: the man counters of a board, the name in
 * letters and the numeric key. Board and name reach the same key because both walk the letters in
 * alphabet order and append one base-16 digit per man. The remaining functions work on names
 * alone. Nothing is stored between calls.
 */
#include "globalregister/PositionType.h"

#include <cstring>
#include <stdexcept>

#include "core/Chessboard.h"

// Example: White queen and rook against a black queen have the letter numbers 1, 2 and 6, so v
// runs 1, 18, 294 and the key is 588.
u64 GetMaterialKey(const TChessboard& board)
{
    // Counter order of the key: Q R B N P of White, then of Black.
    const u8 counts[10] = {board.WhiteQueens, board.WhiteRooks, board.WhiteBishops, board.WhiteKnights, board.WhitePawns,
                           board.BlackQueens, board.BlackRooks, board.BlackBishops, board.BlackKnights, board.BlackPawns};
    u8 sum = 0;
    for (u8 c : counts) sum = (u8)(sum + c);
    if (sum > MaxMaterialTypeLetters) return 0;
    u64 v = 0;
    for (int letter = 0; letter < 10; ++letter)
        for (int i = 0; i < counts[letter]; ++i) v = v * 16 + (u64)(letter + 1);
    return v * 2;
}

std::string MaterialKeyToPosType(u64 key)
{
    std::string name;
    // The shift undoes the doubling. Digits come out last letter first, hence the insertion at the
    // front: 294 yields q, R, Q and the name QRq.
    for (u64 v = key >> 1; v != 0; v >>= 4) {
        const u64 digit = v & 15;
        if (digit >= 1 && digit <= 12) name.insert(name.begin(), PosTypeAlphabet[digit - 1]);
    }
    return name;
}

u64 PosTypeToMaterialKey(const std::string& posType)
{
    if (posType.empty() || posType.size() > MaxMaterialTypeLetters) return 0;
    u64 v = 0;
    for (char c : posType) {
        // strchr also finds the terminating zero of the alphabet, so a zero character in the name
        // would pass as letter 13 without this test.
        const char* p = c ? std::strchr(PosTypeAlphabet, c) : nullptr;
        if (!p) return 0;
        v = v * 16 + (u64)(p - PosTypeAlphabet + 1);
    }
    return v * 2;
}

u8 PosTypeLetterFigure(char letter)
{
    switch (letter) {
    case 'K': return WKING;
    case 'Q': return WQUEEN;
    case 'R': return WROOK;
    case 'B': return WBISHOP;
    case 'N': return WKNIGHT;
    case 'P': return WPAWN;
    case 'k': return BKING;
    case 'q': return BQUEEN;
    case 'r': return BROOK;
    case 'b': return BBISHOP;
    case 'n': return BKNIGHT;
    case 'p': return BPAWN;
    default: return EMPTY;
    }
}

std::string RemoveFromPosType(const std::string& posType, char letter)
{
    const size_t at = posType.find(letter);
    if (at == std::string::npos)
        throw std::runtime_error("Error in RemoveFromPosType: pos.type " + posType + " does not contain " + std::string(1, letter));
    std::string result = posType;
    result.erase(at, 1);
    return result;
}

u64 GetIndexToRemoveToObtainOtherPosType(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() + 1)
        throw std::runtime_error("Error in GetIndexToRemoveToObtainOtherPosType: " + a + " and " + b + " passed to function");
    // Among equal neighbours the first index wins: QQR against QR gives 0.
    for (size_t i = 0; i < a.size(); ++i) {
        std::string shorter = a;
        shorter.erase(i, 1);
        if (shorter == b) return i;
    }
    return ~0ull;
}

std::string PosTypeToFileStem(const std::string& posType)
{
    std::string stem;
    int open = 0;
    bool afterPlus = false;
    for (size_t i = 0; i < posType.size(); ++i) {
        const char c = posType[i];
        if (c == '(') ++open;
        else if (c == ')') --open;
        else if (c == '+') afterPlus = true;
        stem += c;
        if (c >= 'a' && c <= 'z') {
            // Before a '+' the black letters outside parentheses get the mark, after it only the
            // letter directly behind the '+'. The mark keeps RR and Rr (RRr_ style) apart where
            // file names ignore case.
            const bool mark = afterPlus ? (i > 0 && posType[i - 1] == '+') : open == 0;
            if (mark) stem += '_';
        }
    }
    return stem;
}
