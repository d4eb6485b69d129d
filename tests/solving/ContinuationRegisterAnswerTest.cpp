// The continuation analysis answered from precalculated data: on positions of generated tables every White
// move is scored with its exact mate length, and the analysis reports the moves that mate in time without a
// search.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/MoveText.h"
#include "platform/TextUtils.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "solving/analysis/ContinuationAnalysis.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/solving/SolveTestSupport.h"

namespace {

// The smallest mate (in moves) of each White move up to `maxMoves`, by the exact search without data.
std::map<std::string, int> ExactMateLengths(const std::string& fen, int maxMoves)
{
    std::map<std::string, int> lengths;
    for (int moves = 1; moves <= maxMoves; ++moves) {
        TDriverProblem reference;
        std::string error;
        EXPECT_TRUE(reference.SetUp(fen, moves, true, true, error)) << error;
        reference.Problem().bSpecialHeuristicsOff = 1;
        reference.Solve();
        for (const TMove& m : reference.Keys.Moves) lengths.emplace(MoveName(m), moves);
    }
    return lengths;
}

void Preload(const char* placement)
{
    TProblemContext problem;
    problem.SolvingMode = SMF_ALLSOLUTIONS;
    TChessboard board = BoardFromPlacement(placement);
    board.RecomputeFromSquares(false);
    board.PliesLeft = board.RootPliesLeft = 21;
    board.Problem = &problem;
    TGlobalSubregister* sub = GetOrLoadSubregister(board);
    ASSERT_NE(sub, nullptr) << placement;
    ReleaseGlobalSubregister(sub);
}

struct TPosition {
    std::string Fen;
    int Moves;
    std::map<std::string, int> Lengths;
};

class ContinuationRegisterAnswer : public TPrecalcFixture {
protected:
    // Positions of king and queen or rook against king with a mate in `moves`, and what the exact search says
    // of their White moves (taken before the data are there, so that the search cannot read them).
    std::vector<TPosition> Positions()
    {
        std::vector<TPosition> positions;
        for (const char* type : {"Q", "R"})
            for (int moves : {2, 3})
                for (const std::string& fen : FindPositionsWithMate(SharedGenerator(), type, moves, 2, 7919))
                    positions.push_back(TPosition{fen, moves, ExactMateLengths(fen, moves + 1)});
        return positions;
    }
    void LoadData()
    {
        WriteGenerated("Q");
        WriteGenerated("R");
        Preload("4k3/8/8/8/8/8/8/Q3K3");
        Preload("4k3/8/8/8/8/8/8/R3K3");
    }
};

TEST_F(ContinuationRegisterAnswer, EveryMoveScoresItsExactMateLength)
{
    const std::vector<TPosition> positions = Positions();
    LoadData();
    for (const TPosition& p : positions) {
        TDriverProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(p.Fen, p.Moves, true, true, error)) << error;
        TChessboard& board = problem.Board();
        const u16 plies = (u16)(2 * p.Moves - 1);
        TRegisterContinuations answer;
        ASSERT_TRUE(AnswerContinuationsFromGlobalRegister(board, plies, answer)) << p.Fen;
        // Every scored move mates in exactly its score; every move that mates within one move more than the
        // stipulation is scored so.
        std::map<std::string, int> scored;
        for (const auto& [score, moves] : answer.Groups)
            for (const TMove& m : moves) scored.emplace(MoveName(m), (score + 1) / 2);
        for (const auto& [move, length] : p.Lengths) EXPECT_EQ(scored[move], length) << p.Fen << " " << move;
        for (const auto& [move, length] : scored) {
            if (length <= p.Moves + 1) EXPECT_EQ(p.Lengths.count(move), 1u) << p.Fen << " " << move << " #" << length;
        }
        // The continuations are the moves that mate within the plies, quickest first.
        std::vector<std::string> found;
        int previous = 0;
        for (const TMove& m : answer.Found) {
            found.push_back(MoveName(m));
            EXPECT_GE(p.Lengths.at(MoveName(m)), previous) << p.Fen;
            previous = p.Lengths.at(MoveName(m));
        }
        std::vector<std::string> expected;
        for (const auto& [move, length] : p.Lengths)
            if (length <= p.Moves) expected.push_back(move);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << p.Fen;
        EXPECT_FALSE(found.empty()) << p.Fen;
        EXPECT_EQ(board.PliesLeft, plies);
    }
}

TEST_F(ContinuationRegisterAnswer, TheAnalysisAnswersWithoutSearch)
{
    const std::vector<TPosition> positions = Positions();
    LoadData();
    for (const TPosition& p : positions) {
        TDriverProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(p.Fen, p.Moves, true, true, error)) << error;
        const TContinuationReport report = RunContinuationAnalysis(problem.Problem(), problem.Board());
        ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
        EXPECT_TRUE(report.bFromRegister) << p.Fen;
        ASSERT_FALSE(report.Continuations.empty()) << p.Fen;
        int quickest = p.Moves;
        for (const auto& entry : p.Lengths) quickest = std::min(quickest, entry.second);
        EXPECT_EQ(p.Lengths.at(MoveName(report.MoveToPlay)), quickest) << p.Fen << " plays a quickest move";
        const std::wstring tail = L" (from register)";
        EXPECT_NE(report.StatusText.find(tail), std::wstring::npos) << p.Fen;
        EXPECT_TRUE(report.MessageText.empty());
    }
}

// A stipulation one move short: no move mates in time, and the message names the longer mates after " >> #"
// with their length counted from the problem's start.
TEST_F(ContinuationRegisterAnswer, LongerMatesAreNamedInTheMessage)
{
    std::vector<TPosition> positions;
    for (const std::string& fen : FindPositionsWithMate(SharedGenerator(), "R", 3, 2, 7919)) positions.push_back(TPosition{fen, 2, {}});
    LoadData();
    for (const TPosition& p : positions) {
        TDriverProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(p.Fen, p.Moves, true, true, error)) << error;
        const TContinuationReport report = RunContinuationAnalysis(problem.Problem(), problem.Board());
        ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
        EXPECT_TRUE(report.bFromRegister);
        EXPECT_TRUE(report.Continuations.empty());
        EXPECT_EQ(report.MessageText.rfind(L"No solution found ( >> #3 ", 0), 0u) << WideToAnsi(report.MessageText);
    }
}

}  // namespace
