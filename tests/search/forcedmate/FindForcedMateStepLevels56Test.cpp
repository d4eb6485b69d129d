// The FindForcedMate steps of threat levels 5 and 6 (every group, with and without the moves log): the
// answers at short depths and under a depth of 0, the short ordinary mate search that comes first
// (which plies it asks for, the heuristics it runs with and puts back, the mates it stores), the candidates
// of the level, the move loop under skip, pause, hold and stop requests, the launcher's answers and a
// worker's handed-over share, the capture fallback, the register probe and record, the moves log, and the
// proof audit: every true of real passes at levels 5 and 6 re-checked by the exact search.
//
// The levels differ only in their generators and launchers, so the rows that do not touch the candidates run
// on one instance per group (levels 5 and 6 alternating, one logging instance among them); the launcher's
// rows run on every instance, the own level's candidates on every level and group. The depth cap after a
// queen move is not a value these levels are built with: its rows run on the position test's capped
// checks-only step, and the rows of the quicker-mate check that always looks 11 plies deep on the running
// level-3 instance of that form. The values no solve runs (no temporary register) are those of a running
// instance whose problem's register has no room.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "search/forcedmaterequest/MajorPieceApproach.h"
#include "search/boardtests/ForcedMateStepPredicates.h"
#include "search/probes/FFMCandidateGenerators.h"
#include "search/boardfacts/MovesLog.h"
#include "tests/search/forcedmate/FindForcedMateStepSupport.h"

namespace {

using namespace FFMStepTesting;

using TInstanceRun = bool (*)(TChessboard&, u16);

struct TStep56 {
    const char* Name;
    int Level;
    int Group;
    bool Log;
    TInstanceRun Run;
};

#define KV_STEP56(t, g, log) TStep56{"level" #t "_group" #g "_log" #log, t, g, log, &FindForcedMateThreadLevel<t, g, log, true, false, 9>}

const TStep56 kLevels56[] = {
    KV_STEP56(5, 1, false), KV_STEP56(5, 0, false), KV_STEP56(5, 255, false), KV_STEP56(5, 1, true), KV_STEP56(5, 0, true), KV_STEP56(5, 255, true),
    KV_STEP56(6, 1, false), KV_STEP56(6, 0, false), KV_STEP56(6, 255, false), KV_STEP56(6, 1, true), KV_STEP56(6, 0, true), KV_STEP56(6, 255, true),
};
// One instance per group, for the rows that do not touch the candidates.
const TStep56 kOnePerGroup[] = {KV_STEP56(5, 1, false), KV_STEP56(6, 0, false), KV_STEP56(5, 255, true)};

// The logging instances write into the working folder: a scratch folder for the life of the object.
struct TScratchFolder {
    TTestFolder Folder;
    TWorkingFolder In{Folder.Path()};
};

TStepProblem ProblemFor(const TStep56& s, const std::string& fen, int moves) { return TStepProblem(fen, moves, s.Level, s.Group); }

bool StoredAsMate(TStepProblem& t, u16 plies) { return t.P.Problem.TemporaryRegister->Find(plies, t.Root(), 0, 0) == TR_MATE; }

const char* const kPromotionMateInTwo = "8/5P1k/5K2/8/8/8/8/8 w - - 0 1";
const char* const kRookMateInOne = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
// Mate in three, not in two.
const char* const kSmallMateInThree = "8/8/8/8/R7/2k5/8/4K2R w K - 0 1";

// ---------------------------------------------------------------------------------------------------
// Entry and short depths: a node of at most three plies, or with a ply bound of at most three, is answered
// by the mate tests on the board (on a three-ply copy when only the bound is short); the board keeps its
// plies. A depth of 0 wraps its ply bound round to no bound of its own: the board's plies bound the node,
// and its own search finds the mate within them.

struct TShortRow {
    const char* Name;
    const char* Fen;
    int Moves;
    u16 Depth;
    bool Expected;
};
const TShortRow kShortRows[] = {
    {"three plies, mate in two", kPromotionMateInTwo, 2, kRootDepth, true},
    {"three plies, depth one: mate in one only", kPromotionMateInTwo, 2, 1, false},
    {"nine plies, depth two: mate in two on a copy", kPromotionMateInTwo, 5, 2, true},
    {"nine plies, depth one", kPromotionMateInTwo, 5, 1, false},
    {"nine plies, depth one, mate in one", kRookMateInOne, 5, 1, true},
    {"nine plies, depth 0", kPromotionMateInTwo, 5, 0, true},
    {"nine plies, depth 0, mate in one", kRookMateInOne, 5, 0, true},
    {"three plies, depth 0, mate in two", kPromotionMateInTwo, 2, 0, true},
    {"nine plies, full depth", kPromotionMateInTwo, 5, kRootDepth, true},
};

TEST(FFMStepLevels56Entry, ShortDepthsAndTheDepthWithoutABound)
{
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TShortRow& row : kShortRows) {
            TStepProblem t = ProblemFor(s, row.Fen, row.Moves);
            const u16 plies = t.Root().PliesLeft;
            EXPECT_EQ(s.Run(t.Root(), row.Depth), row.Expected) << s.Name << ": " << row.Name;
            EXPECT_EQ(t.Root().PliesLeft, plies) << s.Name << ": " << row.Name;
        }
}

// A tablebase answer (a win without a distance, or a mate value) only orders and cuts the prepared list:
// the node searches the moves it keeps, and with every one of them refuted it proves nothing.
TEST(FFMStepLevels56Entry, PreparationAnswerIsNoMate)
{
    for (const TStep56& s : kOnePerGroup)
        for (const i32 answer : {1, 20001}) {
            TScratchFolder scratch;
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, kQueenCaptureFen, 7);
            stubs.Values.Candidates = {t.Move("g2g3"), t.Move("d1d2")};
            stubs.Values.TablebaseAnswer = answer;
            int childCalls = 0;
            stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, false; };
            EXPECT_FALSE(s.Run(t.Root(), kRootDepth)) << s.Name << ", answer " << answer;
            EXPECT_GE(childCalls, 1) << s.Name << ": the kept moves are searched";
        }
}

// ---------------------------------------------------------------------------------------------------
// The short ordinary mate search before the candidates: the plies it asks for by the node's plies, its
// ply bound and its position (a check of the white king, above all by a winnable black queen), the
// approach of a rook or queen from 17 plies on, the heuristics it runs with by group, and the node's
// heuristics and the strict-edge flag put back afterwards.

