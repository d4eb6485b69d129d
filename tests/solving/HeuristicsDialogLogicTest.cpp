// The heuristics dialog apart from its window: the controls read back into a choice (its refusals and
// edge cases), the choice put onto the board and its search state, the fill, and "Show"'s dry run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "search/shortsearches/HeuristicParams.h"
#include "core/MoveText.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/TextUtils.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "solving/dialogs/HeuristicsDialogLogic.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/GlobalGuard.h"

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

// The refusals and notes in the user's language; two of them, and the names of the dialog's boxes and
// parameters they quote, are English in every language.
TEST_F(HeuristicsDialogLogic, MessagesInTheThreeLanguages)
{
    const TGlobalGuard language(LanguageId);
    struct TCase {
        std::vector<int> Checked;
        std::vector<std::pair<int, const char*>> Texts;
        const wchar_t* Polish;
        const wchar_t* English;
        const wchar_t* Ukrainian;
    };
    const TCase cases[] = {
        {{KingNoMoveExceptions}, {}, L"Heurystyka 'Don't let black king move' jest wyłączona, a 'allow exc' włączona.\nWymaga to poprawienia.",
         L"Heuristics 'Don't let black king move' is off, while 'allow exc' is on.\nIt requires correction.",
         L"Евристику 'Don't let black king move' вимкнено, а 'allow exc' увімкнено.\nЦе потребує виправлення."},
        {{}, {{RelaxOnCaptures, "x"}}, L"Niepoprawna liczba figur do zbicia dla złagodzenia heurystyk pasa",
         L"Invalid number of figures to capture for relaxation of band heuristics",
         L"Неправильна кількість фігур для взяття для послаблення евристик смуги"},
        {{}, {{DeferCheckMoves, "2"}}, L"Defer check is meaningful only when 'on advanced pawn' or 'on figure captured' selected.",
         L"Defer check is meaningful only when 'on advanced pawn' or 'on figure captured' selected.",
         L"Defer check is meaningful only when 'on advanced pawn' or 'on figure captured' selected."},
        {{KeyWhiteFigure}, {{KeyWhiteFigureField, ""}}, L"Niepoprawna bierka (Key white figure)", L"Invalid piece (Key white figure)",
         L"Неправильна фігура (Key white figure)"},
        {{Unblock}, {{UnblockField1, "e5"}, {UnblockField1 + 1, "e4"}}, L"Niewłaściwe pole: Figure not let unblock #2",
         L"Improper field: Figure not let unblock #2", L"Неналежне поле: Figure not let unblock #2"},
        {{MainDiagonal}, {{MainDiagonalField, "e8"}}, L"Niewłaściwe pole (Black figure not let leave main diagonal)",
         L"Improper field (Black figure not let leave main diagonal)", L"Неналежне поле (Black figure not let leave main diagonal)"},
        {{SeaSnake}, {{SeaSnakeApproach, "a8"}, {SeaSnakePendulum1, "c6"}, {SeaSnakePendulum2, "c6"}, {SeaSnakeOnlyAfter, "Qd1-d8"}},
         L"Niepoprawny ruch: \"Sea snake: Only after\"", L"Invalid move: \nSea snake: Only after\"",
         L"Неправильний хід: \nSea snake: Only after\""},
        {{FindForcedMate, LevelThreat5}, {{FFMRelaxationCount, "1"}}, L"Liczba złagodzeń heurystyk dla FFM jest za duża (max = 0 => #5)",
         L"Number of heuristics relaxations for FFM is too large (max = 0 => #5)", L"Кількість послаблень евристик для FFM завелика (max = 0 => #5)"},
        {{FindForcedMate}, {{FFMRelaxationCount, "2"}}, L"Uwaga: łagodzenie heurystyk jest wyłączone, więc ustawienie dla FFM (2 raz(y)) zostanie zignorowane",
         L"Note: relaxation of heuristics is off, so setting for FFM (2 time(s)) will be ignored",
         L"Примітка: послаблення евристик вимкнено, тому налаштування для FFM (2 раз(и)) буде проігноровано"},
    };
    for (const TCase& c : cases) {
        THeuristicsDialogInput in = In;
        in.Checked[LetRelax] = false;
        for (int id : c.Checked) in.Checked[id] = true;
        for (const auto& [id, text] : c.Texts) in.Texts[id] = text;
        const wchar_t* expected[] = {c.Polish, c.English, c.Ukrainian};
        for (int language = 0; language < 3; ++language) {
            LanguageId = language;
            const THeuristicsReadResult r = ReadHeuristicsDialogInput(P.Root(), in);
            ASSERT_FALSE(r.Messages.empty()) << WideToAnsi(c.English);
            EXPECT_EQ(r.Messages.back(), expected[language]) << language << ": " << WideToAnsi(r.Messages.back());
        }
    }
}

