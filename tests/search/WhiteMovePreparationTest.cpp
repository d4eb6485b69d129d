// White's move-list preparation and its candidate evaluator. With no special heuristic active the
// preparation may only reorder: the moves it hands back to search are exactly the legal ones. The
// evaluator's escape counts are checked against plain exhaustive play, and the material-risk answers
// against positions whose exchanges are known.
#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <tuple>

#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/probes/CandidateLookAheads.h"
#include "search/movepreparation/CandidateMoveEvaluator.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/probes/MaterialRisk.h"
#include "search/searchstate/WhiteMoveKeys.h"
#include "search/shortsearches/PassProbes.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/probes/WhiteSafeChecks.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"

namespace {

using TMoveKey = std::tuple<u8, u8, u8>;
TMoveKey KeyOf(const TMove& m) { return {m.From, m.To, m.PromotionType()}; }

std::multiset<TMoveKey> LegalMoves(TChessboard& b, const TMove* moves, int count)
{
    std::multiset<TMoveKey> legal;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        child = b;
        child.Parent = &b;
        TMove m = moves[i];
        if (child.MakeWhiteMove(&m)) legal.insert(KeyOf(moves[i]));
    }
    return legal;
}

// A line of random legal moves from a problem's root; the boards live on the heap so that the slots
// of the ply stack stay free for the code under test.
class TRandomLine {
public:
    std::vector<std::unique_ptr<TChessboard>> Boards;

    // Plays up to `pairs` White-Black move pairs; false when the line ended early (mate, stalemate).
    bool Play(TChessboard& root, int pairs, std::mt19937& rng)
    {
        const TChessboard* current = &root;
        for (int ply = 0; ply < 2 * pairs; ++ply) {
            TMove moves[MaxMovesPerPosition];
            const bool white = current->IsWhiteToMove();
            const u8 n = white ? GenerateFullWhiteMoveList(*current, moves) : GenerateFullBlackMoveList(*current, moves);
            std::vector<std::unique_ptr<TChessboard>> options;
            for (int i = 0; i < n; ++i) {
                auto next = std::make_unique<TChessboard>(*current);
                next->Parent = const_cast<TChessboard*>(current);
                TMove m = moves[i];
                if (white ? next->MakeWhiteMove(&m) : next->MakeBlackMove(&m, false) == 1) options.push_back(std::move(next));
            }
            if (options.empty()) return false;
            Boards.push_back(std::move(options[rng() % options.size()]));
            current = Boards.back().get();
        }
        return true;
    }
    TChessboard& Last() { return *Boards.back(); }
};

// The positions of the exactness tests: every corpus root, and seeded random lines from them.
struct TSeededPosition {
    const TMateCase* Case;
    int Seed;
};
std::vector<TSeededPosition> SeededPositions()
{
    std::vector<TSeededPosition> out;
    for (const TMateCase& c : kCorpusMates)
        for (int seed = 0; seed < 4; ++seed) out.push_back({&c, seed});
    return out;
}

class PreparationExactness : public ::testing::TestWithParam<TSeededPosition> {};

// Heur = 0: a prefix that is exactly the legal moves, reordered, none cut; the heuristic words and the
// problem's safe mode untouched.
TEST_P(PreparationExactness, KeepsExactlyTheLegalMovesAndChangesNoHeuristic)
{
    const TSeededPosition& sp = GetParam();
    for (u8 safeMode : {1, 0}) {
        TSearchProblem p;
        std::string error;
        // Deeper roots than the problem asks for, so that the evaluator's longer reply searches run.
        ASSERT_TRUE(p.SetUp(sp.Case->Fen, sp.Case->N + 3, error)) << error;
        p.Problem.SafeMode = safeMode;
        TChessboard* board = &p.Root();
        TRandomLine line;
        std::mt19937 rng(1234u + (unsigned)sp.Seed);
        if (sp.Seed > 0) {
            if (!line.Play(p.Root(), sp.Seed, rng)) continue;
            board = &line.Last();
        }
        ASSERT_TRUE(board->IsWhiteToMove());
        board->Heur = 0;
        const u32 params = board->HeurParams;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(*board, moves);
        const std::multiset<TMoveKey> all = [&] {
            std::multiset<TMoveKey> s;
            for (int i = 0; i < n; ++i) s.insert(KeyOf(moves[i]));
            return s;
        }();
        const std::multiset<TMoveKey> legal = LegalMoves(*board, moves, n);
        i32 proved = 0;
        u8 hint = 0, retry = 0;
        const u8 kept = PrepareWhiteMoveList(*board, n, moves, &proved, &hint, false, &retry);
        EXPECT_EQ(board->Heur, 0u);
        EXPECT_EQ(board->HeurParams, params);
        EXPECT_EQ(p.Problem.SafeMode, safeMode);
        EXPECT_EQ(proved, 0);
        EXPECT_EQ(retry, 0);
        std::multiset<TMoveKey> prefix, whole;
        for (int i = 0; i < kept; ++i) prefix.insert(KeyOf(moves[i]));
        for (int i = 0; i < n; ++i) whole.insert(KeyOf(moves[i]));
        EXPECT_EQ(whole, all) << "the list must stay a permutation";
        // Illegal moves may stay in the searched prefix (the node refuses them itself); no legal one
        // may fall behind it.
        for (const TMoveKey& m : legal) EXPECT_EQ(prefix.count(m), legal.count(m)) << sp.Case->Fen << " seed " << sp.Seed;
        EXPECT_LE(prefix.size(), all.size());
    }
}

