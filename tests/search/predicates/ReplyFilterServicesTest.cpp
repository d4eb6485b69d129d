// The board tests the reply filter asks of a reply: the threat against a first-rank square, White's
// quiet safe check after a black pass, what White may win, the lines a reply opens, the running
// third-rank pawn and the triggers of the kept-reply probes.
#include <set>
#include <vector>

#include "problems/ProblemContext.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/pawnraces/FieldPairSelection.h"
#include "search/boardfacts/ReplyFilterNode.h"
#include "search/boardmeasures/ReplyFilterProbeTriggers.h"
#include "search/pawnraces/ReplyFilterServices.h"
#include "search/shortsearches/WhiteOtherFigureMoves.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

TMove MoveOf(const char* text) { return TMove{Sq(text), Sq(text + 2), 0, 0}; }

// The board after the move (Black's) in the root's child slot.
TChessboard& Play(TChessboard& root, const char* move)
{
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    EXPECT_TRUE(MakeMoveAsChess(root, child, MoveOf(move))) << move;
    return child;
}

TEST(ClassifyBlackThreatAgainstField, Table)
{
    struct TCase {
        const char* Fen;
        const char* File;
        u8 Mode;
        u8 Expected;
        const char* Why;
    };
    const TCase cases[] = {
        {"4k3/8/8/8/8/8/1p6/R1N1K2Q w - - 0 1", "b", 1, BlackThreatAnswered, "the queen's checks answer the push and both captures"},
        {"4k3/p7/8/8/8/8/1p6/R1N3K1 w - - 0 1", "b", 1, BlackThreatUnstoppable, "no check and no pin: Ra1-b1 only blocks, which does not count"},
        {"4k3/p7/8/8/8/8/1p6/R1N3K1 w - - 0 1", "b", 0, BlackThreatNone, "mode 0 does not look at the pawn"},
        {"7K/R7/8/8/8/8/1p2k3/8 w - - 0 1", "b", 1, BlackThreatNone, "Ra7-a2 pins the pawn on the second rank (the checks come after the pin)"},
        {"7K/8/8/R7/4p3/2n5/1p2k3/8 w - - 0 1", "b", 1, BlackThreatUnclear, "the only answer is the pin from a2, where the knight takes the lone rook"},
        {"7K/8/8/R7/4p3/8/1p2k3/8 w - - 0 1", "b", 1, BlackThreatNone, "the same pin without the knight holds"},
        {"4k3/8/8/8/8/8/8/R1N1K2Q w - - 0 1", "b", 1, BlackThreatNone, "no pawn above the square"},
        {"k4r2/8/8/2b5/8/7p/7P/5N1K w - - 0 1", "f", 0, BlackThreatUnclear, "the knight falls and White cannot move anything else"},
        {"k4r2/8/8/2b5/8/7p/P6P/5N1K w - - 0 1", "f", 0, BlackThreatNone, "the a-pawn still moves"},
        {"k4r2/8/8/8/8/7p/7P/5N1K w - - 0 1", "f", 0, BlackThreatNone, "without the bishop the king steps to g1"},
        {"k7/8/8/2b5/8/7p/7P/5N1K w - - 0 1", "f", 0, BlackThreatNone, "nothing black reaches the knight"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        const TChessboard before = *b;
        EXPECT_EQ(ClassifyBlackThreatAgainstField(*b, c.File[0] - 'a', c.Mode), c.Expected) << c.Fen << ": " << c.Why;
        EXPECT_EQ(0, memcmp(&before, &*b, sizeof before)) << c.Fen;
    }
}

// A pawn that may not leave its pin line has no promotion to judge.
TEST(ClassifyBlackThreatAgainstField, PinnedPawnHasNoOption)
{
    TFenBoard pinned("8/8/8/8/1k6/8/1p6/NRN3K1 w - - 0 1");
    EXPECT_EQ(ClassifyBlackThreatAgainstField(*pinned, 1, 1), BlackThreatNone) << "the rook on b1 holds the pawn on the b-file";
    TFenBoard free("8/8/8/8/k7/8/1p6/N1N3K1 w - - 0 1");
    EXPECT_EQ(ClassifyBlackThreatAgainstField(*free, 1, 1), BlackThreatUnstoppable) << "without the rook nothing meets the push";
}

// The pawn's pin test is the one that reads the black king's edge mode off the board: a pawn on an edge
// line it shares with the king on that edge is held by the rook behind it, and goes free once the board's
// edge bits say the king stands off the edge.
TEST(ClassifyBlackThreatAgainstField, EdgePawnPinFollowsTheKingsEdgeMode)
{
    TFenBoard b("8/8/8/k7/8/8/p7/RN4K1 w - - 0 1");
    ASSERT_EQ(b->PositionFlags & PF_BLACK_KING_EDGE_MASK, 0);
    EXPECT_EQ(ClassifyBlackThreatAgainstField(*b, 0, 1), BlackThreatNone) << "the rook on a1 holds the pawn on the a-file";
    b->PositionFlags = (u16)(b->PositionFlags | 0x08);
    EXPECT_NE(ClassifyBlackThreatAgainstField(*b, 0, 1), BlackThreatNone) << "with the edge bits set the capture on b1 is an option";
}

// The check test of the field-pair selection agrees with the check the made move shows, for every legal
// White move but castling (whose rook test looks only at the rook's file) of random positions.
TEST(DoesWhiteMoveGiveCheckByLines, AgreesWithPlay)
{
    std::mt19937 random(90210);
    const char* materials[] = {"QR", "RBp", "BNpp", "QNp", "RRP", "BBPP"};
    int checks = 0, quiet = 0;
    for (const char* men : materials)
        for (int i = 0; i < 200; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 3));
            TChessboard& b = position.Root();
            if (!b.IsWhiteToMove()) continue;
            for (const TMove& m : ListLegalMoves(b)) {
                if (b.Fields[m.From] == WKING && AbsInt(SquareFile(m.To) - SquareFile(m.From)) == 2) continue;
                TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
                ASSERT_TRUE(MakeMoveAsChess(b, child, m));
                const bool check = child.BlackKingChecker >= 0;
                EXPECT_EQ(DoesWhiteMoveGiveCheckByLines(b, m), check) << FieldsText(b) << " " << SquareName(m.From) << SquareName(m.To);
                ++(check ? checks : quiet);
            }
        }
    EXPECT_GT(checks, 200);
    EXPECT_GT(quiet, 2000);
}

