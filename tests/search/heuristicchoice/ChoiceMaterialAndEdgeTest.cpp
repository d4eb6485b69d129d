// The steps of the choice of special heuristics that keep material and hold the black king on the edge:
// tables of hand positions at the rules' edges (which SH_ bits and parameters each step leaves), and the
// trial searches of these steps going through the choice's cache (no setting searched twice). The trial
// search itself is replaced through the ply stack's runner by one that answers by the Heur word it is asked
// under, so each case says which trials mate.
#include <cstring>
#include <functional>
#include <map>

#include "bench/SolveCommands.h"
#include "core/AttacksGeometry.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/boardtests/WhitePromotionTests.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TSearchStateData& State(TChessboard& b) { return b.PlyStack->SearchState.Data; }

// The runner's answers: a trial mates when its Heur word (SH_KEYWHITEFIGURE aside) is listed with 1.
struct TTrialLog {
    int Calls = 0;
    u8 WithExceptions = 0;  // the answer of every trial of the strict edge rule with exceptions
    std::map<u32, u8> Answers;
    std::vector<u32> Asked;
};
TTrialLog g_trials;

u8 AnsweringRunner(TChessboard& b, u16, u16, bool)
{
    ++g_trials.Calls;
    const u32 heur = b.Heur & ~(u32)SH_KEYWHITEFIGURE;
    g_trials.Asked.push_back(heur);
    if ((heur & SH_KEEPKINGONTHEEDGE) && State(b).KeepKingOnTheEdgeStrict && State(b).bKeepKingAllowExceptions) return g_trials.WithExceptions;
    const auto it = g_trials.Answers.find(heur);
    return it == g_trials.Answers.end() ? 0 : it->second;
}

// The facts of the earlier steps, from the board as they define them (PROMO, MOB, SMALL, LW left 0).
TChoiceFacts FactsOf(TChessboard& b)
{
    TChoiceFacts f;
    f.Q = (i8)b.WhiteQueens;
    f.QR = (i8)(b.WhiteQueens + b.WhiteRooks);
    f.OFF = f.OFFNOW = (i8)(b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights);
    const int king = b.BlackKingSquare();
    b.Fields[king] = EMPTY;
    f.BKFREE = (u8)CountBlackKingFreeFields(b);
    b.Fields[king] = BKING;
    f.WMAT = (u16)(9 * b.WhiteQueens + 5 * b.WhiteRooks + 3 * (b.WhiteBishops + b.WhiteKnights) + b.WhitePawns);
    f.BMAT = (u16)(9 * b.BlackQueens + 5 * b.BlackRooks + 3 * (b.BlackBishops + b.BlackKnights) + b.BlackPawns);
    f.ED = std::min(EdgeDistance[b.BlackKingFile], EdgeDistance[b.BlackKingRank]);
    f.Corner = (b.BlackKingFile == 0 || b.BlackKingFile == 7) && (b.BlackKingRank == 0 || b.BlackKingRank == 7);
    f.KDist = (u8)KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank);
    return f;
}

// One position with the state of a choice, the trial runner installed.
struct TChoiceBoard {
    TFenBoard Board;
    TSpecialHeuristicsChoice Choice;
    TChoiceBoard(const std::string& fen, int plies = 15) : Board(fen, plies)
    {
        g_trials = TTrialLog{};
        ResetSpecialHeuristicsChoiceState(*Board);
        State(*Board).TrialSearchRunner = &AnsweringRunner;
        Board->Heur = 0;
        Board->HeurParams = ComputeHeurParams(*Board);
        Choice.Facts = FactsOf(*Board);
    }
    TChessboard& B() { return *Board; }
};

using TStep = void (*)(TChessboard&, TSpecialHeuristicsChoice&);
using TAdjust = std::function<void(TChoiceBoard&)>;

struct TStepCase {
    TStep Step;
    const char* Fen;
    u32 HeurBefore;
    TAdjust Adjust;  // facts or ply-stack fields the case sets before the step; may be empty
    u32 HeurAfter;
    const char* What;
};