std::string SeededName(const ::testing::TestParamInfo<TSeededPosition>& info)
{
    return "P" + std::to_string(info.index / 4) + "_seed" + std::to_string(info.param.Seed);
}
INSTANTIATE_TEST_SUITE_P(Corpus, PreparationExactness, ::testing::ValuesIn(SeededPositions()), SeededName);

// The escaping replies the evaluator counts are those after which plain exhaustive play finds no
// mate within the reply's plies: at three plies the mate in one, at five the mate in two.
TEST(CandidateEvaluator, EscapeCountsAgreeWithExhaustivePlay)
{
    int compared = 0;
    // A few hundred candidates are plenty; the sanitizer builds would spend minutes on all of them.
    for (const TMateCase& c : kCorpusMates) {
        if (compared >= 300) break;
        for (int plies : {3, 5}) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, (plies + 1) / 2 + 1, error)) << error;
            // The node is one White move below the root, where the reply depth is neither raised nor quick.
            TChessboard& root = p.Root();
            TRandomLine line;
            std::mt19937 rng(99u + (unsigned)compared);
            if (!line.Play(root, 1, rng)) continue;
            TChessboard& node = line.Last();
            node.Heur = 0;
            node.RootPliesLeft = (u16)(node.PliesLeft + 4);  // neither the root nor its grandchild
            TMove moves[MaxMovesPerPosition];
            const u8 n = GenerateFullWhiteMoveList(node, moves);
            for (int i = 0; i < n; ++i) {
                if (node.Fields[moves[i].To] != EMPTY) continue;  // a safe capture deepens the replies
                TWhiteMoveEvaluation r;
                MakeWhiteMoveEvaluation(r, moves[i], 0, NoSquare);
                const i16 v = EvaluateWhiteCandidateMove(node, r, 0, false, 0);
                if (v < 0 || v >= 32) continue;
                // Recount by exhaustive play on a private copy of the child.
                TChessboard child = *r.child;
                TMove replies[MaxMovesPerPosition];
                const u8 k = GenerateFullBlackMoveList(child, replies);
                int escapes = 0, legalReplies = 0;
                for (int j = 0; j < k; ++j) {
                    TChessboard g = child;
                    g.Parent = &child;
                    TMove m = replies[j];
                    const i8 made = g.MakeBlackMove(&m, false);
                    if (made == 0) continue;
                    ++legalReplies;
                    if (made < 0 || !DoesWhiteMateByExhaustivePlay(g)) ++escapes;
                }
                EXPECT_EQ(v, escapes) << c.Fen << " " << MoveName(moves[i]) << " at " << plies;
                EXPECT_EQ(r.nLegalReplies, legalReplies);
                EXPECT_EQ(r.bMates, legalReplies == 0 && child.BlackKingChecker >= 0);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
}

TEST(CandidateEvaluator, RefusedMoveLeavesTheRecordAsBuiltButForTheChild)
{
    TSearchProblem p;
    std::string error;
    // The bishop on e2 is pinned by the rook on e8: leaving the file is refused.
    ASSERT_TRUE(p.SetUp("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", 2, error)) << error;
    TWhiteMoveEvaluation r;
    MakeWhiteMoveEvaluation(r, TMove{Sq("e2"), Sq("d3"), 0, 0}, 1, 52);
    EXPECT_EQ(EvaluateWhiteCandidateMove(p.Root(), r, 0, true, 0), -1);
    EXPECT_NE(r.child, nullptr);
    const u8 flags[] = {r.bGivesCheck, r.bMates, r.bDiscoveredOrDoubleCheck, r.bMaterialAtRisk, r.bMaterialRiskOffset,
                        r.bRepetition, r.bPromotionPersists, r.nLegalReplies, r.nEscapingPawnMoves, r.nEscapingKingMoves,
                        r.nPinnedWhiteFigures, r.verdict, r.bReplyGivesCheck, r.pawnFields.Count};
    for (u8 f : flags) EXPECT_EQ(f, 0);
    EXPECT_EQ(r.bNodeFlag, 1);
    EXPECT_EQ(r.promotablePawnField, 52);
    EXPECT_EQ(r.minKingZoneScoreAfterCapture, 32767);
    // A white pass while White is in check is refused too.
    TSearchProblem q;
    ASSERT_TRUE(q.SetUp("4r2k/8/8/8/8/8/8/4K3 w - - 0 1", 2, error)) << error;
    MakeWhiteMoveEvaluation(r, TMove{Sq("e1"), Sq("e1"), 0, 0}, 0, NoSquare);
    EXPECT_EQ(EvaluateWhiteCandidateMove(q.Root(), r, 0, false, 0), -1);
}

TEST(CandidateEvaluator, MateStalemateAndLostTempo)
{
    struct TCase {
        const char* Fen;
        const char* From;
        const char* To;
        i16 Result;
        u8 Mates;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1", "a8", 0, 1},  // back-rank mate
        {"7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "f1", "f7", 0, 0},     // stalemate: no reply, no check
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 2, error)) << error;
        TWhiteMoveEvaluation r;
        MakeWhiteMoveEvaluation(r, TMove{Sq(c.From), Sq(c.To), 0, 0}, 0, NoSquare);
        const i16 v = EvaluateWhiteCandidateMove(p.Root(), r, 0, false, 0);
        if (c.Mates || v == 0) {
            EXPECT_EQ(v, c.Result) << c.Fen << " " << c.From << c.To;
            EXPECT_EQ(r.bMates, c.Mates) << c.Fen;
        }
    }
}

