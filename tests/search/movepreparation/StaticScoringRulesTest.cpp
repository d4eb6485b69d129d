// The static scoring's rules on hand positions: each case compares the key of one move in a position
// where a rule applies with the key of the same move in a twin position where it does not, and checks
// the difference the rule gives (one score unit is four key units).
#include <string>

#include "core/SpecialHeuristicNames.h"
#include "search/movepreparation/NodeAnalysis.h"
#include "search/movepreparation/WhiteMoveStaticScoring.h"
#include "search/nodes/FullMoveLists.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TScoringSetting {
    int Moves = 3;
    u32 Heur = 0;
    u8 LoneQueenMode = 0;
};

// The static key of the named move (long algebraic); 200 when the move is not kept.
int KeyOfMove(const char* fen, const char* move, const TScoringSetting& setting = {})
{
    TSearchProblem p;
    std::string error;
    EXPECT_TRUE(p.SetUp(fen, setting.Moves, error)) << error;
    TChessboard& b = p.Root();
    b.Heur = setting.Heur;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    TNodeAnalysis analysis;
    analysis.LoneQueenMode = setting.LoneQueenMode;
    const u8 kept = ScoreWhiteMovesStatically(b, n, moves, &analysis, nullptr);
    for (int i = 0; i < kept; ++i)
        if (LongAlgebraic(moves[i]) == move) return (i8)moves[i].SortKey;
    ADD_FAILURE() << move << " not kept in " << fen;
    return 200;
}

struct TTwinCase {
    const char* Fen;
    const char* Twin;
    const char* Move;
    int Difference;  // key in Fen - key in Twin
    const char* Why;
};

void ExpectTwins(const TTwinCase* cases, size_t count, const TScoringSetting& setting = {})
{
    for (size_t i = 0; i < count; ++i) {
        const TTwinCase& c = cases[i];
        EXPECT_EQ(KeyOfMove(c.Fen, c.Move, setting) - KeyOfMove(c.Twin, c.Move, setting), c.Difference) << c.Fen << " " << c.Move << ": " << c.Why;
    }
}

}  // namespace

namespace {

// Two knights against the bare king: a knight move that leaves the black king a free field off the edge
// (on the edge) or in the centre (one line from it) is put off by 2 units; one that takes the last such
// field away is tried 2 units earlier. The twin has a bishop for the second knight, where the rule is off.
TEST(StaticScoringRules, TwoKnightsKeepTheKingFromLeavingTheEdge)
{
    const TTwinCase cases[] = {
        {"7k/8/5N2/8/8/8/8/K5N1 w - - 0 1", "7k/8/5N2/8/8/8/8/K5B1 w - - 0 1", "f6e8", -8, "the knight on e8 takes g7, the only inner field"},
        {"7k/8/5N2/8/8/8/8/K5N1 w - - 0 1", "7k/8/5N2/8/8/8/8/K5B1 w - - 0 1", "f6d5", 8, "g7 stays free"},
        {"8/6k1/8/2N5/8/8/8/K5N1 w - - 0 1", "8/6k1/8/2N5/8/8/8/K5B1 w - - 0 1", "c5d7", -8, "one line from the edge: d7 takes f6, the only central field"},
        {"8/6k1/8/2N5/8/8/8/K5N1 w - - 0 1", "8/6k1/8/2N5/8/8/8/K5B1 w - - 0 1", "c5b3", 8, "f6 stays free"},
        {"8/8/8/4k3/1N6/8/8/K5N1 w - - 0 1", "8/8/8/4k3/1N6/8/8/K5B1 w - - 0 1", "b4a6", 0, "the king two lines from the edge: no rule"},
    };
    ExpectTwins(cases, std::size(cases));
}

}  // namespace
