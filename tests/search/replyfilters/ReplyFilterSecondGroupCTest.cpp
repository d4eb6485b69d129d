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
#include "search/boardfacts/ReplyFilterNode.h"
#include "search/replyfilters/ReplyFilterRules.h"
#include "tests/search/replyfilters/ReplyFilterTestSupport.h"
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
        if (!PlayReplyOnChildSlot(b, text, Reply, Score)) return false;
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

void KeyFileD(TChessboard& b) { b.Problem->HeuristicParam1 = 3; }
// The key diagonal b1-h7, stored as a move.
void KeyDiagonalB1H7(TChessboard& b) { b.Problem->HeuristicParam2 = (i16)(Sq("b1") | Sq("h7") << 8); }
void KeyDiagonalA2G8(TChessboard& b) { b.Problem->HeuristicParam2 = (i16)(Sq("a2") | Sq("g8") << 8); }
void TrackedFieldsInvalid(TChessboard& b) { b.FigureFieldsValid = 0; }

// A black rook: can White win it on its new field, then the distance to its king (node flag 0x2),
// the key file, mobility and lines. Near the leaves and in the reduced filter the first step is left
// out.
TEST(ReplyFilterRookAndQueenRules, ScoreChangesPerInstance)
{
    // Rg2+: attacked by the king and the knight, held by the bishop only.
    const char* rookCheck = "7k/8/8/8/8/4N2b/r7/6K1 b - - 0 1";
    // Rd4: attacked by a pawn (resp. a knight), held by a pawn.
    const char* rookPawnAttacker = "7k/8/8/4p3/r7/4P3/8/7K b - - 0 1";
    const char* rookKnightAttacker = "7k/8/8/4p3/r7/1N6/8/7K b - - 0 1";
    // Rd7: the d-file is the key file; the rook's reach is the same on both fields.
    const char* rookKeyFile = "7k/r7/8/8/8/8/5PPP/6K1 b - - 0 1";
    // Qxd5+: the knight takes back, nothing holds d5.
    const char* queenLost = "3q3k/8/8/3P4/8/2N5/PP4K1/8 b - - 0 1";
    const char* queenTakesQueen = "3q3k/8/8/3Q4/8/2N5/PP4K1/8 b - - 0 1";
    // Qa8-c8: from 2 moves (b8, c8) to 14 (b8, a8, the c-file and d7-h3), far from both kings' zones.
    const char* queenGainsMobility = "q2k4/pp6/8/8/8/8/5PPP/6K1 b - - 0 1";
    const TRow rows[] = {
        {"rook held once, attacked twice, check deep: +3 +2 +1", rookCheck, 20, 0, 0, nullptr, "a2g2", M01, Any, 6, 0},
        {"the same before node flag 0x2 is read", rookCheck, 20, 0, 0x2, nullptr, "a2g2", M01, Any, 6, 0},
        {"the same with 11 plies or fewer: no deep-check point", rookCheck, 10, 0, 0, nullptr, "a2g2", M01, Any, 5, 0},
        {"near the leaves only the king distance of flag 0x2 (3 and 3)", rookCheck, 6, 0, 0x2, nullptr, "a2g2", M01, Any, 0, 0},
        {"reduced: only the king distance of flag 0x2", rookCheck, 20, 0, 0x2, nullptr, "a2g2", M2, Any, 0, 0},
        {"cheapest attacker a pawn: +3", rookPawnAttacker, 20, 0, 0x2, nullptr, "a4d4", M01, Any, 3, 0},
        {"reduced: no attack step, flag 0x2 gives sign(3 - 3)", rookPawnAttacker, 20, 0, 0x2, nullptr, "a4d4", M2, Any, 0, 0},
        {"cheapest attacker a knight, no capture: fine +2", rookKnightAttacker, 20, 0, 0x2, nullptr, "a4d4", M01, Any, 0, 2},
        {"onto the key file: -3", rookKeyFile, 20, SH_KEYLINE, 0, KeyFileD, "a7d7", MAll, Any, -3, 0},
        {"key file with FindForcedMate, heuristics tested: -3", rookKeyFile, 20, SH_KEYLINE | SH_FINDFORCEDMATE, 0, KeyFileD, "a7d7", MAll, With, -3, 0},
        {"key file with FindForcedMate, untested: FindForcedMate alone, reach unchanged", rookKeyFile, 20,
         SH_KEYLINE | SH_FINDFORCEDMATE, 0, KeyFileD, "a7d7", MAll, Without, 0, 0},
        {"lost queen capture with check: +5, fine +6", queenLost, 20, 0, 0, nullptr, "d8d5", M01, Any, 5, 6},
        {"lost queen capture with check, flag 0x2: +5 +4", queenLost, 20, 0, 0x2, nullptr, "d8d5", M01, Any, 9, 0},
        {"near the leaves a queen capture ends the rule", queenLost, 6, 0, 0, nullptr, "d8d5", M01, Any, 0, 0},
        {"reduced: a queen capture ends the rule", queenLost, 20, 0, 0, nullptr, "d8d5", M2, Any, 0, 0},
        {"lost queen takes the queen: +4", queenTakesQueen, 20, 0, 0, nullptr, "d8d5", M01, Any, 4, 6},
        {"lost queen takes the queen under FindForcedMate: +1", queenTakesQueen, 20, SH_FINDFORCEDMATE, 0, nullptr, "d8d5", M01, Any, 1, 6},
        {"reduced: queen takes the queen, nothing", queenTakesQueen, 20, SH_FINDFORCEDMATE, 0, nullptr, "d8d5", M2, Any, 0, 0},
        {"quiet queen move gaining 12 moves from 2: -trunc(12 / 4)", queenGainsMobility, 20, 0, 0, nullptr, "a8c8", MAll, Any, -3, 0},
    };
    CheckRows(FigureRules, rows);
}