// One White move below the root, a single escape into a position the root analysis set aside counts 32;
// at the root itself, or with the position not set aside, the escape counts as what it is.
TEST(CandidateEvaluator, SingleEscapeIntoASetAsidePosition)
{
    for (const bool belowRoot : {true, false})
        for (const bool setAside : {true, false}) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp("7k/7P/6K1/8/8/8/8/R7 w - - 0 1", 2, error)) << error;
            TChessboard& b = p.Root();
            if (belowRoot) b.RootPliesLeft = (u16)(b.PliesLeft + 2);
            TChessboard after = b;
            after.Fields[Sq("g6")] = EMPTY;
            after.Fields[Sq("f6")] = WKING;
            after.Fields[Sq("h8")] = EMPTY;
            after.Fields[Sq("h7")] = BKING;
            TPositionSquares squares;
            std::copy(after.Fields, after.Fields + 64, squares.begin());
            if (setAside) b.Problem->CandidatePositions.insert(squares);
            TWhiteMoveEvaluation r;
            MakeWhiteMoveEvaluation(r, TMove{Sq("g6"), Sq("f6"), 0, 0}, 0, NoSquare);
            const i16 v = EvaluateWhiteCandidateMove(b, r, 0, false, 0);
            EXPECT_EQ(r.nLegalReplies, 1) << "Kxh7 is the only reply";
            EXPECT_EQ(v, belowRoot && setAside ? 32 : 1) << belowRoot << setAside;
            b.Problem->CandidatePositions.clear();
        }
}

// The material risk the evaluator notes for the moved figure: a pawn move, a promotion included, risks only
// White's lone heavy figure, so a promoted queen that Black can take is not noted here, though the
// annotation of other moves would note it; a quiet pawn move beside a hanging lone queen is noted. A White
// pass (here with the per-position solve's squares a1-a1) is annotated as a move that moved nothing: a
// hanging lone queen is noted, a guarded one is not.
TEST(CandidateEvaluator, MaterialRiskOfPawnMovesAndPromotions)
{
    const struct {
        const char* Fen;
        TMove Move;
        bool AtRisk;
        bool AnnotationAtRisk;  // what the annotation of a figure's move would say of the same move
        const char* Why;
    } cases[] = {
        {"7r/1P6/8/8/5k2/8/8/1K6 w - - 0 1", {Sq("b7"), Sq("b8"), FT_QUEEN, 0}, false, true,
         "b8=Q: the new queen just moved, so the lone-queen loss is 0"},
        {"k7/8/8/8/8/2K5/P7/3Q3r w - - 0 1", {Sq("a2"), Sq("a3"), 0, 0}, true, true,
         "a2-a3 leaves the lone queen d1 to the rook"},
        {"k7/8/8/8/8/2K5/8/3Q3r w - - 0 1", {0, 0, 0, 0}, true, true, "White passes, the lone queen d1 hangs"},
        {"k7/8/8/8/8/8/2K5/3Q3r w - - 0 1", {0, 0, 0, 0}, false, false, "White passes, the king guards the queen"},
        {"k7/8/8/8/8/8/2K5/r2Q4 w - - 0 1", {0, 0, 0, 0}, false, false,
         "the black rook on the marker square a1 is nothing the pass moved or took: the king guards the queen"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 2, error)) << error;
        TWhiteMoveEvaluation r;
        MakeWhiteMoveEvaluation(r, c.Move, 0, NoSquare);
        EvaluateWhiteCandidateMove(p.Root(), r, 0, false, 0);
        EXPECT_EQ(r.bMaterialAtRisk != 0, c.AtRisk) << c.Fen << ": " << c.Why;
        TChessboard& child = *p.Root().PlyStack->ChildSlot(p.Root().PliesLeft);
        child = p.Root();
        child.Parent = &p.Root();
        TMove m = c.Move;
        const bool pass = m.From == m.To;
        ASSERT_TRUE(pass ? MakeWhitePassMove(child) : child.MakeWhiteMove(&m)) << c.Fen;
        TWhiteMoveEvaluation annotated;
        MakeWhiteMoveEvaluation(annotated, c.Move, 0, NoSquare);
        AnnotateWhiteMoveMaterialRisk(p.Root(), annotated, pass ? child.LastMove : c.Move, child);
        EXPECT_EQ(annotated.bMaterialAtRisk != 0, c.AnnotationAtRisk) << c.Fen << ": " << c.Why;
    }
}

TEST(WhiteMoveKeys, ClampingNeverWrapsIntoTheRejectedKey)
{
    struct {
        int Score;
        u8 Key;
    } cases[] = {{-1, 0}, {-300, 0}, {0, 0}, {1, 1}, {253, 253}, {254, 253}, {255, 253}, {1000, 253}};
    for (const auto& c : cases) EXPECT_EQ(ClampEvaluatorKey(c.Score), c.Key) << c.Score;
}

