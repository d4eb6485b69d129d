// The reply filter's rules of checking replies, the running pawn, escapes and pins, captures and the
// traced diagonal figure, the SH_DONTLETFIGUREUNBLOCK, SH_KEEPKINGWITHINEXTEDGE, pawn-guard,
// surrounded-king, sea-snake and sweeping-rook rules, pinned on hand positions for every instance of
// the one filter: each row names the instances it holds for and the change of the reply's two scores
// by its rule group. Then the exactness of every instance without heuristics on the same positions.
// The decisions behind the rows are in ReplyFilterDecisionsA.md beside this file.
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/replyfilters/DefenderReplyFilters.h"
#include "search/boardfacts/ReplyFilterNode.h"
#include "search/replyfilters/ReplyFilterRules.h"
#include "tests/search/replyfilters/ReplyFilterTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// One instance of the filter, as the frame sets up its node.
struct TColumn {
    int Mode;
    bool Verify;
    bool Log;
};
const TColumn kColumns[] = {{0, false, false}, {0, false, true}, {0, true, false}, {0, true, true}, {1, true, false},
                            {1, true, true},   {2, false, false}, {2, true, false}, {2, true, true}};

std::string ColumnName(const TColumn& c)
{
    std::ostringstream s;
    s << "<" << c.Mode << "," << (c.Verify ? "true" : "false") << "," << (c.Log ? "true" : "false") << ">";
    return s.str();
}

// The instance set of a row: tokens "0", "1", "2" (every instance of that mode), "0-"/"2-" (without
// the heuristics test), "0+"/"2+" (with it), "*" (all).
bool IsInSet(const TColumn& c, const std::string& set)
{
    std::istringstream in(set);
    std::string t;
    while (in >> t) {
        if (t == "*") return true;
        if (t[0] - '0' != c.Mode) continue;
        if (t.size() == 1 || (t[1] == '+' && c.Verify) || (t[1] == '-' && !c.Verify)) return true;
    }
    return false;
}

enum class EGroup { KingZoneAndChecks, SpecialHeuristics, Captures };

struct TRow {
    EGroup Group;
    const char* Fen;
    int Plies;
    u32 Heur;
    u16 NodeFlags;      // node flags 0x2, 0x8 and 0x100 as given; the others as set up
    u16 PositionFlags;  // bits ORed into the second flag word
    const char* Reply;
    const char* Instances;
    int Main, Fine;     // the change of the two scores by the rule group
    const char* Why;
    u8 SecondPass = 0;
    void (*Prepare)(TChessboard&) = nullptr;  // further set-up of the node before its analysis
};

// A node of one instance: the heuristics narrowed as the frame narrows them, the node values of the
// filter's analysis, and one reply played on the child slot.
struct TBench {
    TProblemContext Problem;
    TBenchPosition Position;
    TReplyFilterNode N;
    TMove Reply{};
    TReplyScore Score;

    bool SetUp(const TRow& row, const TColumn& c)
    {
        std::string error;
        if (!Position.SetUp(row.Fen, row.Plies, error)) return false;
        Problem.SetStipulation((i16)(row.Plies / 2 + 1));
        TChessboard& b = Position.Root();
        b.Problem = &Problem;
        b.NodeFlags = (u16)((b.NodeFlags & ~0x010A) | row.NodeFlags);
        b.PositionFlags |= row.PositionFlags;
        b.Heur = row.Heur;
        if (row.Prepare) row.Prepare(b);
        N.Reduced = c.Mode == 2;
        N.Mode = (u8)c.Mode;
        N.VerifyHeuristics = c.Verify;
        N.LogMoves = c.Log;
        N.EntryHeur = row.Heur;
        if (!c.Verify && (row.Heur & SH_FINDFORCEDMATE)) b.Heur = SH_FINDFORCEDMATE;
        AnalyseReplyFilterNode(N, b);
        StartReplyFilterPass(N);
        N.SecondPass = row.SecondPass;
        return true;
    }
    bool Play(const std::string& text)
    {
        TChessboard& b = Position.Root();
        if (!PlayReplyOnChildSlot(b, text, Reply, Score)) return false;
        return true;
    }
    void Run(EGroup g)
    {
        switch (g) {
        case EGroup::KingZoneAndChecks: ScoreReplyByKingZoneAndCheckRules(N, Score); break;
        case EGroup::SpecialHeuristics: ScoreReplyBySpecialHeuristicRules(N, Score); break;
        case EGroup::Captures: ScoreReplyByCaptureAndPromotionRules(N, Score, N.VerifyHeuristics); break;
        }
    }
};

void CheckRows(const TRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const TRow& row = rows[i];
        int matched = 0;
        for (const TColumn& c : kColumns) {
            if (!IsInSet(c, row.Instances)) continue;
            ++matched;
            TBench bench;
            ASSERT_TRUE(bench.SetUp(row, c)) << row.Fen;
            ASSERT_TRUE(bench.Play(row.Reply)) << row.Fen << " " << row.Reply;
            bench.Run(row.Group);
            EXPECT_EQ(bench.Score.Main, row.Main) << ColumnName(c) << " " << row.Fen << " " << row.Reply << ": " << row.Why;
            EXPECT_EQ(bench.Score.Fine, row.Fine) << ColumnName(c) << " " << row.Fen << " " << row.Reply << ": " << row.Why;
        }
        EXPECT_GT(matched, 0) << "row " << i << " names no instance";
    }
}

constexpr EGroup KZ = EGroup::KingZoneAndChecks;
constexpr EGroup SH = EGroup::SpecialHeuristics;
constexpr EGroup CP = EGroup::Captures;

