// The heuristics dialog apart from its window: the controls read back into a choice (its refusals and
// edge cases), the choice put onto the board and its search state, the fill, and "Show"'s dry run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "search/heuristicchoice/HeuristicParams.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/TextUtils.h"
#include "solving/dialogs/HeuristicsDialogLogic.h"
#include "tests/search/SearchTestSupport.h"

namespace {

using namespace HeurDlg;

// Black king e8, rook c6 and knight e5 (on the long diagonals); White's bishop a4 and rook e1 each hold one
// of them on its line to the king, the knight h1 holds nothing.
constexpr const char* Fen = "4k3/8/2r5/4n3/B7/8/8/4R1KN w - - 0 1";

class HeuristicsDialogLogic : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(P.SetUp(Fen, 3, error)) << error;
        // A neutral start: every heuristic off, the engine's defaults for their parameters.
        P.Root().Heur = 0;
        In = FillHeuristicsDialogInput(P.Root());
        In.Checked[VerifyPartially] = true;
    }
    THeuristicsReadResult Read() { return ReadHeuristicsDialogInput(P.Root(), In); }
    std::string Refusal(const THeuristicsReadResult& r) { return r.Messages.empty() ? "" : WideToAnsi(r.Messages.back()); }

    TSearchProblem P;
    THeuristicsDialogInput In;
};

TEST(HeuristicsDialogFields, FieldTextsReadAsFileAndRank)
{
    struct TCase {
        const char* Text;
        bool EmptyAllowed;
        u8 Field;
    };
    const TCase cases[] = {
        {"e4", false, Sq("e4")}, {"E4", false, Sq("e4")}, {"Qe4", false, Sq("e4")}, {" h8 ", false, Sq("h8")},
        {"e44", false, 254},     {"", false, 254},        {"", true, 255},          {"i1", false, 254},
        {"e9", false, 254},      {"Qe44", false, 254},
    };
    for (const TCase& c : cases) EXPECT_EQ(ReadDialogFieldText(c.Text, c.EmptyAllowed), c.Field) << c.Text;
}

TEST_F(HeuristicsDialogLogic, NumbersOfTheEdgeRulesAreCheckedInFull)
{
    struct TCase {
        int Control;
        const char* Text;
        bool Squares;  // the corner's unit
        bool Accepted;
        int Stored;
    };
    const TCase cases[] = {
        {CornerDistance, "0", true, false, 0},   {CornerDistance, "6", true, false, 0},
        {CornerDistance, "3", false, false, 0},  {CornerDistance, "5", true, true, 5},
        {CornerDistance, "2", false, true, -2},  {CornerDistance, "-1", true, false, 0},
        {RelaxOnCaptures, "0", true, true, 0},   {RelaxOnCaptures, "", true, false, 0},
        {RelaxOnCaptures, "abc", true, false, 0}, {RelaxOnCaptures, "3x", true, true, 3},
        {RelaxOnCaptures, "256", true, false, 0}, {RelaxOnCaptures, "257", true, false, 0},
        {DeferCheckMoves, "65536", true, false, 0}, {DeferCheckMoves, "65537", true, false, 0},
    };
    for (const TCase& c : cases) {
        THeuristicsDialogInput in = In;
        in.Texts[c.Control] = c.Text;
        if (c.Control == CornerDistance) {
            in.Checked[NearCorner] = true;
            in.Checked[CornerSquares] = c.Squares;
            in.Checked[CornerMoves] = !c.Squares;
        }
        const THeuristicsReadResult r = ReadHeuristicsDialogInput(P.Root(), in);
        EXPECT_EQ(r.bAccepted, c.Accepted) << c.Control << " '" << c.Text << "'";
        if (!c.Accepted || !r.bAccepted) continue;
        const int stored = c.Control == CornerDistance ? r.Choice.CornerDistance : r.Choice.DynRelaxCaptures;
        EXPECT_EQ(stored, c.Stored) << c.Text;
    }
}