// The sea snake's "only after" moves are White moves that may be made on the board: a pinned knight's move,
// which the knight attacks but cannot play, is refused with the dialog's message, alone or after a good move.
TEST(HeuristicsDialogSeaSnakeMoves, APinnedFiguresMoveIsRefused)
{
    const TGlobalGuard language(LanguageId);
    LanguageId = 1;
    TSearchProblem p;
    std::string error;
    // The black rook e7 pins the white knight e2 to its king e1.
    ASSERT_TRUE(p.SetUp("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", 2, error)) << error;
    p.Root().Heur = 0;
    THeuristicsDialogInput in = FillHeuristicsDialogInput(p.Root());
    in.Checked[VerifyPartially] = true;
    in.Checked[SeaSnake] = true;
    in.Texts[SeaSnakeApproach] = "a8";
    in.Texts[SeaSnakePendulum1] = "c6";
    in.Texts[SeaSnakePendulum2] = "c6";
    struct TCase {
        const char* Moves;
        size_t Accepted;  // moves taken, 0 for a refusal
    };
    const TCase cases[] = {{"Ke1-d1", 1}, {"Ke1-d1 Ke1-f1", 2}, {"Ne2-c3", 0}, {"Ke1-d1 Ne2-g3", 0}, {"Ne2-g1", 0}};
    for (const TCase& c : cases) {
        in.Texts[SeaSnakeOnlyAfter] = c.Moves;
        const THeuristicsReadResult r = ReadHeuristicsDialogInput(p.Root(), in);
        EXPECT_EQ(r.bAccepted, c.Accepted != 0) << c.Moves;
        if (c.Accepted) {
            EXPECT_EQ(r.Choice.SeaSnakeOnlyAfterMoves.size(), c.Accepted) << c.Moves;
        } else {
            ASSERT_FALSE(r.Messages.empty()) << c.Moves;
            EXPECT_EQ(WideToAnsi(r.Messages.back()), "Invalid move: \nSea snake: Only after\"") << c.Moves;
        }
    }
}

// A sea snake the user turns on from the start lets the solve of the root look for the pattern; a choice
// with one that applies only after listed moves, or with none, leaves the mark as it stood.
TEST_F(HeuristicsDialogLogic, SeaSnakeFromTheStartLetsTheSolveDetect)
{
    struct TCase {
        u8 Before;
        bool SeaSnake;
        bool AfterMoves;
        u8 After;
    };
    const TCase cases[] = {
        {0, true, false, 1}, {1, true, false, 1}, {0, true, true, 0},
        {1, true, true, 1},  {0, false, false, 0}, {1, false, false, 1},
    };
    for (const TCase& c : cases) {
        THeuristicsChoice choice = CaptureHeuristicsChoice(P.Root());
        choice.Heur = c.SeaSnake ? (choice.Heur | SH_SEASNAKE) : (choice.Heur & ~(u32)SH_SEASNAKE);
        choice.SeaSnakeOnlyAfterMoves.clear();
        if (c.AfterMoves) choice.SeaSnakeOnlyAfterMoves.push_back(TMove{Sq("g1"), Sq("g2"), 0, 0});
        P.State().bSeaSnakeDetection = c.Before;
        ApplyHeuristicsChoice(P.Root(), choice);
        EXPECT_EQ(P.Problem.SeaSnakeOnlyAfterMoves.size(), c.AfterMoves ? 1u : 0u);
        EXPECT_EQ(P.State().bSeaSnakeDetection, c.After) << (int)c.Before << c.SeaSnake << c.AfterMoves;
    }
}

