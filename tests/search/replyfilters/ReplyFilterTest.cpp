// The defender reply filter: with no special heuristic active its kept prefix is exactly the legal
// replies and each verdict that decides the node is confirmed by plain play; its keys stay in range,
// checks come first and equal keys keep the generation order.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/boardfacts/DefenceReplyReport.h"
#include "search/replyfilters/DefenderReplyFilters.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/replyfilters/ReducedReplyFilter.h"
#include "core/SpecialHeuristicNames.h"
#include "search/searchstate/RepetitionBounds.h"
#include "search/searchstate/SearchRecursion.h"
#include "search/boardfacts/UnblockObstruction.h"
#include "search/boardfacts/ReplyFilterNode.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/search/SeededMatePositions.h"
#include "tests/support/RandomPositions.h"

namespace {

// A node with Black to move inside a problem long enough for its plies.
struct TFilterNode {
    TProblemContext Problem;
    TBenchPosition Position;

    bool SetUp(const std::string& fen, int plies)
    {
        std::string error;
        if (!Position.SetUp(fen, plies, error)) return false;
        Attach(plies);
        return true;
    }
    void Attach(int plies)
    {
        Problem.SetStipulation((i16)(plies / 2 + 1));
        Root().Problem = &Problem;
    }
    TChessboard& Root() { return Position.Root(); }
};

std::set<u32> MoveSet(const TMove* moves, int count)
{
    std::set<u32> s;
    for (int i = 0; i < count; ++i) s.insert(moves[i].From | moves[i].To << 8 | moves[i].PromotionType() << 16);
    return s;
}

i8 MakeReply(TChessboard& node, TMove reply, TChessboard*& child)
{
    child = node.PlyStack->ChildSlot(node.PliesLeft);
    *child = node;
    child->Parent = &node;
    return child->MakeBlackMove(&reply, false);
}

// White, to move, is mated or stalemated, or the move maker already says White can no longer mate.
bool IsWhiteDone(TChessboard& child) { return ListLegalMoves(child).empty(); }

// Plain play: some black reply mates or stalemates White at once, or leaves White only moves after
// which Black does so (or ends White's chances by the move maker's own rule).
bool DoesReplyRefuteWithinThreePlies(TChessboard& node, const TMove& reply);

bool DoesBlackRefuteWithinThreePlies(TChessboard& node)
{
    for (const TMove& reply : ListLegalMoves(node))
        if (DoesReplyRefuteWithinThreePlies(node, reply)) return true;
    return false;
}

bool DoesReplyRefuteWithinThreePlies(TChessboard& node, const TMove& reply)
{
    {
        TChessboard* child = nullptr;
        const i8 made = MakeReply(node, reply, child);
        if (made < 0) return true;
        if (made == 0) return false;
        if (IsWhiteDone(*child)) return true;
        bool everyWhiteMoveLoses = true;
        for (const TMove& w : ListLegalMoves(*child)) {
            TChessboard* grand = child->PlyStack->ChildSlot(child->PliesLeft);
            if (!MakeMoveAsChess(*child, *grand, w)) continue;
            bool refuted = false;
            for (const TMove& r2 : ListLegalMoves(*grand)) {
                TChessboard* great = nullptr;
                const i8 m2 = MakeReply(*grand, r2, great);
                if (m2 < 0 || (m2 > 0 && IsWhiteDone(*great))) {
                    refuted = true;
                    break;
                }
            }
            if (!refuted) {
                everyWhiteMoveLoses = false;
                break;
            }
        }
        return everyWhiteMoveLoses;
    }
}

TEST(ReplyFilter, KeepsExactlyTheLegalRepliesAndItsVerdictsHoldByPlay)
{
    std::mt19937 random(22);
    const char* materials[] = {"qR", "qrRB", "rrNP", "qnBPp", "qbbRNP", "rnpQBPP", "qqrRNB"};
    const int pliesSet[] = {4, 14, 18};
    int nodes = 0, verdicts = 0, forced = 0;
    for (const char* men : materials)
        for (int plies : pliesSet)
            for (int i = 0; i < 400; ++i) {
                TFilterNode node;
                ASSERT_TRUE(SetUpRandomPosition(node.Position, random, men, plies));
                node.Attach(plies);
                TChessboard& b = node.Root();
                ASSERT_FALSE(b.IsWhiteToMove());
                b.Heur = 0;
                TMove moves[ReplyListCapacity], legal[ReplyListCapacity];
                const u8 n = GenerateFullBlackMoveList(b, moves);
                if (n == 0) continue;
                std::memcpy(legal, moves, sizeof(TMove) * n);
                const int legalCount = KeepLegalBlackMoves(b, legal, n);
                const TChessboard before = b;
                const std::set<u32> generated = MoveSet(moves, n);
                const int r = FilterAndOrderDefenderReplies<0, true, false>(b, n, moves);
                ASSERT_EQ(std::memcmp(&before, &b, sizeof b), 0) << FieldsText(b);
                ASSERT_EQ(MoveSet(moves, n), generated) << "the list is reordered, never changed";
                ++nodes;
                if (r >= 0) {
                    TChessboard* child = nullptr;
                    if (r == 1 && MakeReply(b, moves[0], child) < 0) {
                        ++forced;
                        continue;
                    }
                    ASSERT_EQ(r, legalCount) << FieldsText(b) << " plies " << plies;
                    ASSERT_EQ(MoveSet(moves, r), MoveSet(legal, legalCount)) << FieldsText(b) << " plies " << plies;
                    for (int k = r; k < n; ++k) ASSERT_EQ(moves[k].SortKey, PrunedSortKey);
                    for (int k = 0; k < r; ++k) ASSERT_NE(moves[k].SortKey, PrunedSortKey);
                    continue;
                }
                ASSERT_EQ(r, -2) << "only a refutation decides a node without heuristics: " << FieldsText(b);
                ASSERT_TRUE(DoesBlackRefuteWithinThreePlies(b)) << FieldsText(b);
                ++verdicts;
            }
    EXPECT_GT(nodes, 7000);
    EXPECT_GT(verdicts, 30);
}

TEST(ReplyFilter, KeysStayInTheirRange)
{
    struct TCase {
        int Main, Fine, Key;
    };
    const TCase cases[] = {
        {0, 0, 0}, {40, 3, 126}, {31, 3, 126}, {31, 2, 126}, {31, 1, 125}, {-32, 0, -128}, {-50, 0, -128}, {-32, -1, -128}, {-2, -2, -10},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ((i8)SortKeyOf(c.Main, c.Fine), c.Key) << c.Main << " " << c.Fine;
        EXPECT_NE(SortKeyOf(c.Main, c.Fine), PrunedSortKey);
    }
}

struct TFilterCase {
    const char* Fen;
    int Plies;
    const char* Replies;  // the list handed to the filter, long algebraic
    int Result;
    const char* First;    // expected first entry, or "-"
    const char* Why;
};

std::vector<TMove> ParseMoves(const std::string& text)
{
    std::vector<TMove> moves;
    for (size_t i = 0; i + 3 < text.size(); i += 5)
        moves.push_back(TMove{Sq(text.substr(i, 2).c_str()), Sq(text.substr(i + 2, 2).c_str()), 0, 0});
    return moves;
}

TEST(ReplyFilter, Positions)
{
    const TFilterCase cases[] = {
        {"4k3/8/8/8/8/8/8/3RK3 b - - 0 1", 4, "e8d8", 0, "-", "a single illegal reply"},
        {"8/8/8/8/8/8/6k1/4K2R b - - 0 1", 10, "g2f3 g2g3 g2h1 g2f2", 1, "g2h1", "taking the last rook ends White's chances"},
        {"8/8/8/8/8/8/6k1/4K2R b - - 0 1", 4, "g2f3 g2g3 g2h1 g2f2", -2, "-",
         "on f3 the king is too far from the edge for White's last two moves: proved, the node is refuted"},
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 14, "g8f8 a8a2 a8a1 g8h8", -2, "-", "a back-rank mate refutes the node"},
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 12, "g8f8 a8a2 a8a1 g8h8", 4, "a8a1", "near the leaves no verdict, the check first"},
    };
    for (const TFilterCase& c : cases) {
        TFilterNode node;
        ASSERT_TRUE(node.SetUp(c.Fen, c.Plies)) << c.Fen;
        node.Root().Heur = 0;
        std::vector<TMove> moves = ParseMoves(c.Replies);
        const int r = FilterAndOrderDefenderReplies<0, true, false>(node.Root(), (u8)moves.size(), moves.data());
        EXPECT_EQ(r, c.Result) << c.Why;
        if (std::string(c.First) != "-") EXPECT_EQ(LongAlgebraic(moves[0]), c.First) << c.Why;
    }
}

