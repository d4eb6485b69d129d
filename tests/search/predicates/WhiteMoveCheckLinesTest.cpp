// The check-by-lines test against the checks the move maker finds, and tables of the pin, king-step
// and line tests of the white move selection.
#include <map>
#include <set>

#include "search/predicates/WhiteMoveCheckLines.h"
#include "search/predicates/WhiteMoveSelection.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/PlainBoards.h"

namespace {

TEST(WhiteMoveChecksByLines, AgreeWithTheMoveMakerOnSampledPositions)
{
    std::mt19937 random(6143);
    const char* materials[] = {"QRB", "RRNp", "BBPP", "QNPPp", "RBNPn", "PPPPr", "QRbp"};
    int checks = 0, moves = 0;
    for (const char* men : materials)
        for (int i = 0; i < 150; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 5));
            TChessboard& b = position.Root();
            for (const TMove& m : ListLegalMoves(b)) {
                TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
                ASSERT_TRUE(MakeMoveAsChess(b, *child, m));
                const bool plain = child->BlackKingChecker >= 0;
                EXPECT_EQ(plain, DoesWhiteMoveGiveCheckByLines(b, m)) << FieldsText(b) << " " << LongAlgebraic(m);
                checks += plain;
                ++moves;
            }
        }
    EXPECT_GT(checks, 300);
    EXPECT_GT(moves, 10000);
}

TEST(WhiteMoveChecksByLines, CastlingAndEnPassantCases)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        bool check;
    };
    const Case cases[] = {
        // Castling: the rook lands on f1 and looks up the f-file.
        {"5k2/8/8/8/8/8/8/4K2R w K -", "e1", "g1", true},
        {"5k2/8/8/8/8/8/5p2/4K2R w K -", "e1", "g1", false},
        // Black king on White's first rank: the path from e1 toward it decides.
        {"8/8/8/8/8/8/8/R3K2k w Q -", "e1", "c1", true},
        {"8/8/8/8/8/8/8/k3K2R w K -", "e1", "g1", true},
        {"8/8/8/8/8/8/8/k2pK2R w K -", "e1", "g1", false},
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1", "g1", false},
    };
    for (const Case& c : cases) {
        TChessboard b = PlainBoard(c.fen);
        const TMove m{Sq(c.from), Sq(c.to), 0, 0};
        EXPECT_EQ(c.check, DoesWhiteMoveGiveCheckByLines(b, m)) << c.fen;
    }
    // En passant d5xe6: the bishop on a8 sees f3 through d5 once the pawn left it; the rook on a5 sees
    // h5 through both vacated squares; a capture landing one rank below the king checks directly.
    struct EpCase {
        const char* fen;
        bool check;
    };
    const EpCase eps[] = {
        {"B7/8/8/3Pp3/8/5k2/8/K7 w - e6", true},
        {"8/8/8/R2Pp2k/8/8/8/K7 w - e6", true},
        {"8/5k2/8/3Pp3/8/8/8/K7 w - e6", true},
        {"B7/8/8/3Pp3/4P3/5k2/8/K7 w - e6", false},
        {"8/8/8/3Pp3/8/8/B5k1/K7 w - e6", false},
    };
    for (const EpCase& c : eps) {
        TChessboard b = PlainBoard(c.fen);
        EXPECT_EQ(c.check, DoesEnPassantGiveCheck(b, TMove{Sq("d5"), Sq("e6"), 0, 0})) << c.fen;
    }
}

TEST(WhiteMoveSelection, PinsOfAFigureNextToTheBlackKing)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        const char* a;
        const char* b;
        bool pin;
    };
    const Case cases[] = {
        // The rook goes to the e-file behind the knight on e6 next to the king on e7.
        {"8/4k3/4n3/8/8/8/8/R5K1 w - -", "a1", "e1", "e6", "d6", true},
        // b on the pin line: no pin counted.
        {"8/4k3/4n3/8/8/8/8/R5K1 w - -", "a1", "e1", "e6", "e5", false},
        // A knight move pins nothing directly.
        {"8/4k3/4n3/8/8/8/8/N5K1 w - -", "a1", "c2", "e6", "d6", false},
        // Discovered pin: the knight on e3 leaves the rook's file.
        {"8/4k3/4n3/8/8/4N3/8/4R1K1 w - -", "e3", "c4", "e6", "d6", true},
        // The figure is not pinned when something else stands between it and the slider.
        {"8/4k3/4n3/8/4p3/8/8/R5K1 w - -", "a1", "e1", "e6", "d6", false},
        // Along the edge, with the king on the same edge file.
        {"8/8/8/k7/8/n7/8/1R4K1 w - -", "b1", "a1", "a3", "b4", true},
        // The same with the king one file inside: an edge figure is not pinned off its edge.
        {"8/8/8/1k6/8/n7/8/1R4K1 w - -", "b1", "a1", "a3", "b4", false},
    };
    for (const Case& c : cases) {
        TChessboard b = PlainBoard(c.fen);
        const TMove m{Sq(c.from), Sq(c.to), 0, 0};
        EXPECT_EQ(c.pin, DoesWhiteMovePinBlackFigure(b, m, Sq(c.a), Sq(c.b))) << c.fen << " " << c.from << c.to;
    }
}