void RunStepCases(const std::vector<TStepCase>& cases)
{
    for (const TStepCase& c : cases) {
        TChoiceBoard p(c.Fen);
        p.B().Heur = c.HeurBefore;
        if (c.Adjust) c.Adjust(p);
        c.Step(p.B(), p.Choice);
        EXPECT_EQ(p.B().Heur, c.HeurAfter) << c.What << ": " << c.Fen << " (" << std::hex << p.B().Heur << ")";
    }
}

constexpr u32 PF = SH_DONTLETPROMOTEDFIGUREMOVE, PQ = SH_DONTLETPROMOTEDQUEENMOVE;

TEST(ChoiceMaterialSteps, SaveQueenWithTheQueen)
{
    const TAdjust noFreeField = [](TChoiceBoard& p) { p.Choice.Facts.BKFREE = 0; };
    const TAdjust muchMaterial = [](TChoiceBoard& p) { p.Choice.Facts.WMAT = 22; };
    RunStepCases({
        {ChooseStep16, "6kn/8/8/8/8/8/8/K2Q4 w - -", 0, {}, SH_SAVEQUEENROOK, "a queen against a free knight"},
        {ChooseStep16, "6kn/8/8/8/8/8/8/K2Q4 w - -", 0, muchMaterial, 0, "White's material at 22"},
        {ChooseStep16, "6k1/8/8/8/8/8/8/K2Q4 w - -", 0, {}, 0, "four free fields, and no black figure that is not trapped"},
        {ChooseStep16, "6k1/8/8/8/8/8/8/KR1Q4 w - -", 0, {}, 0, "a white rook beside the queen"},
        {ChooseStep16, "7k/8/8/8/8/8/8/KB1Q4 w - -", 0, {}, 0, "a corner on the eighth rank with a bishop"},
        {ChooseStep16, "7k/8/8/8/8/8/8/KN1Q4 w - -", 0, {}, 0, "a corner with a knight"},
        {ChooseStep16, "7k/8/8/8/8/8/8/K2Q4 w - -", 0, {}, SH_SAVEQUEENROOK, "a corner without a minor figure"},
        {ChooseStep16, "8/8/8/7Q/8/8/8/k5BK w - -", 0, {}, SH_SAVEQUEENROOK, "first rank, bishop of the king's colour, free fields"},
        {ChooseStep16, "8/8/8/7Q/8/8/8/k5BK w - -", 0, noFreeField, 0, "the same without a free field"},
        {ChooseStep16, "8/8/8/7Q/8/8/7K/k6B w - -", 0, noFreeField, SH_SAVEQUEENROOK, "a bishop of the other colour"},
        {ChooseStep16, "4k2r/6P1/8/8/8/8/8/K2Q4 w - -", 0, {}, 0, "a pawn on g7 promotes safely"},
        {ChooseStep16, "n7/6Pk/8/8/8/8/8/K2Q4 w - -", 0, {}, SH_SAVEQUEENROOK, "the king takes the new figure on g8"},
    });
}

// The queen is lifted for the count and put back on its square with its counter and tracked field.
TEST(ChoiceMaterialSteps, SaveQueenPutsTheQueenBack)
{
    TChoiceBoard p("7k/8/8/8/8/8/8/K2Q4 w - -");
    p.B().FigureFieldsValid = 0;
    p.B().WhiteQueenField = (i8)Sq("h1");  // stale
    ChooseStep16(p.B(), p.Choice);
    EXPECT_EQ(p.B().Fields[Sq("d1")], WQUEEN);
    EXPECT_EQ(p.B().Fields[Sq("h1")], EMPTY);
    EXPECT_EQ(p.B().WhiteQueens, 1);
    EXPECT_EQ(p.B().WhiteQueenField, (i8)Sq("d1"));
}