// A reply back to a position of the line is a repetition, but a reply back to the root position is none:
// the first move under test is a key when it mates in the moves left, whether or not Black may go back to
// the root on the way.
TEST(ReplyFilter, AReplyBackToAPositionBelowTheRootIsARepetitionAndBackToTheRootNone)
{
    struct TCase {
        int Plies;
        std::vector<const char*> Line;
        int Quick;     // the filter's answer in quick mode
        u16 Bound;     // the repetition bound it leaves in quick mode
        const char* Why;
    };
    const TCase cases[] = {
        // 1.Ra2 Kg8 2.Ra1: Kh8 returns to the root position, four plies up.
        {15, {"a1a2", "h8g8", "a2a1"}, 3, 0, "back to the root"},
        // 1.Ra2 Kg8 2.Ra1 Kh8 3.Ra2 Kg8 4.Ra1: Kh8 returns to the position after 2...Kh8, below the root.
        {19, {"a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1"}, -3, 15, "back to a position below the root"},
    };
    for (const TCase& c : cases)
        for (const int safe : {0, 1}) {
            TFilterNode root;
            ASSERT_TRUE(root.SetUp("7k/8/8/8/8/8/8/R3K3 w - - 0 1", c.Plies));
            root.Problem.SafeMode = (u8)safe;
            TChessboard* b = &root.Root();
            for (const char* text : c.Line) {
                TChessboard* child = b->PlyStack->ChildSlot(b->PliesLeft);
                const std::string m = text;
                ASSERT_TRUE(MakeMoveAsChess(*b, *child, TMove{Sq(m.substr(0, 2).c_str()), Sq(m.substr(2, 2).c_str()), 0, 0}));
                b = child;
            }
            TChessboard& node = *b;
            ASSERT_EQ(node.PliesLeft, 12);
            node.Heur = 0;
            TSearchStateData& s = node.PlyStack->SearchState.Data;
            s.PerPlyWord[node.PliesLeft - 1] = 0;
            std::vector<TMove> moves = ParseMoves("g8f8 g8h8 g8g7");
            const int r = FilterAndOrderDefenderReplies<0, true, false>(node, (u8)moves.size(), moves.data());
            if (safe) {
                // Safe mode searches short lines through: no verdict below fourteen plies.
                EXPECT_EQ(r, 3) << c.Why;
            } else {
                EXPECT_EQ(r, c.Quick) << c.Why;
                EXPECT_EQ(s.PerPlyWord[node.PliesLeft - 1], c.Bound) << c.Why << ": the bound names the repeated position's plies";
            }
        }
}

// Safe mode can be switched on while a filter runs (by a heuristic choice of a node that a probe searches, or by
// another thread): each reply is judged by the mode it finds. Here the special-heuristics test of the first
// reply switches it on; the second reply, back to the position four plies up at 12 plies left, then finds safe
// mode on and is no repetition for the filter, which a mode read once at the filter's start would have
// answered with -3.
namespace safemodeswitch {
TProblemContext* Problem = nullptr;
int Calls = 0;
int SwitchAtCall = 0;  // 0: never
TSpecialHeuristicsVerdict SwitchingTest(TChessboard&, TMove*)
{
    if (++Calls == SwitchAtCall) Problem->SafeMode.store(1);
    return 0;
}
}  // namespace safemodeswitch

TEST(ReplyFilter, EachReplyIsJudgedByTheSafeModeItFinds)
{
    struct TCase {
        int StartSafe;
        int SwitchAtCall;
        int Result;
        const char* Why;
    };
    const TCase cases[] = {
        {0, 0, -3, "quick mode throughout: the return ends the call"},
        {0, 1, 3, "safe mode switched on during the first reply: no repetition test near the leaves"},
        {0, 2, -3, "switched on only during the repeating reply's own test: the rule has judged it already"},
        {1, 0, 3, "safe mode throughout"},
    };
    const auto saved = SearchRecursionHooks.CheckSpecialHeuristics[0];
    for (const TCase& c : cases) {
        TFilterNode root;
        ASSERT_TRUE(root.SetUp("7k/8/8/8/8/8/8/R3K3 w - - 0 1", 19));
        root.Problem.SafeMode = (u8)c.StartSafe;
        TChessboard* b = &root.Root();
        // 1.Ra2 Kg8 2.Ra1 Kh8 3.Ra2 Kg8 4.Ra1: Kh8 returns to the position after 2...Kh8, four plies up.
        for (const char* text : {"a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1"}) {
            TChessboard* child = b->PlyStack->ChildSlot(b->PliesLeft);
            const std::string m = text;
            ASSERT_TRUE(MakeMoveAsChess(*b, *child, TMove{Sq(m.substr(0, 2).c_str()), Sq(m.substr(2, 2).c_str()), 0, 0}));
            b = child;
        }
        TChessboard& node = *b;
        ASSERT_EQ(node.PliesLeft, 12);
        node.Heur = 0;
        node.Pass = 1;
        node.PlyStack->SearchState.Data.PerPlyWord[node.PliesLeft - 1] = 0;
        safemodeswitch::Problem = &root.Problem;
        safemodeswitch::Calls = 0;
        safemodeswitch::SwitchAtCall = c.SwitchAtCall;
        SearchRecursionHooks.CheckSpecialHeuristics[0] = &safemodeswitch::SwitchingTest;
        std::vector<TMove> moves = ParseMoves("g8f8 g8h8 g8g7");
        const int r = FilterAndOrderDefenderReplies<0, true, false>(node, (u8)moves.size(), moves.data());
        SearchRecursionHooks.CheckSpecialHeuristics[0] = saved;
        EXPECT_EQ(r, c.Result) << c.Why;
        EXPECT_GE(safemodeswitch::Calls, 1) << c.Why << ": the first reply's heuristics test ran";
    }
}

