// The root analysis of a position before its passes: the root list it returns holds every first move
// given, each once and unchanged, so that no pass can miss a key; material that cannot mate returns
// nothing to search; the solve driver's passes see every key in their list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "search/figuretraps/BlockedBlackFigures.h"
#include "search/boardtests/SolveDriverServices.h"
#include "search/driver/RootMoveKeys.h"
#include "search/driver/SolveProblem.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/searchstate/SolveStatePolling.h"
#include "tests/search/QuickKeySets.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tablebase/TablebaseCache.h"

namespace {

bool SameMove(const TMove& a, const TMove& b)
{
    return a.From == b.From && a.To == b.To && (a.Promotion & 0x1F) == (b.Promotion & 0x1F);
}

std::vector<std::string> Keys(const TMateCase& c)
{
    return std::string(c.Keys) == "-" ? std::vector<std::string>{} : SplitWords(c.Keys);
}

struct TRootList {
    std::vector<TMove> Given;
    std::vector<TMove> Returned;
    i32 Count = 0;
    i32 OutValue = 0;
};

TRootList RunSolvePosition(TSearchProblem& p)
{
    TRootList r;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(p.Root(), moves);
    r.Given.assign(moves, moves + n);
    r.Count = SolvePosition(p.Root(), n, moves, r.OutValue);
    if (r.Count > 0) r.Returned.assign(moves, moves + std::min<i32>(r.Count, n));
    return r;
}

// Every given move stands in the returned list exactly once, on its own squares; every key among them.
void ExpectCompleteRootList(const TMateCase& c)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
    const TRootList r = RunSolvePosition(p);
    ASSERT_EQ(r.Count, (i32)r.Given.size()) << c.Fen;
    for (const TMove& m : r.Returned) {
        EXPECT_LT(m.From, 64) << c.Fen;
        EXPECT_LT(m.To, 64) << c.Fen;
    }
    for (const TMove& g : r.Given) {
        const auto n = std::count_if(r.Returned.begin(), r.Returned.end(), [&](const TMove& m) { return SameMove(m, g); });
        EXPECT_EQ(n, 1) << MoveName(g) << " in " << c.Fen;
    }
    for (const std::string& key : Keys(c)) {
        const bool listed = std::any_of(r.Returned.begin(), r.Returned.end(), [&](const TMove& m) { return MoveName(m) == key; });
        EXPECT_TRUE(listed) << key << " missing from the root list of " << c.Fen;
    }
}

TEST(SolvePositionRootList, HoldsEveryFirstMoveOfTheCorpusOnceWithEveryKey)
{
    for (const TMateCase& c : kCorpusMates) ExpectCompleteRootList(c);
}

TEST(SolvePositionRootList, HoldsEveryFirstMoveOfTheLongerKeySetsOnceWithEveryKey)
{
    for (const TMateCase& c : kQuickKeySets) ExpectCompleteRootList(c);
}

// Long problems go through the choice between the own order and the generic preparation, the long-run
// switch among them (few officers, many moves): the list stays complete there too.
TEST(SolvePositionRootList, HoldsEveryFirstMoveOnceInLongProblems)
{
    const char* const fens[] = {
        "8/1Kp4p/1pP1p3/1k1p4/1P1P1Rpp/pPP5/P7/8 w - - 0 1",
        "3k4/3p4/3K4/8/3N1P2/8/1P6/3R4 w - - 0 1",
        "k1N5/4p3/1R6/4P3/1P6/8/8/3K4 w - - 0 1",
        "6R1/8/8/4N3/2p4k/2P5/6P1/1K6 w - - 0 1",
        "8/4p3/p3K2p/Pp2R1pP/pP1k2P1/4p3/P3P3/1N6 w - - 0 1",
        "k1K5/rr1p4/p2P4/Pp5p/8/5Qp1/6Bp/6b1 w - - 0 1",
        "1B6/1B6/8/1k6/8/1K6/1P6/8 w - - 0 1",
    };
    for (const char* fen : fens)
        for (const int n : {7, 8, 10}) ExpectCompleteRootList(TMateCase{fen, n, "-"});
}

// On a crowded board (13 figures and kings) the own order rates a queen or rook move by the room it
// gains: Qd2-f4 opens two lines for the queen and goes before the quiet pawn moves a2-a3 and h2-h3, whose
// escapes it matches without.
TEST(SolvePositionRootList, CrowdedBoardRatesTheRoomOfHeavyFigureMoves)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("r1b1k2r/pppq1ppp/2n2n2/3p4/3P4/2N2N2/PPPQ1PPP/R1B1K2R w - - 0 1", 3, error)) << error;
    const TRootList r = RunSolvePosition(p);
    auto at = [&](const char* name) {
        return std::find_if(r.Returned.begin(), r.Returned.end(), [&](const TMove& m) { return MoveName(m) == name; }) - r.Returned.begin();
    };
    ASSERT_LT(at("d2f4"), (std::ptrdiff_t)r.Returned.size());
    for (const char* pawnMove : {"a2a3", "h2h3"}) {
        ASSERT_LT(at(pawnMove), (std::ptrdiff_t)r.Returned.size());
        EXPECT_LT(at("d2f4"), at(pawnMove)) << pawnMove;
        EXPECT_LT(r.Returned[at("d2f4")].SortKey, r.Returned[at(pawnMove)].SortKey) << pawnMove;
    }
}

