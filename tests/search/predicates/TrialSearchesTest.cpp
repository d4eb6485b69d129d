// The quick trial searches of the heuristic choice: the depth each position asks for, the reading of the
// search's answer (a mate found under the trial's heuristics passes), the cache, and the board put back
// on every way out. The search itself is replaced by a recording stand-in through the ply stack's runner.
#include <cstring>
#include <set>
#include <stdexcept>

#include "core/SpecialHeuristicNames.h"
#include "search/probes/HeuristicHooks.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/trialsearches/TrialSearches.h"
#include "search/boardtests/UnblockList.h"
#include "search/trialsearches/UnblockTrials.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TSearchStateData& State(TChessboard& b) { return b.PlyStack->SearchState.Data; }

// What the recording runner saw, and what it answers.
struct TRunnerLog {
    int Calls = 0;
    u16 LastDepth = 0;
    u32 HeurSeen = 0;
    u8 ModeSeen = 0;
    u8 UnblockCountSeen = 0;
    u8 Answer = 0;
    bool Throw = false;
    bool Stop = false;
    u8 ScribbleModeBit = 0;  // a ModeFlags bit the search sets and a scribbled HeurParams word
    std::set<u8> FailingFigures;  // a single-figure trial of one of these squares fails
};
TRunnerLog g_log;

u8 RecordingRunner(TChessboard& b, u16 first, u16 last, bool skipOnMateInOne)
{
    EXPECT_EQ(first, 2);
    EXPECT_TRUE(skipOnMateInOne);
    ++g_log.Calls;
    g_log.LastDepth = last;
    g_log.HeurSeen = b.Heur;
    g_log.ModeSeen = b.ModeFlags;
    g_log.UnblockCountSeen = State(b).UnblockCount;
    if (g_log.Stop) State(b).StopLevel.store(2);
    if (g_log.ScribbleModeBit) {
        b.ModeFlags = (u8)(b.ModeFlags | g_log.ScribbleModeBit);
        b.HeurParams ^= 0x00ff00ffu;
    }
    if (g_log.Throw) throw std::runtime_error("search failed");
    if (State(b).UnblockCount == 1 && g_log.FailingFigures.count(State(b).UnblockCurrentFields[0])) return 0;
    return g_log.Answer;
}

struct TTrialBoard {
    TFenBoard Board;
    TTrialBoard(const char* fen, int plies, u8 answer = 0) : Board(fen, plies)
    {
        g_log = TRunnerLog{};
        g_log.Answer = answer;
        State(*Board).TrialSearchRunner = &RecordingRunner;
    }
    TChessboard& operator*() { return *Board; }
    TChessboard* operator->() { return &*Board; }
};

