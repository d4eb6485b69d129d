// The defender reply filter: with no special heuristic active its kept prefix is exactly the legal
// replies and each verdict that decides the node is confirmed by plain play; its keys stay in range,
// checks come first and equal keys keep the generation order.
#include <cstring>
#include <random>
#include <set>

#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "search/replyfilters/DefenderReplyFilters.h"
#include "search/predicates/LegalityFilters.h"
#include "search/replyfilters/ReducedReplyFilter.h"
#include "core/SpecialHeuristicNames.h"
#include "search/replyfilters/ReplyFilterNode.h"
#include "tests/search/SearchTestSupport.h"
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
bool DoesBlackRefuteWithinThreePlies(TChessboard& node)
{
    for (const TMove& reply : ListLegalMoves(node)) {
        TChessboard* child = nullptr;
        const i8 made = MakeReply(node, reply, child);
        if (made < 0) return true;
        if (made == 0) continue;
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
        if (everyWhiteMoveLoses) return true;
    }
    return false;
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

TEST(ReplyFilter, ChecksComeFirstAndEqualKeysKeepTheirOrder)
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
            // Checks ahead of quiet replies; within each group the generation order.
            std::vector<std::string> checks, quiet, expected;
            for (int i = 0; i < legalCount; ++i) {
                TChessboard* child = nullptr;
                ASSERT_GT(MakeReply(b, legal[i], child), 0);
                (child->WhiteKingChecker >= 0 ? checks : quiet).push_back(LongAlgebraic(legal[i]));
            }
            std::vector<std::string> got;
            for (int i = 0; i < r; ++i) got.push_back(LongAlgebraic(moves[i]));
            expected = checks;
            expected.insert(expected.end(), quiet.begin(), quiet.end());
            EXPECT_EQ(got, expected) << fen;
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

} // namespace
