// kvbench bench-search: speed of the core search (FindMate and SearchDefenderReplies) on a fixed set of
// direct mates in four. Every first move of each problem is judged on its own, as an all-solutions
// solve does, so the work is the same on every run; the keys found are checked against the known ones,
// and a wrong answer fails the run. Nodes are those of the problem's node counter (the search counts
// the nodes with fewer than four plies to go), so the figure is comparable with what a solve shows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchPosition.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/nodes/FindMate.h"
#include "search/shortsearches/FullMoveLists.h"

namespace {

struct TBenchMate {
    const char* Fen;
    const char* Keys;  // sorted, space-separated
};

// The direct mates in four of the shared problem corpus (castling, en passant, promotions).
constexpr TBenchMate BenchMatesInFour[] = {
    {"3b4/8/8/8/1p1P1p1p/5P1p/8/RRBNK1k1 w Q - 0 1", "b1b2"},
    {"2n1k2r/R2R2p1/2P1K2p/8/8/8/8/8 w k - 0 1", "d7d8"},
    {"B3k2r/2pp1p1p/1p3B2/1np1p2p/Q7/8/8/R3K3 w Qk - 0 1", "a8h1"},
    {"r3k3/2Qp3R/1p6/1b2K3/4p3/8/5p2/8 w q - 0 1", "e5d4"},
    {"5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1", "e1c1"},
    {"1b3NrR/P1pp2pK/1p2p1RQ/5pP1/1P3pk1/1P6/2PPP2P/N7 w - f6 0 1", "g5f6"},
};
constexpr int BenchMoves = 4;
constexpr int BenchRounds = 5;

std::string MoveText(const TMove& m) { return LongAlgebraic(m); }

// Judges every first move of the problem; returns the keys found (sorted, space-separated) and adds
// the problem's node count to `nodes`.
bool SolveAllFirstMoves(const TBenchMate& mate, std::string& keys, u64& nodes, std::string& error)
{
    TProblemContext problem;
    TBenchPosition position;
    if (!position.SetUp(mate.Fen, 2 * BenchMoves - 1, error)) return false;
    problem.SetStipulation(BenchMoves);
    problem.SafeMode = 1;
    problem.MultithreadingLevels = 0;
    problem.SchedulerLevels = 0;
    TChessboard& root = position.Root();
    root.Problem = &problem;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(root, moves);
    std::vector<std::string> found;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        child = root;
        child.Parent = &root;
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        if (SearchDefenderReplies<SM_SOLVE, false>(child) == SR_MATE) found.push_back(MoveText(moves[i]));
    }
    std::sort(found.begin(), found.end());
    keys.clear();
    for (const std::string& k : found) keys += (keys.empty() ? "" : " ") + k;
    nodes += problem.NodeCounter.load();
    return true;
}

} // namespace

int RunBenchSearch(int argc, char**)
{
    if (argc != 0) {
        std::fprintf(stderr, "usage: kvbench bench-search\n");
        return 2;
    }
    u64 totalNodes = 0;
    double totalSeconds = 0;
    for (int round = 0; round < BenchRounds; ++round) {
        for (const TBenchMate& mate : BenchMatesInFour) {
            std::string keys, error;
            u64 nodes = 0;
            const auto start = std::chrono::steady_clock::now();
            const bool ok = SolveAllFirstMoves(mate, keys, nodes, error);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!ok) {
                std::fprintf(stderr, "kvbench bench-search: %s: %s\n", mate.Fen, error.c_str());
                return 1;
            }
            if (keys != mate.Keys) {
                std::fprintf(stderr, "kvbench bench-search: %s: keys \"%s\", expected \"%s\"\n", mate.Fen, keys.c_str(), mate.Keys);
                return 1;
            }
            if (round == 0)
                std::printf("%-62s %-5s %10llu nodes in %.3f s\n", mate.Fen, keys.c_str(), (unsigned long long)nodes, seconds);
            totalNodes += nodes;
            totalSeconds += seconds;
        }
    }
    std::printf("total (%d rounds): %llu nodes in %.3f s, %.0f nodes/s\n", BenchRounds, (unsigned long long)totalNodes,
                totalSeconds, totalSeconds > 0 ? totalNodes / totalSeconds : 0.0);
    std::printf("nodes %llu\n", (unsigned long long)(totalNodes / BenchRounds));
    return 0;
}
