// The position details list: the tablebase moves turned into values seen from White's side, their texts and
// colours, and the cells they are drawn in.
#include <gtest/gtest.h>

#include "app/model/PositionDetailsList.h"
#include "tablebase/LiChessAnswerParser.h"
#include "tests/support/TestBoards.h"

namespace {

// The placement string names no side to move, so the parity of pliesLeft stands in for it: the
// tests pass 23 where White moves and 22 where Black moves. The same number decides whether a mate
// still fits the stipulation and so picks its colour.
TChessboard Board(const char* placement, u16 pliesLeft)
{
    TChessboard board = BoardFromPlacement(placement);
    board.RecomputeFromSquares(true);
    board.PliesLeft = board.RootPliesLeft = pliesLeft;
    return board;
}

// White: Kb1, Qd1, Rh1, Pa2; Black: Kg8, Rf7, Pg7.
const char* kSevenMen = "6k1/5rp1/8/8/8/8/P7/1K1Q3R";

// Joins move and value of each cell in list order, so a single vector comparison checks the
// sorting and both texts together.
std::vector<std::string> Texts(const TDetailsList& list)
{
    std::vector<std::string> texts;
    for (const TDetailsCell& cell : list.Cells) texts.push_back(cell.MoveText + " " + cell.ValueText);
    return texts;
}

TEST(PositionDetails, WhiteToMoveListsTheValuesAscending)
{
    // Category and dtm are seen from the side to move after the listed move, here Black, so a
    // "loss" is good for White. The move itself adds one ply: d1d8 with dtm -20 becomes 21 plies,
    // shown as #11, while d1g4 with "win" and 15 becomes 16 plies against White, shown as L#8.
    const TLiChessResult answer = ParseLiChessAnswer(R"({"category":"win","dtm":21,"dtz":3,"moves":[
        {"uci":"d1d8","category":"loss","dtm":-20,"dtz":-2},
        {"uci":"h1h8","category":"draw","dtm":0,"dtz":0},
        {"uci":"a2a4","category":"loss","dtm":-24,"dtz":-1},
        {"uci":"b1c1","category":"unknown","dtm":null},
        {"uci":"h1h7","category":"loss","dtm":null},
        {"uci":"d1d7","category":"win","dtm":null},
        {"uci":"h1g1","category":"win","dtm":0},
        {"uci":"d1g4","category":"win","dtm":15}]})");
    const TChessboard board = Board(kSevenMen, 23);
    TTablebaseMoveTextMap map;
    ASSERT_TRUE(BuildTablebaseMoveTextMap(&answer, map, board));
    // Moves are filed under their value in plies from White's side, hence the key 21 for a dtm of
    // -20.
    EXPECT_EQ(map.at(21)[0].Text, "Qd1-d8");
    EXPECT_EQ(map.at(kDetailsNoValue)[0].Text, "Kb1-c1");
    const TDetailsList list = LayOutTablebaseDetails(map, board);
    // Order for White: draw, mates from short to long, a win of unknown length, no value, losses
    // of unknown length, and last a loss with a known length. A dtm of 0 in h1g1 counts as no
    // length, just as null does.
    const std::vector<std::string> expected = {"Rh1-h8 Draw", "Qd1-d8 #11", "a2-a4 #13", "Rh1-h7 Win",
                                               "Kb1-c1 n.a.", "Qd1-d7 Lose", "Rh1-g1 Lose", "Qd1-g4 L#8"};
    EXPECT_EQ(Texts(list), expected);
    EXPECT_EQ(list.Cells[1].Colour, DetailsRgb(42, 171, 10));  // 21 plies, 23 left
    EXPECT_EQ(list.Cells[2].Colour, DetailsRgb(51, 63, 138));  // 25 plies, 23 left
    EXPECT_EQ(list.Cells[0].Colour, DetailsRgb(252, 173, 3));
    EXPECT_EQ(list.Cells[4].Colour, DetailsRgb(0, 0, 0));
    EXPECT_EQ(list.Cells[3].Colour, DetailsRgb(0, 64, 0));
    EXPECT_EQ(list.Cells[5].Colour, DetailsRgb(250, 5, 46));
    // A cell is 95 wide and 15 high, and rows follow each other every 16.
    EXPECT_EQ(list.Cells[0].Left, 440);
    EXPECT_EQ(list.Cells[0].Top, 130);
    EXPECT_EQ(list.Cells[0].Right, 535);
    EXPECT_EQ(list.Cells[0].Bottom, 145);
    EXPECT_EQ(list.Cells[7].Top, 130 + 16 * 7);
    EXPECT_FALSE(list.bShowUnavailableNote);
}

