// White's answers to a black pawn promotion: the quick legality and check tests against legal play
// on sampled positions, the answer lists' plain properties, and a table of positions for the classes.
#include "search/pawnraces/WhiteAnswersToBlackPromotion.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

bool SameMove(const TMove& a, const TMove& b) { return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType(); }

bool Contains(const std::vector<TMove>& moves, const TMove& m)
{
    return std::any_of(moves.begin(), moves.end(), [&](const TMove& x) { return SameMove(x, m); });
}

TEST(WhiteAnswersToPromotion, QuickLegalityAndChecksAgainstPlay)
{
    TPositionSampler sampler(1751, 14);
    int judged = 0, checks = 0;
    for (int i = 0; i < 300; ++i) {
        TFenBoard board(sampler.NextFen(true, false), 7);
        TChessboard& b = *board;
        const std::vector<TMove> legal = ListLegalMoves(b);
        TMove moves[MaxMovesPerPosition];
        for (int sq = 0; sq < 64; ++sq) {
            if (!IsWhiteFigure(b.Fields[sq])) continue;
            const u8 n = b.GenerateWhiteFigureMoves(sq, moves);
            for (int k = 0; k < n; ++k) {
                const i8 quick = QuickCheckWhiteMoveLegality(b, moves[k]);
                if (quick < 0) continue;
                ++judged;
                EXPECT_EQ(quick == 1, Contains(legal, moves[k])) << FieldsText(b) << " " << LongAlgebraic(moves[k]);
            }
        }
        for (const TMove& m : legal) {
            TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
            ASSERT_TRUE(MakeMoveAsChess(b, *child, m));
            const bool gives = child->BlackKingChecker >= 0;
            checks += gives;
            EXPECT_EQ(IsCheckByPromotionOrDiscovery(b, m), gives) << FieldsText(b) << " " << LongAlgebraic(m);
        }
    }
    EXPECT_GT(judged, 1000);
    EXPECT_GT(checks, 50);
}

// For every black pawn on the 2nd rank: the list holds legal moves only, each once, sorted by class;
// every legal capture of the pawn is an answer; with a queen and a rook no answer is weak.
TEST(WhiteAnswersToPromotion, ListsHoldLegalMovesByClass)
{
    TPositionSampler sampler(1752, 14);
    int lists = 0, entries = 0;
    for (int i = 0; i < 400; ++i) {
        TFenBoard board(sampler.NextFen(true), 7);
        TChessboard& b = *board;
        for (int pawn = 8; pawn < 16; ++pawn) {
            if (b.Fields[pawn] != BPAWN) continue;
            const int q = pawn - 8;
            TMove out[MaxMovesPerPosition];
            const u8 n = ListWhiteAnswersToBlackPromotion(b, SquareFile(pawn), 1, SquareFile(q), 0, out);
            ++lists;
            entries += n;
            const std::vector<TMove> legal = ListLegalMoves(b);
            for (int k = 0; k < n; ++k) {
                EXPECT_TRUE(Contains(legal, out[k])) << FieldsText(b) << " " << LongAlgebraic(out[k]);
                EXPECT_LE(out[k].SortKey, PROMOTION_ANSWER_CHECK);
                if (k) {
                    EXPECT_LE(out[k - 1].SortKey, out[k].SortKey) << FieldsText(b);
                }
                for (int j = 0; j < k; ++j) EXPECT_FALSE(SameMove(out[j], out[k])) << FieldsText(b) << " " << LongAlgebraic(out[k]);
                if (b.WhiteQueens && b.WhiteRooks) {
                    EXPECT_NE(out[k].SortKey, PROMOTION_ANSWER_WEAK) << FieldsText(b);
                }
            }
            if (b.WhiteKingChecker >= 0) continue;
            for (const TMove& m : legal) {
                if (m.To != pawn) continue;
                bool listed = false;
                for (int k = 0; k < n; ++k) listed |= SameMove(out[k], m) && out[k].SortKey != PROMOTION_ANSWER_CHECK;
                EXPECT_TRUE(listed) << FieldsText(b) << " " << LongAlgebraic(m);
            }
        }
    }
    EXPECT_GT(lists, 50);
    EXPECT_GT(entries, 100);
}

