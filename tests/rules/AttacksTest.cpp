// Attack tests, attacker lists and first-attacker searches against the reference model, plus
// the marks and orders that only hand-made positions show.
#include <cstring>
#include <set>
#include <vector>

#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "tests/rules/AttacksTestBoards.h"
#include "tests/support/XRayAttackReference.h"

namespace {

// Entries of an attacker list as a set (order checked separately where it matters).
std::multiset<int> AsSet(const u8* list, int n) { return std::multiset<int>(list, list + n); }

// Moving the figure on `from` to `to` would leave its own king attacked.
bool RefPinnedForCapture(const u8* f, int from, int to)
{
    u8 copy[64];
    std::memcpy(copy, f, 64);
    const bool white = Ref::White(copy[from]);
    copy[to] = copy[from];
    copy[from] = EMPTY;
    return Ref::InCheck(copy, white);
}

struct TRefAttackers {
    std::multiset<int> WithMarks;     // non-king attackers, +64 when pinned
    std::multiset<int> Free;          // non-king attackers that may take
    int King = -1;                    // own king at distance <= 1
};

TRefAttackers RefAttackersOf(const TChessboard& b, int target, bool white)
{
    TRefAttackers r;
    for (int s = 0; s < 64; ++s) {
        const u8 code = b.Fields[s];
        if (code == EMPTY || Ref::White(code) != white) continue;
        if ((code & 31) == FT_KING) {
            if (KingDistance(s, target) <= 1) r.King = s;
            continue;
        }
        if (!Ref::Attacks(b.Fields, s, target)) continue;
        const bool pinned = RefPinnedForCapture(b.Fields, s, target);
        r.WithMarks.insert(s + (pinned ? 64 : 0));
        if (!pinned) r.Free.insert(s);
    }
    return r;
}

std::multiset<int> WithKing(std::multiset<int> s, int king)
{
    if (king >= 0) s.insert(king);
    return s;
}

TEST(AttacksTest, BooleanTestsMatchReferenceOnRandomPositions)
{
    std::mt19937 rng(20240611);
    for (int n = 0; n < 300; ++n) {
        const bool whiteToMove = n & 1;
        TChessboard b = BoardFrom(Ref::RandomPlacement(rng, whiteToMove, false), whiteToMove);
        TChessboard untracked = b;
        untracked.FigureFieldsValid = 0;
        for (int sq = 0; sq < 64; ++sq) {
            const int f = SquareFile(sq), r = SquareRank(sq);
            const bool white = Ref::AttackedBy(b.Fields, sq, true) || sq == b.WhiteKingSquare();
            const bool black = Ref::AttackedBy(b.Fields, sq, false) || sq == b.BlackKingSquare();
            bool blackExceptKing = false;
            for (int s = 0; s < 64; ++s)
                blackExceptKing |= Ref::Black(b.Fields[s]) && b.Fields[s] != BKING && Ref::Attacks(b.Fields, s, sq);
            SCOPED_TRACE(Ref::Placement(b.Fields) + " square " + SquareName(sq));
            ASSERT_EQ(IsFieldAttackedByWhite(b, f, r), white);
            ASSERT_EQ(IsFieldAttackedByWhite(untracked, f, r), white);
            ASSERT_EQ(b.IsFieldAttackedByWhiteByScan(f, r), white);
            ASSERT_EQ(b.IsFieldAttackedByBlack(f, r), black);
            ASSERT_EQ(b.IsFieldAttackedByBlackExceptKing(f, r), blackExceptKing);
            // X-ray sees at least what a plain attack sees.
            if (white) {
                ASSERT_TRUE(IsFieldXRayAttackedByWhite(b, f, r));
            }
        }
    }
}

// The whole-board attack sets answer exactly as the square tests do, square by square, on boards whose
// tracked squares are in use or not, whose black king is lifted, and whose counters or pawns are not what
// a legal position holds (the square tests trust the counters; the sets must trust them alike).
TEST(AttacksTest, AttackSetsMatchSquareTests)
{
    std::mt19937 rng(20261227);
    for (int n = 0; n < 400; ++n) {
        const TChessboard b = BoardFrom(Ref::RandomPlacement(rng, n & 1, false, 20), n & 1);
        std::vector<TChessboard> variants(6, b);
        variants[1].FigureFieldsValid = 0;
        variants[2].Fields[b.BlackKingSquare()] = EMPTY;
        variants[3].FigureFieldsValid = 0;
        variants[3].WhiteBishops = 0, variants[3].WhiteKnights = 0;
        variants[4].WhiteRooks = 0, variants[4].WhiteQueens = 0;  // tracking trusts the counters too
        variants[5].Fields[rng() % 8] = WPAWN, variants[5].Fields[56 + rng() % 8] = WPAWN;
        for (size_t v = 0; v < variants.size(); ++v) {
            const TChessboard& x = variants[v];
            const u64 plain = WhiteAttackedSquares(x), xray = WhiteXRayAttackedSquares(x);
            const u64 occupied = OccupiedSquares(x.Fields);
            for (int sq = 0; sq < 64; ++sq) {
                SCOPED_TRACE(Ref::Placement(x.Fields) + " variant " + std::to_string(v) + " square " + SquareName(sq));
                ASSERT_EQ((plain >> sq & 1) != 0, IsFieldAttackedByWhite(x, SquareFile(sq), SquareRank(sq)));
                // The sliding half decides where the king, pawns and knights do not.
                if (!AttackScan::IsAttackedByWhiteKingPawnOrKnight(x, SquareFile(sq), SquareRank(sq)))
                    ASSERT_EQ(AttackScan::IsAttackedByWhiteSlider(x, sq, occupied), (plain >> sq & 1) != 0);
                // Looking through the black king answers as the board with the king lifted.
                if (v == 0)
                    ASSERT_EQ(AttackScan::IsAttackedByWhiteSlider(x, sq, occupied & ~(1ull << x.BlackKingSquare())),
                              AttackScan::IsAttackedByWhiteSlider(variants[2], sq, OccupiedSquares(variants[2].Fields)));
                ASSERT_EQ((xray >> sq & 1) != 0, IsFieldXRayAttackedByWhite(x, SquareFile(sq), SquareRank(sq)));
            }
            // Cut to a few squares (a king's neighbours, one square, a sparse set) the set is the whole one's cut.
            const int k = (int)(rng() % 64);
            const u64 one = 1ull << (rng() % 64), sparse = ((u64)rng() << 32 | rng()) & ((u64)rng() << 32 | rng());
            for (const u64 targets : {StepTargets.King[k], one, sparse, (u64)0, ~(u64)0}) {
                SCOPED_TRACE(Ref::Placement(x.Fields) + " variant " + std::to_string(v));
                ASSERT_EQ(WhiteXRayAttackedSquaresAmong(x, targets), xray & targets);
            }
            // The black king lifted by the mask answers as the board with it lifted off.
            const int bk = x.BlackKingSquare();
            if (x.BlackKingFile >= 0 && x.Fields[bk] == BKING) {
                TChessboard lifted = x;
                lifted.Fields[bk] = EMPTY;
                const u64 zone = StepTargets.King[bk];
                ASSERT_EQ(WhiteXRayAttackedSquaresAmong(x, zone, 1ull << bk), WhiteXRayAttackedSquares(lifted) & zone)
                    << Ref::Placement(x.Fields) << " variant " << v;
            }
        }
    }
}

// Black in check has a parry exactly when the reference finds a legal move, with the tracked squares in use
// or not; the test leaves the squares as it found them.
TEST(AttacksTest, CheckParryMatchesReferenceOnRandomChecks)
{
    std::mt19937 rng(20261229);
    int checks = 0, mates = 0;
    for (int n = 0; checks < 3000 && n < 200000; ++n) {
        const std::string placement = Ref::RandomPlacement(rng, false, false, 16);
        TChessboard b = BoardFrom(placement, false);
        if (!Ref::InCheck(b.Fields, false)) continue;
        ++checks;
        const bool parry = !Ref::LegalMoves(Ref::FromBoard(b), false).empty();
        mates += !parry;
        for (bool tracked : {true, false}) {
            TChessboard x = b;
            if (!tracked) x.FigureFieldsValid = 0;
            SCOPED_TRACE(placement + (tracked ? " tracked" : " untracked"));
            ASSERT_GE(x.BlackKingChecker, 0);
            ASSERT_EQ(x.CanBlackParryCheck(), parry);
            ASSERT_EQ(std::memcmp(x.Fields, b.Fields, 64), 0);
        }
    }
    EXPECT_EQ(checks, 3000);
    EXPECT_GT(mates, 20);
}

// A tracking with one stale slot (the last bishop's or rook's square names another square) is not used: the
// answers are those of the untracked board, also where a slider visited before the stale slot already sees
// the square.
TEST(AttacksTest, StaleTrackedSlotAnswersAsTheScan)
{
    std::mt19937 rng(20261228);
    int stale = 0;
    for (int n = 0; n < 600; ++n) {
        const TChessboard b = BoardFrom(Ref::RandomPlacement(rng, n & 1, false, 20), n & 1);
        if (!b.FigureFieldsValid) continue;
        TChessboard tracked = b, untracked = b;
        untracked.FigureFieldsValid = 0;
        // The slot is sent to a square that does not hold its figure (one that does would pass for tracked).
        const auto spoil = [&](i8& slot, u8 code) {
            do slot = (i8)((slot + 1 + (int)(rng() % 62)) % 64);
            while (b.Fields[slot] == code);
        };
        // A stale knight slot goes with it where there is a knight: the knights are found on the board.
        if (b.WhiteKnights) spoil(tracked.WhiteKnightFields[b.WhiteKnights - 1], WKNIGHT);
        if (b.WhiteBishops) {
            spoil(tracked.WhiteBishopFields[b.WhiteBishops - 1], WBISHOP);
        } else if (b.WhiteRooks) {
            spoil(tracked.WhiteRookFields[b.WhiteRooks - 1], WROOK);
        } else if (!b.WhiteKnights) {
            continue;
        }
        ++stale;
        ASSERT_EQ(WhiteAttackedSquares(tracked), WhiteAttackedSquares(untracked)) << Ref::Placement(b.Fields);
        ASSERT_EQ(WhiteXRayAttackedSquares(tracked), WhiteXRayAttackedSquares(untracked)) << Ref::Placement(b.Fields);
        const u64 zone = StepTargets.King[rng() % 64];
        ASSERT_EQ(WhiteXRayAttackedSquaresAmong(tracked, zone), WhiteXRayAttackedSquares(untracked) & zone) << Ref::Placement(b.Fields);
        for (int sq = 0; sq < 64; ++sq) {
            SCOPED_TRACE(Ref::Placement(b.Fields) + " square " + SquareName(sq));
            const int f = SquareFile(sq), r = SquareRank(sq);
            ASSERT_EQ(IsFieldAttackedByWhite(tracked, f, r), IsFieldAttackedByWhite(untracked, f, r));
            ASSERT_EQ(IsFieldXRayAttackedByWhite(tracked, f, r), IsFieldXRayAttackedByWhite(untracked, f, r));
        }
    }
    EXPECT_GT(stale, 100);
}

TEST(AttacksTest, ListsAndFindersMatchReferenceOnRandomPositions)
{
    std::mt19937 rng(7);
    for (int n = 0; n < 250; ++n) {
        TChessboard b = BoardFrom(Ref::RandomPlacement(rng, n & 1, true), n & 1);
        for (int sq = 0; sq < 64; ++sq) {
            // Taking on a king's own square means nothing.
            if (sq == b.WhiteKingSquare() || sq == b.BlackKingSquare()) continue;
            const int f = SquareFile(sq), r = SquareRank(sq);
            SCOPED_TRACE(Ref::Placement(b.Fields) + " square " + SquareName(sq));
            const TRefAttackers w = RefAttackersOf(b, sq, true), k = RefAttackersOf(b, sq, false);
            u8 list[16];
            ASSERT_EQ(AsSet(list, b.ListWhiteFiguresAttackingFieldWithoutBatteries(f, r, list)), WithKing(w.WithMarks, w.King));
            ASSERT_EQ(AsSet(list, ListWhiteFiguresAttackingFieldExceptKing(b, f, r, list)), w.Free);
            ASSERT_EQ(AsSet(list, b.ListBlackFiguresAttackingFieldExceptKing(f, r, list)), k.Free);
            ASSERT_EQ(AsSet(list, ListBlackFiguresAttackingFieldLegal(b, f, r, list)), WithKing(k.Free, k.King));
            // The battery lists hold the direct attackers plus entries marked +128.
            std::multiset<int> direct;
            const u8 nb = b.ListWhiteFiguresAttackingField(f, r, list);
            for (int i = 0; i < nb; ++i)
                if (list[i] < 128) direct.insert(list[i]);
            ASSERT_EQ(direct, WithKing(w.WithMarks, w.King));

            u8 out = 0xEE;
            const bool found = b.FindWhiteAttackerOfFieldExceptKing(f, r, &out);
            ASSERT_EQ(found, !w.Free.empty());
            ASSERT_TRUE(found ? w.Free.count(out) == 1 : out == 0xEE);
            out = 0xEE;
            ASSERT_EQ(b.FindBlackAttackerOfFieldExceptKing(f, r, &out), !k.Free.empty());
            if (!k.Free.empty()) {
                ASSERT_EQ(k.Free.count(out), 1u);
            }
            out = 0xEE;
            ASSERT_EQ(b.FindWhiteAttackerOfField(f, r, &out), w.King >= 0 || !w.WithMarks.empty());
            if (w.King >= 0) {
                ASSERT_EQ(out, w.King);
            } else if (!w.WithMarks.empty()) {
                ASSERT_EQ(w.WithMarks.count(out), 1u);
            }
            ASSERT_EQ(FindBlackAttackerOfFieldExceptKingMarkPinned(b, f, r, &out), !k.WithMarks.empty());

            u8 cheapest = 0;
            for (int s : w.Free)
                if (cheapest == 0 || FigureValueByType[b.Fields[s] & 31] < FigureValueByType[cheapest & 31]) cheapest = b.Fields[s];
            // Ties go to the first in search order: compare values.
            ASSERT_EQ(FigureValueByType[GetCheapestWhiteAttackerCode(b, f, r) & 31], FigureValueByType[cheapest & 31]);
            bool freePawn = false;
            for (int s : w.Free) freePawn |= b.Fields[s] == WPAWN;
            ASSERT_EQ(IsFieldAttackedByFreeWhitePawn(b, f, r), freePawn);
            for (int src = 0; src < 64; ++src) {
                if (b.Fields[src] != EMPTY) {
                    // On its own square a king (distance 0) and a slider (nothing between) reach it.
                    const int type = b.Fields[src] & 31;
                    const bool expected = src == sq ? type != FT_PAWN && type != FT_KNIGHT : Ref::Attacks(b.Fields, src, sq);
                    ASSERT_EQ(CanFigureReachField(b, sq, src), expected) << SquareName(src);
                }
            }
        }
    }
}

std::vector<int> Entries(const u8* list, int n) { return std::vector<int>(list, list + n); }

// The lists without batteries come in the walk's order: pawns (file - 1 first), knights, then one entry at most
// per ray, the diagonal rays in the side's order and the lines down, up, left, right. A key per entry that
// follows that order, from the geometry alone; the lists must hold their entries by increasing key.
int WalkOrderKey(const TChessboard& b, int target, int square, bool white)
{
    const int df = SquareFile(square) - SquareFile(target), dr = SquareRank(square) - SquareRank(target);
    const int type = b.Fields[square] & 31;
    if (type == FT_PAWN) return df < 0 ? 0 : 1;
    if (type == FT_KNIGHT) return 10;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    if (sf != 0 && sr != 0) {
        const int whiteOrder[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}, blackOrder[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        for (int i = 0; i < 4; ++i)
            if ((white ? whiteOrder : blackOrder)[i][0] == sf && (white ? whiteOrder : blackOrder)[i][1] == sr) return 20 + 2 * i;
    }
    const int lineOrder[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i)
        if (lineOrder[i][0] == sf && lineOrder[i][1] == sr) return 30 + 2 * i;
    return 99;
}

TEST(AttacksTest, ListsWithoutBatteriesFollowTheWalkOrder)
{
    std::mt19937 rng(11);
    for (int n = 0; n < 250; ++n) {
        TChessboard b = BoardFrom(Ref::RandomPlacement(rng, n & 1, true), n & 1);
        for (int sq = 0; sq < 64; ++sq) {
            if (sq == b.WhiteKingSquare() || sq == b.BlackKingSquare()) continue;
            const int f = SquareFile(sq), r = SquareRank(sq);
            SCOPED_TRACE(Ref::Placement(b.Fields) + " square " + SquareName(sq));
            for (const bool white : {true, false}) {
                u8 list[16];
                const int count = white ? ListWhiteFiguresAttackingFieldExceptKing(b, f, r, list) : b.ListBlackFiguresAttackingFieldExceptKing(f, r, list);
                for (int i = 1; i < count; ++i) {
                    const int before = WalkOrderKey(b, sq, list[i - 1] & 63, white), key = WalkOrderKey(b, sq, list[i] & 63, white);
                    ASSERT_TRUE(key > before || (key == 10 && before == 10)) << white << " " << i;
                }
                // The finders stop at the list's first entry.
                u8 out = 0xEE;
                const bool found = white ? b.FindWhiteAttackerOfFieldExceptKing(f, r, &out) : b.FindBlackAttackerOfFieldExceptKing(f, r, &out);
                ASSERT_EQ(found, count > 0);
                if (found) ASSERT_EQ(out, list[0]);
            }
        }
    }
}


// The attacker locators list in one fixed order: pawns (file - 1 first), knights by the jumps (-2, -1),
// (+2, -1), (-1, -2), (+1, -2), (-2, +1), (+2, +1), (-1, +2), (+1, +2), diagonals up-right, down-right, up-left,
// down-left, lines down, up, left, right. The king at a distance of at most 1, its own square included, sets the
// result without a list entry.
TEST(AttacksTest, AttackerLocatorsOrderAndKing)
{
    auto located = [](const TChessboard& b, bool white, const char* square, u8& result) {
        u8 pairs[64], count = 0;
        const int sq = Sq(square);
        result = white ? b.LocateWhiteAttackersOfField(SquareFile(sq), SquareRank(sq), pairs, &count)
                       : b.LocateBlackAttackersOfField(SquareFile(sq), SquareRank(sq), pairs, &count);
        std::vector<int> squares;
        for (int i = 0; i < count; ++i) squares.push_back(MakeSquare(pairs[2 * i], pairs[2 * i + 1]));
        return squares;
    };
    struct Case {
        const char* Name;
        const char* Placement;
        bool White;
        const char* Target;
        std::vector<const char*> Expected;
        const char* Result;  // nullptr: several attackers (64)
    };
    const Case cases[] = {
        {"white knights", "K6k/8/2N1N3/1N3N2/8/1N3N2/2N1N3/8", true, "d4", {"b3", "f3", "c2", "e2", "b5", "f5", "c6", "e6"}, nullptr},
        {"black knights", "K6k/8/2n1n3/1n3n2/8/1n3n2/2n1n3/8", false, "d4", {"b3", "f3", "c2", "e2", "b5", "f5", "c6", "e6"}, nullptr},
        {"white pawns", "K6k/8/8/8/8/2P1P3/8/8", true, "d4", {"c3", "e3"}, nullptr},
        {"white sliders", "K5k1/3R4/1Q3B2/8/R6Q/8/1B3B2/3R4", true, "d4", {"f6", "f2", "b6", "b2", "d1", "d7", "a4", "h4"}, nullptr},
        {"black sliders", "k5K1/3r4/1q3b2/8/r6q/8/1b3b2/3r4", false, "d4", {"f6", "f2", "b6", "b2", "d1", "d7", "a4", "h4"}, nullptr},
        {"the white king on the square itself", "7k/8/8/8/8/8/8/4K3", true, "e1", {}, "e1"},
        {"the black king on the square itself, with a rook", "r6k/8/8/8/8/8/8/4K3", false, "h8", {"a8"}, nullptr},
        {"the white king beside", "7k/8/8/8/8/8/4K3/8", true, "e1", {}, "e2"},
    };
    for (const Case& c : cases) {
        const TChessboard b = BoardFrom(c.Placement, c.White);
        u8 result = 0;
        std::vector<int> expected;
        for (const char* s : c.Expected) expected.push_back(Sq(s));
        EXPECT_EQ(located(b, c.White, c.Target, result), expected) << c.Name;
        EXPECT_EQ(result, c.Result ? (u8)Sq(c.Result) : (u8)DoubleCheck) << c.Name;
    }
}

// The locators append to the caller's list behind the entries it holds and raise its count; without a list
// the count is left as it was. The summary result counts this call's attackers only.
TEST(AttacksTest, AttackerLocatorsAppendToTheCallersList)
{
    const TChessboard b = BoardFrom("k7/8/8/8/3n4/8/4N3/2B1K1R1");
    u8 pairs[64];
    std::memset(pairs, 0xEE, sizeof pairs);
    u8 count = 0;
    // The knight e2 and the bishop c1 attack f4.
    EXPECT_EQ(b.LocateWhiteAttackersOfField(5, 3, pairs, &count), (u8)DoubleCheck);
    ASSERT_EQ(count, 2);
    // The rook g1 alone attacks g6: appended behind the two pairs, the result names it.
    EXPECT_EQ(b.LocateWhiteAttackersOfField(6, 5, pairs, &count), (u8)Sq("g1"));
    ASSERT_EQ(count, 3);
    std::vector<int> squares;
    for (int i = 0; i < count; ++i) squares.push_back(MakeSquare(pairs[2 * i], pairs[2 * i + 1]));
    EXPECT_EQ(squares, (std::vector<int>{Sq("e2"), Sq("c1"), Sq("g1")}));
    EXPECT_EQ(pairs[6], 0xEE) << "nothing written behind the appended pairs";
    // The black knight d4 alone attacks e2: without a list the count stays.
    u8 untouched = 7;
    EXPECT_EQ(b.LocateBlackAttackersOfField(4, 1, nullptr, &untouched), (u8)Sq("d4"));
    EXPECT_EQ(untouched, 7);
}

// A black pawn with the blocked mark (0xA2) still captures: it is the white king's checker as a plain pawn is,
// in step with the attack test.
TEST(AttacksTest, MarkedBlackPawnIsAnAttacker)
{
    TChessboard b = BoardFrom("k7/8/8/8/3p4/4K3/8/8", true);
    b.Fields[Sq("d4")] = 0xA2;
    ASSERT_TRUE(b.IsFieldAttackedByBlack(4, 2));
    u8 pairs[64], count = 0;
    EXPECT_EQ(b.LocateBlackAttackersOfField(4, 2, pairs, &count), (u8)Sq("d4"));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(MakeSquare(pairs[0], pairs[1]), Sq("d4"));
}

TEST(AttacksTest, ListMarksAndOrder)
{
    u8 list[16];
    // A bishop behind a pawn is a battery; without batteries only the pawn is listed.
    TChessboard b = BoardFrom("4k3/8/8/8/8/8/3P4/2B1K3");
    EXPECT_EQ(Entries(list, b.ListWhiteFiguresAttackingField(4, 2, list)), (std::vector<int>{Sq("d2"), Sq("c1") + 128}));
    EXPECT_EQ(Entries(list, b.ListWhiteFiguresAttackingFieldWithoutBatteries(4, 2, list)), (std::vector<int>{Sq("d2")}));
    // A queen behind a rook on a file: the rook plain, the queen +128.
    b = BoardFrom("k7/8/8/8/8/8/4R3/4Q2K");
    EXPECT_EQ(Entries(list, b.ListWhiteFiguresAttackingField(4, 5, list)), (std::vector<int>{Sq("e2"), Sq("e1") + 128}));
    // The white king comes first, before the pawns, even where Black defends the square.
    b = BoardFrom("7k/8/8/3r4/8/4K3/2P5/8");
    EXPECT_EQ(Entries(list, b.ListWhiteFiguresAttackingField(3, 2, list)), (std::vector<int>{Sq("e3"), Sq("c2")}));
    // A pawn pinned on the diagonal it takes along is not marked; across the pin line it is.
    b = BoardFrom("7k/8/8/4b3/8/2P5/8/K7");
    EXPECT_EQ(Entries(list, b.ListWhiteFiguresAttackingField(3, 3, list)), (std::vector<int>{Sq("c3")}));
    EXPECT_EQ(Entries(list, b.ListWhiteFiguresAttackingField(1, 3, list)), (std::vector<int>{Sq("c3") + 64}));
    // A pinned black bishop is left out, the queen behind it still carries +128.
    b = BoardFrom("3k4/8/2q5/3b4/8/8/8/3R3K", false);
    EXPECT_EQ(Entries(list, b.ListBlackFiguresAttackingField(5, 2, list)), (std::vector<int>{Sq("c6") + 128}));
    EXPECT_EQ(b.ListBlackFiguresAttackingFieldExceptKing(5, 2, list), 0);
    // Black queen d8 behind rook d7: batteries list both, the legal list the rook only.
    b = BoardFrom("3q3k/3r4/8/8/8/8/8/K7", false);
    EXPECT_EQ(Entries(list, ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, 3, 3, list)),
              (std::vector<int>{Sq("d7"), Sq("d8") + 128}));
    EXPECT_EQ(Entries(list, ListBlackFiguresAttackingFieldLegal(b, 3, 3, list)), (std::vector<int>{Sq("d7")}));
    // Black pawn e5 with a bishop f6 behind it, target d4: the bishop once, as a battery.
    b = BoardFrom("7k/8/5b2/4p3/8/8/8/K7", false);
    EXPECT_EQ(Entries(list, b.ListBlackFiguresAttackingField(3, 3, list)), (std::vector<int>{Sq("e5"), Sq("f6") + 128}));
    // A held battery bishop in a member that marks pins carries both marks.
    b = BoardFrom("5k2/8/5b2/4p3/8/8/8/K4R2", false);
    EXPECT_EQ(Entries(list, ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, 3, 3, list)),
              (std::vector<int>{Sq("e5"), Sq("f6") + 192}));
    // Both pawns of a side are listed, file - 1 first.
    b = BoardFrom("7k/8/2p1p3/8/8/8/8/K7", false);
    EXPECT_EQ(Entries(list, ListBlackFiguresAttackingFieldLegal(b, 3, 4, list)), (std::vector<int>{Sq("c6"), Sq("e6")}));
}

