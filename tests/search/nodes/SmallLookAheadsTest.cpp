// The small look-aheads against exhaustive play on seeded positions.
#include "search/quickmates/SmallLookAheads.h"

#include <algorithm>
#include <vector>

#include "core/AttacksGeometry.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "tests/search/nodes/LookAheadTestSupport.h"

namespace {

// White (to move) mates within `plies` plies by exhaustive play, on a copy that believes it has that many.
bool MatesWithin(TChessboard& board, u16 plies)
{
    TChessboard capped = board;
    capped.PliesLeft = plies;
    return DoesWhiteMateByExhaustivePlay(capped);
}

// Black to move: the replies after which White has no mate within min(plies left, cap) plies; -1 when a
// reply leaves White unable to mate by the search's own rule (the look-ahead then answers false).
int CountDefences(TChessboard& b, TMove& last, u16 cap = 3)
{
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(b, replies);
    int defences = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard child = b;
        child.Parent = &b;
        TMove m = replies[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return -1;
        if (MatesWithin(child, (u16)std::min<int>(child.PliesLeft, cap))) continue;
        last = replies[i];
        ++defences;
    }
    return defences;
}

TEST(SmallLookAheads, OnlyDefenceAgainstMateInTwoAgreesWithExhaustivePlay)
{
    std::mt19937 random(4172u);
    int only = 0, total = 0;
    for (int plies : {2, 4, 6}) {
        for (const char* men : LookAheadMaterials) {
            for (int i = 0; i < 12; ++i) {
                TBenchPosition position;
                ASSERT_TRUE(SetUpRandomPosition(position, random, men, plies));
                TChessboard& b = position.Root();
                TProblemContext problem;
                problem.SetStipulation((i16)(plies / 2 + 1));
                b.Problem = &problem;
                const std::string what = FieldsText(b) + " plies " + std::to_string(plies);
                TMove expectedMove{}, found{}, deepMove{};
                const int defences = CountDefences(b, expectedMove);
                const bool answer = FindOnlyBlackDefenceAgainstMateInTwo(b, found);
                if (defences < 0) {
                    EXPECT_FALSE(answer) << what;
                    continue;
                }
                // The extended mate in two also sees some mates in three (5 plies after the reply): the
                // look-ahead's defences lie between those against mate within 5 plies and within 3.
                const int deepDefences = CountDefences(b, deepMove, 5);
                if (deepDefences != defences) {
                    if (answer) {
                        EXPECT_LE(deepDefences, 1) << what;
                        EXPECT_GE(defences, 1) << what;
                    }
                    ++total;
                    continue;
                }
                EXPECT_EQ(answer, defences == 1) << what << ": " << defences << " defences";
                if (answer && defences == 1) {
                    EXPECT_EQ(found.From, expectedMove.From) << what;
                    EXPECT_EQ(found.To, expectedMove.To) << what;
                    ++only;
                }
                ++total;
            }
        }
    }
    EXPECT_GT(only, 0);
    EXPECT_GT(total, 100);
}

// Every check and every move that leaves Black one legal move is listed; every other listed move threatens
// mate after a black pass or leaves the lifted black king at most one free square.
TEST(SmallLookAheads, ForcingWhiteMovesAreForcing)
{
    std::mt19937 random(4171u);
    int listed = 0;
    for (const char* men : LookAheadMaterials) {
        for (int i = 0; i < 25; ++i) {
            TSearchProblem p;
            ASSERT_TRUE(SetUpRandomProblem(p, random, men, 3));
            TChessboard& b = p.Root();
            const std::string what = FieldsText(b);
            TMove out[MaxMovesPerPosition];
            const u8 n = CollectForcingWhiteMoves(b, 0, out);
            std::vector<TMove> forcing(out, out + n);
            auto isListed = [&](const TMove& m) {
                return std::any_of(forcing.begin(), forcing.end(),
                                   [&](const TMove& x) { return x.From == m.From && x.To == m.To && x.Promotion == m.Promotion; });
            };
            TMove moves[MaxMovesPerPosition];
            const u8 all = GenerateFullWhiteMoveList(b, moves);
            int legalListed = 0;
            for (int k = 0; k < all; ++k) {
                TChessboard child = b;
                child.Parent = &b;
                TMove m = moves[k];
                if (!child.MakeWhiteMove(&m)) {
                    EXPECT_FALSE(isListed(moves[k])) << what << ": an illegal move listed";
                    continue;
                }
                TMove replies[MaxMovesPerPosition];
                const u8 r = GenerateFullBlackMoveList(child, replies);
                int legal = 0;
                for (int j = 0; j < r; ++j) {
                    TChessboard g = child;
                    g.Parent = &child;
                    TMove x = replies[j];
                    if (g.MakeBlackMoveForGUIVariant(&x) != 0) ++legal;
                }
                const bool forced = child.BlackKingChecker >= 0 || legal == 1;
                if (forced) {
                    EXPECT_TRUE(isListed(moves[k])) << what << ": " << MoveName(moves[k]) << " is forcing";
                }
                if (!isListed(moves[k])) continue;
                ++legalListed;
                if (forced) continue;
                // A pass: White mates within three plies; or the king's field is all but closed.
                TChessboard passed = child;
                passed.Parent = &child;
                --passed.PliesLeft;
                passed.LastMove = TMove{(u8)child.BlackKingSquare(), (u8)child.BlackKingSquare(), 0, 0};
                passed.WhiteKingChecker = -1;
                TChessboard lifted = child;
                lifted.Fields[child.BlackKingSquare()] = EMPTY;
                EXPECT_TRUE(MatesWithin(passed, 3) || CountBlackKingFreeFields(lifted) <= 1)
                    << what << ": " << MoveName(moves[k]) << " forces nothing";
            }
            EXPECT_EQ(legalListed, n) << what;
            listed += n;
        }
    }
    EXPECT_GT(listed, 0);
}

// An en-passant capture is a capture (of a pawn): exd6 takes the pawn beside its empty to-square, far from
// the black king and out of Black's reach, so the long threat test decides, and after a black pass White
// mates in two (Kg6 and Ra8), though not in one. The same quiet king move does not threaten so much.
TEST(SmallLookAheads, AnEnPassantCaptureCountsAsACapture)
{
    const struct {
        const char* Fen;
        const char* Move;
        bool Listed;
    } cases[] = {
        {"7k/8/5K2/3pP3/8/8/8/R7 w - d6 0 1", "e5d6", true},
        {"7k/8/5K2/3pP3/8/8/8/R7 w - - 0 1", "e5e6", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Fen) + " " + c.Move);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        TMove out[MaxMovesPerPosition];
        const u8 n = CollectForcingWhiteMoves(p.Root(), 0, out);
        const std::string move = c.Move;
        const u8 from = Sq(move.substr(0, 2).c_str()), to = Sq(move.substr(2, 2).c_str());
        const bool listed = std::any_of(out, out + n, [&](const TMove& x) { return x.From == from && x.To == to; });
        EXPECT_EQ(listed, c.Listed);
    }
}

struct TSafeMoveCase {
    const char* Fen;
    u8 Figures;   // CountBlackFiguresWithSafeMove
    u8 Officers;  // CountBlackOfficersWithSafeMove
};

TEST(SmallLookAheads, SafeMoveCounters)
{
    const TSafeMoveCase cases[] = {
        // The black king alone with free squares: one figure, no officer.
        {"8/8/8/3k4/8/8/7Q/K7 w - -", 1, 0},
        // A knight that can go to safe squares and a free king: two (the count stops there), one officer.
        {"8/8/8/3k4/8/5n2/7Q/K7 w - -", 2, 1},
        // A rook pinned to its king has no move and does not count; the king's only step, to a7, runs
        // into Qxb7 mate.
        {"k1K5/1r6/8/8/8/5Q2/8/8 b - -", 0, 0},
    };
    for (const TSafeMoveCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        EXPECT_EQ(CountBlackFiguresWithSafeMove(p.Root()), c.Figures) << c.Fen;
        EXPECT_EQ(CountBlackOfficersWithSafeMove(p.Root()), c.Officers) << c.Fen;
    }
}

} // namespace