TEST_F(HeuristicsDialogLogic, ConflictsRefuseOrWarnAsTheyShould)
{
    struct TCase {
        std::vector<int> Checked;
        bool Accepted;
        const char* MessageStart;  // the last message
    };
    const TCase cases[] = {
        {{KingNoMove, KingOnEdge}, false, "Conflict of heuristics (\"Don't let black king move\""},
        {{KingNoMoveExceptions}, false, "Heuristics 'Don't let black king move' is off"},
        {{ExtEdge, ExtEdgeMoveUnlessOnEdge}, true, "Conflict of heuristics: select only one"},
        {{DontLoseInclPawns, DontLoseInclPromotable}, false, "Only one of additional options"},
        {{SeaSnake}, false, "Invalid piece (Sea snake - pendulum field 2)"},
    };
    for (const TCase& c : cases) {
        THeuristicsDialogInput in = In;
        for (int id : c.Checked) in.Checked[id] = true;
        const THeuristicsReadResult r = ReadHeuristicsDialogInput(P.Root(), in);
        EXPECT_EQ(r.bAccepted, c.Accepted) << c.MessageStart;
        ASSERT_FALSE(r.Messages.empty()) << c.MessageStart;
        EXPECT_EQ(WideToAnsi(r.Messages.back()).rfind(c.MessageStart, 0), 0u) << WideToAnsi(r.Messages.back());
    }
    // Both extended-edge boxes read as the second alone.
    THeuristicsDialogInput both = In, second = In;
    both.Checked[ExtEdge] = both.Checked[ExtEdgeMoveUnlessOnEdge] = true;
    second.Checked[ExtEdgeMoveUnlessOnEdge] = true;
    const THeuristicsChoice a = ReadHeuristicsDialogInput(P.Root(), both).Choice;
    const THeuristicsChoice b = ReadHeuristicsDialogInput(P.Root(), second).Choice;
    EXPECT_EQ(a.Heur, b.Heur);
    EXPECT_EQ(a.bExtEdgeStrict, 1);
    // The sea snake's fields are all read, then its exclusion of FindForcedMate.
    THeuristicsDialogInput snake = In;
    snake.Checked[SeaSnake] = snake.Checked[FindForcedMate] = true;
    EXPECT_EQ(ReadHeuristicsDialogInput(P.Root(), snake).Messages.size(), 3u);
    for (int id : {SeaSnakeApproach, SeaSnakePendulum1, SeaSnakePendulum2}) snake.Texts[id] = "c6";
    EXPECT_EQ(Refusal(ReadHeuristicsDialogInput(P.Root(), snake)), "FindForcedMate cannot be used together with SeaSnake.");
    // Defer check needs a relaxation event.
    THeuristicsDialogInput defer = In;
    defer.Texts[DeferCheckMoves] = "2";
    EXPECT_EQ(Refusal(ReadHeuristicsDialogInput(P.Root(), defer)).rfind("Defer check is meaningful only", 0), 0u);
    defer.Checked[RelaxOnAdvancedPawn] = true;
    EXPECT_TRUE(ReadHeuristicsDialogInput(P.Root(), defer).bAccepted);
}

// A sea snake the user turns on from the start lets the solve of the root look for the pattern; one that
// applies only after listed moves, or none, does not.
TEST_F(HeuristicsDialogLogic, SeaSnakeFromTheStartLetsTheSolveDetect)
{
    THeuristicsChoice c = CaptureHeuristicsChoice(P.Root());
    c.Heur |= SH_SEASNAKE;
    ApplyHeuristicsChoice(P.Root(), c);
    EXPECT_EQ(P.State().bSeaSnakeDetection, 1);
    P.Problem.SeaSnakeOnlyAfterMoves.push_back(TMove{});
    ApplyHeuristicsChoice(P.Root(), c);
    EXPECT_EQ(P.State().bSeaSnakeDetection, 0);
    P.Problem.SeaSnakeOnlyAfterMoves.clear();
    c.Heur &= ~SH_SEASNAKE;
    ApplyHeuristicsChoice(P.Root(), c);
    EXPECT_EQ(P.State().bSeaSnakeDetection, 0);
}