// The user's sea snake: the four fields go into the search state's record with the code of the figure on the
// second pendulum field (whatever record stood there before), and the record is not marked as preset: a later
// solve starts from an empty one and its own choice.
TEST_F(HeuristicsDialogLogic, TheUsersSeaSnakeFieldsMakeAWholeRecord)
{
    struct TCase {
        const char* Pendulum2;
        u8 Figure;
    };
    const TCase cases[] = {{"c6", BROOK}, {"e5", BKNIGHT}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Pendulum2);
        TSearchStateData& d = P.State();
        d.SeaSnakeRecord = EmptySeaSnakeRecord();
        d.SeaSnakeRecord.PendulumFigure = BQUEEN;  // another pattern's figure
        THeuristicsDialogInput in = In;
        in.Checked[SeaSnake] = true;
        in.Texts[SeaSnakeApproach] = "a8";
        in.Texts[SeaSnakePendulum1] = "d7";
        in.Texts[SeaSnakePendulum2] = c.Pendulum2;
        const THeuristicsReadResult r = ReadHeuristicsDialogInput(P.Root(), in);
        ASSERT_TRUE(r.bAccepted) << Refusal(r);
        ApplyHeuristicsChoice(P.Root(), r.Choice);
        EXPECT_EQ(d.SeaSnakeRecord.SeaSnakeApproachField, Sq("a8"));
        EXPECT_EQ(d.SeaSnakeRecord.SeaSnakeTurnBackField, 255);
        EXPECT_EQ(d.SeaSnakeRecord.PendulumField1, Sq("d7"));
        EXPECT_EQ(d.SeaSnakeRecord.PendulumField2, Sq(c.Pendulum2));
        EXPECT_EQ(d.SeaSnakeRecord.PendulumFigure, c.Figure);
        EXPECT_EQ(d.bSeaSnakeRecordPreset, 0);
        ResetSearchState(P.Root().PlyStack->SearchState, true);
        EXPECT_EQ(d.SeaSnakeRecord.PendulumField2, 255) << "a later solve starts from an empty record";
    }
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
    EXPECT_EQ(d.bDLFUDynamic, 1);
    EXPECT_EQ(d.DynamicUnblockRetry, 0) << "the defender node's retry is armed by the search drivers, never by the dialog";
    // Filled again from the board, the dialog reads back the same choice.
    const THeuristicsReadResult again = ReadHeuristicsDialogInput(b, FillHeuristicsDialogInput(b));
    ASSERT_TRUE(again.bAccepted) << Refusal(again);
    EXPECT_EQ(again.Choice.Heur, b.Heur);
    EXPECT_EQ(again.Choice.PromotedFiguresStrict, 1);
    EXPECT_EQ(again.Choice.EnableHeurFallback, 1);
    EXPECT_EQ(again.Choice.bRelaxationEnabled, 0);
}

// The key white figure is shown checked with its field, so that OK on an untouched dialog keeps it.
TEST_F(HeuristicsDialogLogic, AnUntouchedDialogKeepsTheKeyWhiteFigure)
{
    TChessboard& b = P.Root();
    In = FillHeuristicsDialogInput(b);
    In.Checked[KeyWhiteFigure] = true;
    In.Texts[KeyWhiteFigureField] = "e1";
    const THeuristicsReadResult r = Read();
    ASSERT_TRUE(r.bAccepted) << Refusal(r);
    ApplyHeuristicsChoice(b, r.Choice);
    ASSERT_NE(b.Heur & SH_KEYWHITEFIGURE, 0u);
    const THeuristicsDialogInput shown = FillHeuristicsDialogInput(b);
    EXPECT_TRUE(shown.Checked.count(KeyWhiteFigure) && shown.Checked.at(KeyWhiteFigure));
    const THeuristicsReadResult again = ReadHeuristicsDialogInput(b, shown);
    ASSERT_TRUE(again.bAccepted) << Refusal(again);
    EXPECT_NE(again.Choice.Heur & SH_KEYWHITEFIGURE, 0u);
}

