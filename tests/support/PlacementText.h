// The FEN placement of 64 squares given as letters, for the random-position samplers. It works on
// the letters alone, so a sampler that shares no code with the engine stays that way.
#pragma once
#include <string>

// `letters[file + 8 * rank]` is the FEN letter of the man there, 0 for an empty square.
inline std::string PlacementText(const char* letters)
{
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = letters[file + 8 * rank];
            if (!c) {
                ++empty;
                continue;
            }
            if (empty) text += (char)('0' + empty), empty = 0;
            text += c;
        }
        if (empty) text += (char)('0' + empty);
        if (rank) text += '/';
    }
    return text;
}