TEST_F(HeuristicsDialogLogic, FiguresNamedByFieldMustStandThere)
{
    struct TCase {
        int Check;
        std::vector<std::pair<int, const char*>> Texts;
        bool Accepted;
        const char* Refusal;
    };
    const TCase cases[] = {
        {MainDiagonal, {{MainDiagonalField, "e5"}}, true, ""},
        {MainDiagonal, {{MainDiagonalField, "Rc6"}}, true, ""},
        {MainDiagonal, {{MainDiagonalField, "e8"}}, false, "Improper field (Black figure not let leave main diagonal)"},
        {MainDiagonal, {{MainDiagonalField, "a4"}}, false, "Improper field (Black figure not let leave main diagonal)"},
        {KeyWhiteFigure, {{KeyWhiteFigureField, "e1"}}, true, ""},
        {KeyWhiteFigure, {{KeyWhiteFigureField, "a4"}}, true, ""},
        {KeyWhiteFigure, {{KeyWhiteFigureField, "h1"}}, false, "Invalid key white figure"},
        {KeyWhiteFigure, {{KeyWhiteFigureField, ""}}, false, "Invalid piece (Key white figure)"},
        {KeyDiagonal, {{KeyDiagonalField1, "c3"}, {KeyDiagonalField2, "c3"}}, true, ""},
        {KeyDiagonal, {{KeyDiagonalField1, "b1"}, {KeyDiagonalField2, "h7"}}, true, ""},
        {KeyDiagonal, {{KeyDiagonalField1, "b1"}, {KeyDiagonalField2, "h8"}}, false, "Invalid field Key diagonal"},
        {KeyLine, {{KeyLineFile, "d"}}, true, ""},
        {KeyLine, {{KeyLineFile, "d4"}}, false, "Invalid field Key line"},
        {Unblock, {{UnblockField1, "e5"}, {UnblockField1 + 1, "e4"}}, false, "Improper field: Figure not let unblock #2"},
        {Unblock, {{UnblockField1, ""}}, false, "Invalid piece (Figure not let unblock #1)"},
    };
    for (const TCase& c : cases) {
        THeuristicsDialogInput in = In;
        in.Checked[c.Check] = true;
        for (const auto& [id, text] : c.Texts) in.Texts[id] = text;
        const THeuristicsReadResult r = ReadHeuristicsDialogInput(P.Root(), in);
        EXPECT_EQ(r.bAccepted, c.Accepted) << c.Check << " " << c.Texts[0].second;
        if (!c.Accepted) EXPECT_EQ(Refusal(r), c.Refusal);
    }
    // The key figure's line to the king: the rook e1 holds the knight e5, the bishop a4 the rook c6.
    In.Checked[KeyWhiteFigure] = true;
    In.Texts[KeyWhiteFigureField] = "e1";
    THeuristicsReadResult r = Read();
    EXPECT_EQ(r.Choice.KeyBlockedFigureField, Sq("e5"));
    EXPECT_EQ(r.Choice.KeyWhiteFigureIsRook, 1);
    In.Texts[KeyWhiteFigureField] = "a4";
    r = Read();
    EXPECT_EQ(r.Choice.KeyBlockedFigureField, Sq("c6"));
    EXPECT_EQ(r.Choice.KeyWhiteFigureIsRook, 0);
    In.Checked[KeyWhiteFigure] = false;
    // Unblock edits 1 and 3 filled, 2 empty: two contiguous entries.
    In.Checked[Unblock] = true;
    In.Texts[UnblockField1] = "e5";
    In.Texts[UnblockField1 + 2] = "c6";
    r = Read();
    ASSERT_TRUE(r.bAccepted) << Refusal(r);
    EXPECT_EQ(r.Choice.UnblockCount, 2);
    EXPECT_EQ(r.Choice.UnblockFields[0], Sq("e5"));
    EXPECT_EQ(r.Choice.UnblockFields[1], Sq("c6"));
    EXPECT_EQ(r.Choice.UnblockFields[2], 255);
    // Put onto the board, the user's list stands: the engine's later choice keeps it.
    ApplyHeuristicsChoice(P.Root(), r.Choice);
    EXPECT_EQ(P.Root().DontLetFigureUnblock[0], Sq("e5"));
    EXPECT_EQ(P.Root().DontLetFigureUnblock[1], Sq("c6"));
    EXPECT_EQ(P.State().UnblockCount, 2);
    EXPECT_EQ(P.State().bBlockedFigureListFixed, 1);
}

TEST_F(HeuristicsDialogLogic, FindForcedMateLevelAndRelaxationCount)
{
    struct TCase {
        int Level;
        const char* Count;
        bool Accepted;
        const char* Refusal;
    };
    const TCase cases[] = {
        {LevelThreat5, "1", false, "Number of heuristics relaxations for FFM is too large (max = 0 => #5)"},
        {LevelThreat1Plus, "5", true, ""},
        {LevelCheck, " 1", false, "Invalid value in field with number of heuristics relaxations for FFM (FindForcedMate)"},
        {LevelCheck, "", false, "Invalid value in field with number of heuristics relaxations for FFM (FindForcedMate)"},
    };
    for (const TCase& c : cases) {
        THeuristicsDialogInput in = In;
        in.Checked[FindForcedMate] = true;
        for (int id : {LevelCheck, LevelThreat1, LevelThreat1Plus, LevelThreat2, LevelThreat2Plus, LevelThreat3, LevelThreat4, LevelThreat5})
            in.Checked[id] = id == c.Level;
        in.Texts[FFMRelaxationCount] = c.Count;
        const THeuristicsReadResult r = ReadHeuristicsDialogInput(P.Root(), in);
        EXPECT_EQ(r.bAccepted, c.Accepted) << c.Level << " '" << c.Count << "'";
        if (!c.Accepted) EXPECT_EQ(Refusal(r), c.Refusal);
        if (c.Accepted) {
            EXPECT_EQ(r.Choice.FFMThreatLevel, 4);
            EXPECT_EQ(r.Choice.FFMInitialLevel, 4);
            EXPECT_EQ(r.Choice.FFMRelaxationCount, 5);
        }
    }
    // Without FindForcedMate the "with other heuristics" buttons still decide the verification.
    In.Checked[VerifyPartially] = false;
    In.Checked[VerifyNo] = true;
    EXPECT_EQ(Read().Choice.VerifyHeuristics, 0);
    // A count with the relaxation off: accepted with a note.
    In.Checked[FindForcedMate] = true;
    In.Checked[LetRelax] = false;
    In.Texts[FFMRelaxationCount] = "2";
    const THeuristicsReadResult r = Read();
    EXPECT_TRUE(r.bAccepted);
    ASSERT_EQ(r.Messages.size(), 1u);
    EXPECT_EQ(WideToAnsi(r.Messages[0]), "Note: relaxation of heuristics is off, so setting for FFM (2 time(s)) will be ignored");
}

