// The node analysis of White's move preparation: what it switches on for the subtree, and only in
// heuristic passes; the node values it reads.
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardmeasures/WhiteMoveIndications.h"
#include "search/movepreparation/NodeAnalysis.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/PredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// After b7-b8=Q+ and the black king's step aside, White owns only the new queen and the black king has
// free squares: a heuristic pass arms the queen saving, the last pass (Heur 0) never does, since the queen
// saving would cut that exact pass (a line that lets the queen go would be given up unsearched).
TEST(NodeAnalysis, QueenSavingOnlyInHeuristicPasses)
{
    struct TCase {
        u32 Heur;
        const char* Reply;
        bool Armed;
        const char* Why;
    } cases[] = {
        {0, "h8h7", false, "the last pass keeps every heuristic off"},
        {SH_KEEPKINGONTHEEDGE, "h8h7", true, "a heuristic pass arms it"},
        {SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK, "h8h7", true, "already on: nothing changes"},
    };
    for (const TCase& c : cases) {
        TFenBoard root("7k/1P6/8/8/8/8/8/K7 w - - 0 1", 9);
        TChessboard* node = PlayLine(*root, {"b7b8q", c.Reply});
        ASSERT_NE(node, nullptr);
        node->Heur = c.Heur;
        node->HeurParams = ComputeHeurParams(*node);
        const u32 params = node->HeurParams;
        ArmQueenSaving(*node);
        EXPECT_EQ((node->Heur & SH_SAVEQUEENROOK) != 0, c.Armed) << c.Why;
        EXPECT_EQ(node->Heur & ~SH_SAVEQUEENROOK, c.Heur & ~SH_SAVEQUEENROOK) << c.Why;
        if (c.Heur == 0) {
            EXPECT_EQ(node->HeurParams, params) << c.Why;
        }
    }
}

// An empty list goes through the node's stages as any other: the queen saving is armed for the subtree, the
// count given back is 0 and the nesting is given back.
TEST(NodeAnalysis, EmptyListStillArmsTheNode)
{
    TFenBoard root("7k/1P6/8/8/8/8/8/K7 w - - 0 1", 9);
    TChessboard* node = PlayLine(*root, {"b7b8q", "h8h7"});
    ASSERT_NE(node, nullptr);
    node->Heur = SH_KEEPKINGONTHEEDGE;
    node->HeurParams = ComputeHeurParams(*node);
    TMove moves[MaxMovesPerPosition];
    EXPECT_EQ(PrepareWhiteMoveList(*node, 0, moves, nullptr, nullptr, false, nullptr), 0);
    EXPECT_NE(node->Heur & SH_SAVEQUEENROOK, 0u);
    EXPECT_EQ(node->PlyStack->SearchState.Data.PreparationNesting, 0);
}

// A board with no ply left, or without a ply stack, gives the list back as it came: every stage plays its
// trial moves on scratch boards one ply lower, which such a board does not have.
TEST(NodeAnalysis, BoardWithoutPliesKeepsItsList)
{
    for (const bool noStack : {false, true}) {
        TFenBoard root("7k/1P6/8/8/8/8/8/K5Q1 w - - 0 1", 9);
        TMove moves[MaxMovesPerPosition];
        const u8 count = GenerateFullWhiteMoveList(*root, moves);
        ASSERT_GT(count, 2);
        for (u8 i = 0; i < count; ++i) moves[i].SortKey = (u8)(100 + i);
        TChessboard board = *root;
        if (noStack) board.PlyStack = nullptr;
        else board.PliesLeft = 0;
        EXPECT_EQ(PrepareWhiteMoveList(board, count, moves, nullptr, nullptr, false, nullptr), count);
        for (u8 i = 0; i < count; ++i) EXPECT_EQ(moves[i].SortKey, 100 + i) << "the keys stay as they came";
        EXPECT_EQ(root->PlyStack->SearchState.Data.PreparationNesting, 0);
    }
}