TEST(AttacksTest, FindersAndPins)
{
    // A pinned knight as White's only attacker: marked by the plain finder, refused by ExceptKing.
    TChessboard b = BoardFrom("7k/8/8/4b3/8/2N5/8/K7");
    u8 out = 0xEE;
    EXPECT_TRUE(b.FindWhiteAttackerOfField(3, 4, &out));
    EXPECT_EQ(out, Sq("c3") + 64);
    out = 0xEE;
    EXPECT_FALSE(b.FindWhiteAttackerOfFieldExceptKing(3, 4, &out));
    EXPECT_EQ(out, 0xEE);
    // The x-ray finder answers the free bishop behind a held pawn, +128.
    b = BoardFrom("7k/8/8/8/8/K1P2r2/1B6/8");
    EXPECT_TRUE(FindWhiteAttackerOfFieldWithXRay(b, 3, 3, &out));
    EXPECT_EQ(out, Sq("b2") + 128);
    // A rook held on a rank with a free queen behind it on the file.
    b = BoardFrom("7k/8/8/8/8/K1R4r/8/2Q5");
    EXPECT_TRUE(FindWhiteAttackerOfFieldWithXRay(b, 2, 5, &out));
    EXPECT_EQ(out, Sq("c1") + 128);
    // Two black pawns, the one on file - 1 held on its file: the marking finder answers it, the
    // legal finder the other one.
    b = BoardFrom("2k5/8/2p1p3/8/8/8/8/K1R5", false);
    EXPECT_TRUE(FindBlackAttackerOfFieldExceptKingMarkPinned(b, 3, 4, &out));
    EXPECT_EQ(out, Sq("c6") + 64);
    EXPECT_TRUE(b.FindBlackAttackerOfFieldExceptKing(3, 4, &out));
    EXPECT_EQ(out, Sq("e6"));
}

