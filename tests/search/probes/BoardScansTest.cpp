// The small board scans, the White moves that pin a black figure, and the discovered attacks and reach
// sets, on positions where each answers yes and where it answers no.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardmeasures/BoardScans.h"
#include "search/boardfacts/DiscoveredAttacksAndReach.h"
#include "search/boardfacts/WhitePinningMoves.h"
#include "search/shortsearches/ProbeCopies.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/TestBoards.h"

namespace {

// Loads positions into a search problem and checks the board scans, the pinning-move generators,
// the discovered attacks and the whole-side move lists on its root board. The reference returned
// here belongs to the problem, so the problem must outlive every use of the board. Several of the
// functions can work from tracked figure squares or by walking the board; the tests choose the way
// by rebuilding those squares or clearing FigureFieldsValid, and do so before the call under test.
// Where both ways are tried they must agree on content, though not always on order.
TChessboard& SetUpBoard(TSearchProblem& p, const char* fen)
{
    std::string error;
    // A fatal ASSERT cannot be used in a function that returns a value, so a FEN that fails to
    // load is reported here and the calling test still runs on.
    EXPECT_TRUE(p.SetUp(fen, 3, error)) << fen << ": " << error;
    return p.Root();
}

std::vector<std::string> Names(const TMove* moves, int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        std::string name = MoveName(moves[i]);
        names.push_back(name);
    }
    // Sorting makes the comparison independent of the order in which moves are generated.
    // Duplicates stay in, so a move listed twice still fails.
    std::sort(names.begin(), names.end());
    return names;
}

struct TPinCase {
    const char* Fen;
    const char* Target;
    std::vector<std::string> Moves;  // sorted long-algebraic names
    const char* Why;
};

TEST(WhitePinningMoves, BothVariantsListTheMovesThatPin)
{
    // A move counts when it puts a line figure behind the target with nothing in between. With the
    // king on a8 and the knight on c8, e7e8 pins as queen or rook but not as bishop or knight,
    // which do not attack along the rank; h2h8 works because f8, g8, e8 and d8 are empty.
    const TPinCase cases[] = {
        {"k7/1n6/8/8/8/8/8/3QK3 w - - 0 1", "b7", {"d1f3"}, "the queen steps onto the diagonal behind the knight"},
        {"k7/1b6/8/8/8/8/8/3QK3 w - - 0 1", "b7", {}, "a bishop on the king's diagonal cannot be pinned on it"},
        {"k7/1p6/2n5/8/8/8/8/3QK3 w - - 0 1", "c6", {}, "a figure between the knight and the king"},
        {"4k3/4p3/8/8/8/8/8/4K2R w - - 0 1", "e7", {}, "an unblocked pawn on the king's file"},
        {"4k3/8/4n3/8/8/8/R7/4K3 w - - 0 1", "e6", {"a2e2"}, "the rook comes behind the knight on the file"},
        {"k1n5/4P3/8/8/8/8/7R/4K3 w - - 0 1", "c8", {"e7e8q", "e7e8r", "h2h8"}, "promotions on the eighth rank of the ray"},
        {"k7/8/8/8/4r3/8/8/4R1K1 w - - 0 1", "e4", {}, "a black rook on a file with no king"},
    };
    for (const TPinCase& c : cases) {
        TSearchProblem p;
        TChessboard& b = SetUpBoard(p, c.Fen);
        const int t = Sq(c.Target);
        TMove scan[MaxMovesPerPosition], tracked[MaxMovesPerPosition];
        const u8 n = GenerateWhitePinningMovesByScan(b, scan, SquareFile(t), SquareRank(t));
        std::vector<std::string> expected = c.Moves;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(scan, n), expected) << c.Why;
        // The tracked variant reads the stored squares of the white figures, so they are rebuilt
        // from the board before it is called.
        b.RebuildWhiteFigureFields();
        const u8 m = GenerateWhitePinningMovesTracked(b, tracked, SquareFile(t), SquareRank(t));
        EXPECT_EQ(Names(tracked, m), expected) << c.Why << " (tracked squares)";
    }
}