TEST(TrialSearches, DepthFollowsMaterialAndPlies)
{
    const struct { const char* Fen; int Plies; u32 Heur; u8 Strict; u8 Almost; u8 Override; u8 Expected; const char* What; } kCases[] = {
        {"7k/P7/8/8/8/8/p7/K7 w - -", 23, 0, 0, 0, 0, 4, "near promotion below 25 plies"},
        {"7k/P7/8/8/8/8/p7/K7 w - -", 25, 0, 0, 0, 0, 6, "near promotion from 25 plies on"},
        {"7k/P7/8/8/8/8/p7/K7 w - -", 25, 0, 0, 0, 6, 6, "an override"},
        {"7k/8/8/8/8/8/p7/K7 w - -", 23, 0, 0, 0, 0, 6, "one pawn is not near promotion; no white queen, no black officer"},
        {"3rk3/8/8/8/8/8/8/KR6 w - -", 29, 0, 0, 0, 0, 4, "a black rook keeps depth 10 off"},
        {"4k3/pppp4/8/8/8/8/8/KR6 w - -", 29, 0, 0, 0, 0, 10, "two white units against pawns"},
        {"4k3/pppp4/8/8/8/8/PP6/KQ6 w - -", 27, 0, 0, 0, 0, 10, "a white queen, and no black figure that escapes a mate in one"},
        {"4k3/pppp4/8/8/8/8/PP6/KQ6 w - -", 23, 0, 0, 0, 0, 4, "the same below 25 plies"},
        {"4k3/pppp4/8/8/8/8/PP6/KB6 w - -", 21, 0, 0, 0, 0, 4, "below 23 plies the rule without a queen is skipped"},
        {"4k3/pppp4/8/8/8/8/PP6/KB6 w - -", 23, 0, 0, 0, 0, 6, "no white queen, no black officer"},
        {"Q7/8/8/3q4/4k3/8/8/K7 w - -", 19, SH_KEEPKINGONTHEEDGE, 1, 0, 0, 6, "strict edge, a black queen, kings far apart"},
        {"Q7/8/8/3q4/4k3/8/2K5/8 w - -", 19, SH_KEEPKINGONTHEEDGE, 1, 0, 0, 4, "the same with the kings two apart"},
        {"Q7/8/8/3q4/4k3/8/8/K7 w - -", 19, SH_KEEPKINGONTHEEDGE, 1, 1, 0, 4, "almost strict"},
        {"Q7/8/8/3q4/4k3/8/8/K7 w - -", 17, SH_KEEPKINGONTHEEDGE, 1, 0, 0, 4, "below 19 plies"},
    };
    for (const auto& c : kCases) {
        TTrialBoard b(c.Fen, c.Plies);
        b->Heur = c.Heur;
        State(*b).KeepKingOnTheEdgeStrict = c.Strict;
        State(*b).bKeepKingAllowExceptions = c.Almost;
        b->HeurParams = ComputeHeurParams(*b);
        PassesQuickTrialSearch(*b, nullptr, c.Override);
        EXPECT_EQ(g_log.LastDepth, c.Expected) << c.What << ": " << c.Fen;
        EXPECT_EQ(State(*b).LastTrialSearchDepth, c.Expected) << c.What;
    }
}

// A trial passes when its search proves a mate under the trial's heuristics; the cache keeps the same
// reading. A search cut short proves nothing either way: the trial fails and nothing is cached.
TEST(TrialSearches, AMateFoundPassesAndNothingFoundFails)
{
    const struct {
        u8 Answer;
        bool Passes;
        bool Cached;
    } kCases[] = {
        {MateProbeNothing, false, true},
        {MateProbeRefuted, false, true},
        {MateProbeDoubtful, false, true},
        {MateProbeMate, true, true},
        {MateProbeStopped, false, false},
    };
    for (const auto& c : kCases) {
        TTrialBoard b("7k/8/8/8/8/8/8/KQ6 w - -", 9, c.Answer);
        TTrialSearchCache cache;
        EXPECT_EQ(PassesQuickTrialSearch(*b, &cache, 4), c.Passes) << (int)c.Answer;
        ASSERT_EQ(cache.size(), c.Cached ? 1u : 0u) << (int)c.Answer;
        if (!c.Cached) continue;
        EXPECT_EQ(cache.begin()->second.bFound, c.Passes ? 1 : 0);
        EXPECT_EQ(PassesQuickTrialSearch(*b, &cache, 4), c.Passes) << "from the cache";
        EXPECT_EQ(g_log.Calls, 1);
    }
}