TEST(ChoiceMaterialSteps, SeventhRankPromotion)
{
    const struct { const char* Fen; bool Expected; const char* What; } kCases[] = {
        {"4k3/6P1/8/8/8/8/8/K7 w - -", true, "a free push"},
        {"6k1/6P1/8/8/8/8/8/K7 w - -", false, "the push is blocked by the king; nothing to take"},
        {"5rk1/6P1/8/8/8/8/8/K7 w - -", false, "the rook on f8 is defended by the king"},
        {"3r4/7P/8/8/8/8/8/K5k1 w - -", false, "the rook retakes on h8"},
        {"7r/6P1/8/8/8/8/8/K5k1 w - -", true, "the capture of the rook on h8 is not retaken"},
        {"6k1/8/8/8/8/8/P7/K7 w - -", false, "a pawn below the seventh rank"},
        {"4k3/8/8/8/8/8/8/K7 w - -", false, "no pawn"},
        {"r3k3/1P6/8/8/8/3n4/8/2K1r3 w - -", false, "double check: no pawn is examined"},
        {"r3k3/1P6/8/8/8/8/8/K7 w - -", true, "the checker on a8 is taken"},
        {"r3k3/1P6/8/8/8/8/8/r1K5 w - -", false, "a check from elsewhere skips the pawn"},
        {"3br2k/3P4/5n2/8/8/8/8/K7 w - -", false, "the knight retakes on e8 and no second pawn backs the capture"},
        {"3br2k/3P1P2/5n2/8/8/8/8/K7 w - -", true, "the pawn on f7 backs the capture that only the knight retakes"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, 9);
        EXPECT_EQ(CanWhitePawnPromoteFromSeventhRank(*b), c.Expected) << c.What << ": " << c.Fen;
    }
}

TEST(ChoiceMaterialSteps, RookAndBlackKingAndQueenChecks)
{
    const TAdjust lightWhite = [](TChoiceBoard& p) { p.Choice.Facts.LW = true; };
    const TAdjust trappedQueen = [](TChoiceBoard& p) { State(p.B()).TrappedQueenCount = 1; };
    RunStepCases({
        {ChooseStep17, "8/8/8/3k4/8/8/8/KRBB4 w - -", 0, {}, 0, "two minor figures beside the rook"},
        {ChooseStep19, "8/8/8/3k4/8/3K4/8/2B1B3 w - -", 0, {}, SH_DONTRECEDEBLACKKING, "minor figures, kings two apart"},
        {ChooseStep19, "8/8/8/3k4/8/3K4/8/2B1B3 w - -", 0, lightWhite, 0, "light material that cannot mate"},
        {ChooseStep19, "8/8/8/3k4/8/8/3K4/2B1B3 w - -", 0, {}, 0, "kings three apart"},
        {ChooseStep19, "7r/8/8/3k4/8/3K4/8/2B1B3 w - -", 0, {}, 0, "a black rook"},
        {ChooseStep19, "k7/8/2K5/8/8/8/8/2B1B3 w - -", 0, {}, 0, "the black king on the edge"},
        {ChooseStep20, "8/8/8/3k4/8/3K4/8/2B1B3 w - -", SH_DONTLETBLACKQUEENCHECKTWICE, {}, SH_DONTLETBLACKQUEENCHECKTWICE,
         "no black queen: the bit stays as it was"},
        {ChooseStep20, "8/8/8/3k4/8/3K4/8/2B1B3 w - -", 0, {}, 0, "no black queen: none set"},
        {ChooseStep20, "q7/8/8/3k4/8/3K4/8/2B1B3 w - -", 0, trappedQueen, 0, "White's material is not overwhelming"},
    });
}

