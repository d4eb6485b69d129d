// The black queen's geometric mobility, the black knight's checking jumps against a plain model, and
// the pin-aware mobility of single black figures on tables of cases.
#include <vector>

#include "core/BoardQueries.h"
#include "search/boardfacts/BlackFigureMoveTests.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TEST(BlackFigureMoveTests, KnightCheckingJumpsAgainstAPlainModel)
{
    TPositionSampler sampler(7126, 16);
    int written = 0;
    for (int round = 0; round < 300; ++round) {
        const TChessboard b = PlainBoard(sampler.NextFen(round % 2 == 0));
        const int wk = b.WhiteKingSquare();
        for (int sq = 0; sq < 64; ++sq) {
            if (b.Fields[sq] != BKNIGHT) continue;
            std::set<int> plain;
            for (int to = 0; to < 64; ++to) {
                const int jf = std::abs(to % 8 - sq % 8), jr = std::abs(to / 8 - sq / 8);
                const int cf = std::abs(to % 8 - wk % 8), cr = std::abs(to / 8 - wk / 8);
                if (jf * jr == 2 && cf * cr == 2 && !IsBlackFigure(b.Fields[to])) plain.insert(to);
            }
            TMove out[8];
            const u8 n = GenerateBlackKnightCheckingMoves(b, SquareFile(sq), SquareRank(sq), out);
            std::set<int> listed;
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(out[i].From, sq);
                EXPECT_EQ(out[i].Promotion, 0);
                listed.insert(out[i].To);
            }
            EXPECT_EQ(listed.size(), (size_t)n) << "no jump twice";
            EXPECT_EQ(listed, plain) << FieldsText(b) << " " << SquareName(sq);
            written += n;
        }
    }
    EXPECT_GT(written, 20);
}

TEST(BlackFigureMoveTests, KnightCheckingJumpCases)
{
    TMove out[8];
    const TChessboard near = PlainBoard("k7/8/8/6n1/8/8/8/4K3 w - - 0 1");
    ASSERT_EQ(GenerateBlackKnightCheckingMoves(near, 6, 4, out), 1) << "g5 with the king on e1 (distance 6): only f3";
    EXPECT_EQ(out[0].To, Sq("f3"));
    const TChessboard odd = PlainBoard("k7/8/8/6n1/8/8/4K3/8 w - - 0 1");
    EXPECT_EQ(GenerateBlackKnightCheckingMoves(odd, 6, 4, out), 0) << "distance 5";
    const TChessboard taken = PlainBoard("k7/8/8/6n1/8/5p2/8/4K3 w - - 0 1");
    EXPECT_EQ(GenerateBlackKnightCheckingMoves(taken, 6, 4, out), 0) << "f3 holds a black figure";
}

TEST(BlackFigureMoveTests, SingleFigureMobility)
{
    const TChessboard pinnedQueen = PlainBoard("4k3/4q3/8/8/8/8/8/K3R3 w - - 0 1");
    EXPECT_TRUE(BlackQueenHasMove(pinnedQueen, 4, 6)) << "no pin test";
    const TChessboard walled = PlainBoard("k7/8/8/2ppp3/2pqp3/2ppp3/8/K7 w - - 0 1");
    EXPECT_FALSE(BlackQueenHasMove(walled, 3, 3));

    // The rook pinned on its king's file may step along the file only.
    const TChessboard file = PlainBoard("4k3/8/8/8/4r3/8/8/K3R3 w - - 0 1");
    EXPECT_TRUE(CanBlackRookMove(file, 4, 3));
    const TChessboard diagonal = PlainBoard("7k/6r1/8/8/8/8/8/B6K w - - 0 1");
    EXPECT_FALSE(CanBlackRookMove(diagonal, 6, 6)) << "pinned on a diagonal, every step leaves it";
    // A knight on a line with its king, pinned: immobile; on an edge square with the king off every edge: free.
    EXPECT_FALSE(CanBlackKnightMove(PlainBoard("4k3/4n3/8/8/8/8/8/K3R3 w - - 0 1"), 4, 6));
    EXPECT_TRUE(CanBlackKnightMove(PlainBoard("8/8/8/8/3k4/8/8/K2nR3 w - - 0 1"), 3, 0)) << "the edge square d1 below the king";
    // The pin of a square by geometry: nothing lies beyond d1 below the king on d4.
    EXPECT_FALSE(IsFieldPinnedToBlackKing(PlainBoard("8/8/8/8/3k4/8/8/K7 w - - 0 1"), Sq("d1")));
    EXPECT_TRUE(IsFieldPinnedToBlackKing(PlainBoard("8/8/8/8/3k4/8/3n4/K2R4 w - - 0 1"), Sq("d2")));
}