struct TQuickRow {
    const char* Name;
    const char* Fen;
    int Moves;
    u16 Depth;
    u32 Heur;
    int Plies[3];  // by group 1, 0, 255: the plies of the one search asked for
};
constexpr u32 kFFM = SH_FINDFORCEDMATE;
const TQuickRow kQuickRows[] = {
    {"eleven plies", "7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 6, kRootDepth, kFFM, {11, 11, 11}},
    {"nine plies", "7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 5, kRootDepth, kFFM, {9, 9, 9}},
    {"thirteen plies, quiet", "k7/8/8/8/8/8/8/KN6 w - - 0 1", 7, kRootDepth, kFFM, {9, 9, 9}},
    {"thirteen plies, ply bound 5", "k7/8/8/8/8/8/8/KN6 w - - 0 1", 7, 3, kFFM, {3, 3, 3}},
    {"seventeen plies, ply bound 15", "k7/8/8/8/8/8/8/KN6 w - - 0 1", 9, 8, kFFM, {11, 11, 11}},
    {"queen check, a pawn takes", "7k/8/8/8/3q4/4P3/1K6/8 w - - 0 1", 7, kRootDepth, kFFM, {13, 13, 13}},
    {"queen check, the king takes", "7k/8/8/8/8/2q5/1K6/8 w - - 0 1", 7, kRootDepth, kFFM, {13, 13, 13}},
    {"queen check, the king takes beside the black king", "8/8/8/8/3k4/2q5/1K6/8 w - - 0 1", 7, kRootDepth, kFFM, {11, 11, 11}},
    {"queen check, the king takes a covered queen", "7k/8/8/8/4n3/2q5/1K6/8 w - - 0 1", 7, kRootDepth, kFFM, {11, 11, 11}},
    {"rook check", "1r5k/8/8/8/8/8/1K6/8 w - - 0 1", 7, kRootDepth, kFFM, {11, 11, 11}},
    {"queen check, only a bishop takes, sweeping rook", "7k/8/8/8/3q4/8/1K3B2/8 w - - 0 1", 7, kRootDepth, kFFM | SH_SWEEPINGWHITEROOK, {11, 13, 11}},
};

int GroupIndex(int group) { return group == 1 ? 0 : group == 0 ? 1 : 2; }

TEST(FFMStepLevels56QuickerMate, PliesAskedByPosition)
{
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TQuickRow& row : kQuickRows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, row.Fen, row.Moves);
            t.Root().Heur = row.Heur;
            t.Root().HeurParams = ComputeHeurParams(t.Root());
            const u32 heur = t.Root().Heur, params = t.Root().HeurParams;
            std::vector<int> asked;
            stubs.Values.Quicker = [&](TChessboard&, int plies) { return asked.push_back(plies), false; };
            EXPECT_FALSE(s.Run(t.Root(), row.Depth)) << s.Name << ": " << row.Name;
            EXPECT_EQ(asked, std::vector<int>{row.Plies[GroupIndex(s.Group)]}) << s.Name << ": " << row.Name;
            EXPECT_EQ(t.Root().Heur, heur) << s.Name << ": " << row.Name;
            EXPECT_EQ(t.Root().HeurParams, params) << s.Name << ": " << row.Name;
        }
}

// The instances that always look 11 plies deep ask for 11 whatever the node (the level-3 twin of that form:
// levels 5 and 6 are not built with it).
TEST(FFMStepLevels56QuickerMate, ElevenPlyFormAlwaysAsksEleven)
{
    for (const int moves : {5, 7, 9}) {
        TStubbedCallees stubs;
        TStepProblem t("7k/8/8/8/3q4/4P3/1K6/8 w - - 0 1", moves, 3, 0);
        std::vector<int> asked;
        stubs.Values.Quicker = [&](TChessboard&, int plies) { return asked.push_back(plies), false; };
        EXPECT_FALSE((FindForcedMateThreadLevel<3, 0, false, true, false, 11>(t.Root(), kRootDepth)));
        EXPECT_EQ(asked, std::vector<int>{11}) << moves << " moves";
    }
}

// Thirteen plies and seventeen: when the 9-ply search fails, only the node with more than 15 plies asks
// whether a rook or queen approach forces mate within 11 plies; a true there is the node's mate, stored within
// 11 plies (a mate the exact search confirms).
const char* const kApproachFen = "6k1/8/6K1/8/8/8/8/R7 w - - 0 1";

TEST(FFMStepLevels56QuickerMate, ApproachMoveFromSeventeenPlies)
{
    TScratchFolder scratch;
    {
        TStepProblem probe(kApproachFen, 9);
        ASSERT_TRUE(HasWhiteMajorPieceApproachMove(probe.Root())) << "the position must hold an approach mate";
    }
    for (const TStep56& s : kOnePerGroup)
        for (const int moves : {7, 9}) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, kApproachFen, moves);
            EnableRegister(t.P);
            const bool asksApproach = moves == 9;
            EXPECT_EQ(s.Run(t.Root(), kRootDepth), asksApproach) << s.Name << ", " << moves << " moves";
            EXPECT_EQ(StoredAsMate(t, 11), asksApproach) << s.Name << ", " << moves << " moves";
            if (asksApproach) EXPECT_TRUE(ExactSearchMates(kApproachFen, 11));
        }
}

// The heuristics of the short search: none in the group No; the group Yes takes off SH_FINDFORCEDMATE (and
// SH_ASSERTBLACKKINGSURROUNDED under a custom threat level); the group Partially also trades the strict edge
// of a lone queen and bishop for a surrounded king, with the strict flag off while it runs. Afterwards the
// node has its heuristics, their parameters and the strict flag as before.
struct THeurRow {
    const char* Name;
    u32 Heur;
    u8 Custom, Strict;
    u32 During[3];  // by group 1, 0, 255
};
const THeurRow kHeurRows[] = {
    {"find-forced-mate and surrounded king", kFFM | SH_ASSERTBLACKKINGSURROUNDED, 0, 0,
     {SH_ASSERTBLACKKINGSURROUNDED, 0, SH_ASSERTBLACKKINGSURROUNDED}},
    {"the same under a custom level", kFFM | SH_ASSERTBLACKKINGSURROUNDED, 1, 0, {0, 0, 0}},
    {"strict edge with queen and bishop", kFFM | SH_KEEPKINGONTHEEDGE, 0, 1, {SH_KEEPKINGONTHEEDGE, 0, SH_ASSERTBLACKKINGSURROUNDED}},
    {"loose edge with queen and bishop", kFFM | SH_KEEPKINGONTHEEDGE, 0, 0, {SH_KEEPKINGONTHEEDGE, 0, SH_KEEPKINGONTHEEDGE}},
};

TEST(FFMStepLevels56QuickerMate, HeuristicsOfTheSearchAndTheirRestore)
{
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const THeurRow& row : kHeurRows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, "7k/8/8/8/8/8/8/KQB5 w - - 0 1", 7);
            TSearchStateData& d = t.P.State();
            d.CustomThreatLevel = row.Custom;
            d.KeepKingOnTheEdgeStrict = row.Strict;
            t.Root().Heur = row.Heur;
            t.Root().HeurParams = ComputeHeurParams(t.Root());
            const u32 heur = t.Root().Heur, params = t.Root().HeurParams;
            u32 during = 0xFFFFFFFF;
            u8 strictDuring = 255;
            for (const bool mate : {false, true}) {
                stubs.Values.Quicker = [&](TChessboard& b, int) {
                    during = b.Heur;
                    strictDuring = b.PlyStack->SearchState.Data.KeepKingOnTheEdgeStrict;
                    EXPECT_EQ(b.HeurParams, ComputeHeurParams(b)) << s.Name << ": " << row.Name;
                    return mate;
                };
                EXPECT_EQ(s.Run(t.Root(), kRootDepth), mate) << s.Name << ": " << row.Name;
                EXPECT_EQ(during, row.During[GroupIndex(s.Group)]) << s.Name << ": " << row.Name;
                if (s.Group == 255 && row.Strict) EXPECT_EQ(strictDuring, 0) << s.Name << ": " << row.Name;
                EXPECT_EQ(t.Root().Heur, heur) << s.Name << ": " << row.Name;
                EXPECT_EQ(t.Root().HeurParams, params) << s.Name << ": " << row.Name;
                EXPECT_EQ(d.KeepKingOnTheEdgeStrict, row.Strict) << s.Name << ": " << row.Name;
            }
        }
}

// ---------------------------------------------------------------------------------------------------
// Candidates: the generator of the instance's own level and group, in its order (what the move preparation
// is handed at 13 plies), on the real generators.

std::vector<TMove>* PreparedList = nullptr;
u8 CapturePrepared(TChessboard&, u8 count, TMove* list, i32* answer)
{
    *answer = 0;
    PreparedList->assign(list, list + count);
    return 0;
}

template <int Level, bool Verify>
std::vector<TMove> GeneratedCandidates(TChessboard& board)
{
    TMove list[256];
    const u8 n = GenerateFFMCandidates<Level, Verify>(board, list, false);
    return std::vector<TMove>(list, list + n);
}

std::vector<TMove> OwnLevelCandidates(const TStep56& s, TChessboard& board)
{
    if (s.Level == 5) return s.Group == 1 ? GeneratedCandidates<5, true>(board) : GeneratedCandidates<5, false>(board);
    return s.Group == 1 ? GeneratedCandidates<6, true>(board) : GeneratedCandidates<6, false>(board);
}

