// The moves of a position grouped by generated precalculated data, checked against the tables themselves
// (the best White move's group is the position's own mate length, and Black's longest defence one less).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/PlyStack.h"
#include "solving/analysis/PrecalculatedMoveGroups.h"
#include "tests/registers/PrecalcTestSupport.h"

namespace {

// A board with a ply stack of its own, set up from the placement of a FEN text.
struct TStackBoard {
    explicit TStackBoard(const std::string& fen, u16 plies)
    {
        Board = BoardFromPlacement(fen.substr(0, fen.find(' ')));
        Board.RecomputeFromSquares(true);
        Board.PliesLeft = Board.RootPliesLeft = plies;
        Board.PlyStack = new TPlyStack(&Board);
    }
    ~TStackBoard() { delete Board.PlyStack; }
    TChessboard Board;
};

std::vector<std::string> TextsOf(const TMoveResultGroups& groups, u16 key)
{
    std::vector<std::string> texts;
    const auto found = groups.find(key);
    if (found != groups.end())
        for (const auto& entry : found->second) texts.push_back(entry.second);
    return texts;
}

size_t MoveCount(const TMoveResultGroups& groups)
{
    size_t count = 0;
    for (const auto& entry : groups) count += entry.second.size();
    return count;
}

class PrecalcMoveGroups : public TPrecalcFixture {
protected:
    void SetUp() override
    {
        TPrecalcFixture::SetUp();
        WriteGenerated("Q");
        WriteGenerated("R");
    }
};

TEST_F(PrecalcMoveGroups, MatesAtOnceAndQueenLostAreTheirOwnGroups)
{
    TStackBoard start("k7/7Q/1K6/8/8/8/8/8 w - - 0 1", 21);
    TMoveResultGroups groups;
    EXPECT_EQ(ClassifyMovesByPrecalculatedData(start.Board, nullptr, groups), 1);
    EXPECT_EQ(TextsOf(groups, 1), (std::vector<std::string>{"Qh7-a7", "Qh7-b7", "Qh7-g8", "Qh7-h8"}));
    EXPECT_EQ(TextsOf(groups, 2).size(), 15u);
    EXPECT_EQ(TextsOf(groups, kGroupNoMate), (std::vector<std::string>{"Qh7-h2", "Qh7-c7"})) << "stalemates";
    EXPECT_TRUE(TextsOf(groups, kGroupUndetermined).empty());
    EXPECT_EQ(LookUpPrecalculatedMateLength(start.Board), 1);
    TChessboard twoPlies = start.Board;
    twoPlies.PliesLeft = 1;
    EXPECT_EQ(ClassifyMovesByPrecalculatedData(twoPlies, nullptr, groups), 0);
    EXPECT_TRUE(groups.empty()) << "fewer than two plies left";
}

// For generated positions of both types: the smallest group of White's moves is the position's mate
// length; after that move, Black's longest defence is one move shorter; every move is listed once.
TEST_F(PrecalcMoveGroups, GroupsAgreeWithTheTables)
{
    for (const char* type : {"Q", "R"})
        for (int moves : {1, 2, 5, 9}) {
            for (const std::string& fen : FindPositionsWithMate(SharedGenerator(), type, moves, 6, 7919)) {
                TStackBoard white(fen, 31);
                ASSERT_EQ(LookUpPrecalculatedMateLength(white.Board), 2 * moves - 1) << fen;
                TMoveResultGroups groups;
                ClassifyMovesByPrecalculatedData(white.Board, nullptr, groups);
                ASSERT_FALSE(groups.empty()) << fen;
                EXPECT_EQ(groups.begin()->first, moves) << fen;
                EXPECT_EQ(groups.count(kGroupUndetermined), 0u) << fen;
                const TMove best = groups.begin()->second.front().first;
                if (moves == 1) continue;
                TChessboard& black = *white.Board.PlyStack->ChildSlot(white.Board.PliesLeft);
                black = white.Board;
                black.Parent = &white.Board;
                TMove made = best;
                ASSERT_TRUE(black.MakeWhiteMoveForGUI(&made));
                const TChessboard blackToMove = black;
                TMoveResultGroups replies;
                EXPECT_EQ(ClassifyMovesByPrecalculatedData(blackToMove, nullptr, replies), 1) << fen;
                ASSERT_FALSE(replies.empty()) << fen;
                EXPECT_EQ(replies.rbegin()->first, moves - 1) << fen << ": Black's longest defence";
                for (const auto& entry : replies)
                    for (size_t i = 1; i < entry.second.size(); ++i)
                        EXPECT_LT(entry.second[i - 1].first.From * 64 + entry.second[i - 1].first.To,
                                  entry.second[i].first.From * 64 + entry.second[i].first.To);
            }
        }
}

TEST_F(PrecalcMoveGroups, BlackMatesFoundOnTheSwappedBoard)
{
    // White's lone king has one move, and Black then mates with Qd4-a4.
    TStackBoard start("8/8/8/8/3q4/8/2k5/K7 w - - 0 1", 21);
    TMoveResultGroups groups;
    EXPECT_EQ(ClassifyMovesByPrecalculatedData(start.Board, nullptr, groups), 1);
    EXPECT_EQ(TextsOf(groups, 65535), (std::vector<std::string>{"Ka1-a2"})) << "Black mates in one";
    EXPECT_EQ(MoveCount(groups), 1u);
}

TEST_F(PrecalcMoveGroups, RookGivenAwayIsNoMate)
{
    TStackBoard start("8/8/8/8/8/8/6R1/3K1k2 w - - 0 1", 21);
    TMoveResultGroups groups;
    EXPECT_EQ(ClassifyMovesByPrecalculatedData(start.Board, nullptr, groups), 1) << "bare kings: no one mates";
    const std::vector<std::string> noMate = TextsOf(groups, kGroupNoMate);
    for (const char* move : {"Rg2-g1", "Rg2-f2"})
        EXPECT_NE(std::find(noMate.begin(), noMate.end(), move), noMate.end()) << move << " lets the king take the rook";
    EXPECT_EQ(std::find(noMate.begin(), noMate.end(), "Rg2-e2"), noMate.end()) << "the white king guards e2";
    EXPECT_EQ(groups.count(kGroupUndetermined), 0u);
}

TEST_F(PrecalcMoveGroups, BareKingAgainstTwoKnightsIsNoMate)
{
    TStackBoard start("8/8/8/3k4/8/8/2NN4/4K3 b - - 0 1", 20);
    TMoveResultGroups groups;
    EXPECT_EQ(ClassifyMovesByPrecalculatedData(start.Board, nullptr, groups), 0);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.begin()->first, kGroupNoMate);
    EXPECT_EQ(groups.begin()->second.size(), 5u) << "c5, c6, d6, e5, e6: the knights cover c4, d4 and e4";
}

// A lone white knight against a king off the edge: the figures around the king score too little for a mate
// (the king's edge distance counts against it), so the move is no mate rather than undeterminable.
TEST_F(PrecalcMoveGroups, LoneKnightAgainstAKingOffTheEdgeIsNoMate)
{
    TStackBoard start("b7/8/2rrr3/3k4/8/8/8/1N5K b - - 0 1", 20);
    TMoveResultGroups groups;
    ClassifyMovesByPrecalculatedData(start.Board, nullptr, groups);
    const std::vector<std::string> noMate = TextsOf(groups, kGroupNoMate);
    EXPECT_NE(std::find(noMate.begin(), noMate.end(), "Ba8-b7"), noMate.end()) << "three figures around d5 score 3, below 5";
    const std::vector<std::string> undetermined = TextsOf(groups, kGroupUndetermined);
    EXPECT_EQ(std::find(undetermined.begin(), undetermined.end(), "Ba8-b7"), undetermined.end());
}

} // namespace
