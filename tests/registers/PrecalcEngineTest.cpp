// The generated tables against known facts and against the engine's own search, and the engine with data
// present against the engine without: the same key moves.
#include <gtest/gtest.h>

#include "bench/SolveCommands.h"
#include "tests/registers/PrecalcTestSupport.h"

namespace {

// Compares generated mate tables with the engine's own search, and then the engine with those
// tables against the engine without them. Positions are sampled from the shared generator by type
// and mate length, and each goes through Solve, which sets up a problem from its FEN text and
// returns result, keys and node count. Whether a search can use the data depends on the global
// GlobalRegisterInstance, which the last test switches between two runs of one position.
TSolveRunReport Solve(const std::string& fen, int n, bool all)
{
    TFenProblem problem;
    std::string error;
    EXPECT_TRUE(problem.SetUp(fen, n, error)) << error;
    TSolveRunOptions options;
    options.bAllSolutions = all;
    return SolveProblemForBench(problem.Problem(), options);
}

TEST(PrecalcGenerator, LongestMatesAreTheKnownOnes)
{
    const TPrecalcGenerator& generator = SharedGenerator();
    EXPECT_EQ(generator.Find("Q")->LongestMate, 10);
    EXPECT_EQ(generator.Find("R")->LongestMate, 16);
    // Zero means that the type holds no mate at all, which is how a lone knight is sampled further
    // down.
    EXPECT_EQ(generator.Find("N")->LongestMate, 0);
    TPrecalcGenerator other;
    std::string error;
    EXPECT_FALSE(other.Generate("P", error));
    EXPECT_FALSE(other.Generate("q", error));
    EXPECT_FALSE(other.Generate("RQ", error)) << "not in the written order";
}

// Sampled positions: the engine finds the mate in the table's number of moves, and none in one move less.
TEST(PrecalcGenerator, SampledValuesAgreeWithTheEngineSearch)
{
    const TPrecalcGenerator& generator = SharedGenerator();
    int checked = 0;
    for (const char* type : {"Q", "R"})
        for (int moves = 1; moves <= 4; ++moves)
            for (const std::string& fen : FindPositionsWithMate(generator, type, moves, 3, 7919)) {
                EXPECT_EQ(Solve(fen, moves, false).Result, "mate") << fen << " #" << moves;
                // A mate in one has no shorter search to refute.
                if (moves > 1) {
                    EXPECT_EQ(Solve(fen, moves - 1, false).Result, "nomate") << fen << " #" << moves - 1;
                }
                ++checked;
            }
    // Two types, four lengths and three positions each: 24. A sampler that found too few would
    // otherwise go unnoticed.
    EXPECT_EQ(checked, 24);
    for (const std::string& fen : FindPositionsWithMate(generator, "N", 0, 2, 7919)) EXPECT_EQ(Solve(fen, 3, false).Result, "nomate");
}

class PrecalcSolving : public TPrecalcFixture {};

TEST_F(PrecalcSolving, KeysWithDataAreTheKeysWithout)
{
    WriteGenerated("Q");
    WriteGenerated("R");
    int faster = 0, cases = 0;
    for (const char* type : {"Q", "R"})
        for (int moves : {7})
            for (const std::string& fen : FindPositionsWithMate(SharedGenerator(), type, moves, 2, 7919)) {
                // A null register makes this run the plain search; the fixture's register is put
                // in place only for the second.
                GlobalRegisterInstance = nullptr;
                const TSolveRunReport without = Solve(fen, moves, true);
                GlobalRegisterInstance = &m_Register;
                const TSolveRunReport with = Solve(fen, moves, true);
                EXPECT_EQ(with.Result, "mate") << fen;
                EXPECT_EQ(with.Result, without.Result) << fen;
                auto a = without.Keys, b = with.Keys;
                // The two searches may list their keys in different orders, so both lists are
                // sorted and compared as sets.
                std::sort(a.begin(), a.end());
                std::sort(b.begin(), b.end());
                EXPECT_EQ(a, b) << fen << " #" << moves;
                if (with.Nodes < without.Nodes) ++faster;
                ++cases;
            }
    EXPECT_EQ(cases, 4);
    // Every case must visit strictly fewer nodes with the data, so this also shows that the tables
    // were really used and the equal keys did not come from two plain searches.
    EXPECT_EQ(faster, cases) << "the data spare the search";
}

} // namespace
