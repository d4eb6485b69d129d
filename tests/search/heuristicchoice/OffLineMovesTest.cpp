// The off-line move tests against the move generators over seeded positions, tables of their edges, the
// file and box predicates, and the clearing of SH_KEYWHITEFIGURE and SH_FINDFORCEDMATE.
#include "search/probes/HeuristicHooks.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardtests/SolveDriverServices.h"
#include "core/SpecialHeuristicNames.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

// Plain model: some pseudo-legal move of the figure on `from` (no castling, double step or en passant)
// whose direction is not along (dx, dy) (a knight's jump never is) leaves its own king unattacked.
// Asked only with the side to move out of check, where exposing the king means breaking a pin.
bool MovesOffLineByModel(const TChessboard& b, bool white, int from, int dx, int dy)
{
    TMove moves[MaxMovesPerPosition];
    const u8 code = b.Fields[from];
    u8 n;
    if (white) n = b.GenerateWhiteFigureMoves(from, moves);
    else n = code == BKING ? b.GenerateBlackKingMoves(SquareFile(from), SquareRank(from), moves) : GenerateBlackFigureMoves(b, from, moves);
    for (int i = 0; i < n; ++i) {
        const int to = moves[i].To, df = SquareFile(to) - SquareFile(from), dr = SquareRank(to) - SquareRank(from);
        if (FigureType(code) == FT_KING && AbsInt(df) == 2) continue;
        if (FigureType(code) == FT_PAWN && AbsInt(dr) == 2) continue;
        if (FigureType(code) == FT_PAWN && df != 0 && b.Fields[to] == EMPTY) continue;
        const int sx = Sign(df), sy = Sign(dr);
        if (FigureType(code) != FT_KNIGHT && ((sx == dx && sy == dy) || (sx == -dx && sy == -dy))) continue;
        TChessboard after = b;
        after.Fields[to] = code;
        after.Fields[from] = EMPTY;
        after.FigureFieldsValid = 0;
        const int king = FigureType(code) == FT_KING ? to : (white ? b.WhiteKingSquare() : b.BlackKingSquare());
        if (!(white ? IsAttackedByBlackByGenerators(after, king) : IsAttackedByWhiteByGenerators(after, king))) return true;
    }
    return false;
}

TEST(OffLineMoves, AgreeWithTheGeneratorsOnRandomPositions)
{
    std::mt19937 random(8131);
    const char* materials[] = {"QRrbp", "RBNPPpp", "qrnbPPp", "QqRrBbNn", "PPPppprb", "BBbnQ"};
    static constexpr int lines[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int compared = 0;
    for (const char* men : materials)
        for (int plies : {9, 10})
            for (int i = 0; i < 150; ++i) {
                TBenchPosition position;
                ASSERT_TRUE(SetUpRandomPosition(position, random, men, plies));
                TChessboard& b = position.Root();
                const bool white = plies % 2 == 1;
                if ((white ? b.WhiteKingChecker : b.BlackKingChecker) >= 0) continue;
                for (int sq = 0; sq < 64; ++sq) {
                    if (b.Fields[sq] == EMPTY) continue;
                    for (const auto& l : lines) {
                        const bool own = white ? IsWhiteFigure(b.Fields[sq]) : IsBlackFigure(b.Fields[sq]);
                        const bool expected = own && MovesOffLineByModel(b, white, sq, l[0], l[1]);
                        const bool actual = white ? CanWhiteFigureMoveOffLine(b, SquareFile(sq), SquareRank(sq), l[0], l[1])
                                                  : CanBlackFigureMoveOffLine(b, SquareFile(sq), SquareRank(sq), l[0], l[1]);
                        ASSERT_EQ(actual, expected) << FieldsText(b) << " " << SquareName(sq) << " line " << l[0] << "," << l[1];
                        ++compared;
                    }
                }
            }
    EXPECT_GT(compared, 20000);
}

TEST(OffLineMoves, Edges)
{
    struct TCase {
        const char* Fen;
        const char* Square;
        int Dx, Dy;
        bool White;
        bool Expected;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", "d4", 1, 0, true, false},              // an empty square
        {"4k3/8/8/8/3r4/8/8/4K3 w - -", "d4", 1, 0, true, false},            // the other colour
        {"4k3/8/8/8/3R4/8/8/4K3 w - -", "d4", 1, 0, false, false},
        {"4k3/8/8/3p4/3R4/3P4/8/4K3 w - -", "d4", 1, 0, true, true},         // off the rank only by taking on d5
        {"4k3/8/8/3N4/3R4/3P4/8/4K3 w - -", "d4", 1, 0, true, false},        // both off-rank neighbours white
        {"4k3/8/8/4b3/8/2B5/8/K7 w - -", "c3", 1, -1, true, true},           // pinned: along its pin diagonal
        {"4k3/8/8/4b3/8/2B5/8/K7 w - -", "c3", 1, 1, true, false},           // the pin diagonal examined: no way off
        {"4k3/8/8/3np3/4P3/8/8/4K3 w - -", "e4", 0, 1, true, true},          // file line: no push, but d5 taken
        {"4k3/8/8/3np3/4P3/8/8/4K3 w - -", "e4", -1, 1, true, false},        // its only capture runs along the line
        {"4r1k1/8/8/8/8/3P1P2/4K3/3N1N2 w - -", "e2", 1, 0, true, false},    // e1 is attacked through the king's square
        {"4r1k1/8/8/8/8/3P1P2/4K3/3N1N2 w - -", "e2", 0, 1, true, true},     // d2 and f2 are free
        {"4k3/8/8/8/8/8/8/1N2K3 w - -", "b1", 0, 1, true, true},             // a knight ignores the line
        {"4k3/3p4/8/8/8/8/8/4K3 b - -", "d7", 1, 0, false, true},            // a black push
        {"4k3/3p4/2P5/8/8/8/8/4K3 b - -", "d7", 1, 1, false, true},          // its capture on c6 leaves the diagonal
        {"4k3/3p4/2P5/8/8/8/8/4K3 b - -", "d7", 0, 1, false, true},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.White ? 9 : 10);
        const int f = SquareFile(Sq(c.Square)), r = SquareRank(Sq(c.Square));
        const bool actual = c.White ? CanWhiteFigureMoveOffLine(*b, f, r, c.Dx, c.Dy) : CanBlackFigureMoveOffLine(*b, f, r, c.Dx, c.Dy);
        EXPECT_EQ(actual, c.Expected) << c.Fen << " " << c.Square << " " << c.Dx << "," << c.Dy;
    }
}

