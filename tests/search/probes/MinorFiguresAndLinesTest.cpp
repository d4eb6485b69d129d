// Black's minor figures against a passed pawn, the rook cut-offs, and the reply filters' queen-line
// and pawn-span tests: plain answers where there is one, tables of positions for the judgements.
#include <array>
#include <deque>

#include "core/BoardQueries.h"
#include "search/boardfacts/MinorFiguresAgainstPawns.h"
#include "search/boardfacts/QueenLinesAndPawnSpans.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TEST(KnightAgainstPawn, StoppingSquares)
{
    TFenBoard b("8/8/8/8/8/8/8/K6k w - -");
    struct TCase {
        const char* Jump;
        const char* Target;
        bool Expected;
    } cases[] = {
        {"d5", "d4", true},  {"d3", "d4", false}, {"c4", "d5", true}, {"e4", "d5", true},  {"c8", "d5", true},
        {"e5", "d6", true},  {"e6", "d6", true},  {"e7", "d6", false}, {"c6", "d7", true},  {"c7", "d7", false},
        {"e2", "d3", true},  {"e4", "d3", false}, {"f6", "d6", true}, {"f7", "d7", true},  {"b3", "d3", true},
        {"b2", "d3", false}, {"g8", "d8", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsKnightSquareStoppingPawn(*b, Sq(c.Jump), SquareFile(Sq(c.Target)), SquareRank(Sq(c.Target))), c.Expected)
            << c.Jump << " " << c.Target;
}

TEST(KnightAgainstPawn, Search)
{
    // From c6 the knight goes d4 and then e6, in front of the pawn as it enters d6.
    TFenBoard ahead("8/8/2n5/8/8/8/8/K6k w - -");
    EXPECT_TRUE(CanBlackKnightStopWhitePawn(*ahead, Sq("c6"), 3, 4));
    // The knight on the target square itself does not count as stopping.
    EXPECT_FALSE(CanBlackKnightStopWhitePawn(*ahead, Sq("d5"), 3, 4));
    // A far knight in the corner cannot come closer in time.
    TFenBoard far("8/8/8/8/8/8/8/K5kn w - -");
    EXPECT_FALSE(CanBlackKnightStopWhitePawn(*far, Sq("h1"), 0, 6));
    // Its only approaching jumps land on squares a white rook holds and Black does not defend.
    TFenBoard guarded("5RR1/8/2k5/8/8/8/8/K6n w - -");
    TFenBoard free("8/8/2k5/8/8/8/8/K6n w - -");
    EXPECT_TRUE(CanBlackKnightStopWhitePawn(*free, Sq("h1"), 6, 2));
    EXPECT_FALSE(CanBlackKnightStopWhitePawn(*guarded, Sq("h1"), 6, 2));
    // At the promotion rank the search does not go deeper: from b1 nothing reaches the 8th rank.
    TFenBoard last("8/8/8/8/8/8/8/Kn5k w - -");
    EXPECT_FALSE(CanBlackKnightStopWhitePawn(*last, Sq("b1"), 7, 7));
}

// Bishop moves from `from` to every square of an otherwise empty board, the plain way.
std::array<u8, 64> PlainBishopDistances(int from)
{
    std::array<u8, 64> d;
    d.fill(255);
    d[from] = 0;
    std::deque<int> queue{from};
    while (!queue.empty()) {
        const int s = queue.front();
        queue.pop_front();
        for (int t = 0; t < 64; ++t)
            if (d[t] == 255 && AbsInt(SquareFile(t) - SquareFile(s)) == AbsInt(SquareRank(t) - SquareRank(s))) {
                d[t] = (u8)(d[s] + 1);
                queue.push_back(t);
            }
    }
    return d;
}

TEST(BlackBishopSpread, EmptyBoardAgainstPlainDistances)
{
    // Only the kings stand on the board: the walk stops at the black king, and the squares next to
    // the white king are counted but lost, so counts are never below the plain ones and only squares
    // near the kings may be missed.
    std::mt19937 random(1681);
    for (int i = 0; i < 60; ++i) {
        const int start = (int)(random() % 64);
        TFenBoard b("7K/8/8/8/8/8/8/k7 w - -");
        u8 map[64];
        std::fill(map, map + 64, 255);
        map[start] = 0;
        TFieldList<64> frontier;
        frontier.AddUnique((u8)start);
        SpreadBlackBishopDistances(*b, map, frontier, start);
        const std::array<u8, 64> plain = PlainBishopDistances(start);
        for (int sq = 0; sq < 64; ++sq) {
            if (sq == Sq("a1") || sq == Sq("h8") || start == Sq("a1") || start == Sq("h8")) continue;
            if (KingDistance(sq, Sq("h8")) <= 1 || KingDistance(sq, Sq("a1")) <= 1) continue;
            if (plain[sq] == 255) {
                EXPECT_EQ(map[sq], 255) << SquareName(start) << " " << SquareName(sq);
            } else {
                EXPECT_GE(map[sq], plain[sq]) << SquareName(start) << " " << SquareName(sq);
            }
            EXPECT_LE(map[sq], plain[sq] == 255 ? 255 : plain[sq] + 2) << SquareName(start) << " " << SquareName(sq);
        }
    }
}

TEST(BlackBishopSpread, LostSquaresAreCountedButNotExpanded)
{
    // From c1: the rook on d8 wins the bishop on d2 (no black guard), so d2 is counted but not
    // expanded; the walk along its diagonal goes on to e3, and b2 and a3 stay open.
    TFenBoard b("3R3K/8/8/8/8/8/8/k1b5 b - -", 8);
    u8 map[64];
    std::fill(map, map + 64, 255);
    map[Sq("c1")] = 0;
    TFieldList<64> frontier;
    frontier.AddUnique(Sq("c1"));
    SpreadBlackBishopDistances(*b, map, frontier, Sq("c1"));
    EXPECT_EQ(map[Sq("d2")], 1);
    EXPECT_EQ(map[Sq("b2")], 1);
    EXPECT_EQ(map[Sq("e3")], 1);    // on the same diagonal: counted in the same walk
    EXPECT_EQ(map[Sq("c3")], 2);    // through b2
    EXPECT_EQ(map[Sq("e1")], 3);    // not through d2, which is not expanded, but through e3 and f2
}

// The bishop is judged on the square it moves to, lifted off its own: a white slider behind the bishop's
// square wins it on the line it opens; a white knight alone does not win it on a square a black rook
// defends (the knight is no cheaper); the white king takes it one step away when Black does not defend.
// From c3 over d4 the a7 square is two moves away; with d4 lost it takes three (through b4 and c5).
TEST(BlackBishopSpread, SquareJudgedWithTheBishopMovedThere)
{
    struct TCase {
        const char* Fen;
        const char* Probe;
        u8 Distance;
        const char* Why;
    };
    const TCase cases[] = {
        {"K7/8/8/8/8/2b5/8/B6k b - -", "a7", 3, "the a1 bishop sees d4 once the bishop has left c3: d4 is lost"},
        {"K7/8/8/8/8/2b5/8/B6k b - -", "d4", 1, "the lost square keeps its count"},
        {"3r4/8/8/5N1K/8/2b5/8/7k b - -", "a7", 2, "d4 defended by the rook, the knight no cheaper: d4 is kept"},
        {"8/8/8/8/4K3/2b5/8/7k b - -", "a7", 3, "the white king next to d4 takes the bishop there"},
        {"3r4/8/8/8/4K3/2b5/8/7k b - -", "a7", 2, "the rook defends d4 against the king"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 8);
        u8 map[64];
        std::fill(map, map + 64, 255);
        map[Sq("c3")] = 0;
        TFieldList<64> frontier;
        frontier.AddUnique(Sq("c3"));
        SpreadBlackBishopDistances(*b, map, frontier, Sq("c3"));
        EXPECT_EQ(map[Sq(c.Probe)], c.Distance) << c.Why;
    }
}

TEST(RookCutOff, TableOfLines)
{
    struct TCase {
        const char* Fen;
        int Expected;
    } cases[] = {
        {"8/8/8/8/3k4/8/8/K1RR4 b - -", 2},     // c-file next to the king, d-file through it
        {"8/8/8/8/3k4/8/8/K6R w - -", 0},       // the h-file is too far, rank 1 too
        {"8/8/8/8/3k4/2n5/8/K1R5 w - -", 1},    // the black knight on c3 is the minor figure: looked through
        {"8/8/8/8/3k4/2p5/8/K1R5 w - -", 0},    // a pawn on c3 blocks the c-file
        {"8/8/8/8/3k4/8/8/K1R4r w - -", 0},     // the rook on c1 hangs to the black rook
        {"8/8/8/3k4/2R5/8/8/K7 w - -", 0},      // next to the king and undefended
        {"8/8/8/3k4/2R5/8/8/K1R5 w - -", 1},    // c4 defended by c1, whose own file is blocked by c4
        {"8/8/8/8/3k4/8/8/R6K w - -", 0},
        {"8/8/8/8/R2k4/8/8/7K b - -", 1},       // along the king's rank
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 8);
        EXPECT_EQ(CountWhiteRooksCuttingOffBlackKing(*b), c.Expected) << c.Fen;
    }
}

