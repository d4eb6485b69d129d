// The search nodes of the best-defence analysis (modes 1 and 2) against plain exhaustive play and the
// ordinary exact search: the analysis root judges every Black defence as exhaustive play does and reports
// exactly the escaping ones; the deeper loop answers as the ordinary loop does; the defence node counter
// keeps only the nodes of a proof, through the problem's snapshots, and two analyses of different problems
// at once keep their own counts; the heuristic-position
// map decides which register answers the analysis takes and credits their cost; the register-free nodes
// never answer their own position from a register.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/searchstate/ProgressCallback.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/GlobalGuard.h"

namespace {

// The refutations one analysis reported through the problem's callback.
std::mutex ReportsLock;
std::vector<u32> Reports;

void RecordRefutation(u32 move, const char* text, u32, const wchar_t*)
{
    std::lock_guard<std::mutex> guard(ReportsLock);
    EXPECT_TRUE(text && *text);
    Reports.push_back(move);
}

// The nodes under test, as plain functions (the template arguments' commas do not pass through the macros).
TSearchResult AnalysisRoot(TChessboard& b) { return SearchDefenderReplies<SM_DEFENCEROOT, false>(b); }
TSearchResult WhiteNode2(TChessboard& b, bool useRegister) { return FindMate<SM_DEFENCE, false>(b, useRegister); }

u32 ReportedKey(const TMove& m) { return (u32)m.From | (u32)m.To << 8 | (u32)m.Promotion << 16 | (u32)m.SortKey << 24; }
// From, to and the promotion figure: the sort key and the marks of the promotion byte are not compared.
u32 ReplyKey(u32 reported) { return (reported & 0xFFFFu) | (((reported >> 16) & FT_TYPE_MASK) << 16); }
u32 ReplyKey(const TMove& m) { return ReplyKey(ReportedKey(m)); }

// A position with Black to move that the analysis starts from, `plies` plies still to search.
struct TBlackRoot {
    std::string Fen;
    int Plies;
};

// A problem set up for the analysis as the best-defence analysis sets it up: the root's plies are the
// analysis-root plies, no special heuristics, the final pass, the defence-analysis flag set.
class TAnalysisProblem : public TSearchProblem {
public:
    bool SetUpAnalysis(const TBlackRoot& root, std::string& error)
    {
        if (!SetUp(root.Fen, root.Plies / 2, error)) return false;
        TChessboard& b = Root();
        b.Heur = 0;
        b.HeurParams = ComputeHeurParams(b);
        b.Pass = 2;
        Problem.DefenceAnalysisActive = 1;
        Problem.DefenceAnalysisParam = b.PliesLeft;
        Problem.DefenceCallback = RecordRefutation;
        return true;
    }
};

// Black's legal replies in the root, each with the verdict of exhaustive play on the position after it.
struct TReplyVerdict {
    TMove Move;
    bool Mated;
};

std::vector<TReplyVerdict> ExhaustiveVerdicts(const TBlackRoot& root)
{
    TSearchProblem p;
    std::string error;
    EXPECT_TRUE(p.SetUp(root.Fen, root.Plies / 2, error)) << error;
    std::vector<TReplyVerdict> verdicts;
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(p.Root(), replies);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(p.Root());
        TMove m = replies[i];
        if (child.MakeBlackMoveForGUIVariant(&m) == 0) continue;
        verdicts.push_back({replies[i], DoesWhiteMateByExhaustivePlay(child)});
    }
    return verdicts;
}

