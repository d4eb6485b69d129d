// Attacker finders with pins and the figure-safety tests built on them: tables of hand positions.
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/AttackerFinders.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Checks finders of white and black attackers, and tests of figure safety built on them, against
// tables of hand positions. A row holds the position, the question, the expected answer and a
// reason that is printed on failure. The first two tests read boards from PlainBoard, the later
// ones take a fresh TFenBoard for each row. Field names go in through Sq, and the attackers found
// come back through SquareName, so the tables stay free of field numbers. Only the watched-figure
// test writes to the board and its search state before it asks.
TEST(AttackerFinders, WhiteAttackerDiagonalsFirst)
{
    struct TCase {
        const char* Fen;
        const char* Target;
        const char* Expected;  // nullptr: none
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/3r4/4K3/8 w - - 0 1", "d3", "e2", "the king next to the target, though Black defends it"},
        {"k7/8/8/8/8/8/8/B2R3K w - - 0 1", "d4", "a1", "bishop and rook both attack: the bishop is named"},
        {"k3r3/8/8/8/8/3n4/4P3/4K3 w - - 0 1", "d3", nullptr, "a pawn pinned on its file may not take aside"},
        {"k7/8/8/5b2/8/8/3P4/2K5 w - - 0 1", "e3", "d2", "a pawn pinned on a diagonal takes along it"},
        {"k7/8/8/8/8/8/3N4/7K w - - 0 1", "e4", "d2", "a knight a jump away"},
        {"k7/8/8/8/8/8/3P4/7K w - - 0 1", "e2", nullptr, "a pawn does not take sideways"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        const u8 t = Sq(c.Target);
        // 255 lies outside the fields 0 to 63, so a finder that answers true without writing its
        // result cannot pass by chance.
        u8 out = 255;
        const bool found = FindWhiteAttackerOfFieldDiagonalsFirst(b, (i8)SquareFile(t), (i8)SquareRank(t), &out);
        EXPECT_EQ(found, c.Expected != nullptr) << c.Why;
        // EXPECT_EQ does not stop the row, so a wrong hit still arrives here; the null check keeps
        // a row that expects none from comparing a name with a null pointer.
        if (c.Expected && found) {
            EXPECT_EQ(SquareName(out), c.Expected) << c.Why;
        }
    }
}

TEST(AttackerFinders, BlackAttackersMarkPinnedOnes)
{
    struct TCase {
        const char* Fen;
        const char* Target;
        // Order counts, since the whole vector is compared: for d3 the knight on c5 must come
        // before the rook on b3.
        std::vector<std::string> Expected;  // square, "+" when marked as pinned
        const char* Why;
    } cases[] = {
        {"k7/1p6/8/3B4/8/8/8/7K w - - 0 1", "c6", {"b7"}, "a pawn pinned on the diagonal it takes along"},
        {"k7/1p6/8/3B4/8/8/8/7K w - - 0 1", "a6", {"b7+"}, "the same pawn taking off the pin line"},
        {"4k3/4p3/8/8/8/8/8/4R2K w - - 0 1", "d6", {"e7+"}, "a pawn pinned on its file"},
        {"4k3/8/8/2n5/8/1r1q4/8/K7 w - - 0 1", "d3", {"c5", "b3"}, "knights before the lines"},
        {"7k/8/8/8/1r1R1q2/8/8/K7 w - - 0 1", "c4", {"b4"}, "no x-ray: the queen behind the white rook does not count"},
    };
    for (const TCase& c : cases) {
        TChessboard b = PlainBoard(c.Fen);
        const u8 t = Sq(c.Target);
        u8 list[32];
        const u8 n = ListBlackFiguresAttackingFieldExceptKingMarkPinned(b, (u8)SquareFile(t), (u8)SquareRank(t), list);
        std::vector<std::string> got;
        // The low six bits of an entry are the field and bit 64 marks a pinned figure. The pawn on
        // b7 is thus plain b7 when asked about c6, but b7 plus 64, printed as b7+, when asked
        // about a6.
        for (int i = 0; i < n; ++i) got.push_back(SquareName(list[i] & 63) + (list[i] & 64 ? "+" : ""));
        EXPECT_EQ(got, c.Expected) << c.Why;
    }
}

TEST(AttackerFinders, BlackKeepsFigureDefended)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", "a8", false, "Black has no legal move at all"},
        {"4k3/8/4p3/3r4/8/8/8/3RK3 b - - 0 1", "d5", true, "the pawn keeps the rook defended whatever the king does"},
        {"7k/8/8/r7/8/8/2Q5/R3K3 b - - 0 1", "a5", false, "stepping to a square no white figure attacks does not count"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 4);
        EXPECT_EQ(CanBlackKeepFigureDefended(*b, (i8)Sq(c.Field)), c.Expected) << c.Why;
    }
}

