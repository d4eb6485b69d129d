// The reply filter's rules for the black king's own approach and promotions, the king's replies (its
// edges, free squares, neighbourhood and White's checks afterwards), the listed black pawns and the
// black pawn replies, pinned on hand positions for the instances that run them. Each table names the
// instance(s) of a row; the decisions behind the rows are in ReplyFilterDecisionsB.md beside this file.
#include <cstring>
#include <string>
#include <vector>

#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/ReplyFilterNode.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/replyfilters/ReplyFilterRules.h"
#include "tests/search/replyfilters/ReplyFilterTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// An instance of the filter as the rules see it: the node values the filter's frame sets.
struct TInstanceB {
    const char* Name;
    u8 Mode;
    bool Verify;
    bool Log;
};
const TInstanceB kAnalysis{"<1,true,false>", 1, true, false};
const TInstanceB kAnalysisLog{"<1,true,true>", 1, true, true};
const TInstanceB kForcedMateLog{"<0,false,true>", 0, false, true};
const TInstanceB kReducedLog{"<2,true,true>", 2, true, true};
// Rows name the instances by these bits.
enum : unsigned { IA = 1, IAL = 2, IFL = 4, IRL = 8, IFull = IA | IAL | IFL, IAll = IFull | IRL };
const TInstanceB* InstanceOf(unsigned bit)
{
    switch (bit) {
    case IA: return &kAnalysis;
    case IAL: return &kAnalysisLog;
    case IFL: return &kForcedMateLog;
    default: return &kReducedLog;
    }
}
template <class F>
void ForEachInstance(unsigned mask, F f)
{
    for (unsigned bit : {(unsigned)IA, (unsigned)IAL, (unsigned)IFL, (unsigned)IRL})
        if (mask & bit) f(*InstanceOf(bit));
}

struct TNodeB {
    TProblemContext Problem;
    TBenchPosition Position;
    TReplyFilterNode N;
    TMove Reply{};
    TReplyScore Score;

