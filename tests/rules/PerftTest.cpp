// Perft: leaf counts of the published test positions, played with the engine's generators and
// move makers. Together they cover castling (also through and out of check), en passant (also
// the illegal and the checking ones), promotions and under-promotions, pins and discovered checks.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "tests/rules/RulesTestSupport.h"

namespace {

constexpr TPositionCase PerftCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    // The same position mirrored with colours exchanged: Black to move.
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
    // Kiwipete after 1.a3, with Black to move (the first row of its divide).
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/P1N2Q1p/1PPBBPPP/R3K2R b KQkq - 0 1", 3, 94405},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072},
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711},
    {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
    {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 5, 1004658},
    {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342},
    {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
    {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
    {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},
    {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
    {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888},
    {"8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 6, 1015133},
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},
};

TEST(Perft, PublishedCounts)
{
    for (const TPositionCase& c : PerftCases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, c.Depth, error)) << c.Fen << ": " << error;
        EXPECT_EQ(Perft(position.Root(), c.Depth), c.Nodes) << c.Fen << " depth " << c.Depth;
    }
}

bool IsCastling(const TMove& m)
{
    return (m.From == Sq("e1") || m.From == Sq("e8")) && (m.To == m.From + 2 || m.To == m.From - 2);
}

// The board keeps no castling rights, so a right that the FEN denies with king and rook at home
// comes from the reference board; no castling may then appear anywhere in the tree.
TEST(Perft, CastlingFieldOfTheFenIsObeyed)
{
    const struct {
        const char* Fen;
        const char* Allowed;  // castlings the root and Black's first replies may contain
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w K - 0 1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1", "e1c1 e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e1c1 e8g8 e8c8"},
    };
    for (const auto& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 5, error)) << error;
        std::set<std::string> seen;
        ForEachLegalChild(position.Root(), [&](const TMove& m, TChessboard& child) {
            if (IsCastling(m)) seen.insert(MoveText(m));
            if (m.From == Sq("e1") && m.To == Sq("e2")) {
                ForEachLegalChild(child, [&](const TMove& reply, TChessboard&) {
                    if (IsCastling(reply)) seen.insert(MoveText(reply));
                });
            }
        });
        std::set<std::string> allowed;
        std::istringstream words(c.Allowed);
        for (std::string w; words >> w;) allowed.insert(w);
        EXPECT_EQ(seen, allowed) << c.Fen;
    }
    // All four rights: the published count.
    TBenchPosition position;
    std::string error;
    ASSERT_TRUE(position.SetUp("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 3, error));
    EXPECT_EQ(Perft(position.Root(), 3), 13744u);
}

TEST(Perft, BadFenTextsAreRefusedWithAMessage)
{
    const char* bad[] = {
        "",
        "8/8/8 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
        "rnbqkbnx/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "4k3/8/8/8/8/8/8/4K2P w - - 0 1",
        "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
        "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K3 w - e6 0 1",
        "4k3/8/8/8/8/8/8/4K3 w KX - 0 1",
        "4k3/8/8/8/8/8/8/4K3 w - z9 0 1",
    };
    for (const char* fen : bad) {
        TBenchPosition position;
        std::string error;
        EXPECT_FALSE(position.SetUp(fen, 3, error)) << fen;
        EXPECT_FALSE(error.empty()) << fen;
    }
}

} // namespace
