// kvbench: the developer's console tool. One command per table row; each command gets the
// arguments after its name and returns the process exit code.
#include "bench/DiagramBench.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/BenchPosition.h"
#include "bench/BestDefenceCommand.h"
#include "bench/Perft.h"
#include "bench/PrecalcGenerator.h"
#include "bench/PrecalcTools.h"
#include "bench/SolveCommands.h"

// bench-search, in SearchBench.cpp.
int RunBenchSearch(int argc, char** argv);

namespace {

// Played to five plies by bench-perft.
constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// This text stops after the en passant field, with no move counters, so SetUp has to accept a FEN
// of four fields.
constexpr const char* KiwipeteFen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// Takes a decimal number from 0 to 30 and writes depth only on success, so a refused text leaves
// the caller's value alone.
bool ParseDepth(const char* text, int& depth)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // strtol leaves end at the first character it can't use, so "5x" stops at the x and is
    // refused. A number too big for a long comes back as the largest long, which the upper bound
    // refuses.
    if (!end || *end || value < 0 || value > 30) return false;
    depth = (int)value;
    return true;
}

// The FEN contains spaces and must arrive quoted as one argument, or argc is no longer 2. Wrong
// arguments and a position that can't be set up both give exit code 2, since both come from the
// command line.
int RunPerft(int argc, char** argv)
{
    int depth = 0;
    if (argc != 2 || !ParseDepth(argv[1], depth)) {
        std::fprintf(stderr, "usage: kvbench perft \"<FEN>\" <depth 0-30>\n");
        return 2;
    }
    TBenchPosition position;
    std::string error;
    if (!position.SetUp(argv[0], depth, error)) {
        std::fprintf(stderr, "kvbench perft: %s\n", error.c_str());
        return 2;
    }
    // The clock starts after SetUp, so the time covers the move tree alone.
    const auto start = std::chrono::steady_clock::now();
    const u64 nodes = Perft(position.Root(), depth);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("time %.3f s\n", seconds);
    std::printf("nodes %llu\n", (unsigned long long)nodes);
    return 0;
}

