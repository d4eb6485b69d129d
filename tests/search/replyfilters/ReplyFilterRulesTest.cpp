// The rule groups of the reply filter's scoring chain on small positions where each acts, and the
// filter's promises under heuristics: the hand-over fields point at nothing after it, and the probe of
// a checking promotion never decides a node without heuristics.
#include <cstring>
#include <initializer_list>
#include <random>

#include "search/seasnake/IslandCacheAccess.h"
#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/replyfilters/DefenderReplyFilters.h"
#include "search/boardfacts/DontLetFigureUnblockTests.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/boardmeasures/PinnedWhiteFigures.h"
#include "search/boardfacts/ReplyFilterNode.h"
#include "search/replyfilters/ReplyFilterRules.h"
#include "search/boardfacts/SafeWhitePromotion.h"
#include "search/boardmeasures/UnstoppableBlackChecks.h"
#include "search/replyfilters/WhiteMoveLookAheads.h"
#include "tests/search/replyfilters/ReplyFilterTestSupport.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/RandomPositions.h"

namespace {

struct TRuleNode {
    TProblemContext Problem;
    TBenchPosition Position;
    TReplyFilterNode N;
    TMove Reply{};
    TReplyScore Score;

    // Black to move; the node values are those of the filter's analysis.
    bool SetUp(const std::string& fen, int plies, u32 heur = 0)
    {
        std::string error;
        if (!Position.SetUp(fen, plies, error)) return false;
        Problem.SetStipulation((i16)(plies / 2 + 1));
        TChessboard& b = Root();
        b.Problem = &Problem;
        b.Heur = heur;
        AnalyseReplyFilterNode(N, b);
        StartReplyFilterPass(N);
        return true;
    }
    TChessboard& Root() { return Position.Root(); }
    // Plays the reply on the child slot and prepares its score; false when it is illegal.
    bool Play(const char* text)
    {
        TChessboard& b = Root();
        if (!PlayReplyOnChildSlot(b, text, Reply, Score)) return false;
        return true;
    }
};

// A lone black knight on e4, defended by a pawn, whose only white attackers are a pawn pinned on the
// d-file and the bishop behind that pawn (listed as an x-ray supporter only): no white figure can
// take, so the lone-figure rule changes nothing. Without the pin line's pawn the bishop takes and the
// rule weighs the exchange.
TEST(ReplyFilterLateRules, LoneFigureWhoseOnlyAttackersArePinnedOrMaskedChangesNothing)
{
    struct TCase {
        const char* Fen;
        int Main;
        const char* Why;
    };
    const TCase cases[] = {
        {"7k/3r4/8/5p2/4n3/3P4/2B5/3K4 b - - 0 1", 0, "the pawn is pinned, the bishop only backs it: no attacker"},
        {"7k/r7/8/5p2/4n3/8/2B5/3K4 b - - 0 1", -2, "the bishop takes, the pawn retakes: the knight's rank"},
    };
    for (const TCase& c : cases) {
        TRuleNode node;
        ASSERT_TRUE(node.SetUp(c.Fen, 20)) << c.Fen;
        node.N.LoneBlackFigureThreat = 2;
        node.N.LoneBlackFigureSquare = Sq("e4");
        ASSERT_TRUE(node.Play("h8g8"));
        ScoreReplyByLatePawnEdgeAndExchangeRules(node.N, node.Score);
        EXPECT_EQ(node.Score.Main, c.Main) << c.Why;
    }
}

// The threat measurement hands White's moves to the look-aheads through the ply stack's hand-over
// fields; afterwards they point at no list (left set, they would point into the rule's gone move buffer),
// also when they held one before. A reply that checks the white king takes the path that never sets them,
// and it leaves them as it found them.
TEST(ReplyFilterThreatRules, HandOverFieldsPointAtNothingAfterTheMeasurement)
{
    struct TCase {
        const char* Fen;
        const char* Reply;
        bool Checks;
    };
    const TCase cases[] = {
        {"6k1/8/6K1/8/8/8/8/R7 b - - 0 1", "g8f8", false},
        {"7k/8/8/8/8/4q3/8/K6R b - - 0 1", "h8g8", false},
        {"8/8/8/8/8/5k2/8/5K1R b - - 0 1", "f3g3", false},
        {"8/8/8/8/8/8/5kP1/1K5R b - - 0 1", "f2g2", false},  // the king takes a pawn
        {"8/8/8/8/8/1q6/2k5/K7 b - - 0 1", "c2c1", false},
        {"q7/1k6/8/8/8/8/8/R6K b - - 0 1", "b7c7", true},  // the king uncovers the queen's check
    };
    for (const TCase& c : cases) {
        TRuleNode node;
        ASSERT_TRUE(node.SetUp(c.Fen, 20, SH_FINDFORCEDMATE)) << c.Fen;
        ASSERT_TRUE(node.Play(c.Reply)) << c.Fen;
        ASSERT_EQ(node.Score.Child->WhiteKingChecker >= 0, c.Checks) << c.Fen;
        TSearchStateData& s = node.Root().PlyStack->SearchState.Data;
        TMove outer[1] = {};
        s.HandedOverCount = 1;
        s.HandedOverMoves = outer;
        ScoreKingReplyByWhiteThreats(node.N, node.Score);
        EXPECT_EQ(s.HandedOverMoves, c.Checks ? outer : nullptr) << c.Fen;
        EXPECT_EQ(s.HandedOverCount, c.Checks ? 1 : 0) << c.Fen;
    }
    // Through the whole filter as well.
    TRuleNode node;
    ASSERT_TRUE(node.SetUp("6k1/8/6K1/8/8/8/8/R7 b - - 0 1", 20, SH_FINDFORCEDMATE));
    TMove moves[ReplyListCapacity];
    const u8 n = GenerateFullBlackMoveList(node.Root(), moves);
    FilterAndOrderDefenderReplies<0, true, false>(node.Root(), n, moves);
    EXPECT_EQ(node.Root().PlyStack->SearchState.Data.HandedOverMoves, nullptr);
}

// A checking queen promotion with the white king nearly boxed in: without heuristics (the last pass)
// the rule never probes and only lowers the fine score, and the filter keeps exactly the legal
// replies; in a heuristic pass the probe may run, and its answer is never more than doubtful.
TEST(ReplyFilterCaptureRules, CheckingPromotionProbeNeverDecidesWithoutHeuristics)
{
    const char* fens[] = {
        "7k/1R6/8/8/8/6r1/6pK/8 b - - 0 1",
        "7k/1R6/8/8/8/8/6pK/8 b - - 0 1",
        "k7/8/8/8/8/8/1p5R/3K4 b - - 0 1",
        "6k1/5ppp/8/8/8/8/6pK/R7 b - - 0 1",
    };
    for (const char* fen : fens) {
        int exact = 0;
        for (u32 heur : {0u, (u32)SH_SAVEQUEENROOK, (u32)SH_DONTLETPROMOTEDFIGUREMOVE}) {
            TRuleNode node;
            ASSERT_TRUE(node.SetUp(fen, 20, heur)) << fen;
            TChessboard& b = node.Root();
            TMove moves[ReplyListCapacity], legal[ReplyListCapacity];
            const u8 n = GenerateFullBlackMoveList(b, moves);
            std::memcpy(legal, moves, sizeof(TMove) * n);
            const int legalCount = KeepLegalBlackMoves(b, legal, n);
            const int r = FilterAndOrderDefenderReplies<0, true, false>(b, n, moves);
            if (heur == 0) {
                exact = r;
                // Kept: exactly the legal replies; or the exact verdict of a checkmated White.
                if (r >= 0 && !(r == 1 && legalCount != 1)) EXPECT_EQ(r, legalCount) << fen;
                EXPECT_GE(r, -2) << fen;
            } else {
                // The probe's answer is at most doubtful; a refutation only where the exact test gave it.
                EXPECT_TRUE(r >= -1 || r == exact) << fen << " heuristics " << heur << " result " << r;
            }
        }
    }
    // The rule itself, without heuristics: no probe answer, the fine score lowered for the check.
    TRuleNode node;
    ASSERT_TRUE(node.SetUp("7k/1R6/8/8/8/6r1/6pK/8 b - - 0 1", 20, 0));
    ASSERT_TRUE(node.Play("g2g1q"));
    ASSERT_GE(node.Score.Child->WhiteKingChecker, 0);
    EXPECT_EQ(ScoreReplyByCaptureAndPromotionRules(node.N, node.Score, true), 0);
}

} // namespace