// The trial puts back the one-colour mode (ModeFlags bits 0-1), which it cleared, and leaves the other
// ModeFlags bits as the search left them; HeurParams is recomputed from the restored Heur word, except by
// the strict edge trial, which puts the saved word back.
TEST(TrialSearches, ModeBitsPutBackAndHeurParamsRecomputed)
{
    const struct {
        const char* Name;
        bool (*Run)(TChessboard&);
        bool SavedParams;
    } kOperations[] = {
        {"with heuristics", [](TChessboard& b) { return PassesTrialSearchWithHeuristics(b, SH_KEEPKINGWITHINEXTEDGE, nullptr, 0); }, false},
        {"on the edge", [](TChessboard& b) { return PassesTrialSearchOnEdge(b, 1, 0, 0, nullptr); }, false},
        {"strict edge", [](TChessboard& b) { return PassesStrictEdgeTrialSearch(b, nullptr); }, true},
    };
    for (const auto& op : kOperations) {
        TTrialBoard b("7k/8/8/8/8/8/8/KQ6 w - -", 9, MateProbeMate);
        g_log.ScribbleModeBit = 0x20;
        b->Heur = SH_KEEPKINGONTHEEDGE | SH_ONECOLORPLAYPOSSIBLE;
        b->ModeFlags = (u8)((b->ModeFlags & ~0x23) | 2);
        // A HeurParams word that is not the one the board's Heur gives: only the strict trial keeps it.
        const u32 oddParams = ComputeHeurParams(*b) ^ 0x5a5a0000u;
        b->HeurParams = oddParams;
        const u8 modeBefore = b->ModeFlags;
        EXPECT_TRUE(op.Run(*b)) << op.Name;
        EXPECT_EQ(b->ModeFlags & MF_ONE_COLOUR_MODE_MASK, 2) << op.Name;
        EXPECT_EQ(b->ModeFlags, (u8)(modeBefore | 0x20)) << op.Name << ": the search's bit stays";
        EXPECT_EQ(b->HeurParams, op.SavedParams ? oddParams : ComputeHeurParams(*b)) << op.Name;
    }
}

TEST(TrialSearches, ShallowCacheEntryDoesNotAnswerADeeperRequest)
{
    TTrialBoard b("7k/8/8/8/8/8/8/KQ6 w - -", 9, 0);
    TTrialSearchCache cache;
    EXPECT_FALSE(PassesQuickTrialSearch(*b, &cache, 4));
    g_log.Answer = 1;
    EXPECT_TRUE(PassesQuickTrialSearch(*b, &cache, 6));
    EXPECT_EQ(g_log.Calls, 2);
    const TTrialCacheEntry e = cache.at({b->Heur, b->HeurParams});
    EXPECT_EQ(e.Depth, 6);
    EXPECT_EQ(e.bFound, 1);
    EXPECT_TRUE(PassesQuickTrialSearch(*b, &cache, 4)) << "the deeper entry answers a shallower request";
    EXPECT_EQ(g_log.Calls, 2);
}