// A black bishop: hanging on its new field, the key diagonal, cornered white knights; a black
// knight: centralisation unless it stood en prise.
TEST(ReplyFilterBishopAndKnightRules, ScoreChangesPerInstance)
{
    // Bf5 is taken by the e4 pawn and nothing holds it; f5 is on the key diagonal b1-h7.
    const char* hangingOnKeyDiagonal = "2b4k/8/8/8/4P3/8/5PPP/6K1 b - - 0 1";
    const char* bishopToTrapField = "7k/8/8/8/6b1/8/6PP/N6K b - - 0 1";
    // Be3-g1, Be3-c1 and Bc4-a2: the key diagonal left unset (-1) reads as the squares 255 and 255, and the
    // index differences of g1 (7) and a2 (9) to them pass the test, those of c1 (3) do not.
    const char* bishopToG1 = "7k/8/8/8/8/4b3/8/K7 b - - 0 1";
    const char* bishopToA2 = "7k/8/8/8/2b5/8/8/4K3 b - - 0 1";
    const char* bishopFromTrapField = "7k/8/8/8/b7/8/6PP/N6K b - - 0 1";
    // Na1-c2: ring 3 to ring 2. In the first position the rook a5 attacks the knight on a1.
    const char* knightEnPrise = "7k/8/8/R7/8/7K/8/n7 b - - 0 1";
    const char* knightSafe = "7k/8/8/8/7P/7K/8/n7 b - - 0 1";
    // Nf3+ jumps at the d2 rook; White has one figure, Black two.
    const char* knightCheckHitsRook = "b6k/8/8/4n3/8/8/3R4/6K1 b - - 0 1";
    const TRow rows[] = {
        {"hanging bishop: +2 and no key-diagonal bonus", hangingOnKeyDiagonal, 20, SH_KEYDIAGONAL, 0, KeyDiagonalB1H7, "c8f5", M01, Any, 2, 0},
        {"near the leaves: the key diagonal -3", hangingOnKeyDiagonal, 6, SH_KEYDIAGONAL, 0, KeyDiagonalB1H7, "c8f5", M01, Any, -3, 0},
        {"reduced: no hanging test, the key diagonal -3", hangingOnKeyDiagonal, 20, SH_KEYDIAGONAL, 0, KeyDiagonalB1H7, "c8f5", M2, Any, -3, 0},
        {"no key diagonal given: g1 passes the index test, -3", bishopToG1, 20, SH_KEYDIAGONAL, 0, nullptr, "e3g1", MAll, Any, -3, 0},
        {"no key diagonal given: c1 does not", bishopToG1, 20, SH_KEYDIAGONAL, 0, nullptr, "e3c1", MAll, Any, 0, 0},
        {"no key diagonal given: a2 passes, -3", bishopToA2, 20, SH_KEYDIAGONAL, 0, nullptr, "c4a2", MAll, Any, -3, 0},
        {"a key diagonal through a2: -3", bishopToA2, 20, SH_KEYDIAGONAL, 0, KeyDiagonalA2G8, "c4a2", MAll, Any, -3, 0},
        {"to a trap field of the knight on a1: -2", bishopToTrapField, 20, 0, 0, nullptr, "g4d1", MAll, Any, -2, 0},
        {"from a trap field of the knight on a1: +2", bishopFromTrapField, 20, 0, 0, nullptr, "a4b5", MAll, Any, 2, 0},
        {"knight en prise on its from field: no centralisation", knightEnPrise, 20, 0, 0, nullptr, "a1c2", M01, Any, 0, 0},
        {"near the leaves the en-prise verdict is not made", knightEnPrise, 6, 0, 0, nullptr, "a1c2", M01, Any, 0, -1},
        {"reduced: no en-prise verdict, centralisation -1", knightEnPrise, 20, 0, 0, nullptr, "a1c2", M2, Any, 0, -1},
        {"knight not en prise: centralisation -1", knightSafe, 20, 0, 0, nullptr, "a1c2", MAll, Any, 0, -1},
        {"checking knight: no centralisation, a white rook in reach -1", knightCheckHitsRook, 20, 0, 0, nullptr, "e5f3", MAll, Any, 0, -1},
    };
    CheckRows(FigureRules, rows);
}

