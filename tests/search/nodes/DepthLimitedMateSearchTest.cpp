// The depth-limited mate search pair against exact answers on seeded positions: every proof must be a
// mate of the exact search, every refutation without doubt must be a position the exact search cannot
// mate; anything else has to be reported as doubtful. A stop never reads as a proof.
#include "search/probes/DepthLimitedMateSearch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/RegisterEntry.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/FindForcedMateBoardHelpers.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/trialsearches/TrialSearches.h"
#include "tests/search/nodes/LookAheadTestSupport.h"

namespace {

struct TTally {
    int Proved = 0, Refuted = 0, Doubtful = 0;
};

// Depth d searches d + 1 plies: the problem is a mate in d / 2 + 1.
void CompareWithExactSearch(unsigned seed, u16 depth, int perMaterial, bool exhaustive)
{
    std::mt19937 random(seed);
    TTally t;
    for (const char* men : LookAheadMaterials) {
        for (int i = 0; i < perMaterial; ++i) {
            TSearchProblem p;
            ASSERT_TRUE(SetUpRandomProblem(p, random, men, depth / 2 + 1));
            const std::string what = FieldsText(p.Root()) + " depth " + std::to_string(depth);
            TChessboard copy = p.Root();
            const u8 r = FindMateAtDepth(copy, depth);
            const bool mate = exhaustive ? DoesWhiteMateByExhaustivePlay(p.Root())
                                         : FindMate<SM_SOLVE, false>(p.Root(), true) == SR_MATE;
            ASSERT_LE(r, DLS_REFUTED) << what << ": nothing stopped the search, yet it answered " << (int)r;
            if (r == DLS_PROVED) {
                EXPECT_TRUE(mate) << what << ": proved, but the exact search finds no mate";
                ++t.Proved;
            } else if (r == DLS_REFUTED) {
                EXPECT_FALSE(mate) << what << ": refuted without doubt, but White mates";
                ++t.Refuted;
            } else {
                ++t.Doubtful;
            }
        }
    }
    std::printf("depth %d: %d proved, %d refuted, %d doubtful\n", depth, t.Proved, t.Refuted, t.Doubtful);
    EXPECT_GT(t.Proved, 0);
    EXPECT_GT(t.Refuted, 0);
}

TEST(DepthLimitedMateSearch, AgreesWithExhaustivePlayAtDepthTwo) { CompareWithExactSearch(4170u, 2, 40, true); }

TEST(DepthLimitedMateSearch, AgreesWithTheCoreSearchAtDepthFour) { CompareWithExactSearch(4171u, 4, 30, false); }

// The deepening probe of the position predicates and the reply filters runs this search: a mate it reports
// must be one the core search finds within the plies of its last depth.
TEST(DepthLimitedMateSearch, DeepeningProbeProvesOnlyExactMates)
{
    std::mt19937 random(4172u);
    int proved = 0;
    for (const char* men : LookAheadMaterials) {
        for (int i = 0; i < 12; ++i) {
            TSearchProblem p;
            ASSERT_TRUE(SetUpRandomProblem(p, random, men, 3));
            TChessboard copy = p.Root();
            if (FindMateByIterativeDeepening(copy, 2, 4, false) != MateProbeMate) continue;
            ++proved;
            EXPECT_EQ((FindMate<SM_SOLVE, false>(p.Root(), true)), SR_MATE) << FieldsText(p.Root()) << ": a false proof of the probe";
        }
    }
    EXPECT_GT(proved, 0);
}

// Every deepening ends at its first depth without a mate. Rook and king mate in three here, not in two.
TEST(DepthLimitedMateSearch, ProbeDeepeningEndsAtItsFirstFailedDepth)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("1k6/8/8/2K5/8/8/8/7R w - -", 3, error)) << error;
    TChessboard probe = p.Root();
    EXPECT_EQ(FindMateByIterativeDeepening(probe, 2, 4, false), MateProbeRefuted) << "the probe searched on after depth 2";
    TChessboard deeper = p.Root();
    EXPECT_EQ(FindMateByIterativeDeepening(deeper, 4, 4, false), MateProbeMate);
}