TEST(FFMStepLevels56Candidates, OwnLevelAndGroupInGeneratorOrder)
{
    TScratchFolder scratch;
    int nonEmpty = 0;
    std::vector<std::string> fens = SeededPositions(5611, 2);
    fens.push_back(kQueenCaptureFen);
    for (const TStep56& s : kLevels56)
        for (const std::string& fen : fens) {
            // The logging twins run the same generators.
            if (s.Log) continue;
            TStepProblem t = ProblemFor(s, fen, 7);
            std::vector<TMove> prepared;
            PreparedList = &prepared;
            FFMStepCallees.PrepareMoves = &CapturePrepared;
            FFMStepCallees.QuickerMate = [](TChessboard&, int) { return false; };
            EXPECT_FALSE(s.Run(t.Root(), kRootDepth)) << s.Name << " " << fen;
            FFMStepCallees = TFFMStepCallees{};
            PreparedList = nullptr;
            const std::vector<TMove> expected = OwnLevelCandidates(s, t.Root());
            ASSERT_EQ(prepared.size(), expected.size()) << s.Name << " " << fen;
            for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(SameMove(prepared[i], expected[i])) << s.Name << " " << fen << " #" << i;
            nonEmpty += expected.empty() ? 0 : 1;
        }
    EXPECT_GT(nonEmpty, 0);
}

// A node whose position repeats one of its line (here: the root, but for the black pawn the white king took
// and came back from) takes the candidates two levels up; a node whose grandparent repeats, one level up.
TChessboard& PlayLine(TChessboard& from, const std::vector<const char*>& line)
{
    TChessboard* board = &from;
    for (const char* name : line) {
        TMove list[2 * MaxMovesPerPosition];
        int n = 0;
        const bool white = board->PliesLeft % 2 == 1;
        if (white) {
            n = GenerateFullWhiteMoveList(*board, list);
        } else {
            for (int sq = 0; sq < 64; ++sq)
                if (IsBlackFigure(board->Fields[sq])) n += GenerateBlackFigureMoves(*board, sq, list + n);
        }
        TMove move{};
        for (int i = 0; i < n; ++i)
            if (MoveName(list[i]) == name) move = list[i];
        EXPECT_EQ(MoveName(move), name);
        TChessboard& next = CopyIntoChildSlot(*board);
        if (white)
            EXPECT_TRUE(next.MakeWhiteMove(&move)) << name;
        else
            EXPECT_GT(next.MakeBlackMove(&move, false), 0) << name;
        board = &next;
    }
    return *board;
}

std::vector<TMove> CandidatesOfLevel(TChessboard& board, int level, bool verify)
{
    TMove list[256];
    const u8 n = verify ? SelectFFMCandidateGenerator<true>(board, (u8)level, list, false)
                        : SelectFFMCandidateGenerator<false>(board, (u8)level, list, false);
    return std::vector<TMove>(list, list + n);
}

TEST(FFMStepLevels56Candidates, RepeatedLineRaisesTheLevel)
{
    struct TRow {
        const char* Name;
        int Moves;
        std::vector<const char*> Line;
        int Raise;
    };
    const TRow rows[] = {
        {"the node repeats", 9, {"a1b2", "g8h8", "b2a1", "h8g8"}, 2},
        {"its grandparent repeats", 10, {"a1b2", "g8h8", "b2a1", "h8g8", "e1e2", "g8h8"}, 1},
    };
    TScratchFolder scratch;
    int differs = 0;
    for (const TStep56& s : kOnePerGroup)
        for (const TRow& row : rows) {
            TStepProblem t = ProblemFor(s, "6k1/8/8/8/8/8/1p6/K2QR3 w - - 0 1", row.Moves);
            // As the solve sets it: the line is compared with the thread's root.
            t.P.State().RootBoard = &t.Root();
            TChessboard& node = PlayLine(t.Root(), row.Line);
            ASSERT_EQ(node.PliesLeft, 13) << row.Name;
            std::vector<TMove> prepared;
            PreparedList = &prepared;
            FFMStepCallees.PrepareMoves = &CapturePrepared;
            FFMStepCallees.QuickerMate = [](TChessboard&, int) { return false; };
            EXPECT_FALSE(s.Run(node, kRootDepth - (u16)(row.Line.size() / 2))) << s.Name << ": " << row.Name;
            FFMStepCallees = TFFMStepCallees{};
            PreparedList = nullptr;
            const std::vector<TMove> expected = CandidatesOfLevel(node, s.Level + row.Raise, s.Group == 1);
            ASSERT_EQ(prepared.size(), expected.size()) << s.Name << ": " << row.Name;
            for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(SameMove(prepared[i], expected[i])) << s.Name << ": " << row.Name << " #" << i;
            differs += expected.size() != OwnLevelCandidates(s, node).size() ? 1 : 0;
        }
    EXPECT_GT(differs, 0) << "the raised levels gave the own level's lists: the rows show nothing";
}

// ---------------------------------------------------------------------------------------------------
// The move loop under the solve state: a skip of the node's own move puts it off as the mode says (mode 0
// drops it, 1 tries it after the next move, 2 after all the others) and the state goes back; a skip at the
// node's own depth seen before the first move changes nothing but the state; a skip one or three plies
// above the node cuts it short with no mate (never the mate that would call the skipped reply refuted), and
// leaves the request to the node it names.

struct TSkipRow {
    u8 Mode;
    std::vector<std::string> Order;
};
const TSkipRow kSkipRows[] = {{0, {"g2g3", "g2g4", "d1d2"}}, {1, {"g2g3", "g2g4", "g2g3", "d1d2"}}, {2, {"g2g3", "g2g4", "d1d2", "g2g3"}}};

TEST(FFMStepLevels56Polling, SkipOfTheNodesMovePutsItOffByMode)
{
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TSkipRow& row : kSkipRows)
            for (const bool beforeFirstMove : {false, true}) {
                TStubbedCallees stubs;
                TStepProblem t = ProblemFor(s, kQueenCaptureFen, 4);
                stubs.Values.Candidates = {t.Move("g2g3"), t.Move("g2g4"), t.Move("d1d2")};
                TSolveState& st = t.P.Problem.SolveState;
                const u16 p = t.Root().PliesLeft;
                std::vector<std::string> tried;
                if (beforeFirstMove) ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, p, row.Mode));
                stubs.Values.ChildMated = [&](TChessboard& g) {
                    tried.push_back(MoveName(g.Parent->LastMove));
                    if (!beforeFirstMove && tried.size() == 1) EXPECT_TRUE(st.RequestSkip(SS_ALL_THREADS, p, row.Mode));
                    return false;
                };
                EXPECT_FALSE(s.Run(t.Root(), kRootDepth));
                const std::vector<std::string> expected =
                    beforeFirstMove ? std::vector<std::string>{"g2g3", "g2g4", "d1d2"} : row.Order;
                EXPECT_EQ(tried, expected) << s.Name << ", mode " << (int)row.Mode << (beforeFirstMove ? ", before the first move" : "");
                EXPECT_EQ(st.GetState(), SS_RUN) << s.Name;
            }
}

TEST(FFMStepLevels56Polling, SkipAboveTheNodeIsNoMate)
{
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const int above : {1, 3}) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, kQueenCaptureFen, 6);
            EnableRegister(t.P);
            stubs.Values.Candidates = {t.Move("d1d5")};
            stubs.Values.ChildMated = [](TChessboard&) { return true; };
            TSolveState& st = t.P.Problem.SolveState;
            const u32 cuts = st.SkipCuts.load();
            ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, (u16)(t.Root().PliesLeft + above), 1));
            EXPECT_FALSE(s.Run(t.Root(), kRootDepth)) << s.Name << ", skip " << above << " plies above";
            EXPECT_GT(st.SkipCuts.load(), cuts) << s.Name;
            EXPECT_EQ(st.GetState(), SS_SKIPMOVE) << s.Name << ": the request belongs to the node it names";
            EXPECT_FALSE(StoredAsMate(t, t.Root().PliesLeft)) << s.Name;
            st.RestoreAfterSkip();
        }
}