TEST(DoesWhiteMoveGiveCheckByLines, Cases)
{
    const struct { const char* Fen; const char* Move; bool Check; const char* Why; } kCases[] = {
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1f3", false, "a knight jump that reaches nothing"},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", "d1c3", false, "nor from c3"},
        {"4k3/8/8/8/8/8/8/R2NK3 w - - 0 1", "d1f2", false, "the knight leaves no line to the king"},
        {"8/8/8/8/8/4K3/8/R2N3k w - - 0 1", "d1b2", true, "the knight uncovers the rook's first rank onto h1"},
        {"8/8/8/8/8/4K3/8/R2N3k w - - 0 1", "d1f2", true, "the knight checks from f2 itself"},
        {"4k3/8/8/8/4B3/8/8/4RK2 w - - 0 1", "e4d5", true, "the bishop steps off the rook's file"},
        {"4k3/8/8/8/4B3/8/8/4RK2 w - - 0 1", "e4c6", true, "the bishop checks from c6 itself"},
        {"4k3/8/8/8/4B3/8/8/4RK2 w - - 0 1", "e1e2", false, "the rook moves up behind its own bishop"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false, "short castling: the rook on f1, the king on e8"},
        {"5k2/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true, "the castled rook on f1 checks up the f-file"},
        {"8/8/8/8/8/8/8/R3K2k w Q - 0 1", "e1c1", true, "long castling: the rook on d1 checks along the first rank"},
        {"8/8/8/8/8/8/8/R3K2k w Q - 0 1", "e1f1", false, "a plain king step"},
        {"k7/8/8/3pP3/8/8/6B1/4K3 w - d6 0 1", "e5d6", true, "en passant opens the long diagonal through d5"},
        {"8/8/8/1k1pP2R/8/8/8/4K3 w - d6 0 1", "e5d6", true, "en passant clears the fifth rank of both pawns"},
        {"8/8/8/3pP3/8/8/8/k3K3 w - d6 0 1", "e5d6", false, "en passant that uncovers nothing"},
        {"2k5/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", true, "the promoted queen checks along the rank"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        TMove m = MoveOf(c.Move);
        if (std::string(c.Move) == "e7e8") m.Promotion = FT_QUEEN;
        EXPECT_EQ(DoesWhiteMoveGiveCheckByLines(*b, m), c.Check) << c.Fen << " " << c.Move << ": " << c.Why;
    }
}

// The pin test: the pinning figure's own line, a line uncovered by a moving unit, an edge square, and
// a pin whose line runs through the second square.
TEST(DoesWhiteMovePinBlackFigure, Cases)
{
    const struct { const char* Fen; const char* Move; const char* A; const char* B; bool Pin; const char* Why; } kCases[] = {
        {"7K/R7/8/8/8/8/1p2k3/8 w - - 0 1", "a7a2", "b2", "b1", true, "the rook pins the pawn on the second rank"},
        {"7K/R7/8/8/8/8/1p2k3/8 w - - 0 1", "a7a2", "b2", "a1", true, "b off the pin line"},
        {"7K/8/8/8/8/8/1p2k3/R7 w - - 0 1", "a1a2", "b2", "c1", true, "the same pin from the first rank"},
        {"7K/R7/8/8/8/8/1p1Pk3/8 w - - 0 1", "a7a2", "b2", "b1", false, "a white pawn between pawn and king: no pin"},
        {"7K/8/4k3/8/8/1p6/8/8 w - - 0 1", "h8g8", "b3", "b2", false, "nothing pins"},
        {"8/8/8/8/k7/p7/8/3K2R1 w - - 0 1", "g1a1", "a3", "b2", true, "an edge pawn pinned along its own file, toward a king on it"},
        {"8/8/8/8/k7/p7/8/3K2R1 w - - 0 1", "g1a1", "a3", "a2", false, "the pin line runs through a2"},
        {"4k3/8/8/8/4n3/8/4R3/4K2B w - - 0 1", "e2a2", "e4", "c3", false, "the rook leaves the file it pinned along"},
        {"4k3/8/8/8/4n3/8/4B3/4R1K1 w - - 0 1", "e2b5", "e4", "c3", true, "the bishop uncovers the rook's pin on the e-file (and checks)"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        const TChessboard before = *b;
        EXPECT_EQ(DoesWhiteMovePinBlackFigure(*b, MoveOf(c.Move), Sq(c.A), Sq(c.B)), c.Pin) << c.Fen << " " << c.Move << ": " << c.Why;
        EXPECT_EQ(0, memcmp(&before, &*b, sizeof before)) << c.Fen;
    }
}

// The white king between a target and its own slider steps off the line to squares Black leaves it, in the
// king's step order round it from the lower left.
TEST(ListWhiteKingStepsOffLine, StepsOffTheSlidersLine)
{
    TFenBoard b("4k3/8/8/8/8/8/4K3/4R2r w - - 0 1");
    TMove steps[8];
    const u8 n = ListWhiteKingStepsOffLine(*b, 4, 7, steps);
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i) got.push_back(SquareName(steps[i].To));
    EXPECT_EQ(got, (std::vector<std::string>{"d1", "d2", "d3", "f3", "f2"})) << "not along the file, not onto f1 where the black rook reaches";
    EXPECT_EQ(ListWhiteKingStepsOffLine(*b, 0, 5, steps), 0) << "nothing white behind the king on the a6 diagonal";
    TFenBoard noSlider("4k3/8/8/8/8/8/4K3/4N3 w - - 0 1");
    EXPECT_EQ(ListWhiteKingStepsOffLine(*noSlider, 4, 7, steps), 0) << "a knight behind the king opens nothing";
}

// A pin of a figure next to the black king is refuted when the king steps aside next to the second
// square and White then has neither a check nor a pin there: Be8-a4 pins b3 against the king on c2, but
// after Kb1 the bishop, shut out by the pawn, neither checks nor pins. Only with 14 plies and more, and
// only for a figure next to the king.
TEST(IsPinningWhiteMoveRefuted, KingStepLeavesWhiteWithoutAnswer)
{
    const TMove pin = MoveOf("e8a4");
    TFenBoard deep("4B2K/8/8/8/8/1p6/2k5/8 w - - 0 1", 15);
    ASSERT_TRUE(DoesWhiteMovePinBlackFigure(*deep, pin, Sq("b3"), Sq("b2")));
    const TChessboard before = *deep;
    EXPECT_TRUE(IsPinningWhiteMoveRefuted(*deep, pin, Sq("b3"), Sq("b2")));
    EXPECT_EQ(0, memcmp(&before, &*deep, sizeof before));
    TFenBoard shallow("4B2K/8/8/8/8/1p6/2k5/8 w - - 0 1", 13);
    EXPECT_FALSE(IsPinningWhiteMoveRefuted(*shallow, pin, Sq("b3"), Sq("b2"))) << "fewer than 14 plies";
    TFenBoard far("4B2K/8/8/8/8/1p6/8/3k4 w - - 0 1", 15);
    EXPECT_FALSE(IsPinningWhiteMoveRefuted(*far, pin, Sq("b3"), Sq("b2"))) << "b3 is not next to the king";
    // In a solve (the repetition test live) the same; a stopped walk refutes nothing.
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("4B2K/8/8/8/8/1p6/2k5/8 w - - 0 1", 8, error)) << error;
    EXPECT_TRUE(IsPinningWhiteMoveRefuted(p.Root(), pin, Sq("b3"), Sq("b2")));
    p.Problem.SolveState.StopAllThreads();
    EXPECT_FALSE(IsPinningWhiteMoveRefuted(p.Root(), pin, Sq("b3"), Sq("b2"))) << "a stop";
}