// Every operation puts Heur, HeurParams, ModeFlags and the strictness bytes back: after a pass, a failure,
// a stop (which fails and caches nothing) and an exception.
TEST(TrialSearches, BoardIsPutBackOnEveryWayOut)
{
    enum Way { Pass, Fail, Stop, Throw };
    const struct { const char* Name; bool (*Run)(TChessboard&, TTrialSearchCache*); } kOperations[] = {
        {"with heuristics", [](TChessboard& b, TTrialSearchCache* c) { return PassesTrialSearchWithHeuristics(b, SH_KEEPKINGWITHINEXTEDGE, c, 0); }},
        {"on the edge", [](TChessboard& b, TTrialSearchCache* c) { return PassesTrialSearchOnEdge(b, 0, 1, 1, c); }},
        {"strict edge", [](TChessboard& b, TTrialSearchCache* c) { return PassesStrictEdgeTrialSearch(b, c); }},
        {"classify", [](TChessboard& b, TTrialSearchCache* c) { return ClassifyTrialSearchWithExtraHeuristics(b, SH_DONTLETPROMOTEDQUEENMOVE, SH_KEEPKINGONTHEEDGE, c) == 1; }},
        {"single unblock figure", [](TChessboard& b, TTrialSearchCache* c) { return PassesTrialWithSingleUnblockFigure(b, 1, 0, c); }},
    };
    for (const auto& op : kOperations)
        for (const Way way : {Pass, Fail, Stop, Throw}) {
            TTrialBoard b("1r5k/1p6/8/8/8/8/8/KB1Q4 w - -", 9, way == Pass || way == Stop ? 1 : 0);
            const u8 listed[2] = {Sq("b8"), Sq("b7")};
            SetDontLetFigureUnblockFields(*b, 2, listed);
            b->Heur |= SH_KEEPKINGONTHEEDGE | SH_ONECOLORPLAYPOSSIBLE;
            b->ModeFlags = (u8)(b->ModeFlags | 2 | 0x10);
            State(*b).KeepKingOnTheEdgeStrict = 1;
            State(*b).bKeepKingAllowExceptions = 0;
            b->HeurParams = ComputeHeurParams(*b);
            const TChessboard before = *b;
            const u8 listBefore[2] = {State(*b).UnblockCurrentFields[0], State(*b).UnblockCurrentFields[1]};
            g_log.Stop = way == Stop;
            g_log.Throw = way == Throw;
            TTrialSearchCache cache;
            bool result = false;
            if (way == Throw) {
                EXPECT_THROW(op.Run(*b, &cache), std::runtime_error) << op.Name;
            } else {
                result = op.Run(*b, &cache);
            }
            State(*b).StopLevel.store(0);
            const std::string what = std::string(op.Name) + " way " + std::to_string(way);
            if (std::string(op.Name) != "strict edge") {  // that one installs its Heur word alone
                EXPECT_EQ(g_log.ModeSeen & MF_ONE_COLOUR_MODE_MASK, 0) << what << ": the trial runs without the one-colour mode";
            }
            EXPECT_EQ(result, way == Pass) << what;
            EXPECT_EQ(b->Heur, before.Heur) << what;
            EXPECT_EQ(b->HeurParams, before.HeurParams) << what;
            EXPECT_EQ(b->ModeFlags, before.ModeFlags) << what;
            EXPECT_EQ(State(*b).KeepKingOnTheEdgeStrict, 1) << what;
            EXPECT_EQ(State(*b).bKeepKingAllowExceptions, 0) << what;
            EXPECT_EQ(State(*b).UnblockCount, 2) << what;
            EXPECT_EQ(State(*b).UnblockHiddenHeavyCount, 0) << what;
            EXPECT_EQ(State(*b).UnblockCurrentFields[0], listBefore[0]) << what;
            EXPECT_EQ(State(*b).UnblockCurrentFields[1], listBefore[1]) << what;
            EXPECT_EQ(std::memcmp(b->DontLetFigureUnblock, before.DontLetFigureUnblock, 8), 0) << what;
            if (way == Stop || way == Throw) {
                EXPECT_TRUE(cache.empty()) << what << ": nothing proved, nothing cached";
            }
        }
}

TEST(TrialSearches, ClassifyWithoutBaseFlagsSearchesOnce)
{
    for (const u8 answer : {0, 1}) {
        TTrialBoard b("7k/8/8/8/8/8/8/KQ6 w - -", 9, answer);
        EXPECT_EQ(ClassifyTrialSearchWithExtraHeuristics(*b, SH_DONTLETPROMOTEDQUEENMOVE, 0, nullptr), answer);
        EXPECT_EQ(g_log.Calls, 1);
    }
    TTrialBoard b("7k/8/8/8/8/8/8/KQ6 w - -", 9, 0);
    EXPECT_EQ(ClassifyTrialSearchWithExtraHeuristics(*b, SH_DONTLETPROMOTEDQUEENMOVE, SH_KEEPKINGONTHEEDGE, nullptr), 255);
    EXPECT_EQ(g_log.Calls, 2);
    EXPECT_EQ(g_log.HeurSeen & (SH_KEEPKINGONTHEEDGE | SH_DONTLETPROMOTEDQUEENMOVE), (u32)SH_KEEPKINGONTHEEDGE);
}

TEST(TrialSearches, ResultBytesAnswerWithoutASearch)
{
    TTrialBoard b("7k/8/8/8/8/8/8/KQ6 w - -", 9, 1);
    for (const u8 preset : {0, 1}) {
        u8 result = preset;
        EXPECT_EQ(PassesTrialSearchWithinExtEdgeCached(*b, 0, &result, nullptr), preset != 0);
        EXPECT_EQ(PassesTrialSearchOnEdgeCached(*b, 1, 0, &result, nullptr), preset != 0);
    }
    EXPECT_EQ(g_log.Calls, 0);
    u8 result = 255;
    EXPECT_TRUE(PassesTrialSearchWithinExtEdgeCached(*b, 0, &result, nullptr));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_log.HeurSeen, (u32)SH_KEEPKINGWITHINEXTEDGE);
}