// A move whose figure stands where two black line pieces cross, and whose every escape takes it away from the
// black king, is searched first and marked (0x40) as a sure answer: Qa5-e5 (Re1 and Bb8 cross on e5, Qxg7 is
// threatened). A figure put next to the black king is not one: on f5 beside the king on e4 the king's own
// capture counts among the escapes, and no move is marked.
TEST(SolvePositionRootList, InterceptionOfTwoBlackLinesGoesFirst)
{
    struct TCase {
        const char* Fen;
        const char* Marked;  // nullptr: no move is marked
    };
    for (const TCase& c : {TCase{"1b5k/6pp/2K5/Q7/8/8/1BP3P1/4r3 w - - 0 1", "a5e5"},
                           TCase{"Kb3n2/p7/3p1Pb1/2p1p2r/2B1kp1p/2P1pN1Q/p3P3/5nN1 w - - 0 1", nullptr}}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 6, error)) << error;
        const TRootList r = RunSolvePosition(p);
        ASSERT_FALSE(r.Returned.empty()) << c.Fen;
        for (size_t i = 0; i < r.Returned.size(); ++i) {
            const bool marked = c.Marked && i == 0;
            EXPECT_EQ((r.Returned[i].Promotion & 0x40) != 0, marked) << c.Fen << " " << MoveName(r.Returned[i]);
        }
        if (c.Marked) EXPECT_EQ(MoveName(r.Returned[0]), c.Marked) << c.Fen;
    }
}

// The white king on d4 keeps the pendulum pattern from arising until it steps aside: after the choice's own
// probe the root's detection still finds it and sets SH_SEASNAKE without SH_KEYWHITEFIGURE and
// SH_FINDFORCEDMATE, the parameters following; every first move stays in the list once.
TEST(SolvePositionRootList, ASeaSnakeFoundAMoveAheadIsSetAtTheRoot)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k5b1/Pp3p2/1P3P2/3p3P/3K4/8/8/8 w - -", 10, error)) << error;
    p.State().bSeaSnakeDetection = 1;
    const TRootList r = RunSolvePosition(p);
    ASSERT_EQ(r.Count, (i32)r.Given.size());
    const TChessboard& root = p.Root();
    EXPECT_TRUE(root.Heur & SH_SEASNAKE);
    EXPECT_FALSE(root.Heur & (SH_KEYWHITEFIGURE | SH_FINDFORCEDMATE));
    EXPECT_EQ(root.HeurParams, ComputeHeurParams(root));
    EXPECT_FALSE(p.Problem.SeaSnakeOnlyAfterMoves.empty());
    for (const TMove& g : r.Given)
        EXPECT_EQ(std::count_if(r.Returned.begin(), r.Returned.end(), [&](const TMove& m) { return SameMove(m, g); }), 1) << MoveName(g);
}

