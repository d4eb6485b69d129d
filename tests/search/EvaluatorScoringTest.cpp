// The position tests of the evaluator scoring and the rules of the White move preparation that act
// only under a special heuristic or a problem setting: what they answer on small positions, and that
// with them the list handed to the search still holds every legal move where it must.
#include <cstring>
#include <memory>
#include <set>

#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardfacts/BlackFigureWalledIn.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/movepreparation/CandidateMoveEvaluator.h"
#include "search/shortsearches/EvaluatorScoringPredicates.h"
#include "search/probes/CandidateLookAheads.h"
#include "search/boardtests/UnblockList.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "search/shortsearches/WhiteOtherFigureMoves.h"
#include "search/probes/WhiteSafeChecks.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "tests/search/SearchTestSupport.h"

namespace {

TChessboard& SetUpOrFail(TSearchProblem& p, const std::string& fen, int n)
{
    std::string error;
    EXPECT_TRUE(p.SetUp(fen, n, error)) << fen << ": " << error;
    return p.Root();
}

TMove MoveOf(const char* text)
{
    return {Sq(text), Sq(text + 2), 0, 0};
}

TEST(EvaluatorScoringPredicates, TrappedBlackFigures)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        u8 Class;
    } cases[] = {
        // A bishop in the corner behind a pawn, with a black rook on the board: shut in.
        {"1r5b/6p1/8/8/8/8/8/K1k5 w - - 0 1", "h8", 1},
        // The same without a black rook or queen: never counted.
        {"7b/6p1/8/8/8/8/8/K1k5 w - - 0 1", "h8", 0},
        // An open diagonal: free.
        {"1r5b/8/8/8/8/8/8/K1k5 w - - 0 1", "h8", 0},
        // On the first rank beside the white king's rank, walled by pawns, a black pawn on the far side.
        {"r7/8/8/7k/8/8/1P1P1p2/K1b5 w - - 0 1", "c1", 2},
        // A rook that can move, and a square with no bishop or rook.
        {"7k/8/8/8/3r4/8/8/K7 w - - 0 1", "d4", 0},
        {"7k/8/8/8/3n4/8/8/K7 w - - 0 1", "d4", 0},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        TChessboard& b = SetUpOrFail(p, c.Fen, 2);
        EXPECT_EQ(ClassifyTrappedBlackFigure(b, Sq(c.Field)), c.Class) << c.Fen;
    }
}

TEST(EvaluatorScoringPredicates, LinesFilesAndBatteries)
{
    TSearchProblem p;
    TChessboard& b = SetUpOrFail(p, "4k3/8/8/4b3/8/8/8/R3K2R w - - 0 1", 2);
    // Target a1 (the rook stays), field c3: the bishop on e5 stands behind c3 on the diagonal.
    EXPECT_TRUE(IsFieldBetweenMoveTargetAndBlackSlider(b, MoveOf("a1a1"), Sq("c3")));
    EXPECT_FALSE(IsFieldBetweenMoveTargetAndBlackSlider(b, MoveOf("h1h1"), Sq("c3"))) << "not on one line";
    EXPECT_FALSE(IsFieldBetweenMoveTargetAndBlackSlider(b, MoveOf("a1a1"), Sq("a1"))) << "the same square";
    // A rook behind c3 does not back a diagonal.
    TChessboard& r = SetUpOrFail(p, "4k3/8/8/4r3/8/8/8/R3K2R w - - 0 1", 2);
    EXPECT_FALSE(IsFieldBetweenMoveTargetAndBlackSlider(r, MoveOf("a1a1"), Sq("c3")));

    // Black pawns attack e6 from f7: the file above e4 is attacked, above e6 it no longer is.
    TChessboard& f = SetUpOrFail(p, "7k/5p2/8/8/8/8/8/4K3 w - - 0 1", 2);
    EXPECT_TRUE(IsFileAboveAttackedByBlack(f, 4, 3));
    EXPECT_FALSE(IsFileAboveAttackedByBlack(f, 4, 5));
    EXPECT_FALSE(IsFileAboveAttackedByBlack(f, 4, 6));

    // Rook and queen on the king's file are a battery; a bishop on it is not of the line's kind.
    TChessboard& q = SetUpOrFail(p, "4k3/4p3/8/8/4R3/8/4Q3/K7 w - - 0 1", 2);
    EXPECT_TRUE(HasWhiteBatteryOnBlackKingRay(q, 0, -1));
    EXPECT_FALSE(HasWhiteBatteryOnBlackKingRay(q, 1, -1));
    TChessboard& one = SetUpOrFail(p, "4k3/4p3/8/8/4R3/8/4B3/K7 w - - 0 1", 2);
    EXPECT_FALSE(HasWhiteBatteryOnBlackKingRay(one, 0, -1));
}

