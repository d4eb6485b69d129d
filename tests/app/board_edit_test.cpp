// Editing a problem's start position: the edit history with its undo and redo records, the palette's
// columns, the stipulation held in its range, and the transforms (shift, quarter turn, colour exchange,
// mirror) with the marks they leave in the description.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/model/BoardTransforms.h"
#include "app/model/EditHistory.h"
#include "core/ChessException.h"
#include "core/Fen.h"
#include "problems/FenReader.h"

namespace {

// Builds small problems from FEN strings and checks what the editing functions leave in them:
// squares, plies, description, tags, answers and sort hints. The history tests work on two
// process-wide stacks, EditUndoStack and EditRedoStack; there a record is taken or placed first,
// the problem is then changed, and the record is applied or compared. The stipulation, palette and
// transform tests mostly run tables of inputs against expected results. A FEN that does not parse
// marks the test as failed but lets it run on.
std::unique_ptr<TProblemContext> ProblemFromFen(const char* fen, int moves = 2)
{
    auto problem = std::make_unique<TProblemContext>();
    problem->Id = 1;
    problem->SetStipulation((i16)moves);
    TChessboard& board = *problem->StartBoard;
    board.PliesLeft = board.RootPliesLeft = problem->Plies;
    bool restricted = false, enPassant = false;
    EXPECT_TRUE(ParseFEN(board, fen, restricted, enPassant)) << fen;
    problem->DisplayedBoard = problem->StartBoard;
    return problem;
}

// Yields the squares only, so comparisons with it say nothing about the side to move or castling
// rights.
std::string Placement(const TProblemContext& p) { return GetFENString(*p.StartBoard, true); }

// The stacks outlive a test, so they are emptied on both sides: a test that stops early at an
// ASSERT still hands no records to the next.
struct EditHistory : ::testing::Test {
    EditHistory() { EditUndoStack.clear(), EditRedoStack.clear(); }
    ~EditHistory() override { EditUndoStack.clear(), EditRedoStack.clear(); }
};

TEST_F(EditHistory, RecordsRestorePositionStipulationDescriptionAndTags)
{
    auto p = ProblemFromFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 3);
    p->Description = L"old";
    p->Tags = {L"a"};
    // Squares count from a1 = 0 along the ranks, so h1 is 7 and h8 is 63: this is the rook's move
    // h1-h8.
    p->ExpectedKeyMoves = {TMove{7, 63, 0, 0}};
    p->OptionFlags = PO_ANSWER | PO_NOMIRROR;
    // Must come before the changes below, since the record holds the state of this moment. With
    // null pointers the description and variants are the problem's own.
    RecordPositionEdit(*p->StartBoard, true, nullptr, nullptr);
    p->ExpectedKeyMoves.clear();
    p->OptionFlags = PO_NOMIRROR;
    p->StartBoard->Fields[7] = 0;
    p->StartBoard->Fields[0] = FC_WHITE | FT_ROOK;
    p->Description = L"new";
    p->Tags = {L"b"};
    // A move is two plies: mate in 3 is 5 plies, and ten more moves make 25. Undo has to bring
    // back 5, on the board as well as in the problem.
    ChangeStipulationBy(*p, 10);
    // An ASSERT, because back() on an empty container is undefined.
    ASSERT_EQ(EditUndoStack.size(), 1u);
    const TEditApplied applied = ApplyEditRecord(*p, EditUndoStack.back(), true);
    EXPECT_TRUE(applied.bPosition);
    EXPECT_EQ(Placement(*p), "4k3/8/8/8/8/8/8/4K2R");
    EXPECT_EQ(p->Plies, 5);
    EXPECT_EQ(p->StartBoard->RootPliesLeft, 5);
    EXPECT_EQ(p->Description, L"old");
    EXPECT_EQ(p->Tags, std::set<std::wstring>{L"a"});
    EXPECT_EQ(p->StartBoard->WhiteRooks, 1) << "derived fields follow the squares";
    ASSERT_EQ(p->ExpectedKeyMoves.size(), 1u) << "the position's answer comes back with it";
    EXPECT_EQ(p->ExpectedKeyMoves[0].To, 63);
    // PO_NOMIRROR was set before and after the edit; only PO_ANSWER had gone, and it returns
    // together with the moves.
    EXPECT_EQ(p->OptionFlags, PO_ANSWER | PO_NOMIRROR) << "the other options stay as they are";
}