// The problem's sort indications steer a node up to the map's last move number, also at a move number
// that has no indication of its own (nothing then matches, and the scoring's raise and lowering of the keys
// cancel); never past it, nor inside a nested probe.
TEST(NodeAnalysis, IndicationsAreUsableUpToTheMapsLastMoveNumber)
{
    const struct {
        std::vector<i16> Numbers;  // move numbers that carry an indication
        int WhiteMoves;            // White moves made before the node
        u8 ProbeNesting;
        bool Usable;
        const char* Why;
    } cases[] = {
        {{3}, 0, 0, true, "a later move has an indication, this one none"},
        {{1}, 0, 0, true, "an indication for this move"},
        {{1}, 1, 0, false, "past the map's last move number"},
        {{0}, 0, 0, false, "only indications for every move: the last number is 0"},
        {{0, 2}, 1, 0, true, "indications for every move up to move 2"},
        {{3}, 0, 1, false, "a nested probe"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/8/8/8/8/8/6PP/R6K w - - 0 1", 5, error)) << error;
        SortIndication nowhere{};
        nowhere.To = 64;
        for (const i16 number : c.Numbers) p.Problem.ActiveSortIndications[number].push_back(nowhere);
        TChessboard* node = c.WhiteMoves == 0 ? &p.Root() : PlayLine(p.Root(), {"h2h3", "h8g8"});
        ASSERT_NE(node, nullptr);
        node->PlyStack->SearchState.Data.MateProbeNesting = c.ProbeNesting;
        TIndications ind;
        EXPECT_EQ(AreIndicationsUsable(*node, ind), c.Usable) << c.Why;
        TIndications mode;
        EXPECT_EQ(IsIndicationModeOn(*node, mode), c.Usable) << c.Why;
        node->PlyStack->SearchState.Data.MateProbeNesting = 0;
    }
}

// A hint's check minimum compares with the move's check kind: 1 any check, 2 a double or a discovered check
// (a single check by a figure other than the one that moved); a castling that checks with its rook checks
// directly.
// A hint's check level: 1 check, 2 double check. At a node a discovered single check is a check; in the kind
// of a solve's root moves it counts as a double check.
TEST(NodeAnalysis, IndicationCheckLevels)
{
    const struct {
        const char* Fen;
        const char* Move;
        u8 MinimumCheck;
        bool RootKind;
        int Expected;  // MatchIndication's answer
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/7N/8/8/KR5R w - - 0 1", "h4f5", 2, false, 0, "a discovered check is a single check"},
        {"7k/8/8/8/7N/8/8/KR5R w - - 0 1", "h4f5", 1, false, 1, "a discovered check meets the minimum of 1"},
        {"7k/8/8/8/7N/8/8/KR5R w - - 0 1", "h4f5", 2, true, 1, "root kind: a discovered check counts 2"},
        {"7k/8/8/8/7N/8/8/KR5R w - - 0 1", "h4f3", 2, true, 1, "root kind: discovered, the knight away from the king"},
        {"7k/8/8/8/7N/8/8/KR5R w - - 0 1", "h4g6", 2, false, 1, "a double check"},
        {"7k/8/8/8/7N/8/8/KR5R w - - 0 1", "b1b8", 2, true, 0, "a plain check by the moved rook"},
        {"7k/8/8/8/7N/8/8/KR5R w - - 0 1", "b1b8", 1, false, 1, "a plain check meets the minimum of 1"},
        {"7k/8/8/8/7N/8/8/KR5R w - - 0 1", "a1a2", 1, false, 0, "no check"},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1, true, 1, "castling with a check by the rook"},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 2, true, 0, "the castling rook checks directly"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 5, error)) << error;
        const TMove move = LegalMove(p.Root(), c.Move);
        SortIndication hint{};
        hint.To = move.To;
        hint.Check = c.MinimumCheck;
        hint.CheckLine = 0;
        p.Problem.ActiveSortIndications[1].push_back(hint);
        TIndications ind;
        ASSERT_TRUE(AreIndicationsUsable(p.Root(), ind)) << c.Why;
        EXPECT_EQ(MatchIndication(p.Root(), ind, move, false, false, c.RootKind), c.Expected) << c.Why;
    }
}