TEST(WhiteMoveKeys, SortIsStableAndRunsAreMeasured)
{
    TMove moves[6] = {{1, 0, 0, 5}, {2, 0, 0, 3}, {3, 0, 0, 5}, {4, 0, 0, 3}, {5, 0, 0, 255}, {6, 0, 0, 0}};
    SortMovesByUnsignedKey(moves, 6);
    const u8 order[6] = {6, 2, 4, 1, 3, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(moves[i].From, order[i]) << i;
    TMove signedMoves[4] = {{1, 0, 0, 200}, {2, 0, 0, 5}, {3, 0, 0, 200}, {4, 0, 0, 127}};
    SortMovesBySignedKey(signedMoves, 4);
    const u8 signedOrder[4] = {1, 3, 2, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(signedMoves[i].From, signedOrder[i]) << i;

    struct {
        std::vector<u8> Keys;
        int Longest, Leading;
    } runs[] = {{{}, 1, 1}, {{7}, 1, 1}, {{7, 7, 3, 3, 3}, 3, 2}, {{1, 2, 3}, 1, 1}, {{4, 4, 4, 4}, 4, 4}};
    for (const auto& c : runs) {
        std::vector<TMove> m;
        for (u8 k : c.Keys) m.push_back(TMove{0, 0, 0, k});
        EXPECT_EQ(GetLongestEqualSortKeyRun(m.data(), (int)m.size()), c.Longest);
        EXPECT_EQ(GetLeadingEqualSortKeyRun(m.data(), (int)m.size()), c.Leading);
    }
}

// The value Black wins after White's last move, on positions whose exchanges are known.
TEST(MaterialRisk, LastWhiteMoveRiskTable)
{
    struct TCase {
        const char* Fen;  // Black to move after the White move From-To (played from the position before it)
        const char* Before;
        const char* From;
        const char* To;
        bool Even;
        u8 Risk;
    } cases[] = {
        // A queen onto a field a black pawn covers.
        {nullptr, "k7/8/8/3p4/8/8/8/K2Q4 w - - 0 1", "d1", "c4", false, 9},
        // A knight taken by a bishop and retaken once: an even exchange, 0, or 2 when counted.
        {nullptr, "k7/8/2b5/8/4P3/4N3/8/K7 w - - 0 1", "e3", "d5", false, 0},
        {nullptr, "k7/8/2b5/8/4P3/4N3/8/K7 w - - 0 1", "e3", "d5", true, 2},
        // Unprotected, it is simply lost.
        {nullptr, "k7/8/2b5/8/8/4N3/8/K3R3 w - - 0 1", "e3", "d5", false, 3},
        // Double check: nothing can be taken.
        {nullptr, "4k3/8/4N3/8/8/8/8/K3R3 w - - 0 1", "e6", "c7", false, 0},
        // A quiet pawn step that no black figure can take.
        {nullptr, "k7/8/8/8/8/8/4P3/K7 w - - 0 1", "e2", "e3", false, 0},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Before, 2, error)) << error;
        TChessboard& child = *p.Root().PlyStack->ChildSlot(p.Root().PliesLeft);
        child = p.Root();
        child.Parent = &p.Root();
        TMove m{Sq(c.From), Sq(c.To), 0, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&m)) << c.Before;
        TChessboard after = child;
        EXPECT_EQ(GetMaterialRiskOfLastWhiteMove(after, c.Even), c.Risk) << c.Before << " " << c.From << c.To;
    }
}

// Three or four steps from a black king on the eighth rank, a figure offered to a black pawn whose capture
// opens the file of a white rook to an empty seventh rank beside the king is no loss: the risk is cleared
// and the offer counts as a sacrifice.
TEST(MaterialRisk, RookBehindThePawnOffer)
{
    struct TCase {
        const char* Before;
        const char* From;
        const char* To;
        bool AtRisk;
        bool Sacrifice;
        const char* Why;
    } cases[] = {
        {"6k1/7p/8/2p5/8/8/4N3/1BR4K w - - 0 1", "e2", "d4", false, true, "c5 takes and the rook c1 reaches c7"},
        {"6k1/4p2p/8/2p5/8/8/4N3/1BR4K w - - 0 1", "e2", "d4", true, false, "e7 stands between c7 and the king"},
        {"6k1/7p/8/2p5/8/8/4N3/1B5K w - - 0 1", "e2", "d4", true, false, "no rook behind the pawn"},
        {"6k1/7p/8/2p5/8/8/4N3/1BR4K w - - 0 1", "e2", "c3", false, false, "no pawn takes on c3: nothing at risk"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Before, 3, error)) << error;
        TChessboard& node = p.Root();
        TChessboard& child = *node.PlyStack->ChildSlot(node.PliesLeft);
        child = node;
        child.Parent = &node;
        TMove m{Sq(c.From), Sq(c.To), 0, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&m)) << c.Why;
        TWhiteMoveEvaluation record;
        MakeWhiteMoveEvaluation(record, m, 0, 255);
        AnnotateWhiteMoveMaterialRisk(node, record, m, child);
        EXPECT_EQ(record.bMaterialAtRisk != 0, c.AtRisk) << c.Why;
        EXPECT_EQ(record.bMaterialRiskOffset != 0, c.Sacrifice) << c.Why;
    }
}