// Under the sea snake the drivers search only the first moves after which the analysis found its pattern:
// the set it leaves in the problem decides, compared by from, to and promotion figure.
TEST(SeaSnakeFirstMoveSet, HoldsTheMovesTheAnalysisLeft)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k5b1/Pp3p2/1P3P2/3p3P/3K4/8/8/8 w - -", 10, error)) << error;
    const TChessboard& root = p.Root();
    const TMove listed{Sq("h5"), Sq("h6"), 0, 0};
    EXPECT_TRUE(IsMoveInProblemMoveSet(root, listed)) << "an empty set restricts nothing";
    p.Problem.SeaSnakeOnlyAfterMoves = {listed, TMove{Sq("d4"), Sq("e5"), 0, 0}};
    const struct {
        TMove Move;
        bool In;
    } cases[] = {
        {listed, true},
        {TMove{Sq("d4"), Sq("e5"), 0, 0}, true},
        {TMove{Sq("h5"), Sq("h6"), 0, 77}, true},     // another sort key
        {TMove{Sq("h5"), Sq("h6"), 0x80, 0}, true},   // a mark above the promotion figure
        {TMove{Sq("d4"), Sq("c5"), 0, 0}, false},
        {TMove{Sq("h5"), Sq("h6"), 0x0C, 0}, false},  // another promotion figure
        {TMove{Sq("e5"), Sq("d4"), 0, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsMoveInProblemMoveSet(root, c.Move), c.In) << MoveName(c.Move);
    TChessboard alone = root;
    alone.Problem = nullptr;
    EXPECT_TRUE(IsMoveInProblemMoveSet(alone, TMove{Sq("d4"), Sq("c5"), 0, 0}));
}

// A first move that the evaluation refuses (here: illegal, the rook is pinned) stays in the list, after
// every move the evaluation accepted.
TEST(SolvePositionRootList, RefusedMovesStayLast)
{
    struct TCase {
        const char* Fen;
        int N;
        const char* Refused;  // a pseudo-legal first move that the move maker refuses
    };
    const TCase cases[] = {
        {"4r2k/8/8/8/8/8/4R3/4K1Q1 w - - 0 1", 3, "e2a2"},
        {"k3r3/8/8/8/8/8/1Q2B3/4K3 w - - 0 1", 4, "e2d3"},
        {"7k/8/8/8/8/2b5/3N4/4K1R1 w - - 0 1", 5, "d2f3"},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
        const std::vector<TMove> legal = p.LegalFirstMoves();
        const TRootList r = RunSolvePosition(p);
        ASSERT_EQ(r.Count, (i32)r.Given.size()) << c.Fen;
        const auto refused = std::find_if(r.Returned.begin(), r.Returned.end(), [&](const TMove& m) { return MoveName(m) == c.Refused; });
        ASSERT_NE(refused, r.Returned.end()) << c.Refused << " dropped in " << c.Fen;
        for (auto it = refused + 1; it != r.Returned.end(); ++it) {
            const bool isLegal = std::any_of(legal.begin(), legal.end(), [&](const TMove& m) { return SameMove(m, *it); });
            EXPECT_FALSE(isLegal) << MoveName(*it) << " ordered after the refused " << c.Refused << " in " << c.Fen;
        }
    }
}

// The tablebase look-ups pointed at a closed local port (no answer but the cached ones) for the test's
// time; the cache is emptied and the settings put back at the end.
struct TCachedTablebaseOnly {
    const TTablebaseSettings SavedService = EngineSettings.Tablebase;
    const i16 SavedLevels = EngineSettings.LichessLevels.load();
    TCachedTablebaseOnly() { EngineSettings.Tablebase.Service = THttpTarget{"http", "127.0.0.1", 9}; }
    ~TCachedTablebaseOnly()
    {
        ClearTablebaseCache();
        EngineSettings.Tablebase = SavedService;
        EngineSettings.LichessLevels = SavedLevels;
    }
};

struct TListedMove {
    const char* Move;  // "b1h1"
    i8 Category;
    u16 Dtm;
};

// Caches a tablebase answer for the root: a win with the listed moves.
void CacheWinningAnswer(TSearchProblem& p, std::initializer_list<TListedMove> moves)
{
    TLiChessResult answer;
    for (const TListedMove& l : moves) {
        TLiChessMove m;
        m.From = Sq(std::string(l.Move, 2).c_str());
        m.To = Sq(l.Move + 2);
        m.Category = l.Category;
        m.SetDtm(l.Dtm);
        answer.Moves.push_back(m);
    }
    answer.MoveCount = (i16)answer.Moves.size();
    answer.Result = kLiChessWin;
    GetTablebaseCache().StoreAnswer(MakeTablebaseKey(p.Root()), answer);
}

// A cached tablebase answer for a root of few men cuts the moves it rates as not mating in time; moves it
// does not list stay, and with the look-ups off nothing is cut.
TEST(SolvePositionRootList, CachedTablebaseAnswerCutsMovesThatDoNotMateInTime)
{
    const TCachedTablebaseOnly offline;
    for (const int levels : {1, 0}) {
        EngineSettings.LichessLevels = (i16)levels;
        ClearTablebaseCache();
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/1R6 w - - 0 1", 2, error)) << error;
        CacheWinningAnswer(p, {
                                  {"b1h1", kLiChessLoss, 0},              // mates at once
                                  {"b1b8", kLiChessDraw, kLiChessNoDtm},  // rated as a draw: no key
                                  {"b1b7", kLiChessLoss, (u16)(i16)-6},   // a mate that comes too late
                              });
        const TRootList r = RunSolvePosition(p);
        auto has = [&](const char* name) {
            return std::any_of(r.Returned.begin(), r.Returned.end(), [&](const TMove& m) { return MoveName(m) == name; });
        };
        EXPECT_TRUE(has("b1h1")) << levels;
        EXPECT_EQ(has("b1b8"), levels == 0) << levels;
        EXPECT_EQ(has("b1b7"), levels == 0) << levels;
        EXPECT_TRUE(has("b1b2") && has("f7e7")) << "moves the answer does not list stay; levels " << levels;
        EXPECT_EQ(r.Count, (i32)r.Given.size() - (levels ? 2 : 0)) << levels;
    }
}

// Nothing to search only when White's material cannot mate a bare king: bishops of one colour alone.
TEST(SolvePositionMaterial, ReturnsNothingOnlyForMaterialThatCannotMate)
{
    struct TCase {
        const char* Fen;
        bool Nothing;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/8/8/2B1K3 w - - 0 1", true},     // K+B
        {"7k/8/8/8/8/4B3/8/2B1K3 w - - 0 1", true},    // K+B+B, both on dark fields
        {"7k/8/8/8/8/8/8/1BB1K3 w - - 0 1", false},   // K+B+B on both colours
        {"7k/8/8/8/8/8/8/2N1K3 w - - 0 1", false},    // a knight is no bishop
        {"7k/6p1/8/8/8/8/8/2B1K3 w - - 0 1", false},  // Black has more than the king
        {"7k/8/8/8/8/8/5P2/2B1K3 w - - 0 1", false},  // and so has White
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        const TRootList r = RunSolvePosition(p);
        if (c.Nothing) {
            EXPECT_EQ(r.Count, 0) << c.Fen;
        } else {
            EXPECT_EQ(r.Count, (i32)r.Given.size()) << c.Fen;
        }
        EXPECT_EQ(r.OutValue, 0) << c.Fen;
    }
}

bool AcceptHeuristics(TChessboard&, u8, const TMove*) { return true; }
bool DeclineHeuristics(TChessboard&, u8, const TMove*) { return false; }

// With the heuristics prompt on: a declined prompt stops every thread of the solve and leaves nothing to
// search; an accepted one, or none asked because the problem has no way to ask, lets the solve go on.
TEST(SolvePositionPrompt, OnlyADeclinedPromptStopsTheSolve)
{
    struct TCase {
        TAskHeuristicsCallback Ask;
        bool Stops;
    };
    const TCase cases[] = {{nullptr, false}, {AcceptHeuristics, false}, {DeclineHeuristics, true}};
    const bool saved = EngineSettings.PromptHeuristics;
    EngineSettings.PromptHeuristics = true;
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, error)) << error;
        p.Problem.SolveState.BeginSolve();
        p.Problem.AskHeuristicsCallback = c.Ask;
        const TRootList r = RunSolvePosition(p);
        EXPECT_EQ(r.Count, c.Stops ? 0 : (i32)r.Given.size());
        EXPECT_EQ(p.Problem.SolveState.IsStopped(), c.Stops);
        EXPECT_EQ(p.Problem.SolveState.StopRequested.load() != 0, c.Stops);
    }
    EngineSettings.PromptHeuristics = saved;
}