// Safe mode, far from the leaves: a reply back to a position eight plies up is searched first (key -128),
// one back to a position at most four plies away ends the call with -3 after the loop. While a deepening
// search runs, the plies left start afresh with each nested search, so the distance counts the parent steps
// from the child up to the repeated board itself: a board of the nested search nearer than the repeated one
// that carries the repeated board's plies left does not make the return a close one.
TEST(ReplyFilter, UnderADeepeningTheRepetitionDistanceCountsTheBoardsUpToTheFirstWithTheRepeatedPlies)
{
    struct TCase {
        bool Deepening;
        bool Renumbered;  // the board two plies above the child carries the repeated position's plies
        int Result;
        bool First;  // the repeating reply is searched first (a far return); else a close one, its key kept
        const char* Why;
    };
    const TCase cases[] = {
        {false, false, 3, true, "eight plies back: searched first"},
        {true, false, 3, true, "under a deepening, eight boards up to the repeated plies"},
        {true, true, -3, false, "under a deepening, a board two steps up carries the repeated plies: a close return, put off to the end"},
        {false, true, 3, true, "outside a deepening the plies left give the distance"},
    };
    for (const TCase& c : cases) {
        TFilterNode root;
        ASSERT_TRUE(root.SetUp("7k/8/8/8/8/8/8/R3K3 w - - 0 1", 25));
        root.Problem.SafeMode = 1;
        TChessboard* b = &root.Root();
        // 1.Kd1 Kg8, then the rook round a2-b2-b1-a1 against the king's shuttle: after 5.Ra1 Kg8 would
        // bring back the position after 1...Kg8, and no position four plies up.
        for (const char* text : {"e1d1", "h8g8", "a1a2", "g8h8", "a2b2", "h8g8", "b2b1", "g8h8", "b1a1"}) {
            TChessboard* child = b->PlyStack->ChildSlot(b->PliesLeft);
            const std::string m = text;
            ASSERT_TRUE(MakeMoveAsChess(*b, *child, TMove{Sq(m.substr(0, 2).c_str()), Sq(m.substr(2, 2).c_str()), 0, 0}));
            b = child;
        }
        TChessboard& node = *b;
        ASSERT_EQ(node.PliesLeft, 16);
        if (c.Renumbered) node.Parent->PliesLeft = 23;
        node.Heur = 0;
        TSearchStateData& s = node.PlyStack->SearchState.Data;
        s.PerPlyWord[node.PliesLeft - 1] = 0;
        if (c.Deepening) ++s.DeepeningNesting;
        std::vector<TMove> moves = ParseMoves("h8g8 h8h7 h8g7");
        const int r = FilterAndOrderDefenderReplies<0, true, false>(node, (u8)moves.size(), moves.data());
        if (c.Deepening) --s.DeepeningNesting;
        EXPECT_EQ(r, c.Result) << c.Why;
        if (r > 0 && c.First) EXPECT_EQ(LongAlgebraic(moves[0]), "h8g8") << c.Why;
        if (r > 0 && !c.First) EXPECT_NE(LongAlgebraic(moves[0]), "h8g8") << c.Why;
    }
}

TEST(ReplyFilter, ChecksComeBeforeQuietRepliesAndEqualKeysKeepTheirOrder)
{
    const char* fens[] = {"4k3/8/8/8/8/8/PPP5/RNBQK2R b - - 0 1", "1r2k3/8/8/3b4/8/8/PP6/RN2K2R b - - 0 1",
                          "4k3/2n5/8/1q6/8/8/PPP3P1/R1B1K2R b - - 0 1"};
    for (const char* fen : fens)
        for (int plies : {4, 6}) {
            TFilterNode node;
            ASSERT_TRUE(node.SetUp(fen, plies)) << fen;
            TChessboard& b = node.Root();
            b.Heur = 0;
            TMove moves[ReplyListCapacity], legal[ReplyListCapacity];
            const u8 n = GenerateFullBlackMoveList(b, moves);
            std::memcpy(legal, moves, sizeof(TMove) * n);
            const int legalCount = KeepLegalBlackMoves(b, legal, n);
            const int r = FilterAndOrderDefenderReplies<0, true, false>(b, n, moves);
            ASSERT_EQ(r, legalCount) << fen;
            // Keys ascend; equal keys keep the generation order.
            auto generationIndex = [&](const TMove& m) {
                for (int i = 0; i < legalCount; ++i)
                    if (legal[i].From == m.From && legal[i].To == m.To && legal[i].Promotion == m.Promotion) return i;
                return -1;
            };
            for (int i = 1; i < r; ++i) {
                ASSERT_LE((i8)moves[i - 1].SortKey, (i8)moves[i].SortKey) << fen;
                if (moves[i - 1].SortKey == moves[i].SortKey)
                    EXPECT_LT(generationIndex(moves[i - 1]), generationIndex(moves[i])) << fen << " " << LongAlgebraic(moves[i]);
            }
            // Every check ahead of every reply that neither checks nor captures (captures are weighed
            // by what they take and may come first).
            int lastCheck = -1, firstQuiet = r;
            for (int i = 0; i < r; ++i) {
                TChessboard* child = nullptr;
                const bool capture = b.Fields[moves[i].To] != EMPTY;
                ASSERT_GT(MakeReply(b, moves[i], child), 0);
                if (child->WhiteKingChecker >= 0) lastCheck = i;
                else if (!capture && firstQuiet == r) firstQuiet = i;
            }
            EXPECT_LT(lastCheck, firstQuiet) << fen << " plies " << plies;
        }
}