// "Show" works on the dialog's board: it keeps what the ladder left (its end drops every heuristic), the two
// start stamps of the problem stay at the moment of the call, and only the relaxation step is put back.
TEST_F(HeuristicsDialogLogic, ShowListsThePassesOnTheDialogsBoard)
{
    TChessboard& b = P.Root();
    In.Checked[KingOnEdge] = In.Checked[ThreeMovesToMate] = true;
    const THeuristicsReadResult r = Read();
    ASSERT_TRUE(r.bAccepted) << Refusal(r);
    P.Problem.SolveStartTick = P.Problem.RelaxClockResetTicks = 0;
    const u8 step = P.State().RelaxationStep;
    const std::string text = WideToAnsi(BuildHeuristicsPassesText(b, r.Choice, 0, nullptr));
    EXPECT_EQ(text.rfind("Pass 1: ", 0), 0u) << text;
    EXPECT_NE(text.find("\n\nPass 1b"), std::string::npos) << text;
    EXPECT_EQ(b.Heur, 0u) << "the board keeps the end of the ladder";
    EXPECT_EQ(P.Problem.SolveStartTick, P.Problem.RelaxClockResetTicks);
    EXPECT_EQ(P.State().RelaxationStep, step);
    THeuristicsChoice none = r.Choice;
    none.Heur = 0;
    EXPECT_EQ(WideToAnsi(BuildHeuristicsPassesText(b, none, 0, nullptr)), "No heuristics selected.");
}

// A sea snake that applies only after some White moves: the fill's step clears FindForcedMate on the board and
// shows the moves with the two fields that the moves decide disabled; "Show" starts with that pass, the
// moves numbered in the long form one after the other, in the set's order whatever order the detection found
// them in ("some moves" from 64 on), and goes on with 1b.
TEST_F(HeuristicsDialogLogic, ASeaSnakeAfterSomeMovesShowsItsOwnFirstPass)
{
    TChessboard& b = P.Root();
    TMove bishop{}, rook{};
    String2Move(bishop, "a4-b5", true);
    String2Move(rook, "e1-e2", true);
    P.Problem.SeaSnakeOnlyAfterMoves = {bishop, rook};
    b.Heur = SH_FINDFORCEDMATE | SH_3MOVESTOMATE;
    DetectHeuristicsDialogSeaSnake(b, 0, nullptr);
    EXPECT_EQ(b.Heur, (u32)SH_3MOVESTOMATE) << "FindForcedMate and the sea snake exclude each other";
    const THeuristicsDialogInput shown = FillHeuristicsDialogInput(b);
    EXPECT_TRUE(shown.IsChecked(SeaSnake));
    EXPECT_FALSE(shown.IsChecked(FindForcedMate));
    EXPECT_EQ(shown.Text(SeaSnakeOnlyAfter), "Re1-e2 Ba4-b5");
    EXPECT_EQ(shown.Disabled, (std::vector<int>{SeaSnakeApproach, SeaSnakeTurnBack}));

    THeuristicsChoice choice = CaptureHeuristicsChoice(b);
    std::string text = WideToAnsi(BuildHeuristicsPassesText(b, choice, 0, nullptr));
    EXPECT_NE(text.find(", SH_SEASNAKE(after 1. Re1-e22. Ba4-b5 only)\n\nPass 1b: "), std::string::npos) << text;
    EXPECT_EQ(text.find("\n\nPass 1b: ", text.find("Pass 1b: ") + 1), std::string::npos) << "the ladder goes on with c";
    choice.SeaSnakeOnlyAfterMoves.clear();
    for (u8 to = 0; to < 64; ++to) {
        TMove move = rook;
        move.To = to;
        choice.SeaSnakeOnlyAfterMoves.push_back(move);
    }
    text = WideToAnsi(BuildHeuristicsPassesText(b, choice, 0, nullptr));
    EXPECT_NE(text.find(", SH_SEASNAKE(after some moves only)"), std::string::npos) << text;
}