// Checking replies: the weight of the check, discovered checks, the check line behind the white king,
// the attack of dominant Black. Modes 0 and 1 run the check-line and attack rules away from the
// leaves; Mode 2 (every node near the leaves) runs only the weight and discovered-check steps.
TEST(ReplyFilterCheckingReplies, ScoreChangesPerInstance)
{
    const TRow rows[] = {
        {KZ, "k7/8/8/8/3K3Q/8/8/r7 b - - 0 1", 20, 0, 0, 0, "a1a4", "0 1", -2, -6,
         "a distant undefended checker skewering the queen: -6 fine for the check, -1 and -1 more with at most two white officers"},
        {KZ, "k7/8/8/8/3K3Q/8/8/r7 b - - 0 1", 20, 0, 0, 0, "a1a4", "2", 0, -6, "the reduced filter has no check-line rule"},
        {KZ, "k7/8/8/8/3K3Q/8/8/r7 b - - 0 1", 6, 0, 0, 0, "a1a4", "*", 0, -6, "near the leaves only the weight of the check"},
        {KZ, "k7/8/8/8/3K3Q/8/8/r7 b - - 0 1", 20, 0, 0, 0, "a1a4", "*", -15, 0, "second pass: -15 and nothing else", 1},
        {KZ, "k7/8/8/8/3K3Q/8/8/r7 b - - 0 1", 20, 0, 0x0002, 0, "a1a4", "0 1", -5, 0,
         "White cannot promote safely: -3 main instead of the fine weight, then the check line"},
        {KZ, "k1q5/8/8/8/3K3Q/8/8/2r5 b - - 0 1", 20, 0, 0, 0, "c8c4", "0 1", -2, -6,
         "an adjacent checker defended by the rook, only the king attacks it: -1, and -1 more with at most two white officers"},
        {KZ, "k1q5/8/8/8/3K3Q/8/8/2r5 b - - 0 1", 20, 0, 0, 0, "c8c4", "2", 0, -6, "the reduced filter: the check's weight alone"},
        {KZ, "2r4k/1n6/8/8/3KQ3/8/8/8 b - - 0 1", 20, 0, 0, 0, "c8c4", "0 1", -5, -2,
         "a loose adjacent checker (-2 fine: rank - 5) that the king takes into a knight fork with the queen: -2 and the rook's rank"},
        {KZ, "2r4k/1n6/8/8/3KQ3/8/8/8 b - - 0 1", 20, 0, 0, 0, "c8c4", "2", 0, -2, "the reduced filter: no fork test"},
        {KZ, "2r4k/8/8/8/3KQ3/8/8/8 b - - 0 1", 20, 0, 0, 0, "c8c4", "*", 0, -2, "without a black knight: no fork, no change"},
        {KZ, "2r4k/1n6/8/8/3KQ3/8/1N6/8 b - - 0 1", 20, 0, 0, 0, "c8c4", "0 1", 0, -2, "two white attackers of the checker: no change"},
        {KZ, "r6k/8/8/8/8/8/6PP/7K b - - 0 1", 20, 0, 0, 0, "a8a1", "0 1", 0, -7,
         "a back-rank check of the boxed-in white king on the edge: -6 for the check, -1 for the king zone"},
        {KZ, "r6k/8/8/8/8/8/6PP/7K b - - 0 1", 12, 0, 0, 0, "a8a1", "*", 0, -6, "below fourteen plies no king-zone rule"},
        {KZ, "r6k/8/8/8/8/8/6PP/7K b - - 0 1", 20, 0, 0, 0, "a8a1", "2", 0, -6, "nor in the reduced filter"},
        {KZ, "r6k/8/8/8/8/8/6PP/6K1 b - - 0 1", 20, 0, 0, 0, "a8a1", "0 1", 0, -6, "the white king on g1 escapes to f2: no king-zone term"},
        {KZ, "8/8/8/8/7P/4K3/5p2/7k b - - 0 1", 20, 0, 0x0002, 0, "f2f1n", "*", 0, -2,
         "a knight promotion's check takes neither the node-flag nor the hanging branch"},
        {KZ, "3r3k/8/8/3n4/8/8/R7/3K4 b - - 0 1", 20, 0, 0, 0, "d5c3", "0 1", -8, -3,
         "discovered check whose loose knight attacks the lone rook: -3 fine (its rank - 5), the rook's rank, then dominant Black's attack -5"},
        {KZ, "3r3k/8/8/3n4/8/8/R7/3K4 b - - 0 1", 20, 0, 0, 0, "d5c3", "2", -3, -3, "the reduced filter: the discovered check's term only"},
    };
    CheckRows(rows, std::size(rows));
}