namespace {

// Under heuristics the rules only order: whenever the filter keeps replies, it keeps exactly the legal
// ones, on random positions at depths where every rule group runs.
TEST(ReplyFilterRules, UnderHeuristicsTheKeptPrefixIsStillTheLegalReplies)
{
    std::mt19937 random(36);
    const char* materials[] = {"qR", "rrNP", "qnBPp", "qbbRNP", "rnpQBPP", "qQrpP"};
    const u32 heuristics[] = {SH_FINDFORCEDMATE, SH_SAVEQUEENROOK | SH_KEEPKINGONTHEEDGE,
                              SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLOSEANYFIGURES, SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETPROMOTEDQUEENMOVE,
                              SH_SWEEPINGWHITEROOK | SH_DONTLETFIGUREUNBLOCK | SH_SEASNAKE | SH_KEYFIELD};
    int kept = 0;
    for (const char* men : materials)
        for (int plies : {14, 20, 36})
            for (u32 heur : heuristics)
                for (int i = 0; i < 10; ++i) {
                    TRuleNode node;
                    ASSERT_TRUE(SetUpRandomPosition(node.Position, random, men, plies));
                    node.Problem.SetStipulation((i16)(plies / 2 + 1));
                    TChessboard& b = node.Root();
                    b.Problem = &node.Problem;
                    b.Heur = heur;
                    TMove moves[ReplyListCapacity], legal[ReplyListCapacity];
                    const u8 n = GenerateFullBlackMoveList(b, moves);
                    if (n == 0) continue;
                    std::memcpy(legal, moves, sizeof(TMove) * n);
                    const int legalCount = KeepLegalBlackMoves(b, legal, n);
                    const int r = FilterAndOrderDefenderReplies<0, true, false>(b, n, moves);
                    EXPECT_EQ(b.PlyStack->SearchState.Data.HandedOverMoves, nullptr);
                    if (r < 0 || (r == 1 && legalCount != 1)) continue;
                    ASSERT_EQ(r, legalCount) << FieldsText(b) << " plies " << plies << " heuristics " << heur;
                    for (int k = 0; k < r; ++k) ASSERT_NE(moves[k].SortKey, PrunedSortKey);
                    ++kept;
                }
    EXPECT_GT(kept, 250);
}

} // namespace