TEST(UnblockTrials, ListingAllBlackFiguresCountsOnlyNewOnes)
{
    TTrialBoard b("rnb4k/pp6/8/8/8/8/8/K7 w - -", 9);
    const u8 listed[1] = {Sq("b8")};
    SetDontLetFigureUnblockFields(*b, 1, listed);
    EXPECT_EQ(ListAllBlackFiguresForUnblock(*b), 2);   // a8 and c8; b8 was listed
    EXPECT_EQ(State(*b).UnblockCount, 3);
    EXPECT_EQ(ListAllBlackPawnsForUnblock(*b), 2);
    EXPECT_EQ(State(*b).UnblockCount, 5);
    EXPECT_EQ(CountListedFiguresOfCode(*b, BPAWN), 2);
    EXPECT_EQ(CountListedFiguresOfCode(*b, BKNIGHT), 1);
    EXPECT_EQ(ListAllBlackFiguresForUnblock(*b), 0);
    TTrialBoard full("rnbqbnrk/pppppppp/8/8/8/8/8/K7 w - -", 9);
    EXPECT_EQ(ListAllBlackFiguresForUnblock(*full), 7);
    EXPECT_EQ(ListAllBlackPawnsForUnblock(*full), 1);   // the eighth slot
    EXPECT_EQ(ListAllBlackPawnsForUnblock(*full), 0);
    EXPECT_EQ(State(*full).UnblockCount, 8);
}

TEST(UnblockTrials, TrimmingTakesOffTheFiguresWhoseTrialFails)
{
    const struct { std::vector<const char*> Listed; std::set<const char*> Failing; i8 Selected; std::vector<const char*> Left; int Searches; } kCases[] = {
        {{}, {}, -1, {}, 0},                                                  // empty list: no search
        {{"a8", "b8", "c8"}, {}, -1, {"a8", "b8", "c8"}, 3},
        {{"a8", "b8", "c8"}, {"a8", "c8"}, -1, {"b8"}, 3},                    // a8 off, b8 moves up and is tried in its place
        {{"a8", "b8", "c8"}, {"a8", "b8", "c8"}, -1, {}, 3},                  // the last removal drops the heuristic
        {{"a8", "b8", "c8"}, {"b8", "c8"}, 1, {"a8", "c8"}, 1},               // one entry chosen: stops after it
        {{"a8"}, {"a8"}, -1, {}, 1},                                          // a list of one: searched as it is
    };
    for (const auto& c : kCases) {
        TTrialBoard b("rnb4k/pp6/8/8/8/8/8/K7 w - -", 9, 1);
        std::vector<u8> listed;
        for (const char* sq : c.Listed) listed.push_back(Sq(sq));
        if (!listed.empty()) SetDontLetFigureUnblockFields(*b, (u8)listed.size(), listed.data());
        for (const char* sq : c.Failing) g_log.FailingFigures.insert(Sq(sq));
        const u8 before = State(*b).UnblockCount;
        const u8 removed = TrimDontLetFigureUnblockList(*b, c.Selected, nullptr);
        EXPECT_EQ(removed, before - c.Left.size());
        ASSERT_EQ(State(*b).UnblockCount, c.Left.size());
        for (size_t i = 0; i < c.Left.size(); ++i) {
            EXPECT_EQ(State(*b).UnblockCurrentFields[i], Sq(c.Left[i]));
            EXPECT_EQ(b->DontLetFigureUnblock[i], Sq(c.Left[i]));
        }
        if (c.Left.size() < 8) {
            EXPECT_EQ(b->DontLetFigureUnblock[c.Left.size()], NoSquare);
        }
        EXPECT_EQ(g_log.Calls, c.Searches);
        if (!listed.empty()) {
            EXPECT_EQ((b->Heur & SH_DONTLETFIGUREUNBLOCK) != 0, !c.Left.empty());
        }
        EXPECT_EQ(b->HeurParams, ComputeHeurParams(*b));
        if (c.Listed.size() == 1) {
            EXPECT_EQ(g_log.UnblockCountSeen, 1);
        }
    }
}