// The escape of an attacked black figure and the pin of dominant Black.
TEST(ReplyFilterEscapeAndPinRules, ScoreChangesPerInstance)
{
    const TRow rows[] = {
        {KZ, "7k/8/8/3b4/4P3/5K2/8/8 b - - 0 1", 20, 0, 0, 0, "d5b7", "0 1", 0, -3,
         "a bishop attacked by a pawn escapes: its rank, 3 without rooks and queens"},
        {KZ, "7k/8/8/3b4/4P3/5K2/8/8 b - - 0 1", 20, 0, 0, 0, "d5b7", "2", 0, 0, "the reduced filter has no escape rule"},
        {KZ, "7k/8/8/3b4/4P3/5K2/8/8 b - - 0 1", 6, 0, 0, 0, "d5b7", "*", 0, 0, "near the leaves no escape rule"},
        {KZ, "7k/8/8/3b4/4P3/5K2/8/8 b - - 0 1", 20, SH_ASSERTBLACKKINGSURROUNDED, 0, 0, "d5b7", "*", 0, 0,
         "under SH_ASSERTBLACKKINGSURROUNDED an escape changes nothing"},
        {KZ, "7k/8/8/3b4/4P3/5K2/8/8 b - - 0 1", 20, SH_SWEEPINGWHITEROOK, 0, 0, "d5b7", "*", 0, 0,
         "under SH_SWEEPINGWHITEROOK only rooks count as attackers: the bishop was not en prise"},
        {KZ, "4r2k/8/8/8/7P/3K4/4p3/8 b - - 0 1", 12, 0, 0, 0, "e8a8", "0 1", 4, 0,
         "the rook leaves the running pawn to the white king: +4"},
        {KZ, "4r2k/8/8/8/7P/3K4/4p3/8 b - - 0 1", 20, 0, 0, 0, "e8a8", "0 1", 3, 0,
         "from fourteen plies on also the short probe: White has no quick way, -1"},
        {KZ, "4r2k/8/8/8/7P/3K4/4p3/8 b - - 0 1", 12, 0, 0, 0, "e8a8", "2", 0, 0, "the reduced filter has no running pawn"},
        {KZ, "4r2k/8/8/8/7P/3K4/4p3/8 b - - 0 1", 6, 0, 0, 0, "e8a8", "*", 0, 0, "nor does any instance near the leaves"},
        {KZ, "4r2k/8/8/8/7P/3K4/4p3/8 b - - 0 1", 12, 0, 0, 0, "e8e6", "*", 0, 0, "the rook still guards the pawn: nothing"},
        {KZ, "r6k/8/8/8/8/3N4/8/3K4 b - - 0 1", 20, 0, 0, 0, "a8d8", "*", -5, 0, "a rook pins the knight to the king, not hanging"},
        {KZ, "7k/r7/8/8/8/8/1p6/3N1K2 b - - 0 1", 20, 0, 0, 0, "b2b1q", "*", -5, 0, "a promoted queen pins the knight as well"},
        {KZ, "7k/r7/8/8/8/8/1p6/3N1K2 b - - 0 1", 20, 0, 0, 0, "b2b1r", "*", -5, 0, "so does a promoted rook"},
        {KZ, "7k/r7/8/8/8/8/1p6/3N1K2 b - - 0 1", 20, 0, 0, 0, "b2b1b", "*", 0, 0, "a promoted bishop pins nothing on the rank"},
    };
    CheckRows(rows, std::size(rows));
}

// Captures: the captured figure's rank, the figure it was about to win, heavy losses under
// SH_FINDFORCEDMATE and without it. The won-figure rule belongs to Modes 0 and 1 away from the leaves.
TEST(ReplyFilterCaptureRules, ScoreChangesPerInstance)
{
    const TRow rows[] = {
        {CP, "4r2k/8/8/8/8/8/6B1/4R1NK b - - 0 1", 20, 0, 0, 0, "e8e1", "*", -3, -2,
         "White's last rook, two minor figures left: -3 for the rook, -2 fine for the loss"},
        {CP, "4r2k/8/8/8/8/8/P7/4Q2K b - - 0 1", 20, SH_FINDFORCEDMATE, 0, 0, "e8e1", "*", -15, 0,
         "White's only queen under SH_FINDFORCEDMATE, no checking promotion: -4 and -11, the general loss rule skipped"},
        {CP, "k7/6P1/8/8/8/4r3/7K/4Q3 b - - 0 1", 20, SH_FINDFORCEDMATE, 0, 0, "e3e1", "*", -4, -6,
         "a pawn still promotes with check: the general loss rule, -6 fine under SH_FINDFORCEDMATE, the pawn keeps the -11 off"},
        {CP, "1k6/8/8/8/8/4r3/8/R3R2K b - - 0 1", 20, SH_FINDFORCEDMATE, 0, 0, "e3e1", "*", -3, -2,
         "one of two rooks while Black keeps a rook: -2 fine"},
        {CP, "3r3k/2q5/8/3N4/8/8/8/KR6 b - - 0 1", 20, 0, 0, 0, "d8d5", "0 1", -6, 0,
         "the knight was about to win the queen: the queen's rank as well"},
        {CP, "3r3k/2q5/8/3N4/8/8/8/KR6 b - - 0 1", 20, 0, 0, 0, "d8d5", "2", -2, 0, "the reduced filter has no won-figure rule"},
        {CP, "3r3k/2q5/8/3N4/8/8/8/KR6 b - - 0 1", 6, 0, 0, 0, "d8d5", "*", -2, 0, "nor does any instance near the leaves"},
    };
    CheckRows(rows, std::size(rows));
}

void TraceBishopOnF6(TChessboard& b) { b.PlyStack->SearchState.Data.MainDiagonalBlackField = Sq("f6"); }

// The figure SH_DONTLEAVEMAINDIAGONAL traces, on the black king's diagonal: leaving the diagonal costs
// -20, a capture counts its rank twice. Every instance with the heuristic in force.
TEST(ReplyFilterCaptureRules, TheTracedDiagonalFigure)
{
    const char* fen = "7k/8/5b2/8/8/2N5/P7/K7 b - - 0 1";
    const u32 h = SH_DONTLEAVEMAINDIAGONAL;
    const TRow rows[] = {
        {CP, fen, 20, h, 0, 0, "f6g5", "*", -20, 0, "off the diagonal", 0, &TraceBishopOnF6},
        {CP, fen, 20, h, 0, 0, "f6e5", "*", 0, 0, "along the diagonal", 0, &TraceBishopOnF6},
        {CP, fen, 20, h, 0, 0, "f6c3", "*", -6, 0, "a capture on the diagonal: the knight's rank (3 without rooks and queens) twice", 0,
         &TraceBishopOnF6},
        {CP, fen, 20, 0, 0, 0, "f6g5", "*", 0, 0, "without the heuristic nothing is traced", 0, &TraceBishopOnF6},
        {CP, fen, 20, 0, 0, 0, "f6c3", "*", -3, 0, "and a capture counts its rank once", 0, &TraceBishopOnF6},
        {CP, fen, 20, h | SH_FINDFORCEDMATE, 0, 0, "f6g5", "0- 2-", 0, 0, "filtered under SH_FINDFORCEDMATE alone: nothing traced", 0,
         &TraceBishopOnF6},
    };
    CheckRows(rows, std::size(rows));
}

