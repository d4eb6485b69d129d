// The queen-against-rook tools: one table of positions for the quick refutation tests of a black
// reply (each step that fires, and the cases that pass them), the reply order, the rook-win search at
// depth one, and the short target searches (a mate in one is always a win; a stop ends them).
#include "problems/ProblemContext.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/QueenRookWinSearches.h"
#include "tests/search/LinePlayTestSupport.h"

namespace {

struct TRefutationCase {
    const char* Name;
    const char* Fen;       // Black to move
    const char* Reply;
    bool KeepEdgeAdded;    // SH_KEEPKINGONTHEEDGE set and added by a retry
    bool Refutes;
};

TEST(QueenRookSearches, BlackReplyRefutationSteps)
{
    const TRefutationCase cases[] = {
        {"king leaves the edge, no mate in one", "k7/8/2K5/8/8/8/7Q/8 b - -", "a8a7", true, true},
        {"king move answered by a mate in one", "k7/8/2K5/8/8/8/8/1Q6 b - -", "a8a7", true, false},
        {"the same king move without the retry flag", "k7/8/2K5/8/8/8/7Q/8 b - -", "a8a7", false, false},
        {"queen promotion White cannot take", "8/7Q/8/8/8/5K2/p7/4k3 b - -", "a2a1q", false, true},
        {"checking queen promotion White takes safely", "7Q/8/8/8/8/3K4/p7/4k3 b - -", "a2a1q", false, false},
        {"double check", "r7/8/8/b7/8/8/7k/K2Q4 b - -", "a5c3", false, true},
        {"rook check White cannot answer by a capture", "8/8/8/8/8/8/r2Q4/3K1k2 b - -", "a2a1", false, true},
        {"rook checks next to the king, taken", "8/8/8/8/8/5k2/2Q4r/3K4 b - -", "h2d2", false, false},
        {"rook checks from afar, not taken", "4k3/7r/8/8/8/8/3Q4/1K6 b - -", "h7h1", false, true},
        {"White has no queen", "8/8/8/8/8/1r6/1Q6/1K5k b - -", "b3b2", false, true},
        {"far kings, rook and queen", "1r5k/8/8/2q5/8/8/8/KQ6 b - -", "h8g8", false, true},
        {"far kings, one rook White takes", "7k/8/8/8/8/1r6/8/KQ6 b - -", "h8g8", false, false},
        {"far kings, one rook out of reach", "7k/8/8/8/8/1r6/8/K5Q1 b - -", "h8h7", false, true},
        {"kings three apart: the rook does not count", "8/8/8/8/4k3/2r5/8/1K5Q b - -", "e4d4", false, false},
        // A rule that does not hold hands the reply on to the later ones.
        {"king move met by a rook mate, but White has no queen", "k7/2K5/8/8/8/8/8/1R6 b - -", "a8a7", true, true},
        {"promotion White takes safely, far kings with queen and rook", "7k/7r/8/8/8/8/p7/1Q1K4 b - -", "a2a1q", false,
         true},
    };
    for (const auto& c : cases) {
        TFenBoard root(c.Fen, 6);
        if (c.KeepEdgeAdded) {
            root->Heur |= SH_KEEPKINGONTHEEDGE;
            root->PlyStack->SearchState.Data.KeepKingOnTheEdgeAdded = 1;
        }
        TChessboard* after = PlayLine(*root, {c.Reply});
        ASSERT_NE(after, nullptr) << c.Name;
        EXPECT_EQ(IsBlackReplyRefutation(*after), c.Refutes) << c.Name;
        root->PlyStack->SearchState.Data.KeepKingOnTheEdgeAdded = 0;
    }
}

TEST(QueenRookSearches, WatchedReplyTestComesAfterTheMaterialTests)
{
    // The black pawn leaves the watched square b3 and White mates in one on c8. Without a white queen the
    // material test comes first and refutes; with a queen the watched square's test answers: no refutation.
    struct TCase {
        const char* Fen;
        bool Refutes;
        const char* Why;
    } cases[] = {
        {"7k/R7/8/8/8/1p6/8/2R1K3 b - -", true, "no white queen: a refutation, whatever the mate in one"},
        {"7k/R7/8/8/8/1p6/8/2Q1K3 b - -", false, "with a queen the mate in one meets the watched pawn's move"},
    };
    for (const auto& c : cases) {
        TFenBoard root(c.Fen, 6);
        root->PlyStack->SearchState.Data.TargetPawnField = (i8)Sq("b3");
        TChessboard* after = PlayLine(*root, {"b3b2"});
        ASSERT_NE(after, nullptr) << c.Why;
        EXPECT_EQ(IsBlackReplyRefutationWatched(*after), c.Refutes) << c.Why;
        root->PlyStack->SearchState.Data.TargetPawnField = -1;
    }
}

TEST(QueenRookSearches, PlainAndWatchedFormsReadTheirOwnMarks)
{
    // The king-move rule: the plain form refutes while a retry has added SH_KEEPKINGONTHEEDGE, the watched
    // form while the heuristic runs in its strict form. The rook-check rule: the watched form asks for the
    // rook on the target square to be the checking figure; the plain form takes any rook there while the
    // white king is in check (here the rook's move uncovers the bishop's check and White cannot take on d8).
    struct TCase {
        const char* Name;
        const char* Fen;  // Black to move
        const char* Reply;
        bool Added;
        bool Strict;
        bool PlainRefutes;
        bool WatchedRefutes;
    } cases[] = {
        {"king step, heuristic added for a retry", "k7/8/2K5/8/8/8/7Q/8 b - -", "a8a7", true, false, true, false},
        {"king step, heuristic in its strict form", "k7/8/2K5/8/8/8/7Q/8 b - -", "a8a7", false, true, false, true},
        {"king step, added and strict", "k7/8/2K5/8/8/8/7Q/8 b - -", "a8a7", true, true, true, true},
        {"king step, neither mark", "k7/8/2K5/8/8/8/7Q/8 b - -", "a8a7", false, false, false, false},
        {"rook move uncovers the bishop's check", "7b/8/8/7Q/3r4/8/8/K1k5 b - -", "d4d8", false, false, true, false},
        {"the rook itself checks, out of reach", "8/8/8/8/8/8/r2Q4/3K1k2 b - -", "a2a1", false, false, true, true},
    };
    for (const auto& c : cases) {
        TFenBoard root(c.Fen, 6);
        root->Heur |= SH_KEEPKINGONTHEEDGE;
        TSearchStateData& s = root->PlyStack->SearchState.Data;
        s.KeepKingOnTheEdgeAdded = c.Added ? 1 : 0;
        s.KeepKingOnTheEdgeStrict = c.Strict ? 1 : 0;
        TChessboard* after = PlayLine(*root, {c.Reply});
        ASSERT_NE(after, nullptr) << c.Name;
        EXPECT_EQ(IsBlackReplyRefutation(*after), c.PlainRefutes) << c.Name;
        EXPECT_EQ(IsBlackReplyRefutationWatched(*after), c.WatchedRefutes) << c.Name;
        s.KeepKingOnTheEdgeAdded = 0;
        s.KeepKingOnTheEdgeStrict = 0;
    }
}

TEST(QueenRookSearches, RepetitionRefutesWithinTheStipulation)
{
    TProblemContext problem;
    problem.StipulationPlies = 9;
    TFenBoard root("7k/8/8/8/8/8/8/K2Q4 w - -", 9);
    root->Problem = &problem;
    TChessboard* first = PlayLine(*root, {"d1d2", "h8g8"});
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(IsBlackReplyRefutation(*first));
    TChessboard* back = PlayLine(*first, {"d2d1", "g8h8", "d1d2", "h8g8"});
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(IsBlackReplyRefutation(*back));
    // The earlier position lies beyond the stipulation: no repetition.
    problem.StipulationPlies = 5;
    EXPECT_FALSE(IsBlackReplyRefutation(*back));
    // An irreversible move (a capture) between the two boards ends the walk.
    TFenBoard capture("7k/8/8/8/8/8/p7/K2Q4 w - -", 9);
    capture->Problem = &problem;
    problem.StipulationPlies = 9;
    TChessboard* line = PlayLine(*capture, {"d1d2", "h8g8", "a1a2", "g8h8", "a2a1", "h8g8"});
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(IsBlackReplyRefutation(*line));
}

TEST(QueenRookSearches, RepliesSortedByDanger)
{
    // Every reply refused: nothing legal.
    TFenBoard quiet("7k/8/8/8/8/8/8/K2Q4 b - -", 6);
    TMove illegal[] = {{Sq("h8"), Sq("d8"), 0, 0}, {Sq("h8"), Sq("h1"), 0, 0}};
    EXPECT_EQ(ScoreAndSortBlackReplies(*quiet, 2, illegal), 0);
    // A reply that takes the queen refutes at once.
    TFenBoard hanging("6k1/8/8/8/1r1Q4/8/8/K7 b - -", 6);
    std::vector<TMove> all = ListLegalMoves(*hanging);
    EXPECT_EQ(ScoreAndSortBlackReplies(*hanging, (u8)all.size(), all.data()), 255);
    // King flights: towards the centre first, refused moves last.
    TFenBoard edge("8/8/8/8/8/8/7k/K2Q4 b - -", 6);
    std::vector<TMove> replies = ListLegalMoves(*edge);
    const size_t legal = replies.size();
    replies.push_back(TMove{Sq("h2"), Sq("h1"), 0, 0});  // into the queen's rank
    const u8 count = ScoreAndSortBlackReplies(*edge, (u8)replies.size(), replies.data());
    ASSERT_EQ(count, legal);
    EXPECT_EQ(LongAlgebraic(replies.back()), "h2h1");
    EXPECT_EQ(LongAlgebraic(replies.front()), "h2g3") << "the only flight off both edges";
}

TEST(QueenRookSearches, RookWinAtDepthOne)
{
    struct TCase {
        const char* Fen;
        bool Win;
    } cases[] = {
        {"7k/8/8/8/8/8/8/KQ6 w - -", true},           // no black rook or queen left
        {"7k/8/8/8/8/8/8/K7 w - -", false},           // no white queen
        {"7k/8/8/3q4/8/8/8/KQ6 w - -", false},        // a black queen
        {"7k/r7/8/8/8/8/1r6/KQ6 w - -", false},       // two rooks
        {"7k/8/8/8/8/8/8/rQ1K4 w - -", true},         // the queen takes the rook safely
        {"7k/8/1r6/8/8/8/8/1Q1K4 w - -", true},       // the rook is defended by nobody
        {"7k/r5pp/8/8/8/8/8/1Q1K4 w - -", true},      // no safe capture, but Qb8 mates
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen, 5);
        EXPECT_EQ(CanWhiteWinBlackRookWithinDepth(*b, 1), c.Win) << c.Fen;
    }
}