TEST(WhiteMoveSelection, MarksChecksAndPinsAroundTwoSquares)
{
    // The rook gives check on a7 (mark 2) and pins the knight on e1 (mark 1); a quiet rook move is left out.
    TFenBoard board("8/4k3/4n3/8/8/8/8/R5K1 w - -", 9);
    TMove out[MaxMovesPerPosition]{};
    const u8 n = SelectWhiteMovesForFieldPair(*board, 4, 5, 3, 5, out);
    std::map<int, int> marks;
    for (int i = 0; i < n; ++i) marks[out[i].To] = out[i].SortKey;
    EXPECT_EQ(marks[Sq("a7")], 2);
    EXPECT_EQ(marks[Sq("e1")], 1);
    EXPECT_EQ(marks.count(Sq("a2")), 0u);
    for (int i = 0; i < n; ++i) EXPECT_NE(out[i].From, Sq("g1")) << "a king step neither checks nor pins here";
}

TEST(WhiteMoveSelection, PinRefutations)
{
    // The rook on b2 is pinned to its king by the bishop on d4: Rb2-e2 would pin the knight on e7 but
    // the move maker refuses it, so the pin is refuted (with the plies for the test).
    TFenBoard pinned("4k3/4n3/8/8/3b4/8/1R6/K7 w - -", 15);
    const TMove rookToE2{Sq("b2"), Sq("e2"), 0, 0};
    EXPECT_TRUE(DoesWhiteMovePinBlackFigure(*pinned, rookToE2, Sq("e7"), Sq("d8")));
    EXPECT_TRUE(IsPinningWhiteMoveRefuted(*pinned, rookToE2, Sq("e7"), Sq("d8")));
    // Below fourteen plies the test is not made.
    TFenBoard shortLine("4k3/4n3/8/8/3b4/8/1R6/K7 w - -", 13);
    EXPECT_FALSE(IsPinningWhiteMoveRefuted(*shortLine, rookToE2, Sq("e7"), Sq("d8")));
    // a must be next to the black king.
    EXPECT_FALSE(IsPinningWhiteMoveRefuted(*pinned, rookToE2, Sq("e6"), Sq("d8")));
    // Two white rooks: not the material of the test.
    TFenBoard rooks("4k3/4n3/8/8/3b4/8/1R6/K6R w - -", 15);
    EXPECT_FALSE(IsPinningWhiteMoveRefuted(*rooks, rookToE2, Sq("e7"), Sq("d8")));
}

TEST(WhiteMoveSelection, KingStepsOffALine)
{
    // King d4 with the bishop on b2 behind it toward g7: steps off the diagonal, not into the rook's
    // fifth rank nor onto e3 (a white pawn).
    TChessboard b = PlainBoard("8/6k1/8/r7/3K4/4P3/1B6/8 w - -");
    TMove out[8];
    const u8 n = ListWhiteKingStepsOffLine(b, 6, 6, out);
    std::set<int> targets;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(out[i].From, Sq("d4"));
        targets.insert(out[i].To);
    }
    EXPECT_EQ(targets, (std::set<int>{Sq("c4"), Sq("d3"), Sq("e4")}));
    // A knight behind the king is no slider of the line.
    TChessboard knight = PlainBoard("8/6k1/8/8/3K4/8/1N6/8 w - -");
    EXPECT_EQ(ListWhiteKingStepsOffLine(knight, 6, 6, out), 0);
    // Something between the king and T: no line.
    TChessboard blocked = PlainBoard("8/6k1/5p2/8/3K4/8/1B6/8 w - -");
    EXPECT_EQ(ListWhiteKingStepsOffLine(blocked, 6, 6, out), 0);
}

TEST(PositionSolverLines, RookRoomAndCrossedSquares)
{
    TChessboard empty = BoardFromPlacement("8/8/8/8/8/8/8/8");
    EXPECT_EQ(CountWhiteRookMovesFromField(empty, Sq("a1")), 14);
    // A black man at the end of a line counts, a white one does not.
    TChessboard mixed = BoardFromPlacement("8/8/8/3p4/8/8/3P4/8");
    EXPECT_EQ(CountWhiteRookMovesFromField(mixed, Sq("d4")), 7 + 1 + 1);

    struct Case {
        const char* fen;
        const char* to;
        bool crossed;
    };
    const Case cases[] = {
        // Black rooks on one file from both sides: a blocker on d4 shuts both.
        {"3r4/8/8/8/8/8/8/3r4 w - -", "d4", false},
        // One file and one rank: true.
        {"3r4/8/8/8/r7/8/8/8 w - -", "d4", true},
        // Only one line: false.
        {"3r4/8/8/8/8/8/8/8 w - -", "d4", false},
        // A bishop's diagonal and a rook's file: true.
        {"3r4/8/8/8/8/8/8/6b1 w - -", "d4", true},
        // Two bishops on one diagonal from both sides: false.
        {"7b/8/8/8/8/8/8/b7 w - -", "d4", false},
        // Three lines: true.
        {"3r4/8/8/8/r7/8/8/6b1 w - -", "d4", true},
        // A black figure on the target: false.
        {"3r4/8/8/8/r2n4/8/8/8 w - -", "d4", false},
        // A knight does not sweep a line.
        {"3n4/8/8/8/n7/8/8/8 w - -", "d4", false},
    };
    for (const Case& c : cases) {
        TChessboard b = BoardFromPlacement(std::string(c.fen).substr(0, std::string(c.fen).find(' ')));
        EXPECT_EQ(c.crossed, IsFieldCrossedByBlackLines(b, (u32)Sq(c.to) << 8)) << c.fen;
    }
}

} // namespace