// The root analysis marks the thread as inside it for the time of the call and puts the marks back on every
// way out, and it stores both sides' material points (pawns counted) for the problem; a root of insufficient
// material leaves before the material is stored.
u8 SeenInside = 0;
u16 SeenDepth = 0;
bool NoteRootAnalysisMarks(TChessboard& board, u8, const TMove*)
{
    SeenInside = board.PlyStack->SearchState.Data.bInsideSolvePosition;
    SeenDepth = board.PlyStack->SearchState.Data.SolvePositionDepth;
    return true;
}

TEST(SolvePositionBookkeeping, MarksTheRootAnalysisAndStoresTheMaterial)
{
    struct TCase {
        const char* Fen;
        bool Nothing;
        u16 White, Black;
    };
    const TCase cases[] = {
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", false, 10, 0},
        {"k7/pp6/8/2n5/8/8/PPP5/KQ3B2 w - - 0 1", false, 15, 5},
        {"8/8/8/8/8/2k5/8/3BK3 w - - 0 1", true, 0, 0},
    };
    const bool saved = EngineSettings.PromptHeuristics;
    EngineSettings.PromptHeuristics = true;
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        p.Problem.AskHeuristicsCallback = NoteRootAnalysisMarks;
        SeenInside = 0;
        SeenDepth = 0;
        const TRootList r = RunSolvePosition(p);
        EXPECT_EQ(r.Count == 0, c.Nothing) << c.Fen;
        EXPECT_EQ(SeenInside, c.Nothing ? 0 : 1) << c.Fen;
        EXPECT_EQ(SeenDepth, c.Nothing ? 0 : 1) << c.Fen;
        const TSearchStateData& s = p.Root().PlyStack->SearchState.Data;
        EXPECT_EQ(s.bInsideSolvePosition, 0) << c.Fen;
        EXPECT_EQ(s.SolvePositionDepth, 0) << c.Fen;
        EXPECT_EQ(p.Problem.WhiteMaterialPoints, c.White) << c.Fen;
        EXPECT_EQ(p.Problem.BlackMaterialPoints, c.Black) << c.Fen;
    }
    EngineSettings.PromptHeuristics = saved;
}

// The list of every pass of the solve driver, read at each further pass: every key of the problem in it.
struct TPassAudit {
    std::vector<std::string> Keys;
    std::vector<std::string> Missing;
    int FurtherPasses = 0;
};
TPassAudit* CurrentAudit = nullptr;