// A stop for all threads, or any state above it, aimed at the thread, and a stop level of 2 end the node
// with no mate and nothing stored; a stop aimed at another thread leaves it searching.
TEST(FFMStepLevels56Polling, StopsEndTheNodeWithoutStoring)
{
    struct TRow {
        const char* Name;
        std::function<void(TStepProblem&)> Arrange;
        bool Expected;
    };
    const TRow rows[] = {
        {"stop for all threads", [](TStepProblem& t) { t.P.Problem.SolveState.RequestStop(); }, false},
        {"state above stop", [](TStepProblem& t) { t.P.Problem.SolveState.State = 4; }, false},
        {"stop level 2", [](TStepProblem& t) { t.P.State().StopLevel = 2; }, false},
        {"stop for another thread", [](TStepProblem& t) { EXPECT_TRUE(t.P.Problem.SolveState.Raise(SS_STOP, 9)); }, true},
    };
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TRow& row : rows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, kQueenCaptureFen, 6);
            EnableRegister(t.P);
            stubs.Values.Candidates = {t.Move("d1d5")};
            stubs.Values.ChildMated = [](TChessboard&) { return true; };
            row.Arrange(t);
            EXPECT_EQ(s.Run(t.Root(), kRootDepth), row.Expected) << s.Name << ": " << row.Name;
            EXPECT_EQ(StoredAsMate(t, t.Root().PliesLeft), row.Expected) << s.Name << ": " << row.Name;
        }
}

// A pause for all threads, and a hold of the thread's stop level while a skip is aimed at another thread,
// keep the node waiting before its first move; once released it plays its moves in order, the pause or the
// hold never reads as an answer, and the other thread's skip is left pending for that thread.
TEST(FFMStepLevels56Polling, PauseAndHoldWaitThenTheNodeGoesOn)
{
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const bool hold : {false, true}) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, kQueenCaptureFen, 4);
            stubs.Values.Candidates = {t.Move("g2g3"), t.Move("d1d5")};
            TSolveState& st = t.P.Problem.SolveState;
            TSearchStateData& d = t.P.State();
            if (hold) {
                d.StopLevel = 1;
                ASSERT_TRUE(st.RequestSkip(9, t.Root().PliesLeft, 2));
            } else {
                ASSERT_TRUE(st.Pause(SS_ALL_THREADS));
            }
            std::atomic<bool> released{false};
            std::thread releaser([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                released = true;
                if (hold)
                    d.StopLevel = 0;
                else
                    st.Resume();
            });
            std::vector<std::string> tried;
            stubs.Values.ChildMated = [&](TChessboard& g) {
                EXPECT_TRUE(released.load()) << s.Name << ": a move played while waiting";
                tried.push_back(MoveName(g.Parent->LastMove));
                return tried.back() == "d1d5";
            };
            EXPECT_TRUE(s.Run(t.Root(), kRootDepth)) << s.Name << (hold ? ", hold" : ", pause");
            releaser.join();
            ASSERT_FALSE(tried.empty());
            EXPECT_EQ(st.GetState(), hold ? SS_SKIPMOVE : SS_RUN) << s.Name;
        }
}

// A mate found while a skip or a stop is aimed at the thread answers true (it was proved) but is not stored;
// a pause aimed at the thread, or a skip aimed at another one, leaves the record as usual.
TEST(FFMStepLevels56Polling, RecordRefusedWhileASkipOrStopAimsAtTheThread)
{
    struct TRow {
        const char* Name;
        std::function<void(TSolveState&, u16)> Raise;
        bool Stored;
    };
    const TRow rows[] = {
        {"skip at the node's depth", [](TSolveState& st, u16 p) { EXPECT_TRUE(st.RequestSkip(SS_ALL_THREADS, p, 0)); }, false},
        {"stop for the thread", [](TSolveState& st, u16) { EXPECT_TRUE(st.Raise(SS_STOP, 0)); }, false},
        {"pause for the thread", [](TSolveState& st, u16) { EXPECT_TRUE(st.Pause(0)); }, true},
        {"skip for another thread", [](TSolveState& st, u16 p) { EXPECT_TRUE(st.RequestSkip(9, p, 0)); }, true},
    };
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TRow& row : rows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, kQueenCaptureFen, 6);
            EnableRegister(t.P);
            TSolveState& st = t.P.Problem.SolveState;
            const u16 p = t.Root().PliesLeft;
            stubs.Values.Candidates = {t.Move("d1d5")};
            int calls = 0;
            stubs.Values.ChildMated = [&](TChessboard&) {
                if (++calls == 1) row.Raise(st, p);
                return true;
            };
            EXPECT_TRUE(s.Run(t.Root(), kRootDepth)) << s.Name << ": " << row.Name;
            EXPECT_EQ(StoredAsMate(t, p), row.Stored) << s.Name << ": " << row.Name;
        }
}

// A node that decided to end a skip request after its child returned restores the saved state only while
// the request it read is still in force: a skip served meanwhile and a newer one asked for, for another
// thread or another depth, is left to the node it names; so are a stop and a skip handed on to a worker.
TEST(FFMStepLevels56SolveState, RestoreAfterTheReadOnlyOfTheRequestRead)
{
    struct TRow {
        const char* Name;
        std::function<void(TSolveState&)> Between;  // what happens between the read and the restore
        bool Restored;
        u8 State;
        u16 Target;
        u16 Depth;
    };
    const TRow rows[] = {
        {"still the request read", [](TSolveState&) {}, true, SS_PAUSE, SS_ALL_THREADS, 5},
        {"served, then a skip for another thread", [](TSolveState& st) {
             st.RestoreAfterSkip();
             EXPECT_TRUE(st.RequestSkip(3, 5, 0));
         },
         false, SS_SKIPMOVE, 3, 5},
        {"served, then a skip at another depth", [](TSolveState& st) {
             st.RestoreAfterSkip();
             EXPECT_TRUE(st.RequestSkip(0, 7, 0));
         },
         false, SS_SKIPMOVE, 0, 7},
        {"served, then a pause", [](TSolveState& st) {
             st.RestoreAfterSkip();
             st.Resume();
             EXPECT_TRUE(st.Pause(4));
         },
         false, SS_PAUSE, 4, 5},
        {"a stop came", [](TSolveState& st) { st.StopAllThreads(); }, false, SS_STOP, SS_ALL_THREADS, 5},
        {"handed on to a worker", [](TSolveState& st) { EXPECT_TRUE(st.RetargetSkip(0, 4)); }, false, SS_SKIPMOVE, 4, 5},
    };
    for (const TRow& row : rows) {
        TSolveState st;
        ASSERT_TRUE(st.Pause(SS_ALL_THREADS));
        ASSERT_TRUE(st.RequestSkip(0, 5, 1));
        const TSolveState::TRequestView seen = st.ReadRequest();
        EXPECT_EQ(seen.State, SS_SKIPMOVE) << row.Name;
        EXPECT_EQ(seen.Target, 0) << row.Name;
        EXPECT_EQ(seen.SkipDepth, 5) << row.Name;
        EXPECT_EQ(seen.SkipMode, 1) << row.Name;
        row.Between(st);
        EXPECT_EQ(st.RestoreAfterSkipIfStill(seen), row.Restored) << row.Name;
        EXPECT_EQ(st.GetState(), row.State) << row.Name;
        EXPECT_EQ(st.GetTarget(), row.Target) << row.Name;
        EXPECT_EQ(st.SkipDepth.load(), row.Depth) << row.Name;
    }
    // A reader that saw no skip restores nothing, whatever came after.
    TSolveState st;
    const TSolveState::TRequestView running = st.ReadRequest();
    ASSERT_TRUE(st.RequestSkip(0, 5, 0));
    EXPECT_FALSE(st.RestoreAfterSkipIfStill(running));
    EXPECT_EQ(st.GetState(), SS_SKIPMOVE);
}

