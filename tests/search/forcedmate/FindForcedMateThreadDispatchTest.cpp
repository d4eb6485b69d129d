// The choice of a FindForcedMate worker's step by the six values of its slot: every row of the dispatch
// grid is chosen by its own values and runs on positions of its threat level, answering as the instance of
// the same level and group that a pass reaches; values that name no row give their error texts, tested in
// the order level, group, quicker-mate depth; the deep-level entry steps, which have no row, run the launching
// instance.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "search/forcedmate/FindForcedMateThreadDispatch.h"
#include "tests/search/forcedmate/FindForcedMateStepSupport.h"
#include "tests/support/TestFolder.h"

namespace {

using namespace FFMStepTesting;

TFFMLaunchValues ValuesOf(const TFFMStepKey& k)
{
    return TFFMLaunchValues{.LogMoves = (u8)(k.LogMoves ? 1 : 0),
                            .LookForQuickerMateDepth = (i16)k.QuickDepth,
                            .UseTemporaryRegister = (u8)(k.UseRegister ? 1 : 0),
                            .ThreatLevel = (u8)k.Level,
                            .VerifyHeuristics = (u8)k.Group,
                            .CapDepthAfterQueenMove = (u8)(k.CapDepth ? 1 : 0)};
}

std::string Name(const TFFMStepKey& k)
{
    std::ostringstream s;
    s << '<' << k.Level << ',' << k.Group << ',' << k.LogMoves << ',' << k.UseRegister << ',' << k.CapDepth << ',' << k.QuickDepth << '>';
    return s.str();
}

template <size_t I>
TFFMStep BuiltStep()
{
    constexpr TFFMStepKey k = FFMBuiltSteps().Keys[I];
    return &FindForcedMateThreadLevel<k.Level, k.Group, k.LogMoves, k.UseRegister, k.CapDepth, k.QuickDepth>;
}
template <size_t... I>
std::vector<TFFMStep> BuiltSteps(std::index_sequence<I...>)
{
    return {BuiltStep<I>()...};
}

// The instance of the same level and group that a pass root runs on its children.
TFFMStepKey ReachableSibling(const TFFMStepKey& k) { return {k.Level, k.Group, false, true, false, FFMRootStepQuickDepth(k.Level)}; }

std::string ErrorOf(const TFFMLaunchValues& values)
{
    try {
        (void)SelectFFMWorkerStep(values);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(FFMThreadDispatch, EverySlotOfTheGridChoosesItsOwnRow)
{
    constexpr TFFMStepSet built = FFMBuiltSteps();
    const std::vector<TFFMStep> steps = BuiltSteps(std::make_index_sequence<(size_t)built.Count>());
    int rows = 0;
    for (int i = 0; i < built.Count; ++i) {
        const TFFMStepKey k = built.Keys[i];
        SCOPED_TRACE(Name(k));
        if (!IsFFMDispatchQuickDepth(k.QuickDepth)) {
            // No row of the dispatch: the deep levels' entry step (-11) and the position test's steps (3, 0)
            // name no step, so their workers search nothing.
            EXPECT_EQ(ErrorOf(ValuesOf(k)), FFMNoStepForQuickerMateDepthText);
            continue;
        }
        ++rows;
        EXPECT_EQ(SelectFFMWorkerStep(ValuesOf(k)), steps[i]);
        // Any byte but 0 is a set flag.
        TFFMLaunchValues flags = ValuesOf(k);
        flags.LogMoves *= 5;
        flags.UseTemporaryRegister *= 7;
        flags.CapDepthAfterQueenMove *= 9;
        EXPECT_EQ(SelectFFMWorkerStep(flags), steps[i]);
    }
    EXPECT_EQ(rows, 480);
}

TEST(FFMThreadDispatch, ValuesThatNameNoStepGiveTheirTextInTheOrderOfTheTests)
{
    const TFFMStepKey good{8, 255, false, true, false, 9};
    struct TRow {
        int Level, Group, Quick;
        const char* Text;
    };
    const TRow rows[] = {
        {10, 255, 9, FFMNoStepForThreatLevelText},      {255, 2, 3, FFMNoStepForThreatLevelText},
        {8, 2, 9, FFMNoStepForGroupText},               {8, 254, -9, FFMNoStepForGroupText},
        {8, 255, -9, FFMNoStepForQuickerMateDepthText}, {8, 255, 3, FFMNoStepForQuickerMateDepthText},
        {8, 255, 0, FFMNoStepForQuickerMateDepthText},  {8, 255, -11, FFMNoStepForQuickerMateDepthText},
        {0, 1, 10, FFMNoStepForQuickerMateDepthText},
    };
    for (const TRow& r : rows) {
        TFFMLaunchValues v = ValuesOf(good);
        v.ThreatLevel = (u8)r.Level;
        v.VerifyHeuristics = (u8)r.Group;
        v.LookForQuickerMateDepth = (i16)r.Quick;
        EXPECT_EQ(ErrorOf(v), r.Text) << r.Level << "/" << r.Group << "/" << r.Quick;
        // The worker's board is never touched: the dispatch throws before any step runs.
        TChessboard untouched{};
        EXPECT_THROW((void)SelectFFMWorkerStep(v)(untouched, FFMWorkerStepDepth), std::runtime_error);
    }
}

// Every row of the dispatch runs: on a mate in three it proves the mate, on a position without a mate in
// three it proves nothing, and with the quicker-mate check answering no (so that the answer rests on the
// row's own candidates, move loop and recursion) it answers as the instance a pass reaches at its level and
// group. Each threat level has positions of its own.
struct TLevelPositions {
    const char* Mate;    // mate in three
    const char* NoMate;  // no mate in three
};
const TLevelPositions kPositions[10] = {
    {"k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1", "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1"},
    {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1"},
    {"4Q3/8/8/3pP3/3p1BN1/4p2P/6k1/4K2R w K - 0 1", "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1"},
    {"8/8/pQ6/p1P5/P1p5/5p2/2k2P2/R3K3 w Q - 0 1", "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1"},
    {"5Q2/8/2P1pP2/4k3/4P3/8/4N3/R3K2R w KQ - 0 1", "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1"},
    {"k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1", "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1"},
    {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1"},
    {"4Q3/8/8/3pP3/3p1BN1/4p2P/6k1/4K2R w K - 0 1", "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1"},
    {"8/8/pQ6/p1P5/P1p5/5p2/2k2P2/R3K3 w Q - 0 1", "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1"},
    {"5Q2/8/2P1pP2/4k3/4P3/8/4N3/R3K2R w KQ - 0 1", "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1"},
};

bool RunSlot(const TFFMLaunchValues& values, const char* fen, bool quickerMateOff)
{
    TStepProblem t(fen, 3, values.ThreatLevel, values.VerifyHeuristics);
    EnableRegister(t.P);
    if (quickerMateOff) FFMStepCallees.QuickerMate = [](TChessboard&, int) { return false; };
    const bool mate = SelectFFMWorkerStep(values)(t.Root(), FFMWorkerStepDepth);
    FFMStepCallees = TFFMStepCallees{};
    return mate;
}

TEST(FFMThreadDispatch, EveryRowRunsOnThePositionsOfItsLevel)
{
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    constexpr TFFMStepSet built = FFMBuiltSteps();
    int mates = 0;
    for (int i = 0; i < built.Count; ++i) {
        const TFFMStepKey k = built.Keys[i];
        if (!IsFFMDispatchQuickDepth(k.QuickDepth)) continue;
        SCOPED_TRACE(Name(k));
        const TLevelPositions& pos = kPositions[k.Level];
        const TFFMLaunchValues values = ValuesOf(k);
        EXPECT_TRUE(RunSlot(values, pos.Mate, false));
        EXPECT_FALSE(RunSlot(values, pos.NoMate, false));
        const bool own = RunSlot(values, pos.Mate, true);
        EXPECT_EQ(own, RunSlot(ValuesOf(ReachableSibling(k)), pos.Mate, true));
        EXPECT_FALSE(RunSlot(values, pos.NoMate, true));
        if (own) ++mates;
    }
    // The candidates of some levels prove the mates without the quicker-mate check.
    EXPECT_GT(mates, 0);
}

} // namespace