namespace {

enum class TRuleGroup { QueenAttack, Figure, King, PawnRace, Capture, Late };

// Each rule group on a small position where it acts: the scores it gives one reply.
TEST(ReplyFilterRules, EachGroupActsOnItsPositions)
{
    struct TCase {
        const char* Fen;
        u16 ExtraNodeFlags;
        const char* Reply;
        TRuleGroup Group;
        int Main, Fine;
        const char* Why;
    };
    const TCase cases[] = {
        {"4k3/6n1/8/8/3Q4/8/8/4K3 b - - 0 1", 0, "g7e6", TRuleGroup::QueenAttack, 0, -2,
         "a knight attacks the queen from a square White does not reach; the queen keeps a safe line"},
        {"4k3/6n1/8/8/3Q4/8/8/4K3 b - - 0 1", 0, "g7h5", TRuleGroup::QueenAttack, 0, 0, "no attack on the queen"},
        {"4k3/8/8/8/8/1b6/8/N3K3 b - - 0 1", 0, "b3a4", TRuleGroup::Figure, -2, 0, "the bishop shuts in the cornered knight"},
        {"4k3/8/8/8/8/1b6/8/N3K3 b - - 0 1", 0, "b3d1", TRuleGroup::Figure, 0, 0,
         "shutting the knight in on d1 (-2) where the white king takes the bishop (+2)"},
        {"8/8/8/8/8/3k4/3P4/B5KN b - - 0 1", 0x0400, "d3d2", TRuleGroup::King, -1, 0,
         "the king takes the lone pawn while White keeps two minor figures"},
        {"4k3/8/8/8/8/2p5/8/4K2R b - - 0 1", 0, "c3c2", TRuleGroup::PawnRace, 0, -8,
         "a pawn steps to the second rank with neither square of its path held by White"},
        {"4k3/8/8/8/8/2p5/8/2R1K3 b - - 0 1", 0, "c3c2", TRuleGroup::PawnRace, 0, 4,
         "a white rook below on the file blocks the pawn (light material: +4)"},
        {"8/1P6/8/8/8/7r/k7/4K3 b - - 0 1", 0, "h3h8", TRuleGroup::Late, -8, -2,
         "the rook takes White's safe promotion away: -4 -2 (White has no figure) -1 -1 (no queen), fine -2 (deep)"},
        {"8/1P6/8/8/8/7r/k7/4K3 b - - 0 1", 0, "h3h4", TRuleGroup::Late, 0, 0, "the promotion stays safe"},
        {"4k3/8/8/8/8/8/P7/r2RK3 b - - 0 1", 0, "a1d1", TRuleGroup::Capture, -3, -2,
         "taking White's only rook: its rank, and -2 for White's last heavy figure (a pawn is left)"},
        {"4k3/7p/8/8/8/8/8/r2RK1N1 b - - 0 1", 0, "a1d1", TRuleGroup::Capture, -14, -2,
         "the same with only a knight left to White: -11 more"},
    };
    for (const TCase& c : cases) {
        TRuleNode node;
        std::string error;
        ASSERT_TRUE(node.Position.SetUp(c.Fen, 20, error)) << c.Fen << " " << error;
        node.Problem.SetStipulation(11);
        TChessboard& b = node.Root();
        b.Problem = &node.Problem;
        b.Heur = 0;
        b.NodeFlags |= c.ExtraNodeFlags;
        AnalyseReplyFilterNode(node.N, b);
        StartReplyFilterPass(node.N);
        node.N.PawnsL1.Clear();
        node.N.PawnsL2.Clear();
        node.N.LightWhiteWithPawnTargets = false;
        ASSERT_TRUE(node.Play(c.Reply)) << c.Fen << " " << c.Reply;
        switch (c.Group) {
        case TRuleGroup::QueenAttack: ScoreReplyByQueenAttackRules(node.N, node.Score); break;
        case TRuleGroup::Figure: ScoreFigureReplyByFigureRules(node.N, node.Score); break;
        case TRuleGroup::King: ScoreKingReplyByKingRules(node.N, node.Score); break;
        case TRuleGroup::PawnRace: ScoreReplyByPawnRaceRules(node.N, node.Score); break;
        case TRuleGroup::Capture: ScoreReplyByCaptureAndPromotionRules(node.N, node.Score, true); break;
        case TRuleGroup::Late: ScoreReplyByLatePawnEdgeAndExchangeRules(node.N, node.Score); break;
        }
        EXPECT_EQ(node.Score.Main, c.Main) << c.Why << " (" << c.Fen << " " << c.Reply << ")";
        EXPECT_EQ(node.Score.Fine, c.Fine) << c.Why << " (" << c.Fen << " " << c.Reply << ")";
    }
}

} // namespace

namespace {

// Every legal reply of random reply-filter nodes of the given materials and plies (`count` nodes of each),
// made into the child slot and handed to `visit` with the node, its board and the reply's score set up as the
// chain sets it up.
template <class Visit>
void ForEachMadeRandomReply(std::mt19937& random, std::initializer_list<const char*> materials,
                            std::initializer_list<int> pliesList, int count, Visit visit)
{
    for (const char* men : materials)
        for (int plies : pliesList)
            for (int i = 0; i < count; ++i) {
                TRuleNode node;
                ASSERT_TRUE(SetUpRandomPosition(node.Position, random, men, plies));
                node.Problem.SetStipulation((i16)(plies / 2 + 1));
                TChessboard& b = node.Root();
                b.Problem = &node.Problem;
                b.Heur = 0;
                AnalyseReplyFilterNode(node.N, b);
                StartReplyFilterPass(node.N);
                TMove moves[ReplyListCapacity];
                const u8 n = GenerateFullBlackMoveList(b, moves);
                for (int k = 0; k < n; ++k) {
                    TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
                    child = b;
                    child.Parent = &b;
                    TMove reply = moves[k];
                    if (child.MakeBlackMove(&reply, false) <= 0) continue;
                    TReplyScore score;
                    score.Reply = &reply;
                    score.Child = &child;
                    score.MovingFigure = b.Fields[reply.From];
                    score.CapturedType = FigureType(b.Fields[reply.To]);
                    visit(node, b, child, reply, score);
                    if (::testing::Test::HasFatalFailure()) return;
                }
            }
}

// The chain's gate of the queen rules: on random positions with a white queen, every legal reply it turns away
// leaves the rules nothing to score (run anyway, they change neither accumulator), and it lets through the
// replies that score.
TEST(ReplyFilterRules, QueenRulesGateTurnsAwayOnlyRepliesTheRulesLeaveAlone)
{
    std::mt19937 random(52);
    int turnedAway = 0, scored = 0;
    ForEachMadeRandomReply(random, {"Qrbnp", "QNrrbbp", "QPPnnbp", "QBrqpp", "QRNppbn"}, {6, 20}, 60,
                           [&](TRuleNode& node, const TChessboard& b, const TChessboard&, const TMove& reply, TReplyScore& score) {
                               const bool open = MayQueenAttackRulesScore(score);
                               ScoreReplyByQueenAttackRules(node.N, score);
                               if (!open) {
                                   ++turnedAway;
                                   ASSERT_EQ(score.Main, 0) << FieldsText(b) << " " << (int)reply.From << "-" << (int)reply.To;
                                   ASSERT_EQ(score.Fine, 0) << FieldsText(b) << " " << (int)reply.From << "-" << (int)reply.To;
                               } else if (score.Main != 0 || score.Fine != 0) {
                                   ++scored;
                               }
                           });
    EXPECT_GT(turnedAway, 1000);
    EXPECT_GT(scored, 50);
}

// The chain's gate of the first rules (king zone, running pawn, escape, checks, pin, unblock): on random
// positions, among them many with dominant black material and black line figures, every legal reply it turns
// away leaves the rules nothing to do (run anyway, they change neither accumulator, nor the reply's check
// marks, nor the node's values), and it lets through the replies that score, the pins among them.
TEST(ReplyFilterRules, FirstRulesGateTurnsAwayOnlyRepliesTheRulesLeaveAlone)
{
    std::mt19937 random(77);
    int turnedAway = 0, scored = 0, pins = 0;
    ForEachMadeRandomReply(random, {"Nqrrbp", "Bqrnpp", "Rqbbnp", "NBqrrp", "Pqrbbn", "QRrbnp", "RNPqbp"}, {6, 20, 30}, 40,
                           [&](TRuleNode& node, const TChessboard& b, const TChessboard& child, const TMove& reply, TReplyScore& score) {
                               const bool open = MayKingZoneAndCheckRulesScore(node.N, score);
                               const u8 enPriseFrom = node.N.EnPriseFromSquare, enPrise = node.N.FromSquareEnPrise;
                               const bool probeFailed = node.N.ShortProbeFailed;
                               const bool pin = node.N.BlackMaterialDominant && DoesLastBlackMovePinWhiteFigure(child);
                               ScoreReplyByKingZoneAndCheckRules(node.N, score);
                               const std::string where = FieldsText(b) + " " + std::to_string(reply.From) + "-" + std::to_string(reply.To);
                               if (!open) {
                                   ++turnedAway;
                                   ASSERT_FALSE(pin) << where;
                                   ASSERT_EQ(score.Main, 0) << where;
                                   ASSERT_EQ(score.Fine, 0) << where;
                                   ASSERT_FALSE(score.DiscoveredCheck) << where;
                                   ASSERT_EQ(score.SquareBehindKing, NoSquare) << where;
                                   ASSERT_EQ(node.N.EnPriseFromSquare, enPriseFrom) << where;
                                   ASSERT_EQ(node.N.FromSquareEnPrise, enPrise) << where;
                                   ASSERT_EQ(node.N.ShortProbeFailed, probeFailed) << where;
                               } else if (score.Main != 0 || score.Fine != 0) {
                                   ++scored;
                                   pins += pin;
                               }
                           });
    EXPECT_GT(turnedAway, 3000);
    EXPECT_GT(scored, 300);
    EXPECT_GT(pins, 20);
}

// The pin squares of the node against the geometry of the two squares: for every square of the white king and
// every destination, a destination is in the set exactly where it stands on a line with the king, not beside it.
TEST(ReplyFilterRules, PinLineSquaresAreTheSquaresOnALineWithTheWhiteKingAwayFromIt)
{
    TChessboard b;
    b.InitEmpty(false);
    int inSet = 0;
    for (int wk = 0; wk < 64; ++wk) {
        b.WhiteKingFile = (i8)SquareFile(wk);
        b.WhiteKingRank = (i8)SquareRank(wk);
        const u64 set = WhiteKingPinLineSquares(b);
        for (int to = 0; to < 64; ++to) {
            const bool onLine = SquareFile(to) == SquareFile(wk) || SquareRank(to) == SquareRank(wk) ||
                                AbsInt(SquareFile(to) - SquareFile(wk)) == AbsInt(SquareRank(to) - SquareRank(wk));
            const bool expected = to != wk && onLine && KingDistance(to, wk) > 1;
            ASSERT_EQ((set >> to & 1) != 0, expected) << "king " << wk << " destination " << to;
            ASSERT_EQ(expected, RayTables.Direction[to][wk] != 255 && KingDistance(to, wk) > 1) << "king " << wk << " destination " << to;
            inSet += expected;
        }
    }
    EXPECT_GT(inSet, 1000);
}

} // namespace

