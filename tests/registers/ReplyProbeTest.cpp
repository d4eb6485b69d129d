// Black's replies answered from the precalculated data alone, against the generated tables read
// directly: every reply mated within the plies left gives 1, a reply that escapes or mates too late 0.
#include <gtest/gtest.h>

#include "bench/BenchPosition.h"
#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "globalregister/PositionIndex.h"
#include "search/shortsearches/GlobalRegisterReplyProbes.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "tests/registers/PrecalcTestSupport.h"

namespace {

class ReplyProbe : public TPrecalcFixture {
protected:
    // The search's own get loads a type only deep in a long search; these tests find it loaded.
    void Preload(const char* type)
    {
        WriteGenerated(type);
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(std::string(type) == "Q" ? "k7/8/2K5/8/8/8/8/3Q4 w - - 0 1" : "k7/8/2K5/8/8/8/8/3R4 w - - 0 1", 1, error));
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(position.Root());
        ASSERT_NE(sub, nullptr);
        ReleaseGlobalSubregister(sub);
    }
};

// The table's answer: 0 some reply escapes (no mate, or a longer one), else -1 when a reply takes White's
// figure (the data have nothing to say about bare kings), else 1.
i8 ReferenceAnswer(const std::string& type, TChessboard& board, u16 plies)
{
    const TGeneratedTable& table = *SharedGenerator().Find(type);
    const TGlobalSubregister shape(PosTypeToMaterialKey(type));
    const std::vector<TMove> replies = ListLegalMoves(board);
    if (replies.empty()) return board.BlackKingChecker >= 0 ? 1 : 0;
    bool undecided = false;
    for (const TMove& reply : replies) {
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        if (!MakeMoveAsChess(board, *child, reply)) continue;
        if (GetMaterialKey(*child) != shape.m_uKey) {
            undecided = true;
            continue;
        }
        const u8 moves = table.White[GetPositionIndex(shape, *child)];
        if (moves == 0 || 2 * moves - 1 > plies) return 0;
    }
    return undecided ? -1 : 1;
}

TEST_F(ReplyProbe, AnswersAgreeWithTheTablesForEveryPliesLeft)
{
    int mated = 0, escaped = 0;
    for (const char* type : {"Q", "R"}) {
        Preload(type);
        for (int moves = 1; moves <= 5; ++moves)
            for (const std::string& fen : FindPositionsWithMate(SharedGenerator(), type, moves, 4, 7919)) {
                TBenchPosition position;
                std::string error;
                ASSERT_TRUE(position.SetUp(fen, 3, error)) << error;
                for (const TMove& move : ListLegalMoves(position.Root())) {
                    TChessboard* child = position.Root().PlyStack->ChildSlot(position.Root().PliesLeft);
                    if (!MakeMoveAsChess(position.Root(), *child, move)) continue;
                    char text[TChessboard::FenBufferSize];
                    child->WriteFENChars(text, true, 1);
                    if (GetMaterialKey(*child) != PosTypeToMaterialKey(type)) continue;
                    for (const int plies : {2, 4, 6, 8}) {
                        TBenchPosition reply;
                        ASSERT_TRUE(reply.SetUp(std::string(text) + " b - - 0 1", plies, error)) << error;
                        TChessboard& board = reply.Root();
                        board.RootPliesLeft = 20;
                        board.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
                        const i8 expected = ReferenceAnswer(type, board, (u16)(plies - 1));
                        const i8 probed = ProbeBlackRepliesInGlobalRegister(board);
                        // Taking White's figure may also be reported by the move maker as a line White cannot win.
                        if (expected == -1 && probed == 0) continue;
                        ASSERT_EQ(probed, expected) << text << " plies " << plies;
                        (expected == 1 ? mated : escaped) += 1;
                    }
                }
            }
    }
    EXPECT_GT(mated, 50);
    EXPECT_GT(escaped, 50);
}

TEST_F(ReplyProbe, WithoutCoverageOrDataRepliesStayUndecided)
{
    Preload("R");
    const struct {
        const char* fen;
        bool covered;
        i8 expected;
        const char* what;
    } cases[] = {
        {"k7/2K5/8/8/8/8/8/1R6 b - - 0 1", true, 1, "every reply is mated at once"},
        {"k7/2K5/8/8/8/8/8/1R6 b - - 0 1", false, -1, "not covered: undecided"},
        {"k7/2K5/8/8/8/8/8/R7 b - - 0 1", false, 1, "mated, no reply to look up"},
        {"k7/8/K7/8/8/8/8/1R6 b - - 0 1", true, 0, "stalemate: no legal reply without check"},
            };
    for (const auto& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.fen, 4, error)) << error;
        TChessboard& board = position.Root();
        board.RootPliesLeft = 20;
        if (c.covered) board.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
        else board.NodeFlags &= ~NF_GLOBAL_REGISTER_COVERED;
        EXPECT_EQ(ProbeBlackRepliesInGlobalRegister(board), c.expected) << c.what;
    }
}

} // namespace