TEST(ChoiceMaterialSteps, DontLoseAnyFigures)
{
    const TAdjust crowded = [](TChoiceBoard& p) { p.Choice.N620 = 1; };
    const u32 edge = SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK | SH_ASSERTBLACKKINGSURROUNDED;
    RunStepCases({
        {ChooseStep24, "qr6/r7/2k5/8/8/8/8/3NQ2K w - -", 0, {}, SH_DONTLOSEANYFIGURES, "queen and knight against heavy figures"},
        {ChooseStep24, "qr6/r7/2k5/8/8/8/8/3NQ2K w - -", 0, crowded, 0, "a crowded king area"},
        {ChooseStep24, "qr6/r7/1pkp4/8/8/8/8/3NQ2K w - -", 0, {}, 0, "two black units beside the king"},
        {ChooseStep24, "qr6/8/2k5/8/8/8/8/3NQ2K w - -", 0, {}, 0, "Black's material not half as much again"},
        {ChooseStep24, "qr6/r7/2k5/8/8/8/P7/3NQ2K w - -", 0, {}, 0, "a white pawn"},
        {ChooseStep25, "7q/8/1P2k3/8/4K3/8/8/R7 w - -", edge, {}, SH_DONTLOSEANYFIGURES, "a pawn on b6 before promotion"},
        {ChooseStep25, "7q/8/P3k3/8/4K3/8/8/R7 w - -", edge, {}, edge, "a pawn on a6 does not count"},
        {ChooseStep25, "7q/8/1P2k3/8/8/8/8/R5K1 w - -", edge, {}, edge, "kings four apart"},
        {ChooseStep25, "7q/8/1P2k3/8/4K3/8/8/RB6 w - -", edge, {}, edge, "a second white officer"},
        {ChooseStep25, "8/8/1P2k3/8/4K3/8/8/R7 w - -", edge, {}, edge, "Black's material not ahead"},
    });
    TChoiceBoard p("7q/8/1P2k3/8/4K3/8/8/R7 w - -");
    ChooseStep25(p.B(), p.Choice);
    EXPECT_EQ(State(p.B()).DontLoseFiguresPawnMode, 2);
    EXPECT_EQ(p.Choice.K, 1);
}

TEST(ChoiceMaterialSteps, RelaxationAfterACapture)
{
    const struct { const char* Fen; u32 Heur; u8 TrappedRooks; u8 Expected; const char* What; } kCases[] = {
        {"q7/8/4k3/8/1r6/8/8/1B4K1 w - -", SH_KEEPKINGONTHEEDGE, 1, 1, "a free queen White does not attack, the rook trapped"},
        {"q7/8/4k3/8/1r6/8/8/1B4K1 w - -", SH_KEEPKINGWITHINEXTEDGE, 1, 1, "under the extended edge"},
        {"q7/8/4k3/8/1r6/8/8/1B4K1 w - -", SH_ASSERTBLACKKINGSURROUNDED, 1, 0, "no edge rule"},
        {"q7/8/4k3/8/1r6/8/8/1B4K1 w - -", SH_KEEPKINGONTHEEDGE, 0, 0, "a free rook"},
        {"q7/8/4k3/8/1r6/5B2/8/6K1 w - -", SH_KEEPKINGONTHEEDGE, 1, 0, "the bishop attacks the queen"},
        {"q7/8/4k3/8/1r6/8/8/1R4K1 w - -", SH_KEEPKINGONTHEEDGE, 1, 0, "a white rook"},
    };
    for (const auto& c : kCases) {
        TChoiceBoard p(c.Fen);
        p.B().Heur = c.Heur;
        State(p.B()).TrappedRookCount = c.TrappedRooks;
        State(p.B()).DeferCheckMoves = 7;
        ChooseStep37(p.B(), p.Choice);
        EXPECT_EQ(State(p.B()).DynRelaxCaptures, c.Expected) << c.What;
        EXPECT_EQ(State(p.B()).DeferCheckMoves, c.Expected ? 0 : 7) << c.What;
    }
}

