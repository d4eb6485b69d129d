// The board predicates of the special-heuristics position test: the windows against plain distance
// counts over seeded positions, the tracked and scanning variants against each other, and tables of
// the rules' edges.
#include <cstring>
#include <vector>

#include "search/boardtests/PositionTestPredicates.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(PositionTestPredicates, WindowsAgreeWithPlainCountsOnRandomPositions)
{
    std::mt19937 random(9115);
    const char* materials[] = {"PPPppp", "QRrbnpP", "PPPPPnnbb", "qrbnpppPPP", "RBNPPPPppp", "Qqrrbbnnpppppp"};
    for (const char* men : materials)
        for (int i = 0; i < 300; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            const int kf = b.BlackKingFile, kr = b.BlackKingRank;
            int units = 0, figures = 0;
            u8 pawns = 0, pawnsWide = 0, free = 0;
            for (int sq = 0; sq < 64; ++sq) {
                const int f = SquareFile(sq), r = SquareRank(sq), df = AbsInt(f - kf), up = r - kr;
                const u8 code = b.Fields[sq];
                if (df <= 2 && AbsInt(up) <= 2 && IsBlackFigure(code) && code != BKING) ++units;
                if (df <= 2 && AbsInt(up) <= 2 && (code == BBISHOP || code == BROOK || code == BQUEEN || code == BKNIGHT)) ++figures;
                if (code == WPAWN && df <= 2 && up >= -2 && up <= 1) ++pawns;
                if (code == WPAWN && df <= 3 && up >= -3 && up <= 1) ++pawnsWide;
                // Free ring fields, the king lifted; the white king's own square counts as attacked.
                if (KingDistance(sq, b.BlackKingSquare()) == 2 && !IsBlackFigure(code) && sq != b.WhiteKingSquare()) {
                    TChessboard lifted = b;
                    lifted.Fields[b.BlackKingSquare()] = EMPTY;
                    if (!IsAttackedByWhiteByGenerators(lifted, sq)) ++free;
                }
            }
            ASSERT_EQ(CountBlackUnitsNearBlackKing(b), units) << FieldsText(b);
            ASSERT_EQ(CountBlackFiguresInBlackKingSquare(b, -1), figures) << FieldsText(b);
            ASSERT_EQ(CountWhitePawnsNearBlackKing(b), pawns) << FieldsText(b);
            ASSERT_EQ(CountWhitePawnsNearBlackKingWide(b), pawnsWide) << FieldsText(b);
            ASSERT_EQ(CountBlackKingFreeFieldsAtDistanceTwo(b, 2), free) << FieldsText(b);
        }
}