void AuditPassList(TProblemContext& problem)
{
    TPassAudit& audit = *CurrentAudit;
    ++audit.FurtherPasses;
    const TChessboard& root = *problem.StartBoard;
    const TSearchStateData& s = root.PlyStack->SearchState.Data;
    const TMove* list = s.MoveList[root.RootPliesLeft];
    const u8 count = s.MoveCount[root.RootPliesLeft];
    for (const std::string& key : audit.Keys) {
        bool listed = false;
        for (int i = 0; i < count && list; ++i) listed = listed || MoveName(list[i]) == key;
        if (!listed) audit.Missing.push_back(key);
    }
}

TEST(SolvePositionRootList, EveryPassOfTheDriverListsEveryKey)
{
    for (const TMateCase& c : kCorpusMates) {
        if (c.N < 3) continue;  // the root analysis runs with four plies or more
        TFenProblem fen;
        std::string error;
        ASSERT_TRUE(fen.SetUp(c.Fen, c.N, error)) << error;
        TProblemContext& problem = fen.Problem();
        problem.SolvingMode = SMF_ALLSOLUTIONS;
        problem.MultithreadingLevels = 0;
        problem.SchedulerLevels = 0;
        problem.SolveState.BeginSolve();
        SetUpTemporaryRegisterForSolve(problem);
        TPassAudit audit;
        audit.Keys = Keys(c);
        CurrentAudit = &audit;
        problem.PassHook = AuditPassList;
        TKeyMoveList keys;
        const i8 result = SolveProblem<false>(problem.StartBoard, problem.Plies, &keys, false, false, true, false, false);
        CurrentAudit = nullptr;
        EXPECT_EQ(result, audit.Keys.empty() ? SP_NO_KEY : SP_KEY_FOUND) << c.Fen;
        EXPECT_TRUE(audit.Missing.empty()) << c.Fen;
        std::vector<std::string> found;
        for (const TMove& m : keys.Moves) found.push_back(MoveName(m));
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, audit.Keys) << c.Fen;
        EXPECT_TRUE(keys.Undecided.empty()) << c.Fen;
    }
}

} // namespace

namespace {

// A first move that leads toward a position the problem recorded for its first moves (the zugzwang play steers
// there) goes first in the own order, ahead of the back-rank capture that leads it otherwise.
TEST(SolvePositionRootList, AMoveTowardARecordedPositionGoesFirst)
{
    const char* const fen = "3r2k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    for (const char* recorded : {"", "d1d3", "d1d6", "d1d7"}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 8, error)) << error;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(p.Root(), moves);
        if (*recorded) {
            const auto it = std::find_if(moves, moves + n, [&](const TMove& m) { return MoveName(m) == recorded; });
            ASSERT_NE(it, moves + n) << recorded;
            p.Problem.RecordFirstMoveEntry(p.Root(), *it, nullptr, 0);
        }
        i32 out = 0;
        ASSERT_EQ(SolvePosition(p.Root(), n, moves, out), n) << recorded;
        EXPECT_EQ(MoveName(moves[0]), *recorded ? recorded : "d1d8") << recorded;
    }
}

// A later position of a continuation analysis that keeps its heuristics skips the reset and the choice;
// one that does not gets both, with the relaxation counted and the progress started afresh; outside an
// analysis the progress is the driver's.
TEST(SolvePositionReset, LaterPositionKeepsItsHeuristicsOnlyWhenAskedTo)
{
    const struct {
        u8 Later, Keep;
        bool Reset, ProgressAfresh;
        const char* Why;
    } cases[] = {
        {1, 1, false, false, "a later position that keeps its heuristics"},
        {1, 0, true, true, "a later position without the keep flag"},
        {0, 1, true, false, "the keep flag alone counts for nothing"},
        {0, 0, true, false, "an ordinary root"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("b6k/1p4p1/1P4P1/8/8/8/8/K2Q4 w - - 0 1", 7, error)) << error;
        p.Problem.bSpecialHeuristicsOff = 1;
        p.Problem.ContinuationAnalysisActive = c.Later;
        p.Problem.bKeepHeuristicsForLaterPosition = c.Keep;
        p.Problem.ProgressUnitsDone = 5;
        p.Problem.ProgressPercent = 50.0f;
        p.Problem.ProgressUnitTotal = 99;
        TSearchStateData& s = p.State();
        s.UnblockCandidateCount = 3;
        p.Root().Heur = SH_ZUGZWANG;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(p.Root(), moves);
        i32 out = 0;
        SolvePosition(p.Root(), n, moves, out);
        EXPECT_EQ(s.UnblockCandidateCount, c.Reset ? 0 : 3) << c.Why;
        if (!c.Reset) EXPECT_EQ(p.Root().Heur & SH_ZUGZWANG, SH_ZUGZWANG) << c.Why;
        if (c.ProgressAfresh) {
            EXPECT_EQ(p.Problem.ProgressUnitsDone.load(), 0u) << c.Why;
            EXPECT_EQ(p.Problem.ProgressPercent.load(), 0.0f) << c.Why;
            EXPECT_GE(p.Problem.ProgressUnitTotal.load(), 1u) << c.Why;
            EXPECT_NE(p.Problem.ProgressUnitTotal.load(), 99u) << c.Why;
        } else {
            EXPECT_EQ(p.Problem.ProgressUnitsDone.load(), 5u) << c.Why;
            EXPECT_EQ(p.Problem.ProgressUnitTotal.load(), 99u) << c.Why;
        }
    }
}

}  // namespace