// A hint's capture flag: in the search's rule an en-passant capture takes a unit; in the own order of a
// solve's root moves the flag reads the root's to-field, which an en-passant capture finds empty.
TEST(NodeAnalysis, IndicationCaptureFlagOfEnPassant)
{
    const struct {
        const char* From;
        const char* To;
        u8 Capture;
        bool ByToField;
        int Expected;
        const char* Why;
    } cases[] = {
        {"e5", "d6", 1, false, 1, "en passant captures in the search's rule"},
        {"e5", "d6", 0, false, 0, "so a hint for a quiet move does not match it"},
        {"e5", "d6", 1, true, 0, "the root order reads the empty to-field: no capture"},
        {"e5", "d6", 0, true, 1, "and a hint for a quiet move matches it"},
        {"c4", "c5", 1, true, 1, "a capture on an occupied to-field is one in the root order too"},
        {"c4", "c5", 1, false, 1, "as in the search's rule"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/8/8/2npP3/2Q5/8/8/K7 w - d6 0 1", 5, error)) << error;
        const TMove move{Sq(c.From), Sq(c.To), 0, 0};
        SortIndication hint{};
        hint.To = move.To;
        hint.From = move.From;
        hint.Capture = c.Capture;
        hint.CheckLine = 0;
        p.Problem.ActiveSortIndications[1].push_back(hint);
        TIndications ind;
        ASSERT_TRUE(AreIndicationsUsable(p.Root(), ind)) << c.Why;
        EXPECT_EQ(MatchIndication(p.Root(), ind, move, false, c.ByToField), c.Expected) << c.Why;
    }
}

TEST(NodeAnalysis, QueenSavingNeedsTheUntakenPromotion)
{
    // A black rook guards the promotion square: nothing is armed.
    TFenBoard guarded("r6k/1P6/8/8/8/8/8/7K w - - 0 1", 9);
    TChessboard* node = PlayLine(*guarded, {"b7b8q", "h8h7"});
    ASSERT_NE(node, nullptr);
    node->Heur = SH_KEEPKINGONTHEEDGE;
    ArmQueenSaving(*node);
    EXPECT_EQ(node->Heur, (u32)SH_KEEPKINGONTHEEDGE) << "the rook on a8 guards b8";
}

// The whole preparation under the last pass: the problem's safe-mode byte, Heur and HeurParams are the
// caller's, whatever the node analysis finds.
TEST(NodeAnalysis, LastPassChangesNoSharedSetting)
{
    const char* fens[] = {"7k/1P6/8/8/8/8/8/K7 w - - 0 1", "4k3/8/8/8/8/7P/1p1p4/4K2R w - - 0 1", "6bk/8/8/8/8/8/8/K5Q1 w - - 0 1"};
    for (const char* fen : fens) {
        TFenBoard b(fen, 9);
        TProblemContext problem;
        problem.SafeMode = 1;
        b->Problem = &problem;
        b->Heur = 0;
        const u32 params = b->HeurParams;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(*b, moves);
        u8 retry = 0;
        PrepareWhiteMoveList(*b, n, moves, nullptr, nullptr, false, &retry);
        EXPECT_EQ(problem.SafeMode, 1) << fen;
        EXPECT_EQ(b->Heur, 0u) << fen;
        EXPECT_EQ(b->HeurParams, params) << fen;
        EXPECT_EQ(retry, 0) << fen;
        EXPECT_EQ(b->PlyStack->SearchState.Data.PreparationNesting, 0) << "the nesting is given back on the way out";
        b->Problem = nullptr;
    }
}

// The lone queen's mode with the white king far off: a white pawn "near" the black king is one in the window
// of two files either side, from two ranks below the king to one above it, not any pawn within two steps.
TEST(NodeAnalysis, LoneQueenModeAndWhitePawnsNearTheKing)
{
    const struct {
        const char* Fen;
        u8 Mode;
        const char* Why;
    } cases[] = {
        {"Q7/8/4P3/3ppp2/4k3/8/8/K7 w - - 0 1", 1, "e6 is two steps away but two ranks above the king: not near"},
        {"Q7/8/8/3ppp2/4k3/8/2P5/K7 w - - 0 1", 0, "c2 lies in the window below the king: near"},
        {"Q7/8/8/3ppp2/4k3/8/P7/K7 w - - 0 1", 1, "a2 is off the window"},
        {"Q7/7P/8/3ppp2/4k3/8/8/K7 w - - 0 1", 0, "a pawn on the seventh rank"},
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen, 9);
        TNodeAnalysis a;
        AnalyseWhiteNode(*b, a);
        EXPECT_EQ(a.LoneQueenMode, c.Mode) << c.Why;
    }
}

