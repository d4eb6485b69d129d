// Attacker finders and lists, their derived queries and the figures that can step onto a square,
// against legal captures and moves found by playing, plus hand positions for pins and batteries.
#include "search/boardfacts/Attackers.h"
#include "tests/search/PredicateTestSupport.h"
#include "core/BoardQueries.h"

namespace {

// Legal captures onto `target` by the side to move (the king's capture included).
std::vector<TMove> LegalMovesTo(TChessboard& board, int target)
{
    std::vector<TMove> out;
    for (const TMove& m : ListLegalMoves(board))
        if (m.To == target) out.push_back(m);
    return out;
}

TEST(AttackersTest, ListsMatchLegalCapturesOnRandomPositions)
{
    TPositionSampler sampler(101);
    int compared = 0;
    for (int n = 0; n < 1500; ++n) {
        const bool white = n & 1;
        auto position = Position(sampler.NextFen(white, false));
        TChessboard& b = position->Root();
        for (int t = 0; t < 64; ++t) {
            const u8 code = b.Fields[t];
            // A figure of the other side, not its king: the capture onto it is a plain legal move.
            if (code == EMPTY || IsWhiteFigure(code) == white || FigureType(code) == FT_KING) continue;
            SCOPED_TRACE(FieldsText(b) + " target " + SquareName(t));
            std::set<int> legal = FromSquaresOf(LegalMovesTo(b, t));
            const int king = white ? b.WhiteKingSquare() : b.BlackKingSquare();
            const bool kingNext = KingDistance(king, t) == 1;
            legal.erase(king);
            std::set<int> geometric;
            for (int s = 0; s < 64; ++s)
                if (s != king && b.Fields[s] != EMPTY && IsWhiteFigure(b.Fields[s]) == white && GeometricallyAttacks(b.Fields, s, t))
                    geometric.insert(s);
            const int f = SquareFile(t), r = SquareRank(t);
            u8 list[16], marked[16], first = 99;
            u8 count, markedCount;
            if (white) {
                count = ListWhiteFiguresAttackingFieldLegal(b, f, r, list);
                // The knights-first finder answers the first legal taker of that list, the king included.
                ASSERT_EQ(FindWhiteAttackerOfFieldKnightsFirst(b, f, r, &first), count > 0);
                if (count) {
                    EXPECT_EQ(first, list[0]);
                }
                markedCount = ListWhiteFiguresAttackingFieldExceptKingMarkPinned(b, f, r, marked);
                ASSERT_EQ(FindWhiteAttackerOfFieldExceptKingMarkPinned(b, f, r, &first), markedCount > 0);
                if (markedCount) {
                    EXPECT_EQ(first, marked[0]);
                }
            } else {
                count = ListBlackFiguresAttackingFieldLegal(b, f, r, list);
                markedCount = ListBlackFiguresAttackingFieldMarkPinned(b, f, r, marked);
                ASSERT_EQ(FindBlackAttackerOfField(b, f, r, &first), count > 0);
                if (count) {
                    EXPECT_EQ(first, list[0]);
                }
                ASSERT_EQ(FindBlackAttackerOfFieldMarkPinned(b, f, r, &first), markedCount > 0);
                if (markedCount) {
                    EXPECT_EQ(first, marked[0]);
                }
            }
            std::set<int> listed = Squares(list, count);
            EXPECT_EQ(listed.count(king) == 1, kingNext);
            listed.erase(king);
            EXPECT_EQ(listed, legal);
            // Marked lists: every figure that bears on the square, the unmarked ones exactly the legal takers.
            std::set<int> all = Squares(marked, markedCount), unmarked = Squares(marked, markedCount, false);
            all.erase(king), unmarked.erase(king);
            EXPECT_EQ(all, geometric);
            EXPECT_EQ(unmarked, legal);
            ++compared;
        }
    }
    EXPECT_GT(compared, 2000);
}

TEST(AttackersTest, MoveToFieldListsMatchLegalQuietMoves)
{
    TPositionSampler sampler(202);
    for (int n = 0; n < 300; ++n) {
        const bool white = n & 1;
        auto position = Position(sampler.NextFen(white, false));
        TChessboard& b = position->Root();
        const int king = white ? b.WhiteKingSquare() : b.BlackKingSquare();
        for (int t = 0; t < 64; ++t) {
            if (b.Fields[t] != EMPTY) continue;
            std::set<int> legal;
            for (const TMove& m : LegalMovesTo(b, t))
                if (m.From != king) legal.insert(m.From);
            u8 pairs[32];
            const u8 count = white ? ListWhiteFiguresThatCanMoveToField(b, SquareFile(t), SquareRank(t), pairs)
                                   : ListBlackFiguresThatCanMoveToField(b, SquareFile(t), SquareRank(t), pairs);
            std::set<int> listed;
            for (int i = 0; i < count; ++i) listed.insert(MakeSquare(pairs[2 * i], pairs[2 * i + 1]));
            ASSERT_EQ(listed, legal) << FieldsText(b) << " target " << SquareName(t);
        }
    }
}

struct TAttackerCase {
    const char* Fen;
    const char* Square;
    const char* Member;
    std::vector<int> Expected;  // entries with their marks
};

u8 RunMember(const TChessboard& b, const std::string& member, int f, int r, u8* list)
{
    if (member == "ListBlackMarkPinned") return ListBlackFiguresAttackingFieldMarkPinned(b, f, r, list);
    if (member == "ListBlackXRayMarkPinned") return ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, f, r, list);
    if (member == "ListBlackExceptKingXRay") return ListBlackFiguresAttackingFieldExceptKingWithXRay(b, f, r, list);
    if (member == "ListBlackExceptKingXRayMarkPinned") return ListBlackFiguresAttackingFieldExceptKingWithXRayMarkPinned(b, f, r, list);
    if (member == "ListBlackLegal") return ListBlackFiguresAttackingFieldLegal(b, f, r, list);
    if (member == "ListWhiteXRay") return ListWhiteFiguresAttackingFieldWithXRay(b, f, r, list);
    if (member == "ListWhiteLegal") return ListWhiteFiguresAttackingFieldLegal(b, f, r, list);
    u8 answer = 200;
    bool found = false;
    if (member == "FindBlack") found = FindBlackAttackerOfField(b, f, r, &answer);
    if (member == "FindBlackMarkPinned") found = FindBlackAttackerOfFieldMarkPinned(b, f, r, &answer);
    if (member == "FindWhiteXRay") found = FindWhiteAttackerOfFieldWithXRay(b, f, r, &answer);
    list[0] = answer;
    return found ? 1 : 0;
}