TEST(BlackFigureMoveTests, KingAndPawnMovesLeavingTheWhiteKingsLine)
{
    // King on d7, white king on d1: the steps to d6 and d8 stay on the file.
    TFenBoard king("8/3k4/8/8/8/8/8/3K4 b - - 0 1", 8);
    TMove out[16];
    const u8 n = king->GenerateBlackKingMovesLeavingWhiteKingLine(3, 6, out);
    std::set<int> to;
    for (int i = 0; i < n; ++i) to.insert(out[i].To);
    EXPECT_EQ(to, (std::set<int>{Sq("c6"), Sq("e6"), Sq("c8"), Sq("e8"), Sq("c7"), Sq("e7")}));
    // No castling from e8 when the white king is not on the eighth rank: it uncovers nothing.
    TFenBoard file("4k2r/8/8/8/8/8/8/4K3 b k - 0 1", 8);
    const u8 m = file->GenerateBlackKingMovesLeavingWhiteKingLine(4, 7, out);
    for (int i = 0; i < m; ++i) EXPECT_NE(out[i].To, Sq("g8")) << "castling listed";
    // A pawn on c2 on the white king's diagonal e4-b1: the push as four promotions, no capture onto b1.
    TFenBoard pawn("k7/8/8/8/4K3/8/2p5/1N1N4 b - - 0 1", 8);
    const u8 p = pawn->GenerateBlackPawnMovesLeavingWhiteKingLine(2, 1, out);
    int pushes = 0, ontoB1 = 0, ontoD1 = 0;
    for (int i = 0; i < p; ++i) {
        pushes += out[i].To == Sq("c1");
        ontoB1 += out[i].To == Sq("b1");
        ontoD1 += out[i].To == Sq("d1");
    }
    EXPECT_EQ(pushes, 4);
    EXPECT_EQ(ontoB1, 0) << "b1 stays on the line";
    EXPECT_EQ(ontoD1, 4) << "d1 leaves it";
}

// The white king's steps that leave its line with the black king, in the generator's order (rank below,
// rank above, then the two sides): from the black king's file or rank only to fields on neither; from
// elsewhere only to fields on no diagonal through the black king.
TEST(BlackFigureMoveTests, WhiteKingMovesLeavingTheBlackKingsLine)
{
    struct TCase {
        const char* Fen;
        std::vector<const char*> To;  // from d4
    };
    const TCase cases[] = {
        // On the black king's file: d3 and d5 stay on it.
        {"3k4/8/8/8/3K4/8/8/8 w - - 0 1", {"c3", "e3", "c5", "e5", "c4", "e4"}},
        // On its rank: c4 and e4 stay on it.
        {"8/8/8/8/3K3k/8/8/8 w - - 0 1", {"d3", "c3", "e3", "d5", "c5", "e5"}},
        // On its diagonal a1-h8: c3 and e5 stay on it; a white pawn holds c5.
        {"7k/8/8/2P5/3K4/8/8/8 w - - 0 1", {"d3", "e3", "d5", "c4", "e4"}},
        // On no line with the black king on g6: d3 and e4 lie on its diagonal b1-h7; c3 and e5 do not.
        {"8/8/6k1/8/3K4/8/8/8 w - - 0 1", {"c3", "e3", "d5", "c5", "e5", "c4"}},
    };
    for (const TCase& c : cases) {
        TFenBoard board(c.Fen, 8);
        TMove out[16];
        const u8 n = board->GenerateWhiteKingMovesLeavingBlackKingLine(3, 3, out);
        std::vector<int> to;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].From, Sq("d4")) << c.Fen;
            EXPECT_EQ(out[i].Promotion, 0) << c.Fen;
            to.push_back(out[i].To);
        }
        std::vector<int> expected;
        for (const char* f : c.To) expected.push_back(Sq(f));
        EXPECT_EQ(to, expected) << c.Fen;
    }
}

} // namespace
