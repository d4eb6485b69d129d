// Figures and moves reaching a square: interposition candidates, White's moves onto a square,
// blocking black figures and safe white captures.
#include <set>
#include <tuple>

#include "core/AttacksGeometry.h"
#include "tests/rules/AttacksTestBoards.h"

namespace {

using TMoveKey = std::tuple<int, int, int>;

std::multiset<int> PairSquares(const u8* pairs, int n)
{
    std::multiset<int> s;
    for (int i = 0; i < n; ++i) s.insert(MakeSquare(pairs[2 * i], pairs[2 * i + 1]));
    return s;
}

std::multiset<TMoveKey> Keys(const TMove* moves, int n)
{
    std::multiset<TMoveKey> s;
    for (int i = 0; i < n; ++i) s.insert({moves[i].From, moves[i].To, moves[i].Promotion});
    return s;
}

// Non-king figures of one side with a non-capturing move onto the empty square.
std::multiset<int> RefReaching(const TChessboard& b, int target, bool white)
{
    Ref::TPosition p = Ref::FromBoard(b);
    p.Castling = false;
    p.EnPassantTarget = -1;
    std::set<int> from;
    for (const TMove& m : Ref::PseudoMoves(p, white))
        if (m.To == target && (b.Fields[m.From] & 31) != FT_KING) from.insert(m.From);
    return std::multiset<int>(from.begin(), from.end());
}

std::multiset<TMoveKey> RefWhiteMovesTo(const TChessboard& b, int target)
{
    std::multiset<TMoveKey> s;
    for (int from = 0; from < 64; ++from) {
        const u8 code = b.Fields[from];
        if (!Ref::White(code) || !Ref::Attacks(b.Fields, from, target)) continue;
        if (code == WPAWN && SquareRank(target) == 7) {
            for (int t : {FT_QUEEN, FT_KNIGHT, FT_ROOK, FT_BISHOP}) s.insert({from, target, t});
        } else {
            s.insert({from, target, 0});
        }
    }
    const Ref::TPosition p = Ref::FromBoard(b);
    if (p.EnPassantTarget >= 0 && target == p.EnPassantTarget - 8) {
        for (int df : {-1, 1}) {
            const int f = SquareFile(target) + df;
            if (f >= 0 && f < 8 && b.Fields[MakeSquare(f, 4)] == WPAWN) s.insert({MakeSquare(f, 4), p.EnPassantTarget, 0});
        }
    }
    return s;
}

TEST(AttacksReachTest, ReachListsMatchReferenceOnRandomPositions)
{
    std::mt19937 rng(555);
    TMove moves[32];
    u8 pairs[40];
    for (int n = 0; n < 300; ++n) {
        TChessboard b = BoardFrom(Ref::RandomPlacement(rng, n & 1, true), n & 1);
        TChessboard untracked = b;
        untracked.FigureFieldsValid = 0;
        for (int sq = 0; sq < 64; ++sq) {
            const int f = SquareFile(sq), r = SquareRank(sq);
            SCOPED_TRACE(Ref::Placement(b.Fields) + " square " + SquareName(sq));
            if (sq != b.WhiteKingSquare() && sq != b.BlackKingSquare()) {
                const auto expected = RefWhiteMovesTo(b, sq);
                ASSERT_EQ(Keys(moves, b.ListWhiteMovesToField(moves, sq)), expected);
                ASSERT_EQ(Keys(moves, b.ListWhiteMovesToFieldVariant(moves, sq)), expected);
            }
            if (b.Fields[sq] != EMPTY) continue;
            ASSERT_EQ(PairSquares(pairs, b.ListBlackFiguresReachingField(f, r, pairs)), RefReaching(b, sq, false));
            const auto white = RefReaching(b, sq, true);
            ASSERT_EQ(PairSquares(pairs, b.ListWhiteFiguresReachingField(f, r, pairs)), white);
            ASSERT_EQ(PairSquares(pairs, untracked.ListWhiteFiguresReachingField(f, r, pairs)), white);

            // Blocking figures: the move must leave the black king safe.
            std::set<int> legal;
            for (int from : RefReaching(b, sq, false)) {
                u8 after[64];
                std::memcpy(after, b.Fields, 64);
                after[sq] = after[from];
                after[from] = EMPTY;
                if (!Ref::InCheck(after, false)) legal.insert(from);
            }
            u8 out[2] = {0xEE, 0xEE};
            const bool found = b.FindBlackFigureMovingToField(f, r, out);
            ASSERT_EQ(found, !legal.empty());
            if (found) {
                ASSERT_EQ(legal.count(MakeSquare(out[0], out[1])), 1u);
            }
        }
    }
}

TEST(AttacksReachTest, InterpositionCandidates)
{
    u8 pairs[40];
    // The double step reaches the fourth rank only over an empty third-rank square.
    TChessboard b = BoardFrom("4k3/8/8/8/8/8/3P4/4K3");
    EXPECT_EQ(b.ListWhiteFiguresReachingField(3, 3, pairs), 1);
    EXPECT_EQ(pairs[0] + 8 * pairs[1], Sq("d2"));
    b = BoardFrom("4k3/8/8/8/8/3n4/3P4/4K3");
    EXPECT_EQ(b.ListWhiteFiguresReachingField(3, 3, pairs), 0);
    // A bishop behind another figure is not listed; a pinned figure is.
    b = BoardFrom("4k3/6b1/5n2/8/8/8/8/K3R3", false);
    EXPECT_EQ(b.ListBlackFiguresReachingField(3, 3, pairs), 0);
    EXPECT_EQ(b.ListBlackFiguresReachingField(4, 3, pairs), 1);
    EXPECT_EQ(pairs[0] + 8 * pairs[1], Sq("f6"));
    b = BoardFrom("4k3/4r3/8/8/8/8/8/K3R3", false);
    EXPECT_EQ(b.ListBlackFiguresReachingField(0, 6, pairs), 1);
    // A black pawn carrying the blocked mark (0xA2) is a candidate like any black pawn, by the single and by
    // the double step: the caller's move maker refuses its advance.
    b = BoardFrom("4k3/3p4/8/8/8/8/8/K7", false);
    b.Fields[Sq("d7")] = 0xA2;
    EXPECT_EQ(b.ListBlackFiguresReachingField(3, 5, pairs), 1);
    EXPECT_EQ(pairs[0] + 8 * pairs[1], Sq("d7"));
    EXPECT_EQ(b.ListBlackFiguresReachingField(3, 4, pairs), 1);
    EXPECT_EQ(pairs[0] + 8 * pairs[1], Sq("d7"));
}

TEST(AttacksReachTest, WhiteMovesOntoASquareInOrder)
{
    TMove moves[32];
    auto texts = [&](int n) {
        std::vector<TMove> v(moves, moves + n);
        return Ref::MovesText(v);
    };
    // Capture promotions in the order queen, knight, rook, bishop.
    TChessboard b = BoardFrom("7r/6P1/8/8/8/8/8/K6k", true);
    EXPECT_EQ(texts(b.ListWhiteMovesToField(moves, Sq("h8"))), "g7h812 g7h816 g7h88 g7h84 ");
    // En passant after d7-d5: c5 first, then e5.
    TChessboard parent;
    b = BoardFrom("4k3/8/8/2PpP3/8/8/8/4K3", true);
    LinkDoubleStep(b, parent, Sq("d7"), Sq("d5"));
    EXPECT_EQ(texts(b.ListWhiteMovesToField(moves, Sq("d5"))), "c5d6 e5d6 ");
    EXPECT_EQ(texts(b.ListWhiteMovesToFieldVariant(moves, Sq("d5"))), "c5d6 e5d6 ");
    // A rook behind the queen on the same file: only the queen's move.
    b = BoardFrom("3r3k/8/8/8/8/3Q4/3R4/K7", true);
    EXPECT_EQ(texts(b.ListWhiteMovesToField(moves, Sq("d8"))), "d3d8 ");
    // Knights, diagonals, lines, then the king.
    b = BoardFrom("7k/8/8/1B6/2nR4/1K6/1N6/8", true);
    EXPECT_EQ(texts(b.ListWhiteMovesToField(moves, Sq("c4"))), "b2c4 b5c4 d4c4 b3c4 ");
}

TEST(AttacksReachTest, BlockingBlackFigures)
{
    u8 out[2];
    // Bishop e2 checks the king a6; the pawn above b5 is pinned on the rank by the rook h6 and
    // passed over; the rook b3 blocks instead.
    TChessboard b = BoardFrom("8/8/kp5R/8/8/1r6/4B3/7K", false);
    EXPECT_TRUE(b.FindBlackFigureMovingToField(1, 4, out));
    EXPECT_EQ(MakeSquare(out[0], out[1]), Sq("b3"));
    EXPECT_FALSE(b.FindBlackFigureMovingToField(2, 3, out));
    // Rook h8 checks along the eighth rank: the rook g2 blocks on g8.
    b = BoardFrom("k6R/1p6/2B5/8/8/8/6r1/K7", false);
    EXPECT_TRUE(b.FindBlackFigureMovingToField(6, 7, out));
    EXPECT_EQ(MakeSquare(out[0], out[1]), Sq("g2"));
    // A pawn pinned across the line is passed over for a rook.
    b = BoardFrom("8/8/8/k1p1Q3/8/8/2r5/K7", false);
    EXPECT_TRUE(b.FindBlackFigureMovingToField(2, 3, out));
    EXPECT_EQ(MakeSquare(out[0], out[1]), Sq("c2"));
}

TEST(AttacksReachTest, SafeWhiteCaptures)
{
    u8 list[17];
    // The knight on f6 takes back on e4: not safe; with it gone the capture is safe.
    TChessboard b = BoardFrom("7k/8/5n2/8/4p3/8/4R3/K7");
    EXPECT_FALSE(b.FindSafeWhiteCaptureOnField(4, 3, list));
    b.Fields[Sq("f6")] = EMPTY;
    b.BlackKnights = 0;
    EXPECT_TRUE(b.FindSafeWhiteCaptureOnField(4, 3, list));
    EXPECT_EQ(list[0], Sq("e2"));
    // A black rook behind the white rook on the file retakes once the white rook has gone.
    b = BoardFrom("7k/8/8/8/4p3/8/4R3/K3r3");
    EXPECT_FALSE(b.FindSafeWhiteCaptureOnField(4, 3, list));
    // The black king next to the square could take back.
    b = BoardFrom("8/8/8/5k2/4p3/8/4R3/K7");
    EXPECT_FALSE(b.FindSafeWhiteCaptureOnField(4, 3, list));
}

} // namespace