// The short searches' filter: at any depth the kept prefix is exactly the legal replies, no check
// verdict decides a node, and the order is the same on every call.
TEST(ReducedReplyFilter, KeepsExactlyTheLegalRepliesAtAnyDepth)
{
    std::mt19937 random(2022);
    const char* materials[] = {"qR", "rrNP", "qnBPp", "rnpQBPP", "qqrRNB"};
    int nodes = 0, repetitions = 0;
    for (const char* men : materials)
        for (int plies : {4, 14, 40})
            for (int i = 0; i < 250; ++i) {
                TFilterNode node;
                ASSERT_TRUE(SetUpRandomPosition(node.Position, random, men, plies));
                node.Attach(plies);
                TChessboard& b = node.Root();
                b.Heur = 0;
                TMove moves[ReplyListCapacity], legal[ReplyListCapacity], again[ReplyListCapacity];
                const u8 n = GenerateFullBlackMoveList(b, moves);
                if (n == 0) continue;
                std::memcpy(legal, moves, sizeof(TMove) * n);
                std::memcpy(again, moves, sizeof(TMove) * n);
                const int legalCount = KeepLegalBlackMoves(b, legal, n);
                const TChessboard before = b;
                const int r = FilterAndOrderReducedReplies(b, n, moves);
                ASSERT_EQ(std::memcmp(&before, &b, sizeof b), 0) << FieldsText(b);
                ++nodes;
                if (r < 0) {
                    ASSERT_EQ(r, -3) << "only a repetition ends the reduced filter without heuristics: " << FieldsText(b);
                    ++repetitions;
                    continue;
                }
                TChessboard* child = nullptr;
                if (r == 1 && MakeReply(b, moves[0], child) < 0) continue;
                ASSERT_EQ(r, legalCount) << FieldsText(b) << " plies " << plies;
                ASSERT_EQ(MoveSet(moves, r), MoveSet(legal, legalCount)) << FieldsText(b);
                ASSERT_EQ(FilterAndOrderReducedReplies(b, n, again), r);
                for (int k = 0; k < r; ++k) ASSERT_EQ(LongAlgebraic(again[k]), LongAlgebraic(moves[k])) << FieldsText(b);
            }
    EXPECT_GT(nodes, 3000);
    EXPECT_EQ(repetitions, 0) << "random set-ups have no line to repeat";
}

// A FindForcedMate board is filtered under SH_FINDFORCEDMATE alone and gets its words back; only the
// partially verified group tests the black king's enclosure, and an open king fails it.
TEST(ReducedReplyFilter, HeuristicsAreNarrowedForTheCallAndRestored)
{
    for (const u8 group : {0, 1, 255})
        for (const char* fen : {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "4k3/2n5/8/1q6/8/8/PPP3P1/R1B1K2R b - - 0 1"}) {
            TFilterNode node;
            ASSERT_TRUE(node.SetUp(fen, 20)) << fen;
            TChessboard& b = node.Root();
            b.Heur = SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED;
            b.HeurParams = 12345;
            b.PlyStack->SearchState.Data.VerifyHeuristics = group;
            b.PlyStack->SearchState.Data.CustomThreatLevel = 0;
            TMove moves[ReplyListCapacity], legal[ReplyListCapacity];
            const u8 n = GenerateFullBlackMoveList(b, moves);
            std::memcpy(legal, moves, sizeof(TMove) * n);
            const int legalCount = KeepLegalBlackMoves(b, legal, n);
            const int r = FilterAndOrderReducedReplies(b, n, moves);
            EXPECT_EQ(b.Heur, (u32)(SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED)) << fen;
            EXPECT_EQ(b.HeurParams, 12345u) << fen;
            if (group == 255) EXPECT_EQ(r, -1) << "the king walks out of a loose enclosure: " << fen;
            else EXPECT_EQ(r, legalCount) << "no partial test outside the partially verified group: " << fen;
        }
}