TEST(AttackersTest, HandPositionsForPinsAndBatteries)
{
    const int P = TChessboard::AttackerPinnedMark, X = TChessboard::AttackerBatteryMark;
    const std::vector<TAttackerCase> cases = {
        // The king on the square itself and next to it is answered, defended or not.
        {"8/8/8/8/3k4/8/8/4K3 b - - 0 1", "d4", "FindBlack", {Sq("d4")}},
        {"8/8/8/8/3k4/8/3R4/4K3 b - - 0 1", "d3", "FindBlack", {Sq("d4")}},
        // Pawns: none for ranks 7 and 8 (black); the file-1 pawn held along its king's file, the file+1 pawn free.
        {"8/8/8/k7/8/8/8/4K3 b - - 0 1", "b7", "FindBlack", {}},
        {"2k4K/8/8/2p1p3/8/8/8/2R5 b - - 0 1", "d4", "FindBlackMarkPinned", {Sq("c5") + P}},
        {"2k4K/8/8/2p1p3/8/8/8/2R5 b - - 0 1", "d4", "FindBlack", {Sq("e5")}},
        // A white pawn held by a pin, a free bishop behind it: the battery finder answers the bishop;
        // behind a free pawn the bishop is never answered.
        {"7k/8/8/8/r1P2K2/1B6/8/8 w - - 0 1", "d5", "FindWhiteXRay", {Sq("b3") + X}},
        {"7k/8/8/8/8/8/1P6/B3K3 w - - 0 1", "c3", "FindWhiteXRay", {Sq("b2")}},
        // A held rook with a free queen behind it on the same file.
        {"4k3/8/8/8/8/8/r2RK3/3Q4 w - - 0 1", "d5", "FindWhiteXRay", {Sq("d1") + X}},
        // A pawn held against its king by a bishop on the square itself takes along the pin line.
        {"8/k7/1p6/2B5/8/8/8/7K b - - 0 1", "c5", "FindBlack", {Sq("b6")}},
        // Queen d8, rook d7, empty file down to d4: batteries list d7 plain and d8 marked.
        {"3q3k/3r4/8/8/8/8/8/K7 b - - 0 1", "d4", "ListBlackXRayMarkPinned", {Sq("d7"), Sq("d8") + X}},
        {"3q3k/3r4/8/8/8/8/8/K7 b - - 0 1", "d4", "ListBlackLegal", {Sq("d7")}},
        // Pawn e5 with a bishop f6 behind it: the bishop once, with the battery mark.
        {"7k/8/5b2/4p3/8/8/8/K7 b - - 0 1", "d4", "ListBlackExceptKingXRay", {Sq("e5"), Sq("f6") + X}},
        // A held front rook left out, the free queen behind it listed with the battery mark.
        {"4k3/8/8/4rq2/8/8/8/K3R3 b - - 0 1", "a5", "ListBlackExceptKingXRay", {Sq("f5") + X}},
        // A held battery bishop in a member that marks pins carries both marks.
        {"8/8/R4b1k/4p3/8/8/8/K7 b - - 0 1", "d4", "ListBlackXRayMarkPinned", {Sq("e5"), Sq("f6") + X + P}},
        // A bishop behind its own king on the diagonal to the square is not listed.
        {"8/8/8/8/8/5b2/4k3/K7 b - - 0 1", "d1", "ListBlackXRayMarkPinned", {Sq("e2")}},
    };
    for (const TAttackerCase& c : cases) {
        auto position = Position(c.Fen);
        const int sq = Sq(c.Square);
        u8 list[16];
        const u8 n = RunMember(position->Root(), c.Member, SquareFile(sq), SquareRank(sq), list);
        EXPECT_EQ(std::vector<int>(list, list + n), c.Expected) << c.Fen << " " << c.Member << " " << c.Square;
    }
}