namespace {

// The special-heuristic rules on positions where each acts; without heuristics none changes a score.
TEST(ReplyFilterHeuristicRules, EachHeuristicActsOnItsPositions)
{
    struct TCase {
        const char* Fen;
        u32 Heur;
        const char* Reply;
        int Main, Fine;
        const char* Why;
    };
    const TCase cases[] = {
        {"4k3/2p5/8/8/8/8/8/R3K3 b - - 0 1", SH_SWEEPINGWHITEROOK, "c7c5", 7, 0, "a quiet double step of a pawn"},
        {"4k3/2p5/8/8/8/8/8/R3K3 b - - 0 1", SH_SWEEPINGWHITEROOK, "c7c6", 5, 0, "a quiet single step"},
        {"4k3/2p5/8/8/8/8/8/R3K3 b - - 0 1", 0, "c7c5", 0, 0, "no heuristic, no term"},
        {"4k3/8/8/8/8/8/P7/r2BK3 b - - 0 1", SH_SEASNAKE, "a1d1", -32, 0, "a checking capture of a bishop: -12 and -20"},
        {"r3k3/8/8/8/8/8/8/4K2R b - - 0 1", SH_SWEEPINGWHITEROOK, "a8a5", 0, 0, "a rook move off the king lines"},
        {"r3k3/8/8/8/8/8/8/4K2R b - - 0 1", SH_SWEEPINGWHITEROOK, "a8c8", 3, 0, "a rook move onto the king's rank with nothing between"},
    };
    for (const TCase& c : cases) {
        TRuleNode node;
        ASSERT_TRUE(node.SetUp(c.Fen, 20, c.Heur)) << c.Fen;
        ASSERT_TRUE(node.Play(c.Reply)) << c.Fen << " " << c.Reply;
        ScoreReplyBySpecialHeuristicRules(node.N, node.Score);
        EXPECT_EQ(node.Score.Main, c.Main) << c.Why;
        EXPECT_EQ(node.Score.Fine, c.Fine) << c.Why;
        EXPECT_EQ(node.Score.DlfuAdjust, 0) << c.Why;
    }
}

// SH_SEASNAKE: the pendulum's swing between its two fields unless the white king already waits on the
// approach field, and a step straight down beside the white king that takes a square of its island.
TEST(ReplyFilterHeuristicRules, SeaSnakeSwingAndIslandStep)
{
    struct TSwing {
        const char* Fen;
        const char* Reply;
        int Main;
    };
    const TSwing swings[] = {
        {"k7/8/8/8/8/2b5/8/7K b - - 0 1", "c3b2", -10},  // the swing
        {"k7/8/8/8/8/2b5/8/7K b - - 0 1", "c3d4", 0},    // off the two fields
        {"k7/8/8/8/8/2b5/6K1/8 b - - 0 1", "c3b2", 0},   // the king waits on the approach field
    };
    for (const TSwing& c : swings) {
        TRuleNode node;
        ASSERT_TRUE(node.SetUp(c.Fen, 21, SH_SEASNAKE)) << c.Fen;
        TSeaSnakeRecord& record = node.Root().PlyStack->SearchState.Data.SeaSnakeRecord;
        record = EmptySeaSnakeRecord();
        record.PendulumField2 = Sq("c3");
        record.PendulumField1 = Sq("b2");
        record.SeaSnakeApproachField = Sq("g2");
        record.PendulumFigure = BBISHOP;
        ASSERT_TRUE(node.Play(c.Reply)) << c.Reply;
        ScoreReplyBySpecialHeuristicRules(node.N, node.Score);
        EXPECT_EQ(node.Score.Main, c.Main) << c.Fen << " " << c.Reply;
    }
    // The pawn d4 beside the king on e4 steps to d3: -20 when the island is closed there, nothing when
    // the king could stand on d3, nothing without an island.
    for (int d3 : {0, 1, -1}) {
        TRuleNode node;
        ASSERT_TRUE(node.SetUp("k7/8/8/8/3pK3/8/8/8 b - - 0 1", 21, SH_SEASNAKE));
        if (d3 >= 0) {
            u8 map[64];
            for (u8& m : map) m = 1;
            map[Sq("d3")] = (u8)d3;
            const TKingExitMap exits;
            GetWhiteKingIslandRecord(node.Root(), map, NoSquare, NoSquare, Sq("a1"), exits);
        }
        ASSERT_TRUE(node.Play("d4d3"));
        ScoreReplyBySpecialHeuristicRules(node.N, node.Score);
        EXPECT_EQ(node.Score.Main, d3 == 0 ? -20 : 0) << "d3 class " << d3;
    }
}

// The blocked-figure tests of SH_DONTLETFIGUREUNBLOCK.
TEST(DontLetFigureUnblockTests, CandidateAndObstruction)
{
    TRuleNode node;
    ASSERT_TRUE(node.SetUp("4k3/8/8/8/8/8/1p6/b3K3 b - - 0 1", 20, SH_DONTLETFIGUREUNBLOCK));
    TChessboard& b = node.Root();
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    s.UnblockCount = 0;
    const u8 blocked[1] = {Sq("a1")};
    // The pawn on b2 leaves: the bishop on a1 sees c3 beyond, empty.
    EXPECT_EQ(TestDontLetFigureUnblockCandidate(b, Sq("b2"), Sq("b3"), blocked, 1), 2);
    // The filter's form takes the blocked figures that the analysis of the search root kept.
    s.FixedBlackFigureCount = 0;
    EXPECT_EQ(TestDontLetFigureUnblockCandidate(b, Sq("b2"), Sq("b3")), 0);
    s.FixedBlackFigureFields[0] = Sq("a1");
    s.FixedBlackFigureCount = 1;
    EXPECT_EQ(TestDontLetFigureUnblockCandidate(b, Sq("b2"), Sq("b3")), 2);
    s.FixedBlackFigureCount = 0;
    // With c3 held by a black figure the gain is smaller.
    b.Fields[Sq("c3")] = BKNIGHT;
    EXPECT_EQ(TestDontLetFigureUnblockCandidate(b, Sq("b2"), Sq("b3"), blocked, 1), 1);
    b.Fields[Sq("c3")] = EMPTY;
    // As many figures watched as blocked: nothing to free.
    s.UnblockCount = 1;
    s.UnblockCurrentFields[0] = Sq("h8");
    EXPECT_EQ(TestDontLetFigureUnblockCandidate(b, Sq("b2"), Sq("b3"), blocked, 1), 0);
    s.UnblockCount = 0;
    // A knight in the list and a square a jump away vacated.
    b.Fields[Sq("a1")] = BKNIGHT;
    b.Fields[Sq("c2")] = BPAWN;  // the knight keeps one free jump
    EXPECT_EQ(TestDontLetFigureUnblockCandidate(b, Sq("b3"), Sq("b4"), blocked, 1), 2);
    b.Fields[Sq("c2")] = EMPTY;
    b.Fields[Sq("a1")] = BBISHOP;

    // A black reply that puts a figure right in front of a watched black pawn.
    TRuleNode pawnNode;
    ASSERT_TRUE(pawnNode.SetUp("4k3/8/8/3p4/8/5n2/8/K7 b - - 0 1", 20, SH_DONTLETFIGUREUNBLOCK));
    TChessboard& pb = pawnNode.Root();
    TSearchStateData& ps = pb.PlyStack->SearchState.Data;
    ps.UnblockCount = 1;
    ps.UnblockCurrentFields[0] = Sq("d5");
    pb.DontLetFigureUnblock[0] = Sq("d5");
    ASSERT_TRUE(pawnNode.Play("f3d4"));
    EXPECT_EQ(TestDontLetFigureUnblockObstruction(*pawnNode.Score.Child, Sq("f3"), Sq("d4")), 1);
    ASSERT_TRUE(pawnNode.Play("f3e5"));
    EXPECT_EQ(TestDontLetFigureUnblockObstruction(*pawnNode.Score.Child, Sq("f3"), Sq("e5")), 0);
    EXPECT_TRUE(IsDontLetFigureUnblockField(pb, Sq("d5")));
    // The index of a watched square among the used entries only.
    pb.DontLetFigureUnblock[2] = Sq("e8");
    EXPECT_EQ(FindDontLetFigureUnblockIndex(pb, Sq("d5")), 0);
    EXPECT_EQ(FindDontLetFigureUnblockIndex(pb, Sq("e8")), 255) << "beyond the watched count";
    ps.UnblockCount = 3;
    EXPECT_EQ(FindDontLetFigureUnblockIndex(pb, Sq("e8")), 2);
    ps.UnblockCount = 0;
    EXPECT_EQ(FindDontLetFigureUnblockIndex(pb, Sq("d5")), 255) << "no used entry";
    ps.UnblockCount = 1;
    pb.Heur = 0;
    EXPECT_FALSE(IsDontLetFigureUnblockField(pb, Sq("d5")));
    EXPECT_EQ(FindDontLetFigureUnblockIndex(pb, Sq("d5")), 255);
}

} // namespace