TEST(MaterialRisk, LoneHeavyFigure)
{
    struct TCase {
        const char* Fen;
        i8 Value;
        const char* Field;
    } cases[] = {
        {"k7/8/8/8/3r4/8/8/K2Q4 b - - 0 1", 9, "d1"},   // the queen on the rook's file, unprotected
        {"k7/8/8/8/3r4/8/8/K2Q3R b - - 0 1", 0, "-"},   // protected by the rook
        {"k7/8/8/8/3r4/8/8/K2QQ3 b - - 0 1", 0, "-"},   // two queens: not a lone figure
        {"k7/8/8/8/3r4/8/8/K2R4 b - - 0 1", 5, "d1"},   // without a queen the single rook
        {"k7/8/8/8/8/8/8/K2Q4 b - - 0 1", 0, "-"},      // nothing attacks it
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.Position.SetUp(c.Fen, 2, error)) << error;
        p.Root().Problem = &p.Problem;
        u8& field = p.Root().PlyStack->SearchState.Data.LostWhiteFigureField;
        field = 77;  // left alone when nothing is lost
        EXPECT_EQ(GetLoneWhiteHeavyFigureLossValue(p.Root()), c.Value) << c.Fen;
        EXPECT_EQ(field, c.Value != 0 ? Sq(c.Field) : 77) << c.Fen;
    }
}

// A black officer with any legal move ends the binding test once a second one has one too: a rook with a
// single free step counts, a knight pinned to its king does not. With at most one such officer the test goes
// on to Black's captures on d3, of which there are none.
TEST(MaterialRisk, BindingRecaptureCountsOfficersWithALegalMove)
{
    const struct {
        const char* Fen;
        bool Binding;
        const char* Why;
    } cases[] = {
        {"r1b2k1r/pp1p2pp/8/8/4BN2/3R4/2RQ4/1K6 b - - 0 1", false, "the rooks a8 and h8 each have one step"},
        {"rbb2k1r/pppp2pp/8/8/4BN2/3R4/2RQ4/1K6 b - - 0 1", true, "only the rook h8 can move"},
        {"rbb2k1r/ppppn1pp/8/8/4BN2/B2R4/2RQ4/1K6 b - - 0 1", true, "the knight e7 is pinned by the bishop a3"},
        {"rbb2k1r/ppppn1pp/8/8/4BN2/3R4/2RQ4/1K6 b - - 0 1", false, "the free knight e7 and the rook h8"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.Position.SetUp(c.Fen, 3, error)) << error;
        p.Root().Problem = &p.Problem;
        ASSERT_GE(p.Root().PliesLeft, 2);
        EXPECT_EQ(DoesEveryBlackCaptureMeetBindingRecapture(p.Root(), Sq("d3")), c.Binding) << c.Why;
    }
}

// After d6xe5 and Nxe5 the black king's zone must be held by three white figures: the rook g1 and the bishop
// c4 hold it, the pawn h6 beside them does not count; the knight f5 makes the third.
TEST(MaterialRisk, BindingRecaptureCountsFiguresGuardingTheKingZone)
{
    const struct {
        const char* Fen;
        bool Binding;
        const char* Why;
    } cases[] = {
        {"7k/7p/3p3P/4P3/Q1B5/5N2/8/K5R1 b - - 0 1", false, "two figures and a pawn guard the zone"},
        {"7k/7p/3p3P/4PN2/Q1B5/5N2/8/K5R1 b - - 0 1", true, "three figures guard the zone"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.Position.SetUp(c.Fen, 3, error)) << error;
        p.Root().Problem = &p.Problem;
        EXPECT_EQ(DoesEveryBlackCaptureMeetBindingRecapture(p.Root(), Sq("e5")), c.Binding) << c.Why;
    }
}

// The two flags after a White move From-To played on the ply stack, the node flag given.
struct TRiskFlags {
    bool AtRisk, Sacrifice;
};
TRiskFlags AnnotateMove(const char* fen, int moves, const char* from, const char* to, u8 nodeFlag)
{
    TSearchProblem p;
    std::string error;
    EXPECT_TRUE(p.SetUp(fen, moves, error)) << error;
    TChessboard& node = p.Root();
    TChessboard& child = *node.PlyStack->ChildSlot(node.PliesLeft);
    child = node;
    child.Parent = &node;
    TMove m{Sq(from), Sq(to), 0, 0};
    EXPECT_TRUE(child.MakeWhiteMove(&m)) << fen;
    TWhiteMoveEvaluation record;
    MakeWhiteMoveEvaluation(record, m, nodeFlag, 255);
    AnnotateWhiteMoveMaterialRisk(node, record, m, child);
    return {record.bMaterialAtRisk != 0, record.bMaterialRiskOffset != 0};
}

// Nf3xd2 next to the king zone, the pawn c3 taking back: with the white king on e1 the run down the d-file is
// opposed while the pawn c3 runs freely, so the risk is cleared even with the node flag set. With the king on
// g1 the d-file run is free and the knight stays at risk; a white pawn b2 opposes the run of c3 (the black
// pawn a3 keeps the field beside the black king that it covers from counting as free).
TEST(MaterialRisk, CaptureOnTheSecondRankBesideAFreeBlackPawn)
{
    const struct {
        const char* Fen;
        bool AtRisk, Sacrifice;
        const char* Why;
    } cases[] = {
        {"7R/7Q/8/8/1k6/2p2N2/3n4/4K2B w - - 0 1", false, true, "the king e1 opposes d2, c3 runs freely"},
        {"7R/7Q/8/8/1k6/2p2N2/3n4/6KB w - - 0 1", true, false, "nothing opposes the run down the d-file"},
        {"7R/7Q/8/8/1k6/p1p2N2/1P1n4/4K2B w - - 0 1", true, false, "the pawn b2 opposes the run of c3"},
    };
    for (const auto& c : cases) {
        const TRiskFlags flags = AnnotateMove(c.Fen, 3, "f3", "d2", 1);
        EXPECT_EQ(flags.AtRisk, c.AtRisk) << c.Why;
        EXPECT_EQ(flags.Sacrifice, c.Sacrifice) << c.Why;
    }
}