TEST(AttackersTest, FiguresThatCanMoveToASquare)
{
    struct TCase {
        const char* Fen;
        const char* Square;
        bool White;
        std::vector<int> Expected;  // squares of the listed figures
    };
    const std::vector<TCase> cases = {
        {"7k/4p3/8/8/8/8/8/K7 b - - 0 1", "e5", false, {Sq("e7")}},                // double push
        {"7k/4p3/4n3/8/8/8/8/K7 b - - 0 1", "e5", false, {}},                      // e6 blocked
        {"7k/4p3/4p3/8/8/8/8/K7 b - - 0 1", "e5", false, {Sq("e6")}},              // the nearer pawn only
        {"7k/8/4p3/8/8/8/8/K7 b - - 0 1", "e4", false, {}},                        // no double step from e6
        {"7k/8/8/8/8/8/3P4/K7 w - - 0 1", "d4", true, {Sq("d2")}},
        {"7k/8/8/8/8/8/3P4/K7 w - - 0 1", "d5", true, {}},
        {"4r2k/8/8/8/8/8/4P3/4K3 w - - 0 1", "e3", true, {Sq("e2")}},            // pinned along its own file
        {"7k/8/8/8/8/8/N7/R6K w - - 0 1", "a5", true, {}},                         // the rook's file is blocked
    };
    for (const TCase& c : cases) {
        auto p = Position(c.Fen);
        const int sq = Sq(c.Square);
        u8 pairs[32];
        const u8 n = c.White ? ListWhiteFiguresThatCanMoveToField(p->Root(), SquareFile(sq), SquareRank(sq), pairs)
                             : ListBlackFiguresThatCanMoveToField(p->Root(), SquareFile(sq), SquareRank(sq), pairs);
        std::vector<int> listed;
        for (int i = 0; i < n; ++i) listed.push_back(MakeSquare(pairs[2 * i], pairs[2 * i + 1]));
        EXPECT_EQ(listed, c.Expected) << c.Fen << " " << c.Square;
    }
}