// Further capture rules: a seventh-rank pawn that could have promoted, pawn endings, the surround
// capture under SH_ASSERTBLACKKINGSURROUNDED.
TEST(ReplyFilterFurtherCaptureRules, ScoreChangesPerInstance)
{
    const TRow rows[] = {
        {CP, "8/1P5r/8/8/8/7k/8/KR6 b - - 0 1", 20, 0, 0, 0, "h7b7", "*", -1, -6, "the pawn would have promoted; White keeps a rook"},
        {CP, "8/1P5r/8/8/8/7k/8/KQ6 b - - 0 1", 20, 0, 0, 0, "h7b7", "*", -1, 0, "White keeps a queen: nothing"},
        {CP, "5rk1/8/5N2/8/8/8/P7/7K b - - 0 1", 20, SH_ASSERTBLACKKINGSURROUNDED, 0, 0, "f8f6", "*", -7, 0,
         "a knight taken beside the black king, no secure promotion left: -5"},
        {CP, "5rk1/8/5N2/8/8/8/P7/7K b - - 0 1", 20, 0, 0, 0, "f8f6", "*", -2, 0, "without the heuristic only the rank"},
        {CP, "5rk1/8/5N2/8/8/8/P7/7K b - - 0 1", 20, 0, 0x0100, 0, "f8f6", "*", -4, 0,
         "node flag 0x100 and no secure white promotion after the capture: the rank once more"},
        {CP, "5rk1/1P6/5N2/8/8/8/8/7K b - - 0 1", 20, 0, 0x0100, 0, "f8f6", "*", -2, 0,
         "the rook left b8 to the pawn, which now promotes securely: the rank alone"},
        {CP, "2r1k3/8/8/2N5/8/8/P7/7K b - - 0 1", 20, 0, 0x0002, 0, "c8c5", "0 1", -5, 0,
         "a black king on the edge with room and a capturing rook White cannot safely challenge: -3"},
        {CP, "2r1k3/8/8/2N5/8/8/P7/7K b - - 0 1", 20, 0, 0x0002, 0, "c8c5", "2", -2, 0, "the reduced filter has no free-king rule"},
        {CP, "2r1k3/8/8/2N5/8/8/P7/7K b - - 0 1", 20, 0, 0, 0, "c8c5", "*", -2, 0, "without node flag 0x2: the rank alone"},
        {CP, "5rk1/8/5N2/8/8/8/P7/7K b - - 0 1", 20, SH_ASSERTBLACKKINGSURROUNDED | SH_FINDFORCEDMATE, 0, 0, "f8f6", "0+ 1 2+", -7, 0,
         "with the heuristics test the enclosure heuristic is read"},
        {CP, "5rk1/8/5N2/8/8/8/P7/7K b - - 0 1", 20, SH_ASSERTBLACKKINGSURROUNDED | SH_FINDFORCEDMATE, 0, 0, "f8f6", "0- 2-", -2, 0,
         "without it the board is filtered under SH_FINDFORCEDMATE alone"},
    };
    CheckRows(rows, std::size(rows));
}

// Pawn endings: a capture of a white pawn while White has only king and pawns. A retake spares the
// reply whenever the captured pawn was not White's last (taking the last one leaves White nothing to
// mate with, and the move maker ends White's chances before any rule).
TEST(ReplyFilterFurtherCaptureRules, PawnEndingCaptureIsSparedByARetakeWhileWhiteKeepsAPawn)
{
    const TRow rows[] = {
        {CP, "8/8/8/8/6P1/7k/1P5r/K7 b - - 0 1", 20, 0, 0, 0, "h2b2", "0 1", -1, 3, "White keeps a pawn and retakes: spared"},
        {CP, "8/8/8/8/6P1/7k/1P5r/K7 b - - 0 1", 20, 0, 0, 0, "h2b2", "2", -1, 2, "the reduced filter has no retake test: -1 fine"},
    };
    CheckRows(rows, std::size(rows));
}

// The watched list of SH_DONTLETFIGUREUNBLOCK: the black knight on a3, its jumps b1 open and c2, c4,
// b5 held by black pawns.
void WatchKnightOnA3(TChessboard& b)
{
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    s.UnblockCount = 1;
    s.UnblockCurrentFields[0] = s.UnblockRootFields[0] = Sq("a3");
    s.bUnblockListPerBoard = 0;
    s.UnblockCandidateCount = 0;
    std::memset(b.DontLetFigureUnblock, 255, sizeof b.DontLetFigureUnblock);
    b.DontLetFigureUnblock[0] = Sq("a3");
}

// SH_DONTLETFIGUREUNBLOCK: a reply that frees a watched figure, weighed by what a promotion brings.
TEST(ReplyFilterDontLetFigureUnblockRules, FreeingAWatchedFigure)
{
    const char* fen = "7k/8/8/1p6/2p4P/n5K1/2p5/8 b - - 0 1";
    const u32 h = SH_DONTLETFIGUREUNBLOCK;
    const TRow rows[] = {
        {SH, fen, 20, h, 0, 0, "c4c3", "0 1", -4, 0, "a pawn steps off a jump square of the knight: strength 2, doubled", 0, &WatchKnightOnA3},
        {SH, fen, 20, h, 0, 0, "c2c1q", "0 1", -4, 0, "a queen promotion frees it the same", 0, &WatchKnightOnA3},
        {SH, fen, 20, h, 0, 0, "c2c1r", "0 1", -2, 0, "a rook promotion: strength 2 as it is", 0, &WatchKnightOnA3},
        {SH, fen, 20, h, 0, 0, "c2c1b", "0 1", -1, 0, "a bishop promotion: half", 0, &WatchKnightOnA3},
        {SH, fen, 20, h, 0, 0, "c2c1n", "0 1", -1, 0, "a knight promotion: half", 0, &WatchKnightOnA3},
        {SH, fen, 20, h, 0, 0, "c4c3", "2", 0, 0, "the reduced filter has none of these rules", 0, &WatchKnightOnA3},
        {SH, fen, 20, 0, 0, 0, "c4c3", "*", 0, 0, "without the heuristic nothing", 0, &WatchKnightOnA3},
        {SH, fen, 20, h | SH_FINDFORCEDMATE, 0, 0, "c4c3", "0+ 1", -4, 0, "the heuristics test reads the heuristic", 0, &WatchKnightOnA3},
        {SH, fen, 20, h | SH_FINDFORCEDMATE, 0, 0, "c4c3", "0-", -4, 0,
         "filtered under SH_FINDFORCEDMATE alone, the rule still watches the figures of the entry heuristics", 0, &WatchKnightOnA3},
        {SH, fen, 20, h | SH_FINDFORCEDMATE, 0, 0, "c4c3", "2", 0, 0, "the reduced filter has none of these rules", 0, &WatchKnightOnA3},
        {SH, fen, 20, h, 0, 0, "h8g8", "*", 0, 0, "a reply elsewhere frees nothing", 0, &WatchKnightOnA3},
    };
    CheckRows(rows, std::size(rows));
}