TEST(EvaluatorScoringPredicates, GuardFreeRaysAndRookPairs)
{
    TSearchProblem p;
    TChessboard& b = SetUpOrFail(p, "7k/8/8/8/8/8/8/K7 w - - 0 1", 2);
    EXPECT_EQ(CountGuardFreeSquaresOnRay(b, 0, 0, -1, -1), 0) << "leaves the board at once";
    EXPECT_EQ(CountGuardFreeSquaresOnRay(b, 0, 0, 1, 0), 7) << "nothing of Black's attacks the first rank";
    // A pawn alone does not guard a square; a pawn guarded by a knight does, and so does the knight.
    TChessboard& pawn = SetUpOrFail(p, "7k/8/8/8/8/8/3p4/K7 w - - 0 1", 2);
    EXPECT_EQ(CountGuardFreeSquaresOnRay(pawn, 0, 0, 1, 0), 7);
    TChessboard& guarded = SetUpOrFail(p, "7k/8/8/8/8/1n6/3p4/K7 w - - 0 1", 2);
    EXPECT_EQ(CountGuardFreeSquaresOnRay(guarded, 0, 0, 1, 0), 5) << "c1 (knight) and e1 (guarded pawn) are not free";

    // Two rooks on the files beside the king within two ranks; a third far off the king's lines.
    TChessboard& rooks = SetUpOrFail(p, "8/8/8/3k4/8/2R1R3/8/K6R w - - 0 1", 2);
    EXPECT_EQ(HasRookPairConfiguration(rooks), 2);
    // A rook far down the king's file counts only with a free way up to the rank next to the king.
    TChessboard& far = SetUpOrFail(p, "8/8/8/3k4/8/8/3p4/K2R4 w - - 0 1", 2);
    EXPECT_EQ(HasRookPairConfiguration(far), 0);
    TChessboard& open = SetUpOrFail(p, "8/8/8/3k4/3p4/8/8/K2R4 w - - 0 1", 2);
    EXPECT_EQ(HasRookPairConfiguration(open), 1);
}

TEST(EvaluatorScoringPredicates, BlackPieceMobility)
{
    TSearchProblem p;
    // The knight on e7 is pinned against its king by the rook on e1; the bishop on a8 is free. The
    // scoring asks both the geometric test (free jump fields) and the legal one (the pin holds it).
    TChessboard& b = SetUpOrFail(p, "b3k3/4n3/8/8/8/8/8/K3R3 w - - 0 1", 2);
    EXPECT_TRUE(BlackPieceHasMove(b, 4, 6));
    EXPECT_FALSE(b.CanBlackPieceMove(4, 6));
    EXPECT_TRUE(BlackPieceHasMove(b, 0, 7));
    EXPECT_TRUE(b.CanBlackPieceMove(0, 7));
    EXPECT_FALSE(BlackPieceHasMove(b, 4, 0)) << "a white figure";
    EXPECT_FALSE(b.CanBlackPieceMove(3, 3)) << "an empty square";
}

// A line on the heap, played from the root with the moves given.
struct TLine {
    std::vector<std::unique_ptr<TChessboard>> Boards;
    bool Play(TChessboard& root, std::initializer_list<const char*> moves)
    {
        TChessboard* current = &root;
        for (const char* text : moves) {
            auto next = std::make_unique<TChessboard>(*current);
            next->Parent = current;
            TMove m = MoveOf(text);
            const bool ok = current->IsWhiteToMove() ? next->MakeWhiteMove(&m) : next->MakeBlackMove(&m, false) == 1;
            if (!ok) return false;
            Boards.push_back(std::move(next));
            current = Boards.back().get();
        }
        return true;
    }
};

TEST(EvaluatorScoringPredicates, TempoLossOfTheLine)
{
    TSearchProblem p;
    TChessboard& root = SetUpOrFail(p, "7k/8/8/8/8/R6p/8/K7 w - - 0 1", 6);
    // The white king walks a triangle while the black king steps there and back: after five plies the
    // squares are those of the root, with Black to move.
    TLine line;
    ASSERT_TRUE(line.Play(root, {"a1b1", "h8g8", "b1b2", "g8h8", "b2a1"}));
    const TChessboard* equal = nullptr;
    EXPECT_EQ(FindTempoLossOfLine(*line.Boards.back(), equal), 1);
    EXPECT_EQ(equal, &root);
    // Two plies after the root nothing is compared yet, and the walk meets the root's missing parent.
    equal = nullptr;
    EXPECT_EQ(FindTempoLossOfLine(*line.Boards[1], equal), -1);
    EXPECT_EQ(equal, nullptr);
    // A pawn move ends the walk.
    TLine pawn;
    ASSERT_TRUE(pawn.Play(root, {"a1b2", "h3h2"}));
    EXPECT_EQ(FindTempoLossOfLine(*pawn.Boards.back(), equal), -1);
}