namespace {

// The secure white promotion: the new figure cannot simply be taken, the pawn may make the move.
TEST(SecureWhitePawnPromotion, Cases)
{
    struct TCase {
        const char* Fen;  // White to move unless it says otherwise
        const char* Pawn;
        bool Secure;
        const char* Why;
    };
    const TCase cases[] = {
        {"8/P7/8/8/8/8/8/4K2k w - - 0 1", "a7", true, "a free push"},
        {"8/N1Pk4/8/8/8/8/8/4K3 w - - 0 1", "c7", true, "the push square next to the black king, covered by the knight"},
        {"8/2Pk4/8/8/8/8/8/4K3 w - - 0 1", "c7", false, "the black king takes the new figure"},
        {"1r1r4/2P1P3/8/8/8/8/8/k3K3 w - - 0 1", "c7", true, "the capture on d8, guarded once, backed by the pawn on e7"},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", true, "the capture of the rook on b8"},
        {"1b6/2P5/8/8/5K2/8/8/k7 w - - 0 1", "c7", true, "pinned by the bishop: the capture on b8 stays on the line"},
        {"1b1n4/2P5/8/8/5K2/8/8/k7 w - - 0 1", "c7", true, "pinned: the capture of the bishop is the only way"},
        {"1bq5/2P5/8/8/5K2/8/8/k7 w - - 0 1", "c7", false, "pinned, and the bishop on b8 is guarded by the queen"},
        {"8/8/8/8/8/8/P7/4K2k w - - 0 1", "a2", false, "not on the seventh rank"},
    };
    for (const TCase& c : cases) {
        TRuleNode node;
        std::string error;
        ASSERT_TRUE(node.Position.SetUp(c.Fen, 21, error)) << c.Fen << " " << error;
        TChessboard& b = node.Root();
        const TChessboard before = b;
        EXPECT_EQ(IsWhitePawnPromotionSecure(b, Sq(c.Pawn)), c.Secure) << c.Why << " (" << c.Fen << ")";
        EXPECT_EQ(std::memcmp(before.Fields, b.Fields, sizeof b.Fields), 0) << "the board is unchanged";
    }
    TRuleNode none;
    ASSERT_TRUE(none.SetUp("4k3/8/8/8/8/8/P7/4K3 b - - 0 1", 20));
    EXPECT_FALSE(HasSecureWhitePawnPromotion(none.Root()));
}

// The checking form of the secure promotion: the new figure must see the black king along an open line.
// A capture Black could take back is saved by a second pawn only in the plain form out of check: neither
// the checking form nor the capture of a checking figure has that rescue.
TEST(SecureWhitePawnPromotion, TheCheckingFormSeesTheKingAndOnlyThePlainCaptureHasASecondPawn)
{
    struct TCase {
        const char* Fen;
        bool Plain, Checking;
        const char* Why;
    };
    const TCase cases[] = {
        {"2b5/1P1Pn3/8/2k5/8/8/8/7K w - - 0 1", true, false,
         "the knight takes back on c8 and the checking form has no second-pawn rescue (the plain form promotes on b8)"},
        {"1nbn4/1P1Pn3/8/2k5/8/8/8/7K w - - 0 1", true, false,
         "both pushes blocked: the capture on c8 holds only by the second pawn, which the checking form does not count"},
        {"2r4k/1P1Pn3/8/8/8/8/8/2K5 w - - 0 1", false, false,
         "in check, b7xc8 takes the checker and sees the king along the eighth rank, but the knight takes back and no second pawn backs the capture of a checker"},
        {"2r4k/1P2n3/8/8/8/8/8/2K5 w - - 0 1", false, false, "in check, the knight takes back on c8 and no second pawn backs the capture"},
        {"2b5/1P1P4/8/2k5/8/8/8/7K w - - 0 1", true, true, "b7xc8 checks along the c-file and nothing takes back"},
        {"2b5/1P1P4/2p5/2k5/8/8/8/7K w - - 0 1", true, false, "the pawn on c6 closes the c-file"},
    };
    for (const TCase& c : cases) {
        TRuleNode node;
        std::string error;
        ASSERT_TRUE(node.Position.SetUp(c.Fen, 21, error)) << c.Fen << " " << error;
        TChessboard& b = node.Root();
        EXPECT_EQ(HasSecureWhitePawnPromotion(b), c.Plain) << c.Why;
        EXPECT_EQ(HasSecureCheckingWhitePawnPromotion(b), c.Checking) << c.Why;
    }
    TRuleNode line;
    ASSERT_TRUE(line.SetUp("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", 21));
    EXPECT_FALSE(IsLineToFieldOpen(line.Root(), Sq("e1"), Sq("e8"))) << "the pawn stands between";
    EXPECT_TRUE(IsLineToFieldOpen(line.Root(), Sq("e1"), Sq("e3"))) << "what stands on the two squares does not count";
    EXPECT_TRUE(IsLineToFieldOpen(line.Root(), Sq("a1"), Sq("h8")));
    EXPECT_TRUE(IsLineToFieldOpen(line.Root(), Sq("d4"), Sq("e5"))) << "neighbours";
    EXPECT_FALSE(IsLineToFieldOpen(line.Root(), Sq("a1"), Sq("b3"))) << "no common line";
}

// The black promotion threat of a node: a second-rank pawn that promotes where White cannot take,
// pins respected; nothing near the leaves.
TEST(BlackPromotionThreat, Cases)
{
    struct TCase {
        const char* Fen;
        bool LowDepth;
        const char* Pawn;  // "-" none
        const char* Why;
    };
    const TCase cases[] = {
        {"8/8/8/8/1k6/8/1p6/7K b - - 0 1", false, "b2", "a free push"},
        {"8/8/8/8/1k6/8/1p6/7K b - - 0 1", true, "-", "near the leaves nothing is tested"},
        {"8/8/8/4k3/8/8/1p6/B6K b - - 0 1", false, "b2", "pinned on the diagonal: the capture of the bishop stays on it"},
        {"8/8/8/4k3/8/8/1p6/B1R4K b - - 0 1", false, "-", "the push is pinned and the rook guards a1"},
    };
    for (const TCase& c : cases) {
        TRuleNode node;
        ASSERT_TRUE(node.SetUp(c.Fen, 20)) << c.Fen;
        const u8 expected = std::string(c.Pawn) == "-" ? NoSquare : Sq(c.Pawn);
        EXPECT_EQ(FindBlackPromotionThreat(node.Root(), c.LowDepth), expected) << c.Why;
    }
}

// Checking replies that refute: a mate of White is a hit as soon as the node is deep enough for the
// rules, never near the leaves; the hit is confirmed by White having no legal move.
TEST(UnstoppableBlackChecks, MateOfWhiteIsAHitAwayFromTheLeaves)
{
    struct TCase {
        const char* Fen;
        const char* Reply;
        bool Near14;
        u8 Hits;
    };
    const TCase cases[] = {
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", false, UnstoppableCheckMatesWhite},
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", true, 0},
        {"r5k1/8/8/8/8/8/5PP1/6K1 b - - 0 1", "a8a1", false, 0},
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a2", false, 0},
    };
    for (const TCase& c : cases) {
        TRuleNode node;
        ASSERT_TRUE(node.SetUp(c.Fen, 14)) << c.Fen;
        ASSERT_TRUE(node.Play(c.Reply)) << c.Fen;
        const u8 hits = FindUnstoppableBlackCheck(node.Root(), *node.Score.Child, c.Near14, false);
        EXPECT_EQ(hits & UnstoppableCheckMatesWhite, c.Hits) << c.Fen << " " << c.Reply;
        if (hits & UnstoppableCheckMatesWhite) EXPECT_TRUE(ListLegalMoves(*node.Score.Child).empty());
    }
}

} // namespace