// Black-to-move roots: the positions after White's first moves (the key and the others) in the mate-in-two
// problems of the corpus without castling or en-passant rights, and in a few short endings.
std::vector<TBlackRoot> BlackRoots(size_t firstMovesPerProblem)
{
    struct TWhite {
        const char* Fen;
        int N;
    };
    std::vector<TWhite> whites;
    for (const TMateCase& c : kCorpusMates)
        if (c.N == 2 && std::string(c.Fen).find(" w - - ") != std::string::npos) whites.push_back({c.Fen, c.N});
    const TWhite endings[] = {{"8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 3},  {"k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", 3},
                              {"1Q6/8/8/1K6/8/8/1p6/1k6 w - - 0 1", 3}, {"7k/5K2/6P1/8/8/8/8/8 w - - 0 1", 3},
                              {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3}};
    whites.insert(whites.end(), std::begin(endings), std::end(endings));
    // Replies after which White can no longer mate: a king and a rook taking White's last figure.
    std::vector<TBlackRoot> roots = {{"8/8/8/3K4/8/8/1k6/R7 b - - 0 1", 2}, {"k7/8/1K6/8/8/8/8/r6R b - - 0 1", 2}};
    for (const TWhite& w : whites) {
        TSearchProblem p;
        std::string error;
        EXPECT_TRUE(p.SetUp(w.Fen, w.N, error)) << error;
        const std::vector<TMove> moves = p.LegalFirstMoves();
        // Spread the chosen first moves over the list; the key is among them for the corpus problems when
        // the list is short.
        const size_t step = std::max<size_t>(1, moves.size() / firstMovesPerProblem);
        for (size_t i = 0; i < moves.size(); i += step) {
            TChessboard& child = CopyIntoChildSlot(p.Root());
            TMove m = moves[i];
            if (!child.MakeWhiteMove(&m)) continue;
            roots.push_back({FieldsText(child) + " - - 0 1", 2 * w.N - 2});
        }
    }
    return roots;
}

// Every root, every defence: the analysis root reports exactly the defences after which exhaustive play
// finds no mate, and answers mate exactly when it reports none; a second run of the same analysis does not
// search the refutations again (the problem's defence list holds them) and still answers no mate. The loop
// of the deeper levels and the ordinary loop agree with exhaustive play on the whole position.
TEST(DefenceAnalysisNodes, RootJudgesEveryDefenceAsExhaustivePlay)
{
    int roots = 0, refuted = 0, mated = 0;
    for (const TBlackRoot& root : BlackRoots(4)) {
        const std::vector<TReplyVerdict> verdicts = ExhaustiveVerdicts(root);
        std::set<u32> escapes;
        for (const TReplyVerdict& v : verdicts)
            if (!v.Mated) escapes.insert(ReplyKey(v.Move));
        bool exhaustive;
        {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(root.Fen, root.Plies / 2, error)) << error;
            exhaustive = IsMatedByExhaustivePlay(p.Root());
        }

        TAnalysisProblem a;
        std::string error;
        ASSERT_TRUE(a.SetUpAnalysis(root, error)) << error;
        Reports.clear();
        const TSearchResult r = AnalysisRoot(a.Root());
        std::set<u32> reported;
        for (const u32 key : Reports) {
            EXPECT_TRUE(reported.insert(ReplyKey(key)).second) << root.Fen << " a defence reported twice";
        }
        EXPECT_EQ(reported, escapes) << root.Fen;
        EXPECT_EQ(r, exhaustive ? SR_MATE : SR_NOMATE) << root.Fen;

        if (!escapes.empty()) {
            Reports.clear();
            EXPECT_EQ(AnalysisRoot(a.Root()), SR_NOMATE) << root.Fen;
            EXPECT_TRUE(Reports.empty()) << root.Fen << ": a known refutation was searched again";
        }

        for (const int mode : {SM_SOLVE, SM_DEFENCE}) {
            TAnalysisProblem q;
            ASSERT_TRUE(q.SetUpAnalysis(root, error)) << error;
            const TSearchResult rm = mode == SM_SOLVE ? SearchDefenderReplies<SM_SOLVE, false>(q.Root())
                                                      : SearchDefenderReplies<SM_DEFENCE, false>(q.Root());
            EXPECT_EQ(rm > 0, exhaustive) << root.Fen << " mode " << mode;
        }
        ++roots;
        refuted += !exhaustive;
        mated += exhaustive;
    }
    EXPECT_GT(roots, 60);
    EXPECT_GT(refuted, 10);
    EXPECT_GT(mated, 5);
}