TEST(OffLineMoves, FilePredicates)
{
    TFenBoard b("4k3/1p6/8/8/8/8/3P4/4K3 w - -");
    EXPECT_TRUE(IsBlackPawnAboveOnFile(*b, 1, 2));
    EXPECT_TRUE(IsBlackPawnAboveOnFile(*b, 1, 5));
    EXPECT_FALSE(IsBlackPawnAboveOnFile(*b, 1, 6));    // rank 7 and 8 are never examined
    EXPECT_FALSE(IsBlackPawnAboveOnFile(*b, 2, 0));
    EXPECT_TRUE(IsWhitePawnBelowOnFile(*b, 3, 2));
    EXPECT_FALSE(IsWhitePawnBelowOnFile(*b, 3, 1));    // the pawn's own rank is not below it
    EXPECT_FALSE(IsWhitePawnBelowOnFile(*b, 3, 0));
}

TEST(OffLineMoves, FieldNotAttackedInBox)
{
    // (a1, a1): a2, b1, b2 in this order.
    TFenBoard open("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(FindFieldNotAttackedByBlackInBox(*open, Sq("a1"), Sq("a1")), Sq("a2"));
    TFenBoard rook("r3k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(FindFieldNotAttackedByBlackInBox(*rook, Sq("a1"), Sq("a1")), Sq("b1"));
    // Two squares of one inner rank, two files apart: a 3 x 3 box whose middle square may come out.
    TFenBoard middle("2r1k3/8/8/8/8/r7/8/4K3 w - -");
    EXPECT_EQ(FindFieldNotAttackedByBlackInBox(*middle, Sq("c4"), Sq("e4")), Sq("d4"));
    // Everything attacked: 255.
    TFenBoard none("rr2k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(FindFieldNotAttackedByBlackInBox(*none, Sq("a1"), Sq("a1")), 255);
}

TEST(ClearKeyWhiteFigureAndFindForcedMate, RecomputesOnlyWhenABitGoes)
{
    TFenBoard b("4k3/8/8/8/8/8/8/4K3 w - -");
    b->Heur = SH_KEEPKINGONTHEEDGE;
    b->HeurParams = 0x1234;
    ClearKeyWhiteFigureAndFindForcedMateHeuristics(*b);
    EXPECT_EQ(b->Heur, (u32)SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(b->HeurParams, 0x1234u);   // neither bit set: the parameters stay as they were
    b->Heur = SH_KEEPKINGONTHEEDGE | SH_KEYWHITEFIGURE | SH_FINDFORCEDMATE;
    ClearKeyWhiteFigureAndFindForcedMateHeuristics(*b);
    EXPECT_EQ(b->Heur, (u32)SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(b->HeurParams, ComputeHeurParams(*b));
}

} // namespace
