// The sample problem file of the program solves through the driver, as `kvbench solve` runs it, with
// the answers the file gives.
#include <cstdlib>
#include <filesystem>

#include "core/MoveText.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemMap.h"
#include "tests/solving/SolveTestSupport.h"

namespace {

// A variable that is set but empty still wins over the fallback and gives an empty path, so the
// sample file is then looked up from the working folder.
std::filesystem::path SourceDir()
{
    const char* dir = std::getenv("KV_SOURCE_DIR");
    if (dir) return std::filesystem::path(dir);
    // Run by hand: the source folder is two levels above this file.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

TEST(SampleProblems, SolveWithTheExpectedKeys)
{
    TProblemMap map;
    ReadProblemFile((SourceDir() / "resources" / "sample_problems.cp").wstring(), map, false);
    // Stops here on a wrong count, since the loops below would pass without checking anything on
    // an empty map.
    ASSERT_EQ(map.size(), 8u);
    // The second round solves the same problem objects again and reads their start boards anew.
    for (const bool all : {true, false}) {
        for (auto& [id, problem] : map) {
            ASSERT_FALSE(problem->ExpectedKeyMoves.empty()) << id;
            std::vector<std::string> expected;
            for (const TMove& m : problem->ExpectedKeyMoves) {
                char text[8];
                const TChessboard& board = *problem->StartBoard;
                const u8 figure = board.Fields[m.From];
                // An en passant capture lands on an empty square, so the target field alone would
                // show a quiet move: a pawn going from e5 to an empty d6 changes file and counts
                // as a capture.
                const bool enPassant = FigureType(figure) == FT_PAWN && SquareFile(m.From) != SquareFile(m.To);
                Move2String(m, text, figure, board.Fields[m.To] != EMPTY || enPassant);
                expected.push_back(text);
            }
            TSolveRunOptions options;
            options.bAllSolutions = all;
            const TSolveRunReport report = SolveProblemForBench(*problem, options);
            EXPECT_EQ(report.Result, "mate") << id << ": " << report.Error;
            EXPECT_EQ(report.Keys, expected) << "problem " << id;
            const std::string line = FormatSolveRunReport(report);
            EXPECT_EQ(line.rfind("problem " + std::to_string(id) + " #", 0), 0u) << line;
            // The first key must be followed directly by the result. Two keys would print as "a,b
            // result", so this holds only for sample problems with a single key.
            EXPECT_NE(line.find(" keys " + expected[0] + " result mate nodes "), std::string::npos) << line;
        }
    }
}

TEST(SampleProblems, ReportLineFormat)
{
    TSolveRunReport report;
    report.Id = 12;
    report.Moves = 3;
    report.Result = "nomate";
    report.Nodes = 5;
    report.Milliseconds = 7;
    EXPECT_EQ(FormatSolveRunReport(report), "problem 12 #3 keys - result nomate nodes 5 ms 7");
    // Several keys are joined by a comma without a space, where the empty list above printed "-",
    // and the error text goes between the result and the nodes.
    report.Keys = {"Qa7-f2", "0-0"};
    report.Result = "error";
    report.Error = "Illegal number of kings.";
    EXPECT_EQ(FormatSolveRunReport(report), "problem 12 #3 keys Qa7-f2,0-0 result error Illegal number of kings. nodes 5 ms 7");
}

} // namespace