// The selection keeps each move once, marks checks 2 and pins 0, and sorts pins first.
TEST(SelectWhiteMovesForFieldPair, MarksAndOrder)
{
    TFenBoard b("7K/R7/8/8/8/8/1p2k3/8 w - - 0 1");
    TMove list[MaxMovesPerPosition];
    const u8 n = SelectWhiteMovesForFieldPair(*b, 1, 1, 1, 0, list);
    ASSERT_GE(n, 2);
    EXPECT_EQ(SquareName(list[0].From) + SquareName(list[0].To), "a7a2");
    EXPECT_EQ(list[0].SortKey, FIELD_PAIR_PIN);
    for (int i = 1; i < n; ++i) {
        EXPECT_EQ(list[i].SortKey, FIELD_PAIR_CHECK) << SquareName(list[i].From) << SquareName(list[i].To);
        EXPECT_TRUE(DoesWhiteMoveGiveCheckByLines(*b, list[i]));
    }
    TFenBoard inCheck("7K/8/8/8/8/8/1p2k3/7r w - - 0 1");
    EXPECT_EQ(SelectWhiteMovesForFieldPair(*inCheck, 1, 1, 1, 0, list), 0) << "in check only king steps off a line count";
}

// Both the moves of the other figures and those of one figure against plain play.
TEST(WhiteOtherFigureMoves, AgreesWithPlainPlay)
{
    std::mt19937 random(5381);
    const char* materials[] = {"N", "RB", "Qp", "Bpp", "Rpp"};
    int none = 0, some = 0;
    for (const char* men : materials)
        for (int i = 0; i < 150; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 3));
            TChessboard& b = position.Root();
            if (!b.IsWhiteToMove()) continue;
            const std::vector<TMove> legal = ListLegalMoves(b);
            for (int sq = 0; sq < 64; ++sq) {
                if (!IsWhiteFigure(b.Fields[sq])) continue;
                const bool plain = std::any_of(legal.begin(), legal.end(), [&](const TMove& m) { return m.From != sq; });
                const bool answer = HasWhiteLegalMoveWithOtherFigure(b, SquareFile(sq), SquareRank(sq));
                EXPECT_EQ(answer, plain) << FieldsText(b) << " without " << SquareName(sq);
                const bool own = std::any_of(legal.begin(), legal.end(), [&](const TMove& m) { return m.From == sq; });
                EXPECT_EQ(CanWhiteFigureMove(b, sq, 0), own) << FieldsText(b) << " moves of " << SquareName(sq);
                ++(answer ? some : none);
            }
        }
    EXPECT_GT(some, 100);
    EXPECT_GT(none, 10);
}

