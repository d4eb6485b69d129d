// The layout of "Moves made so far": row heights, the window over long lines, left-out replayable moves, and
// White's moves always in the left column.
#include <gtest/gtest.h>

#include "app/model/MovesListLayout.h"
#include "app/model/BoardClickRules.h"
#include "core/Chessboard.h"

#include <vector>

namespace {

// A mate in `moves` whose line has `made` half-moves played and `redo` more that can be replayed.
TMovesListInput Line(int moves, int made, int redo)
{
    TMovesListInput input;
    input.StipulationPlies = input.RootPlies = (uint16_t)(2 * moves - 1);
    input.PliesLeft = (uint16_t)(2 * moves - 1 - made);
    input.RedoCount = (uint16_t)redo;
    return input;
}

TEST(MovesListLayout, NothingAtTheStartWithoutRedoOrVariants)
{
    const TMovesListLayout layout = LayOutMovesList(Line(3, 0, 0));
    EXPECT_FALSE(layout.bListed);
    EXPECT_EQ(layout.MainVariantMarkTop, 131);
    TMovesListInput branching = Line(3, 0, 0);
    branching.bBranchingVariantsHere = true;
    const TMovesListLayout extra = LayOutMovesList(branching);
    ASSERT_TRUE(extra.bListed);
    ASSERT_EQ(extra.Cells.size(), 1u);
    EXPECT_TRUE(extra.Cells[0].bExtra);
    TMovesListInput setting = Line(3, 2, 0);
    setting.bPositionSettingMode = true;
    EXPECT_FALSE(LayOutMovesList(setting).bListed);
    // With nothing listed no cell is filled, so no click on the panel goes to a move (not even White's first).
    for (const TMovesListLayout& empty : {layout, LayOutMovesList(setting)}) {
        EXPECT_EQ(empty.LastRow, -1);
        EXPECT_EQ(empty.LastColumn, -1);
        EXPECT_FALSE(MovesListClickDistance(0, 0, empty.LastRow, empty.LastColumn, 0));
    }
}

TEST(MovesListLayout, ShortLinesUseTallRows)
{
    EXPECT_EQ(LayOutMovesList(Line(20, 24, 0)).RowHeight, 25);
    EXPECT_EQ(LayOutMovesList(Line(20, 20, 4)).RowHeight, 25);
    EXPECT_EQ(LayOutMovesList(Line(20, 25, 0)).RowHeight, 16);
}

TEST(MovesListLayout, CellsNumbersAndColours)
{
    TMovesListInput input = Line(3, 3, 2);
    input.MainVariantAgreement = 2;
    input.BestVariantAgreement = 4;
    const TMovesListLayout layout = LayOutMovesList(input);
    ASSERT_EQ(layout.Cells.size(), 5u);
    // Drawn from the last cell upwards: the two replayable moves, farthest first, then the made ones.
    EXPECT_TRUE(layout.Cells[0].bRedo);
    EXPECT_EQ(layout.Cells[0].RedoEntry, 0);
    EXPECT_EQ(layout.Cells[1].RedoEntry, 1);
    EXPECT_EQ(layout.Cells[2].MadeBack, 0);
    EXPECT_EQ(layout.Cells[4].MadeBack, 2);
    EXPECT_EQ(layout.Cells[4].Left, 475);
    EXPECT_EQ(layout.Cells[4].Top, 130);
    // 75 x 25 with the right and bottom edges inside the cell: the next row starts one pixel below it.
    EXPECT_EQ(layout.Cells[4].Right, 549);
    EXPECT_EQ(layout.Cells[4].Bottom, 154);
    EXPECT_EQ(layout.Cells[3].Right, 629);
    EXPECT_EQ(layout.Cells[2].Top, 155);
    EXPECT_EQ(layout.Cells[2].Bottom, 179);
    EXPECT_EQ(layout.Cells[4].NumberText, "1.");
    EXPECT_EQ(layout.Cells[3].NumberText, "");
    EXPECT_EQ(layout.Cells[3].Left, 555);
    EXPECT_EQ(layout.Cells[0].NumberText, "3.");
    EXPECT_EQ(layout.Cells[4].Colour, 0x004000u);  // agrees with the main variant
    EXPECT_EQ(layout.Cells[2].Colour, 0x400000u);  // with another variant only
    EXPECT_EQ(layout.Cells[1].Colour, 0xF0A6A6u);  // replayable, with another variant
    EXPECT_EQ(layout.Cells[0].Colour, 0xBABABAu);
    EXPECT_EQ(layout.LastRow, 2);
    EXPECT_EQ(layout.LastColumn, 0);
    EXPECT_EQ(layout.MainVariantMarkTop, 131 + 25);  // the row of the latest made move with a number
    EXPECT_EQ(layout.Scroll, 0);
}

TEST(MovesListLayout, LongLineShowsItsLastMovesAndScrolls)
{
    const TMovesListLayout layout = LayOutMovesList(Line(40, 60, 0));
    EXPECT_EQ(layout.Capacity, 42);
    EXPECT_EQ(layout.FirstIndex, 18);
    EXPECT_EQ(layout.Cells.size(), 42u);
    EXPECT_EQ(layout.Scroll, 9);
    EXPECT_EQ(layout.Cells.back().Index, 18);
    EXPECT_EQ(layout.Cells.back().NumberText, "10.");
}

TEST(MovesListLayout, ManyReplayableMovesKeepAtMostCapacityLessTwenty)
{
    const TMovesListLayout layout = LayOutMovesList(Line(40, 30, 40));
    EXPECT_LE(layout.KeptRedo, layout.Capacity - 20);
    int redo = 0, ellipses = 0;
    for (const TMovesListCell& cell : layout.Cells) {
        redo += cell.bRedo;
        ellipses += cell.bEllipsis;
    }
    EXPECT_EQ(redo, layout.KeptRedo);
    EXPECT_EQ(ellipses, 1);
}

TEST(MovesListLayout, WhiteMovesAlwaysInTheLeftColumn)
{
    for (int made = 0; made <= 70; ++made)
        for (int redo = 0; redo <= 70 - made; ++redo) {
            const TMovesListLayout layout = LayOutMovesList(Line(40, made, redo));
            for (const TMovesListCell& cell : layout.Cells) {
                if (cell.bExtra) continue;
                EXPECT_EQ(cell.Column, cell.AbsoluteIndex % 2) << made << " made, " << redo << " redo";
            }
        }
}

}  // namespace