// Step 43 keeps a promoted-figure rule only where White mates under it: by the trials' answers.
TEST(ChoiceMaterialSteps, PromotedFigureRuleAgainstTheTrials)
{
    const struct {
        const char* Fen;
        u32 Heur;
        std::map<u32, u8> Answers;
        u32 Expected;
        u8 Strict;
        const char* What;
    } kCases[] = {
        {"4k3/8/8/8/8/8/p7/K2Q3r w - -", PF | SH_KEEPKINGONTHEEDGE, {{PF | SH_KEEPKINGONTHEEDGE, 1}}, PF | SH_KEEPKINGONTHEEDGE, 1,
         "mates under both"},
        {"4k3/8/8/8/8/8/p7/K2Q3r w - -", PF | SH_KEEPKINGONTHEEDGE, {{SH_KEEPKINGONTHEEDGE, 1}}, SH_KEEPKINGONTHEEDGE, 1,
         "mates only without the promoted-figure rule"},
        {"4k3/8/8/8/8/8/p7/K2Q3r w - -", PF | PQ | SH_KEEPKINGONTHEEDGE, {{SH_KEEPKINGONTHEEDGE, 1}}, SH_KEEPKINGONTHEEDGE, 1,
         "both rules: the figure rule is the one tried"},
        {"4k3/8/8/8/8/8/p7/K2Q3r w - -", PF | SH_KEEPKINGONTHEEDGE, {}, PF | SH_KEEPKINGONTHEEDGE, 0,
         "no mate at all on the edge: the edge rule is loosened, the promoted rule stays"},
        {"8/8/8/2k5/8/8/p7/K2Q3r w - -", PF | SH_KEEPKINGONTHEEDGE, {}, PF | SH_KEEPKINGONTHEEDGE, 1,
         "no mate at all off the edge: both stay strict"},
        {"4k3/8/8/8/8/8/p7/K2Q4 w - -", PQ | SH_KEEPKINGONTHEEDGE, {{PQ, 0}}, SH_KEEPKINGONTHEEDGE, 1,
         "no black figure: the rule is tried alone against no rule"},
        {"4k3/8/8/8/8/8/p7/K2Q3r w - -", PF | SH_DONTLOSEANYFIGURES | SH_SAVEQUEENROOK, {{PF, 1}}, PF | SH_DONTLOSEANYFIGURES, 1,
         "SH_DONTLOSEANYFIGURES takes SH_SAVEQUEEN/ROOK's place"},
    };
    for (const auto& c : kCases) {
        TChoiceBoard p(c.Fen);
        p.B().Heur = c.Heur;
        State(p.B()).KeepKingOnTheEdgeStrict = 1;
        g_trials.Answers = c.Answers;
        ChooseStep43(p.B(), p.Choice);
        EXPECT_EQ(p.B().Heur, c.Expected) << c.What << std::hex << " " << p.B().Heur;
        EXPECT_EQ(State(p.B()).KeepKingOnTheEdgeStrict, c.Strict) << c.What;
        // Each trial setting is searched once: the runner never sees the same word at the same strictness twice.
        std::set<std::pair<u32, u32>> settings;
        for (const auto& entry : p.Choice.TrialCache) settings.insert(entry.first);
        EXPECT_EQ((size_t)g_trials.Calls, settings.size()) << c.What;
    }
}

TEST(ChoiceMaterialSteps, PromotedQueenRules)
{
    RunStepCases({
        {ChooseStep47, "4k3/8/8/8/8/8/p7/K2N4 w - -", PF, {}, PQ, "a lone knight: the queen rule instead"},
        {ChooseStep47, "4k3/8/8/8/8/8/p6P/K2N4 w - -", PF, {}, PF, "a white pawn too"},
        {ChooseStep47, "4k3/8/8/8/8/8/p7/K2B4 w - -", PF, {}, PF, "a lone bishop"},
        {ChooseStep48, "4k3/8/8/8/8/7Q/ppppp3/7K w - -", PQ, {}, SH_DONTLETBLACKQUEENCHECKTWICE, "five black pawns, a white queen"},
        {ChooseStep48, "4k3/8/8/8/8/7Q/pppp4/7K w - -", PQ, {}, PQ, "four black pawns"},
        {ChooseStep48, "4k3/8/8/8/8/7R/ppppp3/7K w - -", PQ, {}, PQ, "no white queen and no safe promotion"},
    });
    TChoiceBoard dominant("4k3/8/8/8/8/8/p7/KQQR4 w - -");
    dominant.B().Heur = PQ;
    ChooseStep46(dominant.B(), dominant.Choice);
    EXPECT_EQ(State(dominant.B()).bMayDropPromotedQueenMove, 1);
}