TEST(WhitePinningMoves, CastlingOntoThePinLineNeedsTheRightsAndAnOpenLine)
{
    TSearchProblem p;
    TChessboard& b = SetUpBoard(p, "3k4/8/8/3n4/8/8/8/R3K3 w Q - 0 1");
    const int t = Sq("d5");
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateWhitePinningMovesByScan(b, moves, SquareFile(t), SquareRank(t));
    const std::vector<std::string> names = Names(moves, n);
    // Castling long brings the rook to d1, below the knight on d5 and the king on d8. The rook's
    // own step a1d1 reaches the same square, so the test looks for e1c1 by name and does not
    // compare the whole list.
    EXPECT_NE(std::find(names.begin(), names.end(), "e1c1"), names.end());

    TSearchProblem q;
    TChessboard& c = SetUpBoard(q, "3k4/8/8/3n4/8/8/3P4/R3K3 w Q - 0 1");
    const u8 m = GenerateWhitePinningMovesByScan(c, moves, SquareFile(t), SquareRank(t));
    const std::vector<std::string> blocked = Names(moves, m);
    EXPECT_EQ(std::find(blocked.begin(), blocked.end(), "e1c1"), blocked.end()) << "d2 closes the file";
}

TEST(BoardScans, RaysOfficersAndLowPawns)
{
    TSearchProblem p;
    TChessboard& b = SetUpBoard(p, "k7/8/8/3q4/8/1B6/p7/4K3 w - - 0 1");
    EXPECT_EQ(FindWhiteBishopOrQueenAlongRay(b.Fields, 0, 0, 1, 1), NoSquare) << "nothing on a1's diagonal";
    // The walk starts one step beyond the given square: from d5 it ignores the queen standing
    // there, passes the empty c4 and stops at the bishop on b3.
    EXPECT_EQ(FindWhiteBishopOrQueenAlongRay(b.Fields, 3, 4, -1, -1), Sq("b3"));
    EXPECT_EQ(FindWhiteBishopOrQueenAlongRay(b.Fields, 0, 3, 1, 1), NoSquare) << "the black queen comes first";
    // The search begins after the given square, so -1 takes in a1 as well. It passes the pawn on
    // a2, and after d5 it meets only the king on a8; neither counts as an officer.
    EXPECT_EQ(FindNextBlackOfficerSquare(b.Fields, -1), Sq("d5"));
    EXPECT_EQ(FindNextBlackOfficerSquare(b.Fields, Sq("d5")), NoSquare);
    EXPECT_EQ(FindNextBlackOfficerSquare(b.Fields, 63), NoSquare);
    // The number asked for counts ranks from the second one up: 0 covers nothing, and 1 covers the
    // second rank with the pawn on a2.
    EXPECT_EQ(CountBlackPawnsOnLowRanks(b.Fields, 0), 0);
    EXPECT_EQ(CountBlackPawnsOnLowRanks(b.Fields, 1), 1);

    // The count never reads past the 64 squares, whatever n is asked.
    u8 padded[80];
    std::memcpy(padded, b.Fields, 64);
    // Two extra ranks of black pawns follow the board. Asked for 9 ranks, an unbounded count would
    // read indexes 8 to 79 and return 17 instead of 1, so an overrun shows as a wrong number while
    // still staying inside this array.
    std::memset(padded + 64, BPAWN, 16);
    EXPECT_EQ(CountBlackPawnsOnLowRanks(padded, 7), 1);
    EXPECT_EQ(CountBlackPawnsOnLowRanks(padded, 9), 1);
    u8 firstRank[64] = {};
    firstRank[3] = BPAWN;
    EXPECT_EQ(CountBlackPawnsOnLowRanks(firstRank, 7), 0) << "the first rank never counts";
}