// Turning the unblock rule on in the dialog lets the king-walk tests run with the rule and its new list: the
// white king's walk to the black king is found (and marked on the board when the choice is applied), while
// the reading itself leaves the board and its ply stack as they were.
TEST(HeuristicsDialogKingWalk, TurningTheUnblockRuleOnFindsTheWalk)
{
    TSearchProblem p;
    std::string error;
    // Black's rook and bishop are shut in on a8 and b8 by their own pawns; the pawn c7 can move.
    ASSERT_TRUE(p.SetUp("rb2k3/ppp5/8/8/4K3/8/8/7R w - - 0 1", 5, error)) << error;
    p.Root().Heur = 0;
    p.State().UnblockCount = 0;
    THeuristicsDialogInput in = FillHeuristicsDialogInput(p.Root());
    in.Checked[VerifyPartially] = true;
    in.Checked[Unblock] = true;
    in.Texts[UnblockField1] = "c7";
    const TChessboard before = p.Root();
    const THeuristicsReadResult r = ReadHeuristicsDialogInput(p.Root(), in);
    ASSERT_TRUE(r.bAccepted) << (r.Messages.empty() ? "" : WideToAnsi(r.Messages.back()));
    EXPECT_EQ(r.Choice.bKingWalk, 1);
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
    EXPECT_EQ(p.State().UnblockCount, 0);
    ApplyHeuristicsChoice(p.Root(), r.Choice);
    EXPECT_NE(p.Root().PositionFlags & 0x4000, 0);
}

}  // namespace

namespace {

using namespace HeurDlg;

// Black king a8 behind its blocked pawn a7, a free pawn h7; White's king a1, rook h1 and pawn a6.
constexpr const char* PawnsFen = "k7/p6p/P7/8/8/8/8/K6R w - - 0 1";

class HeuristicsDialogMoveLists : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(P.SetUp(PawnsFen, 3, error)) << error;
        P.Root().Heur = 0;
        In = FillHeuristicsDialogInput(P.Root());
        In.Checked[VerifyPartially] = true;
    }
    THeuristicsReadResult Read() { return ReadHeuristicsDialogInput(P.Root(), In); }
    static std::string Refusal(const THeuristicsReadResult& r) { return r.Messages.empty() ? "" : WideToAnsi(r.Messages.back()); }

    TSearchProblem P;
    THeuristicsDialogInput In;
};

