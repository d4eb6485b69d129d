// The collectors of White moves that restrict Black: what they append is checked by play on seeded
// positions; the byte count, duplicates and the square collector by tables.
#include "search/probes/WhiteMovesRestrictingBlack.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

int Key(const TMove& m) { return m.From * 4096 + m.To * 32 + m.PromotionType(); }

// The legal White moves, and those of them that give check, by play.
void MovesByPlay(TChessboard& b, std::set<int>& legal, std::set<int>& checks)
{
    ForEachLegalMove(b, [&](const TMove& m, TChessboard& child) {
        legal.insert(Key(m));
        if (child.BlackKingChecker >= 0) checks.insert(Key(m));
    });
}

TEST(WhiteMovesRestrictingBlack, AppendedMovesAreLegalAndEveryCheckIsTaken)
{
    TPositionSampler sampler(7144, 10);
    int appended = 0, checks = 0;
    for (int round = 0; round < 120; ++round) {
        for (int plies : {3, 7}) {
            auto position = Position(sampler.NextFen(true, true), plies);
            TChessboard& b = position->Root();
            std::set<int> legal, checking;
            MovesByPlay(b, legal, checking);
            // One checking move is in the list already and must not come again.
            TMove list[300];
            u8 k = 0;
            if (!checking.empty()) {
                const int first = *checking.begin();
                list[k++] = TMove{(u8)(first / 4096), (u8)(first / 32 % 128), (u8)(first % 32), 0};
            }
            const u8 n = CollectWhiteMovesRestrictingBlack(b, k, list);
            std::set<int> taken;
            for (int i = k; i < n; ++i) {
                EXPECT_TRUE(legal.count(Key(list[i]))) << FieldsText(b) << ": " << LongAlgebraic(list[i]);
                EXPECT_TRUE(taken.insert(Key(list[i])).second) << "appended twice: " << LongAlgebraic(list[i]);
            }
            for (int c : checking) {
                if (k == 0 || c != Key(list[0])) {
                    EXPECT_TRUE(taken.count(c)) << FieldsText(b) << ": a check not taken";
                }
            }
            if (k) {
                EXPECT_FALSE(taken.count(Key(list[0]))) << "a listed move came again";
            }
            appended += n - k;
            checks += (int)checking.size();

            // The other collectors take a check only through the squeeze test, never with 2 plies left.
            const u8 m = CollectWhiteMovesRestrictingBlack2(b, 0, list);
            for (int i = 0; i < m; ++i) {
                EXPECT_TRUE(legal.count(Key(list[i])));
                if (plies == 3) {
                    EXPECT_FALSE(checking.count(Key(list[i]))) << FieldsText(b) << ": " << LongAlgebraic(list[i]);
                }
            }
            EXPECT_EQ(CollectWhiteMovesRestrictingBlackForQuickerMate(b, 0, list), m);
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(checks, 50);
    EXPECT_GT(appended, checks);
}

// The duplicate rule: a move is compared only with the entries the caller handed in (from, to and
// promotion type; the sort key and the marks above the type are not compared). Handing in every other move
// of a first collection leaves exactly the rest, in the first collection's order; entries lying past the
// handed-in count are not compared at all.
TEST(WhiteMovesRestrictingBlack, OnlyTheCallersEntriesAreCompared)
{
    using TCollector = u8 (*)(TChessboard&, u8, TMove*);
    const struct {
        const char* Name;
        TCollector Collect;
    } collectors[] = {
        {"restricting", CollectWhiteMovesRestrictingBlack},
        {"restricting 2", CollectWhiteMovesRestrictingBlack2},
        {"for the quicker mate", CollectWhiteMovesRestrictingBlackForQuickerMate},
        {"onto d8", [](TChessboard& b, u8 k, TMove* l) { return CollectWhiteMovesOntoFieldThreateningMate(b, Sq("d8"), k, l); }},
    };
    const char* fens[] = {"4k3/8/8/8/3Q4/8/8/R3K2R w - - 0 1", "3r1b1k/4P1pp/8/8/8/8/8/1K6 w - - 0 1",
                          "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"};
    int compared = 0;
    for (const char* fen : fens) {
        for (const auto& c : collectors) {
            TFenBoard b(fen, 7);
            TMove first[300];
            const u8 n = c.Collect(*b, 0, first);
            TMove list[300];
            u8 k = 0;
            std::vector<int> rest;
            for (int i = 0; i < n; ++i) {
                if (i % 2 == 0) {
                    list[k++] = TMove{first[i].From, first[i].To, (u8)(first[i].Promotion | 0x60), 77};
                } else {
                    rest.push_back(Key(first[i]));
                }
            }
            // Stale copies of the whole first collection behind the handed-in entries.
            for (int i = 0; i < n; ++i) list[k + i] = first[i];
            const u8 m = c.Collect(*b, k, list);
            ASSERT_EQ(m - k, (int)rest.size()) << c.Name << " on " << fen;
            for (int i = 0; i < (int)rest.size(); ++i) {
                EXPECT_EQ(Key(list[k + i]), rest[i]) << c.Name << " on " << fen << " at " << i;
                EXPECT_EQ(list[k + i].SortKey, 0) << c.Name;
            }
            compared += k;
        }
    }
    EXPECT_GT(compared, 4);
}

// The count is a byte: a list that is almost full takes what fits and never wraps to a small count.
TEST(WhiteMovesRestrictingBlack, ANearlyFullListStopsAt255)
{
    TFenBoard b("4k3/8/8/8/3Q4/8/8/R3K2R w - - 0 1", 7);
    TMove list[300];
    for (TMove& m : list) m = TMove{99, 99, 31, 0};
    const u8 start = 250;
    const u8 n = CollectWhiteMovesRestrictingBlack(*b, start, list);
    EXPECT_EQ(n, 255) << "more than five checks are there to take";
    for (int i = 255; i < 300; ++i) EXPECT_EQ(list[i].From, 99) << "written past the 255th entry at " << i;
    for (int i = start; i < n; ++i) EXPECT_NE(list[i].From, 99);
    EXPECT_EQ(CollectWhiteMovesRestrictingBlack2(*b, 255, list), 255);
    EXPECT_EQ(CollectWhiteMovesOntoFieldThreateningMate(*b, Sq("d7"), 255, list), 255);
}

TEST(WhiteMovesRestrictingBlack, MovesOntoAFieldThreateningMate)
{
    TMove list[64];
    // After exd8=Q White threatens Qxf8 mate; the pawn is tried as a queen only.
    TFenBoard promotion("3r1b1k/4P1pp/8/8/8/8/8/1K6 w - - 0 1", 7);
    const u8 n = CollectWhiteMovesOntoFieldThreateningMate(*promotion, Sq("d8"), 0, list);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0].From, Sq("e7"));
    EXPECT_EQ(list[0].PromotionType(), FT_QUEEN);
    EXPECT_EQ(CollectWhiteMovesOntoFieldThreateningMate(*promotion, Sq("d8"), 1, list), 1) << "listed already";
    // In check from e5: nothing goes to another square.
    TFenBoard check("4k3/8/8/Q3r3/8/8/8/4K3 w - - 0 1", 7);
    EXPECT_EQ(CollectWhiteMovesOntoFieldThreateningMate(*check, Sq("a8"), 3, list), 3);
}

} // namespace