TEST(PositionDetails, BlackToMoveListsTheValuesDescending)
{
    // After a Black move White is to move, so "win" now favours White and the sign is not turned:
    // 19 gives 20 plies and #10, 21 gives 22 plies and #11. The -4 of g7g5 gives 5 plies and L#3.
    const TLiChessResult answer = ParseLiChessAnswer(R"({"category":"loss","dtm":-22,"moves":[
        {"uci":"g8h7","category":"win","dtm":19},
        {"uci":"f7f1","category":"win","dtm":21},
        {"uci":"f7f2","category":"draw","dtm":null},
        {"uci":"g7g5","category":"loss","dtm":-4}]})");
    const TChessboard board = Board(kSevenMen, 22);
    TTablebaseMoveTextMap map;
    ASSERT_TRUE(BuildTablebaseMoveTextMap(&answer, map, board));
    // The reverse of White's order: Black's own mate comes first, then the longer of White's mates
    // before the shorter, then the draw.
    const std::vector<std::string> expected = {"g7-g5 L#3", "Rf7-f1 #11", "Kg8-h7 #10", "Rf7-f2 Draw"};
    EXPECT_EQ(Texts(LayOutTablebaseDetails(map, board)), expected);
}

TEST(PositionDetails, CapturesColumnsAndEmptyLists)
{
    // White pawn b2 takes on c3 and walks to b3; the queen takes on c3.
    const TChessboard board = Board("4k3/8/8/8/8/2r5/1P6/Q3K3", 3);
    std::string moves;
    // The same move 44 times over fills more than two columns; repeated moves are kept as separate
    // cells.
    for (int i = 0; i < 44; ++i) moves += std::string(i ? "," : "") + R"({"uci":"a1a2","category":"draw","dtm":null})";
    const TLiChessResult many = ParseLiChessAnswer(
        R"({"category":"win","dtm":5,"moves":[{"uci":"b2c3","category":"loss","dtm":-4},)"
        R"({"uci":"b2b3","category":"draw","dtm":null},{"uci":"a1c3","category":"loss","dtm":-2},)" +
        moves + "]}");
    TTablebaseMoveTextMap map;
    ASSERT_TRUE(BuildTablebaseMoveTextMap(&many, map, board));
    const TDetailsList list = LayOutTablebaseDetails(map, board);
    ASSERT_EQ(list.Cells.size(), 47u);
    // The 45 draws take cells 0 to 44. The captures follow by length, 3 plies for the queen before
    // 5 for the pawn, although the pawn capture comes first in the answer.
    EXPECT_EQ(list.Cells[0].MoveText, "b2-b3");
    EXPECT_EQ(list.Cells[45].MoveText, "Qa1:c3");
    EXPECT_EQ(list.Cells[46].MoveText, "b2:c3");
    // A column holds 21 rows and columns are 96 apart. Cell 44 is 2 * 21 + 2, so it stands at 440
    // + 2 * 96 = 632 and 130 + 2 * 16 = 162.
    EXPECT_EQ(list.Cells[21].Left, 536);
    EXPECT_EQ(list.Cells[21].Top, 130);
    EXPECT_EQ(list.Cells[44].Left, 632);
    EXPECT_EQ(list.Cells[44].Top, 162);

    TTablebaseMoveTextMap empty;
    // A null answer and a failed one are both reported by false, and the map stays empty.
    EXPECT_FALSE(BuildTablebaseMoveTextMap(nullptr, empty, board));
    const TLiChessResult failed = TLiChessResult::Failed();
    EXPECT_FALSE(BuildTablebaseMoveTextMap(&failed, empty, board));
    EXPECT_TRUE(empty.empty());
    // An empty list alone does not bring up the note: the same two kings get it with one ply left
    // but not with two.
    EXPECT_TRUE(LayOutTablebaseDetails(empty, Board("4k3/8/8/8/8/8/8/4K3", 1)).bShowUnavailableNote);
    EXPECT_FALSE(LayOutTablebaseDetails(empty, Board("4k3/8/8/8/8/8/8/4K3", 2)).bShowUnavailableNote);
}