// An edit or a transform that changes the squares takes the old position's answers along; one that changes
// only the stipulation keeps them (the position is the same), and so does one that changes nothing (a click
// that only picks a figure).
TEST_F(EditHistory, AnEditOfThePositionForgetsItsAnswersOneOfTheStipulationKeepsThem)
{
    // bKept tells whether the answers survive the edit itself. Lambdas without captures convert to
    // the plain function pointer. Ten moves fewer would take 5 plies to -15, which is held at 1,
    // so that row does change the stipulation.
    const struct {
        const char* what;
        void (*edit)(TProblemContext&);
        bool bKept;
    } cases[] = {
        {"a square emptied", [](TProblemContext& p) { p.StartBoard->Fields[7] = 0; }, false},
        {"shifted one file left", [](TProblemContext& p) { ShiftProblemPosition(p, -1); }, false},
        {"turned", [](TProblemContext& p) { RotateProblemPosition(p); }, false},
        {"colours exchanged", [](TProblemContext& p) { SwapProblemColours(p); }, false},
        {"the stipulation changed", [](TProblemContext& p) { ChangeStipulationBy(p, 1); }, true},
        {"the stipulation changed by ten moves", [](TProblemContext& p) { ChangeStipulationBy(p, -10); }, true},
        {"nothing changed", [](TProblemContext&) {}, true},
    };
    for (const auto& c : cases) {
        // The fixture empties the stack only around the whole test, not between rows.
        EditUndoStack.clear();
        auto p = ProblemFromFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 3);
        p->ExpectedKeyMoves = {TMove{7, 63, 0, 0}};
        p->FoundKeyMoves = {TMove{7, 63, 0, 0}};
        p->OptionFlags = PO_ANSWER | PO_SAFEMODE;
        // Recorded while the answers are still present; otherwise the undo at the end of the row
        // would have nothing to bring back.
        RecordPositionEdit(*p->StartBoard, true, nullptr, nullptr);
        c.edit(*p);
        ForgetAnswersIfEdited(*p);
        EXPECT_EQ(p->ExpectedKeyMoves.size(), c.bKept ? 1u : 0u) << c.what;
        EXPECT_EQ(p->FoundKeyMoves.size(), c.bKept ? 1u : 0u) << c.what;
        EXPECT_EQ(p->OptionFlags, c.bKept ? PO_ANSWER | PO_SAFEMODE : PO_SAFEMODE) << c.what;
        // In the kept rows the answer never left, so there the undo must neither lose nor double
        // it.
        ApplyEditRecord(*p, EditUndoStack.back(), true);
        EXPECT_EQ(p->ExpectedKeyMoves.size(), 1u) << c.what << ": Ctrl+Z brings the answer back";
    }
}

TEST_F(EditHistory, GivenDescriptionOrVariantsStandInForTheProblemsAndDropTakesTheLastBack)
{
    auto p = ProblemFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    p->Description = L"already new";
    const std::wstring before = L"before";
    RecordPositionEdit(*p->StartBoard, true, &before, nullptr);
    TVariantMap variants;
    variants[L"v"].Name = L"v";
    RecordPositionEdit(*p->StartBoard, false, nullptr, &variants);
    ASSERT_EQ(EditUndoStack.size(), 2u);
    EXPECT_EQ(EditUndoStack[0].Description, L"before");
    EXPECT_EQ(EditUndoStack[1].Variants.size(), 1u);
    DropLastEditRecord();
    DropLastEditRecord();
    DropLastEditRecord();  // on an empty stack: nothing
    EXPECT_TRUE(EditUndoStack.empty());
    // Placed by hand, so that the redo stack has something to lose without an undo first.
    EditRedoStack.emplace_back(*p->StartBoard);
    RecordPositionEdit(*p->StartBoard, true, nullptr, nullptr);
    EXPECT_TRUE(EditRedoStack.empty()) << "a new edit forgets what could be redone";
}