// Replies that attack the white queen, directly or by uncovering a slider, and the shared test of
// whether White then loses the queen. The queen on h1 is boxed in by its own figures.
TEST(ReplyFilterQueenAttackRules, ScoreChangesPerInstance)
{
    const char* knightAttack = "7k/8/8/8/8/3n4/6PP/1K4NQ b - - 0 1";
    // The same knight jump checks the king on d1 as well.
    const char* knightAttackWithCheck = "7k/8/8/8/8/3n4/6PP/3K2NQ b - - 0 1";
    // The a6 pawn walks in: a7 and a8 are out of Black's reach, though Black's knight can move.
    const char* knightAttackSixthRankPawn = "7k/8/P7/8/8/3n4/6PP/1K4NQ b - - 0 1";
    // Ng3 attacks the queen from a square the h2 pawn covers.
    const char* knightAttackCovered = "7k/8/8/8/4n3/8/6PP/1K4NQ b - - 0 1";
    const char* pawnAttackGuarded = "7k/8/4pp2/8/3Q4/8/6PP/7K b - - 0 1";
    const char* pawnAttackUnguarded = "6k1/8/4p3/8/3Q4/8/6PP/7K b - - 0 1";
    // Rd5+ lands on the queen's file behind the d3 pawn and checks the king on a5.
    const char* rookCheckBehindPawn = "3r3k/8/8/K7/8/3P4/8/3Q4 b - - 0 1";
    // Bf6+ attacks the queen on c3, guarded by the g7 pawn, and checks the king on h4.
    const char* bishopAttackWithCheck = "6k1/6p1/8/4b3/7K/2Q5/PP6/8 b - - 0 1";
    // The knight leaves g2 and uncovers the bishop d5, held by the e6 pawn.
    const char* discovered = "7k/8/4p3/3b4/8/8/6nP/1K4NQ b - - 0 1";
    const char* discoveredWhiteRook = "7k/8/4p3/3b4/8/R7/6nP/1K4NQ b - - 0 1";
    const TRow rows[] = {
        {"knight attack, White loses the queen: fine -2, -7", knightAttack, 20, 0, 0, nullptr, "d3f2", MAll, Any, -7, -2},
        {"the same with flag 0x2: -1 -7", knightAttack, 20, 0, 0x2, nullptr, "d3f2", MAll, Any, -8, 0},
        {"with check: -7, -3, -1 (two white figures), fine -2", knightAttackWithCheck, 20, 0, 0, nullptr, "d3f2", MAll, Any, -11, -2},
        {"with check and flag 0x2: -1 -7 -3 -1", knightAttackWithCheck, 20, 0, 0x2, nullptr, "d3f2", MAll, Any, -12, 0},
        {"a sixth-rank pawn whose step leaves Black its moves saves nothing: -7, fine -2", knightAttackSixthRankPawn, 20, 0, 0, nullptr,
         "d3f2", MAll, Any, -7, -2},
        {"knight on a square White covers: nothing", knightAttackCovered, 20, 0, 0, nullptr, "e4g3", M01, Any, 0, 0},
        {"near the leaves the cover is not tested", knightAttackCovered, 6, 0, 0, nullptr, "e4g3", M01, Any, -7, -2},
        {"reduced: the cover is not tested", knightAttackCovered, 20, 0, 0, nullptr, "e4g3", M2, Any, -7, -2},
        {"guarded pawn attack, the queen can step away: fine -2", pawnAttackGuarded, 20, 0, 0, nullptr, "e6e5", MAll, Any, 0, -2},
        {"unguarded pawn attack: nothing", pawnAttackUnguarded, 20, 0, 0, nullptr, "e6e5", M01, Any, 0, 0},
        {"reduced: an unguarded pawn attack counts", pawnAttackUnguarded, 20, 0, 0, nullptr, "e6e5", M2, Any, 0, -2},
        {"rook on the queen's file behind a pawn, check: -2 -1", rookCheckBehindPawn, 20, 0, 0, nullptr, "d8d5", MAll, Any, -3, 0},
        {"bishop attack with check: fine -2, no check adjustment", bishopAttackWithCheck, 20, 0, 0, nullptr, "e5f6", MAll, Any, 0, -2},
        {"discovered attack, White loses the queen: -7", discovered, 20, 0, 0, nullptr, "g2e3", MAll, Any, -7, 0},
        {"discovered attack, White keeps a rook: nothing", discoveredWhiteRook, 20, 0, 0, nullptr, "g2e3", MAll, Any, 0, 0},
        {"tracked squares not valid: no rule of the block", knightAttack, 20, 0, 0, TrackedFieldsInvalid, "d3f2", MAll, Any, 0, 0},
    };
    CheckRows(QueenAttack, rows);
}