// A skip aimed below the node that is still pending when the child returns ends there when it names this
// thread (or all threads); one for another thread stays pending for it, and the node goes on with its moves.
TEST(FFMStepLevels56Polling, PendingSkipBelowTheNodeAfterTheChild)
{
    struct TRow {
        const char* Name;
        u16 Target;
        bool Ends;
    };
    const TRow rows[] = {{"this thread", 0, true}, {"all threads", SS_ALL_THREADS, true}, {"another thread", 9, false}};
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TRow& row : rows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, kQueenCaptureFen, 4);
            stubs.Values.Candidates = {t.Move("g2g3"), t.Move("g2g4"), t.Move("d1d2")};
            TSolveState& st = t.P.Problem.SolveState;
            const u16 p = t.Root().PliesLeft;
            std::vector<std::string> tried;
            stubs.Values.ChildMated = [&](TChessboard& g) {
                tried.push_back(MoveName(g.Parent->LastMove));
                if (tried.size() == 1) EXPECT_TRUE(st.RequestSkip(row.Target, (u16)(p - 2), 0));
                return false;
            };
            EXPECT_FALSE(s.Run(t.Root(), kRootDepth)) << s.Name << ": " << row.Name;
            EXPECT_EQ(tried, (std::vector<std::string>{"g2g3", "g2g4", "d1d2"})) << s.Name << ": " << row.Name;
            EXPECT_EQ(st.GetState(), row.Ends ? SS_RUN : SS_SKIPMOVE) << s.Name << ": " << row.Name;
            if (!row.Ends) EXPECT_EQ(st.GetTarget(), row.Target) << s.Name << ": " << row.Name;
        }
}

// ---------------------------------------------------------------------------------------------------
// A node of a multithreading level: only the launcher's 1 is a mate, its 0 no mate and its 253 (the workers'
// repetition code) no mate either; with any other code (threads not started, a value the launcher gives for
// no proof) the node searches its moves itself. The
// launcher is handed the node's own instance.

struct TLaunchRow {
    u8 Answer;
    bool ChildrenMated;
    bool Expected;
    bool SearchesItself;
};
const TLaunchRow kLaunchRows[] = {{1, false, true, false},   {0, true, false, false},   {FFMThreadsNotStarted, true, true, true},
                                  {FFMThreadsNotStarted, false, false, true}, {2, false, false, true}, {253, false, false, false},
                                  {255, true, true, true}};

TEST(FFMStepLevels56Launcher, OnlyOneIsAMateAndTheWorkersRunTheSameInstance)
{
    TScratchFolder scratch;
    for (const TStep56& s : kLevels56)
        for (const TLaunchRow& row : kLaunchRows) {
            TStubbedCallees stubs;
            TFakeLauncherScope launcher;
            launcher.Call.Answer = row.Answer;
            TStepProblem t = ProblemFor(s, kQueenCaptureFen, 8);
            TChessboard& g = NodeOfMultithreadingLevel(t);
            stubs.Values.Candidates = {WhiteMoveOn(g, "d1d5"), WhiteMoveOn(g, "g3g4")};
            int childCalls = 0;
            stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, row.ChildrenMated; };
            EXPECT_EQ(s.Run(g, kRootDepth - 1), row.Expected) << s.Name << ", launcher answer " << (int)row.Answer;
            EXPECT_EQ(childCalls > 0, row.SearchesItself) << s.Name << ", launcher answer " << (int)row.Answer;
            ASSERT_EQ(launcher.Call.Calls, 1) << s.Name;
            const TFFMLaunchValues& v = launcher.Call.Values;
            EXPECT_EQ(v.ThreatLevel, s.Level) << s.Name;
            EXPECT_EQ(v.VerifyHeuristics, s.Group) << s.Name;
            EXPECT_EQ(v.LogMoves, s.Log ? 1 : 0) << s.Name;
            EXPECT_EQ(v.UseTemporaryRegister, 1) << s.Name;
            EXPECT_EQ(v.CapDepthAfterQueenMove, 0) << s.Name;
            EXPECT_EQ(v.LookForQuickerMateDepth, 9) << s.Name;
        }
}

// Where a node of a multithreading level splits: from 13 plies, from 11 only with the early-split flag of the
// node, never at 9 (one full move below the root of a problem with two levels).
TEST(FFMStepLevels56Launcher, SplitFromThirteenPliesOrElevenWithTheFlag)
{
    struct TRow {
        int Moves;
        bool EarlyFlag;
        int Calls;
    };
    const TRow rows[] = {{8, false, 1}, {7, false, 0}, {7, true, 1}, {6, true, 0}};
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TRow& row : rows) {
            TStubbedCallees stubs;
            TFakeLauncherScope launcher;
            launcher.Call.Answer = 0;
            TStepProblem t = ProblemFor(s, kQueenCaptureFen, row.Moves);
            t.P.Problem.MultithreadingLevels = 2;
            TChessboard& g = NodeAfter(t, "g2g3", "a7a6");
            if (row.EarlyFlag) g.NodeFlags |= NF_EARLY_SPLIT;
            stubs.Values.Candidates = {WhiteMoveOn(g, "d1d5"), WhiteMoveOn(g, "g3g4")};
            (void)s.Run(g, kRootDepth - 1);
            EXPECT_EQ(launcher.Call.Calls, row.Calls) << s.Name << ": " << g.PliesLeft << " plies" << (row.EarlyFlag ? " with the flag" : "");
        }
}

// A worker's first node searches its handed-over share as handed over (through the move preparation at 13
// plies) and never splits it again; a share of 255 moves is taken whole (the candidate list holds it).
std::vector<TMove>* PreparedShare = nullptr;
u8 CaptureShare(TChessboard&, u8 count, TMove* list, i32* answer)
{
    *answer = 0;
    PreparedShare->assign(list, list + count);
    return count;
}

// Installs the share as the ply stack's hand-over and runs the instance as a worker's first node: the moves
// the preparation was handed and the White moves tried, in order.
void RunHandedOver(const TStep56& s, TChessboard& node, std::vector<TMove>& share, std::vector<TMove>& prepared,
                   std::vector<std::string>& tried)
{
    TSearchStateData& d = node.PlyStack->SearchState.Data;
    d.HandOverMode = 2;
    d.HandedOverCount = (u8)share.size();
    d.HandedOverMoves = share.data();
    PreparedShare = &prepared;
    FFMStepCallees.PrepareMoves = &CaptureShare;
    Stubs->ChildMated = [&](TChessboard& g) {
        const std::string move = MoveName(g.Parent->LastMove);
        if (tried.empty() || tried.back() != move) tried.push_back(move);
        return false;
    };
    EXPECT_FALSE(s.Run(node, 0x7FFF)) << s.Name;
    PreparedShare = nullptr;
    EXPECT_EQ(d.HandOverMode, 0) << s.Name;
}