// The rook on h3 stands twice in the watched list (two used entries).
void WatchRookOnH3Twice(TChessboard& b)
{
    WatchKnightOnA3(b);
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    s.UnblockCount = 2;
    for (int i = 0; i < 2; ++i) s.UnblockCurrentFields[i] = s.UnblockRootFields[i] = b.DontLetFigureUnblock[i] = Sq("h3");
}

// SH_DONTLETFIGUREUNBLOCK on a board that holds the heuristic itself: the move maker moves the first watched
// entry of the moved figure along. The instances without the heuristics test use the obstruction test that
// first brings every used entry of the child up to its last move, so the square that the rook left does not
// count as an obstruction through a second entry; the instances with it test the list as the move left it.
TEST(ReplyFilterDontLetFigureUnblockRules, ObstructionTestFollowsTheMovedFigureWithoutTheHeuristicsTest)
{
    const char* fen = "7k/8/8/8/8/7r/8/K7 b - - 0 1";
    const u32 h = SH_DONTLETFIGUREUNBLOCK;
    const TRow rows[] = {
        {SH, fen, 20, h, 0, 0, "h3h5", "0+ 1", 1, 0, "with the heuristics test: the second entry still on h3, +1", 0, &WatchRookOnH3Twice},
        {SH, fen, 20, h, 0, 0, "h3h5", "0-", 0, 0, "without it: both entries follow the rook", 0, &WatchRookOnH3Twice},
    };
    CheckRows(rows, std::size(rows));
}

// SH_DONTLETFIGUREUNBLOCK with the second-word flag 0x4000: the white king's walk and SH_KEYFIELD.
TEST(ReplyFilterDontLetFigureUnblockRules, ScoreChangesPerInstance)
{
    const u32 h = SH_DONTLETFIGUREUNBLOCK | SH_KEYFIELD;
    const TRow rows[] = {
        {SH, "7k/8/8/8/8/8/8/K7 b - - 0 1", 20, h, 0, 0x4000, "h8g8", "0 1", 0, -6, "SH_KEYFIELD: a king reply, -6 fine"},
        {SH, "7k/8/8/8/8/8/8/K7 b - - 0 1", 20, h, 0, 0x4000, "h8g8", "2", 0, 0, "the reduced filter has none of these rules"},
        {SH, "7k/8/8/8/8/8/8/K7 b - - 0 1", 20, SH_DONTLETFIGUREUNBLOCK, 0, 0x4000, "h8g8", "*", 0, 0, "without SH_KEYFIELD"},
        {SH, "7k/8/8/8/8/8/8/K7 b - - 0 1", 20, h, 0, 0, "h8g8", "*", 0, 0, "without the flag"},
        {SH, "7k/8/8/8/8/8/8/K7 b - - 0 1", 2, h, 0, 0x4000, "h8g8", "*", 0, 0, "two plies left: no rule"},
        {SH, "7k/8/8/8/8/8/8/K7 b - - 0 1", 12, h, 0, 0x4000, "h8g8", "*", 0, 0, "below fourteen plies the flag's rules rest"},
        {SH, "7k/8/8/8/8/8/PP6/KB6 b - - 0 1", 20, h, 0, 0x4000, "h8g8", "0 1", -4, -6, "the white king walled in: no walk, -4"},
        {SH, "7k/8/8/8/8/8/8/K7 b - - 0 1", 20, h | SH_FINDFORCEDMATE, 0, 0x4000, "h8g8", "0+ 1", 0, -6, "the heuristics test reads them"},
        {SH, "7k/8/8/8/8/8/8/K7 b - - 0 1", 20, h | SH_FINDFORCEDMATE, 0, 0x4000, "h8g8", "0- 2", 0, 0,
         "filtered under SH_FINDFORCEDMATE alone: none"},
    };
    CheckRows(rows, std::size(rows));
}