// A reply after which White can no longer mate, where the reply filter works (four plies and more): the
// root answers no mate and reports that reply; every defence it reports escapes by exhaustive play. (The
// filter hands the root that reply alone, so the root need not meet the other escapes.)
// The draw is one of material, so it is reported and flagged off in the heuristic pass too.
TEST(DefenceAnalysisNodes, ReplyThatEndsWhiteHopesIsARefutation)
{
    const TBlackRoot roots[] = {{"8/8/8/3K4/8/8/1k6/R7 b - - 0 1", 4}, {"k7/8/1K6/8/8/8/8/r6R b - - 0 1", 4}};
    const TMove captures[] = {TMove{Sq("b2"), Sq("a1"), 0, 0}, TMove{Sq("a1"), Sq("h1"), 0, 0}};
    const struct {
        u8 Pass;
        u32 Heur;
    } passes[] = {{2, 0}, {1, SH_KEEPKINGONTHEEDGE}};
    for (const auto& pass : passes) {
        for (int k = 0; k < 2; ++k) {
            const TBlackRoot& root = roots[k];
            std::set<u32> escapes;
            for (const TReplyVerdict& v : ExhaustiveVerdicts(root))
                if (!v.Mated) escapes.insert(ReplyKey(v.Move));
            TAnalysisProblem a;
            std::string error;
            ASSERT_TRUE(a.SetUpAnalysis(root, error)) << error;
            a.Root().Pass = pass.Pass;
            a.Root().Heur = pass.Heur;
            a.Root().HeurParams = ComputeHeurParams(a.Root());
            Reports.clear();
            EXPECT_EQ(AnalysisRoot(a.Root()), SR_NOMATE) << root.Fen << " pass " << (int)pass.Pass;
            std::set<u32> reported;
            for (const u32 key : Reports) reported.insert(ReplyKey(key));
            EXPECT_TRUE(reported.count(ReplyKey(captures[k]))) << root.Fen << " pass " << (int)pass.Pass;
            for (const u32 key : reported) EXPECT_TRUE(escapes.count(key)) << root.Fen << " reported " << key;
            // Listed with its flag clear: a later run of the analysis does not search it again.
            const std::vector<TMove>& listed = a.Problem.DefenceMoves;
            const auto at = std::find_if(listed.begin(), listed.end(), [&](const TMove& m) {
                return ReplyKey(m) == ReplyKey(captures[k]);
            });
            ASSERT_NE(at, listed.end()) << root.Fen << " pass " << (int)pass.Pass;
            EXPECT_FALSE(a.Problem.DefenceMoveFlags[(size_t)(at - listed.begin())]) << root.Fen;
        }
    }
}

// A reply whose search answers no mate is a refutation in every pass: reported through the callback and
// listed with its flag clear, under special heuristics as in the exact pass, so that a second run over the
// same list takes it as refuted without searching it again. The roots have two plies, where no reply filter
// works: a root that answers no mate has met such a reply (or one that ends White's hopes, reported alike).
TEST(DefenceAnalysisNodes, EscapeFoundBySearchIsReportedInEveryPass)
{
    const struct {
        u8 Pass;
        u32 Heur;
    } passes[] = {{2, 0}, {1, SH_KEEPKINGONTHEEDGE}, {1, SH_ZUGZWANG}, {0, SH_KEEPKINGONTHEEDGE}};
    int refutedRoots = 0;
    for (const TBlackRoot& root : BlackRoots(4)) {
        if (root.Plies != 2) continue;
        for (const auto& pass : passes) {
            TAnalysisProblem a;
            std::string error;
            ASSERT_TRUE(a.SetUpAnalysis(root, error)) << error;
            a.Root().Pass = pass.Pass;
            a.Root().Heur = pass.Heur;
            a.Root().HeurParams = ComputeHeurParams(a.Root());
            Reports.clear();
            if (AnalysisRoot(a.Root()) != SR_NOMATE) continue;
            ++refutedRoots;
            EXPECT_FALSE(Reports.empty()) << root.Fen << " pass " << (int)pass.Pass << " heur " << pass.Heur;
            for (const u32 key : Reports) {
                const std::vector<TMove>& listed = a.Problem.DefenceMoves;
                const auto at = std::find_if(listed.begin(), listed.end(),
                                             [&](const TMove& m) { return ReplyKey(m) == ReplyKey(key); });
                ASSERT_NE(at, listed.end()) << root.Fen << " pass " << (int)pass.Pass;
                EXPECT_FALSE(a.Problem.DefenceMoveFlags[(size_t)(at - listed.begin())]) << root.Fen;
            }
            Reports.clear();
            EXPECT_EQ(AnalysisRoot(a.Root()), SR_NOMATE) << root.Fen << " pass " << (int)pass.Pass;
            EXPECT_TRUE(Reports.empty()) << root.Fen << ": a known refutation was searched again";
        }
    }
    EXPECT_GT(refutedRoots, 30);
}