// Returns 1, not 2, when a position can't be set up: the FENs are built in, so the caller's
// arguments are not to blame.
int RunBenchPerft(int argc, char**)
{
    if (argc != 0) {
        std::fprintf(stderr, "usage: kvbench bench-perft\n");
        return 2;
    }
    // The published counts are 4,865,609 for the start position at depth 5 and 4,085,603 for
    // Kiwipete at depth 4, together 8,951,212. Another total means that move generation or move
    // making has changed its results. The usage text in Commands repeats both depths and has to
    // follow a change here.
    const struct { const char* Name; const char* Fen; int Depth; } kRuns[] = {
        {"start position", StartFen, 5},
        {"Kiwipete", KiwipeteFen, 4},
    };
    u64 totalNodes = 0;
    double totalSeconds = 0;
    for (const auto& run : kRuns) {
        TBenchPosition position;
        std::string error;
        if (!position.SetUp(run.Fen, run.Depth, error)) {
            std::fprintf(stderr, "kvbench bench-perft: %s\n", error.c_str());
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        const u64 nodes = Perft(position.Root(), run.Depth);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A run too short for the clock may measure 0 seconds; the rate is then printed as 0
        // instead of dividing by zero.
        std::printf("%-15s depth %d: %llu nodes in %.3f s, %.0f nodes/s\n", run.Name, run.Depth, (unsigned long long)nodes,
                    seconds, seconds > 0 ? nodes / seconds : 0.0);
        totalNodes += nodes;
        totalSeconds += seconds;
    }
    // The overall rate is all nodes over all seconds, so the longer run weighs more than it would
    // in a mean of the two rates.
    std::printf("total: %llu nodes in %.3f s, %.0f nodes/s\n", (unsigned long long)totalNodes, totalSeconds,
                totalSeconds > 0 ? totalNodes / totalSeconds : 0.0);
    // Same form as the last line of the perft command, so one reader can pick the count out of
    // either output.
    std::printf("nodes %llu\n", (unsigned long long)totalNodes);
    return 0;
}

// Usage begins with the command's name itself, because the help prints Usage and not Name.
struct TBenchCommand {
    const char* Name;
    const char* Usage;
    int (*Run)(int argc, char** argv);
};

// Serves both the dispatch in main and the help text, so a new command needs only a row here and a
// declaration above. Rows appear in the help in this order, and the first row whose name matches
// is run.
constexpr TBenchCommand Commands[] = {
    {"perft", "perft \"<FEN>\" <depth>   leaf count of all legal moves to the depth", RunPerft},
    {"bench-perft", "bench-perft             perft speed on the start position (5) and Kiwipete (4)", RunBenchPerft},
    {"bench-search", "bench-search            core-search speed on a fixed set of mates in four", RunBenchSearch},
    {"solve", "solve <file.cp> [--all] [--safe] [--threads N] [--levels L] [--precalc DIR | --no-precalc] [--heuristics NAMES | --no-heuristics] [--no-quicker-mate] [--phases] [--node-clock N] [--offline] [--log-moves] [--time-limit SECONDS] [--node-limit N] [--move-share POLLS] [--checking-line MOVES]   solves every problem of the file, one line each", RunSolveFileCommand},
    {"solve-fen", "solve-fen \"<FEN>\" <n> [--all] [--safe] [--threads N] [--levels L] [--precalc DIR | --no-precalc] [--heuristics NAMES | --no-heuristics] [--no-quicker-mate] [--phases] [--node-clock N] [--offline] [--log-moves] [--time-limit SECONDS] [--node-limit N] [--move-share POLLS] [--checking-line MOVES]   solves a mate in n given as FEN", RunSolveFenCommand},
    {"best-defence", "best-defence \"<FEN, Black to move>\" <n | Np> [--all] [--corner] [--threads N] [--precalc DIR]   Black's best defence against a mate in n more White moves (Np: N plies left): the verdict, the longest defence, the refutations",
     RunBestDefenceCommand},
    {"gen-precalc", "gen-precalc <folder> <type>... [--threads N]   plain tables of small types (Q R QR Rr) in <folder>/Precalc",
     RunGeneratePrecalcCommand},
    {"diagram-recognition", "diagram-recognition <pieces> [--count N] [--write DIR]   chessboard pictures read back (bench/diagram_bench.sh)",
     RunDiagramRecognitionCommand},
    {"pack-precalc", "pack-precalc <folder> <type>...   packs plain tables of <folder>/Precalc into .packed.lzw containers",
     RunPackPrecalcCommand},
    {"verify-precalc", "verify-precalc <folder> <type> [--fix] [--step N]   checks a table against its successors", RunVerifyPrecalcCommand},
    {"bench-packed", "bench-packed [<type>...]   packing ratio and look-ups per second, plain against packed", RunPackedBenchCommand},
    {"precalc-positions", "precalc-positions <type> <moves> <count>   FENs of generated positions with that mate length",
     RunPrecalcPositionsCommand},
};

// Returns the exit code for wrong usage, so that main can return the call directly.
int PrintUsage()
{
    std::fprintf(stderr, "usage: kvbench <command> [arguments]\ncommands:\n");
    for (const auto& c : Commands) std::fprintf(stderr, "  %s\n", c.Usage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the loop, which reads argv[1].
    if (argc < 2) return PrintUsage();
    // Names must match in full; there are no abbreviations. For kvbench perft "<FEN>" 5, argc is
    // 4, and the command gets argc 2 with the FEN as argv[0] and the depth as argv[1].
    for (const auto& c : Commands)
        if (std::strcmp(argv[1], c.Name) == 0) return c.Run(argc - 2, argv + 2);
    std::fprintf(stderr, "kvbench: unknown command '%s'\n", argv[1]);
    return PrintUsage();
}