// The deepening goes on after a proved depth and answers a mate only when every depth that ran proved it;
// White's mate within three plies found before depth 6 proves that depth, and with the pre-test on White's
// mate in one is the proof. A deepening in which no depth ran proves nothing. Rook and king mate in two
// here (1.Kb6 Kb8 2.Rh8), in one on the second board (Rh8).
TEST(DepthLimitedMateSearch, DeepeningAsksEveryDepthForTheMate)
{
    struct TCase {
        const char* Name;
        const char* Fen;
        int Moves;
        u16 First, Last;
        bool PreTest;
        u8 Answer;
    };
    const TCase cases[] = {
        {"depths 2 and 4", "k7/8/2K5/8/8/8/8/7R w - -", 3, 2, 4, false, MateProbeMate},
        {"depth 6 alone, the mate within three plies", "k7/8/2K5/8/8/8/8/7R w - -", 4, 6, 6, false, MateProbeMate},
        {"no depth runs", "k7/8/2K5/8/8/8/8/7R w - -", 3, 4, 2, false, MateProbeNothing},
        {"the mate in one of the pre-test", "k7/8/1K6/8/8/8/8/7R w - -", 3, 2, 2, true, MateProbeMate},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.Moves, error)) << error;
        EXPECT_EQ(FindMateByIterativeDeepening(p.Root(), c.First, c.Last, c.PreTest), c.Answer) << c.Name;
    }
}

// The heuristic choice's trial passes only when its deepening proves the mate at every depth from the
// first on: the rook's mate in two passes a trial of depth 4, its mate in three (which depth 2 does not
// see) does not.
TEST(DepthLimitedMateSearch, TrialPassesWhenEveryDepthProvesTheMate)
{
    const struct { const char* Fen; bool Passes; } kCases[] = {
        {"k7/8/2K5/8/8/8/8/7R w - -", true},
        {"1k6/8/8/2K5/8/8/8/7R w - -", false},
    };
    for (const auto& c : kCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        EXPECT_EQ(PassesQuickTrialSearch(p.Root(), nullptr, 4), c.Passes) << c.Fen;
        EXPECT_EQ(p.Root().PlyStack->SearchState.Data.LastTrialSearchDepth, 4) << c.Fen;
    }
}

// At the last Black level an escape from the mate in one refutes White's move: with no special heuristic
// in force the heuristics test passes the position, and the escape used to be passed over.
TEST(DepthLimitedMateSearch, EscapeAtLastBlackLevelRefutes)
{
    TSearchProblem q;
    std::string error;
    // Black's only move Kg8 leaves the rook on g1 no mate in one.
    ASSERT_TRUE(q.SetUp("7k/8/6K1/8/8/8/8/6R1 b - -", 2, error)) << error;
    TChessboard black = q.Root();
    TGrandchildRepetitionLine line;
    EXPECT_EQ(CheckBlackRepliesAtDepth(black, 1, line), DLS_REFUTED);
    // With a rook on a1 instead, Kg8 is met by Ra8 mate: every reply is answered.
    TSearchProblem r;
    ASSERT_TRUE(r.SetUp("7k/8/6K1/8/8/8/8/R7 b - -", 2, error)) << error;
    TChessboard answered = r.Root();
    EXPECT_EQ(CheckBlackRepliesAtDepth(answered, 1, line), DLS_PROVED);
}

// A stop on entry of the Black node, or before White's first move, proves nothing.
TEST(DepthLimitedMateSearch, StopIsNeverAProof)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/8/R7 w - -", 1, error)) << error;
    ASSERT_TRUE(DoesWhiteMateByExhaustivePlay(p.Root()));
    p.Problem.SolveState.StopAllThreads();
    TChessboard white = p.Root();
    EXPECT_EQ(FindMateAtDepth(white, 2), DLS_STOPPED);
    TChessboard& child = *p.Root().PlyStack->ChildSlot(p.Root().PliesLeft);
    child = p.Root();
    child.Parent = &p.Root();
    // 1. Kf6 is no mate in two (Kh7 escapes), so a 0 here would be a false proof.
    TMove quiet{Sq("g6"), Sq("f6"), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&quiet));
    TGrandchildRepetitionLine line;
    EXPECT_EQ(CheckBlackRepliesAtDepth(child, 1, line), DLS_STOPPED);
}