// White's advanceable pawn, a promotion the reply takes away, the guard beside the black king on the
// edge and the rescue of Black's lone figure.
TEST(ReplyFilterLatePawnEdgeAndLoneFigureRules, ScoreChangesPerInstance)
{
    const char* onlyPawnTaken = "4r2k/8/8/4P3/8/8/8/1Q5K b - - 0 1";
    // White's advanceable pawn on d7 (White has another pawn) taken from d8 with the queen behind
    // it on the d-file, from d8 without it, and from e8.
    const char* seventhRankPawnRetaken = "3r3k/3P4/8/8/8/8/7P/3Q3K b - - 0 1";
    const char* seventhRankPawnNotRetaken = "3r3k/3P4/8/8/8/8/7P/1Q5K b - - 0 1";
    const char* seventhRankPawnFromTheSide = "4b2k/3P4/8/8/8/8/7P/3Q3K b - - 0 1";
    // Rd8 covers b8: the b7 pawn no longer promotes safely. White has two figures and no queen.
    const char* promotionTaken = "7k/1P6/8/8/3r4/8/8/5BNK b - - 0 1";
    // The knight on b4 stands beside the black king on the a-file (edge distance 0).
    const char* guardLeavesEdgeKing = "8/7Q/8/k7/1n6/8/6PP/6K1 b - - 0 1";
    // The lone knight on c4 hangs to the f1 bishop and escapes to b6.
    const char* loneKnight = "7k/8/8/8/2n5/8/6PP/5BK1 b - - 0 1";
    const char* loneKnightWhiteRook = "7k/8/8/8/2n5/8/6PP/R4BK1 b - - 0 1";
    // The knight leaves d4 and opens the b2 bishop's line to the unguarded rook on f6.
    const char* opensLineToRook = "6k1/8/5r2/2p5/3n4/8/1B4PP/7K b - - 0 1";
    const TRow rows[] = {
        {"White's only pawn taken under node flag 0x8: -10", onlyPawnTaken, 20, 0, 0x8, nullptr, "e8e5", MAll, Any, -10, 0},
        {"without node flag 0x8 the pawn rule is silent", onlyPawnTaken, 20, 0, 0, nullptr, "e8e5", MAll, Any, 0, 0},
        {"seventh-rank pawn taken from the front, White takes back: nothing", seventhRankPawnRetaken, 20, 0, 0x8, nullptr, "d8d7", MAll, Any, 0, 0},
        {"seventh-rank pawn taken from the front, no retake: -5", seventhRankPawnNotRetaken, 20, 0, 0x8, nullptr, "d8d7", MAll, Any, -5, 0},
        // d7xe8 was a safe promotion: the lost-promotion rule adds -4 -2 (one white figure) -1, fine -2.
        {"seventh-rank pawn taken from the side: -5 though White takes back", seventhRankPawnFromTheSide, 20, 0, 0x8, nullptr, "e8d7", MAll, Any, -12, -2},
        {"secure promotion lost: -4 -1 -1, deep: fine -2", promotionTaken, 20, 0, 0, nullptr, "d4d8", MAll, Any, -6, -2},
        {"the same with flag 0x2: -2 more", promotionTaken, 20, 0, 0x2, nullptr, "d4d8", MAll, Any, -8, -2},
        {"the same with 18 plies: no fine point", promotionTaken, 18, 0, 0, nullptr, "d4d8", MAll, Any, -6, 0},
        {"the same under SH_SAVEQUEEN/ROOK: -7 more", promotionTaken, 20, SH_SAVEQUEENROOK, 0, nullptr, "d4d8", MAll, Any, -13, -2},
        {"the same under SH_DONTLETPROMOTEDQUEENMOVE: -1 -2 more", promotionTaken, 20, SH_DONTLETPROMOTEDQUEENMOVE, 0, nullptr, "d4d8", MAll, Any, -9, -2},
        {"a figure leaves the edge king's side: -1", guardLeavesEdgeKing, 20, SH_KEEPKINGONTHEEDGE, 0, nullptr, "b4d5", MAll, Any, -1, 0},
        {"the same with FindForcedMate, heuristics tested", guardLeavesEdgeKing, 20, SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE, 0, nullptr, "b4d5", MAll, With, -1, 0},
        {"the same untested: FindForcedMate alone, nothing", guardLeavesEdgeKing, 20, SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE, 0, nullptr, "b4d5", MAll, Without, 0, 0},
        {"lone knight escapes, no heavy figure: -3", loneKnight, 20, 0, 0, nullptr, "c4b6", M01, Any, -3, 0},
        {"lone knight escapes, White has a rook: -2", loneKnightWhiteRook, 20, 0, 0, nullptr, "c4b6", M01, Any, -2, 0},
        {"near the leaves the lone figure is not watched", loneKnight, 12, 0, 0, nullptr, "c4b6", M01, Any, 0, 0},
        {"reduced: no lone-figure rule", loneKnight, 20, 0, 0, nullptr, "c4b6", M2, Any, 0, 0},
        {"a rook newly exposed and unguarded, 34 plies: +3", opensLineToRook, 34, 0, 0, nullptr, "d4e6", M01, Any, 3, 0},
        {"the same with 32 plies: the exposure rule waits for more than 33", opensLineToRook, 32, 0, 0, nullptr, "d4e6", M01, Any, 0, 0},
        {"reduced: no exposure rule", opensLineToRook, 34, 0, 0, nullptr, "d4e6", M2, Any, 0, 0},
    };
    CheckRows(LatePawnEdgeExchange, rows);
}