TEST_F(EditHistory, DuringASolveOnlyDescriptionAndTagsMayChange)
{
    auto p = ProblemFromFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 3);
    EXPECT_FALSE(CanApplyEditWhileSolving(EditUndoStack, *p)) << "empty stack";
    p->Description = L"d1";
    // This record keeps "d1" and the first position throughout. The steps below alter only the
    // problem, and the answer follows what then differs from the record.
    EditUndoStack.emplace_back(*p->StartBoard);
    EXPECT_FALSE(CanApplyEditWhileSolving(EditUndoStack, *p)) << "nothing differs";
    p->Description = L"d2";
    EXPECT_TRUE(CanApplyEditWhileSolving(EditUndoStack, *p)) << "only the description differs";
    p->Variants[L"v"].Name = L"v";
    EXPECT_FALSE(CanApplyEditWhileSolving(EditUndoStack, *p)) << "the variants differ too";
    // Back to the recorded state, so that the next refusal can come from the position alone; the
    // rook is put back below for the same reason.
    p->Variants.clear();
    p->StartBoard->Fields[7] = 0;
    EXPECT_FALSE(CanApplyEditWhileSolving(EditUndoStack, *p)) << "the position differs";
    p->StartBoard->Fields[7] = FC_WHITE | FT_ROOK;
    ChangeStipulationBy(*p, 1);
    EXPECT_FALSE(CanApplyEditWhileSolving(EditUndoStack, *p)) << "the stipulation differs";
}

TEST(Stipulation, HeldWithinItsRange)
{
    struct Case {
        int plies, moves, expected;
    };
    // The range is 1 to 599 plies: 595 + 20 = 615 is held at 599 and 1 - 2 = -1 at 1, while 21 -
    // 20 = 1 lands on the limit exactly.
    const Case cases[] = {{595, 10, 599}, {1, -1, 1}, {3, 1, 5}, {21, -10, 1}, {599, 1, 599}};
    for (const Case& c : cases) {
        auto p = ProblemFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
        p->Plies = (u16)c.plies;
        ChangeStipulationBy(*p, c.moves);
        EXPECT_EQ(p->Plies, c.expected) << c.plies << " " << c.moves;
        // Only Plies was set by hand, so the board's count must be written by the change, even
        // where Plies ends as it began (1 and 599).
        EXPECT_EQ(p->StartBoard->PliesLeft, c.expected);
    }
    // An even count goes down to the odd one below it.
    EXPECT_EQ(OddStipulation(4), 3);
    EXPECT_EQ(OddStipulation(5), 5);
}

TEST(Palette, ColumnsAndFigures)
{
    const u8 expected[7] = {FT_KING, FT_QUEEN, FT_ROOK, FT_BISHOP, FT_KNIGHT, FT_PAWN, FT_PAWN};
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(ColumnToPiece(column), expected[column]);
        // The pawn fills columns 5 and 6, so the way back can name only one of them: 5. Black
        // figures are used here to show that the colour does not matter.
        if (column < 6) {
            EXPECT_EQ(PieceToColumn((u8)(FC_BLACK | expected[column])), column);
        }
    }
    EXPECT_THROW(ColumnToPiece(7), std::string);
    EXPECT_THROW(ColumnToPiece(-1), std::string);
    // An empty square is an ordinary answer, -1; a figure code outside the palette throws instead.
    EXPECT_EQ(PieceToColumn(0), -1);
    EXPECT_THROW(PieceToColumn(FC_WHITE | 3), std::string);
}

TEST(Transforms, ShiftsLoseWhatLeavesTheBoard)
{
    struct Case {
        int direction;
        const char* expected;
    };
    // The direction is the step in square numbers: 1 is a file to the right, 8 a rank up. The rook
    // on h1 (7) must not wrap round to a2 (8). The last row drops the white king and rook
    // together.
    const Case cases[] = {
        {1, "5k2/8/8/8/1P6/8/8/5K2"},  // the rook on h1 is lost,
        {-1, "3k4/8/8/8/8/8/8/3K2R1"},  // the pawn on a4 is lost
        {8, "8/8/8/P7/8/8/4K2R/8"},  // the black king is lost
        {-8, "8/4k3/8/8/8/P7/8/8"},
    };
    for (const Case& c : cases) {
        auto p = ProblemFromFen("4k3/8/8/8/P7/8/8/4K2R w - - 0 1");
        ShiftProblemPosition(*p, c.direction);
        EXPECT_EQ(Placement(*p), c.expected) << c.direction;
    }
}