// A quick trial search of the heuristic choice reads the deepening so: it passes on a mate the search
// proves within its depth and on a mate in one (which the deepening's pre-test leaves to the trial), and
// fails where nothing short is proved.
TEST(DepthLimitedMateSearch, TrialSearchPassesOnAProvedMate)
{
    const struct { const char* Fen; bool Passes; const char* What; } kCases[] = {
        {"7k/8/5K2/8/8/8/8/6R1 w - -", true, "mate in two (Kf7 and Rh1)"},
        {"7k/8/6K1/8/8/8/8/R7 w - -", true, "mate in one (Ra8)"},
        {"7k/8/8/8/8/8/8/K5R1 w - -", false, "king and rook from afar: no mate within five plies"},
    };
    for (const auto& c : kCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 5, error)) << c.Fen << ": " << error;
        TTrialSearchCache cache;
        TChessboard& b = p.Root();
        EXPECT_EQ(PassesQuickTrialSearch(b, &cache, 4), c.Passes) << c.What;
        EXPECT_EQ(cache.at({b.Heur, b.HeurParams}).bFound, c.Passes ? 1 : 0) << c.What;
    }
}

// Plays the move `name` (as "a2b2") on the board's child slot; null when it is not legal.
TChessboard* Play(TChessboard& board, const std::string& name)
{
    TMove moves[MaxMovesPerPosition + 2];
    const int n = board.IsWhiteToMove() ? GenerateFullWhiteMoveList(board, moves) : GenerateFullBlackMoveList(board, moves);
    for (int i = 0; i < n; ++i) {
        if (MoveName(moves[i]) != name) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        const bool made = board.IsWhiteToMove() ? child.MakeWhiteMove(&m) : child.MakeBlackMove(&m, false) > 0;
        if (made) return &child;
    }
    return nullptr;
}

// What the sub-register of the board's own heuristics holds for it: 1 a mate within n plies, 0 no mate
// within them, 254 nothing.
u8 HeuristicEntry(const TAggregatedTemporaryChessboardRegister& reg, const TChessboard& b, u16 n, bool mate)
{
    const auto it = reg.SubRegisters.find(TAggregatedTemporaryChessboardRegister::MakeHeuristicsKey(b.Heur, b.HeurParams));
    if (it == reg.SubRegisters.end()) return 254;
    const u32 hash = ChessboardHash(b.Fields);
    if (mate) return it->second->FindMovesMate(n, b.Fields, hash) == 1 ? 1 : 254;
    return it->second->FindNoMate(n, b.Fields, hash) == 0 ? 0 : 254;
}

// A problem long enough for the register (eleven plies) with an empty register of its own.
void SetUpWithRegister(TSearchProblem& p, const char* fen)
{
    std::string error;
    ASSERT_TRUE(p.SetUp(fen, 6, error)) << fen << ": " << error;
    TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
    reg.SetBucketCount(SmallRegisterBucketCount, false);
    reg.Capacity.store(100000);
}

// The move-level tests of the special heuristics run in every pass stage here, not only in the first
// pass as in the core node: the answer does not depend on the pass, the tests do set moves aside, and a
// move set aside never turns a failure into a proof.
TEST(DepthLimitedMateSearch, MoveLevelTestsRunInEveryPassStage)
{
    constexpr u32 Bits = SH_ASSERTBLACKKINGSURROUNDED | SH_SWEEPINGWHITEROOK;
    std::mt19937 random(41700u);
    int changed = 0;
    for (const char* men : LookAheadMaterials) {
        for (int i = 0; i < 30; ++i) {
            TSearchProblem p;
            ASSERT_TRUE(SetUpRandomProblem(p, random, men, 2));
            const auto run = [&](u32 heur, u8 pass) {
                TChessboard b = p.Root();
                b.Heur = heur;
                b.Pass = pass;
                return FindMateAtDepth(b, 2);
            };
            const std::string what = FieldsText(p.Root());
            const u8 plain = run(0, 1), first = run(Bits, 1);
            for (const u8 pass : {(u8)0, (u8)2}) EXPECT_EQ(run(Bits, pass), first) << what << " pass " << (int)pass;
            EXPECT_FALSE(first == DLS_PROVED && plain != DLS_PROVED) << what << ": a move set aside made a proof";
            if (first != plain) ++changed;
        }
    }
    EXPECT_GT(changed, 0) << "the move-level tests set no move aside";
}