TEST(BoardScans, PassedPawnWithAFigureLifted)
{
    TSearchProblem p;
    TChessboard& b = SetUpBoard(p, "1k6/8/3p4/3N4/3P4/8/8/R3K2R w - - 0 1");
    EXPECT_FALSE(IsWhitePawnPassedWithoutFigure(b, Sq("d4"), Sq("d5"))) << "the black pawn on d6 still stops it";
    // Lifting the d6 pawn is enough even though White's own knight stays on d5: only black pawns
    // decide whether the pawn is passed.
    EXPECT_TRUE(IsWhitePawnPassedWithoutFigure(b, Sq("d4"), Sq("d6"))) << "a knight ahead does not stop it";
    TSearchProblem q;
    TChessboard& c = SetUpBoard(q, "1k1r4/3P4/8/8/8/8/8/R3K2R w - - 0 1");
    EXPECT_TRUE(IsWhitePawnPassedWithoutFigure(c, Sq("d7"), Sq("a1"))) << "a pawn on the 7th whatever stands on the 8th";
    TSearchProblem r;
    TChessboard& d = SetUpBoard(r, "1k6/8/2p5/8/3P4/8/8/R3K2R w - - 0 1");
    // The tracked squares are made valid before the copy and the lifts, so the calls have to keep
    // them right while they take a figure off and put it back.
    d.RebuildWhiteFigureFields();
    const TChessboard before = d;
    EXPECT_FALSE(IsWhitePawnPassedWithoutFigure(d, Sq("d4"), Sq("a1"))) << "the c6 pawn watches d5";
    EXPECT_TRUE(IsWhitePawnPassedWithoutFigure(d, Sq("d4"), Sq("c6")));
    EXPECT_FALSE(IsWhitePawnPassedWithoutFigure(d, Sq("d4"), Sq("h1")));
    // The lifted figures are back with their counters; the first tracked rook, lifted, may now be the second.
    EXPECT_EQ(std::memcmp(before.Fields, d.Fields, sizeof d.Fields), 0);
    EXPECT_EQ(d.WhiteRooks, before.WhiteRooks);
    EXPECT_EQ(d.BlackPawns, before.BlackPawns);
    ASSERT_TRUE(d.FigureFieldsValid);
    const std::set<int> rooks{d.WhiteRookFields[0], d.WhiteRookFields[1]};
    EXPECT_EQ(rooks, (std::set<int>{Sq("a1"), Sq("h1")})) << "the tracked rook squares stay exact";
}

TEST(BoardScans, ListedFigureOnItsKingsDiagonal)
{
    TSearchProblem p;
    TChessboard& b = SetUpBoard(p, "k7/8/8/2n5/6B1/8/8/3K4 w - - 0 1");
    // An entry holds the square in its low six bits and a tag above them: g4 is 30, or 0x1E,
    // giving 0x5E with the 0x40 tag. Only entries with 0x40 are judged here. The second list holds
    // g4 with 0x80 instead, and the answer is false although g4 lies on the white king's diagonal.
    const u8 knight = (u8)(0x40 | Sq("c5")), bishop = (u8)(0x40 | Sq("g4"));
    const u8 list1[] = {(u8)(0x80 | Sq("c5")), bishop};
    EXPECT_TRUE(IsListedFigureOnKingDiagonal(b, list1, 2)) << "g4 lies on the white king's diagonal d1-h5";
    const u8 list2[] = {(u8)(0x80 | Sq("g4")), knight};
    EXPECT_FALSE(IsListedFigureOnKingDiagonal(b, list2, 2)) << "an untagged entry and a knight off a8's diagonals";
}

TEST(BoardScans, UntrappedOfficersQueensFirst)
{
    TSearchProblem p;
    TChessboard& b = SetUpBoard(p, "k7/8/8/3q4/8/8/8/r3K3 w - - 0 1");
    TFieldList<64> list;
    ListUntrappedBlackOfficers(b, list);
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.Fields[0], Sq("d5")) << "a free queen hides the free rook";
}

TEST(BoardScans, UntrappedBishopMayTakeAnyWhiteFigure)
{
    // The bishop on h1 has only g2, which both white rooks hold; from g2 its way out is the knight on h3, which
    // the white king guards. For these scans taking any white figure is a way out, so the bishop counts as free
    // and is listed; were only a rook or queen a way out, it would count as trapped.
    TSearchProblem p;
    TChessboard& b = SetUpBoard(p, "1k6/6R1/8/8/6K1/5p1N/8/R6b w - - 0 1");
    TFieldList<64> list;
    ListUntrappedBlackOfficers(b, list);
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.Fields[0], Sq("h1"));
}