// SH_ZUGZWANG's moves: each listed move gets the position after it and its escaping pawns (never the blocked
// one); the list is shown again in the order of its moves, an unchanged list keeps its positions as they are,
// a bad move refuses and writes nothing, and an empty list is the bit alone.
TEST_F(HeuristicsDialogMoveLists, ZugzwangMovesKeepTheirPositions)
{
    TChessboard& b = P.Root();
    In.Checked[Zugzwang] = true;
    In.Texts[ZugzwangMoves] = " Rh1-b1  Ka1-b2 ";
    const THeuristicsReadResult r = Read();
    ASSERT_TRUE(r.bAccepted) << Refusal(r);
    EXPECT_NE(r.Choice.Heur & SH_ZUGZWANG, 0u);
    ASSERT_EQ(r.Choice.ZugzwangPositions.size(), 2u);
    EXPECT_TRUE(P.Problem.FirstMoveRecords.empty()) << "reading writes nothing";
    const TFirstMovePositionRecord& rook = r.Choice.ZugzwangPositions.at(FirstMoveKey(TMove{Sq("h1"), Sq("b1"), 0, 0}));
    EXPECT_EQ(rook.Reference.Fields[Sq("b1")], WROOK);
    EXPECT_EQ(rook.Reference.Fields[Sq("h1")], EMPTY);
    EXPECT_LE(rook.Count, 1);
    for (int i = 0; i < rook.Count; ++i) EXPECT_EQ(rook.Fields[i], Sq("h7")) << "only the free pawn may escape";
    ASSERT_TRUE(r.Choice.ZugzwangPositions.count(FirstMoveKey(TMove{Sq("a1"), Sq("b2"), 0, 0})));

    ApplyHeuristicsChoice(b, r.Choice);
    ASSERT_EQ(P.Problem.FirstMoveRecords.size(), 2u);
    THeuristicsDialogInput again = FillHeuristicsDialogInput(b);
    EXPECT_EQ(again.Texts[ZugzwangMoves], "Ka1-b2 Rh1-b1");
    // Unchanged: the stored positions stand (a mark in one of them survives the reading).
    P.Problem.FirstMoveRecords.begin()->second.Count = 7;
    again.Checked[VerifyPartially] = true;
    const THeuristicsReadResult kept = ReadHeuristicsDialogInput(b, again);
    ASSERT_TRUE(kept.bAccepted) << Refusal(kept);
    EXPECT_EQ(kept.Choice.ZugzwangPositions.begin()->second.Count, 7);

    again.Texts[ZugzwangMoves] = "Rh1-b1 Rh1-h9";
    const THeuristicsReadResult bad = ReadHeuristicsDialogInput(b, again);
    EXPECT_FALSE(bad.bAccepted);
    EXPECT_EQ(Refusal(bad), "Invalid move for SH_ZUGZWANG");
    EXPECT_EQ(P.Problem.FirstMoveRecords.size(), 2u);

    again.Texts[ZugzwangMoves] = "";
    const THeuristicsReadResult none = ReadHeuristicsDialogInput(b, again);
    ASSERT_TRUE(none.bAccepted) << Refusal(none);
    EXPECT_NE(none.Choice.Heur & SH_ZUGZWANG, 0u);
    EXPECT_TRUE(none.Choice.ZugzwangPositions.empty());
    // Unchecked: the bit goes, the positions stay.
    again.Checked[Zugzwang] = false;
    const THeuristicsReadResult off = ReadHeuristicsDialogInput(b, again);
    ASSERT_TRUE(off.bAccepted) << Refusal(off);
    EXPECT_EQ(off.Choice.Heur & SH_ZUGZWANG, 0u);
    EXPECT_EQ(off.Choice.ZugzwangPositions.size(), 2u);
}

// A zugzwang move that takes the last ply is kept with the position after it and no escaping pawn: no Black
// The zugzwang positions are made from the board with the settings read before them: a list of the unblock
// rule typed in the same dialog stands on the position after the move. The reading leaves the ply stack as
// it was.
TEST_F(HeuristicsDialogMoveLists, ZugzwangPositionsCarryTheNewUnblockList)
{
    In.Checked[Unblock] = true;
    In.Texts[UnblockField1] = "h7";
    In.Checked[Zugzwang] = true;
    In.Texts[ZugzwangMoves] = "Rh1-b1";
    const u8 countBefore = P.State().UnblockCount;
    const THeuristicsReadResult r = Read();
    ASSERT_TRUE(r.bAccepted) << Refusal(r);
    ASSERT_EQ(r.Choice.ZugzwangPositions.size(), 1u);
    EXPECT_EQ(r.Choice.ZugzwangPositions.begin()->second.Reference.DontLetFigureUnblock[0], Sq("h7"));
    EXPECT_EQ(P.Root().DontLetFigureUnblock[0], 255);
    EXPECT_EQ(P.State().UnblockCount, countBefore);
    EXPECT_EQ(P.Root().Heur & SH_DONTLETFIGUREUNBLOCK, 0u);
}