// The mark after a made move: the mate only for the last move of an idle board, checks for any move, the
// stalemate only after the last move.
TEST(MovesListLayout, MadeMoveMarks)
{
    struct TCase {
        TMadeMoveMarkInput In;
        const char* Mark;
    };
    const TCase cases[] = {
        {{true, false, true, true, false, false}, "x"},
        {{true, true, true, true, false, false}, "+"},     // a board the engine works on: no mate test
        {{false, false, true, true, false, false}, "+"},   // an earlier move that mated: only its check
        {{false, false, false, true, true, false}, "++"},
        {{true, false, false, false, false, true}, "="},
        {{false, false, false, false, false, true}, ""},
        {{true, false, false, false, false, false}, ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(MadeMoveMark(c.In), c.Mark);
}

// A click on a cell of the moves list: how many moves to take back (negative) or replay (positive).
TEST(MovesListClick, DistanceToTheClickedMove)
{
    // Three plies made (White, Black, White), none to replay: the last cell is row 1, column 0.
    EXPECT_EQ(MovesListClickDistance(0, 0, 1, 0, 0), -2) << "White's first move: two plies back";
    EXPECT_EQ(MovesListClickDistance(1, 0, 1, 0, 0), 0) << "the latest move: nothing to do";
    EXPECT_FALSE(MovesListClickDistance(1, 1, 1, 0, 0)) << "after the last filled cell";
    EXPECT_FALSE(MovesListClickDistance(2, 0, 1, 0, 0));
    // One ply made and two to replay (cells 0, 1, 2): the last replayable move is two plies ahead.
    EXPECT_EQ(MovesListClickDistance(1, 0, 1, 0, 2), 2);
    EXPECT_EQ(MovesListClickDistance(0, 1, 1, 0, 2), 1);
    EXPECT_EQ(MovesListClickDistance(0, 0, 1, 0, 2), 0);
}

TEST(MovesListClick, ThreadsIconKeepsTheThreadBudget)
{
    struct Case { int current; bool bMore; unsigned levels; int expected; };
    for (const Case c : {Case{8, true, 4, 9},     // 9 + 81 + 729 + 6561 = 7380
                         Case{13, true, 4, 13},   // 14^4 = 38416 is above 32767
                         Case{32, true, 1, 32},   // held at 32
                         Case{31, true, 1, 32},
                         Case{8, false, 4, 7},
                         Case{1, false, 3, 1}})   // held at 1
        EXPECT_EQ(StepThreadsPerLevel(c.current, c.bMore, c.levels), c.expected)
            << c.current << (c.bMore ? " up" : " down") << " on " << c.levels << " levels";
}

// A right click on the move-back or redo arrow: min(available, 10) steps, and only the last one is told that no
// more follow, so that the position it ends on gets its tablebase look-up (also with fewer than ten moves).
TEST(MovesListClick, RightClickStepsTellOnlyTheLastThatNoMoreFollow)
{
    struct Case { int available; int refuseAt; std::vector<bool> flags; };
    const Case cases[] = {
        {0, -1, {}},
        {1, -1, {false}},
        {3, -1, {true, true, false}},
        {10, -1, {true, true, true, true, true, true, true, true, true, false}},
        {25, -1, {true, true, true, true, true, true, true, true, true, false}},
        {3, 1, {true, true}},  // the second step changed nothing: the run ends there
    };
    for (const Case& c : cases) {
        std::vector<bool> flags;
        const int made = RunRightClickMoveSteps(c.available, [&](bool bMoreFollow) {
            flags.push_back(bMoreFollow);
            return (int)flags.size() - 1 != c.refuseAt;
        });
        EXPECT_EQ(flags, c.flags) << c.available << " available";
        EXPECT_EQ(made, c.refuseAt < 0 ? (int)c.flags.size() : c.refuseAt) << c.available << " available";
    }
}

// The take-backs the move-back arrow can make: one per board between the shown one and the start board.
TEST(MovesListClick, MovesToTakeBackCountTheLineToTheStart)
{
    std::vector<TChessboard> line(26);
    for (size_t i = 0; i < line.size(); ++i) {
        line[i] = TChessboard{};
        line[i].RootPliesLeft = 59;
        line[i].PliesLeft = (u16)(59 - i);
        line[i].Parent = i ? &line[i - 1] : nullptr;
    }
    const TChessboard* start = &line[0];
    EXPECT_EQ(CountMovesToTakeBack(line[0], start, 10), 0) << "at the start";
    EXPECT_EQ(CountMovesToTakeBack(line[3], start, 10), 3);
    EXPECT_EQ(CountMovesToTakeBack(line[25], start, 10), 10) << "at most ten";
    EXPECT_EQ(CountMovesToTakeBack(line[25], start, 100), 25);
    line[2].Parent = nullptr;  // a line cut off from its start ends where the take-back stops
    EXPECT_EQ(CountMovesToTakeBack(line[4], start, 10), 2);
}