TEST(AttackersTest, CheapestAttackerAndDerivedQueries)
{
    auto position = Position("7k/8/8/8/3q4/8/8/K7 w - - 0 1");
    TChessboard& b = position->Root();
    b.Fields[Sq("b1")] = WKNIGHT, b.Fields[Sq("c1")] = WBISHOP, b.Fields[Sq("d1")] = WPAWN;
    const u8 nbp[] = {Sq("b1"), Sq("c1"), Sq("d1")};
    EXPECT_EQ(GetCheapestAttacker(b, 3, nbp), Sq("d1"));
    const u8 bn[] = {Sq("c1"), Sq("b1")};
    EXPECT_EQ(GetCheapestAttacker(b, 2, bn), Sq("c1"));  // first of equal values
    const u8 marked[] = {(u8)(Sq("c1") + 64), (u8)(Sq("b1") + 128)};
    EXPECT_EQ(GetCheapestAttacker(b, 2, marked), 255);
    EXPECT_EQ(GetCheapestAttacker(b, 0, nbp), 255);
    const u8 withEmpty[] = {Sq("b1"), Sq("e5")};
    EXPECT_EQ(GetCheapestAttacker(b, 2, withEmpty), Sq("e5"));  // an emptied square counts 0

    // Pawn chains: a square guarded only by the king is not defended; a pawn guarded by a knight is.
    auto chain = Position("7k/8/2n5/4p3/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(IsFieldDefendedByBlackFigureOrPawnChain(chain->Root(), 3, 3));  // d4 <- e5 <- c6
    auto bare = Position("7k/8/8/4p3/3p4/8/8/K7 w - - 0 1");
    EXPECT_FALSE(IsFieldDefendedByBlackFigureOrPawnChain(bare->Root(), 2, 2));  // c3 <- d4 <- e5, nothing behind
    auto kingOnly = Position("8/8/8/8/8/3k4/8/K7 w - - 0 1");
    EXPECT_FALSE(IsFieldDefendedByBlackFigureOrPawnChain(kingOnly->Root(), 3, 3));

    // Captures onto a square of the last rank by a pawn: the knight promotion alone.
    auto promo = Position("3r3k/4P3/8/8/8/8/8/K7 w - - 0 1");
    TMove moves[20];
    ASSERT_EQ(ListWhiteCapturesOnFieldWithKing(promo->Root(), Sq("d8"), moves), 1);
    EXPECT_EQ(moves[0].From, Sq("e7"));
    EXPECT_EQ(moves[0].PromotionType(), FT_KNIGHT);
    // In double check only the king's step is written.
    auto twice = Position("7k/8/8/8/8/5n2/3r4/3RK3 w - - 0 1");
    twice->Root().WhiteKingChecker = DoubleCheck;
    EXPECT_LE(ListWhiteCapturesOnFieldWithKing(twice->Root(), Sq("d2"), moves), 1);

    // The file above a square: nothing from rank 8, a black figure right above is no contest by itself.
    auto file = Position("7k/8/8/8/8/3p4/8/K7 w - - 0 1");
    EXPECT_FALSE(IsFilePathAboveFieldContestedByBlack(file->Root(), 3, 7, -1));
    EXPECT_FALSE(IsFilePathAboveFieldContestedByBlack(file->Root(), 3, 1, -1));
    auto higher = Position("7k/8/3n4/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(IsFilePathAboveFieldContestedByBlack(higher->Root(), 3, 1, -1));
    EXPECT_FALSE(IsFilePathAboveFieldContestedByBlack(higher->Root(), 3, 5, Sq("d6")));
    // Black figures the sea-snake analysis set aside in the thread's ply stack do not contest the file;
    // any other black figure still does.
    struct TIgnoredCase {
        const char* What;
        const char* Fen;
        u8 Ignored;
        bool Contested;
    };
    const TIgnoredCase ignoredCases[] = {
        {"rook set aside", "7k/8/8/r7/8/8/8/K7 w - - 0 1", Sq("a5"), false},
        {"another square set aside", "7k/8/8/r7/8/8/8/K7 w - - 0 1", Sq("e6"), true},
        {"rook set aside, bishop left", "7k/8/1b6/r7/8/8/8/K7 w - - 0 1", Sq("a5"), true},
        {"a figure on the file above counts even when set aside", "7k/8/3n4/8/8/8/8/K7 w - - 0 1", Sq("d6"), true},
    };
    for (const TIgnoredCase& c : ignoredCases) {
        auto p = Position(c.Fen);
        auto& safe = p->Root().PlyStack->SearchState.Data.SeaSnakeSafeFields;
        safe.Fields[0] = c.Ignored;
        safe.Count = 1;
        EXPECT_EQ(IsFilePathAboveFieldContestedByBlack(p->Root(), 3, 1, -1), c.Contested) << c.What;
    }
}

TEST(AttackersTest, SafeFromRecaptureAndControlCounts)
{
    // The white king takes only where Black does not guard the square with the king lifted; a pawn
    // that takes on a square guarded only by a pinned black figure is kept.
    auto p = Position("7k/8/8/3n4/2P5/1K6/8/8 w - - 0 1");
    u8 list[17];
    u8 n = ListWhiteFiguresAttackingFieldSafeFromRecapture(p->Root(), 3, 4, list);
    EXPECT_EQ(std::vector<int>(list, list + n), std::vector<int>({Sq("c4")}));
    auto pinned = Position("R2r3k/8/3n4/2P5/8/8/8/K7 w - - 0 1");  // the d8 rook may not leave the eighth rank
    n = ListWhiteFiguresAttackingFieldSafeFromRecapture(pinned->Root(), 3, 5, list);
    EXPECT_EQ(std::vector<int>(list, list + n), std::vector<int>({Sq("c5")}));
    auto kingGuard = Position("8/4k3/3b4/2P5/8/8/8/K7 w - - 0 1");  // the black king takes back
    EXPECT_EQ(ListWhiteFiguresAttackingFieldSafeFromRecapture(kingGuard->Root(), 3, 5, list), 0);
    auto covered = Position("8/4k3/3b4/2P5/8/8/8/K2R4 w - - 0 1");  // the rook keeps the king off d6
    EXPECT_EQ(ListWhiteFiguresAttackingFieldSafeFromRecapture(covered->Root(), 3, 5, list), 2);

    // The queen-control count never looks along the excluded direction or its opposite.
    auto q = Position("7k/3Q4/2p1p3/2p1p3/2p1p3/8/8/K7 w - - 0 1");
    const u16 up = (u16)(0 | (1 << 8)), none = (u16)(5 | (5 << 8));
    EXPECT_EQ(CountQueenControlledFieldsAroundNeighbour(q->Root(), Sq("d5"), none), 2);
    EXPECT_EQ(CountQueenControlledFieldsAroundNeighbour(q->Root(), Sq("d5"), up), 0);
    EXPECT_EQ(CountRookControlledFieldsAroundNeighbour(q->Root(), Sq("d5"), none), 2);
    EXPECT_EQ(CountRookControlledFieldsAroundNeighbour(q->Root(), Sq("d5"), up), 1);
}

} // namespace