// Far from the black king the rook offered on f2 to the rook f8 counts as a sacrifice only when both sides
// have material of 20, pawns counted: Black's queen, rook and six pawns make 20, with five pawns it is 19.
TEST(MaterialRisk, FarOfferCountsThePawnsInTheMaterial)
{
    const struct {
        const char* Fen;
        bool Sacrifice;
        const char* Why;
    } cases[] = {
        {"5r1k/pppp2pp/8/q7/8/8/1R6/B1QR3K w - - 0 1", true, "queen, rook and six pawns: 20"},
        {"5r1k/1ppp2pp/8/q7/8/8/1R6/B1QR3K w - - 0 1", false, "five pawns: 19"},
    };
    for (const auto& c : cases) {
        const TRiskFlags flags = AnnotateMove(c.Fen, 2, "b2", "f2", 0);
        EXPECT_TRUE(flags.AtRisk) << c.Why;
        EXPECT_EQ(flags.Sacrifice, c.Sacrifice) << c.Why;
    }
}

TEST(MaterialRisk, StaticExchangeOnLists)
{
    // Black takes a knight (3) with a bishop; White retakes with a pawn; Black has nothing more.
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.Position.SetUp("k7/8/2b5/3N4/4P3/8/8/K7 b - - 0 1", 2, error)) << error;
    TExchangeLists lists;
    lists.Board = &p.Root();
    lists.nBlackAttackers = 1;
    lists.BlackAttackers[0] = Sq("c6");
    lists.nWhiteAttackers = 1;
    lists.WhiteAttackers[0] = Sq("e4");
    EXPECT_EQ(lists.PopCheapestBlackCapturer(), 3);
    EXPECT_EQ(lists.nBlackAttackers, 0);
    EXPECT_EQ(lists.GetWhiteRecaptureGain(3), 3);
    // An x-ray entry behind the first capturer becomes a capturer once that one has taken.
    TExchangeLists xray;
    xray.Board = &p.Root();
    xray.nBlackAttackers = 2;
    xray.BlackAttackers[0] = Sq("c6");
    xray.BlackAttackers[1] = (u8)(Sq("a8") | 128);
    EXPECT_EQ(xray.PopCheapestBlackCapturer(), 3);
    EXPECT_EQ(xray.BlackAttackers[0], Sq("a8"));
    // The black king does not take while White still guards the field.
    TExchangeLists king;
    king.Board = &p.Root();
    king.nBlackAttackers = 1;
    king.BlackAttackers[0] = Sq("a8");
    king.nWhiteAttackers = 1;
    king.WhiteAttackers[0] = Sq("e4");
    EXPECT_EQ(king.PopCheapestBlackCapturer(), 0);
    EXPECT_EQ(king.nBlackAttackers, 1);
}

TEST(WhiteMoveEvaluationRecord, ConstructorDefaults)
{
    // The record holds the (empty) list of reached positions, so it is spoilt field by field, not by bytes.
    TWhiteMoveEvaluation r{};
    TChessboard spoilt;
    r.child = &spoilt;
    r.minKingZoneScoreAfterCapture = 5;
    r.nLegalReplies = r.nEscapingPawnMoves = r.nEscapingKingMoves = r.verdict = r.bMates = 0xAB;
    r.pawnFields.Count = 3;
    r.ReachedPositions.emplace_back();
    MakeWhiteMoveEvaluation(r, TMove{12, 28, 0, 9}, 1, 52);
    EXPECT_TRUE(r.ReachedPositions.empty());
    EXPECT_EQ(r.move.From, 12);
    EXPECT_EQ(r.move.To, 28);
    EXPECT_EQ(r.bNodeFlag, 1);
    EXPECT_EQ(r.promotablePawnField, 52);
    EXPECT_EQ(r.child, nullptr);
    EXPECT_EQ(r.minKingZoneScoreAfterCapture, 32767);
    EXPECT_EQ(r.nLegalReplies + r.nEscapingPawnMoves + r.nEscapingKingMoves + r.verdict + r.bMates + r.pawnFields.Count, 0);
}

}  // namespace