// The lone rook hangs to the queen on d1, so the rows vary what spoils that: a defender of the
// rook, a white figure diagonally below the destination, or a destination near the king. From h8,
// g6 is one file and two ranks away and so still within two steps.
TEST(AttackerFinders, LoneBlackFigureTakenInstead)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/3r4/8/8/R2QK3 w - - 0 1", "a1a2", true, "the queen takes the lone rook and nothing covers a2"},
        {"7k/8/8/8/3r4/8/8/R2QK3 w - - 0 1", "a1b1", true, "a destination on the first rank: there is no rank below it"},
        {"7k/8/8/8/3r4/8/8/RN1QK3 w - - 0 1", "a1a2", false, "a white figure diagonally below the destination"},
        {"7k/8/4p3/3r4/8/8/8/R2QK3 w - - 0 1", "a1a2", false, "a pawn defends the lone rook"},
        {"7k/8/8/8/3r4/8/8/R2QK1R1 w - - 0 1", "g1g6", false, "a destination within two steps of the black king"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        // The text holds both fields without a separator: a1a2 gives a1 from its start and a2 from
        // offset 2. The zeros leave the move without a promotion.
        TMove m{Sq(c.Move), Sq(c.Move + 2), 0, 0};
        EXPECT_EQ(CanCaptureLoneBlackFigureBeforeMove(*b, &m), c.Expected) << c.Why;
    }
}

TEST(AttackerFinders, MostValuableWatchedFigure)
{
    struct TCase {
        const char* Fen;
        std::vector<const char*> Watched;
        bool HeuristicOn;
        const char* Expected;  // nullptr: 255
        const char* Why;
    } cases[] = {
        {"k7/8/8/2r2r2/8/8/8/7K w - - 0 1", {"c5", "f5"}, true, "c5", "two rooks: the first in list order"},
        {"k7/8/8/2r2q2/8/8/8/7K w - - 0 1", {"c5", "f5"}, true, "f5", "the queen is worth more"},
        {"k7/8/8/2r2q2/8/8/8/7K w - - 0 1", {"c5", "f5"}, false, nullptr, "the heuristic is off"},
        {"k7/8/8/2r2q2/8/8/8/7K w - - 0 1", {}, true, nullptr, "nothing watched"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        b->Heur = c.HeuristicOn ? (u32)SH_DONTLETFIGUREUNBLOCK : 0u;
        // Clears all eight slots to 255 first, so that only the fields written next name a watched
        // figure.
        std::fill(b->DontLetFigureUnblock, b->DontLetFigureUnblock + 8, (u8)255);
        // Slots are filled from the front in list order, which settles ties: of two rooks the one
        // in the first slot, c5, is the answer.
        for (size_t i = 0; i < c.Watched.size(); ++i) b->DontLetFigureUnblock[i] = Sq(c.Watched[i]);
        // The number of watched fields is kept in the search state, apart from the slots on the
        // board, so both must be set together.
        b->PlyStack->SearchState.Data.UnblockCount = (u8)c.Watched.size();
        const u8 got = GetMostValuableWatchedFigureField(*b);
        EXPECT_EQ(got, c.Expected ? Sq(c.Expected) : 255) << c.Why;
        // Sets the count back so the row leaves no watched figures in the search state; the check
        // above is an EXPECT, so this line runs after a failure too.
        b->PlyStack->SearchState.Data.UnblockCount = 0;
    }
}

}  // namespace