TEST(Transforms, FourQuarterTurnsGiveBackPositionAndDescription)
{
    auto p = ProblemFromFen("4k3/8/8/8/8/8/8/K6R w - - 0 1");
    p->Description = L"mate in 3";
    // The old rank becomes the file and the old file, counted from the other side, the rank: e8
    // (file 4, rank 7 from 0) goes to file 7, rank 3, which is h4.
    RotateProblemPosition(*p);
    EXPECT_EQ(Placement(*p), "K7/8/8/8/7k/8/8/R7") << "a1 goes to a8, h1 to a1, e8 to h4";
    EXPECT_EQ(p->Description, L"Rotated 90\u00B0: mate in 3");
    for (int i = 0; i < 3; ++i) RotateProblemPosition(*p);
    EXPECT_EQ(Placement(*p), "4k3/8/8/8/8/8/8/K6R");
    EXPECT_EQ(p->Description, L"mate in 3");

    struct Case {
        const wchar_t* before;
        const wchar_t* after;
    };
    // A leading multiple of 90 with its colon grows by 90, and the mark vanishes at 360 but not at
    // 0. Other texts get a new mark in front, except the row lacking the colon, which stays
    // unchanged.
    const Case cases[] = {
        {L"Rotated 180\u00B0: mate in 3", L"Rotated 270\u00B0: mate in 3"},
        {L"Rotated 270\u00B0: mate in 3", L"mate in 3"},
        {L"Rotated badly", L"Rotated 90\u00B0: Rotated badly"},
        {L"Rotated 45\u00B0: x", L"Rotated 90\u00B0: Rotated 45\u00B0: x"},
        // A negative turn is a multiple of 90 too: it is carried on, not prefixed a second time.
        {L"Rotated -90\u00B0: mate in 3", L"Rotated 0\u00B0: mate in 3"},
        {L"Rotated -180\u00B0: mate in 3", L"Rotated -90\u00B0: mate in 3"},
        {L"Rotated 90\u00B0 without colon", L"Rotated 90\u00B0 without colon"},
        {L"", L"Rotated 90\u00B0: "},
    };
    for (const Case& c : cases) EXPECT_EQ(RotatedDescription(c.before), c.after);
}

TEST(Transforms, ColourExchangeMirrorsRanksAndMarksEveryTime)
{
    auto p = ProblemFromFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    p->Description = L"x";
    SwapProblemColours(*p);
    EXPECT_EQ(Placement(*p), "4k3/4p3/8/8/8/8/8/4K3");
    // The second exchange restores the squares, yet the marks pile up instead of cancelling as
    // four quarter turns do.
    SwapProblemColours(*p);
    EXPECT_EQ(p->Description, L"B&Wh.swapped: B&Wh.swapped: x");
}

TEST(Transforms, MirrorFilesTellsWhetherCastlingWasPossible)
{
    auto start = ProblemFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    SortIndication hint;
    hint.From = 1;
    // 255 is no square (they end at 63), so mirroring must leave it alone, while From goes from
    // file 1 to 7 - 1 = 6.
    hint.To = 255;
    start->SortIndications[1].push_back(hint);
    // False means that castling was possible; the squares are mirrored all the same, as the
    // placement below shows.
    EXPECT_FALSE(MirrorFiles(*start->StartBoard));
    EXPECT_EQ(Placement(*start), "rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR");
    EXPECT_EQ(start->SortIndications[1][0].From, 6);
    EXPECT_EQ(start->SortIndications[1][0].To, 255);
    auto plain = ProblemFromFen("4k3/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(MirrorFiles(*plain->StartBoard));
    EXPECT_EQ(Placement(*plain), "3k4/8/8/8/8/8/8/7K");
    // A single right, White's short castling, is enough for false.
    auto white = ProblemFromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_FALSE(MirrorFiles(*white->StartBoard)) << "White could castle";
}

}  // namespace