namespace {

// A pinned white figure beside the white king, attacked twice after the reply and undefended, is lost.
TEST(PinnedWhiteFigures, FrozenFigureBesideTheKing)
{
    struct TCase {
        const char* Fen;
        const char* Reply;
        int Value, Variant;
        const char* Why;
    };
    const TCase cases[] = {
        {"k6r/8/8/8/8/4b3/P4N2/6K1 b - - 0 1", "h8f8", 3, 3, "the knight pinned by the bishop, now attacked by the rook too"},
        {"k6r/8/8/8/8/4b3/P4N1R/6K1 b - - 0 1", "h8f8", 0, 0, "the white rook defends the knight"},
        {"k6r/8/8/8/8/4b3/P4N2/6K1 b - - 0 1", "h8h7", 0, 0, "the reply does not attack the knight"},
    };
    for (const TCase& c : cases) {
        TRuleNode node;
        ASSERT_TRUE(node.SetUp(c.Fen, 20)) << c.Fen;
        ASSERT_TRUE(node.Play(c.Reply)) << c.Fen;
        EXPECT_EQ(RateWhiteFiguresNextToWhiteKing(*node.Score.Child), c.Value) << c.Why;
        EXPECT_EQ(RateWhiteFiguresNextToWhiteKingVariant(*node.Score.Child), c.Variant) << c.Why;
    }
    // A defender brought in one move; a pinned one that would leave its line is none.
    struct TDefence {
        const char* Fen;
        const char* Target;
        bool Can;
        const char* Why;
    };
    const TDefence defences[] = {
        {"7k/8/8/8/8/8/5N2/R5K1 w - - 0 1", "f2", true, "the rook steps to f1"},
        {"k7/8/8/8/8/8/5N2/6K1 w - - 0 1", "f2", false, "no other white figure"},
        {"k7/8/8/8/2b5/8/4RN2/5K2 w - - 0 1", "f2", false, "the only other white figure is frozen by a pin"},
        {"k7/8/8/8/8/8/5N2/B5K1 w - - 0 1", "f2", true, "the bishop goes to d4, behind the empty e3"},
        {"k7/8/8/8/8/8/5N2/3N2K1 w - - 0 1", "f2", false, "the knight on d1 guards f2 already, but none of its jumps keeps a guard"},
        {"k7/8/8/7B/8/8/5N2/6K1 w - - 0 1", "f2", false,
         "the light bishop reaches f3, f7 and e2 on the knight's file and rank, but no square on its diagonals"},
        {"k7/8/8/8/8/8/5N2/3Q2K1 w - - 0 1", "f2", true, "the queen reaches e2 on the knight's rank"},
    };
    for (const TDefence& d : defences) {
        TRuleNode node;
        std::string error;
        ASSERT_TRUE(node.Position.SetUp(d.Fen, 21, error)) << d.Fen << " " << error;
        const int t = Sq(d.Target);
        EXPECT_EQ(CanWhiteBringDefenderToField(node.Root(), SquareFile(t), SquareRank(t)), d.Can) << d.Why;
    }
}

} // namespace