// --- the first edge stage ---

TEST(ChoiceEdgeFirstStage, EdgeRuleOnTheEdgeLine)
{
    const u32 others = SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    const struct {
        const char* Fen;
        std::map<u32, u8> Answers;
        u8 Strict, Exceptions;
        const char* What;
    } kCases[] = {
        {"4k3/8/8/8/8/8/8/K2Q4 w - -", {{SH_KEEPKINGONTHEEDGE, 1}}, 1, 0, "a white queen asks for the strict rule, which mates"},
        {"4k3/8/8/8/8/8/8/K2Q4 w - -", {}, 0, 0, "the strict trials fail: the plain edge rule"},
        {"3rkr2/8/8/8/8/8/8/K2N2N1 w - -", {}, 0, 0, "Black has two free defended figures: no strict trial"},
    };
    for (const auto& c : kCases) {
        TChoiceBoard p(c.Fen);
        p.B().Heur = others;
        g_trials.Answers = c.Answers;
        ChooseStep22(p.B(), p.Choice);
        EXPECT_EQ(p.B().Heur, (u32)SH_KEEPKINGONTHEEDGE) << c.What;
        EXPECT_EQ(State(p.B()).KeepKingOnTheEdgeStrict, c.Strict) << c.What;
        EXPECT_EQ(State(p.B()).bKeepKingAllowExceptions, c.Exceptions) << c.What;
    }
}

// The strict trial of each variant is searched once per choice: a second round of the steps reads its byte
// and the cache.
TEST(ChoiceEdgeFirstStage, StrictTrialsAreSearchedOnce)
{
    TChoiceBoard p("4k3/8/8/8/8/8/8/K2Q4 w - -");
    ChooseStep22(p.B(), p.Choice);
    EXPECT_EQ(p.Choice.S0, 0) << "the strict trial without exceptions is known to fail";
    EXPECT_EQ(p.Choice.S1, 255);
    const int calls = g_trials.Calls;
    EXPECT_EQ(calls, 2) << "the strict trial and the almost-strict trial alone";
    p.B().Heur = 0;
    ChooseStep22(p.B(), p.Choice);
    EXPECT_EQ(g_trials.Calls, calls) << "the second round searches nothing again";
}

TEST(ChoiceEdgeFirstStage, FirstEdgeBlock)
{
    TAdjust trappedAndMobile = [](TChoiceBoard& p) { p.Choice.Facts.MOB = 2; };
    {
        // The almost-strict trial mates: the strict rule with exceptions, the surround rule kept for later.
        TChoiceBoard p("8/8/8/3k4/8/8/8/KQ6 w - -");
        p.Choice.Facts.BKFREE = 1;
        g_trials.WithExceptions = 1;
        ChooseStep21(p.B(), p.Choice);
        EXPECT_EQ(p.B().Heur, (u32)SH_KEEPKINGONTHEEDGE);
        EXPECT_EQ(State(p.B()).KeepKingOnTheEdgeStrict, 1);
        EXPECT_EQ(State(p.B()).bKeepKingAllowExceptions, 1);
        EXPECT_EQ(State(p.B()).bEdgeEarlySurround, 1);
        EXPECT_EQ(p.Choice.OPEN, 0);
    }
    {
        // No trial mates: two white queens still choose the strict rule, but the trapped-figure rule that
        // follows takes the bit away again when its strict trial fails, leaving the strictness set.
        TChoiceBoard p("8/8/8/3k4/8/8/8/KQQ5 w - -", 15);
        p.Choice.Facts.BKFREE = 0;
        trappedAndMobile(p);
        State(p.B()).KeepKingOnTheEdgeStrict = 0;
        ChooseStep21(p.B(), p.Choice);
        EXPECT_EQ(p.B().Heur & SH_KEEPKINGONTHEEDGE, 0u);
        EXPECT_EQ(State(p.B()).KeepKingOnTheEdgeStrict, 1);
        EXPECT_EQ(p.Choice.S0, 0);
    }
    {
        // The same with the strict trial mating keeps the rule.
        TChoiceBoard p("8/8/8/3k4/8/8/8/KQQ5 w - -", 15);
        p.Choice.Facts.BKFREE = 0;
        trappedAndMobile(p);
        p.B().Heur = SH_ASSERTBLACKKINGSURROUNDED;
        g_trials.Answers = {{SH_KEEPKINGONTHEEDGE, 1}};
        ChooseStep21(p.B(), p.Choice);
        EXPECT_EQ(p.B().Heur, (u32)SH_KEEPKINGONTHEEDGE);
        EXPECT_EQ(p.Choice.OPEN, 0);
    }
    {
        // A black king on the edge line: the block does not run.
        TChoiceBoard p("3k4/8/8/8/8/8/8/KQQ5 w - -");
        g_trials.Answers = {{SH_KEEPKINGONTHEEDGE, 1}};
        ChooseStep21(p.B(), p.Choice);
        EXPECT_EQ(p.B().Heur, 0u);
        EXPECT_EQ(p.Choice.OPEN, 1);
        EXPECT_EQ(g_trials.Calls, 0);
    }
}