TEST(FFMStepLevels56Launcher, HandedOverShareIsSearchedInOrderWithoutASplit)
{
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup) {
        TStubbedCallees stubs;
        TFakeLauncherScope launcher;
        launcher.Call.Answer = 1;
        TStepProblem t = ProblemFor(s, kQueenCaptureFen, 8);
        TChessboard& g = NodeOfMultithreadingLevel(t);
        std::vector<TMove> share = {WhiteMoveOn(g, "g3g4"), WhiteMoveOn(g, "d1d2"), WhiteMoveOn(g, "d1d5")};
        std::vector<TMove> prepared;
        std::vector<std::string> tried;
        RunHandedOver(s, g, share, prepared, tried);
        EXPECT_EQ(launcher.Call.Calls, 0) << s.Name << ": a share split again";
        ASSERT_EQ(prepared.size(), share.size()) << s.Name;
        for (size_t i = 0; i < share.size(); ++i) EXPECT_TRUE(SameMove(prepared[i], share[i])) << s.Name << " #" << i;
        EXPECT_EQ(tried, (std::vector<std::string>{"g3g4", "d1d2", "d1d5"})) << s.Name;
    }
    // Three quiet rook moves, each leaving Black one reply, repeated up to 255.
    TStubbedCallees stubs;
    TStepProblem t = ProblemFor(kOnePerGroup[0], "7k/5K2/8/8/8/8/8/R7 w - - 0 1", 7);
    std::vector<TMove> share;
    for (const char* m : {"a1a2", "a1a3", "a1a4"}) share.push_back(t.Move(m));
    while (share.size() < 255) share.push_back(share[share.size() % 3]);
    std::vector<TMove> prepared;
    std::vector<std::string> tried;
    RunHandedOver(kOnePerGroup[0], t.Root(), share, prepared, tried);
    EXPECT_EQ(prepared.size(), 255u);
    EXPECT_EQ(tried.size(), 255u) << "every move of the share is tried";
}

// ---------------------------------------------------------------------------------------------------
// Black's replies and the capture fallback: a fallback that mates one reply ends no loop (the replies after
// it are searched and must be mated too); with every reply mated by it the move mates; a move that captured
// nothing gets no fallback.

struct TFallbackRow {
    const char* Name;
    const char* Move;
    std::function<i8(int call)> Fallback;
    bool Expected;
    int MinCalls, MaxCalls;
};
const TFallbackRow kFallbackRows[] = {
    {"fallback mates the first reply only", "d1d5", [](int call) { return (i8)(call == 1 ? 1 : 0); }, false, 2, 1000},
    {"fallback mates every reply", "d1d5", [](int) { return (i8)1; }, true, 2, 1000},
    {"no capture, no fallback", "g2g3", [](int) { return (i8)1; }, false, 0, 0},
};

TEST(FFMStepLevels56Replies, CaptureFallbackEndsNoReplyLoop)
{
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TFallbackRow& row : kFallbackRows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, kQueenCaptureFen, 4);
            stubs.Values.Candidates = {t.Move(row.Move)};
            stubs.Values.Fallback = [&](TChessboard&) { return row.Fallback(stubs.Values.FallbackCalls); };
            EXPECT_EQ(s.Run(t.Root(), kRootDepth), row.Expected) << s.Name << ": " << row.Name;
            EXPECT_GE(stubs.Values.FallbackCalls, row.MinCalls) << s.Name << ": " << row.Name;
            EXPECT_LE(stubs.Values.FallbackCalls, row.MaxCalls) << s.Name << ": " << row.Name;
        }
}

// A candidate that mates at once proves the node without a reply searched; one that stalemates proves
// nothing; one that leaves Black a single reply mates when the child search mates that reply.
TEST(FFMStepLevels56Replies, MateStalemateAndASingleReply)
{
    struct TRow {
        const char* Name;
        const char* Fen;
        const char* Move;
        bool Expected;
        int ChildCalls;
    };
    const TRow rows[] = {
        {"mate at once", kRookMateInOne, "a1a8", true, 0},
        {"stalemate", "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", "c1c7", false, 0},
        {"a single reply, mated below", "7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1a2", true, 1},
    };
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TRow& row : rows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, row.Fen, 6);
            stubs.Values.Candidates = {t.Move(row.Move)};
            int childCalls = 0;
            stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
            EXPECT_EQ(s.Run(t.Root(), kRootDepth), row.Expected) << s.Name << ": " << row.Name;
            EXPECT_EQ(childCalls, row.ChildCalls) << s.Name << ": " << row.Name;
        }
}

// The depth cap after a queen move (on the capped checks-only step of the position test): the children of a
// queen move get 4 against fewer than three black officers off the edge, never more than the node's depth
// less one; and a mate proved below the cap with the capture fallback's full search is stored within the
// node's plies, not within its depth bound (the fallback's mate may be longer than that bound).
std::vector<u16> ChildDepths;
bool RecordChildDepth(TChessboard&, u16 depth) { return ChildDepths.push_back(depth), false; }

TEST(FFMStepLevels56Cap, QueenMoveDepthAndTheRecordBelowTheCap)
{
    struct TRow {
        const char* Fen;
        u16 Depth;
        u16 ChildDepth;
    };
    const TRow rows[] = {{"4k3/8/4K3/8/8/8/8/Q7 w - - 0 1", kRootDepth, 4},
                         {"4k3/8/4K3/8/8/8/8/Q7 w - - 0 1", 5, 4},
                         {"4k3/8/4K3/8/8/8/8/Q7 w - - 0 1", 4, 3},
                         {"4k3/8/4K3/8/6n1/6n1/6n1/Q7 w - - 0 1", kRootDepth, kRootDepth - 1}};
    for (const TRow& row : rows) {
        TStubbedCallees stubs;
        FFMStepCallees.SearchChild = &RecordChildDepth;
        TStepProblem t(row.Fen, 5, 0, 0);
        stubs.Values.Candidates = {t.Move("a1a4")};
        ChildDepths.clear();
        EXPECT_FALSE((FindForcedMateThreadLevel<3, 0, false, true, true, 0>(t.Root(), row.Depth))) << row.Fen;
        ASSERT_FALSE(ChildDepths.empty()) << row.Fen;
        for (const u16 depth : ChildDepths) EXPECT_EQ(depth, row.ChildDepth) << row.Fen << " depth " << row.Depth;
    }
    TStubbedCallees stubs;
    TStepProblem t(kQueenCaptureFen, 9, 0, 0);
    EnableRegister(t.P);
    stubs.Values.Candidates = {t.Move("d1d5")};
    stubs.Values.Fallback = [](TChessboard&) { return (i8)1; };
    const u16 p = t.Root().PliesLeft;
    EXPECT_TRUE((FindForcedMateThreadLevel<3, 0, false, true, true, 0>(t.Root(), 4)));
    EXPECT_TRUE(StoredAsMate(t, p));
    EXPECT_FALSE(StoredAsMate(t, 7)) << "stored within the depth bound of the capped node";
}

// The reply filter of the group Yes tests each reply against the node's special heuristics in the first
// passes: a reply that breaks one (the black king leaves the edge under SH_KEEPKINGONTHEEDGE) fails the White
// move before any reply is searched. The groups No and Partially filter under SH_FINDFORCEDMATE alone (the
// group Partially tests only the enclosure of the black king), and search every reply.
TEST(FFMStepLevels56Replies, GroupYesFilterTestsTheSpecialHeuristics)
{
    struct TRow {
        const char* Name;
        u32 Heur;
        u8 Pass;
        bool Searched[3];  // by group 1, 0, 255
    };
    const TRow rows[] = {
        {"king leaves the edge", kFFM | SH_KEEPKINGONTHEEDGE, 1, {false, true, true}},
        {"the same in the last pass", kFFM | SH_KEEPKINGONTHEEDGE, 2, {true, true, true}},
        {"no special heuristic", kFFM, 1, {true, true, true}},
    };
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TRow& row : rows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, "k7/8/8/8/8/8/8/KQ6 w - - 0 1", 6);
            TChessboard& root = t.Root();
            root.Pass = row.Pass;
            root.Heur = row.Heur;
            root.HeurParams = ComputeHeurParams(root);
            stubs.Values.Candidates = {t.Move("b1f5")};
            int childCalls = 0;
            stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
            const bool searched = row.Searched[GroupIndex(s.Group)];
            EXPECT_EQ(s.Run(root, kRootDepth), searched) << s.Name << ": " << row.Name;
            EXPECT_EQ(childCalls, searched ? 3 : 0) << s.Name << ": " << row.Name;
        }
}

