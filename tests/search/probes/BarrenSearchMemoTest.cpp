// The per-thread memory of searches that found no mate: which boards count as equal, and when the memory
// must forget (another solve, another register, a register that dropped entries).
#include "search/probes/BarrenSearchMemo.h"

#include <string>

#include "core/SpecialHeuristicNames.h"
#include "tests/search/SeededMatePositions.h"

namespace {

void SetUpWithRegister(TSearchProblem& p, const std::string& fen)
{
    std::string error;
    ASSERT_TRUE(p.SetUp(fen, kProblemMoves, error)) << fen << ": " << error;
    EnableRegister(p);
}

TEST(BarrenSearchMemo, EqualBoardsOnlyAreRecognised)
{
    TSearchProblem p;
    SetUpWithRegister(p, "k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1");
    const TChessboard& root = p.Root();
    TBarrenSearchMemo memo;
    memo.Refresh(root);
    const u64 key = TBarrenSearchMemo::Key(root, 7, 9);
    EXPECT_FALSE(memo.Knows(key)) << "an empty memory knows nothing";
    memo.Remember(key);
    EXPECT_TRUE(memo.Knows(TBarrenSearchMemo::Key(root, 7, 9)));

    // Every input of the searches changes the key: a square, the plies, the heuristics and their
    // parameters, the pass, the node flags, the caller's own words, a FindForcedMate setting.
    struct TVariant {
        const char* What;
        void (*Change)(TChessboard&, TSearchStateData&, u64&, u64&);
    };
    const TVariant variants[] = {
        {"a square", [](TChessboard& b, TSearchStateData&, u64&, u64&) { b.Fields[63] = BROOK; }},
        {"the plies", [](TChessboard& b, TSearchStateData&, u64&, u64&) { b.PliesLeft = (u16)(b.PliesLeft - 2); }},
        {"the root plies", [](TChessboard& b, TSearchStateData&, u64&, u64&) { b.RootPliesLeft = (u16)(b.RootPliesLeft + 2); }},
        {"the heuristics", [](TChessboard& b, TSearchStateData&, u64&, u64&) { b.Heur ^= SH_KEEPKINGONTHEEDGE; }},
        {"their parameters", [](TChessboard& b, TSearchStateData&, u64&, u64&) { b.HeurParams ^= 1; }},
        {"the pass", [](TChessboard& b, TSearchStateData&, u64&, u64&) { b.Pass ^= 1; }},
        {"the node flags", [](TChessboard& b, TSearchStateData&, u64&, u64&) { b.NodeFlags ^= 0x20; }},
        {"the last move", [](TChessboard& b, TSearchStateData&, u64&, u64&) { b.LastMove.To ^= 1; }},
        {"the first word", [](TChessboard&, TSearchStateData&, u64& w1, u64&) { w1 = 8; }},
        {"the second word", [](TChessboard&, TSearchStateData&, u64&, u64& w2) { w2 = 8; }},
        {"the threat level", [](TChessboard&, TSearchStateData& s, u64&, u64&) { s.FFMThreatLevel ^= 1; }},
        {"the strict edge rule", [](TChessboard&, TSearchStateData& s, u64&, u64&) { s.KeepKingOnTheEdgeStrict ^= 1; }},
    };
    for (const TVariant& v : variants) {
        TChessboard copy = p.Root();
        TSearchStateData& s = p.State();
        const u8 threat = s.FFMThreatLevel, strict = s.KeepKingOnTheEdgeStrict;
        u64 w1 = 7, w2 = 9;
        v.Change(copy, s, w1, w2);
        EXPECT_FALSE(memo.Knows(TBarrenSearchMemo::Key(copy, w1, w2))) << v.What;
        s.FFMThreatLevel = threat;
        s.KeepKingOnTheEdgeStrict = strict;
    }
}

TEST(BarrenSearchMemo, ForgetsWhenTheRegisterDropsEntriesOrTheSolveChanges)
{
    TSearchProblem p;
    SetUpWithRegister(p, "k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1");
    TChessboard& root = p.Root();
    TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
    TBarrenSearchMemo memo;
    memo.Refresh(root);
    const u64 key = TBarrenSearchMemo::Key(root, 0, 0);
    memo.Remember(key);

    // New entries keep what is remembered: the search that found nothing stored its entries already.
    ASSERT_TRUE(reg.InsertEntry(5, root, true));
    memo.Refresh(root);
    EXPECT_TRUE(memo.Knows(key)) << "the register only grew";

    // A register that lost entries may have lost the first search's: it runs again.
    reg.Clear(0, true);
    memo.Refresh(root);
    EXPECT_FALSE(memo.Knows(key)) << "the register was emptied";

    memo.Remember(key);
    p.Problem.SolveStartTick += 1;
    memo.Refresh(root);
    EXPECT_FALSE(memo.Knows(key)) << "another solve";

    memo.Remember(key);
    TSearchProblem q;
    SetUpWithRegister(q, "k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1");
    memo.Refresh(q.Root());
    EXPECT_FALSE(memo.Knows(TBarrenSearchMemo::Key(q.Root(), 0, 0))) << "another problem and register";
}

} // namespace