// The closing rules: material-gain replies and the forced-mate outlook; none near the leaves nor in
// the reduced filter.
TEST(ReplyFilterClosingRules, ScoreChangesPerInstance)
{
    // Nf3+ forks king and queen: it wins White's only figure.
    const char* forkWinsOnlyFigure = "k7/8/8/6n1/7Q/8/8/4K3 b - - 0 1";
    // Rxd4 simply takes White's only figure (not a move that wins it by force); afterwards White
    // cannot give check.
    const char* takesOnlyFigure = "3r3k/8/8/8/3N4/8/6PP/1K6 b - - 0 1";
    // After b7-b6 White mates on a8.
    const char* mateInOneLeft = "6k1/1p3ppp/8/8/8/8/8/R5K1 b - - 0 1";
    const TRow rows[] = {
        {"FindForcedMate with 16 plies: White mates in one +6", mateInOneLeft, 16, SH_FINDFORCEDMATE, 0, nullptr, "b7b6", M01, Any, 6, 0},
        {"FindForcedMate with 14 plies: no mate test, White can check", mateInOneLeft, 14, SH_FINDFORCEDMATE, 0, nullptr, "b7b6", M01, Any, 0, 0},
        {"without FindForcedMate: nothing", mateInOneLeft, 16, 0, 0, nullptr, "b7b6", M01, Any, 0, 0},
        {"reduced: no mate test", mateInOneLeft, 16, SH_FINDFORCEDMATE, 0, nullptr, "b7b6", M2, Any, 0, 0},
        {"a reply that wins White's only figure: -5", forkWinsOnlyFigure, 20, 0, 0, nullptr, "g5f3", M01, Any, -5, 0},
        {"with 12 plies none of the closing rules", forkWinsOnlyFigure, 12, 0, 0, nullptr, "g5f3", M01, Any, 0, 0},
        {"reduced: none of the closing rules", forkWinsOnlyFigure, 20, 0, 0, nullptr, "g5f3", M2, Any, 0, 0},
        {"a plain capture is no material-gain move", takesOnlyFigure, 20, 0, 0, nullptr, "d8d4", M01, Any, 0, 0},
        {"FindForcedMate with 14 plies: White cannot give check -1", takesOnlyFigure, 14, SH_FINDFORCEDMATE, 0, nullptr, "d8d4", M01, Any, -1, 0},
        {"FindForcedMate with 12 plies: none of the closing rules", takesOnlyFigure, 12, SH_FINDFORCEDMATE, 0, nullptr, "d8d4", M01, Any, 0, 0},
        {"reduced: none of the closing rules", takesOnlyFigure, 20, SH_FINDFORCEDMATE, 0, nullptr, "d8d4", M2, Any, 0, 0},
    };
    CheckRows(Closing, rows);
}