TEST(NodeAnalysis, NodeValues)
{
    TFenBoard lone("7k/8/8/8/8/8/8/K5Q1 w - - 0 1", 9);
    TNodeAnalysis a;
    AnalyseWhiteNode(*lone, a);
    EXPECT_EQ(a.WhitePieces, 1);
    EXPECT_EQ(a.BlackPieces, 0);
    EXPECT_EQ(a.WhiteQueens, 1);
    EXPECT_EQ(a.LoneQueenMode, 1) << "a lone queen against a bare king near the edge";
    EXPECT_EQ(a.MoveNumber, 1);
    EXPECT_FALSE(a.DynamicUnblock);

    TFenBoard rookEnding("4k3/8/8/8/8/7P/1p1p4/4K2R w - - 0 1", 9);
    AnalyseWhiteNode(*rookEnding, a);
    EXPECT_EQ(a.LoneQueenMode, 0);
    EXPECT_FALSE(a.OneFigureCapture);
}

}  // namespace

namespace {

// After 1.Ng7+ Ke7 the black queen on a8 and the bishops are shut in, the king stands among its own officers
// on a field its bishop covers, and its other fields are the knight's: the node analysis arms the blocked
// figures' rule by itself, but only while the search may set that rule dynamically, and only in the outermost
// move preparation of the ply stack.
TEST(NodeAnalysis, DynamicUnblockArmingNeedsTheDynamicSwitch)
{
    struct TCase {
        u8 Dynamic;
        u8 Nesting;
        bool Armed;
    } const cases[] = {{1, 1, true}, {0, 1, false}, {1, 2, false}};
    for (const TCase& c : cases) {
        const u8 dynamic = c.Dynamic;
        TFenBoard root("qb1b1r2/pppp1p2/3pkp2/7N/8/8/8/K7 w - - 0 1", 9);
        TChessboard* node = PlayLine(*root, {"h5g7", "e6e7"});
        ASSERT_NE(node, nullptr);
        node->PlyStack->SearchState.Data.RootBoard = &*root;
        node->PlyStack->SearchState.Data.bDLFUDynamic = dynamic;
        node->Heur = SH_KEEPKINGONTHEEDGE;
        node->HeurParams = ComputeHeurParams(*node);
        node->PositionFlags |= PF_FRESH_BOARD;
        node->Pass = 1;
        node->PlyStack->SearchState.Data.PreparationNesting = c.Nesting;
        TNodeAnalysis out;
        AnalyseWhiteNode(*node, out);
        EXPECT_EQ(out.DynamicUnblock, c.Armed) << (int)dynamic << " " << (int)c.Nesting;
        EXPECT_EQ((node->Heur & SH_DONTLETFIGUREUNBLOCK) != 0, c.Armed) << (int)dynamic << " " << (int)c.Nesting;
    }
}

} // namespace