// SH_KEEPKINGWITHINEXTEDGE: the black king's distance to the centre.
TEST(ReplyFilterCentreDistanceRule, ScoreChangesPerInstance)
{
    const TRow rows[] = {
        {SH, "7k/8/8/8/8/8/PP6/K1N5 b - - 0 1", 20, SH_KEEPKINGWITHINEXTEDGE, 0, 0, "h8g7", "0 1", -1, 0, "one step closer: -1"},
        {SH, "7k/8/8/8/8/8/PP6/K1N5 b - - 0 1", 20, SH_KEEPKINGWITHINEXTEDGE, 0x0002, 0, "h8g7", "0 1", -2, 0, "with node flag 0x2: -2"},
        {SH, "7k/8/8/8/8/8/PP6/K1N5 b - - 0 1", 20, SH_KEEPKINGWITHINEXTEDGE, 0, 0, "h8g7", "2", 0, 0, "the reduced filter has no such rule"},
        {SH, "7k/8/8/8/8/8/PP6/K1N5 b - - 0 1", 12, SH_KEEPKINGWITHINEXTEDGE, 0, 0, "h8g7", "*", 0, 0, "nor below fourteen plies"},
        {SH, "7k/8/8/8/8/8/PP6/K1N5 b - - 0 1", 20, SH_KEEPKINGWITHINEXTEDGE, 0, 0x0800, "h8g7", "*", 0, 0, "nor with flag 0x800"},
        {SH, "7k/8/8/8/8/8/R7/K7 b - - 0 1", 20, SH_KEEPKINGWITHINEXTEDGE, 0, 0, "h8g7", "*", 0, 0, "nor with a white rook"},
        {SH, "7k/8/8/8/8/8/PP6/K1N5 b - - 0 1", 20, SH_KEEPKINGWITHINEXTEDGE, 0, 0, "h8g8", "*", 0, 0, "no gain: no change"},
        {SH, "7k/6b1/8/8/8/2P5/1B6/7K b - - 0 1", 20, SH_KEEPKINGWITHINEXTEDGE, 0, 0, "g7d4", "*", 0, 0,
         "the bishop opens the way; the pawn's capture keeps it open, but the bishop behind the pawn is tried too "
         "and its capture closes the way again: no gain"},
        {SH, "7k/6b1/8/8/8/2P5/1B6/7K b - - 0 1", 20, SH_KEEPKINGWITHINEXTEDGE, 0, 0, "g7d4", "2", 0, 0, "the reduced filter: nothing"},
        {SH, "7k/6b1/8/8/8/8/1B5P/7K b - - 0 1", 20, SH_KEEPKINGWITHINEXTEDGE, 0, 0, "g7d4", "*", 0, 0,
         "the bishop takes back and closes the way again: no gain"},
        {SH, "5rk1/5rn1/8/8/3N4/8/B7/1K6 b - - 0 1", 20, SH_KEEPKINGWITHINEXTEDGE, 0, 0, "g7f5", "0 1", -1, 0,
         "the knight opens the way; its square is held by the rook on f8 behind the pinned rook, a defender too: "
         "the knight's capture, which would close the way again, is not tried: -1"},
        {SH, "6k1/5rn1/8/8/3N4/8/B7/1K6 b - - 0 1", 20, SH_KEEPKINGWITHINEXTEDGE, 0, 0, "g7f5", "*", 0, 0,
         "the pinned rook alone is no defender: the knight takes back and closes the way again"},
    };
    CheckRows(rows, std::size(rows));
}

// The pawn-guard rule, the surrounded-king rules, the sea-snake rules, the sweeping-rook rules.
TEST(ReplyFilterPawnGuardAndHeuristicPatternRules, ScoreChangesPerInstance)
{
    const u32 surround = SH_DONTLOSEANYFIGURES | SH_ASSERTBLACKKINGSURROUNDED;
    const TRow rows[] = {
        {SH, "8/8/8/8/8/8/6kP/KBN5 b - - 0 1", 20, surround, 0, 0, "g2h2", "*", -2, 0, "a capturing king: -2; fewer free squares: nothing"},
        {SH, "7k/8/8/3n4/8/8/P7/R5K1 b - - 0 1", 20, surround, 0, 0, "d5b3", "*", 0, -2, "a knight attacks the white rook: -2"},
        {SH, "7k/8/8/3n4/8/8/P7/R5K1 b - - 0 1", 20, surround | SH_FINDFORCEDMATE, 0, 0, "d5b3", "0- 2-", 0, 0,
         "filtered under SH_FINDFORCEDMATE alone: nothing"},
        {SH, "7k/8/8/3n4/8/8/P7/R5K1 b - - 0 1", 20, surround, 0, 0, "d5c3", "*", 0, 0, "attacking nothing: nothing"},
        {SH, "8/8/8/8/8/8/6kP/KBN5 b - - 0 1", 20, SH_DONTLOSEANYFIGURES, 0, 0, "g2h2", "*", 0, 0, "one of the two heuristics: nothing"},
        {SH, "8/8/8/8/8/8/6kP/KBN5 b - - 0 1", 20, SH_ASSERTBLACKKINGSURROUNDED, 0, 0, "g2h2", "*", 0, 0, "the other alone: nothing"},
        {SH, "7k/8/8/8/6P1/8/KB5r/8 b - - 0 1", 20, SH_SEASNAKE, 0, 0, "h2b2", "*", -32, 0, "sea snake: a check -12, an officer taken -20"},
        {SH, "7k/p7/8/8/8/K7/2P5/4r3 b - - 0 1", 20, SH_SWEEPINGWHITEROOK, 0, 0, "a7a5", "*", 7, 0, "a pawn's double step +7"},
        {SH, "7k/p7/8/8/8/K7/2P5/4r3 b - - 0 1", 20, SH_SWEEPINGWHITEROOK, 0, 0, "a7a6", "*", 5, 0, "a single step +5"},
        {SH, "7k/p7/8/8/8/K7/2P5/4r3 b - - 0 1", 20, SH_SWEEPINGWHITEROOK, 0, 0, "e1e8", "*", 3, 0, "onto the king's rank, open line +3"},
        {SH, "7k/p7/8/8/8/K7/2P5/4r3 b - - 0 1", 20, SH_SWEEPINGWHITEROOK, 0, 0, "e1e5", "*", 0, 0, "elsewhere nothing"},
        {SH, "7k/p7/8/8/8/K7/2P5/4r3 b - - 0 1", 20, SH_SWEEPINGWHITEROOK, 0, 0, "h8g8", "*", 0, 0, "the king: nothing"},
        {SH, "7k/8/8/8/2K4P/8/p7/8 b - - 0 1", 20, SH_SWEEPINGWHITEROOK, 0, 0, "a2a1q", "*", -2, 0, "a queen promotion no rook attacks: -2"},
        {SH, "7k/8/8/8/2K4P/8/p7/8 b - - 0 1", 20, SH_SWEEPINGWHITEROOK, 0, 0, "a2a1n", "*", -1, 0, "another promotion: -1"},
        {SH, "7k/8/8/8/8/1K6/p7/6R1 b - - 0 1", 20, SH_SWEEPINGWHITEROOK, 0, 0, "a2a1q", "*", 5, 0, "a white rook takes the new queen: +5"},
        {SH, "r6k/8/8/8/2K4P/8/p7/6R1 b - - 0 1", 20, SH_SWEEPINGWHITEROOK, 0, 0, "a2a1q", "*", -2, 0,
         "the rook attacks the new queen, the a8 rook guards it: -2"},
        {SH, "r6k/8/8/8/2K4P/8/p7/6R1 b - - 0 1", 20, SH_SWEEPINGWHITEROOK, 0, 0, "a2a1r", "*", -1, 0, "the same with a new rook: -1"},
        {KZ, "7k/8/8/8/7P/7K/pp6/r7 b - - 0 1", 20, 0, 0, 0, "a1b1", "*", 0, 0, "onto b1 below the b2 pawn: no pawn-guard term"},
        {KZ, "7k/8/8/8/7P/7K/pp6/r7 b - - 0 1", 20, 0, 0, 0, "a1c1", "0 1", -1, -8,
         "a1 left below the a2 pawn: -7, and -1 more as Black threatens nothing against a2; the short probe of the running pawn -1"},
        {KZ, "7k/8/8/8/7P/7K/pp6/r7 b - - 0 1", 20, 0, 0, 0, "a1c1", "2", 0, -7, "the reduced filter: -7 alone"},
    };
    CheckRows(rows, std::size(rows));
}

