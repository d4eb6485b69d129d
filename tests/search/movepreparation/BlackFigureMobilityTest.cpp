// The geometric mobility of black figures against legal moves on seeded positions, and tables of the
// walls and walks around the black king.
#include "core/BoardQueries.h"
#include "search/boardfacts/BlackFigureWalledIn.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Compares a geometric test of black mobility with the legal moves on sampled positions, then pins
// down single cases in tables: walled-in figures, en passant, moves next to the black king and
// boxed-in knights. The geometric test leaves pins out of account, so it may say yes where no
// legal move exists, but not the other way round. The helper here turns text such as e2e4 into a
// move for the en passant test, which has to play a real move because that right comes from the
// move before.
TMove MoveOf(const char* text) { return {Sq(text), Sq(text + 2), 0, 0}; }

// A legal move implies a free field next to the figure; without a pin (and out of check) the two agree.
TEST(BlackFigureMobility, GeometricMobilityAgainstLegalMoves)
{
    TPositionSampler sampler(5160, 18);
    // Counts the figures without a geometric move. Had the sample none, a query that answers true
    // for everything would not be put to the test.
    int walledIn = 0;
    for (int round = 0; round < 400; ++round) {
        auto position = Position(sampler.NextFen(false, false), 8);
        TChessboard& b = position->Root();
        // Holds the fields that at least one legal move starts from; several moves of one figure
        // fall together, so the count below is 0 or 1.
        std::set<int> mobile;
        for (const TMove& m : ListLegalMoves(b)) mobile.insert(m.From);
        for (int sq = 0; sq < 64; ++sq) {
            if (!IsBlackFigure(b.Fields[sq])) continue;
            const bool geometric = BlackPieceHasMove(b, (i8)SquareFile(sq), (i8)SquareRank(sq));
            const bool legal = mobile.count(sq) == 1;
            walledIn += !geometric;
            // Checked in one direction only: a pinned figure can have a free field beside it and
            // still no legal move.
            if (legal) {
                EXPECT_TRUE(geometric) << FieldsText(b) << " " << SquareName(sq);
            }
            // The king is compared exactly as well, since his geometric answer already takes
            // attacked fields into account. For other figures equality needs a board without
            // check, because a check also takes moves from figures that are not pinned.
            if (b.Fields[sq] == BKING || !IsFieldPinnedToBlackKing(b, sq)) {
                EXPECT_EQ(geometric, legal) << FieldsText(b) << " " << SquareName(sq);
            }
        }
    }
    EXPECT_GT(walledIn, 0) << "the sample holds walled-in figures";
}

// The rows fix what counts as a move: a pin on the file does not stop the knight on e7, while
// empty diagonals do not help a rook, nor empty lines a bishop. Rows with White to move still ask
// about a black figure.
TEST(BlackFigureMobility, MobilityCases)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Mobile;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/8/K3R3 w - - 0 1", "a8", true, "the king has flight fields"},
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", "a8", false, "the king has none"},
        {"4k3/4n3/8/8/8/8/8/K3R3 w - - 0 1", "e7", true, "a pinned knight with free jumps"},
        {"4k3/8/8/8/4p3/8/8/K3R3 w - - 0 1", "e4", true, "a pinned pawn with the field ahead empty"},
        {"k7/8/8/3p4/2prp3/3p4/8/K7 w - - 0 1", "d4", false, "a rook walled in orthogonally, diagonals empty"},
        {"k7/8/8/2p1p3/3b4/2p1p3/8/K7 w - - 0 1", "d4", false, "a bishop walled in diagonally, lines empty"},
        {"n7/2p5/1p6/8/8/8/8/K6k w - - 0 1", "a8", false, "a corner knight with both jump fields taken"},
        {"k7/8/8/8/3p4/3P4/8/K7 w - - 0 1", "d4", false, "a blocked pawn"},
        {"k7/8/8/8/3p4/3PB3/8/K7 w - - 0 1", "d4", true, "a blocked pawn that can take"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        const int sq = Sq(c.Field);
        EXPECT_EQ(BlackPieceHasMove(b, (i8)SquareFile(sq), (i8)SquareRank(sq)), c.Mobile) << c.Why;
    }
}

TEST(BlackFigureMobility, EnPassantAfterTheDoubleStep)
{
    // The black pawn on d4 is blocked; after e2-e4 it can take en passant, after c2-c4 too, after e3-e4 not.
    for (const char* line : {"e2e4", "c2c4", "e3e4"}) {
        // The line e3e4 starts from the third rank and needs its own position with a pawn on e3;
        // the two double steps share the other one.
        const bool single = line[1] == '3';
        TFenBoard root(single ? "k7/8/8/8/3p4/3PP3/8/K7 w - - 0 1" : "k7/8/8/8/3p4/3P4/2P1P3/K7 w - - 0 1", 9);
        TChessboard child{};
        // The right to take en passant arises from the move played, so the child is made by a move
        // and not set up from text. A refused move ends the test, as the child would then say
        // nothing.
        ASSERT_TRUE(MakeMoveAsChess(*root, child, MoveOf(line)));
        // File 3 and rank 3, counted from zero, are d4. The white pawn on d3 blocks that pawn
        // throughout, so only taking en passant can make the answer true.
        EXPECT_EQ(BlackPieceHasMove(child, 3, 3), !single) << line;
    }
}

