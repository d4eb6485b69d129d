// Retrograde analysis of small pawnless position types into plain data files of the global register, in its
// exact layout and index order: the tables the build ships beside the program, and test data. The values are
// White-to-move mate lengths in moves (0 no mate); a capture leads into the smaller type, which is made first.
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

// Makes the tables by retrograde analysis (bench/RetrogradeAnalysis.cpp), with a move generator and an index of
// its own; the smaller types a capture leads into are made first.
class TPrecalcGenerator {
public:
    // Types over the letters Q R B N q r b n (at least one white letter, at most three letters). False with
    // a reason for anything else.
    bool Generate(const std::string& posType, std::string& error);
    // The same for several types; the types asked for are made on up to `threads` threads side by side.
    bool GenerateAll(const std::vector<std::string>& types, unsigned threads, std::string& error);
    const TGeneratedTable* Find(const std::string& posType) const;
    // The plain 1-byte table; its byte 0 (an index of no position) carries the header byte. Written beside the
    // target and renamed over it.
    bool WritePlainFile(const std::string& posType, const std::filesystem::path& path, std::string& error) const;
    // Seconds the type's own analysis took (its smaller types not counted).
    double SecondsOf(const std::string& posType) const;

private:
    static bool CheckType(const std::string& posType, std::string& error);
    bool GenerateSmallerTypes(const std::string& posType, std::string& error);

    std::map<std::string, TGeneratedTable> m_Tables;
    std::map<std::string, double> m_Seconds;
};

// The FEN placement of 64 figure codes.
std::string PlacementOfFields(const u8* fields);

// FEN texts (White to move) of positions of the type whose table value is `moves`, taken in a fixed spread
// order (index times stride, modulo the count).
std::vector<std::string> FindPositionsWithMate(const TPrecalcGenerator& generator, const std::string& posType, int moves, size_t count,
                                               u64 stride);

// kvbench precalc-positions <type> <moves> <count>
int RunPrecalcPositionsCommand(int argc, char** argv);
// kvbench gen-precalc <folder> <type>... [--threads N]; also the whole of the build's table maker.
int RunGeneratePrecalcCommand(int argc, char** argv);