// A White pass starts on the white king's field, which the king held: it reads as an irreversible move, and
// the walk from the pass's child ends at once, though the root's squares stand five plies up.
TEST(EvaluatorScoringPredicates, TempoWalkEndsAtAWhitePass)
{
    TSearchProblem p;
    TChessboard& root = SetUpOrFail(p, "7k/8/8/8/8/R6p/8/K7 w - - 0 1", 6);
    TLine line;
    ASSERT_TRUE(line.Play(root, {"a1b1", "h8g8", "b1a1", "g8h8"}));
    TChessboard& node = *line.Boards.back();
    auto passed = std::make_unique<TChessboard>(node);
    passed->Parent = &node;
    ASSERT_TRUE(MakeWhitePassMove(*passed));
    ASSERT_EQ(passed->LastMove.From, passed->LastMove.To);
    const TChessboard* equal = nullptr;
    EXPECT_EQ(FindTempoLossOfLine(*passed, equal), -1) << "the pass itself ends the walk";
    EXPECT_EQ(equal, nullptr);
}

// A promotion does not end the walk (no board across it can be equal), and a board at the search root may
// have been reached by a pawn move of the game before it when the walk is asked to waive that move.
TEST(EvaluatorScoringPredicates, TempoWalkAcrossPromotionAndIntoTheRoot)
{
    TSearchProblem p;
    TChessboard& root = SetUpOrFail(p, "8/1P6/7k/8/8/8/8/K7 w - - 0 1", 6);
    TLine line;
    ASSERT_TRUE(line.Play(root, {"a1b1", "h6h5"}));
    // The promotion, played by hand: the line's moves carry no promotion figure.
    auto promoted = std::make_unique<TChessboard>(*line.Boards.back());
    promoted->Parent = line.Boards.back().get();
    TMove queen{Sq("b7"), Sq("b8"), FT_QUEEN, 0};
    ASSERT_TRUE(promoted->MakeWhiteMove(&queen));
    line.Boards.push_back(std::move(promoted));
    ASSERT_TRUE(line.Play(*line.Boards.back(), {"h5h6", "b1a1", "h6h5", "a1b1", "h5h6", "b1a1"}));
    const TChessboard* equal = nullptr;
    EXPECT_EQ(FindTempoLossOfLine(*line.Boards.back(), equal), 0) << "all four boards differ";
    EXPECT_EQ(equal, nullptr);

    TSearchProblem q;
    TChessboard& start = SetUpOrFail(q, "8/8/7k/8/8/8/P7/K7 w - - 0 1", 6);
    TLine game;
    ASSERT_TRUE(game.Play(start, {"a1b1", "h6h5", "b1a1", "h5h6", "a1b1", "h6h5", "b1a1", "h5h6", "a2a3"}));
    TChessboard& atRoot = *game.Boards.back();
    atRoot.RootPliesLeft = atRoot.PliesLeft;
    EXPECT_EQ(FindTempoLossOfLine(atRoot, equal, false), -1) << "the pawn move into the root ends the walk";
    EXPECT_EQ(FindTempoLossOfLine(atRoot, equal, true), 0) << "waived at the root, every board above differs";
    atRoot.RootPliesLeft = start.RootPliesLeft;
    EXPECT_EQ(FindTempoLossOfLine(atRoot, equal, true), -1) << "waived only for a board at the root's plies";
}

// Under SH_KEYWHITEFIGURE the key figure keeps its line to the black king while it pins a black figure
// there that cannot strike back along it (the knight on d7): at the root a move off the line is only put
// last, below it the move is cut. Against a pawn on d7 the bishop pins nothing, and its moves are scored
// as any other.
TEST(EvaluatorScoring, KeyWhiteFigureLeavesItsLineOnlyLastAtTheRoot)
{
    const std::set<std::string> offLine = {"a4b3", "a4c2", "a4d1"};
    for (const bool pin : {true, false}) {
        TSearchProblem p;
        TChessboard& root = SetUpOrFail(p, pin ? "4k3/3n3p/8/8/B7/8/8/R3K2R w - - 0 1" : "4k3/3p3p/8/8/B7/8/8/R3K2R w - - 0 1", 3);
        root.Heur = SH_KEYWHITEFIGURE;
        TSearchStateData& s = p.State();
        s.KeyWhiteFigureField = Sq("a4");
        s.KeyWhiteFigureIsRook = 0;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(root, moves);
        const u8 kept = PrepareWhiteMoveList(root, n, moves, nullptr, nullptr, false, nullptr);
        EXPECT_EQ(kept, n) << "nothing is cut at the root";
        for (int i = 0; i < kept; ++i) {
            if (pin && offLine.count(MoveName(moves[i]))) {
                EXPECT_EQ(moves[i].SortKey, PrunedSortKey) << MoveName(moves[i]);
            } else {
                EXPECT_LT(moves[i].SortKey, PrunedSortKey) << MoveName(moves[i]);
            }
        }

        // Below the root the same three moves are cut, every other legal move is kept.
        TLine line;
        ASSERT_TRUE(line.Play(root, {"h1h2", "h7h6"}));
        TChessboard& node = *line.Boards.back();
        node.Heur = SH_KEYWHITEFIGURE;
        const u8 m = GenerateFullWhiteMoveList(node, moves);
        const u8 below = PrepareWhiteMoveList(node, m, moves, nullptr, nullptr, false, nullptr);
        ASSERT_EQ(below, pin ? m - 3 : m);
        if (pin)
            for (int i = 0; i < m; ++i) EXPECT_EQ(offLine.count(MoveName(moves[i])) != 0, i >= below) << MoveName(moves[i]);
    }
}