TEST(AttacksTest, TrackedAndScannedWhiteSliders)
{
    // Three white knights turn tracking off: every one is found.
    TChessboard b = BoardFrom("7k/8/8/8/1N3N2/8/8/K3N3");
    EXPECT_EQ(b.FigureFieldsValid, 0);
    u8 list[16];
    EXPECT_EQ(b.ListWhiteFiguresAttackingField(3, 2, list), 3);
    // A third rook put on a tracked board ends the tracking, and is seen.
    b = BoardFrom("7k/8/8/8/8/8/8/R6K");
    b.PutFigure(Sq("b8"), WROOK);
    b.PutFigure(Sq("c5"), WROOK);
    EXPECT_EQ(b.FigureFieldsValid, 0);
    EXPECT_TRUE(IsFieldAttackedByWhite(b, 2, 2));
    // X-ray: tracked sliders look through one white figure, scanned rays through any number.
    b = BoardFrom("4k3/8/8/8/8/4K3/8/R1NB4");
    EXPECT_FALSE(IsFieldXRayAttackedByWhite(b, 7, 0));
    b.FigureFieldsValid = 0;
    EXPECT_TRUE(IsFieldXRayAttackedByWhite(b, 7, 0));
    // The black king blocks a rook's line until it has moved on.
    b = BoardFrom("8/8/8/8/8/8/7K/R2k4", false);
    EXPECT_FALSE(IsFieldAttackedByWhite(b, 4, 0));
    EXPECT_TRUE(IsFieldAttackedByWhiteWithFieldEmptied(b, 4, 0, Sq("d1")));
    EXPECT_EQ(b.Fields[Sq("d1")], BKING);
    // The white king's own square counts as attacked by White.
    EXPECT_TRUE(IsFieldAttackedByWhite(b, 7, 1));
}