TEST(PositionTestPredicates, WindowEdges)
{
    TFenBoard corner("7k/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(CountBlackUnitsNearBlackKing(*corner), 0);                 // a lone king
    EXPECT_EQ(CountBlackKingFreeFieldsAtDistanceTwo(*corner, 2), 5);     // f8, f7, f6, g6, h6
    TFenBoard top("3k4/8/2P1P3/3P4/2P5/8/8/4K3 w - -");
    EXPECT_EQ(CountWhitePawnsNearBlackKing(*top), 2);                    // king on the eighth rank: ranks 6 and 7 only
    TFenBoard bottom("4K3/8/8/8/8/8/2P1P3/3k4 b - -");
    EXPECT_EQ(CountWhitePawnsNearBlackKing(*bottom), 2);                 // king on the first rank: the second rank only
    // The figure on the argument field counts only while White leaves it alone, defended or not.
    TFenBoard square("8/8/2k5/2r5/8/8/8/2R1K3 w - -");
    EXPECT_EQ(CountBlackFiguresInBlackKingSquare(*square, -1), 1);
    EXPECT_EQ(CountBlackFiguresInBlackKingSquare(*square, Sq("c5")), 0);
    // The rook on a8 attacks b8 only through the king's own field: lifted, b8 is attacked.
    TFenBoard through("R1k5/8/8/8/8/8/8/4K3 b - -");
    // Ring of c8: a6-e6, a7, e7, a8, e8. The rook covers a6 and a7, and e8 through the lifted king's field;
    // a8, White's own unit, counts while White does not defend it.
    EXPECT_EQ(CountBlackKingFreeFieldsAtDistanceTwo(*through, 2), 6);
}

TEST(PositionTestPredicates, OriginalFieldAlongTheChain)
{
    TFenBoard b("4k3/8/8/8/8/8/8/4K3 w - -");
    std::vector<TChessboard> chain(4, *b);
    chain[0].Parent = nullptr;
    chain[0].LastMove = TMove{Sq("a1"), Sq("a2"), 0, 0};   // the first board's own move is not followed
    for (int i = 1; i < 4; ++i) chain[i].Parent = &chain[i - 1];
    chain[1].LastMove = TMove{Sq("a2"), Sq("c4"), 0, 0};
    chain[2].LastMove = TMove{Sq("h7"), Sq("h6"), 0, 0};
    chain[3].LastMove = TMove{Sq("c4"), Sq("f7"), 0, 0};
    EXPECT_EQ(GetOriginalFieldOfFigure(chain[3], Sq("f7")), Sq("a2"));
    EXPECT_EQ(GetOriginalFieldOfFigure(chain[3], Sq("h6")), Sq("h7"));
    EXPECT_EQ(GetOriginalFieldOfFigure(chain[3], Sq("d5")), Sq("d5"));
    EXPECT_EQ(GetOriginalFieldOfFigure(chain[0], Sq("a2")), Sq("a2"));   // no parent: the argument
}

TEST(PositionTestPredicates, RecentQueenPromotion)
{
    TFenBoard b("4k3/8/8/8/8/8/8/Q3K3 w - -");
    std::vector<TChessboard> chain(7, *b);
    chain[0].Parent = nullptr;
    for (int i = 1; i < 7; ++i) chain[i].Parent = &chain[i - 1], chain[i].LastMove = TMove{Sq("h2"), Sq("h3"), 0, 0};
    EXPECT_FALSE(DidWhitePromoteToQueenRecently(chain[6]));
    chain[3].LastMove.Promotion = FT_QUEEN;   // three plies back from chain[6]
    EXPECT_TRUE(DidWhitePromoteToQueenRecently(chain[6]));
    EXPECT_FALSE(DidWhitePromoteToQueenRecently(chain[5]));   // two and four plies back are not looked at
    chain[3].LastMove.Promotion = FT_KNIGHT;
    EXPECT_FALSE(DidWhitePromoteToQueenRecently(chain[6]));
    chain[1].LastMove.Promotion = FT_QUEEN;                    // five plies back
    EXPECT_TRUE(DidWhitePromoteToQueenRecently(chain[6]));
    b->PlyStack->SearchState.Data.bCanWhitePromoteSafely = 1;
    for (TChessboard& board : chain) board.PlyStack = b->PlyStack;
    EXPECT_FALSE(DidWhitePromoteToQueenRecently(chain[6]));
    b->PlyStack->SearchState.Data.bCanWhitePromoteSafely = 0;
    // A chain ending two plies back: the parent alone is looked at.
    chain[1].LastMove.Promotion = 0;
    chain[1].Parent = nullptr;
    chain[2].LastMove.Promotion = FT_QUEEN;
    EXPECT_TRUE(DidWhitePromoteToQueenRecently(chain[3]));
    chain[2].LastMove.Promotion = 0;
    EXPECT_FALSE(DidWhitePromoteToQueenRecently(chain[3]));
}

TEST(PositionTestPredicates, SafeQueenCaptures)
{
    struct TCase {
        const char* Fen;
        int Expected;   // a square, or 255
    } cases[] = {
        {"4k3/8/4n3/8/8/8/8/4QK2 w - -", Sq("e6")},   // the knight on the king's file, undefended
        {"4k3/3b4/4n3/8/8/8/8/4QK2 w - -", 255},       // defended by the bishop
        {"4k3/8/4p3/8/8/8/8/Q4K2 w - -", 255},         // the queen has no line to the pawn
        {"4k3/8/4r3/8/8/8/4Q3/4K3 w - -", Sq("e6")},   // pinned on the e-file, but it takes the pinning rook
        {"3k4/8/8/8/8/2n5/4Q3/5K2 w - -", 255},        // no line from the king to a black unit the queen sees
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(FindSafeWhiteQueenCaptureAllQueens(*b), c.Expected) << c.Fen;
        if (b->FigureFieldsValid) {
            EXPECT_EQ(FindSafeWhiteQueenCapture(*b), c.Expected) << c.Fen;
        }
    }
    // White in check from one unit: the queen must see both the checker and the black king, which no
    // position with White to move allows; a double check gives 255 at once.
    TFenBoard check("5rk1/8/8/2Q5/8/8/8/5K2 w - -");
    EXPECT_EQ(FindSafeWhiteQueenCaptureAllQueens(*check), 255);
    EXPECT_EQ(FindSafeWhiteQueenCapture(*check), 255);
    check->WhiteKingChecker = 64;
    EXPECT_EQ(FindSafeWhiteQueenCaptureAllQueens(*check), 255);
}

TEST(PositionTestPredicates, TrackedAndScanningVariantsAgree)
{
    std::mt19937 random(9116);
    const char* materials[] = {"QRrnpp", "QBnbp", "QRNrrqpP", "QPPPPbbnn", "QRRBNNppp"};
    for (const char* men : materials)
        for (int i = 0; i < 300; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            b.RebuildWhiteFigureFields();
            ASSERT_TRUE(b.FigureFieldsValid);
            const u8 tracked = FindSafeWhiteQueenCapture(b);
            std::vector<bool> unmask(64);
            for (int sq = 0; sq < 64; ++sq) unmask[sq] = CanWhiteUnmaskLineToField(b, sq);
            b.FigureFieldsValid = 0;
            ASSERT_EQ(FindSafeWhiteQueenCaptureAllQueens(b), tracked) << FieldsText(b);
            for (int sq = 0; sq < 64; ++sq) ASSERT_EQ(CanWhiteUnmaskLineToField(b, sq), unmask[sq]) << FieldsText(b) << " " << SquareName(sq);
        }
}

TEST(PositionTestPredicates, UnmaskingALine)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Expected;
    } cases[] = {
        {"4k3/8/8/8/8/8/R1N4p/4K3 w - -", "h2", true},    // the knight leaves the rank
        {"4k3/8/8/8/8/8/R1NB3p/4K3 w - -", "h2", false},  // two units between
        {"4k3/8/8/8/8/8/R1n4p/4K3 w - -", "h2", false},   // the single blocker is black
        {"4k3/8/8/8/8/8/N1P4p/4K3 w - -", "h2", false},   // knights are no line pieces
        {"4k3/8/8/8/8/2P5/1B6/4K3 w - -", "d4", true},    // the pawn pushes off the diagonal
        {"4k3/8/8/8/2p5/2P5/1B6/4K3 w - -", "d4", false}, // the pawn is stuck
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanWhiteUnmaskLineToField(*b, Sq(c.Field)), c.Expected) << c.Fen << " " << c.Field;
    }
}