// Plain play over three plies: some legal reply mates or stalemates White, ends White's chances by the
// move maker's own rule, or leaves White only moves after which Black does so.
bool DoesSomeReplyRefuteWithinThreePlies(TChessboard& node)
{
    const auto whiteDone = [](TChessboard& b) { return ListLegalMoves(b).empty(); };
    const auto make = [](TChessboard& b, TMove m, TChessboard*& child) {
        child = b.PlyStack->ChildSlot(b.PliesLeft);
        *child = b;
        child->Parent = &b;
        return child->MakeBlackMove(&m, false);
    };
    for (const TMove& reply : ListLegalMoves(node)) {
        TChessboard* child = nullptr;
        const i8 made = make(node, reply, child);
        if (made < 0) return true;
        if (made == 0) continue;
        if (whiteDone(*child)) return true;
        bool everyWhiteMoveLoses = true;
        for (const TMove& w : ListLegalMoves(*child)) {
            TChessboard* grand = child->PlyStack->ChildSlot(child->PliesLeft);
            if (!MakeMoveAsChess(*child, *grand, w)) continue;
            bool refuted = false;
            for (const TMove& r2 : ListLegalMoves(*grand)) {
                TChessboard* great = nullptr;
                const i8 m2 = make(*grand, r2, great);
                if (m2 < 0 || (m2 > 0 && whiteDone(*great))) {
                    refuted = true;
                    break;
                }
            }
            if (!refuted) {
                everyWhiteMoveLoses = false;
                break;
            }
        }
        if (everyWhiteMoveLoses) return true;
    }
    return false;
}

std::set<u32> MoveSet(const TMove* moves, int count)
{
    std::set<u32> s;
    for (int i = 0; i < count; ++i) s.insert(moves[i].From | moves[i].To << 8 | moves[i].PromotionType() << 16);
    return s;
}

// The node's marks of the leaves: fewer than 8 (14) plies left, or a search nested in a mate probe, where
// the guard tests of the rules do not run whatever the plies; the reduced filter is always near them. A
// running deepening search alone does not mark the node: there the plies decide.
TEST(ReplyFilterNodeAnalysis, NearTheLeavesMarks)
{
    const struct {
        int Plies;
        u8 Deepening, MateProbe;
        bool Reduced, Near8, Near14;
    } kCases[] = {
        {20, 0, 0, false, false, false}, {8, 0, 0, false, false, true}, {6, 0, 0, false, true, true},
        {20, 1, 0, false, false, false}, {20, 0, 1, false, true, true}, {20, 2, 0, false, false, false},
        {12, 1, 0, false, false, true},  {20, 1, 1, false, true, true},
        {20, 0, 0, true, true, true},
    };
    for (const auto& c : kCases) {
        TProblemContext problem;
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp("7k/8/8/3b4/4P3/5K2/8/8 b - - 0 1", c.Plies, error)) << error;
        TChessboard& b = position.Root();
        b.Problem = &problem;
        TSearchStateData& d = b.PlyStack->SearchState.Data;
        d.DeepeningNesting = c.Deepening;
        d.MateProbeNesting = c.MateProbe;
        TReplyFilterNode n;
        n.Reduced = c.Reduced;
        AnalyseReplyFilterNode(n, b);
        const std::string what = std::to_string(c.Plies) + " plies, deepening " + std::to_string(c.Deepening) + ", probe " +
                                 std::to_string(c.MateProbe) + (c.Reduced ? ", reduced" : "");
        EXPECT_EQ(n.Near8, c.Near8) << what;
        EXPECT_EQ(n.Near14, c.Near14) << what;
        d.DeepeningNesting = d.MateProbeNesting = 0;
    }
}