// The outermost filter of a thread leaves its node board in the ply stack (the global-register probe of
// Black's replies asks for its plies); a filter that starts while another runs leaves the field alone.
TEST(ReplyFilter, TheOutermostFilterLeavesItsBoardForTheSearchesInside)
{
    TFilterNode node;
    ASSERT_TRUE(node.SetUp("r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 20));
    TChessboard& b = node.Root();
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    TMove moves[ReplyListCapacity];
    u8 n = GenerateFullBlackMoveList(b, moves);
    s.ReplyFilterRunning = 0;
    s.ReplyFilterBoard = nullptr;
    FilterAndOrderDefenderReplies<0, true, false>(b, n, moves);
    EXPECT_EQ(s.ReplyFilterBoard, &b);
    EXPECT_EQ(s.ReplyFilterRunning, 0);
    const TChessboard outer = b;
    s.ReplyFilterRunning = 1;
    s.ReplyFilterBoard = &outer;
    n = GenerateFullBlackMoveList(b, moves);
    FilterAndOrderDefenderReplies<2, false, false>(b, n, moves);
    EXPECT_EQ(s.ReplyFilterBoard, &outer);
    EXPECT_EQ(s.ReplyFilterRunning, 1);
    s.ReplyFilterRunning = 0;
}

// Decisions where the two accounts of the filter's instances differ, and what the tests below hold:
//
// | question                                   | decision                                                        |
// |--------------------------------------------|-----------------------------------------------------------------|
// | index of a node's repetition bound         | PerPlyWord[plies - 1], handed on to PerPlyWord[plies]; reading  |
// |                                            | it at [plies] (handed on to [plies + 1]) would write entry 600  |
// |                                            | of the 600-entry table at the top ply                           |
// | the probes of the kept replies             | never end the filter on a verdict, in any instance (the reduced |
// |                                            | logging one included): they prove mates only, and a mate after  |
// |                                            | one reply or no mate within a few plies decides nothing about   |
// |                                            | the node. Keys, order and count stay; a skip request that cut a |
// |                                            | first-stage probe started below the skip depth still ends the   |
// |                                            | filter with -3; the second stage has no exit                    |
// | probe answers                              | codes of their own (MateProbeNothing, MateProbeMate), never a   |
// |                                            | search node's result read as a verdict                          |
// | reports and log lines of the probes        | a verdict (no mate found, with or without doubt, or cut short)  |
// |                                            | is reported (the report is closed in the heuristic passes that  |
// |                                            | probe) and logged; one cut short hands the bound to the next ply|
// | analysis' filter at a check verdict        | reports the reply and goes on with the next test, scores it     |
// | analysis' filter at a heuristics verdict   | reports, hands the repetition bound on for 3, scores from 0     |
// | who may report                             | only the analysis' filter, and only in the second pass or with  |
// |                                            | no heuristic active; reports are serialised by the problem's    |
// |                                            | DefenceMovesLock (list and callback)                            |
// | partial test of the logging twin           | the same test; a refusal also names the enclosure heuristic as  |
// |                                            | the doubtful reason                                             |
// | the filter's own log lines                 | written as by the caller (its in-filter flag), so filters nested|
// |                                            | in probes stay silent                                           |
// | a rule's own probe verdict (promotion)     | one call point: the analysis' filter reports and goes on, the   |
// |                                            | others end with the verdict; no log line                        |
// | checking-mate safety pass                  | runs over pruned replies too: a legal reply a rule pruned comes |
// |                                            | back at 122 when safe from a checking mate                      |
// | walk for a recent capture near the leaves  | at most nine moves back; the solving instances look at the move |
// |                                            | into the line's first board's child too, the analysis' instances|
// |                                            | stop without success at that child                              |
// | partial test of the FindForcedMate passes  | the reply filters' enclosure test (it raises the probe nesting, |
// |                                            | so the filters nested in it stay silent)                        |

// The instances of the one filter, as their callers name them.
struct TInstance {
    const char* Name;
    int (*Run)(TChessboard&, u8, TMove*);
    int Mode;
    bool Log;
    int (*Twin)(TChessboard&, u8, TMove*);  // the silent twin of a logging instance
};
const TInstance kInstances[] = {
    {"<0,false,false>", &FilterAndOrderDefenderReplies<0, false, false>, 0, false, nullptr},
    {"<0,false,true>", &FilterAndOrderDefenderReplies<0, false, true>, 0, true, &FilterAndOrderDefenderReplies<0, false, false>},
    {"<0,true,false>", &FilterAndOrderDefenderReplies<0, true, false>, 0, false, nullptr},
    {"<0,true,true>", &FilterAndOrderDefenderReplies<0, true, true>, 0, true, &FilterAndOrderDefenderReplies<0, true, false>},
    {"<1,true,false>", &FilterAndOrderDefenderReplies<1, true, false>, 1, false, nullptr},
    {"<1,true,true>", &FilterAndOrderDefenderReplies<1, true, true>, 1, true, &FilterAndOrderDefenderReplies<1, true, false>},
    {"<2,false,false>", &FilterAndOrderDefenderReplies<2, false, false>, 2, false, nullptr},
    {"<2,true,false>", &FilterAndOrderDefenderReplies<2, true, false>, 2, false, nullptr},
    {"<2,true,true>", &FilterAndOrderDefenderReplies<2, true, true>, 2, true, &FilterAndOrderDefenderReplies<2, true, false>},
};

// A moves log on a scratch file below the system's temporary folder, read back by size.
struct TScratchLog {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("kvtests_reply_filter_log_" + std::to_string(std::random_device{}()) + ".txt");
    FILE* File = std::fopen(Path.string().c_str(), "w+b");
    ~TScratchLog()
    {
        if (File) std::fclose(File);
        std::error_code error;
        std::filesystem::remove(Path, error);
    }
    void Open(TChessboard& b)
    {
        TSearchStateData& s = b.PlyStack->SearchState.Data;
        s.MovesLogFile = File;
        s.MovesLogContext = s.ContextNumber;
    }
    static void Close(TChessboard& b) { b.PlyStack->SearchState.Data.MovesLogFile = nullptr; }
    long Size()
    {
        std::fflush(File);
        std::fseek(File, 0, SEEK_END);
        return std::ftell(File);
    }
};

struct TInstanceCounts {
    int Nodes = 0, Verdicts = 0, Reports = 0;
};

// Every instance, with no special heuristic active: the kept prefix is exactly the legal replies; the
// verdicts of Modes 0 and 2 hold by plain play; Mode 1 never ends the node but reports each refuting
// reply, which holds by plain play too; a logging instance answers and orders as its silent twin and
// writes a line exactly when it decides or reports.
void CheckInstancesOnNode(TChessboard& b, TProblemContext& problem, TScratchLog& log, TInstanceCounts& counts)
{
    b.Heur = 0;
    TMove generated[ReplyListCapacity], legal[ReplyListCapacity];
    const u8 n = GenerateFullBlackMoveList(b, generated);
    if (n == 0) return;
    std::memcpy(legal, generated, sizeof(TMove) * n);
    const int legalCount = KeepLegalBlackMoves(b, legal, n);
    const TChessboard before = b;
    for (const TInstance& in : kInstances) {
        TMove moves[ReplyListCapacity];
        std::memcpy(moves, generated, sizeof(TMove) * n);
        problem.DefenceMoves.clear();
        problem.DefenceMoveFlags.clear();
        if (in.Log) log.Open(b);
        const long sizeBefore = log.Size();
        const int r = in.Run(b, n, moves);
        const long written = log.Size() - sizeBefore;
        TScratchLog::Close(b);
        ASSERT_EQ(std::memcmp(&before, &b, sizeof b), 0) << in.Name << " " << FieldsText(b);
        ASSERT_EQ(MoveSet(moves, n), MoveSet(generated, n)) << in.Name << ": the list is reordered, never changed";
        ++counts.Nodes;
        if (in.Twin) {
            // The silent twin on the same list gives the same answer and the same order.
            TMove again[ReplyListCapacity];
            std::memcpy(again, generated, sizeof(TMove) * n);
            ASSERT_EQ(in.Twin(b, n, again), r) << in.Name << " " << FieldsText(b);
            for (int k = 0; k < n; ++k) ASSERT_EQ(LongAlgebraic(again[k]), LongAlgebraic(moves[k])) << in.Name;
            const bool decides = r < 0 || !problem.DefenceMoves.empty();
            EXPECT_EQ(written > 0, decides) << in.Name << ": a line exactly for a decision " << FieldsText(b);
        } else {
            ASSERT_EQ(written, 0) << in.Name << " writes no log";
        }
        if (in.Mode == 1) {
            // Without heuristics every report is a fact: each reported reply refutes by play.
            for (const TMove& m : problem.DefenceMoves)
                ASSERT_TRUE(DoesReplyRefuteWithinThreePlies(b, m)) << in.Name << " " << LongAlgebraic(m) << " " << FieldsText(b);
            counts.Reports += (int)problem.DefenceMoves.size();
        } else {
            ASSERT_TRUE(problem.DefenceMoves.empty()) << in.Name << ": only the analysis reports";
        }
        if (r >= 0) {
            TChessboard* child = nullptr;
            if (r == 1 && MakeReply(b, moves[0], child) < 0) continue;
            ASSERT_EQ(r, legalCount) << in.Name << " " << FieldsText(b) << " plies " << b.PliesLeft;
            ASSERT_EQ(MoveSet(moves, r), MoveSet(legal, legalCount)) << in.Name << " " << FieldsText(b);
            for (int k = r; k < n; ++k) ASSERT_EQ(moves[k].SortKey, PrunedSortKey) << in.Name;
            continue;
        }
        ASSERT_EQ(in.Mode, 0) << in.Name << ": only the full filter decides a node without heuristics " << FieldsText(b);
        ASSERT_EQ(r, -2) << in.Name << " " << FieldsText(b);
        ASSERT_TRUE(DoesBlackRefuteWithinThreePlies(b)) << in.Name << " " << FieldsText(b);
        ++counts.Verdicts;
    }
}

TEST(ReplyFilterInstances, KeepTheLegalRepliesAndTheirVerdictsHoldByPlay)
{
    std::mt19937 random(36);
    const char* materials[] = {"qR", "qrRB", "rrNP", "qnBPp", "rnpQBPP", "qqrRNB"};
    TInstanceCounts counts;
    TScratchLog log;
    ASSERT_NE(log.File, nullptr);
    for (const char* men : materials)
        for (int plies : {4, 14, 18})
            for (int i = 0; i < 120; ++i) {
                TFilterNode node;
                ASSERT_TRUE(SetUpRandomPosition(node.Position, random, men, plies));
                node.Attach(plies);
                CheckInstancesOnNode(node.Root(), node.Problem, log, counts);
                if (HasFatalFailure()) return;
            }
    EXPECT_GT(counts.Nodes, 15000);
    EXPECT_GT(counts.Verdicts, 20);
    EXPECT_GT(counts.Reports, 10);
}

// The same on the seeded mate positions, one node per White first move, deep enough for the check
// verdicts: lines of real play rather than random placements.
TEST(ReplyFilterInstances, KeepTheLegalRepliesOnSeededNodes)
{
    TInstanceCounts counts;
    TScratchLog log;
    ASSERT_NE(log.File, nullptr);
    for (const std::string& fen : SeededPositions(3620, 40)) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 10, error)) << fen;
        p.Problem.SafeMode = 0;
        TChessboard& root = p.Root();
        root.Heur = 0;
        for (const TMove& first : p.LegalFirstMoves()) {
            TChessboard& node = *root.PlyStack->ChildSlot(root.PliesLeft);
            node = root;
            node.Parent = &root;
            TMove m = first;
            ASSERT_TRUE(node.MakeWhiteMove(&m));
            if (node.PliesLeft < 4) continue;
            CheckInstancesOnNode(node, p.Problem, log, counts);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(counts.Nodes, 5000);
}

// Where the full filter refutes a node by a checking reply, the analysis' filter reports that reply
// and searches every legal reply.
TEST(ReplyFilterInstances, TheAnalysisReportsWhatTheFullFilterRefutesWith)
{
    TFilterNode node;
    ASSERT_TRUE(node.SetUp("r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 14));
    TChessboard& b = node.Root();
    b.Heur = 0;
    TScratchLog log;
    ASSERT_NE(log.File, nullptr);
    for (const TInstance& in : kInstances) {
        std::vector<TMove> moves = ParseMoves("g8f8 a8a2 a8a1 g8h8");
        node.Problem.DefenceMoves.clear();
        log.Open(b);
        const int r = in.Run(b, (u8)moves.size(), moves.data());
        TScratchLog::Close(b);
        if (in.Mode == 0) {
            EXPECT_EQ(r, -2) << in.Name;
        } else if (in.Mode == 2) {
            EXPECT_EQ(r, 4) << in.Name << ": no check verdict in the reduced filter";
        }
        if (in.Mode != 1) continue;
        EXPECT_EQ(r, 4) << in.Name;
        ASSERT_EQ(node.Problem.DefenceMoves.size(), 1u) << in.Name;
        EXPECT_EQ(LongAlgebraic(node.Problem.DefenceMoves[0]), "a8a1") << in.Name;
        EXPECT_FALSE(node.Problem.DefenceMoveFlags[0]) << in.Name;
    }
}

// Under a special heuristic the probes of the kept replies run; a reply after which White mates at
// once decides nothing about the node: every instance that probes keeps all legal replies.
TEST(ReplyFilterInstances, AProbedMateAfterAKeptReplyNeverEndsTheFilter)
{
    const char* fens[] = {"k7/8/8/8/8/8/8/K2Q3R b - - 0 1", "7k/8/8/8/8/8/R7/K1Q5 b - - 0 1", "k7/8/2K5/8/8/8/8/3Q3R b - - 0 1"};
    for (const char* fen : fens)
        for (const TInstance& in : kInstances) {
            if (in.Run == &FilterAndOrderDefenderReplies<0, false, false> || in.Run == &FilterAndOrderDefenderReplies<0, false, true> ||
                in.Run == &FilterAndOrderDefenderReplies<2, false, false>)
                continue;  // no probes without the heuristics test
            TFilterNode node;
            ASSERT_TRUE(node.SetUp(fen, 18)) << fen;
            TChessboard& b = node.Root();
            ASSERT_GE(b.RootPliesLeft, 12);
            b.Heur = SH_DONTLEAVEMAINDIAGONAL;
            b.Pass = 1;
            TMove moves[ReplyListCapacity], legal[ReplyListCapacity];
            const u8 n = GenerateFullBlackMoveList(b, moves);
            std::memcpy(legal, moves, sizeof(TMove) * n);
            const int legalCount = KeepLegalBlackMoves(b, legal, n);
            ASSERT_GE(legalCount, 2) << fen;
            // Some reply after the first lets White mate within the probe's budget.
            int probedMates = 0;
            for (int k = 1; k < legalCount; ++k) {
                TChessboard* child = nullptr;
                ASSERT_GT(MakeReply(b, legal[k], child), 0);
                probedMates += FindMateWithinPlyBudget(*child) == MateProbeMate;
            }
            ASSERT_GT(probedMates, 0) << fen;
            const int r = in.Run(b, n, moves);
            EXPECT_EQ(r, legalCount) << in.Name << " " << fen;
            EXPECT_EQ(MoveSet(moves, legalCount), MoveSet(legal, legalCount)) << in.Name << " " << fen;
        }
}

// A probe of the kept replies that gives a verdict (no mate within its plies, or cut short) leaves its
// traces and goes on: the logging instances write the reply's line, the analysis' filter reports nothing
// (a heuristic pass keeps its report closed), and a probe cut short hands the node's repetition bound to
// the next ply. Only a skip for this thread that cut short a first-stage probe started below the skip depth
// ends the filter (-3, the bound left as it was); the second stage has no exit. At 12 plies only the first
// stage probes (replies 1 on); at 14 plies the node's single reply is probed by the second stage. Each node
// is filtered twice: an equal node probes again, and leaves the same traces.
TEST(ReplyFilterInstances, TheProbesVerdictsLeaveTheirTracesAndOnlyAFirstStageSkipEndsTheFilter)
{
    enum TRequest { Run, Stop, SkipBelow, SkipAbove };
    struct TCase {
        const char* Fen;
        int Plies;
        TRequest Request;
        bool Ends, HandsBoundOn;
        const char* Why;
    };
    const TCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R b - - 0 1", 12, Run, false, false, "no short mate after the replies: lines only"},
        {"4k3/8/8/8/8/8/8/4K2R b - - 0 1", 12, Stop, false, true, "a stop cuts every probe short: bound handed on, no exit"},
        {"4k3/8/8/8/8/8/8/4K2R b - - 0 1", 12, SkipBelow, true, false, "a skip below the probe's board ends the filter"},
        {"4k3/8/8/8/8/8/8/4K2R b - - 0 1", 12, SkipAbove, false, true, "a skip at or above the probe's board: handed on"},
        {"k7/2K5/8/8/8/8/7P/6N1 b - - 0 1", 14, Run, false, false, "no short mate after the single reply: a line"},
        {"k7/2K5/8/8/8/8/7P/6N1 b - - 0 1", 14, SkipBelow, false, true, "the second stage goes on after a skip"},
        {"k7/2K5/8/8/8/8/7P/6N1 b - - 0 1", 14, Stop, false, true, "the second stage goes on after a stop"},
    };
    constexpr u16 Sentinel = 555;
    TScratchLog log;
    ASSERT_NE(log.File, nullptr);
    for (const TCase& c : cases)
        for (const TInstance& in : kInstances) {
            if (in.Run == &FilterAndOrderDefenderReplies<0, false, false> || in.Run == &FilterAndOrderDefenderReplies<0, false, true> ||
                in.Run == &FilterAndOrderDefenderReplies<2, false, false>)
                continue;  // no probes without the heuristics test
            const std::string what = std::string(in.Name) + " " + c.Why;
            TFilterNode node;
            ASSERT_TRUE(node.SetUp(c.Fen, c.Plies)) << what;
            TChessboard& b = node.Root();
            ASSERT_EQ(b.PliesLeft, c.Plies) << what;
            b.Heur = SH_DONTLEAVEMAINDIAGONAL;
            b.Pass = 1;
            TMove moves[ReplyListCapacity], legal[ReplyListCapacity];
            const u8 n = GenerateFullBlackMoveList(b, moves);
            std::memcpy(legal, moves, sizeof(TMove) * n);
            const int legalCount = KeepLegalBlackMoves(b, legal, n);
            ASSERT_GE(legalCount, 1) << what;
            TSolveState& st = node.Problem.SolveState;
            if (c.Request == Stop) st.RequestStop();
            if (c.Request == SkipBelow) ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, (u16)(c.Plies + 10), 0)) << what;
            if (c.Request == SkipAbove) ASSERT_TRUE(st.RequestSkip(SS_ALL_THREADS, 5, 0)) << what;
            TSearchStateData& s = b.PlyStack->SearchState.Data;
            for (int run = 0; run < 2; ++run) {
                const std::string where = what + (run ? " (again)" : "");
                TMove again[ReplyListCapacity];
                std::memcpy(again, moves, sizeof(TMove) * n);
                s.PerPlyWord[c.Plies] = Sentinel;
                node.Problem.DefenceMoves.clear();
                if (in.Log) log.Open(b);
                const long before = log.Size();
                const int r = in.Run(b, n, again);
                const long written = log.Size() - before;
                TScratchLog::Close(b);
                if (c.Ends) {
                    EXPECT_EQ(r, -3) << where;
                } else {
                    EXPECT_EQ(r, legalCount) << where;
                    EXPECT_EQ(MoveSet(again, legalCount), MoveSet(legal, legalCount)) << where;
                }
                if (c.HandsBoundOn) {
                    EXPECT_EQ(s.PerPlyWord[c.Plies], s.PerPlyWord[c.Plies - 1]) << where;
                    EXPECT_NE(s.PerPlyWord[c.Plies], Sentinel) << where;
                } else {
                    EXPECT_EQ(s.PerPlyWord[c.Plies], Sentinel) << where;
                }
                EXPECT_EQ(written > 0, in.Log) << where << ": a line for each verdict of a logging instance";
                EXPECT_TRUE(node.Problem.DefenceMoves.empty()) << where << ": a probe's failure is no refutation";
            }
        }
}

