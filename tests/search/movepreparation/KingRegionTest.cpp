// The black king's region and its width, steps away from the edge, the white king's walk to the black
// king, figures aiming at the black king's neighbourhood and the removal of king moves near a field.
#include <cstring>

#include "search/kingwalks/KingRegion.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// The region is every field the king could walk to while White stands still. The last row adds up
// to 48: seven fields from a2 to a8, b1 itself, and the 42 fields of files c to h on ranks 2 to 8
// less g2 and h2, which the white king covers.
TEST(KingRegion, RegionAndWidth)
{
    struct TCase {
        const char* Fen;
        u8 Width;
        int Size;
        bool OwnSquare;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/2K5/1R6 b - - 0 1", 1, 7, true, "the a-file down to a2"},
        {"k7/8/8/8/8/7R/8/2R4K b - - 0 1", 2, 10, true, "two files, five ranks"},
        {"7k/8/8/8/8/K7/8/5R1R b - - 0 1", 1, 7, false, "in check: its own square stays out, the g-file above g1 is left"},
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 0, 0, false, "mate: an empty region"},
        // The rook on b1 is unprotected: the king walks through its square and on over the c-file.
        {"k7/8/8/8/8/8/8/1R5K b - - 0 1", 8, 48, true, "an unprotected white figure is part of the region"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        // Room for the whole board, so no region can overflow the list.
        TFieldList<64> list;
        // The return value is the king's square even when the region is empty or leaves that
        // square out.
        EXPECT_EQ(CollectBlackKingReachableFields(b, list), b.BlackKingSquare()) << c.Why;
        EXPECT_EQ(list.Count, c.Size) << c.Why;
        // The king's own square belongs to the region unless White attacks it, as in the two rows
        // with the king in check.
        EXPECT_EQ(list.Contains(b.BlackKingSquare()), c.OwnSquare) << c.Why;
        EXPECT_EQ(GetBlackKingRegionWidth(b), c.Width) << c.Why;
    }
}

