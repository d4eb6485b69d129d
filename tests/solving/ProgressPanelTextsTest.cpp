// The progress panel's texts and colours that need no window: the memory and threads line, the heuristic names
// with their colours, the moves box cells, and the pass text under the mouse.
#include <gtest/gtest.h>

#include <string>

#include "bench/SolveCommands.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "platform/Sync.h"
#include "globalregister/GlobalRegister.h"
#include "solving/progress/StatusText.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/ProgressHover.h"
#include "solving/progress/ProgressPanelTexts.h"
#include "tests/support/TestBoards.h"

namespace {

TEST(ProgressPanelTexts, ThreadsTextCountsEveryLevelAndTheSchedulersWorkers)
{
    // The tens of possible inputs reduce to three rules. Finished threads come off the first
    // factor and stop at zero, so 4 less 12 gives "0*4". Each further level adds a factor, which
    // is the kept count where one is set and the full count otherwise: 8 less 2, three levels and
    // 4 kept give "6*4*4". A kept count above the level's own, 9 against 8, still reads 8. Workers
    // are appended only when there are some.
    struct TCase {
        int perLevel, finished, levels, kept, workers;
        const char* text;
    } cases[] = {
        {8, 1, 2, 0, 3, "7*8+3"},  {8, 0, 1, 0, 0, "8"},     {8, 2, 3, 4, 0, "6*4*4"},
        {8, 0, 2, 8, 0, "8*8"},    {8, 0, 2, 9, 0, "8*8"},   {1, 0, 2, 1, 0, "1*1"},
        {4, 12, 2, 0, 0, "0*4"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatThreadsText(c.perLevel, c.finished, c.levels, c.kept, c.workers), c.text) << c.text;
}

TEST(ProgressPanelTexts, MemoryLineShowsTheGlobalRegisterOnlyWhenItHoldsData)
{
    // 96 bytes an entry at a fill of 73 %: 7,974 entries are the first to take a whole megabyte.
    EXPECT_EQ(FormatMemoryAndThreadsText(7973, 0, ""), "TR=0MB");
    // 7,973 entries come to 765,408 bytes, about 1,048,504 at that fill and 72 short of a megabyte
    // of 1,048,576. One more entry passes it, and since megabytes are cut and not rounded, the
    // text changes exactly here.
    EXPECT_EQ(FormatMemoryAndThreadsText(7974, 0, ""), "TR=1MB");
    // The unit changes at 1000 MB and not at 1024, so this size already reads 1.0GB while 999 MB
    // keeps its megabytes. A part with nothing to show, register or threads, is left out together
    // with its label.
    EXPECT_EQ(FormatMemoryAndThreadsText(0, 1000ull << 20, "7*8"), "TR=0MB GR=1.0GB Thrds=7*8");
    EXPECT_EQ(FormatMemoryAndThreadsText(0, 999ull << 20, ""), "TR=0MB GR=999MB");
}

TEST(ProgressPanelTexts, HeuristicNamesAndColoursFollowThePass)
{
    // The parameter's case does not matter for the strict rule, which replaces the name and shows
    // no parameter. Other heuristics keep their name and get the parameter in brackets, or no
    // brackets when it is empty.
    EXPECT_EQ(FormatHeuristicShownName("SH_KEEPKINGONTHEEDGE", "strict"), "SH_DONTLETKINGMOVE");
    EXPECT_EQ(FormatHeuristicShownName("SH_KEEPKINGONTHEEDGE", "STRICT"), "SH_DONTLETKINGMOVE");
    EXPECT_EQ(FormatHeuristicShownName("SH_KEEPKINGONTHEEDGE", "ALMOST_STRICT"), "SH_DONTLETKINGMOVE(excptns)");
    EXPECT_EQ(FormatHeuristicShownName("SH_KEYFIELD", "e4"), "SH_KEYFIELD(e4)");
    EXPECT_EQ(FormatHeuristicShownName("SH_ZUGZWANG", ""), "SH_ZUGZWANG");

    const u32 ffm = SH_FINDFORCEDMATE, edge = SH_KEEPKINGWITHINEXTEDGE, other = SH_KEYLINE;
    // Colours hold blue in the high byte and red in the low one, so 0xFF0000 is blue and 0x0045FF
    // is orange-red.
    constexpr u32 blue = 0xFF0000, orangeRed = 0x0045FF, lightGrey = 0xC8C8C8, lightBlue = 0xFFC8C8;
    struct TCase {
        // The bit is the heuristic whose name is drawn, heur the whole set of the pass. The same
        // bit can therefore change colour with its company: SH_KEYLINE alone is blue in a
        // preliminary pass, and the cases with FindForcedMate in the set show what the other
        // settings do to it.
        u32 bit, heur;
        bool bPreliminary, bCustom;
        // Outside a preliminary pass, a name beside FindForcedMate is light grey at verify 0,
        // light blue at 255 and blue at 1. The custom flag overrides the 255 case and gives blue
        // again.
        u8 verify;
        u32 colour;
    } cases[] = {
        {other, other, true, false, 0, blue},                   // the pass settings count only with FindForcedMate
        {ffm, ffm | edge, true, false, 1, orangeRed},           {edge, ffm | edge, true, false, 1, orangeRed},
        {other, ffm | other, true, false, 0, blue},             {other, ffm | other, false, false, 0, lightGrey},
        {ffm, ffm | other, false, false, 0, blue},              {other, ffm | other, false, false, 255, lightBlue},
        {other, ffm | other, false, true, 255, blue},           {other, ffm | other, false, false, 1, blue},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HeuristicNameColour(c.bit, c.heur, c.bPreliminary, c.bCustom, c.verify), c.colour)
            << std::hex << c.bit << " " << c.heur << " " << c.bPreliminary << c.bCustom << " " << (int)c.verify;
}

TEST(ProgressPanelTexts, MovesBoxCellsSkipMalformedMovesAndColourTheSearchedStretch)
{
    std::string text;
    ASSERT_TRUE(FormatMovesBoxMove(TMove{Sq("e2"), Sq("e4"), 0, 0}, text));
    // The trailing blank takes the place of a promotion letter, so both kinds of move fill six
    // characters.
    EXPECT_EQ(text, "e2-e4 ");
    ASSERT_TRUE(FormatMovesBoxMove(TMove{Sq("a7"), Sq("a8"), 12, 0}, text));
    EXPECT_EQ(text, "a7-a8Q");
    // 0x40 | 16 is 80, and its low five bits give 16 again, the knight.
    ASSERT_TRUE(FormatMovesBoxMove(TMove{Sq("b7"), Sq("b8"), 0x40 | 16, 0}, text));
    EXPECT_EQ(text, "b7-b8N") << "only the low five bits name the figure";
    // Squares run from 0 to 63, so 64 lies off the board. The next two are refused for a move that
    // goes nowhere and for a figure code, 3, that gives no promotion.
    EXPECT_FALSE(FormatMovesBoxMove(TMove{64, Sq("a8"), 0, 0}, text));
    EXPECT_FALSE(FormatMovesBoxMove(TMove{Sq("a8"), Sq("a8"), 0, 0}, text));
    EXPECT_FALSE(FormatMovesBoxMove(TMove{Sq("a7"), Sq("a8"), 3, 0}, text));

    constexpr u32 grey = 0x808080, green = 0x008000, orange = 0x0080FF, black = 0;
    // The stretch here runs from move 2 to move 4 with both ends included: moves before it are
    // grey, those in it orange, those after it black. A stretch of a single move, 5 to 5, is green
    // instead.
    EXPECT_EQ(MovesBoxMoveColour(0, 2, 4, 10), grey);
    EXPECT_EQ(MovesBoxMoveColour(2, 2, 4, 10), orange);
    EXPECT_EQ(MovesBoxMoveColour(4, 2, 4, 10), orange);
    EXPECT_EQ(MovesBoxMoveColour(5, 2, 4, 10), black);
    EXPECT_EQ(MovesBoxMoveColour(3, 3, 255, 10), black) << "no second index published: only the current move";
    EXPECT_EQ(MovesBoxMoveColour(5, 5, 5, 10), green);
    // The arguments are weighed from left to right: a 1 in front decides alone, then a nonzero
    // second one. Only with -1 and 0 there do the last two count, black when equal and grey for 4
    // against 3.
    EXPECT_EQ(FirstMoveColour(1, 0, 0, 0), 0x000080u);
    EXPECT_EQ(FirstMoveColour(-1, 2, 0, 0), green);
    EXPECT_EQ(FirstMoveColour(-1, 0, 3, 3), black);
    EXPECT_EQ(FirstMoveColour(-1, 0, 4, 3), grey);
}

TEST(ProgressPanelTexts, RestingOnThePassTextListsHeuristicsOnlyWhenThereAreAny)
{
    // The display is global, so the empty status text first ends any hover that an earlier test
    // left.
    SetStatusText(L"");
    const TPanelBox panel{55, 470, 610, 502};
    {
        TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
        ProgressDisplay.PanelRect = panel;
        ProgressDisplay.PassTextRect = TPanelBox{0, 0, 60, 12};
        ProgressDisplay.ShownHeur = 0;
    }
    bool bChanged = false;
    // The rectangle is relative to the panel: client point 65, 475 becomes 10, 5, inside 60 by 12.
    // The mark still stays off, because no heuristic is there to list.
    EXPECT_FALSE(HitTestProgressPanel(panel.Left + 10, panel.Top + 5, bChanged)) << "the pass text is no thread line";
    EXPECT_EQ(ProgressDisplay.bPassTextHovered, 0);
    EXPECT_FALSE(bChanged);
    ProgressDisplay.ShownHeur = SH_KEYLINE;
    HitTestProgressPanel(panel.Left + 10, panel.Top + 5, bChanged);
    EXPECT_EQ(ProgressDisplay.bPassTextHovered, 1);
    EXPECT_TRUE(bChanged);
    HitTestProgressPanel(panel.Left + 10, panel.Top + 5, bChanged);
    EXPECT_FALSE(bChanged) << "resting on it changes nothing more";
    ProgressDisplay.ShownHeur = 0;
    HitTestProgressPanel(panel.Left + 10, panel.Top + 5, bChanged);
    EXPECT_EQ(ProgressDisplay.bPassTextHovered, 1) << "heuristics gone meanwhile: the mark stays while the mouse rests";
    EXPECT_FALSE(bChanged);
    ProgressDisplay.ShownHeur = SH_KEYLINE;
    // Point 200, 20 is outside the rectangle, so the mark goes although there are heuristics to
    // list.
    HitTestProgressPanel(panel.Left + 200, panel.Top + 20, bChanged);
    EXPECT_EQ(ProgressDisplay.bPassTextHovered, 0);
    EXPECT_TRUE(bChanged);
    ProgressDisplay.ShownHeur = SH_KEYLINE;
    HitTestProgressPanel(panel.Left + 10, panel.Top + 5, bChanged);
    SetStatusText(L"done");
    EXPECT_EQ(ProgressDisplay.bPassTextHovered, 0) << "a status text ends the list";
    // The field outlives the test, so it is put back for whatever runs next in this process.
    ProgressDisplay.ShownHeur = 0;
}

}  // namespace

namespace {

TEST(ProgressPanelTexts, AStopSaysSoWhileATableOfTheGlobalRegisterLoads)
{
    EXPECT_FALSE(AreGlobalRegisterLoadsPending());
    {
        TPlatformLockGuard<TPlatformLock> pending(PendingLoadLock);
        // A claimed load is an entry in this map, its key with the size in bytes; no real load is
        // started. The guard's block closes before the question below is asked, so the call finds
        // the lock free.
        PendingLoadMap[12345] = 1 << 20;
    }
    EXPECT_TRUE(AreGlobalRegisterLoadsPending());
    {
        TPlatformLockGuard<TPlatformLock> pending(PendingLoadLock);
        PendingLoadMap.erase(12345);
    }
    EXPECT_FALSE(AreGlobalRegisterLoadsPending());
}

}  // namespace

// The number before a move of a thread's line is the move number of the line's own distance from the root:
// lines one, two and three plies from the root read "1." first move, second move, "2." third move.
TEST(ProgressPanelTexts, LineNumbersAreTheMoveNumbersOfTheLinesOwnDistance)
{
    // The number is half the distance, rounded up: 3 plies give 2, 4 plies also 2, and 9 give 5.
    // The root itself, at distance 0, has number 0.
    const struct {
        u16 pliesFromRoot;
        int number;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {9, 5}};
    for (const auto& c : cases) EXPECT_EQ(ProgressLineMoveNumber(c.pliesFromRoot), c.number) << c.pliesFromRoot;
}

namespace {

// The heuristic list names each bit with the board's parameters: the strict edge rule under the name a user
// knows it by, and the knight-capture heuristic with its variant byte.
TEST(ProgressPanelTexts, HeuristicListEntriesCarryTheBoardsParameters)
{
    TFenProblem fen;
    std::string error;
    ASSERT_TRUE(fen.SetUp("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3, error)) << error;
    TChessboard& board = *fen.Problem().StartBoard;
    // This is a reference into the board's own ply stack, so each flag set below is what the next
    // HeuristicListEntry call on the board reads.
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    d.KeepKingOnTheEdgeStrict = 1;
    d.bKeepKingAllowExceptions = 0;
    EXPECT_EQ(HeuristicListEntry(SH_KEEPKINGONTHEEDGE, board), "SH_DONTLETKINGMOVE");
    d.bKeepKingAllowExceptions = 1;
    EXPECT_EQ(HeuristicListEntry(SH_KEEPKINGONTHEEDGE, board), "SH_DONTLETKINGMOVE(excptns)");
    d.CaptureKnightVariant = 0;
    d.KeyWhiteFigureIsRook = 1;  // another heuristic's flag: no variant of the knight capture
    // The bare entry is kept as the yardstick for the variant below, which must add "(2)" and
    // nothing else. Comparing rfind at position 0 with 0 asks whether the text starts with the
    // name.
    const std::string plain = HeuristicListEntry(SH_CAPTUREKNIGHT, board);
    EXPECT_EQ(plain.rfind("SH_CAPTUREKNIGHT", 0), 0u) << plain;
    EXPECT_EQ(plain.find('('), std::string::npos) << plain;
    d.KeyWhiteFigureIsRook = 0;
    d.CaptureKnightVariant = 2;
    EXPECT_EQ(HeuristicListEntry(SH_CAPTUREKNIGHT, board), plain + "(2)");
    d.CaptureKnightVariant = 0;
}

}  // namespace