// A black king on the sixth rank, hemmed in by two knights and a rook on the seventh (too few guards for the
// strict rule on their own), with a white pawn two ranks below it and one beside that pawn: the strict edge
// rule, unless Black can take the middle pawn, or has no untakeable side pawn (the left one first, then the
// right), or the king stands below the fifth rank. No trial mates here.
TEST(ChoiceEdgeFirstStage, PawnWallBelowTheKing)
{
    const struct { const char* Fen; bool Strict; const char* What; } kCases[] = {
        {"8/R7/4k3/8/2NPP1N1/8/8/7K w - -", true, "pawns e4 and d4"},
        {"8/R7/4k3/8/2N1P1N1/8/8/7K w - -", false, "no pawn beside e4"},
        {"8/R7/4k3/R7/2NPP1N1/8/8/7K w - -", true, "a second rook on the fifth rank"},
        {"8/R7/4k3/R7/2NPP1N1/2n5/8/7K w - -", false, "the knight c3 takes the middle pawn (the rook a5 guards its fields too)"},
        {"8/R7/4k3/8/2NPPPN1/1n6/8/7K w - -", true, "the knight b3 takes d4, f4 is safe"},
        {"8/R7/4k3/8/2NPP1N1/1n6/8/7K w - -", false, "the knight b3 takes the only side pawn"},
        {"8/8/8/R7/4k3/8/2NPP1N1/7K w - -", false, "the king on the fourth rank"},
    };
    for (const auto& c : kCases) {
        TChoiceBoard p(c.Fen);
        ASSERT_EQ(p.Choice.Facts.BKFREE, 0) << c.What;
        ChooseStep21(p.B(), p.Choice);
        EXPECT_EQ(p.B().Heur, c.Strict ? (u32)SH_KEEPKINGONTHEEDGE : 0u) << c.What;
        EXPECT_EQ(p.Choice.OPEN, c.Strict ? 0 : 1) << c.What;
        // At most the almost-strict trial (not with a black knight, which has safe moves); the wall needs none.
        EXPECT_LE(g_trials.Asked.size(), 1u) << c.What;
    }
}