namespace {

// The problem's hints for the first move order the own order: a hint that asks for a move puts it first, a
// negated one puts it after every other move; a generic hint (no move number) does the same, but only while
// some hint names this move number or a later one; while a deepening search is active (its flag set) the hints
// order nothing, but a deepening's nesting alone or a mate probe's nesting leaves them their order.
TEST(SolvePositionRootList, HintsForTheFirstMoveOrderTheOwnOrder)
{
    const char* const fen = "3r2k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    struct TCase {
        const char* From;
        const char* To;
        i16 MoveNumber;
        bool Negated;
        int Nesting;        // 0 none, 1 a deepening search active, 2 a deepening's nesting alone, 3 a mate probe's
        bool NumberedToo;  // a hint that matches no move stands under move number 1
        const char* First;  // the move expected first; the hinted move expected last when negated
    } const cases[] = {
        {nullptr, nullptr, 1, false, 0, false, "d1d8"}, {"g1", "f1", 1, false, 0, false, "g1f1"},
        {"g1", "f1", 0, false, 0, true, "g1f1"},        {"g1", "f1", 0, false, 0, false, "d1d8"},
        {"h2", "h4", 1, false, 0, false, "h2h4"},       {"d1", "d8", 1, true, 0, false, nullptr},
        {"g1", "f1", 1, false, 1, false, "d1d8"},       {"g1", "f1", 1, false, 2, false, "g1f1"},
        {"g1", "f1", 1, false, 3, false, "g1f1"},
    };
    for (const TCase& c : cases) {
        const std::string what = std::string(c.From ? c.From : "-") + (c.To ? c.To : "") + (c.Negated ? " negated" : "") +
                                 (c.Nesting == 1 ? " in a deepening search" : c.Nesting == 2 ? " in a deepening's nesting" : c.Nesting == 3 ? " in a mate probe" : "") + " #" + std::to_string(c.MoveNumber) +
                                 (c.NumberedToo ? " with a hint for #1" : "");
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 8, error)) << error;
        if (c.From) {
            SortIndication hint;
            hint.From = Sq(c.From);
            hint.To = Sq(c.To);
            hint.MoveNumber = c.MoveNumber;
            hint.Negated = c.Negated ? 1 : 0;
            p.Problem.ActiveSortIndications[c.MoveNumber].push_back(hint);
        }
        if (c.NumberedToo) {
            SortIndication nowhere;
            nowhere.To = 64;
            nowhere.MoveNumber = 1;
            p.Problem.ActiveSortIndications[1].push_back(nowhere);
        }
        if (c.Nesting == 1) {
            p.State().InDeepeningSearch = 1;
            p.State().DeepeningDepth = 8;
        }
        if (c.Nesting == 2) p.State().DeepeningNesting = 1;
        if (c.Nesting == 3) p.State().MateProbeNesting = 1;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(p.Root(), moves);
        i32 out = 0;
        ASSERT_EQ(SolvePosition(p.Root(), n, moves, out), n) << what;
        if (c.First) {
            EXPECT_EQ(MoveName(moves[0]), c.First) << what;
        } else {
            EXPECT_EQ(MoveName(moves[n - 1]), std::string(c.From) + c.To) << what;
        }
    }
}

// The root analysis starts the unblock list afresh: the figures blocked at this root, and no candidate left
// by an earlier position's choice for the evaluation of the root moves, also when an earlier list was fixed.
TEST(SolvePositionReset, UnblockListStartsFromTheFiguresBlockedAtTheRoot)
{
    const char* const fen = "b6k/1p4p1/1P4P1/8/8/8/8/K2Q4 w - - 0 1";
    for (const bool fixed : {false, true}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 7, error)) << error;
        p.Problem.bSpecialHeuristicsOff = 1;
        TSearchStateData& s = p.State();
        u8 expected[8] = {};
        TChessboard copy = p.Root();
        const u8 blocked = FindBlockedBlackFigures(copy, expected, 0);
        ASSERT_EQ(blocked, 1);
        s.UnblockCandidateCount = 3;
        s.UnblockCount = 2;
        s.UnblockCurrentFields[0] = Sq("a8");
        s.UnblockCurrentFields[1] = Sq("b8");
        s.bBlockedFigureListFixed = fixed ? 1 : 0;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(p.Root(), moves);
        i32 out = 0;
        SolvePosition(p.Root(), n, moves, out);
        EXPECT_EQ(s.UnblockCandidateCount, 0) << fixed;
        // A list fixed earlier is found afresh as well: the root's own blocked figures, not the old fields.
        ASSERT_EQ(s.UnblockCount, blocked) << fixed;
        for (int i = 0; i < blocked; ++i) EXPECT_EQ(s.UnblockCurrentFields[i], expected[i]) << i << fixed;
    }
}

}  // namespace

