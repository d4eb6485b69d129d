// A test tool, not a feature: retrograde analysis of small pawnless position types into plain data files
// of the global register, in its exact layout and index order. The values are White-to-move mate lengths
// in moves (0 no mate); a capture leads into the smaller type, which is generated first.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/Types.h"

struct TGeneratedTable {
    std::string PosType;
    std::vector<u8> White;  // per index: mate in N with White to move, 0 none (also for no position)
    std::vector<u8> Black;  // per index, Black to move: 1 + moves to mate, 0 not lost (also for no position)
    u8 LongestMate = 0;
};

class TPrecalcGenerator {
public:
    // Types over the letters Q R B N q r b n (at least one white letter, at most three letters). False with
    // a reason for anything else.
    bool Generate(const std::string& posType, std::string& error);
    const TGeneratedTable* Find(const std::string& posType) const;
    // The plain 1-byte table; its byte 0 (an index of no position) carries the header byte.
    bool WritePlainFile(const std::string& posType, const std::filesystem::path& path, std::string& error) const;

private:
    std::map<std::string, TGeneratedTable> m_Tables;
};

// The FEN placement of 64 figure codes.
std::string PlacementOfFields(const u8* fields);

// FEN texts (White to move) of positions of the type whose table value is `moves`, taken in a fixed spread
// order (index times stride, modulo the count).
std::vector<std::string> FindPositionsWithMate(const TPrecalcGenerator& generator, const std::string& posType, int moves, size_t count,
                                               u64 stride);

// kvbench precalc-positions <type> <moves> <count>
int RunPrecalcPositionsCommand(int argc, char** argv);
// kvbench gen-precalc <folder> <type>...
int RunGeneratePrecalcCommand(int argc, char** argv);