TEST(QueenRookSearches, RookWinRecordsTheCapture)
{
    TFenBoard b("7k/8/8/8/8/8/8/r1Q1K3 w - -", 5);
    TMove& record = b->PlyStack->SearchState.Data.ShortWinMove;
    record = TMove{0, 0, 0, 0};
    EXPECT_TRUE(FindWhiteMoveWinningBlackRookWithinDepth(*b, 1));
    EXPECT_EQ(record.From, 0) << "depth one writes no move";
    EXPECT_TRUE(FindWhiteMoveWinningBlackRookWithinDepth(*b, 2));
    EXPECT_EQ(LongAlgebraic(record), "c1a1");
}

TEST(QueenRookSearches, TargetSearchesTakeAMateInOne)
{
    TProblemContext problem;
    problem.StipulationPlies = 7;
    TFenBoard b("6k1/5ppp/8/8/8/8/8/1Q4K1 w - -", 7);
    b->Problem = &problem;
    TSearchStateData& s = b->PlyStack->SearchState.Data;
    s.TargetField = -1;
    EXPECT_FALSE(FindWhiteTargetWinWithinDepth(*b, 2)) << "no target square";
    s.TargetField = (i8)Sq("b8");
    EXPECT_TRUE(FindWhiteTargetWinWithinDepth(*b, 2));
    EXPECT_TRUE(FindWhiteTargetWinWithinDepthPawnAware(*b, 2));
    EXPECT_EQ(FindWhiteTargetWinWithExtension(*b, 4), 1);
    EXPECT_TRUE(SearchTargetMoveLine(*b, 3));
    // A pause or stop addressed to every thread ends the searches at once.
    problem.SolveState.State = SS_PAUSE;
    EXPECT_FALSE(FindWhiteTargetWinWithinDepth(*b, 2));
    EXPECT_FALSE(CanWhiteWinBlackRookWithinDepth(*b, 1));
    EXPECT_EQ(FindWhiteTargetWinWithExtension(*b, 4), 0);
    // Addressed to another thread it does not.
    problem.SolveState.Target = (u16)(s.ContextNumber + 1);
    EXPECT_TRUE(FindWhiteTargetWinWithinDepth(*b, 2));
    problem.SolveState.State = SS_RUN;
    problem.SolveState.Target = SS_ALL_THREADS;
}

// A stalemating move is no win; with no other White move the search fails.
TEST(QueenRookSearches, TargetSearchRefusesStalemate)
{
    TProblemContext problem;
    problem.StipulationPlies = 7;
    TFenBoard b("k7/8/1K6/8/8/8/8/2Q5 w - -", 3);
    b->Problem = &problem;
    b->PlyStack->SearchState.Data.TargetField = (i8)Sq("c7");
    std::vector<TMove> moves = ListLegalMoves(*b);
    EXPECT_TRUE(FindWhiteTargetWinWithinDepth(*b, 2)) << "Qc8 mates";
    EXPECT_NE(LongAlgebraic(b->PlyStack->SearchState.Data.ShortWinMove), "c1c7") << "Qc7 stalemates";
}

} // namespace
