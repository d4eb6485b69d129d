// The reply filter's rules for figure replies, attacks on the white queen, White's pawn play, the
// king edge, the lone black figure and the closing rules, pinned per instance of the one filter:
// each row names the instances it holds for (Mode 0/1/2, with or without the heuristics test) and
// the change of the two scores that the rule makes on a hand position. The decisions behind the
// rows are in ReplyFilterDecisionsC.md beside this file.
#include <cstring>
#include <string>

#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/replyfilters/DefenderReplyFilters.h"
#include "search/replyfilters/ReplyFilterNode.h"
#include "search/replyfilters/ReplyFilterRules.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// The instances of the one filter; the modes are bits of a row's instance mask.
struct TKind {
    const char* Name;
    u8 Mode;
    bool Verify;
    bool Log;
};
const TKind kKinds[] = {
    {"<0,false,false>", 0, false, false}, {"<0,false,true>", 0, false, true}, {"<0,true,false>", 0, true, false},
    {"<0,true,true>", 0, true, true},     {"<1,true,false>", 1, true, false}, {"<1,true,true>", 1, true, true},
    {"<2,false,false>", 2, false, false}, {"<2,true,false>", 2, true, false}, {"<2,true,true>", 2, true, true},
};
enum : u8 { M0 = 1, M1 = 2, M2 = 4, M01 = M0 | M1, MAll = M0 | M1 | M2 };
// A row's instance column: its modes and, when not Any, the value of VerifyHeuristics.
enum TVerify : int { Any = -1, Without = 0, With = 1 };

enum TRule { FigureRules, QueenAttack, LatePawnEdgeExchange, Closing };

struct TRow {
    const char* Name;
    const char* Fen;
    int Plies;
    u32 Heur;
    u16 NodeFlags;
    void (*Tweak)(TChessboard&);  // board or problem values the row needs, or nullptr
    const char* Reply;
    u8 Modes;
    TVerify Verify;
    int Main;
    int Fine;
};

// A node with Black to move, prepared as the given instance prepares it: the reduced filter takes
// every node as one near the leaves, and without the heuristics test a FindForcedMate board is
// filtered under SH_FINDFORCEDMATE alone.
struct TInstanceNode {
    TProblemContext Problem;
    TBenchPosition Position;
    TReplyFilterNode N;
    TMove Reply{};
    TReplyScore Score;

    bool SetUp(const TRow& row, const TKind& kind)
    {
        std::string error;
        if (!Position.SetUp(row.Fen, row.Plies, error)) return false;
        Problem.SetStipulation((i16)(row.Plies / 2 + 1));
        TChessboard& b = Position.Root();
        b.Problem = &Problem;
        b.Heur = !kind.Verify && (row.Heur & SH_FINDFORCEDMATE) ? (u32)SH_FINDFORCEDMATE : row.Heur;
        b.NodeFlags |= row.NodeFlags;
        if (row.Tweak) row.Tweak(b);
        N.Reduced = kind.Mode == 2;
        N.Mode = kind.Mode;
        N.VerifyHeuristics = kind.Verify;
        N.LogMoves = kind.Log;
        N.EntryHeur = row.Heur;
        AnalyseReplyFilterNode(N, b);
        StartReplyFilterPass(N);
        return true;
    }
    // Plays the reply and runs the chain's rules before the tested group, which set what it reads
    // (discovered check, the unblock adjustment, the en-prise verdict of the from square).
    bool Play(const char* text)
    {
        TChessboard& b = Position.Root();
        Reply = TMove{Sq(std::string(text, 2).c_str()), Sq(std::string(text + 2, 2).c_str()), 0, 0};
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        child = b;
        child.Parent = &b;
        if (child.MakeBlackMove(&Reply, false) <= 0) return false;
        Score = TReplyScore{};
        Score.Reply = &Reply;
        Score.Child = &child;
        Score.MovingFigure = b.Fields[Reply.From];
        Score.CapturedType = FigureType(b.Fields[Reply.To]);
        ScoreReplyByKingZoneAndCheckRules(N, Score);
        ScoreReplyBySpecialHeuristicRules(N, Score);
        ScoreReplyByCaptureAndPromotionRules(N, Score, false);
        return true;
    }
};

void RunRule(TRule rule, TReplyFilterNode& n, TReplyScore& s)
{
    switch (rule) {
    case FigureRules: ScoreFigureReplyByFigureRules(n, s); break;
    case QueenAttack: ScoreReplyByQueenAttackRules(n, s); break;
    case LatePawnEdgeExchange: ScoreReplyByLatePawnEdgeAndExchangeRules(n, s); break;
    case Closing: ScoreReplyByClosingRules(n, s); break;
    }
}

template <size_t N>
void CheckRows(TRule rule, const TRow (&rows)[N])
{
    for (const TRow& row : rows) {
        int covered = 0;
        for (const TKind& kind : kKinds) {
            if (!(row.Modes & (1u << kind.Mode)) || (row.Verify != Any && (int)kind.Verify != (int)row.Verify)) continue;
            ++covered;
            TInstanceNode node;
            ASSERT_TRUE(node.SetUp(row, kind)) << row.Name;
            ASSERT_TRUE(node.Play(row.Reply)) << row.Name;
            const int main0 = node.Score.Main, fine0 = node.Score.Fine;
            RunRule(rule, node.N, node.Score);
            EXPECT_EQ(node.Score.Main - main0, row.Main) << row.Name << " in " << kind.Name;
            EXPECT_EQ(node.Score.Fine - fine0, row.Fine) << row.Name << " in " << kind.Name;
        }
        EXPECT_GT(covered, 0) << row.Name << ": no instance matches the row";
    }
}