TEST(ChoiceEdgeFirstStage, SurroundedKingLoopHead)
{
    const TAdjust noFreeField = [](TChoiceBoard& p) { p.Choice.Facts.BKFREE = 0; };
    const TAdjust threeFreeFields = [](TChoiceBoard& p) { p.Choice.Facts.BKFREE = 3; };
    const TAdjust lightWhite = [](TChoiceBoard& p) {
        p.Choice.Facts.BKFREE = 0;
        p.Choice.Facts.LW = true;
    };
    const TAdjust edgeChosen = [](TChoiceBoard& p) {
        p.Choice.Facts.BKFREE = 0;
        p.Choice.OPEN = 0;
    };
    const u32 surround = SH_ASSERTBLACKKINGSURROUNDED;
    RunStepCases({
        {ChooseStep23, "8/8/8/3k4/8/8/8/K1BBN3 w - -", 0, noFreeField, surround | SH_DONTLOSEANYFIGURES, "three minor figures"},
        {ChooseStep23, "8/8/8/3k4/8/8/7p/K1BBN3 w - -", 0, noFreeField, surround | SH_DONTLOSEANYFIGURES | PQ, "with a black pawn"},
        {ChooseStep23, "8/8/8/3k4/8/8/8/K1BBN3 w - -", 0, lightWhite, surround, "light material: figures may be lost"},
        {ChooseStep23, "8/8/8/3k4/8/8/7p/K1BBN3 w - -", 0, threeFreeFields, SH_DONTLOSEANYFIGURES | PQ, "three free fields"},
        {ChooseStep23, "8/8/8/3k4/8/8/8/K1BBN3 w - -", SH_KEEPKINGONTHEEDGE, edgeChosen, SH_KEEPKINGONTHEEDGE | SH_DONTLOSEANYFIGURES,
         "the strict edge rule chosen stays"},
        {ChooseStep23, "8/8/8/3k4/8/8/8/K1BBN3 w - -", SH_KEEPKINGONTHEEDGE, noFreeField, surround | SH_DONTLOSEANYFIGURES,
         "an open edge rule gives way"},
        {ChooseStep23, "8/8/8/3k4/8/8/8/KQ6 w - -", 0, noFreeField, 0, "a white queen"},
        {ChooseStep23, "8/8/8/3k4/8/8/8/KRBB4 w - -", 0, noFreeField, surround | SH_DONTLOSEANYFIGURES, "a rook and two bishops"},
        {ChooseStep23, "8/8/8/3k4/8/8/8/KRBBN3 w - -", 0, noFreeField, surround, "a rook and three minor figures"},
        {ChooseStep23, "8/8/8/3k4/8/8/8/KRRB4 w - -", 0, noFreeField, 0, "two rooks"},
        {ChooseStep23, "3k4/8/8/8/8/8/8/K1BBN3 w - -", 0, noFreeField, 0, "the black king on the edge line"},
        {ChooseStep23, "8/7P/8/3k4/8/8/8/K1BBN3 w - -", 0, noFreeField, 0, "an unstoppable white pawn"},
    });
    TChoiceBoard p("8/8/8/3k4/8/8/8/K1BBN3 w - -");
    ChooseStep23(p.B(), p.Choice);
    ChooseStep23(p.B(), p.Choice);
    EXPECT_EQ(p.Choice.EdgeLoopRound, 2);
}

// A trial search to the board's full depth: its copy of the board must not stand in the slot its own
// children use (it would overwrite itself with its first move and count its plies below zero).
TEST(ChoiceTrialSearches, FullDepthSearchFindsTheMates)
{
    const struct { const char* Fen; int N; u8 Expected; } kCases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - -", 2, 1},
        {"k7/8/1K6/8/8/8/8/7R w - -", 3, 1},
        {"8/8/8/3RK3/8/5N2/2k2r2/8 w - -", 3, 0},
        {"7k/8/5K2/8/8/8/8/6R1 w - -", 3, 1},
    };
    for (const auto& c : kCases) {
        TFenProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(c.Fen, c.N, error)) << error;
        SetUpTemporaryRegisterForSolve(problem.Problem());
        TChessboard& b = *problem.Problem().StartBoard;
        const TChessboard before = b;
        EXPECT_EQ(SearchWhiteNodeToDepth(b, b.PliesLeft), c.Expected) << c.Fen << " in " << c.N;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0) << c.Fen;
    }
}

} // namespace