    // Black to move. `flags` are node flags set on the board before its analysis.
    bool SetUp(const std::string& fen, int plies, u32 heur, const TInstanceB& in, u16 flags = 0)
    {
        std::string error;
        if (!Position.SetUp(fen, plies, error)) return false;
        Problem.SetStipulation((i16)(plies / 2 + 1));
        Problem.SafeMode = 0;
        TChessboard& b = Root();
        b.Problem = &Problem;
        b.Heur = heur;
        b.NodeFlags |= flags;
        N.Mode = in.Mode;
        N.Reduced = in.Mode == 2;
        N.VerifyHeuristics = in.Verify;
        N.LogMoves = in.Log;
        N.EntryHeur = heur;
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

std::string Where(const char* what, const TInstanceB& in) { return std::string(what) + " in " + in.Name; }

// ---------------------------------------------------------------------------------------------------
// A figure stepping next to its own king, and promotions: the attacked test, the figure ranks and the
// probe of a checking promotion.

TEST(ReplyFilterSecondGroupB, OwnKingApproachAndPromotionScores)
{
    struct TRow {
        const char* Fen;
        int Plies;
        u32 Heur;
        const char* Reply;
        unsigned Instances;
        int Main, Fine;
        const char* Why;
    };
    const TRow rows[] = {
        {"7k/8/8/8/8/8/7r/R1K5 b - - 0 1", 20, 0, "h2h7", IAll, 0, 1, "a rook steps next to its king from afar"},
        {"7k/6r1/8/8/8/8/8/R1K5 b - - 0 1", 20, 0, "g7g8", IAll, 0, 0, "from one field beside the king to another"},
        {"7k/6r1/8/8/8/8/8/R1K5 b - - 0 1", 20, 0, "h8h7", IAll, 0, 0, "the king itself never approaches"},
        // The new queen on g1 hangs to the rook: fine -2 -1, nothing more in the full instances; the
        // reduced one skips the attacked test: queen -4, -2 more for White's single figure, -2 fine
        // for 19 plies and more.
        {"7k/8/8/8/8/2K5/6p1/R7 b - - 0 1", 20, 0, "g2g1q", IFull, 0, -3, "hanging queen"},
        {"7k/8/8/8/8/2K5/6p1/R7 b - - 0 1", 20, 0, "g2g1q", IRL, -6, -4, "hanging queen, no attacked test"},
        {"7k/8/8/8/8/2K5/6p1/R7 b - - 0 1", 10, 0, "g2g1q", IAll, -6, -2, "near the leaves no instance tests the attack"},
        // A knight promotion without queens or rooks: a minor counts 3, except beside a running pawn
        // (the a-pawn runs, and so does the g-pawn itself), which the reduced instance never sees.
        {"7k/7B/8/8/8/2K5/p5p1/8 b - - 0 1", 20, 0, "g2g1n", IFull, -2, -2, "knight beside a running pawn"},
        {"7k/7B/8/8/8/2K5/p5p1/8 b - - 0 1", 20, 0, "g2g1n", IRL, -3, -2, "the reduced instance sees no runner"},
        // The white knight covers g1, the black king defends it: no runner, the knight ranks 3.
        {"8/8/8/8/8/2K5/4N1pk/8 b - - 0 1", 20, 0, "g2g1n", IAll, -3, -2, "knight, no runner"},
        // Under SH_DONTLETPROMOTEDFIGUREMOVE the new figure costs 2 more unless White attacks it; the
        // reduced instance never tests the attack.
        {"8/8/8/8/8/2K5/4N1pk/8 b - - 0 1", 20, SH_DONTLETPROMOTEDFIGUREMOVE, "g2g1n", IFull, -3, -2, "attacked new knight"},
        {"8/8/8/8/8/2K5/4N1pk/8 b - - 0 1", 20, SH_DONTLETPROMOTEDFIGUREMOVE, "g2g1n", IRL, -3, -4, "untested new knight"},
        // A checking queen promotion, defended by the rook, with the white king boxed in: queen -6,
        // SH_SAVEQUEENROOK -7; fine -2 (promotion), -2 (19 plies), -2 (the check).
        {"7k/8/8/8/8/6r1/6pK/R7 b - - 0 1", 20, 0, "g2g1q", IAll, -6, -6, "checking promotion"},
        {"7k/8/8/8/8/6r1/6pK/R7 b - - 0 1", 20, SH_SAVEQUEENROOK, "g2g1q", IAll, -13, -6, "checking promotion, save queen"},
        // With 12 plies (fewer than 13) the check changes nothing.
        {"7k/8/8/8/8/6r1/6pK/R7 b - - 0 1", 12, SH_SAVEQUEENROOK, "g2g1q", IAll, -13, -2, "checking promotion near the leaves"},
    };
    for (const TRow& row : rows)
        ForEachInstance(row.Instances, [&](const TInstanceB& in) {
            TNodeB node;
            ASSERT_TRUE(node.SetUp(row.Fen, row.Plies, row.Heur, in)) << row.Fen;
            ASSERT_TRUE(node.Play(row.Reply)) << row.Fen;
            const int r = ScoreReplyByCaptureAndPromotionRules(node.N, node.Score, in.Verify && row.Plies >= 13 && row.Heur == 0);
            EXPECT_EQ(r, 0) << Where(row.Why, in);
            EXPECT_EQ(node.Score.Main, row.Main) << Where(row.Why, in);
            EXPECT_EQ(node.Score.Fine, row.Fine) << Where(row.Why, in);
        });
}

// The probe of a checking promotion in a heuristic pass: no short mate for White after it ends the
// filter with the probe's own verdict (-1 when the probe found no mate with doubt, -2 without; in the
// analysis' filter a report), a mate does not; the reply's scores are complete either way, so the
// analysis' filter goes on with the check's fine -2 already counted. The instance without the
// heuristics test never probes; nor does any instance without heuristics, and inside a deepening the
// probe answers nothing.
TEST(ReplyFilterSecondGroupB, CheckingPromotionProbeEndsTheHeuristicPassWithItsVerdictOnlyWithoutAMate)
{
    struct TRow {
        const char* Fen;
        const char* Reply;
        u32 Heur;
        bool Deepening;
        unsigned Instances;
        int Answer;
        const char* Why;
    };
    constexpr int ProbeAnswer = 99;  // the verdict of the probe itself, asked again on the child
    const char* boxed = "7k/8/8/8/8/6r1/6pK/R7 b - - 0 1";  // after g1=Q+ White can only take: no mate
    const char* mated = "1R6/8/8/8/8/2N5/1p2P3/k2K4 b - - 0 1";  // after b1=Q+ Rxb1 is mate
    const TRow rows[] = {
        {boxed, "g2g1q", SH_SAVEQUEENROOK, false, IA | IAL | IRL, ProbeAnswer, "no short mate: the probe's verdict"},
        {boxed, "g2g1q", SH_SAVEQUEENROOK, false, IFL, 0, "no probe without the heuristics test"},
        {boxed, "g2g1q", 0, false, IAll, 0, "no probe without heuristics"},
        {boxed, "g2g1q", SH_SAVEQUEENROOK, true, IAll, 0, "no probe inside a deepening"},
        {mated, "b2b1q", SH_SAVEQUEENROOK, false, IAll, 0, "White mates at once: no doubt"},
    };
    for (const TRow& row : rows)
        ForEachInstance(row.Instances, [&](const TInstanceB& in) {
            TNodeB node;
            ASSERT_TRUE(node.SetUp(row.Fen, 20, row.Heur, in));
            ASSERT_LT(node.Root().Pass, 2);
            ASSERT_TRUE(node.Play(row.Reply));
            ASSERT_GE(node.Score.Child->WhiteKingChecker, 0) << row.Fen;
            TSearchStateData& s = node.Root().PlyStack->SearchState.Data;
            if (row.Deepening) ++s.DeepeningNesting;
            const int r = ScoreReplyByCaptureAndPromotionRules(node.N, node.Score, in.Verify);
            if (row.Deepening) --s.DeepeningNesting;
            int expected = row.Answer;
            if (expected == ProbeAnswer) {
                const u8 probe = FindMateByIterativeDeepening(*node.Score.Child, 2, 2, true);
                ASSERT_TRUE(probe == MateProbeDoubtful || probe == MateProbeRefuted) << Where(row.Why, in);
                expected = probe == MateProbeDoubtful ? -1 : -2;
            }
            EXPECT_EQ(r, expected) << Where(row.Why, in);
            EXPECT_EQ(node.Score.Fine, -6) << Where(row.Why, in);
        });
}


// ---------------------------------------------------------------------------------------------------
// Replies of the black king: the rule group's score on hand positions (no pawn lists, no SH_FINDFORCEDMATE).

struct TKingRow {
    const char* Fen;
    u32 Heur;
    u16 Flags;
    const char* Reply;
    unsigned Instances;
    int Main, Fine;
    const char* Why;
};

void RunKingRows(const TKingRow* rows, size_t n, bool differenceToNoHeuristics)
{
    for (size_t i = 0; i < n; ++i) {
        const TKingRow& row = rows[i];
        ForEachInstance(row.Instances, [&](const TInstanceB& in) {
            TNodeB node;
            ASSERT_TRUE(node.SetUp(row.Fen, 20, row.Heur, in, row.Flags)) << row.Fen;
            ASSERT_TRUE(node.Play(row.Reply)) << row.Fen << " " << row.Reply;
            ScoreKingReplyByKingRules(node.N, node.Score);
            int main = node.Score.Main, fine = node.Score.Fine;
            if (differenceToNoHeuristics) {
                TNodeB plain;
                ASSERT_TRUE(plain.SetUp(row.Fen, 20, 0, in, row.Flags));
                ASSERT_TRUE(plain.Play(row.Reply));
                ScoreKingReplyByKingRules(plain.N, plain.Score);
                main -= plain.Score.Main;
                fine -= plain.Score.Fine;
            }
            EXPECT_EQ(main, row.Main) << Where(row.Why, in);
            EXPECT_EQ(fine, row.Fine) << Where(row.Why, in);
        });
    }
}

// What a heuristic adds to a king reply's score, against the same reply without heuristics.
TEST(ReplyFilterSecondGroupB, KingReplyTermsOfTheSpecialHeuristics)
{
    const TKingRow rows[] = {
        // SH_KEEPKINGONTHEEDGE: leaving the edge costs 4 + the old field's edge distances.
        {"7k/8/8/8/8/8/8/R1K5 b - - 0 1", SH_KEEPKINGONTHEEDGE, 0, "h8g7", IAll, 0, -4, "leaves the edge from the corner"},
        {"7k/8/8/8/8/8/8/R1K5 b - - 0 1", SH_KEEPKINGONTHEEDGE, 0, "h8g8", IAll, 0, 0, "stays on the edge"},
        // SH_KEEPKINGWITHINEXTEDGE: moving inwards costs 2 + the old field's edge distances (f3: 2 + 2).
        {"8/8/8/8/8/5k2/8/R1K5 b - - 0 1", SH_KEEPKINGWITHINEXTEDGE, 0, "f3e4", IAll, 0, -6, "moves inwards"},
        {"8/8/8/8/8/5k2/8/R1K5 b - - 0 1", SH_KEEPKINGWITHINEXTEDGE, 0, "f3g2", IAll, 0, 0, "moves outwards"},
        // SH_ASSERTBLACKKINGSURROUNDED: eight free fields before, three in the corner: +2 x 5; not
        // in the reduced instance. A capture that loses fields changes nothing.
        {"8/6k1/8/8/8/8/8/R1K5 b - - 0 1", SH_ASSERTBLACKKINGSURROUNDED, 0, "g7h8", IFull, 0, 10, "fewer free fields"},
        {"8/6k1/8/8/8/8/8/R1K5 b - - 0 1", SH_ASSERTBLACKKINGSURROUNDED, 0, "g7h8", IRL, 0, 0, "no surround rule"},
        {"7N/6k1/8/8/8/8/8/R1K5 b - - 0 1", SH_ASSERTBLACKKINGSURROUNDED, 0, "g7h8", IFull, 0, 0, "the king takes"},
        // ... and a positive corner delta counts only on the edge: f6-g7 (+1) is an inner field.
        {"8/8/5k2/8/8/8/8/R1K5 b - - 0 1", SH_ASSERTBLACKKINGSURROUNDED, 0, "f6g7", IAll, 0, -1, "positive delta on an inner field"},
        // SH_SAVEQUEENROOK: no safe check for White after the reply: fine -3, or main -2 with a black
        // queen; never in the reduced instance.
        {"7k/8/8/8/8/8/6r1/K6R b - - 0 1", SH_SAVEQUEENROOK, 0, "h8g8", IFull, 0, -3, "no safe check, no black queen"},
        {"7k/8/8/8/8/4q3/8/K6R b - - 0 1", SH_SAVEQUEENROOK, 0, "h8g8", IFull, -2, 0, "no safe check, black queen"},
        {"7k/8/8/8/8/4q3/8/K6R b - - 0 1", SH_SAVEQUEENROOK, 0, "h8g8", IRL, 0, 0, "no look-ahead"},
        {"7k/8/8/8/8/8/8/K6R b - - 0 1", SH_SAVEQUEENROOK, 0, "h8g8", IFull, 0, 0, "White keeps a safe check"},
    };
    RunKingRows(rows, sizeof rows / sizeof rows[0], true);
}

// A king reply that changed the king's distance to the centre under its heuristic takes none of the
// king rules (the same reply without the mark loses 4 for leaving the edge).
TEST(ReplyFilterSecondGroupB, KingReplyMarkedByTheCentreRuleTakesNoKingRule)
{
    for (const bool marked : {false, true})
        ForEachInstance(IAll, [&](const TInstanceB& in) {
            TNodeB node;
            ASSERT_TRUE(node.SetUp("7k/8/8/8/8/8/8/R1K5 b - - 0 1", 20, SH_KEEPKINGONTHEEDGE, in));
            ASSERT_TRUE(node.Play("h8g7"));
            node.Score.CentreDistanceChanged = marked;
            ScoreKingReplyByKingRules(node.N, node.Score);
            EXPECT_EQ(node.Score.Main, 0) << in.Name;
            EXPECT_EQ(node.Score.Fine, marked ? 0 : -12) << in.Name;  // -4 off the edge, -8 out of the corner
        });
}

// The corner delta of the node flags, the lone white pawn, and the neighbourhood scan.
TEST(ReplyFilterSecondGroupB, KingReplyCornerDeltaLonePawnAndNeighbourhood)
{
    const TKingRow rows[] = {
        // Corner weights: plain 4 on the edge, 8 in a corner; flag 0x8: 1 and 3; flag 0x2: 12 and 20,
        // where a change of 4 or more moves 8 further (12 -> 20) and no change on the edge with
        // fewer than two white rooks and queens costs main 2.
        {"8/6k1/8/8/8/8/8/R1K5 b - - 0 1", 0, 0, "g7g8", IAll, 0, 4, "to the edge"},
        {"8/6k1/8/8/8/8/8/R1K5 b - - 0 1", 0, 0, "g7h8", IAll, 0, 8, "to the corner"},
        {"8/6k1/8/8/8/8/8/R1K5 b - - 0 1", 0, 0x8, "g7h8", IAll, 0, 3, "to the corner, flag 0x8"},
        {"8/6k1/8/8/8/8/8/R1K5 b - - 0 1", 0, 0x2, "g7g8", IAll, 0, 20, "to the edge, flag 0x2"},
        {"8/6k1/8/8/8/8/8/R1K5 b - - 0 1", 0, 0x2, "g7h8", IAll, 0, 28, "to the corner, flag 0x2"},
        {"7k/8/8/8/8/8/8/R1K5 b - - 0 1", 0, 0x2, "h8g7", IAll, 0, -28, "out of the corner, flag 0x2"},
        {"6k1/8/8/8/8/8/8/R1K5 b - - 0 1", 0, 0x2, "g8f8", IAll, -2, 0, "along the edge, flag 0x2"},
        // White's rooks are counted before the reply: taking one of two leaves no main -2.
        {"5Rk1/8/8/8/8/8/8/R1K5 b - - 0 1", 0, 0x2, "g8f8", IAll, 0, 0, "along the edge taking one of two rooks, flag 0x2"},
        // Flag 0x400 with one white pawn and no rook or queen: the king takes it (main -1 with two
        // white minors; with fewer the capture leaves White unable to mate and never reaches the
        // rules), or walks by the field in front of it (D(d3) - D(d4) = 3 - 2).
        {"8/p7/8/8/3k4/4P3/8/KB5N b - - 0 1", 0, 0x400, "d4e3", IAll, -1, 0, "takes it beside two minors"},
        {"8/p7/8/8/3k4/4P3/8/K6N b - - 0 1", 0, 0x400, "d4d3", IAll, 0, 1, "steps by the lone pawn"},
        // An unprotected white knight the king now touches: main -1; one it touched before: nothing.
        // The scan does not run in the reduced instance.
        {"8/8/8/3k1N2/8/8/8/K7 b - - 0 1", 0, 0, "d5e5", IFull, -1, 0, "touches a loose knight"},
        {"8/8/8/3k1N2/8/8/8/K7 b - - 0 1", 0, 0, "d5e5", IRL, 0, 0, "no scan"},
        {"8/8/8/4k3/4N3/8/8/K7 b - - 0 1", 0, 0, "e5d5", IAll, 0, 0, "the knight stood beside it before"},
        // The rook left behind on d8 is attacked twice (d1, a8) and defended once (c6): main +3 (and
        // the corner delta e8-f7: 0 - 4).
        {"R2rk3/8/2n5/8/8/8/8/3R3K b - - 0 1", 0, 0, "e8f7", IFull, 3, -4, "rook left behind"},
        {"R2rk3/8/2n5/8/8/8/8/3R3K b - - 0 1", 0, 0, "e8f7", IRL, 0, -4, "no scan"},
        // Defended twice (the bishop joins), it is not lost: nothing.
        {"R2rk3/8/2n5/6b1/8/8/8/3R3K b - - 0 1", 0, 0, "e8f7", IFull, 0, -4, "rook left behind, defended twice"},
    };
    RunKingRows(rows, sizeof rows / sizeof rows[0], false);
}

// The escort sums of the listed pawns wait behind the neighbourhood gate. A listed pawn on c2 one step
// nearer gives far -8 / 8 = fine -1 against the same reply with empty lists while the gate is open (the
// black king has three free fields beside White's queen), and nothing once it is closed (one free field).
// The reduced instance has neither.
TEST(ReplyFilterSecondGroupB, EscortSumsWaitBehindTheNeighbourhoodGate)
{
    struct TRow {
        const char* Fen;
        int FreeFields, Difference;
        const char* Why;
    };
    const TRow rows[] = {
        {"7k/6p1/4Q3/8/8/8/2p5/K7 b - - 0 1", 1, 0, "gate closed"},
        {"7k/8/8/8/8/8/2p5/K3Q3 b - - 0 1", 3, -1, "gate open"},
    };
    for (const TRow& row : rows)
        ForEachInstance(IAll, [&](const TInstanceB& in) {
            int fine[2] = {};
            for (const bool listed : {false, true}) {
                TNodeB node;
                ASSERT_TRUE(node.SetUp(row.Fen, 20, 0, in));
                ASSERT_EQ(node.N.BlackKingFreeFields, in.Mode == 2 ? 0 : row.FreeFields) << row.Why;
                node.N.PawnsL1.Clear();
                node.N.PawnsL2.Clear();
                if (listed) node.N.PawnsL1.AddUnique(Sq("c2"));
                ASSERT_TRUE(node.Play("h8h7"));
                ScoreKingReplyByKingRules(node.N, node.Score);
                fine[listed] = node.Score.Fine;
            }
            EXPECT_EQ(fine[1] - fine[0], in.Mode == 2 ? 0 : row.Difference) << Where(row.Why, in);
        });
}

// A black pawn beside the king's new field (e4-d3 next to c3), listed by hand or not. These rows have
// the corner delta +1 (centre to the third ring). A pawn that runs (two white rooks, not light): listed,
// it was pinned neither before nor after, and it stands on no second rank: nothing; not listed, -1 for the
// stranded pawn. A pawn White stops (one rook, light White): listed, +1 and the escort sums -2; not listed,
// nothing. The reduced instance has neither scan nor sums. A listed pawn on c2 pinned by the bishop on a4
// against the king on d1, released by Kd2 beside its promotion square: fine -(2 + 2) and the corner delta
// -4 (off the edge); on the second rank with nothing to stop it and White's lone bishop, main -1 and -1
// again. A listed pawn on the second rank that was free before gets main -1 alone, and nothing when the
// king's move pins it.
TEST(ReplyFilterSecondGroupB, BlackPawnBesideTheKingsNewField)
{
    struct TRow {
        const char* Fen;
        const char* Move;
        const char* Pawn;
        bool Listed;
        unsigned Instances;
        int Main, Fine;
        const char* Why;
    };
    const char* runs = "6RR/8/8/8/4k3/2p5/8/K7 b - - 0 1";
    const char* stopped = "8/8/8/8/4k3/2p5/8/K6R b - - 0 1";
    const char* released = "8/7K/8/8/B7/8/2p5/3k4 b - - 0 1";
    const char* freeBefore = "8/7K/8/8/8/8/2p5/4k3 b - - 0 1";
    const char* pinnedAfter = "8/7K/8/8/B7/8/2p5/4k3 b - - 0 1";
    const TRow rows[] = {
        {runs, "e4d3", "c3", true, IFull, 0, 1, "listed runner, never pinned, not on the second rank: nothing"},
        {runs, "e4d3", "c3", false, IFull, 0, 0, "stranded runner"},
        {stopped, "e4d3", "c3", true, IFull, 0, 0, "listed, stopped"},
        {stopped, "e4d3", "c3", false, IFull, 0, 1, "not listed, stopped"},
        {runs, "e4d3", "c3", true, IRL, 0, 1, "no scan"},
        {stopped, "e4d3", "c3", true, IRL, 0, 1, "no scan, no sums"},
        {released, "d1d2", "c2", true, IFull, -2, -8, "listed, its pin released on the second rank"},
        {freeBefore, "e1d1", "c2", true, IFull, -1, 0, "listed, free before, on the second rank: main -1"},
        {pinnedAfter, "e1d1", "c2", true, IFull, 0, -2, "listed, free before, pinned by the king's move: nothing from the pawn (the fine -2 is a later rule's)"},
    };
    for (const TRow& row : rows)
        ForEachInstance(row.Instances, [&](const TInstanceB& in) {
            TNodeB node;
            ASSERT_TRUE(node.SetUp(row.Fen, 20, 0, in));
            // The lists are set by hand here; the exchange test's own verdict on the pawn (in danger from
            // the rook on c1) would also raise the light-White flag, which these rows leave out.
            node.N.PawnsL1.Clear();
            node.N.PawnsL2.Clear();
            node.N.LightWhiteWithPawnTargets = false;
            if (row.Listed) node.N.PawnsL1.AddUnique(Sq(row.Pawn));
            ASSERT_TRUE(node.Play(row.Move));
            ScoreKingReplyByKingRules(node.N, node.Score);
            EXPECT_EQ(node.Score.Main, row.Main) << Where(row.Why, in);
            EXPECT_EQ(node.Score.Fine, row.Fine) << Where(row.Why, in);
        });
}

// The exchange count of the abandoned-figure rule counts attackers up from nothing: every list shape,
// whatever its pinned and x-ray marks, gives a count between 0 and the list's length. Counting down
// from the length in a byte (one off per pinned entry and one per entry of an x-ray run behind a
// pinned x-ray) went below zero for runs of pinned x-rays and read as 255 attackers.
TEST(ReplyFilterSecondGroupB, AbandonedFigureExchangeCountNeverGoesBelowZero)
{
    constexpr u8 P = 64, X = 128;
    struct TRow {
        std::vector<u8> List;
        int Count;
    };
    const TRow rows[] = {
        {{}, 0},
        {{10}, 1},
        {{10 | P}, 0},
        {{10, 18 | X}, 2},
        {{10 | P | X, 18 | X}, 0},
        {{10 | P | X, 18 | P | X, 26 | X}, 0},
        {{10 | P | X, 18 | P | X, 26 | P | X, 34 | P | X}, 0},
        {{10 | P | X, 18, 26 | X}, 1},
        {{10 | P, 18 | X, 26}, 2},
        // After a pinned battery entry each entry whose predecessor carries the battery mark is taken out;
        // the first one whose predecessor lacks it ends the run and counts, as do the entries after it.
        {{10 | P | X, 18 | X, 26}, 0},
        {{10 | P | X, 18 | X, 26, 34}, 1},
        {{10 | P | X, 18, 26, 34 | X}, 2},
    };
    for (const TRow& row : rows) EXPECT_EQ(CountFreeAttackers(row.List.data(), (int)row.List.size()), row.Count);
    // Every list of up to four entries with any marks.
    for (int n = 0; n <= 4; ++n)
        for (int marks = 0; marks < (1 << (2 * n)); ++marks) {
            u8 list[4];
            for (int i = 0; i < n; ++i) list[i] = (u8)(8 * i + 2 + (((marks >> (2 * i)) & 1) ? P : 0) + (((marks >> (2 * i + 1)) & 1) ? X : 0));
            const int c = CountFreeAttackers(list, n);
            EXPECT_GE(c, 0) << n << " " << marks;
            EXPECT_LE(c, n) << n << " " << marks;
        }
    // On the board: an undefended rook left behind (no black entry at all), attacked twice.
    TNodeB node;
    ASSERT_TRUE(node.SetUp("R2rk3/8/8/8/8/8/8/3R3K b - - 0 1", 20, 0, kAnalysis));
    ASSERT_TRUE(node.Play("e8f7"));
    ScoreKingReplyByKingRules(node.N, node.Score);
    EXPECT_EQ(node.Score.Main, 3) << "an undefended rook left behind, attacked twice";
}

// Only a bishop, rook, queen or knight counts as a figure the king leaves behind: a pawn on d7 that the
// rook d1 attacks and nothing defends scores the same whether it carries the blocked mark or not.
TEST(ReplyFilterSecondGroupB, BlockedPawnIsNoFigureLeftBehind)
{
    int main[2] = {}, fine[2] = {};
    for (const bool blocked : {false, true}) {
        TNodeB node;
        ASSERT_TRUE(node.SetUp("4k3/3p4/8/8/8/8/8/3R3K b - - 0 1", 20, 0, kAnalysis));
        if (blocked) node.Root().Fields[Sq("d7")] = 0xA2;
        ASSERT_TRUE(node.Play("e8f7"));
        ScoreKingReplyByKingRules(node.N, node.Score);
        main[blocked] = node.Score.Main;
        fine[blocked] = node.Score.Fine;
    }
    EXPECT_EQ(main[1], main[0]);
    EXPECT_EQ(fine[1], fine[0]);
}

// ---------------------------------------------------------------------------------------------------
// White's checks after a king reply under SH_FINDFORCEDMATE.

TEST(ReplyFilterSecondGroupB, WhiteChecksAfterAKingReplyUnderForcedMate)
{
    struct TRow {
        const char* Fen;
        const char* Reply;
        unsigned Instances;
        int Main;
        const char* Why;
    };
    const TRow rows[] = {
        {"6k1/8/6K1/8/8/8/8/R7 b - - 0 1", "g8f8", IFull, 2, "two safe checks (Ra8, Rf1)"},
        {"6k1/8/6K1/8/8/8/8/R7 b - - 0 1", "g8f8", IRL, 0, "no measurement near the leaves"},
        {"7k/8/8/8/8/4q3/8/K6R b - - 0 1", "h8g8", IFull, -3, "no safe check, no pawn check"},
        // The king's step uncovers the rook's check on the white king: the count of White's safe
        // checks that parry it. Rh2+ does not parry, Rxh1 parries without check: 0, where a count of
        // all safe checks (k = 0) would give -3.
        {"7R/8/8/8/8/8/8/K2k3r b - - 0 1", "d1e2", IFull, 0, "uncovered check, no parrying check"},
    };
    for (const TRow& row : rows)
        ForEachInstance(row.Instances, [&](const TInstanceB& in) {
            TNodeB node;
            ASSERT_TRUE(node.SetUp(row.Fen, 20, SH_FINDFORCEDMATE, in)) << row.Fen;
            ASSERT_TRUE(node.Play(row.Reply)) << row.Fen;
            ScoreKingReplyByWhiteThreats(node.N, node.Score);
            EXPECT_EQ(node.Score.Main, row.Main) << Where(row.Why, in);
            EXPECT_EQ(node.Score.Fine, 0) << Where(row.Why, in);
        });
}

// ---------------------------------------------------------------------------------------------------
// Listed black pawns: White's weak force, the escort sums of a king reply, the class rule.

TEST(ReplyFilterSecondGroupB, WeakWhiteForce)
{
    struct TRow {
        const char* Fen;
        u32 Heur;
        bool Weak;
    };
    const TRow rows[] = {
        {"7k/8/8/8/8/8/8/KQB5 b - - 0 1", 0, false},
        {"7k/8/8/8/8/8/8/KNN5 b - - 0 1", 0, true},
        {"7k/8/8/8/8/8/8/KR6 b - - 0 1", 0, true},
        {"7k/8/8/8/8/8/8/KRB5 b - - 0 1", 0, false},
        {"7k/8/8/8/8/2ppp3/8/KRB4n b - - 0 1", 0, false},
        {"7k/8/8/8/8/2ppp3/8/KRB4n b - - 0 1", SH_KEEPKINGONTHEEDGE, true},
        {"7k/8/8/8/8/2pp4/8/KRB4n b - - 0 1", SH_KEEPKINGONTHEEDGE, false},
        {"7k/8/8/8/8/2ppp3/8/KRB5 b - - 0 1", SH_KEEPKINGONTHEEDGE, false},
    };
    for (const TRow& row : rows) {
        TNodeB node;
        ASSERT_TRUE(node.SetUp(row.Fen, 20, row.Heur, kAnalysis)) << row.Fen;
        EXPECT_EQ(HasWeakWhiteForce(node.Root()), row.Weak) << row.Fen << " heur " << row.Heur;
    }
}

// The escort sums with lists put by hand: White with one bishop, a listed pawn on c2 and the king
// stepping from c4 to c3: far -8 (/16 = 0), near +8 (/8 = 1), front 0: fine -1. A second list of two
// pawns whose promotion fields the king now reaches costs main 2.
TEST(ReplyFilterSecondGroupB, EscortSumsOfAKingReply)
{
    struct TRow {
        const char* Fen;
        const char* Reply;
        std::vector<const char*> First, Second;
        unsigned Instances;
        int Main, Fine;
        const char* Why;
    };
    const TRow rows[] = {
        {"8/8/8/8/2k5/8/2p5/K6B b - - 0 1", "c4c3", {"c2"}, {}, IFull, 0, -1, "first list, one pawn"},
        {"8/8/8/8/2k5/8/2p5/K6B b - - 0 1", "c4c3", {}, {"c2"}, IFull, 0, -6, "second list, one pawn: far -8/4, near -8/2"},
        {"8/8/8/8/2k5/8/2p5/K6B b - - 0 1", "c4c3", {}, {}, IFull, 0, 0, "empty lists"},
    };
    for (const TRow& row : rows)
        ForEachInstance(row.Instances, [&](const TInstanceB& in) {
            TNodeB node;
            ASSERT_TRUE(node.SetUp(row.Fen, 20, 0, in)) << row.Fen;
            node.N.PawnsL1.Clear();
            node.N.PawnsL2.Clear();
            for (const char* f : row.First) node.N.PawnsL1.AddUnique(Sq(f));
            for (const char* f : row.Second) node.N.PawnsL2.AddUnique(Sq(f));
            ASSERT_TRUE(node.N.LightWhite);
            ASSERT_TRUE(node.Play(row.Reply));
            ScoreKingReplyByPawnListProximity(node.N, node.Score);
            EXPECT_EQ(node.Score.Main, row.Main) << Where(row.Why, in);
            EXPECT_EQ(node.Score.Fine, row.Fine) << Where(row.Why, in);
        });
}

// The class rule of the listed pawns, by hand: what it adds against the same reply without classes.
// No white figure reaches c3 or c2, so the new class is 0 everywhere (the rook on g1 only the first
// rank). A knight that steps onto the
// field in front of the listed pawn: +2. The listed pawn itself: judged on its new field (stored
// class 2, new 0: -4), skipped when it promotes.
TEST(ReplyFilterSecondGroupB, ClassRuleOfTheListedPawns)
{
    struct TRow {
        const char* Fen;
        const char* Pawn;
        u8 StoredClass;
        const char* Reply;
        int Fine;
        const char* Why;
    };
    const TRow rows[] = {
        {"7k/8/8/8/8/2p5/8/K3n1R1 b - - 0 1", "c3", 0, "e1c2", 2, "a knight blocks the pawn's next field"},
        {"7k/8/8/8/8/2p5/8/K3n1R1 b - - 0 1", "c3", 2, "e1c2", -2, "the same, the pawn's class falls from 2 to 0"},
        {"7k/8/8/8/8/2p5/8/K5R1 b - - 0 1", "c3", 2, "c3c2", -4, "the pawn moves on"},
        {"7k/8/8/8/8/8/2p5/K5R1 b - - 0 1", "c2", 2, "c2c1q", 0, "the pawn promotes"},
    };
    for (const TRow& row : rows)
        ForEachInstance(IFull, [&](const TInstanceB& in) {
            int fine[2] = {};
            for (const bool classes : {false, true}) {
                TNodeB node;
                ASSERT_TRUE(node.SetUp(row.Fen, 20, 0, in)) << row.Fen;
                node.N.PawnsL1.Clear();
                node.N.PawnsL2.Clear();
                node.N.PawnsL1.AddUnique(Sq(row.Pawn));
                node.N.PawnClasses[0] = row.StoredClass;
                node.N.PawnClassesValid = classes;
                ASSERT_TRUE(node.Play(row.Reply)) << row.Fen;
                ScoreReplyByPawnRaceRules(node.N, node.Score);
                fine[classes] = node.Score.Fine;
            }
            EXPECT_EQ(fine[1] - fine[0], row.Fine) << Where(row.Why, in);
        });
}

// ---------------------------------------------------------------------------------------------------
// Black pawn replies (no pawn lists: White has no figure, or more than light force).

TEST(ReplyFilterSecondGroupB, BlackPawnReplies)
{
    struct TRow {
        const char* Fen;
        int Plies;
        u16 Flags;
        bool SafeMode;
        const char* Reply;
        unsigned Instances;
        int Main, Fine;
        const char* Why;
    };
    const TRow rows[] = {
        // To rank 2 with an empty promotion field White covers nowhere, no black queen: -2 - 6.
        {"7k/8/8/8/8/6p1/8/K7 b - - 0 1", 20, 0, false, "g3g2", IAll, 0, -8, "promotion threat"},
        // Too far for the plies left: only the tail.
        {"7k/8/8/8/8/6p1/8/K7 b - - 0 1", 4, 0, false, "g3g2", IAll, 0, 0, "out of reach"},
        // Node flag 0x2: main -1, fine -2 on rank 2; -4 more where Black holds both fields (full only).
        {"8/8/8/8/8/6p1/7k/K7 b - - 0 1", 20, 0x2, false, "g3g2", IFull, -5, -2, "flag 0x2, both fields held"},
        {"8/8/8/8/8/6p1/7k/K7 b - - 0 1", 20, 0x2, false, "g3g2", IRL, -1, -2, "flag 0x2, reduced"},
        {"8/8/8/8/8/6p1/7k/K7 b - - 0 1", 20, 0, false, "g3g2", IAll, 0, -8, "no flag 0x2"},
        // A blocked push with fewer than three figures in all: +4, nothing else.
        {"7k/8/8/8/6p1/8/6P1/K7 b - - 0 1", 20, 0, false, "g4g3", IAll, 0, 4, "blocked push"},
        // A double step leaving the king's side: -1 (rank 5), +2 for the double step outside safe
        // mode, main -1 for the guard that leaves (the king keeps flight squares); under flag 0x2
        // main -1 and fine -1 for the double step instead, and no run test.
        // The pawn runs from g5 against the lone king: -1 more in the full instances.
        {"7k/6p1/8/8/8/8/8/K7 b - - 0 1", 20, 0, false, "g7g5", IFull, -1, 0, "double step of a runner"},
        {"7k/6p1/8/8/8/8/8/K7 b - - 0 1", 20, 0, false, "g7g5", IRL, -1, 1, "double step, no run test"},
        {"7k/6p1/8/8/8/8/8/K7 b - - 0 1", 20, 0, true, "g7g5", IFull, -1, -2, "double step in safe mode"},
        {"7k/6p1/8/8/8/8/8/K7 b - - 0 1", 20, 0, true, "g7g5", IRL, -1, -1, "double step in safe mode, reduced"},
        {"7k/6p1/8/8/8/8/8/K7 b - - 0 1", 20, 0x2, false, "g7g5", IAll, -2, 1, "double step, flag 0x2"},
    };
    for (const TRow& row : rows)
        ForEachInstance(row.Instances, [&](const TInstanceB& in) {
            TNodeB node;
            ASSERT_TRUE(node.SetUp(row.Fen, row.Plies, 0, in, row.Flags)) << row.Fen;
            node.Problem.SafeMode = row.SafeMode ? 1 : 0;
            ASSERT_TRUE(node.Play(row.Reply)) << row.Fen;
            ScoreReplyByPawnRaceRules(node.N, node.Score);
            EXPECT_EQ(node.Score.Main, row.Main) << Where(row.Why, in);
            EXPECT_EQ(node.Score.Fine, row.Fine) << Where(row.Why, in);
        });
}

} // namespace