TEST(AttacksTest, LiftedFigureTestsLeaveTheBoardAlone)
{
    TChessboard b = BoardFrom("4k3/8/8/4r3/8/8/4B3/4K3");
    const TChessboard before = b;
    EXPECT_TRUE(b.IsFieldAttackedByBlackWithoutFigure(4, 0, Sq("e2")));
    EXPECT_FALSE(b.IsFieldAttackedByBlack(4, 0));
    u8 out = 0xEE;
    EXPECT_TRUE(b.FindBlackAttackerOfFieldWithoutFigure(4, 0, &out, Sq("e2")));
    EXPECT_EQ(out, Sq("e5"));
    EXPECT_FALSE(b.FindBlackAttackerOfFieldExceptKing(4, 0, &out));
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
}

TEST(AttacksTest, PawnReachAndGeometry)
{
    // A pawn on the a-file may always capture: it cannot be pinned off the edge.
    TChessboard b = BoardFrom("7k/8/8/8/8/P7/8/4K3");
    EXPECT_TRUE(IsFieldAttackedByFreeWhitePawn(b, 1, 3));
    // Pushes are not attacks.
    EXPECT_FALSE(CanFigureReachField(b, Sq("a4"), Sq("a3")));
    EXPECT_TRUE(CanFigureReachField(b, Sq("b4"), Sq("a3")));
    // A king reaches its own square (distance 0); a pawn never does.
    EXPECT_TRUE(CanFigureReachField(b, Sq("e1"), Sq("e1")));
    EXPECT_TRUE(CanFigureReachField(b, Sq("h8"), Sq("h8")));
    EXPECT_FALSE(CanFigureReachField(b, Sq("a3"), Sq("a3")));
    // Long diagonals: e5 lies on a1-h8; d5 and b1 (on neither) scan h1-a8.
    b = BoardFrom("7k/1r6/8/8/8/8/6q1/K7", false);
    EXPECT_EQ(FindFirstBlackFigureOnLongDiagonal(b, Sq("e5")), Sq("h8"));
    EXPECT_EQ(FindFirstBlackFigureOnLongDiagonal(b, Sq("d5")), Sq("g2"));
    EXPECT_EQ(FindFirstBlackFigureOnLongDiagonal(b, Sq("b1")), Sq("g2"));
    EXPECT_FALSE(IsMoveOnDiagonalThroughField(7, (u16)(0 | (8 << 8))));
    EXPECT_TRUE(IsMoveOnDiagonalThroughField(9, (u16)(0 | (63 << 8))));
    EXPECT_TRUE(IsFieldBetweenFields(Sq("c3"), Sq("a1"), Sq("e5")));
    EXPECT_FALSE(IsFieldBetweenFields(Sq("e5"), Sq("a1"), Sq("e5")));
    EXPECT_TRUE(IsFieldBetweenFields(Sq("d4"), Sq("d7"), Sq("d1")));
    EXPECT_FALSE(IsFieldBetweenFields(Sq("c2"), Sq("a1"), Sq("e5")));
    EXPECT_TRUE(IsFieldOnLongDiagonal(Sq("b7")));
    EXPECT_FALSE(IsFieldOnLongDiagonal(Sq("b6")));
    EXPECT_EQ(ClampToInnerCoordinate(0), 1);
    EXPECT_EQ(ClampToInnerCoordinate(7), 6);
    EXPECT_TRUE(IsFieldStrictlyInsideRectangle(3, 3, 5, 1, 2, 4));
    EXPECT_FALSE(IsFieldStrictlyInsideRectangle(2, 3, 5, 1, 2, 4));
}