void TrackedFieldsInvalid(TChessboard& b) { b.FigureFieldsValid = 0; }

// Replies that attack the white queen, directly or by uncovering a slider, and the shared test of
// whether White then loses the queen. The queen on h1 is boxed in by its own figures.
TEST(ReplyFilterQueenAttackRules, ScoreChangesPerInstance)
{
    const char* knightAttack = "7k/8/8/8/8/3n4/6PP/1K4NQ b - - 0 1";
    // The a6 pawn walks in: a7 and a8 are out of Black's reach, though Black's knight can move.
    const char* knightAttackSixthRankPawn = "7k/8/P7/8/8/3n4/6PP/1K4NQ b - - 0 1";
    // Ng3 attacks the queen from a square the h2 pawn covers.
    const char* knightAttackCovered = "7k/8/8/8/4n3/8/6PP/1K4NQ b - - 0 1";
    const char* pawnAttackGuarded = "7k/8/4pp2/8/3Q4/8/6PP/7K b - - 0 1";
    const char* pawnAttackUnguarded = "6k1/8/4p3/8/3Q4/8/6PP/7K b - - 0 1";
    // Rd5+ lands on the queen's file behind the d3 pawn and checks the king on a5.
    const char* rookCheckBehindPawn = "3r3k/8/8/K7/8/3P4/8/3Q4 b - - 0 1";
    // The knight leaves g2 and uncovers the bishop d5, held by the e6 pawn.
    const char* discovered = "7k/8/4p3/3b4/8/8/6nP/1K4NQ b - - 0 1";
    const char* discoveredWhiteRook = "7k/8/4p3/3b4/8/R7/6nP/1K4NQ b - - 0 1";
    const TRow rows[] = {
        {"knight attack, White loses the queen: fine -2, -7", knightAttack, 20, 0, 0, nullptr, "d3f2", MAll, Any, -7, -2},
        {"the same with flag 0x2: -1 -7", knightAttack, 20, 0, 0x2, nullptr, "d3f2", MAll, Any, -8, 0},
        {"a sixth-rank pawn promotes: only fine -2", knightAttackSixthRankPawn, 20, 0, 0, nullptr, "d3f2", MAll, Any, 0, -2},
        {"knight on a square White covers: nothing", knightAttackCovered, 20, 0, 0, nullptr, "e4g3", M01, Any, 0, 0},
        {"near the leaves the cover is not tested", knightAttackCovered, 6, 0, 0, nullptr, "e4g3", M01, Any, -7, -2},
        {"reduced: the cover is not tested", knightAttackCovered, 20, 0, 0, nullptr, "e4g3", M2, Any, -7, -2},
        {"guarded pawn attack, the queen can step away: fine -2", pawnAttackGuarded, 20, 0, 0, nullptr, "e6e5", MAll, Any, 0, -2},
        {"unguarded pawn attack: nothing", pawnAttackUnguarded, 20, 0, 0, nullptr, "e6e5", M01, Any, 0, 0},
        {"reduced: an unguarded pawn attack counts", pawnAttackUnguarded, 20, 0, 0, nullptr, "e6e5", M2, Any, 0, -2},
        {"rook on the queen's file behind a pawn, check: -2 -1", rookCheckBehindPawn, 20, 0, 0, nullptr, "d8d5", MAll, Any, -3, 0},
        {"discovered attack, White loses the queen: -7", discovered, 20, 0, 0, nullptr, "g2e3", MAll, Any, -7, 0},
        {"discovered attack, White keeps a rook: nothing", discoveredWhiteRook, 20, 0, 0, nullptr, "g2e3", MAll, Any, 0, 0},
        {"tracked squares not valid: no rule of the block", knightAttack, 20, 0, 0, TrackedFieldsInvalid, "d3f2", MAll, Any, 0, 0},
    };
    CheckRows(QueenAttack, rows);
}

// The shared test on its own: White keeps the queen's worth when it has a rook, two minor figures,
// a safe line move of the queen or a safe promotion, counted on the board after the reply.
TEST(ReplyFilterQueenAttackRules, QueenAttackIsDecisiveOnlyWithoutAFallBack)
{
    struct TCase {
        const char* Fen;
        const char* Reply;
        bool Decisive;
        const char* Why;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/3n4/6PP/1K4NQ b - - 0 1", "d3f2", true, "boxed queen, one knight, no pawn to promote"},
        {"7k/8/P7/8/8/3n4/6PP/1K4NQ b - - 0 1", "d3f2", false, "the a6 pawn walks in"},
        {"7k/8/8/8/8/3n4/R5PP/1K4NQ b - - 0 1", "d3f2", false, "a white rook"},
        {"7k/8/8/8/8/3n4/B5PP/1K4NQ b - - 0 1", "d3f2", false, "two minor figures"},
        {"6k1/8/8/8/8/3n4/6P1/1K4NQ b - - 0 1", "d3f2", false, "the queen steps to h2"},
    };
    for (const TCase& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 20, error)) << c.Fen;
        TProblemContext problem;
        problem.SetStipulation(11);
        TChessboard& b = position.Root();
        b.Problem = &problem;
        TMove reply{Sq(std::string(c.Reply, 2).c_str()), Sq(std::string(c.Reply + 2, 2).c_str()), 0, 0};
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        child = b;
        child.Parent = &b;
        ASSERT_GT(child.MakeBlackMove(&reply, false), 0) << c.Fen;
        ASSERT_EQ(child.FigureFieldsValid, 1) << c.Fen;
        EXPECT_EQ(IsWhiteQueenAttackDecisive(child), c.Decisive) << c.Why;
    }
}

} // namespace