TEST(BoardScans, WhiteOfficerAttackingASquareTrackedOrScanned)
{
    const struct {
        const char* Fen;
        const char* Target;
        bool Found;
        const char* By;
    } cases[] = {
        {"7k/8/8/8/8/8/8/R3K3 w - - 0 1", "a8", true, "a1"},
        {"k7/8/8/8/8/2N5/8/4K3 w - - 0 1", "d5", true, "c3"},
        {"k7/8/8/8/8/8/1P6/4K3 w - - 0 1", "c3", false, ""},
        {"k7/8/8/8/8/8/B7/4K3 w - - 0 1", "e6", true, "a2"},
        {"k7/8/8/8/2p5/8/B7/4K3 w - - 0 1", "e6", false, ""},
    };
    for (const auto& c : cases) {
        for (bool tracked : {false, true}) {
            TSearchProblem p;
            TChessboard& b = SetUpBoard(p, c.Fen);
            // Every row runs both ways: once with the stored squares rebuilt, once with the flag
            // cleared so that the function has to search the board itself.
            if (tracked) b.RebuildWhiteFigureFields();
            else b.FigureFieldsValid = 0;
            // 9 lies outside the files and ranks 0 to 7, so a hit that forgets to write its result
            // cannot pass for a real attacker.
            u8 f = 9, r = 9;
            const int t = Sq(c.Target);
            EXPECT_EQ(FindWhiteOfficerAttackingField(b, SquareFile(t), SquareRank(t), f, r), c.Found) << c.Fen << " " << tracked;
            if (c.Found) EXPECT_EQ(MakeSquare(f, r), Sq(c.By)) << c.Fen;
        }
    }
}