// The ply stack whose promotion-capture flag the reporting callback below leaves set, as a node that
// proved its mate by a capture on the promotion field leaves it; none: the callback only records.
TSearchStateData* CaptureFlagState = nullptr;
void ReportAndLeaveCaptureFlag(u32 move, const char* text, u32 id, const wchar_t* description)
{
    RecordRefutation(move, text, id, description);
    if (CaptureFlagState) CaptureFlagState->PromotionCaptureFlag = 1;
}

// At the analysis root every searched reply, a refuted one too, passes over the sibling promotions when the
// promotion-capture flag stands set after it: of the four promotions b2-b1, which all escape, only the one
// searched first is searched and reported then; with the flag clear all four are.
TEST(DefenceAnalysisNodes, RootPassesOverSiblingPromotionsWhateverTheAnswer)
{
    const TBlackRoot root{"7k/8/5K2/8/8/8/1p6/R7 b - - 0 1", 2};
    for (const bool leaveFlag : {false, true}) {
        TAnalysisProblem a;
        std::string error;
        ASSERT_TRUE(a.SetUpAnalysis(root, error)) << error;
        a.Problem.DefenceCallback = ReportAndLeaveCaptureFlag;
        CaptureFlagState = leaveFlag ? &a.Root().PlyStack->SearchState.Data : nullptr;
        Reports.clear();
        const TSearchResult r = AnalysisRoot(a.Root());
        CaptureFlagState = nullptr;
        EXPECT_EQ(r, SR_NOMATE);
        int promotions = 0;
        for (const u32 key : Reports)
            if ((key & 0xFF) == Sq("b2") && ((key >> 8) & 0xFF) == Sq("b1")) ++promotions;
        EXPECT_EQ(promotions, leaveFlag ? 1 : 4) << "flag left set " << leaveFlag;
    }
}