// SH_KEYWHITEFIGURE: the node writes the key-line field, the pinning figure's field or (for a move of
// that figure along the line) its target. The rook on a8 pins the knight on e8 to the king on h8.
TEST(DepthLimitedMateSearch, KeyLineFieldFollowsThePinningFigure)
{
    const struct {
        u32 Heur;
        u8 KeyField;
        std::vector<u8> Written;
        const char* What;
    } kCases[] = {
        {SH_KEYWHITEFIGURE, Sq("a8"), {Sq("a8"), Sq("b8"), Sq("c8"), Sq("d8"), Sq("e8")}, "the pin field or a square on the line"},
        {SH_KEYWHITEFIGURE, 255, {255}, "no key field: no pin, the field says none"},
        {0, Sq("a8"), {200}, "without the heuristic the field is left alone"},
    };
    for (const auto& c : kCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("R3n2k/8/8/8/8/8/8/4K3 w - -", 2, error)) << error;
        p.State().KeyWhiteFigureField = c.KeyField;
        p.State().KeyWhiteFigureIsRook = 1;
        p.State().KeyLineField = 200;
        p.State().DepthLimitedSearchDepth = 0;
        TChessboard b = p.Root();
        b.Heur = c.Heur;
        EXPECT_NE(FindMateAtDepth(b, 2), DLS_PROVED) << c.What;
        const u8 field = p.State().KeyLineField;
        EXPECT_NE(std::find(c.Written.begin(), c.Written.end(), field), c.Written.end()) << c.What << ": " << (int)field;
        // The last node entered was White's at depth 2 or a Black one at depth 1.
        EXPECT_TRUE(p.State().DepthLimitedSearchDepth == 1 || p.State().DepthLimitedSearchDepth == 2) << c.What;
    }
}

// A proof at depth d is stored with d + 1 plies, a failure with the plies searched (not all the plies
// the board has left); both in the sub-register of the board's heuristics.
TEST(DepthLimitedMateSearch, StoresProofsAndFailuresForThePliesSearched)
{
    TSearchProblem mate;
    SetUpWithRegister(mate, "7k/8/5K2/8/8/8/8/6R1 w - -");
    TChessboard b = mate.Root();
    ASSERT_EQ(FindMateAtDepth(b, 2), DLS_PROVED);
    EXPECT_EQ(HeuristicEntry(*mate.Problem.TemporaryRegister, mate.Root(), 3, true), 1);
    EXPECT_EQ(HeuristicEntry(*mate.Problem.TemporaryRegister, mate.Root(), 1, true), 254) << "stored as a mate in one";

    TSearchProblem none;
    SetUpWithRegister(none, "7k/8/8/8/8/8/8/K5R1 w - -");
    TChessboard c = none.Root();
    ASSERT_NE(FindMateAtDepth(c, 4), DLS_PROVED);
    EXPECT_EQ(HeuristicEntry(*none.Problem.TemporaryRegister, none.Root(), 5, false), 0);
    EXPECT_EQ(HeuristicEntry(*none.Problem.TemporaryRegister, none.Root(), 7, false), 254) << "claimed for more plies than searched";
}

// Under FindForcedMate the White node searches the threat level's candidates only: at level 0 the checks,
// of which the knight on a1 has none, at the root as below it. That empty list proves no more than that no
// candidate mates: a doubtful failure, with nothing stored for the position. With every move searched the
// failure stands on its own.
TEST(DepthLimitedMateSearch, AnEmptyCandidateListIsADoubtfulFailure)
{
    for (const bool ffm : {true, false})
        for (const bool root : {true, false}) {
            TSearchProblem p;
            SetUpWithRegister(p, "7k/8/5K2/8/8/8/8/N7 w - -");
            TChessboard b = p.Root();
            if (!root) b.RootPliesLeft = (u16)(b.RootPliesLeft + 2);
            if (ffm) b.Heur |= SH_FINDFORCEDMATE;
            p.State().FFMThreatLevel = 0;
            const u8 r = FindMateAtDepth(b, 2);
            const std::string what = std::string(ffm ? "candidates" : "every move") + (root ? " at the root" : " below the root");
            const TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
            if (ffm) {
                EXPECT_EQ(r, DLS_DOUBTFUL) << what;
                EXPECT_EQ(HeuristicEntry(reg, b, 3, false), 254) << what;
                EXPECT_NE(reg.Find(3, b, 0, 0), TR_NO_MATE) << what;
            } else {
                EXPECT_NE(r, DLS_PROVED) << what;
                EXPECT_NE(r, DLS_STOPPED) << what;
            }
        }
}