TEST(WhiteAnswersToPromotion, TableOfClasses)
{
    struct TCase {
        const char* Fen;
        const char* Move;   // from-to of the entry looked for
        int Class;          // -1: not listed
    } cases[] = {
        // The rook takes the pawn and gives check: one entry, an answer.
        {"4k3/8/8/8/8/8/4p3/K3R3 w - -", "e1e2", PROMOTION_ANSWER},
        // The rook keeps e1 covered from g1, and from f1 where the pawn takes it; from h2 it only
        // attacks the pawn.
        {"4k3/8/8/8/8/8/4p3/K6R w - -", "h1g1", PROMOTION_ANSWER},
        {"4k3/8/8/8/8/8/4p3/K6R w - -", "h1f1", PROMOTION_ANSWER_WEAK},
        {"4k3/8/8/8/8/8/4p3/K6R w - -", "h1h2", -1},
        // A rook check that does nothing against the pawn.
        {"4k3/8/8/8/8/8/4p3/K5R1 w - -", "g1g8", PROMOTION_ANSWER_CHECK},
        // The lone knight covers e1 from d3, and from c2 where the black rook takes it.
        {"2r1k3/8/8/8/1N6/8/4p3/K7 w - -", "b4d3", PROMOTION_ANSWER},
        {"2r1k3/8/8/8/1N6/8/4p3/K7 w - -", "b4c2", PROMOTION_ANSWER_WEAK},
        // With two rooks the same knight move would be a plain answer.
        {"2r1k3/8/8/8/1N6/8/4p3/KRR5 w - -", "b4c2", PROMOTION_ANSWER},
        // The rook's check from d8 beside the king: nothing else of White's guards d8 (the rook itself, still
        // on d1, does not count), so the check is a weak one.
        {"4k3/8/8/8/8/8/4p3/K2R4 w - -", "d1d8", PROMOTION_ANSWER_WEAK},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        TMove out[MaxMovesPerPosition];
        const u8 n = ListWhiteAnswersToBlackPromotion(*b, 4, 1, 4, 0, out);
        const int from = (c.Move[0] - 'a') + 8 * (c.Move[1] - '1'), to = (c.Move[2] - 'a') + 8 * (c.Move[3] - '1');
        int cls = -1;
        for (int k = 0; k < n; ++k)
            if (out[k].From == from && out[k].To == to) cls = out[k].SortKey;
        EXPECT_EQ(cls, c.Class) << c.Fen << " " << c.Move << " " << MovesText(std::vector<TMove>(out, out + n));
    }
}

}  // namespace

namespace {

TEST(WhiteAnswersToPromotion, KingStepControlsAFieldOnlyWithTheKingLifted)
{
    // The king steps from e2 to d2 beside e1; the rook on e8 holds e1 once the king has left the file.
    TFenBoard b("4r2k/8/8/8/8/8/4K3/8 w - -");
    TMove step{};
    step.From = (u8)Sq("e2");
    step.To = (u8)Sq("d2");
    EXPECT_FALSE(DoesWhiteMoveControlField(*b, step, Sq("e1")));
    step.To = (u8)Sq("f2");
    EXPECT_FALSE(DoesWhiteMoveControlField(*b, step, Sq("e1")));
    TFenBoard open("7k/8/8/8/8/8/4K3/8 w - -");
    step.To = (u8)Sq("d2");
    EXPECT_TRUE(DoesWhiteMoveControlField(*open, step, Sq("e1")));
}

TEST(WhiteAnswersToPromotion, InCheck)
{
    // The rook d1 checks; the rook d8 takes it and then covers e1 along the rank.
    TFenBoard b("3R4/8/8/7k/8/8/4p3/K2r4 w - -");
    ASSERT_GE(b->WhiteKingChecker, 0);
    TMove out[MaxMovesPerPosition];
    ASSERT_EQ(ListWhiteAnswersToBlackPromotion(*b, 4, 1, 4, 0, out), 1);
    EXPECT_EQ(out[0].From, Sq("d8"));
    EXPECT_EQ(out[0].To, Sq("d1"));
    EXPECT_EQ(out[0].SortKey, PROMOTION_ANSWER);
    // The knight takes the checker but then does not bear on e1; the king's steps are far from e1.
    TFenBoard knight("8/8/8/7k/8/2N5/4p3/K2r4 w - -");
    EXPECT_EQ(ListWhiteAnswersToBlackPromotion(*knight, 4, 1, 4, 0, out), 0);
}

TEST(WhiteAnswersToPromotion, PinningMoveAndItsRefutation)
{
    // Rc1 would pin c2 against the king on c8, but the pawn's straight step stays on the file.
    TFenBoard file("2k5/8/8/8/8/8/2p5/K6R w - -");
    TMove pinning{Sq("h1"), Sq("c1"), 0, 0};
    EXPECT_FALSE(CanWhiteMoveMeetPromotion(*file, pinning, Sq("c2"), Sq("c1")));
    // Be4 pins c2 against the king on b1 along the diagonal, which the step c2-c1 leaves.
    TFenBoard diagonal("8/8/8/8/8/8/2p5/1k3B1K w - -");
    TMove bishop{Sq("f1"), Sq("e4"), 0, 0};
    EXPECT_TRUE(CanWhiteMoveMeetPromotion(*diagonal, bishop, Sq("c2"), Sq("c1")));
    TMove elsewhere{Sq("f1"), Sq("g2"), 0, 0};
    EXPECT_FALSE(CanWhiteMoveMeetPromotion(*diagonal, elsewhere, Sq("c2"), Sq("c1")));
}

}  // namespace