// Where every defence is mated, each defence's cost goes into the statistics: the counts the problem keeps
// add up to the whole defence node counter, and one defence is flagged as the best.
TEST(DefenceAnalysisNodes, StatisticsAccountForEveryDefenceNode)
{
    int checked = 0;
    for (const TBlackRoot& root : BlackRoots(4)) {
        TAnalysisProblem a;
        std::string error;
        ASSERT_TRUE(a.SetUpAnalysis(root, error)) << error;
        Reports.clear();
        if (AnalysisRoot(a.Root()) != SR_MATE) continue;
        u64 sum = 0;
        for (const auto& [move, count] : a.Problem.DefenceMoveCounts) sum += (u64)count;
        EXPECT_EQ(sum, a.Problem.DefenceNodeCounter.load()) << root.Fen;
        if (a.Problem.DefenceNodeCounter.load() == 0) continue;
        // At most the one defence chosen as the best is flagged, and nothing is flagged off.
        EXPECT_LE(a.Problem.DefenceMoves.size(), 1u) << root.Fen;
        for (size_t i = 0; i < a.Problem.DefenceMoves.size(); ++i) EXPECT_TRUE(a.Problem.DefenceMoveFlags[i]) << root.Fen;
        EXPECT_FALSE(a.Problem.DefenceMoveCounts.empty()) << root.Fen;
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

// A stop aimed at every thread ends the analysis root as no mate, reports nothing and keeps no statistics;
// a mated position never reads as mated then.
TEST(DefenceAnalysisNodes, StopIsNeitherMateNorRefutation)
{
    int checked = 0;
    for (const TBlackRoot& root : BlackRoots(2)) {
        // A checkmate is no search: it stands whatever the solve state.
        if (ExhaustiveVerdicts(root).empty()) continue;
        TAnalysisProblem a;
        std::string error;
        ASSERT_TRUE(a.SetUpAnalysis(root, error)) << error;
        ASSERT_TRUE(a.Problem.RaiseSolveState(SS_STOP, SS_ALL_THREADS));
        Reports.clear();
        EXPECT_EQ(AnalysisRoot(a.Root()), SR_NOMATE) << root.Fen;
        EXPECT_TRUE(Reports.empty()) << root.Fen;
        EXPECT_TRUE(a.Problem.DefenceMoves.empty()) << root.Fen;
        EXPECT_TRUE(a.Problem.DefenceMoveCounts.empty()) << root.Fen;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// White to move: the White node of each mode at one ply counts itself in the node counter, and in the
// defence node counter only in mode 2.
TEST(DefenceAnalysisNodes, SmallNodesCountByMode)
{
    struct TCase {
        const char* Name;
        TSearchResult (*Search)(TChessboard&);
        u64 DefenceNodes;
    };
    const TCase cases[] = {
        {"FindMate<0>", [](TChessboard& b) { return FindMate<SM_SOLVE, false>(b, true); }, 0},
        {"FindMate<1>", [](TChessboard& b) { return FindMate<SM_DEFENCEROOT, false>(b, true); }, 0},
        {"FindMate<2>", [](TChessboard& b) { return FindMate<SM_DEFENCE, false>(b, true); }, 1},
        {"FindMateNoRegister<1>", [](TChessboard& b) { return FindMateNoRegister<SM_DEFENCEROOT>(b, true); }, 0},
        {"FindMateNoRegister<2>", [](TChessboard& b) { return FindMateNoRegister<SM_DEFENCE>(b, true); }, 1},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", 1, error)) << error;
        EXPECT_EQ(c.Search(p.Root()), SR_MATE) << c.Name;
        EXPECT_EQ(p.Problem.NodeCounter.load(), 1u) << c.Name;
        EXPECT_EQ(p.Problem.DefenceNodeCounter.load(), c.DefenceNodes) << c.Name;
    }
}

// Short problems where White's mating move is rarely the first one tried: endings in three moves and the
// mate-in-two problems of the corpus without castling or en-passant rights.
std::vector<std::pair<std::string, int>> MatingRoots()
{
    std::vector<std::pair<std::string, int>> roots = {
        {"1Q6/8/8/1K6/8/8/1p6/1k6 w - - 0 1", 3}, {"8/8/8/8/8/7K/2N5/1R4rk w - - 0 1", 3},
        {"k1K5/8/2P5/1N2N3/7b/8/8/8 w - - 0 1", 3}, {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3},
        {"7k/5K2/6P1/8/8/8/8/8 w - - 0 1", 3}};
    for (const TMateCase& c : kCorpusMates)
        if (c.N == 2 && std::string(c.Fen).find(" w - - ") != std::string::npos) roots.push_back({c.Fen, c.N});
    return roots;
}

// A mate found after refuted moves: the defence node counter keeps exactly what searching the mating move
// alone counts (the refuted moves' nodes are taken back), while the node counter keeps everything.
TEST(DefenceAnalysisNodes, MateKeepsOnlyTheNodesOfItsProof)
{
    int afterRefutedMoves = 0;
    for (const auto& [text, n] : MatingRoots()) {
        const char* fen = text.c_str();
        TSearchProblem full;
        std::string error;
        ASSERT_TRUE(full.SetUp(fen, n, error)) << error;
        const TSearchResult r = FindMateNoRegister<SM_DEFENCE>(full.Root(), true);
        {
            TSearchProblem exact;
            ASSERT_TRUE(exact.SetUp(fen, n, error)) << error;
            ASSERT_EQ(r, (FindMate<SM_SOLVE, false>(exact.Root(), true))) << fen;
        }
        if (r != SR_MATE) continue;
        const TMove mating = full.State().LastMatingMove;
        ASSERT_TRUE(full.MatesByExhaustivePlay(mating)) << fen << " " << MoveName(mating);
        const u64 kept = full.Problem.DefenceNodeCounter.load();

        TSearchProblem alone;
        ASSERT_TRUE(alone.SetUp(fen, n, error)) << error;
        TMove handed = mating;
        alone.State().HandOverMode = 2;
        alone.State().HandedOverCount = 1;
        alone.State().HandedOverMoves = &handed;
        ASSERT_EQ(WhiteNode2(alone.Root(), false), SR_MATE) << fen;
        EXPECT_EQ(kept, alone.Problem.DefenceNodeCounter.load()) << fen;
        EXPECT_LE(kept, full.Problem.NodeCounter.load()) << fen;
        afterRefutedMoves += kept < full.Problem.NodeCounter.load();
    }
    EXPECT_GT(afterRefutedMoves, 5);
}

// The entry and move snapshots of a mode-2 node are the problem's, at index plies / 2: the entry holds the
// defence node counter as the node began, the move snapshot the counter as the mating move began, and the
// mate takes the nodes between the two back off whatever the counter held before.
TEST(DefenceAnalysisNodes, SnapshotsAreTheProblemsPerMoveNumber)
{
    int checked = 0;
    for (const auto& [text, n] : MatingRoots()) {
        if (checked == 8) break;
        const char* fen = text.c_str();
        std::string error;
        TSearchProblem fresh;
        ASSERT_TRUE(fresh.SetUp(fen, n, error)) << error;
        if (FindMateNoRegister<SM_DEFENCE>(fresh.Root(), true) != SR_MATE) continue;
        const u64 alone = fresh.Problem.DefenceNodeCounter.load();

        TSearchProblem p;
        ASSERT_TRUE(p.SetUp(fen, n, error)) << error;
        const int index = p.Root().PliesLeft / 2;
        p.Problem.DefenceNodeCounter.store(100);
        ASSERT_EQ(FindMateNoRegister<SM_DEFENCE>(p.Root(), true), SR_MATE) << fen;
        EXPECT_EQ(p.Problem.MoveStampsA[index], 100u) << fen;
        EXPECT_GE(p.Problem.MoveStampsB[index], p.Problem.MoveStampsA[index]) << fen;
        EXPECT_EQ(p.Problem.DefenceNodeCounter.load(), 100 + alone) << fen;
        ++checked;
    }
    EXPECT_GT(checked, 3);
}

// Two threads search in mode 2 at once, each for a problem of its own (the analysis of one problem runs on
// one thread; its snapshots and counters are the problem's): each problem's counters end with what its search
// counts alone. (Mate-in-two problems with many men: long enough searches to overlap.)
TEST(DefenceAnalysisNodes, TwoAnalysesAtOnceKeepTheirOwnCounts)
{
    const char* fens[2] = {"6b1/Qp1PPqp1/n2K1pPB/2N3R1/4p1P1/1P2k1nB/1PR1pN1b/4r1r1 w - - 0 1",
                           "2Q1b2K/2p3B1/1R6/4N1pp/2rk4/1pNp2P1/2pp2P1/8 w - - 0 1"};
    u64 aloneDefence[2], aloneNodes[2];
    for (int k = 0; k < 2; ++k) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fens[k], 2, error)) << error;
        ASSERT_EQ(WhiteNode2(p.Root(), true), SR_MATE);
        aloneDefence[k] = p.Problem.DefenceNodeCounter.load();
        aloneNodes[k] = p.Problem.NodeCounter.load();
    }
    for (int round = 0; round < 20; ++round) {
        TSearchProblem p[2];
        std::string error;
        for (int k = 0; k < 2; ++k) ASSERT_TRUE(p[k].SetUp(fens[k], 2, error)) << error;
        std::atomic<int> ready{0};
        TSearchResult results[2] = {};
        std::vector<std::thread> threads;
        for (int k = 0; k < 2; ++k) {
            threads.emplace_back([&, k] {
                ++ready;
                while (ready.load() < 2) {
                }
                for (int repeat = 0; repeat < 5; ++repeat) results[k] = FindMate<SM_DEFENCE, false>(p[k].Root(), true);
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(results[0], SR_MATE);
        EXPECT_EQ(results[1], SR_MATE);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(p[k].Problem.DefenceNodeCounter.load(), 5 * aloneDefence[k]) << "round " << round << ", problem " << k;
            EXPECT_EQ(p[k].Problem.NodeCounter.load(), 5 * aloneNodes[k]) << "round " << round << ", problem " << k;
        }
    }
}

// A board of a long search (the register speaks only for searches of at least 10 plies), three plies left.
bool SetUpLongSearchNode(TSearchProblem& p, const char* fen, std::string& error)
{
    if (!p.SetUp(fen, 2, error)) return false;
    p.Root().RootPliesLeft = 11;
    // Only the temporary register speaks for the position (not the precalculated data).
    p.Root().NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
    SetTemporaryRegisterBucketCount(p.Problem, 1u << 16);
    p.Problem.TemporaryRegister->SetMemoryBudget(64ull << 20);
    return true;
}

// During the analysis a register mate is taken only for a position the map knows: the first search records
// its cost, the second is answered from the register with that cost credited to both counters, and after the
// map is emptied the position is searched again.
TEST(DefenceAnalysisNodes, MapCreditsTheCostOfARegisterAnswer)
{
    const char* fen = "k7/P1p5/1K6/8/N7/8/8/8 w - - 0 1";
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(SetUpLongSearchNode(p, fen, error)) << error;
    p.Problem.DefenceAnalysisActive = 1;
    TChessboard& b = p.Root();
    ASSERT_EQ(WhiteNode2(b, true), SR_MATE);
    const u64 cost = p.Problem.DefenceNodeCounter.load();
    ASSERT_GT(cost, 0u);
    ASSERT_EQ(p.Problem.TemporaryRegister->Find(3, b, 0, 0), SR_MATE);

    const u64 nodes = p.Problem.NodeCounter.load();
    EXPECT_EQ(WhiteNode2(b, true), SR_MATE);
    EXPECT_EQ(p.Problem.DefenceNodeCounter.load(), 2 * cost);
    EXPECT_EQ(p.Problem.NodeCounter.load(), nodes + cost);

    ClearHeuristicPositions(p.Problem);
    EXPECT_EQ(WhiteNode2(b, true), SR_MATE);
    EXPECT_EQ(p.Problem.DefenceNodeCounter.load(), 3 * cost);
    // Recorded again by that search: the next answer comes from the register once more.
    EXPECT_EQ(WhiteNode2(b, true), SR_MATE);
    EXPECT_EQ(p.Problem.DefenceNodeCounter.load(), 4 * cost);
    EXPECT_EQ(p.Problem.NodeCounter.load(), 2 * nodes + 2 * cost);
}

// What a node records in the map is the advance of the defence node counter while it ran, whatever added to
// the counter: the nodes of its subtree, and also counts that other code adds to the counter meanwhile (here
// the progress hook at the node's progress point, as a search of other code that counts defence nodes would).
// The node below has no mate (a lone knight cannot mate): every reply ends White's hopes at once, so those
// counts are all that the node cost, and a look-up credits exactly them.
constexpr u64 kOutsideDefenceNodes = 1000;
void AddOutsideDefenceNodes(const TChessboard* board, unsigned long long)
{
    if (board && board->Problem) board->Problem->DefenceNodeCounter.fetch_add(kOutsideDefenceNodes, std::memory_order_relaxed);
}

TEST(DefenceAnalysisNodes, MapRecordsTheCounterAdvanceOfTheNode)
{
    const char* fen = "k7/8/1K6/8/8/8/8/N7 w - - 0 1";
    for (const u64 start : {0ull, 100ull}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 5, error)) << error;
        TChessboard& b = p.Root();
        ASSERT_EQ(b.PliesLeft, 9);  // the White nodes with 9 plies left pass their progress point
        b.RootPliesLeft = 11;
        b.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
        SetTemporaryRegisterBucketCount(p.Problem, 1u << 16);
        p.Problem.TemporaryRegister->SetMemoryBudget(64ull << 20);
        p.Problem.DefenceAnalysisActive = 1;
        p.Problem.DefenceNodeCounter.store(start);
        {
            const TGlobalGuard progressHook(ProgressCallback, AddOutsideDefenceNodes);
            ASSERT_LE(WhiteNode2(b, true), SR_NOMATE);
        }
        const u64 cost = p.Problem.DefenceNodeCounter.load() - start;
        ASSERT_GE(cost, kOutsideDefenceNodes) << start;

        p.Problem.DefenceNodeCounter.store(0);
        p.Problem.NodeCounter.store(0);
        const bool known = LookupSolvedPositionInHeurMap(p.Problem, 9, b, 0, 0) ||
                           LookupSolvedPositionInHeurMap(p.Problem, 9, b, b.Heur, b.HeurParams);
        EXPECT_TRUE(known) << start;
        EXPECT_EQ(p.Problem.DefenceNodeCounter.load(), cost) << start;
        EXPECT_EQ(p.Problem.NodeCounter.load(), cost) << start;
    }
}

// A node of the analysis records its position in the map whether or not the register had room: with a
// register that takes no entry (capacity 0) the map knows the position as with one that does, and the
// register itself stays empty.
TEST(DefenceAnalysisNodes, MapRecordsThePositionWhetherOrNotTheRegisterHasRoom)
{
    const char* fen = "k7/8/1K6/8/8/8/8/N7 w - - 0 1";
    for (const bool room : {true, false}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 5, error)) << error;
        TChessboard& b = p.Root();
        b.RootPliesLeft = 11;
        b.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
        SetTemporaryRegisterBucketCount(p.Problem, 1u << 16);
        p.Problem.TemporaryRegister->SetMemoryBudget(64ull << 20);
        if (!room) p.Problem.TemporaryRegister->Capacity.store(0);
        p.Problem.DefenceAnalysisActive = 1;
        {
            // The node costs the counts the progress hook adds (a cost of nothing records nothing).
            const TGlobalGuard progressHook(ProgressCallback, AddOutsideDefenceNodes);
            ASSERT_LE(WhiteNode2(b, true), SR_NOMATE);
        }
        const bool known = LookupSolvedPositionInHeurMap(p.Problem, 9, b, 0, 0) ||
                           LookupSolvedPositionInHeurMap(p.Problem, 9, b, b.Heur, b.HeurParams);
        EXPECT_TRUE(known) << "room " << room;
        if (!room) EXPECT_EQ(p.Problem.TemporaryRegister->GetElementsCount(), 0u);
    }
}