TEST(QueenSafeLineMove, TableOfLines)
{
    struct TCase {
        const char* Fen;
        const char* Queen;
        bool Expected;
    } cases[] = {
        {"3q3k/8/8/8/8/8/8/K2Q4 w - -", "d1", true},        // the black queen on the open d-file
        {"4r1kb/8/8/8/8/K7/P7/Q3r3 w - -", "a1", false},    // every line square covered, h8 beside the king
        {"4r1kb/8/8/8/8/K7/P7/Q3r2R w - -", "a1", true},    // the rook on h1 bears on h8 a second time
        {"8/8/8/8/8/3k4/8/K1Q5 w - -", "c1", true},         // b1 is far from the king and uncovered
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(HasWhiteQueenSafeLineMove(*b, Sq(c.Queen)), c.Expected) << c.Fen;
    }
}

// The line walk asked plainly: the pin test for every line, the board copied with the figure lifted for
// every square.
bool PlainSafeLineMove(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || !IsOnBoard(f + df, r + dr)) continue;
            if (IsPinnedForCapture(b, true, square, MakeSquare(f + df, r + dr))) continue;
            for (int tf = f + df, tr = r + dr; IsOnBoard(tf, tr); tf += df, tr += dr) {
                const u8 code = b.Fields[MakeSquare(tf, tr)];
                if (code == BQUEEN) return true;
                if (IsWhiteFigure(code)) break;
                u8 taker, guards[16];
                if (!b.FindBlackAttackerOfFieldWithoutFigure(tf, tr, &taker, square) &&
                    (KingDistance(tf, tr, b.BlackKingFile, b.BlackKingRank) > 1 || b.ListWhiteFiguresAttackingField(tf, tr, guards) > 1))
                    return true;
                if (code != EMPTY) break;
            }
        }
    return false;
}