TEST(SearchWhiteMovesWithBlackPassingLegal, SquaresGuardedByTheKingCount)
{
    // Rh1-h8+ lands beside nothing; Rd1-d7+ lands where only the black king guards.
    TFenBoard free("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    EXPECT_TRUE(SearchWhiteMovesWithBlackPassingLegal(*free));
    TFenBoard guarded("8/4k3/8/8/8/8/8/3RK3 w - - 0 1");
    EXPECT_FALSE(SearchWhiteMovesWithBlackPassingLegal(*guarded)) << "Rd7+ and Re1-? : every check lands on a guarded square";
    EXPECT_FALSE(SearchWhiteMovesWithBlackPassing(*guarded)) << "the first method rejects the unguarded square beside the king too";
    // Black to move and not in check passes first.
    TFenBoard pass("4k3/8/8/8/8/8/8/4K2R b - - 0 1", 10);
    EXPECT_TRUE(SearchWhiteMovesWithBlackPassingLegal(*pass));
    TFenBoard checked("4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", 10);
    EXPECT_FALSE(SearchWhiteMovesWithBlackPassingLegal(*checked)) << "Black in check cannot pass";
    EXPECT_EQ(ProbeWhiteMovesWithShortSearch(*free), HasWhiteSafeCheck(*free) != 0);
}

TEST(RateWinnableBlackFiguresOnFieldList, Table)
{
    struct TCase {
        const char* Fen;
        std::vector<const char*> Squares;
        std::vector<u8> Flags;
        u8 ExtraHeavy;
        int Expected;
        const char* Why;
    };
    const TCase cases[] = {
        {"4k3/8/4p3/3r4/8/8/8/4K3 w - - 0 1", {"d5"}, {0}, 0, -3, "a protected rook and nothing to win"},
        {"4k3/8/8/3r4/8/8/8/4K3 w - - 0 1", {"d5"}, {0}, 0, 3, "an unprotected rook"},
        {"4k3/8/8/3n4/8/8/8/4K3 w - - 0 1", {"d5"}, {0}, 0, 3, "a knight counts as a rook without heavy figures"},
        {"4k3/8/8/3n4/8/8/8/4K3 w - - 0 1", {"d5"}, {0}, 1, 2, "unless extra heavy material is announced"},
        {"4k3/8/4p3/3r4/8/6n1/8/4K3 w - - 0 1", {"d5", "g3"}, {0, 0}, 0, -1, "a loose knight (2 beside a rook) against a kept rook (3)"},
        {"4k3/8/4p3/3q4/8/6n1/8/4K3 w - - 0 1", {"d5", "g3"}, {0, 0}, 0, -2, "the kept queen outweighs the loose knight"},
        {"4k3/8/8/3b4/2P5/8/8/4K3 w - - 0 1", {"d5"}, {1}, 0, 3, "flagged: a free white pawn takes the bishop"},
        {"4k3/8/8/3b4/8/8/8/4K3 w - - 0 1", {"d5"}, {1}, 0, 0, "flagged: nothing takes it"},
        {"4k3/8/8/3q4/8/4N3/8/4K3 w - - 0 1", {"d5"}, {1}, 0, 5, "flagged: a knight hits the queen"},
        {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", {"e2"}, {0}, 0, 3, "White in check takes the unguarded checker"},
        {"4k3/8/8/8/8/3b4/4r3/4K3 w - - 0 1", {"e2"}, {0}, 0, 0, "the bishop guards it: nothing, and in check nothing counts as kept"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", {"d5"}, {0}, 0, 0, "empty squares are skipped"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        std::vector<u8> squares;
        for (const char* s : c.Squares) squares.push_back(Sq(s));
        EXPECT_EQ(RateWinnableBlackFiguresOnFieldList(*b, (u8)squares.size(), squares.data(), c.Flags.data(), c.ExtraHeavy), c.Expected)
            << c.Fen << ": " << c.Why;
    }
}

TEST(CountWhiteLinesOpenedByLastMove, VacatedSquareAndEnPassant)
{
    u8 targets[16], sliders[16];
    TFenBoard queen("4k3/q7/8/8/n7/8/8/R3K3 b - - 0 1", 10);
    const u8 n = CountWhiteLinesOpenedByLastMove(Play(*queen, "a4c5"), targets, sliders);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(targets[0], Sq("a7"));
    EXPECT_EQ(sliders[0], Sq("a1"));
    TFenBoard pawn("4k3/p7/8/8/n7/8/8/R3K3 b - - 0 1", 10);
    EXPECT_EQ(CountWhiteLinesOpenedByLastMove(Play(*pawn, "a4c5"), targets, sliders), 0) << "a pawn behind the line is no prize";
    TFenBoard guarded("4k3/1p6/b7/8/n7/8/8/R3K3 b - - 0 1", 10);
    EXPECT_EQ(CountWhiteLinesOpenedByLastMove(Play(*guarded, "a4c5"), targets, sliders), 0) << "a guarded bishop is not won by a rook";
    // e4xd3 en passant opens the fourth rank through e4 and d4.
    TFenBoard passant("4k3/8/8/8/b2Pp2R/8/8/4K3 b - d3 0 1", 10);
    ASSERT_EQ(CountWhiteLinesOpenedByLastMove(Play(*passant, "e4d3"), targets, sliders), 2);
    EXPECT_EQ(targets[0], Sq("a4"));
    EXPECT_EQ(targets[1], Sq("a4"));
    EXPECT_EQ(sliders[1], Sq("h4"));
}

TEST(FindRunningBlackPawn, ThirdRankPawns)
{
    struct TCase {
        const char* Fen;
        const char* Runner;
        const char* Why;
    };
    const TCase cases[] = {
        {"8/8/8/4b3/8/pk6/8/1K6 b - - 0 1", "a3", "the black king covers a2 and the bishop a1 beside the white king on b1"},
        {"8/8/8/3b4/8/6kp/8/6K1 b - - 0 1", "h3", "the black king covers h2 and the bishop h1 beside the white king on g1"},
        {"8/8/8/4b3/8/pk6/7R/1K6 b - - 0 1", nullptr, "the rook reaches a2"},
        {"8/8/8/8/8/2p5/3k4/1K6 b - - 0 1", "c3",
         "the white king beside an inner-file pawn: the black king covers c2 and c1, no other white figure reaches them"},
        {"8/8/8/8/8/2p3p1/1N3k2/7K b - - 0 1", "g3",
         "c3xb2 takes White's last figure, but White can no longer mate after it: only a made step counts, and the "
         "knight stops c3-c2; g3 runs beside the white king on h1, the black king covering g2 and g1"},
        {"8/8/8/8/8/2p5/8/1K5k b - - 0 1", nullptr, "c2 is not covered, and the white king takes a step there"},
        {"8/8/8/8/8/7k/2p5/K7 b - - 0 1", "c2", "a second-rank pawn comes first"},
        {"8/8/8/8/8/8/8/k1K5 b - - 0 1", nullptr, "no pawn"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 16);
        const TChessboard before = *b;
        EXPECT_EQ(FindRunningBlackPawn(*b), c.Runner ? Sq(c.Runner) : NoSquare) << c.Fen << ": " << c.Why;
        EXPECT_EQ(0, memcmp(&before, &*b, sizeof before)) << c.Fen;
    }
}

TEST(ReplyFilterProbeTriggers, CapturesOfTheLastMoves)
{
    TFenBoard officer("4k3/8/8/8/8/8/1r6/1N2K3 b - - 0 1", 10);
    TChessboard& tookKnight = Play(*officer, "b2b1");
    EXPECT_TRUE(CapturedOfficer(&tookKnight));
    EXPECT_FALSE(CapturedPawnBesideFreeKing(&tookKnight));

    // The black king takes a pawn beside itself and keeps free squares around.
    TFenBoard pawn("8/8/8/8/3k4/3P4/8/6K1 b - - 0 1", 10);
    TChessboard& tookPawn = Play(*pawn, "d4d3");
    EXPECT_FALSE(CapturedOfficer(&tookPawn));
    EXPECT_TRUE(CapturedPawnBesideFreeKing(&tookPawn));
    EXPECT_TRUE(BlackMoveStirs(&tookPawn, true));
    EXPECT_FALSE(BlackMoveStirs(&tookPawn, false));
    // Far from the king the pawn capture does not count.
    TFenBoard far("k7/8/8/5r2/8/5P2/8/6K1 b - - 0 1", 10);
    EXPECT_FALSE(CapturedPawnBesideFreeKing(&Play(*far, "f5f3")));
    TFenBoard quiet("8/8/8/8/3k4/8/8/6K1 b - - 0 1", 10);
    EXPECT_FALSE(BlackMoveStirs(&Play(*quiet, "d4d3"), true));
}

TEST(ReplyFilterProbeTriggers, AdvancedBlackPawn)
{
    // After a White move Black plays c3-c2; after White's quiet answer the node asks about the pawn. The line
    // holds the three boards before the node (the pawn's board, its parent and their parent).
    TFenBoard b("8/8/8/8/8/2p5/8/1K5k w - - 0 1", 13);
    TChessboard& afterWhite = Play(*b, "b1a1");
    TChessboard& afterPawn = Play(afterWhite, "c3c2");
    TChessboard& node = *afterPawn.PlyStack->ChildSlot(afterPawn.PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(afterPawn, node, MoveOf("a1a2")));
    EXPECT_TRUE(IsAdvancedBlackPawnDangerous(node, true)) << "the pawn on c2 runs";
    // The same advance as the first move of the line: the board before the pawn's parent is missing.
    TFenBoard first("8/8/8/8/8/2p5/8/K6k b - - 0 1", 12);
    TChessboard& firstPawn = Play(*first, "c3c2");
    TChessboard& early = *firstPawn.PlyStack->ChildSlot(firstPawn.PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(firstPawn, early, MoveOf("a1a2")));
    EXPECT_TRUE(IsAdvancedBlackPawnDangerous(early, false)) << "the pawn's board and its parent are enough";
    EXPECT_FALSE(IsAdvancedBlackPawnDangerous(early, true)) << "the board before the pawn's parent is asked for";
    // With the white king beside it, the pawn is taken: it no longer stands there.
    TFenBoard beside("8/8/8/8/8/2p5/8/1K5k b - - 0 1", 12);
    TChessboard& stepped = Play(*beside, "c3c2");
    TChessboard& taken = *stepped.PlyStack->ChildSlot(stepped.PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(stepped, taken, MoveOf("b1c2")));
    EXPECT_FALSE(IsAdvancedBlackPawnDangerous(taken, false));
    // A king move of Black's is no pawn advance.
    TFenBoard king("8/8/8/8/8/2p5/8/K6k b - - 0 1", 12);
    TChessboard& kingMoved = Play(*king, "h1g2");
    TChessboard& node3 = *kingMoved.PlyStack->ChildSlot(kingMoved.PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(kingMoved, node3, MoveOf("a1a2")));
    EXPECT_FALSE(IsAdvancedBlackPawnDangerous(node3, false));
}

} // namespace