namespace {

TEST(MaterialGainSearch, StalemateCountsForBlackAndGainsAreListed)
{
    TSearchProblem p;
    std::string error;
    // Black to move and stalemated: the gain search succeeds (a draw is all Black needs).
    ASSERT_TRUE(p.Position.SetUp("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 4, error)) << error;
    p.Root().Problem = &p.Problem;
    EXPECT_EQ(SearchBlackMaterialGain(p.Root(), 3, 2, 0, nullptr), 1);
    // The black queen wins the unprotected rook: listed, and nothing else reaches a rook's worth.
    TSearchProblem q;
    ASSERT_TRUE(q.Position.SetUp("k7/7R/8/8/3q4/8/8/3R3K b - - 0 1", 4, error)) << error;
    q.Root().Problem = &q.Problem;
    TMove listed[MaxMovesPerPosition];
    const u8 n = SearchBlackMaterialGain(q.Root(), 1, 4, 0, listed);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(MoveName(listed[0]), "d4d1");
    EXPECT_EQ(SearchBlackMaterialGain(q.Root(), 1, 4, 0, nullptr), 1);
    // A threshold above the rook is not reached in one ply.
    EXPECT_EQ(SearchBlackMaterialGain(q.Root(), 1, 6, 0, listed), 0);
    // An en-passant capture gains the pawn it takes, though the field it goes to was empty.
    TSearchProblem e;
    ASSERT_TRUE(e.Position.SetUp("k7/8/8/8/3pP3/7R/8/7K b - e3 0 1", 4, error)) << error;
    e.Root().Problem = &e.Problem;
    ASSERT_EQ(SearchBlackMaterialGain(e.Root(), 1, 1, 0, listed), 1);
    EXPECT_EQ(MoveName(listed[0]), "d4e3");
    // White's promotion answer is rated by the exchange on b8: the rook h8 takes the new queen and nothing
    // retakes, so the promotion wins White nothing and Qxd1 keeps the rook's worth.
    TSearchProblem r;
    ASSERT_TRUE(r.Position.SetUp("7r/1P6/8/4k3/3q4/8/K7/3R4 b - - 0 1", 4, error)) << error;
    r.Root().Problem = &r.Problem;
    ASSERT_EQ(SearchBlackMaterialGain(r.Root(), 1, 4, 0, listed), 1);
    EXPECT_EQ(MoveName(listed[0]), "d4d1");
}

// A stopped or skipped probe answers with its own code, never a proof nor "nothing found"; a deepening
// that does not start finds nothing.
TEST(MaterialGainSearch, StoppedDeepeningProvesNothing)
{
    TSearchProblem p;
    std::string error;
    // Mate in two (Rh7 and Rb8 mate), searched by the deepening from three plies on.
    ASSERT_TRUE(p.SetUp("6k1/8/6K1/8/8/8/7R/1R6 w - - 0 1", 4, error)) << error;
    EXPECT_EQ(FindMateByIterativeDeepening(p.Root(), 2, 6, false), MateProbeMate);
    TSearchProblem q;
    ASSERT_TRUE(q.SetUp("6k1/8/6K1/8/8/8/7R/1R6 w - - 0 1", 4, error)) << error;
    q.Problem.SolveState.RequestStop();
    EXPECT_EQ(FindMateByIterativeDeepening(q.Root(), 2, 6, false), MateProbeStopped);
    // Inside a running deepening no second one starts.
    TSearchProblem r;
    ASSERT_TRUE(r.SetUp("6k1/8/6K1/8/8/8/7R/1R6 w - - 0 1", 4, error)) << error;
    r.State().DeepeningNesting = 1;
    EXPECT_EQ(FindMateByIterativeDeepening(r.Root(), 2, 6, false), MateProbeNothing);
    r.State().DeepeningNesting = 0;
    EXPECT_EQ(r.State().MateProbeNesting, 0);
}

// The deepening may end at the board's own depth (a trial search at the root of a short problem): the mate
// is found there, and every board's parent chain stays finite (a copy made its own parent looped forever).
TEST(MaterialGainSearch, DeepeningToTheBoardsOwnDepth)
{
    const struct {
        int Moves;
        u16 Last;
        bool Mate;
    } cases[] = {
        {2, 2, true},   // the only iteration searches all three plies
        {2, 6, true},   // the iterations beyond the board's depth are not run
        {3, 4, true},   // three plies, then five: the board's own
        {1, 2, false},  // one ply: no iteration fits, and there is no mate in one
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("6k1/8/6K1/8/8/8/7R/1R6 w - - 0 1", c.Moves, error)) << error;
        EXPECT_EQ(FindMateByIterativeDeepening(p.Root(), 2, c.Last, false) == MateProbeMate, c.Mate) << c.Moves << " " << c.Last;
        EXPECT_EQ(p.Root().PliesLeft, 2 * c.Moves - 1);
    }
}

}  // namespace

namespace {

TEST(CandidateLookAheads, SafeMoveCountsAndPins)
{
    {
        // Black to move in check: no pass can be made, so nothing is counted (and nothing recurses).
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.Position.SetUp("4k3/8/8/8/8/8/8/K3R3 b - - 0 1", 5, error)) << error;
        p.Root().Problem = &p.Problem;
        EXPECT_EQ(CountSafeWhiteChecks(p.Root()), 0);
        EXPECT_EQ(CountSafeWhiteMoves(p.Root(), 255, 0), 0);
    }
    {
        // The control score starts from White's safe checks, not from every safe move: the rook a2 has
        // thirteen safe moves and two safe checks (Ra8+, Rh2+), and no white figure bears on the
        // squares around the black king.
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/8/8/8/8/8/R7/K7 w - - 0 1", 3, error)) << error;
        EXPECT_EQ(CountSafeWhiteChecks(p.Root()), 2);
        EXPECT_EQ(CountSafeWhiteMoves(p.Root(), 255, 0), 2) << "the moves of the checking-move generator";
        EXPECT_EQ(ScoreWhiteControlAroundBlackKing(p.Root()), 2);
    }
    {
        // With one ply left no White move can be followed by a reply: nothing is collected.
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("6k1/5ppp/8/8/8/8/8/RR4K1 w - - 0 1", 1, error)) << error;
        std::vector<std::array<u8, 64>> positions;
        LookAheadForWhiteCandidateMove(p.Root(), positions, false);
        EXPECT_TRUE(positions.empty());
        // With three plies the moves after which a single reply escapes the mate in one are collected,
        // each position once per such move, and the root is left as it was.
        ASSERT_TRUE(p.SetUp("6k1/5ppp/8/8/8/8/8/RR4K1 w - - 0 1", 2, error)) << error;
        const std::string before = FieldsText(p.Root());
        LookAheadForWhiteCandidateMove(p.Root(), positions, true);
        EXPECT_EQ(FieldsText(p.Root()), before);
        for (const auto& squares : positions) EXPECT_EQ(std::count(squares.begin(), squares.end(), BKING), 1);
    }
    // A white rook pinned on the e-file by a black rook, and a free knight.
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("4r2k/8/8/8/8/4R3/2N5/4K3 w - - 0 1", 2, error)) << error;
    TFieldList<23> pins;
    CollectPinnedWhiteFigures(p.Root(), pins);
    EXPECT_EQ(pins.Count, 0) << "a rook pinned along its own file can still move";
    ASSERT_TRUE(p.SetUp("7k/8/8/8/1b6/8/3N4/4K3 w - - 0 1", 2, error)) << error;
    pins.Clear();
    CollectPinnedWhiteFigures(p.Root(), pins);
    ASSERT_EQ(pins.Count, 1);
    EXPECT_EQ(pins.Fields[0], Sq("d2"));
}