namespace {

// The node values of the last white pawn under the position flag 0x800: the pawn on the highest square, or
// file 7 and rank -1 when White has none, with the black king's rating against it; and the key-figure pin,
// none (255) while the node's heuristics lack SH_KEYWHITEFIGURE.
TEST(ReplyFilterNodeValues, LastWhitePawnAndKeyFigurePin)
{
    struct TCase {
        const char* Fen;
        int File, Rank;
        const char* Why;
    };
    const TCase cases[] = {
        {"8/8/8/8/8/6k1/8/K7 b - - 0 1", 7, -1, "no white pawn: file 7, rank -1"},
        {"8/8/8/8/2P5/6k1/P7/K7 b - - 0 1", 2, 3, "the c4 pawn stands on the highest square"},
    };
    for (const TCase& c : cases) {
        TRuleNode node;
        std::string error;
        ASSERT_TRUE(node.Position.SetUp(c.Fen, 20, error)) << c.Fen << " " << error;
        node.Problem.SetStipulation(11);
        TChessboard& b = node.Root();
        b.Problem = &node.Problem;
        b.Heur = 0;
        b.PositionFlags |= 0x0800;
        TSearchStateData& s = b.PlyStack->SearchState.Data;
        s.KeyWhiteFigureField = (u8)Sq("d1");
        s.KeyLineField = (u8)Sq("d4");
        AnalyseReplyFilterNode(node.N, b);
        StartReplyFilterPass(node.N);
        EXPECT_EQ(node.N.LastWhitePawnFile, c.File) << c.Why;
        EXPECT_EQ(node.N.LastWhitePawnRank, c.Rank) << c.Why;
        EXPECT_EQ(node.N.LastWhitePawnKingRating, RateBlackKingDistanceToField(b, c.File, c.Rank)) << c.Why;
        EXPECT_EQ(s.KeyLineField, 255) << "without SH_KEYWHITEFIGURE the key figure has no pin: " << c.Why;
    }
}

// A call with no reply runs the frame like any other: its node analysis publishes the key figure's pin
// (none without SH_KEYWHITEFIGURE), and no reply is kept.
TEST(ReplyFilterNodeValues, ACallWithoutRepliesStillPublishesTheKeyFigurePin)
{
    TRuleNode node;
    std::string error;
    ASSERT_TRUE(node.Position.SetUp("8/8/8/8/2P5/6k1/P7/K7 b - - 0 1", 20, error)) << error;
    node.Problem.SetStipulation(11);
    TChessboard& b = node.Root();
    b.Problem = &node.Problem;
    b.Heur = 0;
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    s.KeyWhiteFigureField = (u8)Sq("d1");
    s.KeyLineField = (u8)Sq("d4");
    TMove none[1] = {};
    EXPECT_EQ((FilterAndOrderDefenderReplies<0, true, false>(b, 0, none)), 0);
    EXPECT_EQ(s.KeyLineField, 255);
    EXPECT_EQ(s.ReplyFilterRunning, 0) << "the in-filter flag is back";
}

// The running pawn of the third rank: beside a white king on the first rank on either neighbouring
// file, of an inner file as of a rook file; a capture of White's last figure that leaves White unable to
// mate is no made step and does not run.
TEST(ReplyFilterNodeValues, ThirdRankRunningPawn)
{
    struct TCase {
        const char* Fen;
        const char* Square;
        const char* Why;
    };
    const TCase cases[] = {
        {"3rk3/Q7/8/8/8/3p4/8/2K5 b - - 0 1", "d3", "inner file, the white king on c1: the rook covers d2 and d1"},
        {"3rk3/Q7/8/8/8/3p4/8/4K3 b - - 0 1", "d3", "inner file, the white king on e1"},
        {"K7/2k5/2n5/8/8/3p4/4N3/3b4 b - - 0 1", nullptr,
         "dxe2 leaves White a bare king unable to mate: only a made step counts, and Black's own bishop holds d1"},
        {"3rk3/Q7/8/8/8/3p4/8/6K1 b - - 0 1", nullptr, "the white king two files away: after d2 the queen checks"},
    };
    for (const TCase& c : cases) {
        TRuleNode node;
        ASSERT_TRUE(node.SetUp(c.Fen, 20)) << c.Fen;
        const u8 expected = c.Square ? (u8)Sq(c.Square) : NoSquare;
        EXPECT_EQ(FindRunningBlackPawn(node.Root()), expected) << c.Why;
        EXPECT_EQ(node.N.RunningBlackPawnSquare, expected) << c.Why;
    }
}

// White's one-ply looks through the hand-over list.
TEST(WhiteMoveLookAheads, SubsetSearchAndRating)
{
    TRuleNode node;
    std::string error;
    // White to move: of the queen's moves only the check from a4 is safe (the king takes on d8, the
    // capture on d6 gives no check).
    ASSERT_TRUE(node.Position.SetUp("4k3/8/3n4/8/8/8/8/3QK1N1 w - - 0 1", 21, error)) << error;
    TChessboard& b = node.Root();
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    TMove moves[3] = {TMove{Sq("d1"), Sq("d8"), 0, 0}, TMove{Sq("d1"), Sq("a4"), 0, 0}, TMove{Sq("d1"), Sq("d6"), 0, 0}};
    s.HandedOverCount = 3;
    s.HandedOverMoves = moves;
    TMove out[3];
    const u8 k = SearchThreadMoveSubset(b, 255, out);
    ASSERT_EQ(k, 1);
    EXPECT_EQ(out[0].To, Sq("a4"));
    // The only capture takes the knight: rank 2, as White has a queen.
    EXPECT_EQ(RateThreadMoveSubset(b, 255, false), 2);
    s.HandedOverCount = 0;
    s.HandedOverMoves = nullptr;

    // With Black to move the same checks are looked at after a Black pass; a black king in check has none.
    struct TPassCase {
        const char* Fen;
        u8 Count;
        const char* Why;
    };
    const TPassCase passes[] = {
        {"4k3/8/3n4/8/8/8/8/3QK1N1 b - - 0 1", 1, "Black passes, then only the check from a4 is safe"},
        {"4k3/8/3n4/8/B7/8/8/3QK1N1 b - - 0 1", 0, "the bishop checks the black king: no pass"},
    };
    for (const TPassCase& c : passes) {
        TRuleNode black;
        ASSERT_TRUE(black.Position.SetUp(c.Fen, 21, error)) << c.Fen << " " << error;
        TChessboard& bb = black.Root();
        TSearchStateData& bs = bb.PlyStack->SearchState.Data;
        TMove subset[3] = {TMove{Sq("d1"), Sq("d8"), 0, 0}, TMove{Sq("d1"), Sq("a4"), 0, 0}, TMove{Sq("d1"), Sq("d6"), 0, 0}};
        bs.HandedOverCount = 3;
        bs.HandedOverMoves = subset;
        TMove found[3];
        const u8 count = SearchThreadMoveSubset(bb, 255, found);
        EXPECT_EQ(count, c.Count) << c.Why;
        if (count == 1) EXPECT_EQ(found[0].To, Sq("a4")) << c.Why;
        bs.HandedOverCount = 0;
        bs.HandedOverMoves = nullptr;
    }

    TRuleNode light;
    ASSERT_TRUE(light.Position.SetUp("4k3/8/3n4/8/8/8/8/2B1K3 w - - 0 1", 21, error)) << error;
    TChessboard& lb = light.Root();
    TSearchStateData& ls = lb.PlyStack->SearchState.Data;
    TMove take[1] = {TMove{Sq("c1"), Sq("d2"), 0, 0}};
    ls.HandedOverCount = 1;
    ls.HandedOverMoves = take;
    EXPECT_EQ(RateThreadMoveSubset(lb, 255, false), 0);  // no capture
    lb.Fields[Sq("d2")] = BKNIGHT;
    lb.BlackKnights = 2;
    EXPECT_EQ(RateThreadMoveSubset(lb, 255, false), 3);
    EXPECT_EQ(RateThreadMoveSubset(lb, 255, true), 2);
    ls.HandedOverCount = 0;
    ls.HandedOverMoves = nullptr;

    TRuleNode queens;
    ASSERT_TRUE(queens.Position.SetUp("4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", 21, error)) << error;
    EXPECT_FALSE(HasSafeWhiteMoveToField(queens.Root(), 0, 6));
}

} // namespace