TEST(PositionDetails, PrecalculatedValues)
{
    // These values count moves, not plies. Mate in 3 takes 2 * 3 - 1 = 5 plies, so with 4 left it
    // gets the colour of a mate that comes too late. A 0 reads "No #" while blackMen is set and
    // "Draw" otherwise; 32767 with the flag set reads "Draw" despite blackMen.
    const struct {
        i16 value;
        u16 plies;
        bool flag, blackMen;
        const char* text;
        uint32_t colour;
    } cases[] = {
        {3, 4, false, false, "#3", DetailsRgb(51, 63, 138)},  {3, 5, false, false, "#3", DetailsRgb(42, 171, 10)},
        {-32768, 5, false, false, "n.a.", DetailsRgb(0, 0, 0)}, {-5, 5, false, false, "L#5", DetailsRgb(250, 5, 46)},
        {0, 5, false, true, "No #", DetailsRgb(252, 173, 3)},  {0, 5, false, false, "Draw", DetailsRgb(252, 173, 3)},
        {32767, 5, true, true, "Draw", DetailsRgb(252, 173, 3)},
    };
    for (const auto& c : cases) {
        const TDetailsValueText value = MakePrecalculatedDetailsValue(c.value, c.plies, c.flag, c.blackMen);
        EXPECT_EQ(value.Text, c.text) << c.value;
        EXPECT_EQ(value.Colour, c.colour) << c.value;
    }
    std::map<u16, std::vector<std::pair<TMove, std::string>>> map;
    map[3].push_back({TMove{12, 28, 0, 0}, "e2-e4"});
    // As an unsigned key -32768 becomes 32768, which puts the move without a value behind the
    // mate.
    map[(u16)-32768].push_back({TMove{4, 5, 0, 0}, "Ke1-f1"});
    map[0].push_back({TMove{4, 3, 0, 0}, "Ke1-d1"});
    const std::vector<std::string> expected = {"Ke1-d1 No #", "e2-e4 #3", "Ke1-f1 n.a."};
    EXPECT_EQ(Texts(LayOutPrecalculatedDetails(map, Board("4k3/4p3/8/8/8/8/4P3/4K3", 5), false)), expected);
}

}  // namespace

// The painting reads a board's counters only when its record is plausible, and asks the tablebase cache only
// for positions the service can know.
TEST(PositionDetails, RecordPlausibilityAndTablebaseLookUpConditions)
{
    const TChessboard seven = Board(kSevenMen, 9);
    EXPECT_TRUE(IsRecordPlausible(seven));
    EXPECT_EQ(CountMenByCounters(seven), 7);
    EXPECT_TRUE(IsTablebaseCacheLookupPossible(seven));
    EXPECT_FALSE(IsTablebaseCacheLookupPossible(Board("6k1/5rp1/8/8/8/8/PP6/1K1Q3R", 9))) << "eight men";

    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(TChessboard&);
        bool bPlausible, bLookUp;
    };
    // The two checks are independent. A validity flag of 2 spoils only the plausibility, a checker
    // square out of range only the look-up. 64 is accepted as the mark of a double check, while 65
    // and -2 are refused.
    const Case cases[] = {
        {"white rooks 65", [](TChessboard& b) { b.WhiteRooks = 65; }, false, false},
        {"black knights 200", [](TChessboard& b) { b.BlackKnights = 200; }, false, false},
        {"white king file 8", [](TChessboard& b) { b.WhiteKingFile = 8; }, false, false},
        {"black king rank 9", [](TChessboard& b) { b.BlackKingRank = 9; }, false, false},
        {"validity flag 2", [](TChessboard& b) { b.FigureFieldsValid = 2; }, false, true},
        {"black checker 65", [](TChessboard& b) { b.WhiteKingChecker = 65; }, true, false},
        {"black checker -2", [](TChessboard& b) { b.WhiteKingChecker = -2; }, true, false},
        {"white checker -2", [](TChessboard& b) { b.BlackKingChecker = -2; }, true, false},
        {"double check", [](TChessboard& b) { b.BlackKingChecker = 64; }, true, true},
    };
    for (const Case& c : cases) {
        // Each case spoils its own copy, so one bad field cannot affect the next case.
        TChessboard board = seven;
        c.spoil(board);
        EXPECT_EQ(IsRecordPlausible(board), c.bPlausible) << c.name;
        EXPECT_EQ(IsTablebaseCacheLookupPossible(board), c.bLookUp) << c.name;
    }
}