// The step targets in generator order are the on-board squares of the steps from each square, in the steps' order.
TEST(AttacksTest, StepTargetsInOrderFollowTheSteps)
{
    for (const auto& [table, steps] : {std::pair{&KnightTargetsInOrder, &MoveWriter::KnightSteps},
                                       std::pair{&KingTargetsInOrder, &MoveWriter::KingSteps}})
        for (int sq = 0; sq < 64; ++sq) {
            std::vector<int> walked;
            for (const auto& s : *steps)
                if (IsOnBoard(SquareFile(sq) + s[0], SquareRank(sq) + s[1]))
                    walked.push_back(MakeSquare(SquareFile(sq) + s[0], SquareRank(sq) + s[1]));
            ASSERT_EQ(std::vector<int>(table->Squares[sq], table->Squares[sq] + table->Count[sq]), walked) << SquareName(sq);
        }
}

TEST(AttacksTest, FourRankSetsAreTheBoardSetsOnThoseRanks)
{
    std::mt19937 rng(20261231);
    constexpr u8 codes[] = {EMPTY, WPAWN, WKNIGHT, WROOK, BPAWN, BPAWN | 0x20, BKNIGHT, BQUEEN};
    for (int round = 0; round < 200; ++round) {
        u8 fields[64];
        for (u8& f : fields) f = codes[rng() % std::size(codes)];
        for (int low = 0; low <= 4; ++low) {
            const u64 ranks = 0xFFFFFFFFull << (8 * low);
            u64 black = 0, pawns = 0;
            BlackAndCodeSquaresOnFourRanks(fields, low, WPAWN, black, pawns);
            ASSERT_EQ(black, BlackFigureSquares(fields) & ranks) << low;
            ASSERT_EQ(pawns, SquaresWithCode(fields, WPAWN) & ranks) << low;
        }
    }
}

} // namespace