// The single-figure trial puts back only ModeFlags bits 0-1 (a bit the search set stays) and gives the board
// the HeurParams of the list and Heur it restored, also when the word it found there was not that one.
TEST(UnblockTrials, SingleFigureTrialPutsBackModeBitsAndRecomputesHeurParams)
{
    const struct { std::vector<const char*> Listed; const char* What; } kCases[] = {
        {{"b8"}, "a list of one"},
        {{"a8", "b8", "c8"}, "a list cut down to its second entry"},
    };
    for (const auto& c : kCases) {
        TTrialBoard b("rnb4k/pp6/8/8/8/8/8/K7 w - -", 9, MateProbeMate);
        std::vector<u8> listed;
        for (const char* sq : c.Listed) listed.push_back(Sq(sq));
        SetDontLetFigureUnblockFields(*b, (u8)listed.size(), listed.data());
        b->Heur |= SH_DONTLETFIGUREUNBLOCK;
        g_log.ScribbleModeBit = 0x20;
        b->ModeFlags = (u8)((b->ModeFlags & ~0x23) | 2);
        const u8 modeBefore = b->ModeFlags;
        const u32 heurBefore = b->Heur;
        b->HeurParams = ComputeHeurParams(*b) ^ 0x5a5a0000u;
        EXPECT_TRUE(PassesTrialWithSingleUnblockFigure(*b, (u8)(listed.size() / 2), 0, nullptr)) << c.What;
        EXPECT_EQ(b->ModeFlags, (u8)(modeBefore | 0x20)) << c.What << ": the search's bit stays";
        EXPECT_EQ(b->Heur, heurBefore) << c.What;
        EXPECT_EQ(State(*b).UnblockCount, listed.size()) << c.What;
        EXPECT_EQ(b->HeurParams, ComputeHeurParams(*b)) << c.What;
    }
}

// A listed rook that passes its trial still goes when it is the only candidate, the list covers all of
// Black's officers, the strict edge heuristic is on and the king's free fields lie off the board edge.
TEST(UnblockTrials, SurplusCandidateRookIsTakenOff)
{
    const struct { const char* Fen; u8 Strict; int Candidates; bool Removed; } kCases[] = {
        {"8/6r1/8/8/3k4/8/1r6/K7 w - -", 1, 1, true},
        {"8/6r1/8/8/3k4/8/1r6/K7 w - -", 0, 1, false},      // the edge heuristic not strict
        {"8/6r1/8/8/3k4/8/1r6/K7 w - -", 1, 2, false},      // two candidates
        {"8/6r1/8/8/8/8/1r6/K2k4 w - -", 1, 1, false},      // free fields of the king on the edge
        {"8/6r1/8/8/3k4/8/1r5n/K7 w - -", 1, 1, false},     // the list does not cover the knight
    };
    for (const auto& c : kCases) {
        TTrialBoard b(c.Fen, 9, 1);
        const u8 listed[2] = {Sq("b2"), Sq("g7")};
        SetDontLetFigureUnblockFields(*b, 2, listed);
        b->Heur |= SH_KEEPKINGONTHEEDGE;
        State(*b).KeepKingOnTheEdgeStrict = c.Strict;
        State(*b).UnblockCandidateFields[0] = Sq("b2");
        State(*b).UnblockCandidateFields[1] = Sq("g7");
        State(*b).UnblockCandidateCount = (u8)c.Candidates;
        b->HeurParams = ComputeHeurParams(*b);
        EXPECT_EQ(TrimDontLetFigureUnblockList(*b, 0, nullptr), c.Removed ? 1 : 0) << c.Fen << " strict " << (int)c.Strict;
        EXPECT_EQ(State(*b).UnblockCurrentFields[0], c.Removed ? Sq("g7") : Sq("b2")) << c.Fen;
    }
}

} // namespace