// The sort key: 4 x primary + secondary, cut to 126 above and raised to -128 below, so that a scored
// reply never carries the pruned key 127.
TEST(ReplyFilterClosingRules, SortKeyIsClampedBelowThePrunedKey)
{
    struct TCase {
        int Main, Fine, Key;
    };
    const TCase cases[] = {
        {0, 0, 0}, {40, 0, 126}, {-40, 0, -128}, {31, 3, 126}, {31, 2, 126}, {31, 1, 125}, {-32, 0, -128}, {-32, -1, -128}, {-31, -4, -128}, {-31, -3, -127},
    };
    for (const TCase& c : cases) EXPECT_EQ((int)(i8)SortKeyOf(c.Main, c.Fine), c.Key) << c.Main << ", " << c.Fine;
}

// The shared test on its own: White keeps the queen's worth when it has a rook, two minor figures,
// a safe line move of the queen, a safe seventh-rank promotion, or a sixth-rank pawn whose step leaves
// Black without a legal move, counted on the board after the reply.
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
        {"7k/8/P7/8/8/3n4/6PP/1K4NQ b - - 0 1", "d3f2", true,
         "after a6-a7 Black still has legal moves: the sixth-rank pawn does not count"},
        {"7k/P7/8/8/8/3n4/6PP/1K4NQ b - - 0 1", "d3f2", false, "a7-a8 promotes where Black cannot take back"},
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