// The main-line table puts its move first; without the node flag the table is not read.
TEST(EvaluatorScoring, MainLineTableMoveGoesFirst)
{
    for (const bool flag : {true, false}) {
        TSearchProblem p;
        TChessboard& root = SetUpOrFail(p, "4k3/3p3p/8/8/B7/8/8/R3K2R w - - 0 1", 3);
        root.Heur = 0;
        p.Problem.MovePreparationTable[Sq("a1")] = WROOK;
        p.Problem.MovePreparationTable[64 + Sq("a1")] = Sq("a3");
        if (flag) root.NodeFlags |= 0x8000;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(root, moves);
        const u8 kept = PrepareWhiteMoveList(root, n, moves, nullptr, nullptr, false, nullptr);
        ASSERT_EQ(kept, n);
        if (flag) {
            EXPECT_EQ(MoveName(moves[0]), "a1a3");
            EXPECT_EQ(moves[0].SortKey, 0);
        } else {
            for (int i = 0; i < kept; ++i) {
                if (MoveName(moves[i]) == "a1a3") {
                    EXPECT_NE(moves[i].SortKey, 0);
                }
            }
        }
    }
}

// A move that mates or leaves Black a single escape is forced: at the root as below it, it carries the keep
// mark into the search, so that the position it makes stays a fresh board; the other moves do not.
TEST(EvaluatorScoring, ForcedMovesCarryTheKeepMark)
{
    for (const bool below : {false, true}) {
        TSearchProblem p;
        TChessboard& root = SetUpOrFail(p, "6k1/5ppp/8/8/8/8/7P/R2QK3 w - - 0 1", 3);
        root.Heur = 0;
        TLine line;
        ASSERT_TRUE(line.Play(root, {"h2h3", "h7h6"}));
        TChessboard& node = below ? *line.Boards.back() : root;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(node, moves);
        u8 forced = 0;
        const u8 kept = PrepareWhiteMoveList(node, n, moves, nullptr, &forced, false, nullptr);
        ASSERT_GT(kept, 2);
        EXPECT_GE(forced, 2) << "Ra8 and Qd8 mate";
        int marked = 0;
        for (int i = 0; i < kept; ++i) {
            const std::string name = MoveName(moves[i]);
            if (name == "a1a8" || name == "d1d8") {
                EXPECT_NE(moves[i].Promotion & KeepMark, 0) << name;
                EXPECT_EQ(moves[i].PromotionType(), 0) << name;
            }
            marked += (moves[i].Promotion & KeepMark) != 0;
        }
        EXPECT_EQ(marked, forced) << (below ? "below the root" : "at the root");
        TMove mate{};
        for (int i = 0; i < kept; ++i)
            if (MoveName(moves[i]) == "a1a8") mate = moves[i];
        ASSERT_NE(mate.Promotion & KeepMark, 0);
        // On a fresh board the marked move keeps it fresh.
        node.PositionFlags |= PF_FRESH_BOARD;
        TChessboard& child = *node.PlyStack->ChildSlot(node.PliesLeft);
        child = node;
        child.Parent = &node;
        ASSERT_TRUE(child.MakeWhiteMove(&mate));
        EXPECT_NE(child.PositionFlags & PF_FRESH_BOARD, 0);
    }
}