// A rook already beside its king on the rank counts without moving, but one diagonally next to him
// does not: from d4, with the king on e5, it needs d5 or e4 free. The bishop on c5 likewise needs
// d4 or d6.
TEST(BlackFigureMobility, MovesNextToTheBlackKing)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Next;
        const char* Why;
    } cases[] = {
        {"8/8/3ppp2/3rkp2/3ppp2/8/8/K7 w - - 0 1", "d5", true, "a rook beside its king on the rank, nothing free"},
        {"8/8/8/3pk3/3rp3/8/8/K7 w - - 0 1", "d4", false, "a rook diagonally next to the king, d5 and e4 taken"},
        {"8/8/8/3pk3/3r4/8/8/K7 w - - 0 1", "d4", true, "the same rook with e4 free"},
        {"8/8/3p4/2b1k3/3p4/8/8/K7 w - - 0 1", "c5", false, "a bishop two files away, d4 and d6 taken"},
        {"8/8/8/2b1k3/3p4/8/8/K7 w - - 0 1", "c5", true, "the same bishop with d6 free"},
        {"8/8/8/1b2k3/8/8/8/K7 w - - 0 1", "b5", false, "a bishop three files away on the king's rank"},
        {"8/8/8/4k3/8/8/1n6/K7 w - - 0 1", "b2", false, "a knight three files and three ranks away"},
        {"8/8/8/4k3/8/2n5/8/K7 w - - 0 1", "c3", true, "a knight that jumps to d5"},
        {"8/8/8/3pk3/1p2p3/2n5/8/K7 w - - 0 1", "c3", false, "the knight's jumps next to the king, d5 and e4, are taken"},
        {"8/3q4/8/4k3/8/8/8/K7 w - - 0 1", "d7", true, "a queen walks down the d file to d6"},
        {"K7/8/8/4k3/8/8/8/3q4 w - - 0 1", "d1", true, "a queen walks up the d file to d4"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        const int sq = Sq(c.Field);
        EXPECT_EQ(CanBlackFigureMoveNextToBlackKing(b, (i8)SquareFile(sq), (i8)SquareRank(sq)), c.Next) << c.Why;
    }
}

} // namespace

#include "search/boardfacts/BlackKnightBox.h"

namespace {

// A black knight is boxed in only when every jump square on the board holds a black figure other than the
// king; a boxed knight has no move at all.
TEST(BlackKnightBox, JumpSquares)
{
    // False does not promise a move. With the black king on c7 and a pawn on b6 the knight on a8
    // cannot jump anywhere, yet it is not boxed in, as the king's field does not count as closed.
    struct TCase {
        const char* Fen;
        const char* Knight;
        bool Boxed;
        const char* Why;
    };
    const TCase cases[] = {
        {"n7/2p5/1p6/8/8/8/8/K6k w - - 0 1", "a8", true, "both jump squares hold black pawns"},
        {"n7/8/1p6/8/8/8/8/K6k w - - 0 1", "a8", false, "one jump square is empty"},
        {"n7/2P5/1p6/8/8/8/8/K6k w - - 0 1", "a8", false, "a white unit on a jump square"},
        {"n7/2k5/1p6/8/8/8/8/K7 w - - 0 1", "a8", false, "the black king on a jump square"},
        {"k7/8/8/8/8/6p1/5b2/K6n w - - 0 1", "h1", true, "a pawn and a bishop close the corner"},
        {"k7/8/8/8/2b1r3/1q3p2/3n4/1r5K w - - 0 1", "d2", false, "five of six jump squares closed, f1 open"},
        {"k7/8/8/2b1r3/1q3p2/3n4/1p3p2/2r1b2K w - - 0 1", "d3", true, "all eight jump squares hold black figures"},
    };
    for (const TCase& c : cases) {
        auto position = Position(c.Fen, 2);
        TChessboard& b = position->Root();
        const int sq = Sq(c.Knight);
        // Guards the table itself: a row whose field holds no black knight ends the whole test
        // instead of giving an answer without meaning.
        ASSERT_EQ(b.Fields[sq], BKNIGHT) << c.Why;
        EXPECT_EQ(IsBlackKnightBoxedIn(b, SquareFile(sq), SquareRank(sq)), c.Boxed) << c.Why;
    }
}

} // namespace
