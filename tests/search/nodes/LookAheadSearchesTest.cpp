// The forcing look-aheads of the candidate evaluators and the special-heuristics test: hand positions
// after a Black capture (one the look-ahead sees through, one that really saves Black), and on seeded
// positions every mate they report holds against every defence.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/forcedmate/FindForcedMateStep.h"
#include "search/quickmates/LookAheadSearches.h"
#include "tests/search/nodes/LookAheadTestSupport.h"

namespace {

enum class TKind { Attacker, Threat, Subtest };

bool RunLookAhead(TKind kind, TChessboard& b, u16 n)
{
    switch (kind) {
    case TKind::Attacker: return LookAheadAttackerSearch(b, n);
    case TKind::Threat: return LookAheadThreatSearch(b, n);
    // The look-ahead of the special-heuristics test is the FindForcedMate step of the threat candidates
    // that do not verify heuristics.
    default: return FindForcedMateThreadLevel<3, 0, false, true, true, 0>(b, n);
    }
}

struct TCaptureCase {
    const char* Fen;   // White to move after Black's capture
    int Moves;         // the problem's moves (plies 2n - 1)
    u16 LookAhead;     // n of the look-ahead
    bool Mates;
};

TEST(LookAheadAttackerSearch, CapturesThatDoNotSaveBlack)
{
    const TCaptureCase cases[] = {
        // The black rook took on d8 and is taken back with mate.
        {"3r2k1/5ppp/8/8/8/8/8/3R3K w - -", 6, 6, true},
        // The rook that took on b8 stops one doubled rook but not the other: Rd8+ Rxd8 Rxd8#.
        {"1r4k1/5ppp/8/8/8/8/3R4/3R3K w - -", 6, 2, true},
        {"1r4k1/5ppp/8/8/8/8/3R4/3R3K w - -", 6, 3, true},
        // One move is not enough for that.
        {"1r4k1/5ppp/8/8/8/8/3R4/3R3K w - -", 6, 1, false},
        // The lone rook's check is answered by the capture: the capture saved Black.
        {"2r3k1/5ppp/8/8/8/8/8/3R3K w - -", 3, 6, false},
        // The look-ahead's own plies cap the search: a mate in one needs one move.
        {"6k1/5ppp/8/8/8/8/8/3R3K w - -", 6, 1, true},
    };
    for (const TCaptureCase& c : cases) {
        SCOPED_TRACE(std::string(c.Fen) + " n=" + std::to_string(c.LookAhead));
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.Moves, error)) << error;
        EXPECT_EQ(LookAheadAttackerSearch(p.Root(), c.LookAhead), c.Mates);
        // The facts behind the table, by plain play (at most three moves: the mates are shorter, and every
        // case without one is searched within three).
        TSearchProblem q;
        ASSERT_TRUE(q.SetUp(c.Fen, std::min({c.Moves, (int)c.LookAhead, 3}), error)) << error;
        EXPECT_EQ(DoesWhiteMateByExhaustivePlay(q.Root()), c.Mates);
    }
}

// The look-ahead of a candidate evaluation pruned both sides, so a mate it finds is remembered for the
// sub-register of its heuristics alone: never without heuristics, never under a store veto, never a fact.
TEST(LookAheadAttackerSearch, ARememberedMateHoldsUnderItsHeuristicsOnly)
{
    const char* const fen = "3r2k1/5ppp/8/8/8/8/8/3R3K w - -";
    std::string error;
    TSearchProblem exact;
    ASSERT_TRUE(exact.SetUp(fen, 1, error)) << error;
    ASSERT_TRUE(DoesWhiteMateByExhaustivePlay(exact.Root()));
    for (const u32 heur : {0u, (u32)SH_KEEPKINGONTHEEDGE}) {
        for (const bool veto : {false, true}) {
            SCOPED_TRACE("heur " + std::to_string(heur) + " veto " + std::to_string(veto));
            TSearchProblem p;
            ASSERT_TRUE(p.SetUp(fen, 6, error)) << error;
            ASSERT_NE(p.Problem.TemporaryRegister, nullptr);
            p.Problem.TemporaryRegister->SetMemoryBudget(16ull << 20);
            p.Problem.TemporaryRegister->SetBucketCount(SmallRegisterBucketCount, true);
            p.Root().Heur = heur;
            p.Root().HeurParams = ComputeHeurParams(p.Root());
            p.State().RegisterStoreVeto = veto ? 1 : 0;
            ASSERT_TRUE(LookAheadAttackerSearch(p.Root(), 6));
            RememberLookAheadMate(p.Root(), 11);
            const bool kept = heur != 0 && !veto;
            ASSERT_EQ(p.Problem.EvaluatedPositions.size(), kept ? 1u : 0u);
            TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
            reg.Clear(-1, true);
            p.Problem.InsertPositionIntoRegister(p.Root());
            EXPECT_EQ(reg.Find(11, p.Root(), 0, 0), TR_NO_ANSWER);
            EXPECT_EQ(reg.HasHeuristicMateInDepthRange(11, 11, p.Root(), p.Root().Heur, p.Root().HeurParams), kept);
        }
    }
}

// Whatever the candidates, a reported mate is a mate against every defence (Black has no officer here,
// so no technical-win shortcut applies, and without heuristics the reply filter keeps every reply).
TEST(LookAheadSearches, ReportedMatesHoldOnSeededPositions)
{
    const char* const materials[] = {"QRpp", "RRp", "Qpp", "RNpp", "QPp", "RBPpp"};
    std::mt19937 random(4162);
    int mates = 0;
    for (const char* men : materials) {
        for (int sample = 0; sample < 12; ++sample) {
            for (int n = 2; n <= 3; ++n) {
                TSearchProblem p;
                p.Problem.SetStipulation((i16)n);
                if (!SetUpRandomProblem(p, random, men, n)) continue;
                for (TKind kind : {TKind::Attacker, TKind::Threat, TKind::Subtest}) {
                    if (!RunLookAhead(kind, p.Root(), (u16)n)) continue;
                    ++mates;
                    SCOPED_TRACE(FieldsText(p.Root()));
                    EXPECT_TRUE(DoesWhiteMateByExhaustivePlay(p.Root())) << "kind " << (int)kind << " n " << n;
                }
            }
        }
    }
    EXPECT_GT(mates, 0);
}

// Look-aheads of one move are the mate-in-one test.
TEST(LookAheadSearches, OneMoveIsTheMateInOne)
{
    std::mt19937 random(1);
    for (int sample = 0; sample < 30; ++sample) {
        TSearchProblem p;
        if (!SetUpRandomProblem(p, random, "QRbp", 4)) continue;
        const bool mateInOne = p.Root().HasWhiteMateInOne();
        for (TKind kind : {TKind::Attacker, TKind::Threat, TKind::Subtest}) EXPECT_EQ(RunLookAhead(kind, p.Root(), 1), mateInOne);
    }
}

} // namespace