// After a forced White move that Black answers by putting a figure on a field it does not guard, taking it
// back with the figure that just moved goes early; without the forced mark on White's move nothing changes.
TEST(EvaluatorScoring, ExpectedRecaptureAfterAForcedMoveGoesEarly)
{
    u8 keys[2] = {};
    for (const bool forced : {false, true}) {
        TSearchProblem p;
        TChessboard& root = SetUpOrFail(p, "7k/3n4/8/8/8/8/R7/K3R3 w - - 0 1", 3);
        root.Heur = 0;
        TLine line;
        ASSERT_TRUE(line.Play(root, {"e1e8", "d7f8"}));
        if (forced) line.Boards[line.Boards.size() - 2]->LastMove.Promotion |= KeepMark;
        TChessboard& node = *line.Boards.back();
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(node, moves);
        const u8 kept = PrepareWhiteMoveList(node, n, moves, nullptr, nullptr, false, nullptr);
        bool found = false;
        for (int i = 0; i < kept; ++i)
            if (MoveName(moves[i]) == "e8f8") {
                keys[forced] = moves[i].SortKey;
                found = true;
                if (forced) EXPECT_EQ(i, 0) << "the recapture goes first";
            }
        ASSERT_TRUE(found);
    }
    EXPECT_LT(keys[1], keys[0]);
}

// The choice of the scoring method: a pawn race against the black pawns is an ending for the static rules;
// with White's queen added to the same position the evaluator scores the node.
TEST(EvaluatorScoring, StaticRulesTakeThePawnRaces)
{
    const struct { const char* Fen; bool Evaluator; } cases[] = {
        {"6k1/5ppp/8/8/8/1p6/P7/4K2R w - - 0 1", false},
        {"6k1/5ppp/8/8/8/1p6/P7/3QK2R w - - 0 1", true},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        TChessboard& root = SetUpOrFail(p, c.Fen, 3);
        root.Heur = 0;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(root, moves);
        PrepareWhiteMoveList(root, n, moves, nullptr, nullptr, false, nullptr);
        EXPECT_EQ(root.PlyStack->SearchState.Data.EvaluatorScoring != 0, c.Evaluator) << c.Fen;
    }
}

// Under SH_KEYFIELD a pawn capture goes much earlier while the black king stands on the key field; with the
// key field elsewhere the capture keeps its plain score.
TEST(EvaluatorScoring, PawnCaptureGoesEarlyWithTheKingOnTheKeyField)
{
    u8 keys[2] = {};
    for (const bool onKeyField : {false, true}) {
        TSearchProblem p;
        TChessboard& root = SetUpOrFail(p, "6k1/8/8/3p4/4P3/8/8/R2QK3 w - - 0 1", 5);
        root.Heur = SH_KEYFIELD;
        root.HeurParams = ComputeHeurParams(root);
        p.State().KeyField = (i8)(onKeyField ? Sq("g8") : Sq("a8"));
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(root, moves);
        const u8 kept = PrepareWhiteMoveList(root, n, moves, nullptr, nullptr, false, nullptr);
        ASSERT_NE(root.PlyStack->SearchState.Data.EvaluatorScoring, 0) << "two heavy figures: the evaluator scores";
        bool found = false;
        for (int i = 0; i < kept; ++i)
            if (MoveName(moves[i]) == "e4d5") {
                keys[onKeyField] = moves[i].SortKey;
                found = true;
            }
        ASSERT_TRUE(found);
    }
    EXPECT_LT(keys[1], keys[0]) << "the capture goes earlier with the king on the key field";
}

