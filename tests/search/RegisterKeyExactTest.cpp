// The register key is the 64 squares alone, so a position may use the register only when the squares
// say everything: no en-passant capture open, castling rights as the placement of kings and rooks
// suggests. Each case plays a line from a root and asks about the position at its end.
#include <sstream>

#include "search/shortsearches/ShortMateSearches.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TKeyCase {
    const char* Name;
    const char* Fen;
    const char* Line;      // moves from the root, White first
    bool EvenPliesCopy;    // ask a depth-clamped copy whose plies do not tell the side to move
    bool Exact;
    // The root itself: its castling rights are the ones the set-up grants, so king and rook at home without
    // the right keep even the root out of the register.
    bool RootExact = true;
};

const TKeyCase kKeyCases[] = {
    {"BlackDoubleStepBesideWhitePawn", "4k3/3p4/8/4P3/8/8/8/4K3 w - - 0 1", "e1e2 d7d5", false, false},
    {"SameSquaresBySingleStep", "4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1", "e1e2 d6d5", false, true},
    {"DoubleStepWithNoPawnBeside", "4k3/3p4/8/8/4P3/8/8/4K3 w - - 0 1", "e1e2 d7d5", false, true},
    {"DoubleStepSeenFromAnEvenPliesCopy", "4k3/3p4/8/4P3/8/8/8/4K3 w - - 0 1", "e1e2 d7d5", true, false},
    {"WhiteDoubleStepBesideBlackPawn", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", false, false},
    {"CastlingRightsUntouched", "4k3/8/8/8/8/8/P7/4K2R w K - 0 1", "a2a3 e8d8", false, true},
    {"KingLeftAndCameBack", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1f1 e8d8 f1e1 d8e8", false, false},
    {"RookLeftAndCameBack", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "h1h2 e8d8 h2h1 d8e8", false, false},
    {"KingAndRookAtHomeWithoutTheRight", "4k3/8/8/8/8/8/P7/4K2R w - - 0 1", "a2a3 e8d8", false, false, false},
    {"BlackRookLeftAndCameBack", "r3k3/8/8/8/8/8/8/4K3 w q - 0 1", "e1e2 a8a7 e2e1 a7a8", false, false},
    {"BlackRightsUntouched", "r3k3/p7/8/8/8/8/8/4K3 w q - 0 1", "e1e2 a7a6", false, true},
};

// Plays the line on the ply stack's slots; null when a move is not found or not accepted.
TChessboard* PlayLine(TSearchProblem& p, const std::string& line)
{
    TChessboard* board = &p.Root();
    bool white = true;
    std::istringstream words(line);
    std::string text;
    while (words >> text) {
        TMove moves[MaxMovesPerPosition];
        const u8 n = white ? GenerateFullWhiteMoveList(*board, moves) : GenerateFullBlackMoveList(*board, moves);
        TChessboard& child = *board->PlyStack->ChildSlot(board->PliesLeft);
        bool made = false;
        for (int i = 0; i < n && !made; ++i) {
            if (MoveName(moves[i]) != text) continue;
            child = *board;
            child.Parent = board;
            TMove m = moves[i];
            made = white ? child.MakeWhiteMove(&m) : child.MakeBlackMove(&m, false) != 0;
        }
        if (!made) return nullptr;
        board = &child;
        white = !white;
    }
    return board;
}

class RegisterKeyExact : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(RegisterKeyExact, TellsWhetherTheSquaresSayEverything)
{
    const TKeyCase& c = GetParam();
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, 6, error)) << error;
    EXPECT_EQ(IsRegisterEligible(p.Root()), c.RootExact) << "the root, a board without a parent";
    TChessboard* board = PlayLine(p, c.Line);
    ASSERT_NE(board, nullptr) << c.Line;
    if (c.EvenPliesCopy) {
        TChessboard& copy = *board->PlyStack->ChildSlot(board->PliesLeft);
        copy = *board;
        copy.PliesLeft = (u16)(board->PliesLeft - 1);
        board = &copy;
    }
    EXPECT_EQ(IsRegisterEligible(*board), c.Exact);
}

// A board without a parent escapes the en-passant rule only (it has no move that made it): its castling rights
// are still those of the root and of the line. Here a rook came to h1 during the line, so the squares' right
// on h1 is not one the root had, with the parent or without it.
TEST(RegisterKeyExactWithoutParent, KeepsTheCastlingRule)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("4k3/8/8/8/8/8/7R/4K3 w - - 0 1", 6, error)) << error;
    TChessboard* board = PlayLine(p, "h2h1 e8d8");
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(IsRegisterEligible(*board));
    TChessboard& copy = *board->PlyStack->ChildSlot(board->PliesLeft);
    copy = *board;
    copy.Parent = nullptr;
    EXPECT_FALSE(IsRegisterEligible(copy)) << "no parent";
    // The same squares with no rook on h1 say nothing of castling and pass.
    TChessboard* plain = PlayLine(p, "h2g2 e8d8");
    ASSERT_NE(plain, nullptr);
    copy = *plain;
    copy.Parent = nullptr;
    EXPECT_TRUE(IsRegisterEligible(copy));
}

INSTANTIATE_TEST_SUITE_P(Lines, RegisterKeyExact, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<TKeyCase>& info) { return std::string(info.param.Name); });

} // namespace