// The repetition walk of a reply compares Black's castling rights too: a black rook (or king) that left its
// square and came back makes a position with the squares of one four plies up, yet not the same position,
// and the reply is searched; without the castling set-up the same return fails the White move unsearched.
TEST(FFMStepLevels56Replies, RepetitionWalkComparesBlackCastlingRights)
{
    struct TRow {
        const char* Name;
        const char* Fen;
        const char* Away;
        const char* Back;
        bool Repeats;
    };
    const TRow rows[] = {
        {"queen's rook leaves a8 and comes back", "r3k3/7p/8/8/8/8/7P/2K5 w - - 0 1", "a8b8", "b8a8", false},
        {"king's rook leaves h8 and comes back", "4k2r/p7/8/8/8/8/P7/2K5 w - - 0 1", "h8g8", "g8h8", false},
        {"king leaves e8 and comes back", "r3k3/7p/8/8/8/8/7P/2K5 w - - 0 1", "e8d8", "d8e8", false},
        {"a rook with no castling set-up", "1r2k3/7p/8/8/8/8/7P/2K5 w - - 0 1", "b8c8", "c8b8", true},
    };
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TRow& row : rows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, row.Fen, 7);
            // The last pass: the group Yes filter's material test (a lone king cannot mate) stays out.
            t.Root().Pass = 2;
            t.P.State().RootBoard = &t.Root();
            const bool leftPawn = std::string(row.Fen).find("p7/") != std::string::npos;
            TChessboard& node = PlayLine(t.Root(), {leftPawn ? "a2a3" : "h2h3", leftPawn ? "a7a6" : "h7h6", "c1d1", row.Away});
            stubs.Values.Candidates = {WhiteMoveOn(node, "d1c1")};
            bool backSearched = false;
            stubs.Values.ChildMated = [&](TChessboard& g) {
                backSearched = backSearched || MoveName(g.LastMove) == row.Back;
                return true;
            };
            EXPECT_EQ(s.Run(node, kRootDepth - 2), !row.Repeats) << s.Name << ": " << row.Name;
            EXPECT_EQ(backSearched, !row.Repeats) << s.Name << ": " << row.Name;
        }
}

// ---------------------------------------------------------------------------------------------------
// The temporary register: the probe answers a known mate within the probe plies (the smaller of the plies
// left and the ply bound) and a known no-mate bound that covers them, with no search; a longer mate or a
// shorter bound is searched. A problem of 9 plies or fewer neither probes nor stores. A mate of the short
// search is stored within the plies of the search that found it, or within the node's plies when it took
// the search's additional moves (and is no mate inside an enclosing deepening); a mate of the move loop within
// the node's plies. A node after a double pawn step that White can take en passant is not stored; nor is any
// mate of a problem whose register has no room.

struct TProbeRow {
    const char* Name;
    int Moves;
    u16 Depth;
    int StoredPlies;  // 0: nothing stored before
    bool StoredMate;
    bool Expected;
    bool Searched;
};
const TProbeRow kProbeRows[] = {
    {"mate within 9 known, probe 11", 6, kRootDepth, 9, true, true, false},
    {"mate within 11 known, probe 9", 6, 5, 11, true, true, true},
    {"no mate within 11 known, probe 11", 6, kRootDepth, 11, false, false, false},
    {"no mate within 9 known, probe 11", 6, kRootDepth, 9, false, true, true},
    {"nine plies at the root: no probe", 5, kRootDepth, 9, false, true, true},
};

TEST(FFMStepLevels56Register, ProbeAnswersWhatItKnowsForTheProbePlies)
{
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TProbeRow& row : kProbeRows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, kQueenCaptureFen, row.Moves);
            EnableRegister(t.P);
            if (row.StoredPlies != 0) t.P.Problem.TemporaryRegister->InsertEntry((u16)row.StoredPlies, t.Root(), row.StoredMate);
            stubs.Values.Candidates = {t.Move("d1d5")};
            int childCalls = 0;
            stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
            EXPECT_EQ(s.Run(t.Root(), row.Depth), row.Expected) << s.Name << ": " << row.Name;
            EXPECT_EQ(childCalls > 0, row.Searched) << s.Name << ": " << row.Name;
        }
}

TEST(FFMStepLevels56Register, RecordedLengths)
{
    struct TRow {
        const char* Name;
        const char* Fen;
        int Moves;
        std::function<bool(TChessboard&, int)> Quicker;
        bool Nested;
        bool Expected;
        int StoredWithin;  // 0: nothing stored
        int NotStoredWithin;
    };
    const auto allowance = [](TChessboard& b, int) {
        b.PlyStack->SearchState.Data.AdditionalMovesUsed = 1;
        return true;
    };
    const TRow rows[] = {
        {"13-ply search at 15 plies", "7k/8/8/8/3q4/4P3/1K6/8 w - - 0 1", 8, [](TChessboard&, int plies) { return plies == 13; }, false, true, 13, 11},
        {"allowance mate of the node's own search", kRookMateInOne, 7, allowance, false, true, 13, 9},
        {"allowance mate inside a deepening", kRookMateInOne, 7, allowance, true, false, 0, 13},
        {"mate of the move loop in a problem of 9 plies", kRookMateInOne, 5, nullptr, false, true, 0, 9},
        {"mate of the move loop", kRookMateInOne, 6, nullptr, false, true, 11, 0},
    };
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TRow& row : rows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, row.Fen, row.Moves);
            EnableRegister(t.P);
            if (row.Quicker) stubs.Values.Quicker = row.Quicker;
            // The rows of the short search have no candidate; the others mate with the rook at once.
            if (!row.Quicker) stubs.Values.Candidates = {t.Move("a1a8")};
            if (row.Nested) t.P.State().DeepeningNesting = 1;
            EXPECT_EQ(s.Run(t.Root(), kRootDepth), row.Expected) << s.Name << ": " << row.Name;
            t.P.State().DeepeningNesting = 0;
            EXPECT_EQ(t.P.State().AdditionalMovesUsed, 0) << s.Name << ": " << row.Name;
            if (row.StoredWithin) EXPECT_TRUE(StoredAsMate(t, (u16)row.StoredWithin)) << s.Name << ": " << row.Name;
            if (row.NotStoredWithin) EXPECT_FALSE(StoredAsMate(t, (u16)row.NotStoredWithin)) << s.Name << ": " << row.Name;
        }
}

TEST(FFMStepLevels56Register, EnPassantNodeAndNoRegister)
{
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup) {
        for (const bool besidePawn : {true, false}) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, besidePawn ? "4k3/3p4/8/4P3/8/8/R7/4K3 w - - 0 1" : "4k3/3p4/8/8/4P3/8/R7/4K3 w - - 0 1", 7);
            EnableRegister(t.P);
            TChessboard& g = NodeAfter(t, "a2a3", "d7d5");
            stubs.Values.Candidates = {WhiteMoveOn(g, "a3a7")};
            stubs.Values.ChildMated = [](TChessboard&) { return true; };
            EXPECT_TRUE(s.Run(g, kRootDepth - 1)) << s.Name;
            EXPECT_EQ(t.P.Problem.TemporaryRegister->Find(g.PliesLeft, g, 0, 0) == TR_MATE, !besidePawn)
                << s.Name << (besidePawn ? ": stored with an en-passant capture open" : "");
        }
        // The problem's register left without room: the node is searched and proves its mate, nothing is stored.
        TStubbedCallees stubs;
        TStepProblem t = ProblemFor(s, kQueenCaptureFen, 6);
        stubs.Values.Candidates = {t.Move("d1d5")};
        stubs.Values.ChildMated = [](TChessboard&) { return true; };
        EXPECT_TRUE(s.Run(t.Root(), kRootDepth)) << s.Name << ": a register without room";
        EXPECT_FALSE(StoredAsMate(t, t.Root().PliesLeft)) << s.Name;
    }
}