// At level 3 the capture of Black's lone queen b3 is listed as the services onto a square give it: by the knight
// d2, pinned by the bishop b4 against the king e1. The move maker refuses it, and a list of nothing but that
// move is an empty one: a doubtful failure, never a refutation.
TEST(DepthLimitedMateSearch, ACandidateListOfRefusedMovesIsADoubtfulFailure)
{
    TSearchProblem p;
    SetUpWithRegister(p, "7k/8/8/8/1b6/1q6/3N4/4K3 w - -");
    TChessboard b = p.Root();
    b.RootPliesLeft = (u16)(b.RootPliesLeft + 2);
    b.Heur |= SH_FINDFORCEDMATE;
    p.State().FFMThreatLevel = 3;
    TMove listed[WhiteMoveListCapacity];
    const u8 n = GenerateFFMCandidatesOfNode(b, listed, 0);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(listed[0].From, Sq("d2"));
    ASSERT_EQ(listed[0].To, Sq("b3"));
    EXPECT_EQ(FindMateAtDepth(b, 2), DLS_DOUBTFUL);
}

// The Black node records the position after an escaping reply as no mate within the plies its search
// covered, also when the register's own table gave the escape. After Ka2 Black's only reply is Kh7. The
// table's no-mate gives the escape (a doubtful one) only when it covers the reply's own plies; one known for
// fewer plies is no answer, and the node's own search finds the escape for sure.
TEST(DepthLimitedMateSearch, EscapingReplyIsStored)
{
    for (const bool coversOwnPlies : {true, false}) {
        TSearchProblem p;
        SetUpWithRegister(p, "7k/8/8/8/8/8/8/K5R1 w - -");
        TChessboard* black = Play(p.Root(), "a1a2");
        ASSERT_TRUE(black);
        TChessboard& node = *black;
        TChessboard* escaped = Play(node, "h8h7");
        ASSERT_TRUE(escaped);
        const TChessboard after = *escaped;
        TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
        ASSERT_TRUE(reg.InsertEntry(coversOwnPlies ? after.PliesLeft : 3, after, false));
        TGrandchildRepetitionLine line;
        EXPECT_EQ(CheckBlackRepliesAtDepth(node, 3, line), coversOwnPlies ? DLS_DOUBTFUL : DLS_REFUTED) << coversOwnPlies;
        EXPECT_EQ(HeuristicEntry(reg, after, 3, false), 0) << coversOwnPlies;
        EXPECT_EQ(HeuristicEntry(reg, after, 5, false), 254) << coversOwnPlies;
    }
}

// A White move back into a position of the line, four plies up: in safe mode the node hands the bound up
// (3, the word of its ply raised to the earlier position's plies); in quick mode the move is only skipped.
// Either way the node stores no no-mate, which holds for this line only; reached without the line the
// same position is stored. The line: 1. Rb2 Kh7 2. Ra2 Kh8, and Rb2 again.
TEST(DepthLimitedMateSearch, RepetitionOfTheLineIsPassedUpAndNotStored)
{
    for (const u8 safe : {(u8)1, (u8)0}) {
        TSearchProblem p;
        SetUpWithRegister(p, "7k/8/8/8/8/8/R7/K7 w - -");
        p.Problem.SafeMode = safe;
        TChessboard* b = &p.Root();
        for (const char* move : {"a2b2", "h8h7", "b2a2", "h7h8"}) {
            b = Play(*b, move);
            ASSERT_TRUE(b) << move;
        }
        TChessboard& node = *b;
        ASSERT_EQ(node.PliesLeft, 7);
        const u8 r = FindMateAtDepth(node, 4);
        if (safe) {
            EXPECT_EQ(r, DLS_STOPPED);
            EXPECT_EQ(p.State().PerPlyWord[7], 10);
        } else {
            EXPECT_TRUE(r == DLS_DOUBTFUL || r == DLS_REFUTED) << (int)r;
        }
        EXPECT_EQ(HeuristicEntry(*p.Problem.TemporaryRegister, node, 5, false), 254) << "safe " << (int)safe;

        TSearchProblem fresh;
        SetUpWithRegister(fresh, "7k/8/8/8/8/8/R7/K7 w - -");
        fresh.Problem.SafeMode = safe;
        TChessboard root = fresh.Root();
        root.PliesLeft = 7;
        EXPECT_NE(FindMateAtDepth(root, 4), DLS_PROVED);
        EXPECT_EQ(HeuristicEntry(*fresh.Problem.TemporaryRegister, root, 5, false), 0) << "safe " << (int)safe;
    }
}

} // namespace