// The walk asks the pin once for all lines off the white king's line and leaves the king's line out of it;
// pinned figures on and off that line, and figures that are not pinned, answer as the plain walk does.
TEST(QueenSafeLineMove, AgainstPlainWalk)
{
    TPositionSampler sampler(5107, 24);
    int pinned = 0, answers[2] = {0, 0};
    for (int i = 0; i < 10000; ++i) {
        TFenBoard board(sampler.NextFen(true), 5);
        const TChessboard& b = *board;
        for (int sq = 0; sq < 64; ++sq) {
            if (!IsWhiteFigure(b.Fields[sq]) || b.Fields[sq] == WKING) continue;
            const bool plain = PlainSafeLineMove(b, sq);
            EXPECT_EQ(HasWhiteQueenSafeLineMove(b, sq), plain) << FieldsText(b) << " " << SquareName(sq);
            ++answers[plain];
            if (b.IsPinnedToWhiteKing(SquareFile(sq), SquareRank(sq))) ++pinned;
        }
    }
    EXPECT_GT(pinned, 300);
    EXPECT_GT(answers[0], 200);
    EXPECT_GT(answers[1], 500);
}

TEST(PawnFrontSpan, AgainstPlainScan)
{
    TPositionSampler sampler(1671, 14);
    for (int i = 0; i < 300; ++i) {
        TFenBoard board(sampler.NextFen(true), 5);
        TChessboard& b = *board;
        for (int sq = 0; sq < 64; ++sq) {
            bool plain = false;
            for (int t = 0; t < 64; ++t) {
                const u8 code = b.Fields[t];
                const bool counts = code == WPAWN || code == BPAWN || code == WKING;
                if (counts && AbsInt(SquareFile(t) - SquareFile(sq)) <= 1 && SquareRank(t) > SquareRank(sq) && SquareRank(t) < 7) plain = true;
            }
            EXPECT_EQ(IsAnyPawnOrWhiteKingInFrontSpan(b, SquareFile(sq), SquareRank(sq)), plain ? 1 : 0) << FieldsText(b) << " " << SquareName(sq);
        }
    }
    TFenBoard knight("8/8/8/1n6/8/8/P7/K6k w - -");
    EXPECT_EQ(IsAnyPawnOrWhiteKingInFrontSpan(*knight, 0, 1), 0);
}

}  // namespace