// The root fields of the unblock list follow the new list: at the root each field is its own, below it the
// field the figure stood on at the root (not what an earlier list left there).
TEST_F(HeuristicsDialogMoveLists, UnblockRootFieldsFollowTheNewList)
{
    TChessboard& root = P.Root();
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    child = root;
    child.Parent = &root;
    TMove white{Sq("h1"), Sq("b1"), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&white));
    TChessboard& grand = *root.PlyStack->ChildSlot(child.PliesLeft);
    grand = child;
    grand.Parent = &child;
    TMove black{Sq("h7"), Sq("h5"), 0, 0};
    ASSERT_GT(grand.MakeBlackMove(&black, false), 0);
    struct TCase {
        TChessboard* Board;
        u8 Listed;
        u8 Root;
    };
    const TCase cases[] = {{&root, Sq("a7"), Sq("a7")}, {&grand, Sq("h5"), Sq("h7")}, {&grand, Sq("a7"), Sq("a7")}};
    for (const TCase& c : cases) {
        std::memset(P.State().UnblockRootFields, Sq("e4"), sizeof P.State().UnblockRootFields);
        THeuristicsChoice choice = CaptureHeuristicsChoice(*c.Board);
        choice.Heur |= SH_DONTLETFIGUREUNBLOCK;
        choice.UnblockCount = 1;
        std::fill(choice.UnblockFields, choice.UnblockFields + 8, (u8)255);
        choice.UnblockFields[0] = c.Listed;
        ApplyHeuristicsChoice(*c.Board, choice);
        EXPECT_EQ(P.State().UnblockCurrentFields[0], c.Listed);
        EXPECT_EQ(P.State().UnblockRootFields[0], c.Root) << (int)c.Listed;
        EXPECT_EQ(P.State().UnblockRootFields[1], 255);
    }
}

// reply is left to try; one that cannot be made is refused as before.
TEST_F(HeuristicsDialogMoveLists, AZugzwangMoveOfTheLastPlyIsKept)
{
    std::string error;
    ASSERT_TRUE(P.SetUp(PawnsFen, 1, error)) << error;
    ASSERT_EQ(P.Root().PliesLeft, 1);
    P.Root().Heur = 0;
    In = FillHeuristicsDialogInput(P.Root());
    In.Checked[VerifyPartially] = true;
    In.Checked[Zugzwang] = true;
    In.Texts[ZugzwangMoves] = "Rh1-b1";
    const THeuristicsReadResult r = Read();
    ASSERT_TRUE(r.bAccepted) << Refusal(r);
    ASSERT_EQ(r.Choice.ZugzwangPositions.size(), 1u);
    const TFirstMovePositionRecord& rook = r.Choice.ZugzwangPositions.begin()->second;
    EXPECT_EQ(rook.Reference.Fields[Sq("b1")], WROOK);
    EXPECT_EQ(rook.Count, 0);
    In.Texts[ZugzwangMoves] = "Rh1-a2";
    EXPECT_EQ(Refusal(Read()), "Invalid move for SH_ZUGZWANG");
}