namespace {

// In the generic preparation, a tablebase answer that knows the root's result orders every move: no move of
// few answers is put in front of it, and the moves it proves to mate in time come back first, as proved. A
// move it only says mates at once gives no distance: it stays in the list, left to the search, and is not
// counted as proved. Without the look-ups the moves of few answers go in front and nothing counts as proved.
TEST(SolvePositionRootList, ATablebaseThatKnowsTheResultOrdersEveryMoveOfTheGenericPreparation)
{
    const TCachedTablebaseOnly offline;
    for (const int levels : {1, 0}) {
        EngineSettings.LichessLevels = (i16)levels;
        ClearTablebaseCache();
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/5K2/8/8/8/8/8/1R6 w - - 0 1", 7, error)) << error;
        CacheWinningAnswer(p, {
                                  {"b1h1", kLiChessLoss, 0},             // mates at once
                                  {"b1b7", kLiChessLoss, (u16)(i16)-6},  // mates in time
                              });
        const TRootList r = RunSolvePosition(p);
        ASSERT_FALSE(r.Returned.empty()) << levels;
        if (levels) {
            ASSERT_EQ(r.OutValue, 1);
            EXPECT_EQ(MoveName(r.Returned[0]), "b1b7");
            EXPECT_TRUE(std::any_of(r.Returned.begin(), r.Returned.end(), [](const TMove& m) { return MoveName(m) == "b1h1"; }))
                << "the mate at once stays for the search";
        } else {
            EXPECT_EQ(r.OutValue, 0);
            EXPECT_NE(r.Returned[0].Promotion & 0x80, 0) << MoveName(r.Returned[0]) << " is no move of few answers";
        }
    }
}

// The black pieces are jammed in the corner and every escape is a pawn step that never promotes, with the
// white king on c2 guarding d1 and d2. Given only the knight's moves (none of which keeps the jam), the
// root's own evaluation as if White passed enters a placeholder in the first-move map, and the choice adds
// SH_ZUGZWANG; given every move, Kc2-c1 keeps the jam and enters itself, and no placeholder follows.
TEST(SolvePositionRootList, AJammedRootWithoutAQuietKeeperEntersAPlaceholder)
{
    const char* fen = "8/7p/6N1/p7/P7/6b1/2K1ppp1/4krrb w - - 0 1";
    const u32 placeholder = FirstMoveKey(TMove{});
    {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 16, error)) << error;
        TMove all[MaxMovesPerPosition], moves[MaxMovesPerPosition];
        const u8 total = GenerateFullWhiteMoveList(p.Root(), all);
        u8 n = 0;
        for (int i = 0; i < total; ++i)
            if (all[i].From == Sq("g6")) moves[n++] = all[i];
        ASSERT_GT(n, 0);
        i32 out = 0;
        EXPECT_GT(SolvePosition(p.Root(), n, moves, out), 0);
        ASSERT_NE(p.Problem.FirstMoveMap, nullptr);
        ASSERT_EQ(p.Problem.FirstMoveMap->size(), 1u);
        EXPECT_EQ(p.Problem.FirstMoveMap->begin()->first, placeholder);
        EXPECT_FALSE(p.Problem.HasRealFirstMoveEntry());
        EXPECT_EQ(p.Problem.FirstMoveRecords.at(placeholder).Reference.Fields[Sq("c2")], WKING);
        EXPECT_NE(p.Root().Heur & SH_ZUGZWANG, 0u);
    }
    {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 16, error)) << error;
        RunSolvePosition(p);
        ASSERT_NE(p.Problem.FirstMoveMap, nullptr);
        EXPECT_TRUE(p.Problem.IsMoveInFirstMoveMap(TMove{Sq("c2"), Sq("c1"), 0, 0}));
        EXPECT_EQ(p.Problem.FirstMoveMap->count(placeholder), 0u);
    }
    // Too short for the deepest look at the root: nothing is entered.
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(fen, 10, error)) << error;
    RunSolvePosition(p);
    EXPECT_TRUE(!p.Problem.FirstMoveMap || p.Problem.FirstMoveMap->empty());
}

}  // namespace