TEST(DiscoveredAttacks, WorthwhileTargetsThroughTheVacatedSquare)
{
    // The vacated square is already empty in each FEN, as it would be after the front figure has
    // moved away. The last two rows share one position, where the bishop on b1 looks through c2
    // and d3 at the queen on e4; only the heuristic flag changes the count from 1 to 0.
    const struct {
        const char* Fen;
        const char* Vacated;
        u32 Heur;
        int Count;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/q7/8/8/R3K3 w - - 0 1", "a2", 0, 1, "a queen is worth more than the rook"},
        {"k7/8/1p6/n7/8/8/8/R3K3 w - - 0 1", "a2", 0, 0, "the knight is defended by the pawn"},
        {"k7/8/8/n7/8/8/8/R3K3 w - - 0 1", "a2", 0, 1, "an undefended knight away from its king"},
        {"k7/8/8/8/p7/8/8/R3K3 w - - 0 1", "a2", 0, 0, "a pawn never counts"},
        {"k7/8/8/8/4q3/8/8/1B2K3 w - - 0 1", "c2", 0, 1, "the bishop behind c2 attacks the queen"},
        {"k7/8/8/8/4q3/8/8/1B2K3 w - - 0 1", "c2", SH_SWEEPINGWHITEROOK, 0, "only rooks count under the sweeping rook"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        TChessboard& b = SetUpBoard(p, c.Fen);
        // The flag is set after the position is loaded, directly on the root board that the call
        // reads.
        b.Heur = c.Heur;
        u8 targets[8], attackers[8];
        EXPECT_EQ(ListWhiteDiscoveredAttacksThroughField(b, Sq(c.Vacated), targets, attackers), c.Count) << c.Why;
    }
}

TEST(DiscoveredAttacks, TrackedSlidersComeQueenFirst)
{
    // Through d4 the bishop on a1 hits the rook on g7 and the queen on d1 the queen on d8. The walk meets the
    // bishop's direction first; with the tracked squares valid the queen's pair leads.
    TSearchProblem p;
    TChessboard& b = SetUpBoard(p, "k2q4/6r1/8/8/8/8/8/B2QK3 w - - 0 1");
    b.RebuildWhiteFigureFields();
    ASSERT_TRUE(b.FigureFieldsValid);
    u8 targets[8], attackers[8];
    ASSERT_EQ(ListWhiteDiscoveredAttacksThroughField(b, Sq("d4"), targets, attackers), 2);
    // The two arrays run in parallel: the attacker at an index hits the target at the same index,
    // so a reordering has to move both together.
    EXPECT_EQ(attackers[0], Sq("d1"));
    EXPECT_EQ(targets[0], Sq("d8"));
    EXPECT_EQ(attackers[1], Sq("a1"));
    EXPECT_EQ(targets[1], Sq("g7"));
    b.FigureFieldsValid = 0;
    ASSERT_EQ(ListWhiteDiscoveredAttacksThroughField(b, Sq("d4"), targets, attackers), 2);
    EXPECT_EQ(attackers[0], Sq("a1")) << "without the tracking the walk's order stands";
}

TEST(ReachSets, PinsAndSharedSquares)
{
    TSearchProblem p;
    // The black knight on d7 is pinned by the rook on d1; the black rook on e7 pinned on the e-file.
    TChessboard& b = SetUpBoard(p, "3k4/3n4/8/8/8/8/8/3RK3 w - - 0 1");
    TFieldList<23> reach;
    ListFieldsReachedByFigure(b, Sq("d7"), reach);
    EXPECT_EQ(reach.Count, 0) << "a pinned knight reaches nothing";
    TSearchProblem q;
    TChessboard& c = SetUpBoard(q, "4k3/4r3/8/8/8/8/8/3KR3 w - - 0 1");
    reach.Clear();
    ListFieldsReachedByFigure(c, Sq("e7"), reach);
    // The line of the pin includes the pinning figure: the rook on e7 may take on e1, while a
    // sideways step to d7 would expose its king.
    EXPECT_TRUE(reach.Contains((u8)Sq("e1")));
    EXPECT_FALSE(reach.Contains((u8)Sq("d7"))) << "the pinned rook keeps only its file";

    TSearchProblem r;
    TChessboard& d = SetUpBoard(r, "7k/8/8/8/8/2n5/8/R3K3 w - - 0 1");
    std::map<u8, TFieldList<23>> shared;
    // A leftover entry is planted on purpose. The test never clears the map itself, so the final
    // check for an empty map holds only if the function drops old content.
    shared[7].AddUnique(7);
    TFieldList<23> listed;
    listed.AddUnique((u8)Sq("c3"));
    EXPECT_TRUE(CollectSingleCoverSharedFields(d, Sq("a1"), listed, shared)) << "the knight does not reach a1, they share a2 and a4";
    ASSERT_TRUE(shared.count((u8)Sq("c3")));
    EXPECT_TRUE(shared[(u8)Sq("c3")].Contains((u8)Sq("a2")));
    listed.Clear();
    listed.AddUnique((u8)Sq("e1"));
    // The return value is true in both calls and does not tell the two cases apart; the map does.
    // Here the listed king reaches d1 directly, so no shared squares are recorded, and the c3
    // entry from the call before must be gone too.
    EXPECT_TRUE(CollectSingleCoverSharedFields(d, Sq("d1"), listed, shared)) << "the king reaches d1";
    EXPECT_TRUE(shared.empty());
}

// The whole-side lists of the probes take every figure's moves, however many the figures before it gave:
// a position with more than 200 White moves loses none of its last figures' moves, and Black's list does the
// same with the colours reversed.
TEST(WholeSideLists, EveryFigureIsListedPastTwoHundredMoves)
{
    struct TCase {
        const char* Fen;
        bool White;
    };
    const TCase cases[] = {
        {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", true},
        {"Kbnn1kb1/PP1q4/q4q2/2q4q/4q3/1q4q1/3q4/r6r b - - 0 1", false},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        // The problem is set up directly because the depth must fit the side to move, 3 for White
        // and 4 for Black, while the helper above always uses 3.
        ASSERT_TRUE(p.SetUp(c.Fen, c.White ? 3 : 4, error)) << c.Fen << ": " << error;
        const TChessboard& b = p.Root();
        TMove listed[MaxMovesPerPosition];
        const int count = c.White ? GenerateWhiteReplies(b, listed) : GenerateBlackReplies(b, listed);
        int expected = 0;
        int lastFrom = -1;
        TMove one[MaxMovesPerPosition];
        for (int sq = 0; sq < 64; ++sq) {
            const bool own = c.White ? IsWhiteFigure(b.Fields[sq]) : IsBlackFigure(b.Fields[sq]);
            if (!own) continue;
            const int n = c.White ? b.GenerateWhiteFigureMoves(sq, one) : GenerateBlackFigureMoves(b, sq, one);
            expected += n;
            // Squares run from a1 to h8, so this ends as the highest square whose figure has a
            // move. The last check wants that figure in the whole-side list as well, which a
            // matching total alone would not prove.
            if (n > 0) lastFrom = sq;
        }
        // Guards the test itself: with 200 moves or fewer, the position would not reach the length
        // in question.
        EXPECT_GT(expected, 200) << c.Fen;
        EXPECT_EQ(count, expected) << c.Fen;
        EXPECT_TRUE(std::any_of(listed, listed + count, [&](const TMove& m) { return m.From == lastFrom; })) << c.Fen;
    }
}

} // namespace