// The sea snake's "only after" moves: read into the problem's set on OK (each once, in the set's order); a bad
// move refuses with its message; with moves listed the bit is the engine's, and the fill shows the moves,
// disables the approach and turn-back fields and leaves FindForcedMate off.
TEST_F(HeuristicsDialogMoveLists, SeaSnakeOnlyAfterMoves)
{
    TChessboard& b = P.Root();
    In.Checked[SeaSnake] = true;
    In.Texts[SeaSnakeApproach] = "b3";
    In.Texts[SeaSnakePendulum1] = "h7";
    In.Texts[SeaSnakePendulum2] = "h6";
    In.Texts[SeaSnakeOnlyAfter] = "Rh1-b1 Rh1-b1 Ka1-b2";
    const THeuristicsReadResult r = Read();
    ASSERT_TRUE(r.bAccepted) << Refusal(r);
    EXPECT_NE(r.Choice.Heur & SH_SEASNAKE, 0u);
    ASSERT_EQ(r.Choice.SeaSnakeOnlyAfterMoves.size(), 2u) << "a move listed twice counts once";
    // A set: ordered by from-field, whatever the order typed.
    EXPECT_TRUE(IsSameMove(r.Choice.SeaSnakeOnlyAfterMoves[0], TMove{Sq("a1"), Sq("b2"), 0, 0}));
    EXPECT_TRUE(IsSameMove(r.Choice.SeaSnakeOnlyAfterMoves[1], TMove{Sq("h1"), Sq("b1"), 0, 0}));
    EXPECT_TRUE(P.Problem.SeaSnakeOnlyAfterMoves.empty());

    THeuristicsDialogInput bad = In;
    bad.Texts[SeaSnakeOnlyAfter] = "Rh1-b1 Qd1-d8";
    const THeuristicsReadResult refused = ReadHeuristicsDialogInput(b, bad);
    EXPECT_FALSE(refused.bAccepted);
    EXPECT_EQ(Refusal(refused), "Invalid move: \nSea snake: Only after\"");

    ApplyHeuristicsChoice(b, r.Choice);
    EXPECT_EQ(P.Problem.SeaSnakeOnlyAfterMoves.size(), 2u);
    // The engine's choice before the dialog: FindForcedMate, the sea snake only later.
    b.Heur = SH_FINDFORCEDMATE;
    b.HeurParams = ComputeHeurParams(b);
    THeuristicsDialogInput shown = FillHeuristicsDialogInput(b);
    EXPECT_TRUE(shown.IsChecked(SeaSnake));
    EXPECT_FALSE(shown.IsChecked(FindForcedMate));
    EXPECT_EQ(shown.Texts[SeaSnakeOnlyAfter], "Ka1-b2 Rh1-b1");
    EXPECT_EQ(shown.Texts[SeaSnakePendulum2], "H6");
    EXPECT_EQ(shown.Disabled, (std::vector<int>{SeaSnakeApproach, SeaSnakeTurnBack}));
    EXPECT_EQ(b.Heur, (u32)SH_FINDFORCEDMATE) << "the fill writes nothing";
    // With moves listed, the box does not set the bit: the engine does once a move is played.
    shown.Checked[VerifyPartially] = true;
    const THeuristicsReadResult later = ReadHeuristicsDialogInput(b, shown);
    ASSERT_TRUE(later.bAccepted) << Refusal(later);
    EXPECT_EQ(later.Choice.Heur & SH_SEASNAKE, 0u);
    EXPECT_EQ(later.Choice.SeaSnakeOnlyAfterMoves.size(), 2u);
}

// "Skip defer check if balance change impossible" is the engine's pawn rule of a deferral; "let program
// automatically dyn.relax heuristics" shows the ply stack's switch (on after a reset) and is read back into it.
TEST_F(HeuristicsDialogMoveLists, TheDeferralSwitches)
{
    TChessboard& b = P.Root();
    EXPECT_FALSE(In.IsChecked(SkipDeferCheckIfBalanceFixed));
    EXPECT_TRUE(In.IsChecked(AutoDynamicRelaxation));
    In.Checked[SkipDeferCheckIfBalanceFixed] = true;
    In.Checked[AutoDynamicRelaxation] = false;
    const THeuristicsReadResult r = Read();
    ASSERT_TRUE(r.bAccepted) << Refusal(r);
    EXPECT_EQ(r.Choice.bDeferCheckNeedsPawn, 1);
    EXPECT_EQ(r.Choice.bAutoDynamicRelaxation, 0);
    ApplyHeuristicsChoice(b, r.Choice);
    EXPECT_EQ(P.State().bDeferCheckNeedsPawn, 1);
    const THeuristicsDialogInput shown = FillHeuristicsDialogInput(b);
    EXPECT_TRUE(shown.IsChecked(SkipDeferCheckIfBalanceFixed));
    EXPECT_FALSE(shown.IsChecked(AutoDynamicRelaxation));
}

}  // namespace
