// White's threats after a move made by hand: every move listed, with its length, against plain exhaustive
// play on the position with White to move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "solving/control/WhiteThreats.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// The shortest mate (in plies, at most maxPlies) of every White move from the placement, White to move.
std::map<std::string, u16> ThreatsByExhaustivePlay(const std::string& placement, u16 maxPlies)
{
    std::map<std::string, u16> shortest;
    for (u16 plies = 1; plies <= maxPlies; plies += 2) {
        TSearchProblem reference;
        std::string error;
        EXPECT_TRUE(reference.SetUp(placement + " w - - 0 1", (plies + 1) / 2, error)) << error;
        for (const TMove& move : reference.LegalFirstMoves()) {
            if (shortest.count(MoveName(move))) continue;
            if (reference.MatesByExhaustivePlay(move)) shortest[MoveName(move)] = plies;
        }
    }
    return shortest;
}

struct TThreatCase {
    const char* placement;  // Black to move
    int stipulation;        // the problem's moves: the board keeps 2n - 2 plies after White's move
    u16 maxPlies;
    const char* text;       // the threat text, empty for none
};

TEST(WhiteThreats, EveryListedThreatMatesAndNoneIsMissing)
{
    // The stipulation gives the board 2n plies (Black to move): the threats reach 2n - 1 plies at most.
    const TThreatCase cases[] = {
        {"7k/1p6/6K1/8/8/8/8/R7", 3, 3, nullptr},  // mate on the back rank, and quieter rook moves in two
        {"7k/1p6/6K1/8/8/8/8/R7", 2, 7, nullptr},  // seven plies asked, three left
        {"7k/1p6/6K1/8/8/8/8/R7", 1, 7, "threat: Ra1-a8 (#1)"},  // one ply left: mates in one only
        {"7k/8/5K2/8/8/8/8/R7", 2, 3, nullptr},    // no mate in one, mates in two
        {"k7/8/1K6/8/8/8/8/6B1", 2, 3, nullptr},   // a bishop alone never mates
        {"k7/8/1K6/8/8/8/8/8", 2, 3, nullptr},     // nothing to threaten with
    };
    for (const TThreatCase& c : cases) {
        SCOPED_TRACE(c.placement);
        TSearchProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(std::string(c.placement) + " b - - 0 1", c.stipulation, error)) << error;
        TChessboard& board = problem.Root();
        ASSERT_FALSE(board.IsWhiteToMove());
        TWhiteThreatMap threats;
        const bool found = FindWhiteThreats(board, c.maxPlies, threats);
        std::map<std::string, u16> listed;
        for (const auto& [plies, moves] : threats)
            for (const TThreatMove& threat : moves) listed[MoveName(threat.Move)] = plies;
        const u16 depth = (u16)std::min<int>(c.maxPlies, board.PliesLeft - 1);
        EXPECT_EQ(listed, ThreatsByExhaustivePlay(c.placement, depth));
        EXPECT_EQ(found, !listed.empty());
        if (c.text) EXPECT_EQ(FormatThreatText(threats), std::wstring(c.text, c.text + std::strlen(c.text)));
    }
}

TEST(WhiteThreats, NoThreatWhenBlackIsInCheckOrNoPliesAreLeft)
{
    struct {
        const char* fen;
        int stipulation;
    } cases[] = {
        {"7k/1p6/6K1/8/8/8/8/7R b - - 0 1", 3},  // Black in check: nothing to pass
        {"7k/1p6/6K1/8/8/8/8/R7 b - - 0 1", 1},  // the last ply: no move of White's left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(c.fen, c.stipulation, error)) << error;
        if (c.stipulation == 1) problem.Root().PliesLeft = 0;
        TWhiteThreatMap threats;
        EXPECT_FALSE(FindWhiteThreats(problem.Root(), 7, threats));
        EXPECT_TRUE(threats.empty());
        EXPECT_EQ(FormatThreatText(threats), L"");
    }
}

TEST(WhiteThreats, TextGroupsTheMovesByLengthWithoutSeparators)
{
    TWhiteThreatMap threats;
    threats[1] = {{TMove{}, "Qd1-h5"}, {TMove{}, "Qd1-f3"}};
    threats[3] = {{TMove{}, "Rf1xf7"}};
    EXPECT_EQ(FormatThreatText(threats), L"threat: Qd1-h5, Qd1-f3 (#1)Rf1xf7 (#2)");
}

}  // namespace