// The answer counts of the root analysis: with a white queen or rook the escapes weigh by kind (the pawn
// escapes one, the king steps to the edge one less than four), the key of the root order takes the weight of a
// figure at risk (divided by five when the evaluation asks for it, so that a refused move, -1, lands under 0),
// and a quiet move is listed for the choice with three quarters of its escaping promotions taken off. Only the
// counts the evaluator keeps for the root analysis are read: the safe promotions, all king escapes, all
// captures of the moved figure and the legal replies change nothing.
TEST(SolvePositionAnswerCounts, WeighTheEscapesAndTheRepliesOfARootMove)
{
    const auto record = [](u8 pawnEscapes, u8 kingStepsToEdge, u8 escapingPromotions) {
        TWhiteMoveEvaluation r;
        MakeWhiteMoveEvaluation(r, TMove{Sq("e2"), Sq("e4"), 0, 0}, 0, 0);
        r.nEscapingPawnMoves = pawnEscapes;
        r.nKingStepsToEdge = kingStepsToEdge;
        r.nEscapingPromotions = escapingPromotions;
        // Counts of the move-list preparation, set high so that reading any of them shows.
        r.nLegalReplies = 40;
        r.nSafeEscapingPromotions = 3;
        r.nEscapingKingMoves = 5;
        r.nCapturesOfMovedFigure = 6;
        return r;
    };
    struct TScale {
        int N;
        u8 PawnEscapes, KingStepsToEdge;
        int Scaled;
    };
    for (const TScale& c : std::initializer_list<TScale>{
             {0, 0, 0, 0}, {1, 0, 1, 3}, {3, 1, 2, 7}, {5, 0, 0, 20}, {2, 2, 0, 2}, {1, 2, 0, 1022}})
        EXPECT_EQ(ScaleAnswerCountByHeavyFigures(c.N, record(c.PawnEscapes, c.KingStepsToEdge, 0)), c.Scaled)
            << c.N << " " << (int)c.PawnEscapes << " " << (int)c.KingStepsToEdge;
    struct TKey {
        int N, Extra;
        bool DivideByFive;
        int Key;
    };
    for (const TKey& c : std::initializer_list<TKey>{
             {-1, 0, false, -1}, {-1, 0, true, 0}, {-1, 15, false, 14}, {-1, 15, true, 2}, {7, 0, false, 7}, {7, 45, true, 10}})
        EXPECT_EQ(RootAnswerKey(c.N, c.Extra, c.DivideByFive), c.Key) << c.N << " " << c.Extra << " " << c.DivideByFive;
    struct TQuiet {
        int N;
        u8 EscapingPromotions;
        int Count;
    };
    for (const TQuiet& c : std::initializer_list<TQuiet>{{12, 0, 12}, {12, 1, 12}, {12, 4, 9}, {12, 10, 5}, {-1, 0, -1}, {-1, 3, -3}})
        EXPECT_EQ(QuietAnswerCount(c.N, record(0, 0, c.EscapingPromotions)), c.Count) << c.N << " " << (int)c.EscapingPromotions;
}

// A move of two or more escapes passes for an interception of two black lines by its counts when no more
// escapes than the replies taking the moved figure away from the black king remain, and not exactly as many as
// its pawn escapes. A hint that puts a move first forgets its escapes by kind, and then the weighing leaves it
// at 0.
TEST(SolvePositionAnswerCounts, InterceptionCountsAndAHintForgettingTheEscapes)
{
    struct TCase {
        int N;
        u8 NonKingCaptures, AllCaptures, PawnEscapes, SafePromotions;
        bool May;
    };
    for (const TCase& c : std::initializer_list<TCase>{{2, 2, 0, 0, 0, true},
                                                        {2, 3, 3, 0, 2, true},
                                                        {2, 0, 2, 0, 0, false},
                                                        {3, 2, 5, 0, 0, false},
                                                        {2, 2, 2, 2, 0, false}}) {
        TWhiteMoveEvaluation r;
        MakeWhiteMoveEvaluation(r, TMove{Sq("e2"), Sq("e4"), 0, 0}, 0, 0);
        r.nNonKingCapturesOfMovedFigure = c.NonKingCaptures;
        r.nCapturesOfMovedFigure = c.AllCaptures;
        r.nEscapingPawnMoves = c.PawnEscapes;
        r.nSafeEscapingPromotions = c.SafePromotions;
        EXPECT_EQ(MayInterceptBlackLines(c.N, r), c.May) << c.N << " " << (int)c.NonKingCaptures << " " << (int)c.PawnEscapes;
    }
    TWhiteMoveEvaluation r;
    MakeWhiteMoveEvaluation(r, TMove{Sq("e2"), Sq("e4"), 0, 0}, 0, 0);
    r.nEscapingPromotions = r.nSafeEscapingPromotions = r.nEscapingPawnMoves = r.nEscapingKingMoves = 1;
    r.nKingStepsToEdge = r.nCapturesOfMovedFigure = r.nNonKingCapturesOfMovedFigure = 1;
    ForgetEscapesByKind(r);
    EXPECT_EQ(r.nEscapingPawnMoves + r.nEscapingKingMoves + r.nKingStepsToEdge + r.nCapturesOfMovedFigure, 0);
    EXPECT_EQ(r.nEscapingPromotions, 1);
    EXPECT_EQ(r.nSafeEscapingPromotions, 1);
    EXPECT_EQ(r.nNonKingCapturesOfMovedFigure, 1);
    EXPECT_EQ(ScaleAnswerCountByHeavyFigures(0, r), 0);
}