// The width is asked as if a white figure stood elsewhere. Before any change the region is a4 to
// b8, two files wide. With the rook on b1 only a4 to a8 is left, width 1; with it on d1 the c-file
// joins, width 3.
TEST(KingRegion, WidthAfterDisplacementLeavesTheBoard)
{
    struct TCase {
        const char* From;
        const char* To;
        u8 Width;
        const char* Why;
    } cases[] = {
        {"c1", "b1", 1, "the rook shuts the b-file"},
        {"h3", "h4", 2, "one rank less, still two files"},
        {"c1", "d1", 3, "the rook gives the c-file free"},
        {"h1", "h2", 2, "a king step changes nothing"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard("k7/8/8/8/8/7R/8/2R4K b - - 0 1");
        const TChessboard before = b;
        EXPECT_EQ(GetBlackKingRegionWidthAfterDisplacement(b, Sq(c.From), Sq(c.To)), c.Width) << c.Why;
        // Compares the whole object byte by byte, so any member left changed by the trial
        // displacement fails, not just the figures.
        EXPECT_EQ(0, std::memcmp(&before, &b, sizeof b)) << c.Why;
    }
}

// A step counts only if it leads farther from the edge and onto a field White does not cover. In
// row 1 the rook holds the seventh rank, so a7 and b7 drop out and b8 gains nothing.
TEST(KingRegion, StepAwayFromTheEdge)
{
    struct TCase {
        const char* Fen;
        bool Step;
        const char* Why;
    } cases[] = {
        {"k7/7R/8/8/8/8/8/K7 b - - 0 1", false, "only b8 is free: on the edge as well"},
        {"k7/8/8/8/8/8/8/K7 b - - 0 1", true, "b7 lies one step in from both edges"},
        {"k7/1R6/8/8/8/8/8/7K b - - 0 1", true, "the king takes an unprotected rook"},
        {"k7/1R6/2K5/8/8/8/8/8 b - - 0 1", false, "the rook is protected"},
        {"8/8/8/3k4/8/8/8/K7 b - - 0 1", false, "in the centre nothing lies farther in"},
    };
    for (const TCase& c : cases) EXPECT_EQ(CanBlackKingStepAwayFromEdge(PlainBoard(c.Fen)), c.Step) << c.Why;
}

// The count includes the last step onto the black king's own field: a1 to a8 is seven. In the row
// with the knight on c4 the way a2, b3, b4, b5, a6, a7, a8 avoids a3, b2, a5 and b6 and is still
// seven.
TEST(KingRegion, WhiteKingPathToBlackKing)
{
    struct TCase {
        const char* Fen;
        u8 Steps;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", 7, "up the board"},
        {"k7/8/8/8/8/8/PP6/KN6 w - - 0 1", NoSquare, "the king is shut in by its own figures"},
        {"k7/8/8/8/2n5/8/8/K7 w - - 0 1", 7, "a detour round the knight's fields costs no step"},
        {"kr6/8/8/8/8/8/1r6/K7 w - - 0 1", NoSquare, "every field beside the king is covered, the rook on b2 protected"},
        {"k7/8/8/8/8/8/1r6/K7 w - - 0 1", 7, "the king goes through the unprotected rook on b2"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 15);
        EXPECT_EQ(GetWhiteKingPathLengthToBlackKing(*b), c.Steps) << c.Why;
        // The first entry receives the first field of the walk, the second its length. Without a
        // path only the first is checked, for NoSquare.
        u8 path[2];
        GetWhiteKingPathToBlackKing(*b, path);
        if (c.Steps == NoSquare) {
            EXPECT_EQ(path[0], NoSquare) << c.Why;
        } else {
            EXPECT_EQ(path[1], c.Steps) << c.Why;
            // The larger of the file and rank differences is the distance in king steps. It must
            // be exactly 1: 0 would mean the king stayed where it was.
            EXPECT_EQ(std::max(std::abs(SquareFile(path[0]) - b->WhiteKingFile), std::abs(SquareRank(path[0]) - b->WhiteKingRank)), 1)
                << "the first step is a king step: " << c.Why;
        }
    }
}

// The black king stands on e5 throughout, so the fields next to it run from d4 to f6. The knight
// on c3 reaches e4 and d5 among them; from b2 it gets no nearer than d3 and c4.
TEST(KingRegion, FiguresAimingAtBlackKingZone)
{
    struct TCase {
        const char* Fen;
        const char* Figure;
        bool Aims;
        const char* Why;
    } cases[] = {
        {"8/8/8/1R2k3/8/8/8/K7 w - - 0 1", "b5", true, "a rook three files away on the king's rank"},
        {"8/8/8/1RP1k3/8/8/8/K7 w - - 0 1", "b5", false, "the pawn next to the rook stops its walk"},
        {"8/8/8/1QP1k3/8/8/8/K7 w - - 0 1", "b5", false, "a queen stopped the same way, three files off on the rank"},
        {"8/8/8/4k3/8/8/8/K3R3 b - - 0 1", "e1", true, "a rook on the king's file reaches e4"},
        {"8/8/8/4k3/8/8/8/K2R4 w - - 0 1", "d1", true, "a rook on the next file reaches d4"},
        {"8/8/8/4k3/8/8/8/K1R5 w - - 0 1", "c1", false, "a rook two files off and four ranks away"},
        {"8/8/8/4k3/8/8/8/B6K b - - 0 1", "a1", true, "a bishop on the king's diagonal reaches d4"},
        {"8/8/8/4k3/8/2P5/8/B6K w - - 0 1", "a1", false, "the pawn on c3 blocks it"},
        {"8/8/8/4k3/8/8/8/K4B2 w - - 0 1", "f1", false, "a bishop whose diagonals miss the king's zone by more than two"},
        {"8/8/8/4k3/8/8/8/K5B1 w - - 0 1", "g1", true, "a bishop two off the diagonal walks in to e4"},
        {"8/8/8/4k3/8/2N5/8/K7 w - - 0 1", "c3", true, "a knight two files and two ranks away"},
        {"8/8/8/4k3/8/8/1N6/K7 w - - 0 1", "b2", false, "a knight three and three away"},
        {"8/8/8/4k3/8/8/1P6/K7 w - - 0 1", "b2", false, "a pawn never aims"},
    };
    for (const TCase& c : cases) {
        const u8 s = Sq(c.Figure);
        EXPECT_EQ(DoesWhiteFigureAimAtBlackKingZone(PlainBoard(c.Fen), (i8)SquareFile(s), (u8)SquareRank(s)), c.Aims) << c.Why;
    }
}

// Removal closes the gap and keeps the order of the other moves. In row 4 h1g2 goes from index 0,
// a1b3 slides into its place, and h1h2 arrives at index 1, where it is examined next and removed
// too.
TEST(KingRegion, KingMovesNearFieldRemoved)
{
    struct TCase {
        std::vector<const char*> Moves;
        const char* Field;
        std::vector<const char*> Kept;
        const char* Why;
    } cases[] = {
        {{"a1b3", "a2a5", "h1g2"}, "h3", {"a1b3", "a2a5"}, "the only king move, last in the list"},
        {{"h1g2", "a1b3", "h1g1", "a2a5"}, "h3", {"a1b3", "h1g1", "a2a5"}, "g1 is two ranks from h3"},
        {{"h1g2", "h1h2", "h1g1"}, "h3", {"h1h2", "h1g1"}, "two in a row: the second moves into the freed place and is passed over"},
        {{"h1g2", "a1b3", "h1h2"}, "h3", {"a1b3"}, "two apart: both removed"},
        {{"a1b3", "a2a5"}, "h3", {"a1b3", "a2a5"}, "no king move"},
        {{"g2h3"}, "h3", {"g2h3"}, "a move from another field onto the field itself"},
    };
    for (const TCase& c : cases) {
        std::vector<TMove> moves;
        // A move is written as two square names in a row: "h1g2" gives h1, and the text from its
        // third character on gives g2.
        for (const char* m : c.Moves) moves.push_back({Sq(m), Sq(m + 2), 0, 0});
        // Works in place and returns the new count. The vector keeps its old size, so entries from
        // n on no longer mean anything.
        const u8 n = RemoveKingMovesNearField(moves.data(), (u8)moves.size(), (i8)Sq("h1"), (i8)Sq(c.Field));
        ASSERT_EQ(n, c.Kept.size()) << c.Why;
        // From times 64 plus To packs both squares into one number, unambiguous while To is below
        // 64.
        for (size_t i = 0; i < c.Kept.size(); ++i) EXPECT_EQ(moves[i].From * 64 + moves[i].To, Sq(c.Kept[i]) * 64 + Sq(c.Kept[i] + 2)) << c.Why;
    }
}

}  // namespace