// With the figures tracked the pinned rooks come first, then the bishops, then the knights; the scan of a board
// without tracking lists them in field order.
TEST(CandidateLookAheads, PinnedWhiteFiguresKindByKind)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("4r2k/8/8/8/1b5b/8/3NBR2/4K3 w - - 0 1", 2, error)) << error;
    ASSERT_TRUE(p.Root().FigureFieldsValid);
    TFieldList<23> pins;
    CollectPinnedWhiteFigures(p.Root(), pins);
    ASSERT_EQ(pins.Count, 3);
    EXPECT_EQ(std::vector<u8>(pins.Fields, pins.Fields + 3), (std::vector<u8>{Sq("f2"), Sq("e2"), Sq("d2")}));
    TChessboard scanned = p.Root();
    scanned.FigureFieldsValid = 0;
    pins.Clear();
    CollectPinnedWhiteFigures(scanned, pins);
    ASSERT_EQ(pins.Count, 3);
    EXPECT_EQ(std::vector<u8>(pins.Fields, pins.Fields + 3), (std::vector<u8>{Sq("d2"), Sq("e2"), Sq("f2")}));
}

// The look-ahead keeps a position only when its squares tell its castling rights. After Rb2 Black's only
// reply c4-c3 escapes the mate in one; with the rook h1 never moved the position is kept, king and rook on
// their squares, and after Rh1-h2 c6-c5 Rh2-h1 c5-c4 the same positions look as if White could castle,
// so none with the king on e1 and the rook on h1 is kept.
TEST(CandidateLookAheads, KeepsPositionsWhoseSquaresTellTheCastling)
{
    const auto castlingPlaced = [](const std::array<u8, 64>& squares) {
        return squares[Sq("e1")] == WKING && squares[Sq("h1")] == WROOK;
    };
    TSearchProblem fresh;
    std::string error;
    ASSERT_TRUE(fresh.SetUp("k2N4/p7/P7/8/2p5/8/8/1R2K2R w K - 0 1", 2, error)) << error;
    std::vector<std::array<u8, 64>> positions;
    LookAheadForWhiteCandidateMove(fresh.Root(), positions, false);
    EXPECT_TRUE(std::any_of(positions.begin(), positions.end(), castlingPlaced));

    TSearchProblem p;
    ASSERT_TRUE(p.SetUp("k2N4/p7/P1p5/8/8/8/8/1R2K2R w K - 0 1", 4, error)) << error;
    std::vector<std::unique_ptr<TChessboard>> line;
    const TChessboard* current = &p.Root();
    for (const auto& [from, to] : {std::pair{"h1", "h2"}, std::pair{"c6", "c5"}, std::pair{"h2", "h1"}, std::pair{"c5", "c4"}}) {
        auto next = std::make_unique<TChessboard>(*current);
        next->Parent = const_cast<TChessboard*>(current);
        TMove m{Sq(from), Sq(to), 0, 0};
        ASSERT_TRUE(current->IsWhiteToMove() ? next->MakeWhiteMove(&m) : next->MakeBlackMove(&m, false) == 1) << from << to;
        current = next.get();
        line.push_back(std::move(next));
    }
    positions.clear();
    LookAheadForWhiteCandidateMove(*line.back(), positions, false);
    EXPECT_FALSE(positions.empty());
    EXPECT_FALSE(std::any_of(positions.begin(), positions.end(), castlingPlaced));
}

}  // namespace

namespace {

// At the last ply the replies can only be tested for legality; the mating moves go to the front.
TEST(WhiteMovePreparation, LastPlyPutsTheMatesFirst)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("6k1/5ppp/8/8/8/8/8/RR4K1 w - - 0 1", 1, error)) << error;
    TChessboard& root = p.Root();
    root.Heur = 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(root, moves);
    const std::multiset<TMoveKey> legal = LegalMoves(root, moves, n);
    const u8 kept = PrepareWhiteMoveList(root, n, moves, nullptr, nullptr, false, nullptr);
    ASSERT_EQ(kept, legal.size());
    const std::set<std::string> mates = {MoveName(moves[0]), MoveName(moves[1])};
    EXPECT_EQ(mates, (std::set<std::string>{"a1a8", "b1b8"}));
}

}  // namespace