// The partial test of both twins: the same refusal; only the logging twin writes its line in the log and
// names the enclosure heuristic as the prune reason and as the doubtful reason that the log prints behind
// the doubtful node result.
TEST(ReplyFilterInstances, ThePartialTestNamesTheEnclosureWithAndWithoutTheLog)
{
    TScratchLog log;
    ASSERT_NE(log.File, nullptr);
    for (const bool logging : {false, true}) {
        TFilterNode node;
        ASSERT_TRUE(node.SetUp("r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 20));
        TChessboard& b = node.Root();
        b.Heur = SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED;
        TSearchStateData& s = b.PlyStack->SearchState.Data;
        s.VerifyHeuristics = 255;
        s.CustomThreatLevel = 0;
        s.DoubtfulReason = 0;
        s.LastPruneReason = 0;
        TMove moves[ReplyListCapacity];
        const u8 n = GenerateFullBlackMoveList(b, moves);
        log.Open(b);
        const long before = log.Size();
        const int r = logging ? FilterAndOrderDefenderReplies<0, false, true>(b, n, moves)
                              : FilterAndOrderDefenderReplies<0, false, false>(b, n, moves);
        TScratchLog::Close(b);
        EXPECT_EQ(r, -1) << logging;
        EXPECT_EQ(log.Size() > before, logging);
        EXPECT_EQ(s.LastPruneReason, logging ? (i32)SH_ASSERTBLACKKINGSURROUNDED : 0) << logging;
        EXPECT_EQ(s.DoubtfulReason, logging ? (u32)SH_ASSERTBLACKKINGSURROUNDED : 0u) << logging;
        EXPECT_EQ(s.SpecialHeuristicsTestDepth, 0) << logging;
        EXPECT_EQ(b.Heur, (u32)(SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED));
    }
}

// Without the heuristics test the watched list follows a watched figure that the reply moved: its
// entry goes to the target square before the obstruction test; other entries and unused ones stay.
TEST(ReplyFilterInstances, TheWatchedListFollowsTheMovedFigure)
{
    TFilterNode node;
    ASSERT_TRUE(node.SetUp("4k3/8/2n5/8/8/8/8/R3K3 b - - 0 1", 20));
    TChessboard& b = node.Root();
    b.PlyStack->SearchState.Data.UnblockCount = 2;
    const u8 watched[8] = {Sq("c6"), Sq("e8"), Sq("c6"), 255, 255, 255, 255, 255};
    std::memcpy(b.DontLetFigureUnblock, watched, 8);
    TChessboard* child = nullptr;
    ASSERT_GT(MakeReply(b, TMove{Sq("c6"), Sq("d4"), 0, 0}, child), 0);
    TrackAndTestDontLetFigureUnblockObstruction(*child, Sq("c6"), Sq("d4"));
    EXPECT_EQ(child->DontLetFigureUnblock[0], Sq("d4"));
    EXPECT_EQ(child->DontLetFigureUnblock[1], Sq("e8"));
    EXPECT_EQ(child->DontLetFigureUnblock[2], Sq("c6")) << "beyond the list's count nothing changes";
    EXPECT_EQ(b.DontLetFigureUnblock[0], Sq("c6")) << "the node's own list stays";
}

struct TReportCalls {
    std::vector<std::pair<u32, std::string>> Calls;
};
TReportCalls* gReportCalls = nullptr;
void RecordReport(u32 move, const char* text, u32, const wchar_t*)
{
    if (gReportCalls) gReportCalls->Calls.push_back({move, text});
}

TEST(DefenceReport, ReportsOnlyFactsAndListsEachReplyOnce)
{
    struct TCase {
        u8 Pass;
        u32 Heur;
        const char* Fen;
        TMove Reply;
        int Reports;  // how often the reply is reported
        const char* Text;
        const char* Why;
    };
    const TCase cases[] = {
        {1, SH_KEEPKINGONTHEEDGE, "4k3/8/8/8/8/8/8/4K2R b - - 0 1", TMove{Sq("e8"), Sq("d8"), 0, 0}, 1, "", "first pass under heuristics: closed"},
        {1, 0, "4k3/8/8/8/8/8/8/4K2R b - - 0 1", TMove{Sq("e8"), Sq("d8"), 0, 0}, 2, "Ke8-d8", "no heuristic: open, listed once"},
        {2, SH_KEEPKINGONTHEEDGE, "4k3/8/8/8/8/8/8/4K2R b - - 0 1", TMove{Sq("e8"), Sq("d8"), 0, 0}, 1, "Ke8-d8", "second pass: open"},
        {2, 0, "4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", TMove{Sq("a2"), Sq("b1"), FT_QUEEN, 5}, 1, "a2:b1Q", "a promotion by capture"},
    };
    for (const TCase& c : cases) {
        TFilterNode node;
        ASSERT_TRUE(node.SetUp(c.Fen, 8)) << c.Why;
        TChessboard& b = node.Root();
        b.Pass = c.Pass;
        b.Heur = c.Heur;
        TReportCalls calls;
        gReportCalls = &calls;
        node.Problem.DefenceCallback = &RecordReport;
        node.Problem.DefenceMoves.push_back(c.Reply);
        node.Problem.DefenceMoveFlags.push_back(true);
        for (int k = 0; k < c.Reports; ++k) ReportDefenceReply(b, c.Reply);
        gReportCalls = nullptr;
        ASSERT_EQ(node.Problem.DefenceMoves.size(), 1u) << c.Why;
        const bool open = c.Pass == 2 || c.Heur == 0;
        EXPECT_EQ(IsDefenceReportOpen(b), open) << c.Why;
        EXPECT_EQ((bool)node.Problem.DefenceMoveFlags[0], !open) << c.Why << ": a report clears the flag";
        ASSERT_EQ(calls.Calls.size(), open ? (size_t)c.Reports : 0u) << c.Why;
        if (!open) continue;
        const u32 value = (u32)c.Reply.From | (u32)c.Reply.To << 8 | (u32)c.Reply.Promotion << 16 | (u32)c.Reply.SortKey << 24;
        EXPECT_EQ(calls.Calls[0].first, value) << c.Why;
        EXPECT_EQ(calls.Calls[0].second, c.Text) << c.Why;
    }
}

// The threads of one analysis report to one problem: every reply is listed once and every report
// reaches the callback.
std::atomic<int> gInsideCallback{0};
int gCallbackCalls = 0;
bool gOverlap = false;
void CountReport(u32, const char*, u32, const wchar_t*)
{
    if (gInsideCallback.fetch_add(1) != 0) gOverlap = true;
    std::this_thread::yield();  // a report that lets another in meanwhile is seen
    ++gCallbackCalls;
    gInsideCallback.fetch_sub(1);
}

TEST(DefenceReport, ThreadsOfOneAnalysisReportOneAtATime)
{
    TFilterNode node;
    ASSERT_TRUE(node.SetUp("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b - - 0 1", 8));
    node.Root().Heur = 0;
    node.Problem.DefenceCallback = &CountReport;
    gCallbackCalls = 0;
    gOverlap = false;
    constexpr int Threads = 8, Rounds = 2000;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            TChessboard board = node.Root();
            // All threads start reporting together.
            ready.fetch_add(1);
            while (ready.load() < Threads) std::this_thread::yield();
            for (int k = 0; k < Rounds; ++k) ReportDefenceReply(board, TMove{(u8)(48 + (k + t) % 8), (u8)(40 + (k + t) % 8), 0, 0});
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(gCallbackCalls, Threads * Rounds);
    EXPECT_FALSE(gOverlap) << "two reports reached the callback at once";
    EXPECT_EQ(node.Problem.DefenceMoves.size(), 8u);
    EXPECT_EQ(node.Problem.DefenceMoveFlags.size(), 8u);
}

// The repetition bound of a node is the entry below its plies, the one handed on its own: the node
// with the most plies the table holds stays inside it.
TEST(ReplyFilterInstances, RepetitionBoundsStayInsideTheTable)
{
    auto state = std::make_unique<TSearchStateData>();  // value-initialised: all zero
    constexpr u16 top = PlyStackSlots - 1;
    state->PerPlyWord[top - 1] = 40;
    RaiseRepetitionBound(*state, top, 30);
    EXPECT_EQ(state->PerPlyWord[top - 1], 40) << "a lower bound leaves it";
    RaiseRepetitionBound(*state, top, 70);
    EXPECT_EQ(state->PerPlyWord[top - 1], 70);
    CopyRepetitionBoundToNextPly(*state, top);
    EXPECT_EQ(state->PerPlyWord[top], 70);
    state->PerPlyWord[3] = 9;
    CopyRepetitionBoundToNextPly(*state, 4);
    EXPECT_EQ(state->PerPlyWord[4], 9);
}

// The ply-budget mate probe answers with its own codes: a mate within the budget, else nothing. At 19
// plies the budget is 4 (searches of three and five plies), and the deepening ends at its first depth
// without a mate: its mates are exactly the exact search's mates in two moves, mates in one aside (the
// probe leaves those to the node).
TEST(ReplyFilterInstances, ThePlyBudgetProbeAnswersMateOnlyForAMate)
{
    int mates = 0;
    for (const std::string& fen : SeededPositions(3611, 60)) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 10, error)) << fen;
        ResetSearchState(p.Root().PlyStack->SearchState, true);
        TChessboard& b = p.Root();
        ASSERT_EQ(b.PliesLeft, 19);
        b.Heur = 0;
        if (b.HasWhiteMateInOne()) continue;
        const u8 r = FindMateWithinPlyBudget(b);
        ASSERT_TRUE(r == MateProbeNothing || r == MateProbeMate || r == MateProbeRefuted || r == MateProbeDoubtful) << fen << " " << (int)r;
        EXPECT_EQ(r == MateProbeMate, ExactSearchMates(fen, 3)) << fen;
        mates += r == MateProbeMate;
    }
    EXPECT_GT(mates, 3);
}