// Two minor figures against the lone black king on the edge, at a node that found no winning promotion:
// the static rules score it unless an edge heuristic is on, SH_ASSERTBLACKKINGSURROUNDED counting as one;
// then the two minor figures choose the evaluator.
TEST(EvaluatorScoring, LoneKingAgainstMinorFiguresChoosesByTheEdgeHeuristics)
{
    const struct {
        u32 Heur;
        bool Evaluator;
        const char* Why;
    } cases[] = {
        {0, false, "no edge heuristic"},
        {SH_KEEPKINGONTHEEDGE, true, "kept on the edge"},
        {SH_KEEPKINGWITHINEXTEDGE, true, "kept within the extended edge"},
        {SH_ASSERTBLACKKINGSURROUNDED, true, "the surrounded king counts as an edge heuristic here"},
        {SH_ZUGZWANG, false, "another heuristic"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        TChessboard& root = SetUpOrFail(p, "3k4/8/8/8/8/8/8/2BNK3 w - - 0 1", 3);
        root.Heur = c.Heur;
        root.HeurParams = ComputeHeurParams(root);
        root.NodeFlags = (u16)((root.NodeFlags | 0x0002) & ~0x000C);
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(root, moves);
        PrepareWhiteMoveList(root, n, moves, nullptr, nullptr, false, nullptr);
        EXPECT_EQ(root.PlyStack->SearchState.Data.EvaluatorScoring != 0, c.Evaluator) << c.Why << " (node flags " << root.NodeFlags << ")";
    }
}

// In a continuation analysis a reply after which the temporary register knows White's mate is
// refuted without a search, and the record says the register decided it.
TEST(CandidateEvaluator, TemporaryRegisterMateRefutesTheReply)
{
    TSearchProblem p;
    TChessboard& root = SetUpOrFail(p, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 6);
    SetTemporaryRegisterBucketCount(p.Problem, 1u << 12);
    root.Heur = 0;
    root.HeurParams = 0;
    // After Ra1-a2 h7-h6 the position is stored as won within its plies.
    TLine line;
    ASSERT_TRUE(line.Play(root, {"a1a2", "h7h6"}));
    TChessboard& after = *line.Boards.back();
    ASSERT_TRUE(p.Problem.TemporaryRegister->InsertEntry(after.PliesLeft, after, true));
    TWhiteMoveEvaluation plain, known;
    MakeWhiteMoveEvaluation(plain, MoveOf("a1a2"), 0, NoSquare);
    MakeWhiteMoveEvaluation(known, MoveOf("a1a2"), 0, NoSquare);
    const i16 without = EvaluateWhiteCandidateMove(root, plain, 1, false, 0);
    EXPECT_EQ(plain.bRegisterMate, 0) << "asked only in a continuation analysis";
    p.Problem.ContinuationAnalysisActive = 1;
    const i16 with = EvaluateWhiteCandidateMove(root, known, 1, false, 0);
    p.Problem.ContinuationAnalysisActive = 0;
    EXPECT_EQ(known.bRegisterMate, 1);
    EXPECT_EQ(with, without - 1) << "h7-h6 no longer escapes";
}

// The queen checks from c7 and the bishop leaves its cramped corner to block on d6, protected by its king and
// attacking the queen; every check the queen has left lands where Black takes it. The queen can still take
// the bishop, so its attack is not counted as stalled.
TEST(CandidateEvaluator, BlockedQueenThatCanStillMoveIsNotHarassed)
{
    TSearchProblem p;
    TChessboard& root = SetUpOrFail(p, "5b2/6pr/1p6/4k3/1p6/8/8/K1Q5 w - - 0 1", 2);
    root.Heur = 0;
    root.HeurParams = 0;
    TLine line;
    ASSERT_TRUE(line.Play(root, {"c1c7", "f8d6"}));
    TChessboard& blocked = *line.Boards.back();
    ASSERT_TRUE(DidBlackMinorFigureEscapeCrampedField(blocked));
    ASSERT_FALSE(HasWhiteFigureSafeMoveAfterPass(blocked, Sq("c7")));
    ASSERT_TRUE(CanWhiteFigureMove(blocked, Sq("c7"), 0));
    TWhiteMoveEvaluation r;
    MakeWhiteMoveEvaluation(r, MoveOf("c1c7"), 0, NoSquare);
    EXPECT_GT(EvaluateWhiteCandidateMove(root, r, 0, false, 0), 0) << "f8-d6 escapes the mate in one";
    EXPECT_EQ(r.bCheckingQueenHarassed, 0);
}

// Under SH_DONTLETFIGUREUNBLOCK with a knight listed: an escaping pawn move unblocks when the pawn guarded the
// knight, free of pins, from its field (with the knight on f6, g7-g6 and g7-g5; h7 guards g6 only); with the
// knight on f5 no pawn guards it. After Re1-e2 (threatening Re8) the f5 knight's own escapes go where White's
// rook cannot follow safely, except e7. Without the heuristic neither count exists.
TEST(CandidateEvaluator, UnblockingEscapesCountUnderTheUnblockList)
{
    for (const bool listed : {false, true}) {
        TSearchProblem p;
        TChessboard& root = SetUpOrFail(p, "7k/6pp/5n2/8/8/8/8/2K1R3 w - - 0 1", 3);
        root.Heur = 0;
        root.HeurParams = 0;
        if (listed) {
            const u8 squares[] = {(u8)Sq("f6")};
            SetDontLetFigureUnblockFields(root, 1, squares);
        }
        root.Pass = 2;
        TWhiteMoveEvaluation r;
        MakeWhiteMoveEvaluation(r, MoveOf("e1e2"), 0, NoSquare);
        EXPECT_GT(EvaluateWhiteCandidateMove(root, r, 1, false, 0), 0);
        EXPECT_EQ(r.nUnblockingPawnMoves, listed ? 2 : 0) << "g7-g6 and g7-g5 leave the guarded knight on f6";
    }
    for (const bool listed : {false, true}) {
        TSearchProblem p;
        TChessboard& root = SetUpOrFail(p, "7k/6pp/8/5n2/8/8/8/2K1R3 w - - 0 1", 3);
        root.Heur = 0;
        root.HeurParams = 0;
        if (listed) {
            const u8 squares[] = {(u8)Sq("f5")};
            SetDontLetFigureUnblockFields(root, 1, squares);
            ASSERT_NE(root.Heur & SH_DONTLETFIGUREUNBLOCK, 0u);
        }
        root.Pass = 2;  // the reply loop's heuristic exit stays out of the counts
        TWhiteMoveEvaluation r;
        MakeWhiteMoveEvaluation(r, MoveOf("e1e2"), 0, NoSquare);
        EXPECT_GT(EvaluateWhiteCandidateMove(root, r, 1, false, 0), 0);
        EXPECT_EQ(r.nUnblockingPawnMoves, 0) << "no pawn guards the knight on f5";
        EXPECT_EQ(r.nUnblockingReplies, listed ? 2 : 0) << "Nd6 and Nh6; the rook takes safely on e7";
    }
}

// Under SH_SWEEPINGWHITEROOK a reply refuted by Ra1-a8 counts as a sweep of the rook; with the king in the
// open, a knight that escapes to b1 or f1 only walks into the rook's sweep along the first rank.
TEST(CandidateEvaluator, SweepingRookCountsMatesAndTargets)
{
    for (const bool sweeping : {false, true}) {
        TSearchProblem p;
        TChessboard& boxed = SetUpOrFail(p, "7k/6pp/8/1p6/8/2K5/8/R7 w - - 0 1", 3);
        boxed.Heur = sweeping ? (u32)SH_SWEEPINGWHITEROOK : 0u;
        boxed.HeurParams = 0;
        boxed.Pass = 2;
        TWhiteMoveEvaluation mates;
        MakeWhiteMoveEvaluation(mates, MoveOf("c3d3"), 0, NoSquare);
        EXPECT_GT(EvaluateWhiteCandidateMoveSweepingRook(boxed, mates, 1, false, 0), 0);
        EXPECT_EQ(mates.nRookSweepMates, sweeping ? 1 : 0) << "b5-b4 Ra1-a8 mate";

        TSearchProblem q;
        TChessboard& open = SetUpOrFail(q, "8/8/8/4k3/8/7K/3n4/R7 w - - 0 1", 3);
        open.Heur = sweeping ? (u32)SH_SWEEPINGWHITEROOK : 0u;
        open.HeurParams = 0;
        open.Pass = 2;
        TWhiteMoveEvaluation targets;
        MakeWhiteMoveEvaluation(targets, MoveOf("h3g3"), 0, NoSquare);
        EXPECT_GT(EvaluateWhiteCandidateMoveSweepingRook(open, targets, 1, false, 0), 0);
        EXPECT_EQ(targets.nRookSweepTargets, sweeping ? 2 : 0) << "Nd2-b1 and Nd2-f1";
    }
}

// The black king steps beside the promotion field of the watched pawn: the push no longer promotes, whatever
// the field in front looks like with the pawn lifted (here the rook behind it would guard e8); only a
// capture could, and there is nothing to take.
TEST(CandidateEvaluator, KingBesideThePromotionFieldStopsAPawnWithoutCaptures)
{
    TSearchProblem p;
    TChessboard& root = SetUpOrFail(p, "8/4P1k1/8/8/8/8/4R3/K7 w - - 0 1", 3);
    root.Heur = 0;
    root.HeurParams = 0;
    root.Pass = 2;
    ASSERT_TRUE(CanWhitePawnPromoteFrom(root, Sq("e7")));
    ASSERT_FALSE(CanWhitePawnPromoteFrom(root, Sq("e7"), false));
    TWhiteMoveEvaluation r;
    MakeWhiteMoveEvaluation(r, MoveOf("a1b1"), 0, (u8)Sq("e7"));
    EXPECT_GT(EvaluateWhiteCandidateMove(root, r, 1, false, 0), 0);
    EXPECT_EQ(r.bPromotablePawnStopped, 1) << "Kg7-f7";
}

// At the last ply the candidate's child is the last board of the line: the single escape is not played on
// for the released-pawn test, whose searches would take the very slot the child stands in. The record's
// child is still the position after the candidate when the evaluation returns.
TEST(CandidateEvaluator, LastPlyEscapeLeavesTheChildIntact)
{
    TSearchProblem p;
    TChessboard& root = SetUpOrFail(p, "7k/5K2/8/8/8/8/P7/8 w - - 0 1", 1);
    root.Heur = SH_DONTLETFIGUREUNBLOCK;
    root.HeurParams = 0;
    root.Pass = 2;
    TSearchProblem q;
    TChessboard& after = SetUpOrFail(q, "7k/5K2/8/8/8/P7/8/8 b - - 0 1", 1);
    TWhiteMoveEvaluation r;
    MakeWhiteMoveEvaluation(r, MoveOf("a2a3"), 0, 255);
    EXPECT_EQ(EvaluateWhiteCandidateMove(root, r, 0, false, 0), 1) << "Kh7 is the one escape";
    ASSERT_NE(r.child, nullptr);
    EXPECT_EQ(std::memcmp(r.child->Fields, after.Fields, 64), 0) << "the child is the position after a2-a3";
    EXPECT_EQ(r.bReleasesBlackPawn, 0);
}

// The capture of a guarded black figure on the eighth rank promotes only when a second white pawn is free
// to take there too: a pawn pinned to its king on the file does not count, a pawn on the board is not enough.
// For a pawn that is to promote at once without loss (no backing asked), a guarded capture field never counts;
// an unguarded capture does.
TEST(CandidateEvaluator, GuardedCapturePromotesOnlyWithAFreeSecondPawn)
{
    const struct {
        const char* Fen;
        bool Promotes;
        bool PromotesWithoutBacking;
        const char* Why;
    } cases[] = {
        {"2rnb3/2P1P3/8/8/8/7k/8/1K6 w - - 0 1", true, false, "c7 backs exd8: one guard of d8 is left"},
        {"2rnb3/2P1P3/8/8/8/7k/8/2K5 w - - 0 1", false, false, "c7 is pinned on the c-file by the rook on c8"},
        {"2rnb3/4P3/8/8/8/7k/8/1K6 w - - 0 1", false, false, "no second pawn"},
        {"3nb3/4P3/8/8/8/7k/8/1K6 w - - 0 1", true, true, "exd8 on a field no black figure guards"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        TChessboard& root = SetUpOrFail(p, c.Fen, 3);
        EXPECT_EQ(CanWhitePawnPromoteFrom(root, Sq("e7")), c.Promotes) << c.Why;
        EXPECT_EQ(CanWhitePawnPromoteFrom(root, Sq("e7"), true, false), c.PromotesWithoutBacking) << c.Why;
    }
}

// The rook-sweep mate count reads only the mating move that the sweeping tests found for the reply: after
// a2-a3 both pawn replies are mated in two by Ra1-h1, a rook move along the first rank, so nothing counts,
// even when an earlier search left a sweep Ra1-a8 in the ply stack's records.
TEST(CandidateEvaluator, SweepingRookMateCountIgnoresAnEarlierSearchesMove)
{
    TSearchProblem p;
    TChessboard& root = SetUpOrFail(p, "7k/5K1p/8/5N2/8/8/P7/R7 w - - 0 1", 3);
    root.Heur = SH_SWEEPINGWHITEROOK;
    root.HeurParams = 0;
    root.Pass = 2;
    TSearchStateData& s = root.PlyStack->SearchState.Data;
    s.LastMatingMove = MoveOf("a1a8");
    s.MateInOneMove = MoveOf("a1a8");
    TWhiteMoveEvaluation r;
    MakeWhiteMoveEvaluation(r, MoveOf("a2a3"), 0, NoSquare);
    EXPECT_EQ(EvaluateWhiteCandidateMoveSweepingRook(root, r, 0, false, 0), 0) << "h7-h6 and h7-h5 are mated in two";
    EXPECT_EQ(r.nLegalReplies, 2);
    EXPECT_EQ(r.nRookSweepMates, 0);
    EXPECT_EQ(s.LastMatingMove.From, Sq("a1")) << "the mate in two left its own first move";
    EXPECT_EQ(s.LastMatingMove.To, Sq("h1"));
}

}  // namespace

namespace {

// The lone queen saving itself: a capture goes first with its key final, 2 for a pawn. An en-passant capture
// takes a pawn as well, though it lands on an empty field.
TEST(EvaluatorScoring, LoneQueenTakesEnPassantAsACapture)
{
    TSearchProblem p;
    TChessboard& root = SetUpOrFail(p, "8/3p4/8/4P3/2k5/8/8/K2Q4 w - - 0 1", 7);
    TLine line;
    ASSERT_TRUE(line.Play(root, {"d1d2", "d7d5"}));
    TChessboard& node = *line.Boards.back();
    // Below the root under SH_FINDFORCEDMATE the evaluator scores.
    node.Heur = SH_SAVEQUEENROOK | SH_FINDFORCEDMATE;
    node.HeurParams = ComputeHeurParams(node);
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(node, moves);
    const u8 kept = PrepareWhiteMoveList(node, n, moves, nullptr, nullptr, false, nullptr);
    ASSERT_NE(node.PlyStack->SearchState.Data.EvaluatorScoring, 0) << "the evaluator scores";
    bool found = false;
    for (int i = 0; i < kept; ++i)
        if (MoveName(moves[i]) == "e5d6") {
            EXPECT_LE(moves[i].SortKey, 2);
            found = true;
        }
    EXPECT_TRUE(found);
}

} // namespace