// Without heuristics every instance keeps exactly the legal replies on the hand positions of the
// tables above, also where the rules change the keys: a rule only orders. A node ends only with a
// refutation that holds by plain play, and never in the analysis' filter, which reports and goes on.
TEST(ReplyFilterSecondGroupInstances, WithoutHeuristicsEveryInstanceKeepsExactlyTheLegalReplies)
{
    struct TInstance {
        const char* Name;
        int (*Run)(TChessboard&, u8, TMove*);
    };
    const TInstance instances[] = {
        {"<0,false,false>", &FilterAndOrderDefenderReplies<0, false, false>}, {"<0,false,true>", &FilterAndOrderDefenderReplies<0, false, true>},
        {"<0,true,false>", &FilterAndOrderDefenderReplies<0, true, false>},   {"<0,true,true>", &FilterAndOrderDefenderReplies<0, true, true>},
        {"<1,true,false>", &FilterAndOrderDefenderReplies<1, true, false>},   {"<1,true,true>", &FilterAndOrderDefenderReplies<1, true, true>},
        {"<2,false,false>", &FilterAndOrderDefenderReplies<2, false, false>}, {"<2,true,false>", &FilterAndOrderDefenderReplies<2, true, false>},
        {"<2,true,true>", &FilterAndOrderDefenderReplies<2, true, true>},
    };
    const char* fens[] = {
        "k7/8/8/8/3K3Q/8/8/r7 b - - 0 1",    "8/8/8/8/7P/4K3/5p2/7k b - - 0 1",   "3r3k/8/8/3n4/8/8/R7/3K4 b - - 0 1",
        "7k/8/8/3b4/4P3/5K2/8/8 b - - 0 1",  "r6k/8/8/8/8/3N4/8/3K4 b - - 0 1",  "7k/r7/8/8/8/8/1p6/3N1K2 b - - 0 1",
        "4r2k/8/8/8/8/8/6B1/4R1NK b - - 0 1", "k7/6P1/8/8/8/4r3/7K/4Q3 b - - 0 1", "3r3k/2q5/8/3N4/8/8/8/KR6 b - - 0 1",
        "8/1P5r/8/8/8/7k/8/KR6 b - - 0 1",   "5rk1/8/5N2/8/8/8/P7/7K b - - 0 1",  "8/8/8/8/6P1/7k/1P5r/K7 b - - 0 1",
        "7k/8/8/8/8/8/PP6/KB6 b - - 0 1",    "8/8/8/8/8/8/6kP/KBN5 b - - 0 1",   "k1q5/8/8/8/3K3Q/8/8/2r5 b - - 0 1",
        "7k/6b1/8/8/8/2P5/1B6/7K b - - 0 1", "7k/6b1/8/8/8/8/1B5P/7K b - - 0 1",  "2r1k3/8/8/2N5/8/8/P7/7K b - - 0 1",
        "2r4k/1n6/8/8/3KQ3/8/8/8 b - - 0 1", "7k/8/5b2/8/8/2N5/P7/K7 b - - 0 1",    "7k/8/8/1p6/2p4P/n5K1/2p5/8 b - - 0 1",
        "4r2k/8/8/8/7P/3K4/4p3/8 b - - 0 1", "5rk1/1P6/5N2/8/8/8/8/7K b - - 0 1",  "7k/8/8/3n4/8/8/P7/R5K1 b - - 0 1", "r6k/8/8/8/8/8/6PP/7K b - - 0 1",     "7k/8/8/8/6P1/8/KB5r/8 b - - 0 1",
        "7k/p7/8/8/8/K7/2P5/4r3 b - - 0 1",    "7k/8/8/8/8/1K6/p7/6R1 b - - 0 1",   "7k/8/8/8/7P/7K/pp6/r7 b - - 0 1",
    };
    for (const char* fen : fens)
        for (int plies : {10, 14, 20})
            for (const TInstance& in : instances) {
                TProblemContext problem;
                TBenchPosition position;
                std::string error;
                ASSERT_TRUE(position.SetUp(fen, plies, error)) << fen;
                problem.SetStipulation((i16)(plies / 2 + 1));
                TChessboard& b = position.Root();
                b.Problem = &problem;
                b.Heur = 0;
                TMove moves[ReplyListCapacity], legal[ReplyListCapacity];
                const u8 n = GenerateFullBlackMoveList(b, moves);
                ASSERT_GT(n, 0) << fen;
                std::memcpy(legal, moves, sizeof(TMove) * n);
                const int legalCount = KeepLegalBlackMoves(b, legal, n);
                // A logging instance writes its lines to a scratch file, never beside the program.
                std::unique_ptr<FILE, int (*)(FILE*)> log(std::tmpfile(), &std::fclose);
                ASSERT_NE(log, nullptr);
                TSearchStateData& s = b.PlyStack->SearchState.Data;
                s.MovesLogFile = log.get();
                s.MovesLogContext = s.ContextNumber;
                const TChessboard before = b;
                const int r = in.Run(b, n, moves);
                s.MovesLogFile = nullptr;
                ASSERT_EQ(std::memcmp(&before, &b, sizeof b), 0) << in.Name << " " << fen;
                if (r < 0) {
                    // Only an exact verdict ends a node without heuristics: a refutation that holds by play.
                    EXPECT_NE(in.Name[1], '1') << in.Name << " " << fen << ": the analysis reports and goes on";
                    EXPECT_EQ(r, -2) << in.Name << " " << fen << " plies " << plies;
                    EXPECT_TRUE(DoesSomeReplyRefuteWithinThreePlies(b)) << in.Name << " " << fen << " plies " << plies;
                    continue;
                }
                if (r == 1 && legalCount != 1) {
                    // A reply that ends White's chances by the move maker's own rule comes first alone.
                    TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
                    child = b;
                    child.Parent = &b;
                    TMove first = moves[0];
                    EXPECT_LT(child.MakeBlackMove(&first, false), 0) << in.Name << " " << fen;
                    continue;
                }
                ASSERT_EQ(r, legalCount) << in.Name << " " << fen << " plies " << plies << ": no verdict and no pruned legal reply";
                EXPECT_EQ(MoveSet(moves, r), MoveSet(legal, legalCount)) << in.Name << " " << fen << " plies " << plies;
                for (int k = r; k < n; ++k) EXPECT_EQ(moves[k].SortKey, PrunedSortKey) << in.Name << " " << fen;
            }
}

} // namespace
