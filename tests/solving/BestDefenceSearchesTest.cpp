// The searches that pick the Black move the best-defence analysis presents: the longest defence from
// generated precalculated data, the quick answer from the registers and short searches, the best-looking
// defence and the defence by elimination, each against exhaustive play of small positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/SpecialHeuristicNames.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PositionType.h"
#include "temporaryregister/TemporaryRegister.h"
#include "solving/analysis/BestDefenceSearches.h"
#include "bench/SolveCommands.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/solving/UniqueLineReference.h"

namespace {

// The largest u16, so it ranks above every real mate length: std::max keeps it as the longest
// resistance, and tests such as "at most 3 plies" or "no longer than the longest" fail for a reply
// that escapes.
constexpr u16 NoMate = 0xFFFF;

// Copies the board into the ply-stack slot for its PliesLeft and links it back as Parent; the move
// is still to be made by the caller. Each call for the same board reuses that slot, so a reference
// from an earlier call then shows the new child. Finish with one reply before starting the next.
TChessboard& ChildOf(TChessboard& board)
{
    TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
    child = board;
    child.Parent = &board;
    return child;
}

// Black's legal replies of the board as the user plays them, in generation order.
std::vector<TMove> LegalReplies(TChessboard& board)
{
    // The generator's list is only a list of proposals: a reply counts as legal when making it on
    // a child succeeds. The make call gets a copy through a pointer, and the list keeps the move
    // as it was generated.
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(board, replies);
    std::vector<TMove> legal;
    for (int i = 0; i < count; ++i) {
        TMove m = replies[i];
        if (ChildOf(board).MakeBlackMoveForGUIVariant(&m) != 0) legal.push_back(replies[i]);
    }
    return legal;
}

// White to move: White mates within `plies` plies, by exhaustive play on the board's own line.
bool MatesWithin(TChessboard& board, u16 plies)
{
    // The ply count is lowered on the board itself, not on a copy, so it has to be put back before
    // returning. ShortestMateAfterReply calls this repeatedly on one child and reads that child's
    // PliesLeft as its loop limit.
    const u16 saved = board.PliesLeft;
    board.PliesLeft = plies;
    const bool mates = DoesWhiteMateByExhaustivePlay(board);
    board.PliesLeft = saved;
    return mates;
}

// After the Black reply: the shortest White mate in plies within the plies left, NoMate for none.
u16 ShortestMateAfterReply(TChessboard& board, TMove reply)
{
    TChessboard& child = ChildOf(board);
    if (child.MakeBlackMoveForGUIVariant(&reply) == 0) return NoMate;
    // White makes the first and the last move of a mate, so lengths are odd: mate in one is 1 ply,
    // in two 3, in three 5. Going upwards makes the first hit the shortest. A mate longer than the
    // child's plies comes out as NoMate, just like a draw or an illegal reply.
    for (u16 plies = 1; plies <= child.PliesLeft; plies += 2)
        if (MatesWithin(child, plies)) return plies;
    return NoMate;
}

// White's first moves that mate within `plies` after the reply.
std::vector<std::string> MatingMovesAfterReply(TChessboard& board, TMove reply, u16 plies)
{
    TChessboard& child = ChildOf(board);
    std::vector<std::string> mating;
    if (child.MakeBlackMoveForGUIVariant(&reply) == 0) return mating;
    const u16 saved = child.PliesLeft;
    // Set before the grandchildren are copied from this child, so that they inherit the limit. The
    // keys are then the White moves that mate within `plies`, not within the whole problem, in
    // generation order. An empty result means no such mate, or an illegal reply.
    child.PliesLeft = plies;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(child, moves);
    for (int i = 0; i < count; ++i) {
        TChessboard& grandchild = ChildOf(child);
        TMove m = moves[i];
        if (grandchild.MakeWhiteMoveForGUI(&m) && IsMatedByExhaustivePlay(grandchild)) mating.push_back(MoveName(moves[i]));
    }
    child.PliesLeft = saved;
    return mating;
}


// --- precalculated data ---

class BestDefenceFromGlobalRegister : public TPrecalcFixture {
protected:
    // A Black-to-move problem of the placement with `plies` plies, its type's data loaded.
    bool SetUpProblem(TSearchProblem& problem, const std::string& placement, int n)
    {
        std::string error;
        if (!problem.SetUp(placement + " b - - 0 1", n, error)) return false;
        // The handle itself is not used here. The call is made for its loading, and the reference
        // is given back at once, so that the test holds none while the search runs.
        ReleaseGlobalSubregister(GetOrLoadSubregisterUnfiltered(problem.Root()));
        return true;
    }
    // Black-to-move positions of a generated type, spread over its indexes, with their table values.
    std::vector<std::pair<std::string, u8>> Positions(const std::string& type, size_t count, u64 stride)
    {
        const TGeneratedTable& table = *SharedGenerator().Find(type);
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        std::vector<std::pair<std::string, u8>> positions;
        // Steps through the table in jumps of `stride`, wrapping around: 0, 7919, 15838 and so on
        // for a stride of 7919. Both strides used in this file are prime, so no index comes twice
        // unless the table size is a multiple of the stride. The bound on k ends the loop when too
        // few indexes give a position, so the result may be shorter than `count`.
        for (u64 k = 0; positions.size() < count && k < table.Black.size(); ++k) {
            const u64 i = (k * stride) % table.Black.size();
            TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
            if (!IndexToBoard(shape, i, board)) continue;
            // The checker field is read from a board rebuilt out of the placement, not from the
            // one that IndexToBoard filled.
            const TChessboard full = BoardOfFields(board.Fields);
            if (full.WhiteKingChecker >= 0) continue;  // White in check with Black to move: no position
            positions.emplace_back(PlacementOfFields(board.Fields), table.Black[i]);
        }
        return positions;
    }
    // Valid only for a White-to-move board that still has the material of `type`; after a capture
    // the index would belong to another table. The value counts White's moves to mate, so a value
    // w means 2w - 1 plies: 3 gives 5 plies.
    static u8 WhiteValueOf(const std::string& type, const TChessboard& board)
    {
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        return SharedGenerator().Find(type)->White[GetPositionIndex(shape, board)];
    }
};

// Checks the returned length twice against the tables, through Black's value of the position and
// White's value after the chosen reply, and the short ones also by exhaustive play, which does not
// depend on the generated data.
TEST_F(BestDefenceFromGlobalRegister, LongestReplyOfTheGeneratedData)
{
    int lost = 0, escapes = 0, shortChecked = 0;
    for (const char* type : {"R", "Q"}) {
        WriteGenerated(type);
        for (const auto& [placement, black] : Positions(type, 40, 7919)) {
            SCOPED_TRACE(placement);
            TSearchProblem problem;
            if (!SetUpProblem(problem, placement, 20)) continue;
            TChessboard& board = problem.Root();
            std::vector<TMoveText> moves;
            const u16 g = FindBestDefenceInGlobalRegister(board, moves, false);
            const std::vector<TMove> legal = LegalReplies(board);
            // Without a legal reply there is no defence to name, whether Black is mated or
            // stalemated. Leaving here also keeps mated positions away from the length formula
            // below, which needs a table value of at least 2.
            if (legal.empty()) {
                EXPECT_EQ(g, GlobalRegisterUndetermined) << "no legal move";
                continue;
            }
            ASSERT_EQ(moves.size(), 1u);
            if (black == 0) {
                // Not lost: the lone figure is taken (or Black is stalemated, handled above).
                EXPECT_EQ(g, GlobalRegisterDefence);
                ++escapes;
                continue;
            }
            ++lost;
            // Black's value is one more than White's value after the longest reply, hence the - 1
            // before moves are turned into plies. A value of 4 gives 2 * 3 - 1 = 5 plies, a mate
            // in three after the reply; a value of 2 gives 1 ply.
            const u16 longest = (u16)(2 * (black - 1) - 1);
            EXPECT_EQ(g, longest);
            TChessboard& child = ChildOf(board);
            TMove reply = moves[0].Move;
            ASSERT_EQ(child.MakeBlackMoveForGUIVariant(&reply), 1);
            // Any reply of the longest length is accepted, since several can tie; the test fixes
            // the length, not the move.
            EXPECT_EQ(2 * WhiteValueOf(type, child) - 1, longest) << moves[0].Text;
            if (longest <= 3) {
                ++shortChecked;
                EXPECT_EQ(ShortestMateAfterReply(board, moves[0].Move), longest) << "exhaustive play";
                // Covers the other replies: none may resist longer, and one without a mate would
                // show up as NoMate and fail here.
                for (const TMove& m : legal) EXPECT_LE(ShortestMateAfterReply(board, m), longest) << MoveName(m);
            }
        }
    }
    // The loop skips positions in several places, so these counts make sure that both kinds, lost
    // and saved, were really met.
    EXPECT_GT(lost, 20);
    EXPECT_GT(escapes, 0);
    EXPECT_GT(shortChecked + lost, 0);
}

TEST_F(BestDefenceFromGlobalRegister, AllSolutionsListTheRefutationsWithinThePlies)
{
    WriteGenerated("R");
    int checked = 0;
    for (const auto& [placement, black] : Positions("R", 60, 104729)) {
        // Also drops value 0, where Black can save himself. In what remains every reply loses with
        // the rook still on the board, so WhiteValueOf may look up each child in the rook table.
        if (black < 4) continue;
        SCOPED_TRACE(placement);
        TSearchProblem problem;
        if (!SetUpProblem(problem, placement, 3)) continue;  // six plies: replies mating later refute
        TChessboard& board = problem.Root();
        std::vector<TMoveText> moves;
        const u16 g = FindBestDefenceInGlobalRegister(board, moves, true);
        std::map<std::string, u16> lengths;
        u16 longest = 0;
        for (const TMove& m : LegalReplies(board)) {
            TChessboard& child = ChildOf(board);
            TMove reply = m;
            ASSERT_EQ(child.MakeBlackMoveForGUIVariant(&reply), 1);
            const u16 length = (u16)(2 * WhiteValueOf("R", child) - 1);
            lengths[MoveName(m)] = length;
            longest = std::max(longest, length);
        }
        // The returned length is the full one from the data, even beyond the problem's six plies.
        // A value of 5 gives 7 plies, which White cannot manage in time, so such replies refute; a
        // value of 4 gives 5 plies and leaves nothing to list after the first move.
        EXPECT_EQ(g, longest);
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(lengths[MoveName(moves[0].Move)], longest);
        std::vector<std::string> refuting, listed;
        // The best move stands first whether or not it refutes, so it is left out of the expected
        // rest. The others are collected in generation order and compared without sorting, which
        // makes their order part of the check.
        for (const TMove& m : LegalReplies(board))
            if (MoveName(m) != MoveName(moves[0].Move) && lengths[MoveName(m)] > board.PliesLeft) refuting.push_back(MoveName(m));
        for (size_t i = 1; i < moves.size(); ++i) listed.push_back(MoveName(moves[i].Move));
        EXPECT_EQ(listed, refuting);
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

TEST_F(BestDefenceFromGlobalRegister, AReplyWithoutMateDecidesEvenBesideUncoveredReplies)
{
    WriteGenerated("R");
    TSearchProblem problem;
    // The rook on g2 is unprotected and covers g1 and h2, so the king's one step is the capture;
    // the pawn move is the other legal reply.
    ASSERT_TRUE(SetUpProblem(problem, "8/8/8/8/p7/2K5/6R1/7k", 10));
    std::vector<TMoveText> moves;
    // Kxg2 leaves White no mate; a4-a3 leads to material without data.
    EXPECT_EQ(FindBestDefenceInGlobalRegister(problem.Root(), moves, false), GlobalRegisterDefence);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(MoveName(moves[0].Move), "h1g2");
    EXPECT_EQ(moves[0].Text, "Kh1:g2");

    // Without the capture, the uncovered reply leaves the question open.
    TSearchProblem open;
    // The rook on a1 gives check along the first rank, so the king has to step to g2 or h2. The
    // pawn stays on the board either way, and no data was written for that material.
    ASSERT_TRUE(SetUpProblem(open, "8/8/8/8/p7/2K5/8/R6k", 10));
    EXPECT_EQ(FindBestDefenceInGlobalRegister(open.Root(), moves, false), GlobalRegisterUndetermined);
    // The vector still held Kh1:g2 from the call before, so this also shows that an undetermined
    // answer clears the caller's list.
    EXPECT_TRUE(moves.empty());

    // More than seven men: not asked at all.
    TSearchProblem big;
    ASSERT_TRUE(SetUpProblem(big, "7k/pppp4/8/8/8/8/PP6/K6R", 10));
    EXPECT_EQ(FindBestDefenceInGlobalRegister(big.Root(), moves, false), GlobalRegisterUndetermined);

    // ... unless the ply stack's single-queen-mate marker holds a pattern (0 or 1), whatever the board's own
    // heuristics: eight men, and Ka1:b2, the only reply, leaves White no mate.
    for (const u8 marker : {0, 1, 255}) {
        SCOPED_TRACE((int)marker);
        TSearchProblem eight;
        ASSERT_TRUE(SetUpProblem(eight, "8/3ppppp/8/8/8/8/1Q6/k6K", 10));
        eight.Root().Heur = 0;
        eight.State().LevelTargetMode = marker;
        const u16 answer = FindBestDefenceInGlobalRegister(eight.Root(), moves, false);
        if (marker == 255) {
            EXPECT_EQ(answer, GlobalRegisterUndetermined);
            // The marker 255 comes last in the loop, after two rounds that filled the vector, so
            // emptiness again means that the call cleared it.
            EXPECT_TRUE(moves.empty());
        } else {
            EXPECT_EQ(answer, GlobalRegisterDefence);
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(MoveName(moves[0].Move), "a1b2");
        }
    }
}

// --- the quick answer ---

TEST(QuickBestDefence, VerdictsHoldByExhaustivePlay)
{
    // The stipulation counts moves. With Black to move, n moves make 2n plies, which leaves White
    // 2n - 1 plies after the reply: 3 for a stipulation of 2, 5 for 3.
    const struct {
        const char* fen;
        int stipulation;
    } cases[] = {
        {"7k/8/5K2/8/8/8/8/R7 b - - 0 1", 3},
        {"7k/8/5K2/8/8/8/8/R7 b - - 0 1", 2},
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", 2},
        {"6k1/8/6K1/8/8/8/8/R7 b - - 0 1", 2},
        {"k7/8/1K6/8/8/8/8/3Q4 b - - 0 1", 2},
        {"k7/8/2K5/8/8/8/8/1Q6 b - - 0 1", 3},
        {"4k3/8/4K3/8/8/8/8/7R b - - 0 1", 3},
    };
    int decided = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        for (const bool all : {false, true}) {
            TSearchProblem problem;
            std::string error;
            ASSERT_TRUE(problem.SetUp(c.fen, c.stipulation, error)) << error;
            TChessboard& board = problem.Root();
            std::vector<TMoveText> moves;
            const u8 verdict = QuickBestDefenceFromRegister(board, moves, true, all);
            std::map<std::string, u16> lengths;
            u16 longest = 0;
            for (const TMove& m : LegalReplies(board)) {
                const u16 length = ShortestMateAfterReply(board, m);
                lengths[MoveName(m)] = length;
                // Escaping replies are kept out of the maximum, which is used only for the verdict
                // that all moves lose. That branch reports an escape by itself, under the name of
                // the move.
                if (length != NoMate) longest = std::max(longest, length);
            }
            // No answer is an allowed outcome for any case here, provided that no moves come with
            // it. The count of decided runs at the end keeps the test from passing on such
            // outcomes alone.
            if (verdict == QBD_NO_ANSWER) {
                EXPECT_TRUE(moves.empty());
                continue;
            }
            ++decided;
            ASSERT_FALSE(moves.empty());
            if (verdict == QBD_DEFENCE_FOUND) {
                // NoMate here means no mate within the plies of the problem, so a reply that loses
                // more slowly is a proper defence too.
                for (const TMoveText& m : moves) EXPECT_EQ(lengths[MoveName(m.Move)], NoMate) << m.Text << " is mated";
                continue;
            }
            ASSERT_EQ(verdict, QBD_ALL_MOVES_LOSE);
            std::vector<std::string> expected, listed;
            // For this verdict the list has to hold every reply of the longest length, with `all`
            // set or not. The map runs in name order, so sorting the listed names is enough to
            // compare the two.
            for (const auto& [name, length] : lengths) {
                EXPECT_NE(length, NoMate) << name << " escapes";
                if (length == longest) expected.push_back(name);
            }
            for (const TMoveText& m : moves) listed.push_back(MoveName(m.Move));
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, expected);
        }
    }
    EXPECT_GT(decided, 3);
}

TEST(QuickBestDefence, WhatTheRegisterKnowsOfTheReplies)
{
    const char* fen = "7k/8/5K2/8/8/8/8/R7 b - - 0 1";
    // Prepares the problem and records one register entry per reply. A failed ASSERT inside the
    // lambda leaves only the lambda, not the test that calls it.
    const auto setUp = [&](TSearchProblem& problem, bool firstEscapes) {
        std::string error;
        ASSERT_TRUE(problem.SetUp(fen, 6, error)) << error;
        SetUpTemporaryRegisterForSolve(problem.Problem);
        problem.Problem.TemporaryRegister->SetBucketCount(SmallRegisterBucketCount, true);
        TChessboard& board = problem.Root();
        const std::vector<TMove> replies = LegalReplies(board);
        ASSERT_EQ(replies.size(), 2u);
        // With six moves the child has 11 plies left. Either the first reply is recorded as having
        // no mate in those 11 plies and the second as a mate of 11, or the two are recorded as
        // mates of 9 and 11. The lengths are odd because White moves last.
        for (int i = 0; i < 2; ++i) {
            TChessboard& child = ChildOf(board);
            TMove reply = replies[i];
            ASSERT_EQ(child.MakeBlackMove(&reply, false), 1);
            // A recorded length beyond 7 plies is taken without a test.
            if (i == 0 && firstEscapes) ASSERT_TRUE(problem.Problem.TemporaryRegister->InsertEntry(child.PliesLeft, child, false));
            else ASSERT_TRUE(problem.Problem.TemporaryRegister->InsertEntry((u16)(9 + 2 * i), child, true));
        }
    };
    TSearchProblem escape;
    setUp(escape, true);
    std::vector<TMoveText> moves;
    EXPECT_EQ(QuickBestDefenceFromRegister(escape.Root(), moves, true, false), QBD_DEFENCE_FOUND);
    ASSERT_EQ(moves.size(), 1u);
    // The reply recorded without a mate is the first in generation order, and it must be the only
    // move named.
    EXPECT_EQ(MoveName(moves[0].Move), MoveName(LegalReplies(escape.Root())[0]));

    // Both replies recorded as mates of 9 and 11 plies: the second sweep shortens each length while a White
    // move with a known mate of two plies fewer exists, so the recorded lengths give way to the real ones and
    // the moves listed are those that resist longest by exhaustive play.
    TSearchProblem mates;
    setUp(mates, false);
    // A separate problem without the planted entries, so that exhaustive play measures the real
    // lengths and is not affected by what the call under test did to its own board and register.
    TSearchProblem reference;
    std::string error;
    ASSERT_TRUE(reference.SetUp(fen, 6, error)) << error;
    const u8 verdict = QuickBestDefenceFromRegister(mates.Root(), moves, true, false);
    ASSERT_EQ(verdict, QBD_ALL_MOVES_LOSE);
    std::map<std::string, u16> lengths;
    u16 longest = 0;
    for (const TMove& m : LegalReplies(reference.Root())) {
        lengths[MoveName(m)] = ShortestMateAfterReply(reference.Root(), m);
        longest = std::max(longest, lengths[MoveName(m)]);
    }
    // Real lengths must lie below the recorded 9 and 11, or the shortening would not be tested;
    // NoMate fails here too. Both replies in fact last 3 plies: after Kg8, Rh1 Kf8 Rh8 mates, and
    // after Kh7, Ra8 Kh6 Rh8 mates. They tie, so both are expected.
    ASSERT_LE(longest, 5);
    std::vector<std::string> listed, expected;
    for (const TMoveText& m : moves) listed.push_back(MoveName(m.Move));
    for (const auto& [name, length] : lengths)
        if (length == longest) expected.push_back(name);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

// One move leaves just two plies, which is too short for this search. In the second position
// Kh1:g2 does save Black, but the quick answer leaves that open; the register search and the
// elimination are the ones that name it for the same placement.
TEST(QuickBestDefence, NoAnswerForShortBoardsAndDrawingReplies)
{
    std::vector<TMoveText> moves;
    TSearchProblem shortBoard;
    std::string error;
    ASSERT_TRUE(shortBoard.SetUp("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 1, error)) << error;
    EXPECT_EQ(QuickBestDefenceFromRegister(shortBoard.Root(), moves, false, false), QBD_NO_ANSWER);
    TSearchProblem draw;
    ASSERT_TRUE(draw.SetUp("8/8/8/8/p7/2K5/6R1/7k b - - 0 1", 3, error)) << error;
    EXPECT_EQ(QuickBestDefenceFromRegister(draw.Root(), moves, false, false), QBD_NO_ANSWER);
    EXPECT_TRUE(moves.empty());
}

// --- the best-looking defence ---

// The reference of the best-looking defence: the candidates and the chosen move, by exhaustive play.
struct TBestLooking {
    std::vector<std::pair<std::string, bool>> Candidates;  // move, answered by the threat
    std::string Best;                                      // empty for none
};

// Ranks the replies by how few White moves still mate within `budget` plies: the fewer, the better
// the defence looks. Sweeps over the replies are repeated with a rising level as long as one is
// abandoned. The count to beat and the candidate list carry over from sweep to sweep, so the
// result depends on the order of replies and levels.
TBestLooking BestLookingByExhaustivePlay(TChessboard& board, u16 budget, const TMove* threat)
{
    TBestLooking result;
    const std::vector<TMove> legal = LegalReplies(board);
    int bestCount = 255;
    bool haveBest = false;
    int threatMatches = 0;
    // Levels are odd and stay below the budget: a budget of 3 allows level 1, a budget of 5 levels
    // 1 and 3. The second condition gives a budget of 1 its single sweep, which the first would
    // refuse.
    for (u16 level = 1; level < budget || (budget <= 1 && level == 1); level = (u16)(level + 2)) {
        bool abandoned = false;
        for (const TMove& m : legal) {
            const u16 shortest = ShortestMateAfterReply(board, m);
            // Replies that lose too quickly are passed over. Mate in one is skipped unless White
            // has only that one ply anyway. With a budget above 3, mates of up to 3 plies are
            // skipped through level 3; above 5, those of up to 5 plies through level 5. With a
            // budget of 9, level 7 is the first to let them in again.
            if (shortest == 1 && board.PliesLeft - 1 > 1) continue;
            if (budget > 3 && level <= 3 && shortest <= 3) continue;
            if (budget > 5 && level <= 5 && shortest <= 5) continue;
            const std::vector<std::string> keys = MatingMovesAfterReply(board, m, budget);
            // White has no mate in the budget after this reply, so the whole sweep stops here and
            // the next level starts over. Candidates found before this point stay in the list.
            if (keys.empty()) {
                abandoned = true;
                break;
            }
            // The threat must be the one and only mating move; a reply with a second answer is not
            // marked, even if the threat mates as well.
            const bool byThreat = threat && keys.size() == 1 && keys[0] == MoveName(*threat);
            threatMatches += byThreat;
            int count = (int)keys.size();
            if (count == 1 && board.PliesLeft - 1 >= 5) {
                // White's only mating move followed by a line of unique White moves counts as none.
                TChessboard& child = ChildOf(board);
                TMove reply = m;
                child.MakeBlackMoveForGUIVariant(&reply);
                // Rebuilds the move from its name, so "a1h1" becomes from a1 to h1. The reply was
                // made afresh above because ChildOf begins with a plain copy of the board.
                TMove key{Sq(keys[0].substr(0, 2).c_str()), Sq(keys[0].substr(2, 2).c_str()), 0, 0};
                if (HasUniqueLineAfterMoveByExhaustivePlay(child, key)) count = 0;
            }
            // A strictly smaller count throws the earlier candidates away and names a new best
            // move. With counts of 3, 2, 2 the list ends with the second and third reply, and the
            // second is the best.
            if (count < bestCount) {
                bestCount = count;
                result.Candidates.assign(1, {MoveName(m), byThreat});
                haveBest = true;
            } else if (count == bestCount) {
                const bool listed = std::any_of(result.Candidates.begin(), result.Candidates.end(),
                                                [&](const auto& c) { return c.first == MoveName(m); });
                // A tie joins the list but gives no best move of its own.
                if (!listed) result.Candidates.push_back({MoveName(m), byThreat});
            }
        }
        if (!abandoned) break;
        // bestCount is not reset, so after an abandoned sweep a best move comes only from a reply
        // with a strictly smaller count. Otherwise Best stays empty although candidates are
        // listed.
        haveBest = false;
    }
    // False sorts before true, so replies met only by the threat go to the end, and the stable
    // sort keeps the order within both groups. It has to run before the front is taken as the best
    // move.
    if (threatMatches)
        std::stable_sort(result.Candidates.begin(), result.Candidates.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (haveBest && !result.Candidates.empty()) result.Best = result.Candidates.front().first;
    return result;
}

TEST(BestLookingDefence, FewestWhiteAnswersByExhaustivePlay)
{
    const struct {
        const char* fen;
        int stipulation;
        u16 budget;
    } cases[] = {
        {"7k/8/5K2/8/8/8/8/R7 b - - 0 1", 2, 3},
        {"k7/8/2K5/8/8/8/8/1Q6 b - - 0 1", 2, 3},
        {"k7/8/2K5/8/8/8/8/1R6 b - - 0 1", 2, 3},
        {"4k3/8/4K3/8/8/8/8/R6R b - - 0 1", 2, 3},
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", 1, 1},
        {"6k1/8/6K1/8/8/8/8/RR6 b - - 0 1", 1, 1},
    };
    int chosen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(c.fen, c.stipulation, error)) << error;
        // Both sides walk and overwrite the ply stack of their board, so the reference gets a
        // problem of its own.
        TSearchProblem reference;
        ASSERT_TRUE(reference.SetUp(c.fen, c.stipulation, error)) << error;
        std::vector<TDefenceCandidate> candidates;
        const TMove best = SelectBestLookingDefence(problem.Root(), c.budget, nullptr, &candidates);
        const TBestLooking expected = BestLookingByExhaustivePlay(reference.Root(), c.budget, nullptr);
        // An empty move and an empty name both stand for "no best move", which is a valid result
        // that the two must agree on; the final count makes sure that real choices occurred as
        // well.
        EXPECT_EQ(IsEmptyMove(best) ? std::string() : MoveName(best), expected.Best);
        std::vector<std::string> names, expectedNames;
        for (const TDefenceCandidate& d : candidates) names.push_back(MoveName(d.Move));
        for (const auto& e : expected.Candidates) expectedNames.push_back(e.first);
        EXPECT_EQ(names, expectedNames);
        chosen += !expected.Best.empty();
    }
    EXPECT_GT(chosen, 2);
}

class BestLookingDefenceInLongerLines : public TPrecalcFixture {};

TEST_F(BestLookingDefenceInLongerLines, UniqueLinesCountAsNoAnswerByExhaustivePlay)
{
    // Positions of the rook ending in which Black's longest defence meets a mate in three: the replies mated in
    // one or two are passed over, the others are ranked by White's mating moves within five plies.
    const TGeneratedTable& table = *SharedGenerator().Find("R");
    const TGlobalSubregister shape(PosTypeToMaterialKey("R"));
    int checked = 0, chosen = 0;
    for (u64 k = 0; checked < 4 && k < table.Black.size(); ++k) {
        const u64 i = (k * 7919) % table.Black.size();
        // A value of 4 means that the longest defence lasts 2 * 3 - 1 = 5 plies. This fits the
        // stipulation of three moves, six plies with Black to move, and the budget of 5 passed
        // below.
        if (table.Black[i] != 4) continue;
        TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
        // The second test relies on the first: the fields describe a position only if IndexToBoard
        // succeeded.
        if (!IndexToBoard(shape, i, board) || BoardOfFields(board.Fields).WhiteKingChecker >= 0) continue;
        const std::string fen = PlacementOfFields(board.Fields) + " b - - 0 1";
        SCOPED_TRACE(fen);
        TSearchProblem problem, reference;
        std::string error;
        if (!problem.SetUp(fen, 3, error) || !reference.SetUp(fen, 3, error)) continue;
        std::vector<TDefenceCandidate> candidates;
        const TMove best = SelectBestLookingDefence(problem.Root(), 5, nullptr, &candidates);
        const TBestLooking expected = BestLookingByExhaustivePlay(reference.Root(), 5, nullptr);
        EXPECT_EQ(IsEmptyMove(best) ? std::string() : MoveName(best), expected.Best);
        std::vector<std::string> names, expectedNames;
        for (const TDefenceCandidate& d : candidates) names.push_back(MoveName(d.Move));
        for (const auto& e : expected.Candidates) expectedNames.push_back(e.first);
        EXPECT_EQ(names, expectedNames);
        ++checked;
        chosen += !expected.Best.empty();
    }
    EXPECT_EQ(checked, 4);
    EXPECT_GT(chosen, 0);
}

TEST(BestLookingDefence, CandidatesAnsweredOnlyByTheThreatComeLast)
{
    // Kg8 and Kh7 both lose; give each in turn the role of the threat's victim.
    const char* fen = "7k/8/5K2/8/8/8/8/R7 b - - 0 1";
    TSearchProblem reference;
    std::string error;
    ASSERT_TRUE(reference.SetUp(fen, 2, error)) << error;
    int asked = 0;
    for (const TMove& reply : LegalReplies(reference.Root())) {
        const std::vector<std::string> keys = MatingMovesAfterReply(reference.Root(), reply, 3);
        // A threat can be the sole answer only where there is exactly one mating move. That is so
        // for both replies here: Ra1-h1 after Kg8 and Ra1-a8 after Kh7.
        if (keys.size() != 1) continue;
        SCOPED_TRACE(MoveName(reply) + " answered only by " + keys[0]);
        const TMove threat{Sq(keys[0].substr(0, 2).c_str()), Sq(keys[0].substr(2, 2).c_str()), 0, 0};
        TSearchProblem problem;
        ASSERT_TRUE(problem.SetUp(fen, 2, error)) << error;
        std::vector<TDefenceCandidate> candidates;
        // With Ra1-h1 as the threat, both replies have one answer and tie, but only Kg8 is marked.
        // It moves behind Kh7, which becomes the best move; with Ra1-a8 as the threat the roles
        // change.
        const TMove best = SelectBestLookingDefence(problem.Root(), 3, &threat, &candidates);
        const TBestLooking expected = BestLookingByExhaustivePlay(reference.Root(), 3, &threat);
        EXPECT_EQ(IsEmptyMove(best) ? std::string() : MoveName(best), expected.Best);
        std::vector<std::pair<std::string, bool>> got;
        for (const TDefenceCandidate& d : candidates) got.push_back({MoveName(d.Move), d.AnsweredByThreat != 0});
        EXPECT_EQ(got, expected.Candidates);
        for (size_t i = 1; i < candidates.size(); ++i)
            EXPECT_LE(candidates[i - 1].AnsweredByThreat, candidates[i].AnsweredByThreat);
        ++asked;
    }
    EXPECT_GT(asked, 0);
}

TEST(BestLookingDefence, StopRequestThrowsAndPutsTheProblemBack)
{
    TSearchProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp("7k/8/5K2/8/8/8/8/R7 b - - 0 1", 2, error)) << error;
    // A known value before the call, so that the check after the exception shows the flag back at
    // what it was. The stop is requested in advance, which makes the search meet it without any
    // timing.
    problem.Problem.DefenceAnalysisActive = 0;
    problem.Problem.SolveState.RequestStop();
    EXPECT_THROW(SelectBestLookingDefence(problem.Root(), 3, nullptr, nullptr), std::runtime_error);
    EXPECT_EQ(problem.Problem.DefenceAnalysisActive, 0);
}

// --- elimination ---

TEST(DefenceByElimination, KeepsALongestResistingMove)
{
    const struct {
        const char* fen;
        int stipulation;
    } cases[] = {
        {"7k/8/5K2/8/8/8/8/R7 b - - 0 1", 2},
        {"7k/8/5K2/8/8/8/8/R7 b - - 0 1", 3},
        {"k7/8/2K5/8/8/8/8/1Q6 b - - 0 1", 2},
        {"k7/8/2K5/8/8/8/8/1R6 b - - 0 1", 3},
        {"4k3/8/4K3/8/8/8/8/R6R b - - 0 1", 2},
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(c.fen, c.stipulation, error)) << error;
        TSearchProblem reference;
        ASSERT_TRUE(reference.SetUp(c.fen, c.stipulation, error)) << error;
        std::vector<std::wstring> warnings;
        // The callback collects the warnings, so the test can require that none came. These
        // problems have at most six plies.
        const TMove chosen = ChooseDefenceByElimination(problem.Root(), [&](const std::wstring& w) { warnings.push_back(w); });
        ASSERT_FALSE(IsEmptyMove(chosen));
        u16 longest = 0;
        for (const TMove& m : LegalReplies(reference.Root()))
            longest = std::max(longest, ShortestMateAfterReply(reference.Root(), m));
        // Compares lengths, not moves, since any of several equally long defences will do. If some
        // reply had no mate within the plies, the maximum would be NoMate and the chosen move
        // would have to escape too.
        EXPECT_EQ(ShortestMateAfterReply(reference.Root(), chosen), longest) << MoveName(chosen);
        EXPECT_TRUE(warnings.empty()) << "a short board gives no warning";
    }
}

// The register pass reads the temporary register under the board's own heuristics: an answer of their
// sub-register, a doubtful one included, counts as an answer of the register, and without any the warning
// comes (a board of more than 14 plies whose replies no short mate tells apart).
TEST(DefenceByElimination, TheRegisterPassReadsTheBoardsHeuristics)
{
    const u32 heur = SH_KEEPKINGONTHEEDGE;
    // Four combinations, of which only one may stay silent: the entry exists and the board carries
    // the heuristics it is stored under. The entry without the heuristics shows that it is not
    // picked up by a board that lacks them.
    for (const bool bEntry : {false, true})
        for (const bool bHeuristics : {false, true}) {
            SCOPED_TRACE(std::string(bEntry ? "an entry" : "no entry") + (bHeuristics ? ", the board's heuristics" : ", no heuristics"));
            TSearchProblem problem;
            std::string error;
            ASSERT_TRUE(problem.SetUp("8/8/8/3k4/8/8/8/R6K b - - 0 1", 8, error)) << error;
            TAggregatedTemporaryChessboardRegister reg;
            reg.OwningProblem = &problem.Problem;
            reg.SetBucketCount(16384, false);
            // The problem merely points to a register that lives on this loop's stack. It is
            // declared after the problem and so destroyed before it, which is why the pointer is
            // cleared below once the search is done.
            problem.Problem.TemporaryRegister = &reg;
            SetUpTemporaryRegisterForSolve(problem.Problem);
            TChessboard& board = problem.Root();
            // Eight moves give 16 plies, above the 14 beyond which the warning can come; a shorter
            // board would make the expected count of 1 fail.
            ASSERT_GT(board.PliesLeft, 14);
            board.Heur = bHeuristics ? heur : 0;
            board.HeurParams = 0;
            if (bEntry) {
                // A doubtful answer under the heuristics for the position after Kd5-e5.
                TChessboard& child = ChildOf(board);
                TMove m{Sq("d5"), Sq("e5"), 0, 0};
                ASSERT_EQ(child.MakeBlackMove(&m, false), 1);
                // Stored under `heur` in both rounds that have an entry, whatever the board itself
                // carries, and for the child's own plies, so that a lookup after this reply can
                // find it.
                reg.Add(child.PliesLeft, child, heur, 0);
            }
            std::vector<std::wstring> warnings;
            const TMove chosen = ChooseDefenceByElimination(board, [&](const std::wstring& w) { warnings.push_back(w); });
            problem.Problem.TemporaryRegister = nullptr;
            EXPECT_FALSE(IsEmptyMove(chosen));
            EXPECT_EQ(board.Heur, bHeuristics ? heur : 0u) << "the board's heuristics stay";
            EXPECT_EQ(warnings.size(), bEntry && bHeuristics ? 0u : 1u);
        }
}

TEST(DefenceByElimination, AMoveWithoutMateIsChosenAtOnce)
{
    TSearchProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp("8/8/8/8/p7/2K5/6R1/7k b - - 0 1", 3, error)) << error;
    // Passing nullptr shows that the warning callback may be left out. In the second position
    // Black is already mated by the rook on a8, and the empty move is how the function says that
    // there is nothing to choose.
    EXPECT_EQ(MoveName(ChooseDefenceByElimination(problem.Root(), nullptr)), "h1g2");
    TSearchProblem mated;
    ASSERT_TRUE(mated.SetUp("R6k/8/6K1/8/8/8/8/8 b - - 0 1", 2, error)) << error;
    EXPECT_TRUE(IsEmptyMove(ChooseDefenceByElimination(mated.Root(), nullptr))) << "no legal move";
}

}  // namespace