// The filter hands each reply to the special-heuristics test with its move record: a reply the test lets
// through as an exception leaves the filter marked, so the node's own make of the reply takes the
// exception up, and the deferral's deadline is set. The other replies stay unmarked.
TEST(ReplyFilterInstances, AReplyLetThroughAsAnExceptionLeavesTheFilterMarked)
{
    for (const bool log : {false, true}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("5k2/8/8/8/8/8/8/KQ5R w - - 0 1", 4, error)) << error;
        p.Problem.SafeMode = 0;
        p.State().DeferCheckMoves = 2;
        p.State().DynRelaxCaptures = 1;
        TChessboard* node = PlayLine(p.Root(), {"b1c1"});
        ASSERT_NE(node, nullptr);
        for (TChessboard* b = node; b; b = b->Parent) b->Heur = SH_KEEPKINGONTHEEDGE;
        node->Pass = 1;
        TMove moves[ReplyListCapacity];
        const u8 n = GenerateFullBlackMoveList(*node, moves);
        const int r = log ? FilterAndOrderDefenderReplies<0, true, true>(*node, n, moves)
                          : FilterAndOrderDefenderReplies<0, true, false>(*node, n, moves);
        EXPECT_GT(r, 0) << log;
        // The king's three steps off the edge are the exceptions; its steps along the edge need none.
        int marked = 0;
        for (int i = 0; i < n; ++i) {
            const std::string text = LongAlgebraic(moves[i]);
            const bool offEdge = text[3] != '8';
            EXPECT_EQ((moves[i].Promotion & ExceptionMark) != 0, offEdge) << text << " " << log;
            marked += offEdge;
        }
        EXPECT_EQ(marked, 3) << log;
        EXPECT_GT(p.State().DeferCheckDeadline, 0) << log;
    }
}

} // namespace