// A no-mate that the sub-register of the node's heuristics holds (the register's "doubtful" answer) ends the
// node with no mate only in the first passes of a node that searches under SH_FINDFORCEDMATE; in the last
// pass, or under other heuristics, the node searches (and here proves its mate).
TEST(FFMStepLevels56Register, DoubtfulAnswerEndsOnlyTheFirstPassesUnderTheForcedMateBit)
{
    struct TRow {
        const char* Name;
        u8 Pass;
        u32 Heur;
        bool Searched;
    };
    const TRow rows[] = {{"first pass", 1, kFFM, false}, {"last pass", 2, kFFM, true}, {"other heuristics", 1, SH_SAVEQUEENROOK, true}};
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const TRow& row : rows) {
            TStubbedCallees stubs;
            TStepProblem t = ProblemFor(s, kQueenCaptureFen, 6);
            EnableRegister(t.P);
            TChessboard& root = t.Root();
            root.Pass = row.Pass;
            root.Heur = row.Heur;
            root.HeurParams = ComputeHeurParams(root);
            t.P.Problem.TemporaryRegister->Add(root.PliesLeft, root, root.Heur, root.HeurParams);
            ASSERT_EQ(t.P.Problem.TemporaryRegister->Find(root.PliesLeft, root, root.Heur, root.HeurParams), TR_DOUBTFUL);
            stubs.Values.Candidates = {t.Move("d1d5")};
            int childCalls = 0;
            stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, true; };
            EXPECT_EQ(s.Run(root, kRootDepth), row.Searched) << s.Name << ": " << row.Name;
            EXPECT_EQ(childCalls > 0, row.Searched) << s.Name << ": " << row.Name;
        }
}

// One-colour modes 1 and 2 (a simplified position that the squares do not describe) are neither answered
// from the register nor stored; mode 3 only marks the position, and is probed and stored as mode 0.
TEST(FFMStepLevels56Register, OneColourModesOneAndTwoNeitherProbeNorStore)
{
    TScratchFolder scratch;
    for (const TStep56& s : kOnePerGroup)
        for (const u8 mode : {0, 1, 2, 3}) {
            const bool usable = mode == 0 || mode == 3;
            for (const bool storedBefore : {true, false}) {
                TStubbedCallees stubs;
                TStepProblem t = ProblemFor(s, kQueenCaptureFen, 6);
                EnableRegister(t.P);
                TChessboard& root = t.Root();
                // A move to a light and one to a dark square: whichever colour the mode admits.
                stubs.Values.Candidates = {t.Move("d1d5"), t.Move("d1d4")};
                root.ModeFlags = (u8)((root.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | mode);
                const u16 p = root.PliesLeft;
                if (storedBefore) t.P.Problem.TemporaryRegister->InsertEntry(p, root, true);
                int childCalls = 0;
                // A stored mate is the answer only when looked up; a search finds no mate then, else a mate.
                stubs.Values.ChildMated = [&](TChessboard&) { return ++childCalls, !storedBefore; };
                const std::string name = std::string(s.Name) + ", mode " + std::to_string(mode) + (storedBefore ? ", mate stored" : "");
                EXPECT_EQ(s.Run(root, kRootDepth), usable || !storedBefore) << name;
                EXPECT_EQ(childCalls > 0, !usable || !storedBefore) << name;
                if (!storedBefore) EXPECT_EQ(StoredAsMate(t, p), usable) << name;
            }
        }
}

// ---------------------------------------------------------------------------------------------------
// The moves log of the logging instances, at a node two plies below the root: a short end without a mate
// says "no mate" when the node's own plies were searched and "end of FindForcedMate depth" when its ply bound
// stopped it; a node without candidates says "doubtful" and names the FindForcedMate heuristic.

struct TLogRow {
    const char* Name;
    const char* Fen;
    int Moves;
    const char* White;
    const char* Black;
    u16 Depth;
    const char* LastLine;
};
const TLogRow kLogRows[] = {
    {"short end, no mate", "k7/8/8/8/8/8/1P6/K7 w - - 0 1", 3, "b2b3", "a8a7", kRootDepth - 1, "no mate"},
    {"short end at the ply bound", "k7/8/8/8/8/8/1P6/K7 w - - 0 1", 6, "b2b3", "a8a7", 2, "end of FindForcedMate depth"},
    {"no candidates", "k7/8/8/8/8/8/1P6/K7 w - - 0 1", 6, "b2b3", "a8a7", kRootDepth - 1, "doubtful (SH_FINDFORCEDMATE)"},
};

TEST(FFMStepLevels56Log, ResultLinesOfTheNode)
{
    for (const TStep56& s : kLevels56) {
        if (!s.Log) continue;
        for (const TLogRow& row : kLogRows) {
            TTestFolder folder;
            const std::filesystem::path file = folder / "MovesLogger_problem7_thread0.log";
            {
                const TWorkingFolder in(folder.Path());
                TStubbedCallees stubs;
                TStepProblem t = ProblemFor(s, row.Fen, row.Moves);
                t.P.Problem.Id = 7;
                t.P.State().DoubtfulReason = 0;
                OpenMovesLog(t.Root().PlyStack->SearchState);
                TChessboard& g = NodeAfter(t, row.White, row.Black);
                EXPECT_FALSE(s.Run(g, row.Depth)) << s.Name << ": " << row.Name;
            }
            const std::vector<std::string> lines = ReadLogLines(file);
            ASSERT_FALSE(lines.empty()) << s.Name << ": " << row.Name;
            const std::string& last = lines.back();
            EXPECT_NE(last.find(row.LastLine), std::string::npos) << s.Name << ": " << row.Name << ": " << last;
            EXPECT_EQ(last.rfind("\t\t", 0), 0u) << s.Name << ": the line stands at the node's ply: " << last;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Proof audit: real passes of levels 5 and 6 in every group on seeded positions and small mates; every true
// they return and every mate they store holds by the exact search.

template <int Level, int Group>
bool RunPass56(TStepProblem& t, u16 depth)
{
    return FindForcedMateThreadLevel<Level, Group, false, true, false, 9>(t.Root(), depth);
}

struct TAuditConfig {
    int Level, Group;
    bool (*Run)(TStepProblem&, u16);
};
const TAuditConfig kAuditConfigs[] = {{5, 1, &RunPass56<5, 1>}, {5, 0, &RunPass56<5, 0>}, {5, 255, &RunPass56<5, 255>},
                                      {6, 1, &RunPass56<6, 1>}, {6, 0, &RunPass56<6, 0>}, {6, 255, &RunPass56<6, 255>}};

TEST(FFMStepLevels56ProofAudit, EveryTrueAndEveryStoredMateIsAMate)
{
    // The full depth, where the short search at the root looks as deep as the node, and a ply bound of 5, where
    // it looks for a mate in two and the move loop, with the short ends below, proves the mates in three.
    struct TAuditCase {
        std::string Fen;
        u16 Depth;
    };
    std::vector<TAuditCase> cases;
    for (const std::string& fen : SeededPositions(6053, 2)) cases.push_back({fen, kRootDepth});
    for (const char* fen : {kPromotionMateInTwo, kApproachFen}) cases.push_back({fen, kRootDepth});
    for (const char* fen : {kSmallMateInThree, kPromotionMateInTwo}) cases.push_back({fen, 3});
    for (const TAuditConfig& config : kAuditConfigs) {
        SCOPED_TRACE("level " + std::to_string(config.Level) + " group " + std::to_string(config.Group));
        TAuditScope audit;
        int trues = 0;
        for (const TAuditCase& c : cases) {
            TStepProblem t(c.Fen, kProblemMoves, config.Level, config.Group);
            EnableRegister(t.P);
            trues += config.Run(t, c.Depth) ? 1 : 0;
        }
        ExpectAuditedMatesProved(audit, trues);
    }
}

} // namespace