// Black takes on a field once a figure is lifted: the king next to it when White no longer covers it, or a
// black figure. The board comes back as it was, the order of its tracked rooks included.
TEST(PositionTestPredicates, BlackReachesAFieldWithAFigureLifted)
{
    const struct { const char* Fen; const char* Field; const char* Lifted; bool Reaches; } kCases[] = {
        {"4k3/R7/8/8/8/8/8/4K2R w - -", "d7", "a7", true},   // the rook a7 guarded d7
        {"4k3/R7/8/8/8/8/8/4K2R w - -", "d7", "h1", false},  // a7 still guards it
        {"4k3/R7/8/8/8/8/8/3RK3 w - -", "d7", "a7", false},  // d1 guards it too
        {"4k3/R7/8/8/8/8/8/3RK3 w - -", "d7", "d1", false},
        {"4k3/R7/8/8/8/8/8/r2RK3 w - -", "a4", "a7", true},  // the black rook a1 takes on a4
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        const TChessboard before = *b;
        EXPECT_EQ(CanBlackReachFieldWithFigureRemoved(*b, SquareFile(Sq(c.Field)), SquareRank(Sq(c.Field)), Sq(c.Lifted)), c.Reaches)
            << c.Fen << " " << c.Lifted;
        EXPECT_EQ(std::memcmp(b->Fields, before.Fields, 64), 0) << c.Fen;
        EXPECT_EQ(b->WhiteRooks, before.WhiteRooks) << c.Fen;
        EXPECT_EQ(b->WhiteRookFields[0], before.WhiteRookFields[0]) << c.Fen;
        EXPECT_EQ(b->WhiteRookFields[1], before.WhiteRookFields[1]) << c.Fen;
    }
}

} // namespace