// A refused OK changes nothing; an accepted one writes every setting, the ones no other code sets included,
// and keeps the bits the dialog has no control for.
TEST_F(HeuristicsDialogLogic, OnlyAnAcceptedChoiceReachesTheBoard)
{
    TChessboard& b = P.Root();
    b.Heur = SH_ZUGZWANGTRIANGLES;
    b.HeurParams = ComputeHeurParams(b);
    const TChessboard before = b;
    In = FillHeuristicsDialogInput(b);
    In.Checked[KingNoMove] = In.Checked[KingOnEdge] = true;
    EXPECT_FALSE(Read().bAccepted);
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);

    In.Checked[KingNoMove] = false;
    In.Checked[PromotedFigure] = In.Checked[PromotedQueen] = In.Checked[PromotedStrict] = true;
    In.Checked[RelaxOnAdvancedPawn] = In.Checked[RelaxExtEdgeOnly] = true;
    In.Checked[HeuristicsFallback] = true;
    In.Checked[LetRelax] = false;
    In.Checked[UnblockDynamic] = true;
    const THeuristicsReadResult r = Read();
    ASSERT_TRUE(r.bAccepted) << Refusal(r);
    ApplyHeuristicsChoice(b, r.Choice);
    const TSearchStateData& d = P.State();
    EXPECT_EQ(b.Heur, (u32)(SH_ZUGZWANGTRIANGLES | SH_KEEPKINGONTHEEDGE | SH_DONTLETPROMOTEDQUEENMOVE));
    EXPECT_EQ(b.HeurParams, ComputeHeurParams(b));
    EXPECT_EQ(d.KeepKingOnTheEdgeStrict, 0);
    EXPECT_EQ(d.PromotedFiguresStrict, 1);
    EXPECT_EQ(d.bDynRelaxOnAdvancedPawn, 1);
    EXPECT_EQ(d.bDynRelaxExtEdgeOnly, 1);
    EXPECT_EQ(d.EnableHeurFallback, 1);
    EXPECT_EQ(d.bRelaxationEnabled, 0);
    EXPECT_EQ(d.DynamicUnblockRetry, 1);
    // Filled again from the board, the dialog reads back the same choice.
    const THeuristicsReadResult again = ReadHeuristicsDialogInput(b, FillHeuristicsDialogInput(b));
    ASSERT_TRUE(again.bAccepted) << Refusal(again);
    EXPECT_EQ(again.Choice.Heur, b.Heur);
    EXPECT_EQ(again.Choice.PromotedFiguresStrict, 1);
    EXPECT_EQ(again.Choice.EnableHeurFallback, 1);
    EXPECT_EQ(again.Choice.bRelaxationEnabled, 0);
}

TEST_F(HeuristicsDialogLogic, ShowListsThePassesAndLeavesEverythingAsItWas)
{
    TChessboard& b = P.Root();
    In.Checked[KingOnEdge] = In.Checked[ThreeMovesToMate] = true;
    const THeuristicsReadResult r = Read();
    ASSERT_TRUE(r.bAccepted) << Refusal(r);
    const TChessboard before = b;
    const u64 start = P.Problem.SolveStartTick, reset = P.Problem.RelaxClockResetTicks;
    const u8 step = P.State().RelaxationStep;
    const std::string text = WideToAnsi(BuildHeuristicsPassesText(b, r.Choice));
    EXPECT_EQ(text.rfind("Pass 1: ", 0), 0u) << text;
    EXPECT_NE(text.find("\n\nPass 1b"), std::string::npos) << text;
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    EXPECT_EQ(P.Problem.SolveStartTick, start);
    EXPECT_EQ(P.Problem.RelaxClockResetTicks, reset);
    EXPECT_EQ(P.State().RelaxationStep, step);
    THeuristicsChoice none = r.Choice;
    none.Heur = 0;
    EXPECT_EQ(WideToAnsi(BuildHeuristicsPassesText(b, none)), "No heuristics selected.");
}

}  // namespace