// A no-mate entry for a position White mates: the nodes that look the position up answer from it (mode 1
// whatever its caller asks, mode 2 only when asked), the register-free nodes prove the mate by their own
// search and leave a mating move behind.
TEST(DefenceAnalysisNodes, RegisterFreeNodesSearchTheirOwnPosition)
{
    const char* fen = "k7/P1p5/1K6/8/N7/8/8/8 w - - 0 1";
    struct TCase {
        const char* Name;
        TSearchResult (*Search)(TChessboard&);
        TSearchResult Expected;
    };
    const TCase cases[] = {
        {"FindMate<1>(false)", [](TChessboard& b) { return FindMate<SM_DEFENCEROOT, false>(b, false); }, SR_NOMATE},
        {"FindMate<2>(true)", [](TChessboard& b) { return FindMate<SM_DEFENCE, false>(b, true); }, SR_NOMATE},
        {"FindMate<2>(false)", [](TChessboard& b) { return FindMate<SM_DEFENCE, false>(b, false); }, SR_MATE},
        {"FindMateNoRegister<1>", [](TChessboard& b) { return FindMateNoRegister<SM_DEFENCEROOT>(b, true); }, SR_MATE},
        {"FindMateNoRegister<2>", [](TChessboard& b) { return FindMateNoRegister<SM_DEFENCE>(b, true); }, SR_MATE},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(SetUpLongSearchNode(p, fen, error)) << error;
        TChessboard& b = p.Root();
        ASSERT_TRUE(p.Problem.TemporaryRegister->InsertEntry(3, b, false));
        ASSERT_EQ(p.Problem.TemporaryRegister->Find(3, b, 0, 0), SR_NOMATE);
        p.State().LastMatingMove = TMove{};
        EXPECT_EQ(c.Search(b), c.Expected) << c.Name;
        if (std::string(c.Name).rfind("FindMateNoRegister", 0) == 0) {
            const TMove m = p.State().LastMatingMove;
            EXPECT_TRUE(p.MatesByExhaustivePlay(m)) << c.Name << " left " << MoveName(m);
        }
    }
}

} // namespace
