// Black mobility counts and the pass probes, against legal moves and mates found by play.
#include <cstring>

#include "search/shortsearches/BlackMobility.h"
#include "search/shortsearches/PassProbes.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

bool IsQuietPawnMove(const TChessboard& b, const TMove& m)
{
    return FigureType(b.Fields[m.From]) == FT_PAWN && b.Fields[m.To] == EMPTY && SquareFile(m.From) == SquareFile(m.To);
}

struct TMobility {
    std::set<int> Mobile, WithoutPushes;
    bool Figure = false;
};

TMobility MobilityByPlay(TChessboard& b)
{
    TMobility m;
    for (const TMove& move : ListLegalMoves(b)) {
        m.Mobile.insert(move.From);
        if (!IsQuietPawnMove(b, move)) m.WithoutPushes.insert(move.From);
        const int type = FigureType(b.Fields[move.From]);
        m.Figure |= type != FT_KING && type != FT_PAWN;
    }
    return m;
}

bool MateInOneByPlay(TChessboard& b)
{
    bool mate = false;
    ForEachLegalMove(b, [&](const TMove&, TChessboard& child) {
        if (!mate && child.BlackKingChecker >= 0 && ListLegalMoves(child).empty()) mate = true;
    });
    return mate;
}

bool MateInTwoByPlay(TChessboard& b)
{
    if (MateInOneByPlay(b)) return true;
    if (b.PliesLeft < 3) return false;
    for (const TMove& m : ListLegalMoves(b)) {
        TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
        if (!MakeMoveAsChess(b, *child, m)) continue;
        const std::vector<TMove> replies = ListLegalMoves(*child);
        if (replies.empty()) continue;  // stalemate (a mate was found above)
        bool all = true;
        for (const TMove& r : replies) {
            TChessboard* grandchild = child->PlyStack->ChildSlot(child->PliesLeft);
            if (!MakeMoveAsChess(*child, *grandchild, r)) continue;
            if (!MateInOneByPlay(*grandchild)) { all = false; break; }
        }
        if (all) return true;
    }
    return false;
}

TEST(MobilityAndPassesTest, MobilityCountsMatchLegalMoves)
{
    TPositionSampler sampler(707);
    for (int n = 0; n < 600; ++n) {
        auto position = Position(sampler.NextFen(false, true));
        TChessboard& b = position->Root();
        const TMobility play = MobilityByPlay(b);
        TFieldList<23> list;
        list.AddUnique(Sq("h8"));  // a square already in the list stays once
        const u8 count = CountMobileBlackFigures(b, &list);
        ASSERT_EQ(count, play.Mobile.size()) << FieldsText(b);
        for (int sq : play.Mobile) EXPECT_TRUE(list.Contains((u8)sq));
        EXPECT_EQ(list.Count, play.Mobile.size() + (play.Mobile.count(Sq("h8")) ? 0 : 1));
        ASSERT_EQ(CountMobileBlackFiguresNoPawnPushes(b, false), play.WithoutPushes.size()) << FieldsText(b);
        ASSERT_EQ(HasBlackFigureLegalMove(b), play.Figure ? 1 : 0) << FieldsText(b);
    }
}

TEST(MobilityAndPassesTest, WhiteToMoveCountsAfterAPass)
{
    TPositionSampler sampler(708);
    for (int n = 0; n < 300; ++n) {
        auto position = Position(sampler.NextFen(true, false));
        TChessboard& b = position->Root();
        TChessboard& pass = MakeWhitePassChild(b);
        const TMobility play = MobilityByPlay(pass);
        ASSERT_EQ(CountMobileBlackFigures(b), play.Mobile.size()) << FieldsText(b);
    }
    // White passed while in check: the checking figure counts as mobile without a move test.
    auto checked = Position("7k/8/8/8/8/8/8/r3K2b w - - 0 1");
    TChessboard& b = checked->Root();
    b.WhiteKingChecker = Sq("a1");
    const u8 count = CountMobileBlackFigures(b);
    EXPECT_GE(count, 2);  // the king and the checking rook at least
    TChessboard probe = checked->Root();
    EXPECT_TRUE(HasBlackSafeMove(probe));  // the checking figure is a safe move after the pass

    // The pass of every count is made in the child slot like any pass: the per-ply value of the child's
    // ply is cleared, and the board asked about stays as it was.
    struct TPassCase {
        const char* What;
        u8 (*Count)(const TChessboard&);
    };
    const TPassCase passCases[] = {
        {"mobile figures", [](const TChessboard& x) { return CountMobileBlackFigures(x); }},
        {"mobile figures without pushes", [](const TChessboard& x) { return CountMobileBlackFiguresNoPawnPushes(x, false); }},
        {"a figure with a legal move", [](const TChessboard& x) { return HasBlackFigureLegalMove(x); }},
    };
    for (const TPassCase& c : passCases) {
        auto quiet = Position("7k/6p1/8/3n4/8/8/8/K7 w - - 0 1");
        TChessboard& q = quiet->Root();
        u16& word = q.PlyStack->SearchState.Data.PerPlyWord[q.PliesLeft - 1];
        word = 77;
        const TChessboard before = q;
        c.Count(q);
        EXPECT_EQ(word, 0) << c.What;
        EXPECT_EQ(std::memcmp(&before, &q, sizeof q), 0) << c.What;
    }
}

TEST(MobilityAndPassesTest, MateThreatsMatchMatesByPlay)
{
    TPositionSampler sampler(709, 9);
    int threats = 0;
    for (int n = 0; n < 1500; ++n) {
        auto position = Position(sampler.NextFen(false, false), 8);
        TChessboard& b = position->Root();
        TChessboard& pass = *b.PlyStack->ChildSlot(b.PliesLeft);
        pass = b;
        pass.Parent = &b;
        ASSERT_TRUE(pass.MakeBlackPassMoveInPlace());
        const bool one = MateInOneByPlay(pass);
        ASSERT_EQ(IsMateThreatAfterBlackPass(b), one) << FieldsText(b);
        ASSERT_EQ(TestMateThreatAfterBlackPass(b), one) << FieldsText(b);
        if (n % 6 == 0) {
            // Plain play needs room below the mating move: the slow answer runs on a copy with more plies.
            // (A local copy: its descendants must not land on the slot it stands in.)
            TChessboard slow = b;
            slow.Parent = &b;
            ASSERT_TRUE(slow.MakeBlackPassMoveInPlace());
            slow.PliesLeft = 9;
            const bool two = MateInTwoByPlay(slow);
            ASSERT_EQ(IsMateInTwoThreatAfterBlackPass(b), two) << FieldsText(b);
        }
        threats += one;
    }
    EXPECT_GT(threats, 5);
}

TEST(MobilityAndPassesTest, PassesAndSafeMoves)
{
    // Black in check: no threat question is asked.
    auto check = Position("4k3/8/8/8/8/8/8/4RK2 b - - 0 1");
    EXPECT_FALSE(IsMateThreatAfterBlackPass(check->Root()));
    EXPECT_FALSE(IsMateInTwoThreatAfterBlackPass(check->Root()));
    // A white pass is refused while the white king stands in check in the parent.
    auto white = Position("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    TChessboard& parent = white->Root();
    TChessboard& child = *parent.PlyStack->ChildSlot(parent.PliesLeft);
    child = parent;
    child.Parent = &parent;
    parent.WhiteKingChecker = Sq("a1");
    const u16 plies = child.PliesLeft;
    EXPECT_FALSE(MakeWhitePassMove(child));
    EXPECT_EQ(child.PliesLeft, plies);
    parent.WhiteKingChecker = -1;
    ASSERT_TRUE(MakeWhitePassMove(child));
    EXPECT_EQ(child.LastMove.From, child.LastMove.To);
    EXPECT_EQ(child.LastMove.From, Sq("e1"));
    EXPECT_EQ(child.PliesLeft, plies - 1);
    // A lone black king with a free square has a safe move; one that is stalemated has none.
    auto free = Position("7k/8/8/8/8/8/8/K7 b - - 0 1");
    EXPECT_TRUE(HasBlackSafeMove(free->Root()));
    auto boxed = Position("7k/5Q2/8/8/8/8/8/K7 b - - 0 1");
    EXPECT_FALSE(HasBlackSafeMove(boxed->Root()));
    // A blocked pawn has no safe move; a free push is one unless pushes are skipped.
    auto blocked = Position("7k/8/8/8/8/3p4/3P4/K7 b - - 0 1");
    EXPECT_FALSE(HasBlackFigureOnFieldSafeMove(blocked->Root(), Sq("d3"), false));
    auto pushing = Position("7k/8/8/3p4/8/8/8/K7 b - - 0 1");
    EXPECT_TRUE(HasBlackFigureOnFieldSafeMove(pushing->Root(), Sq("d5"), false));
    EXPECT_FALSE(HasBlackFigureOnFieldSafeMove(pushing->Root(), Sq("d5"), true));
    // A knight whose every jump lands where a white pawn takes it.
    auto hanging = Position("n6k/8/3P4/P7/8/8/8/K7 b - - 0 1");
    EXPECT_FALSE(HasBlackFigureOnFieldSafeMove(hanging->Root(), Sq("a8"), false));
}

TEST(MobilityAndPassesTest, UnblockListRatingAndBlockedFigureSteps)
{
    // A listed bishop on c8 shut in by pawns b7 and d7: the d7 pawn's move frees it clearly when e6
    // is empty, a little when e6 holds a black figure.
    auto open = Position("2b4k/1p1p4/8/8/8/8/8/K7 b - - 0 1");
    TDontLetFigureUnblockList list;
    list.Count = 1;
    list.Squares[0] = list.RootSquares[0] = Sq("c8");
    EXPECT_EQ(TestBlackFiguresMobilityOnList(open->Root(), list, Sq("d7"), Sq("d6")), 2);
    auto half = Position("2b4k/1p1p4/4n3/8/8/8/8/K7 b - - 0 1");
    EXPECT_EQ(TestBlackFiguresMobilityOnList(half->Root(), list, Sq("d7"), Sq("d6")), 1);
    EXPECT_EQ(TestBlackFiguresMobilityOnList(open->Root(), TDontLetFigureUnblockList{}, Sq("d7"), Sq("d6")), 0);
    // A listed knight: any move from one of its jump squares.
    auto knight = Position("n6k/2p5/1p6/8/8/8/8/K7 b - - 0 1");
    list.Squares[0] = list.RootSquares[0] = Sq("a8");
    EXPECT_EQ(TestBlackFiguresMobilityOnList(knight->Root(), list, Sq("c7"), Sq("c6")), 2);
    // A knight of either colour on the listed square is rated by its jump alone: 2 from a jump square,
    // nothing from another square.
    {
        const struct { const char* Fen; const char* From; int Expected; } kKnights[] = {
            {"n6k/2p5/1p6/8/8/8/8/K7 b - - 0 1", "c7", 2},
            {"N6k/2p5/1p6/8/8/8/8/K7 b - - 0 1", "c7", 2},
            {"N6k/2p5/1p6/8/8/8/8/K7 b - - 0 1", "b6", 2},
            {"N6k/1pp5/1p6/8/8/8/8/K7 b - - 0 1", "b7", 0},
        };
        for (const auto& c : kKnights) {
            auto p = Position(c.Fen);
            EXPECT_EQ(TestBlackFiguresMobilityOnList(p->Root(), list, Sq(c.From), Sq("a1")), c.Expected) << c.Fen << " " << c.From;
        }
    }

    // Relaxed list, figure still on its listed square: a figure leaving the square two steps away on
    // the bishop's diagonal frees it when the square between is empty.
    auto relaxed = Position("2b4k/1p6/4n3/8/8/8/8/K7 b - - 0 1");
    TChessboard& rb = relaxed->Root();
    TDontLetFigureUnblockList loose;
    loose.Count = 1;
    loose.Squares[0] = loose.RootSquares[0] = rb.DontLetFigureUnblock[0] = Sq("c8");
    loose.Relaxed = 1;
    EXPECT_EQ(TestBlackFiguresMobilityOnList(rb, loose, Sq("e6"), Sq("g5")), 2);
    loose.Relaxed = 0;
    EXPECT_EQ(TestBlackFiguresMobilityOnList(rb, loose, Sq("e6"), Sq("g5")), 0);
    // Relaxed list, the bishop moved on to d7: a neighbour on its diagonal that steps farther away frees it.
    auto moved = Position("7k/3b4/4n3/8/8/8/8/K7 b - - 0 1");
    TChessboard& mb = moved->Root();
    loose.Relaxed = 1;
    mb.DontLetFigureUnblock[0] = Sq("d7");
    EXPECT_EQ(TestBlackFiguresMobilityOnList(mb, loose, Sq("e6"), Sq("f4")), 2);
    EXPECT_EQ(TestBlackFiguresMobilityOnList(mb, loose, Sq("e6"), Sq("d8")), 0);

    // The farthest listed black knight is dropped, in step across the rows; a list without one stays.
    auto knights = Position("n6k/8/8/8/8/8/6n1/K7 b - - 0 1");
    TChessboard& kb = knights->Root();
    TDontLetFigureUnblockList two;
    two.Count = 2;
    two.Squares[0] = two.RootSquares[0] = kb.DontLetFigureUnblock[0] = Sq("g2");
    two.Squares[1] = two.RootSquares[1] = kb.DontLetFigureUnblock[1] = Sq("a8");
    RemoveFarthestBlackKnightFromList(kb, two);
    ASSERT_EQ(two.Count, 1);
    EXPECT_EQ(two.Squares[0], Sq("g2"));
    EXPECT_EQ(kb.DontLetFigureUnblock[0], Sq("g2"));
    // The same list as the ply stack keeps it: the entry goes from its root squares and from the board's
    // current squares at the same index.
    {
        TSearchStateData& d = kb.PlyStack->SearchState.Data;
        const u8 listed[3] = {Sq("g2"), Sq("a8"), Sq("h8")};
        for (int i = 0; i < 3; ++i) d.UnblockCurrentFields[i] = d.UnblockRootFields[i] = kb.DontLetFigureUnblock[i] = listed[i];
        u8 count = 3;
        RemoveFarthestBlackKnightFromList(kb, d.UnblockCurrentFields, &count);
        ASSERT_EQ(count, 2);
        const u8 kept[2] = {Sq("g2"), Sq("h8")};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(d.UnblockCurrentFields[i], kept[i]) << i;
            EXPECT_EQ(d.UnblockRootFields[i], kept[i]) << i;
            EXPECT_EQ(kb.DontLetFigureUnblock[i], kept[i]) << i;
        }
        // Another list of squares leaves the board's row alone.
        u8 other[2] = {Sq("a8"), Sq("g2")};
        u8 otherCount = 2;
        RemoveFarthestBlackKnightFromList(kb, other, &otherCount);
        EXPECT_EQ(otherCount, 1);
        EXPECT_EQ(other[0], Sq("g2"));
        EXPECT_EQ(kb.DontLetFigureUnblock[0], Sq("g2"));
        EXPECT_EQ(kb.DontLetFigureUnblock[1], Sq("h8"));
    }
    u8 plain[2] = {Sq("h8"), Sq("a1")};
    u8 plainCount = 2;
    RemoveFarthestBlackKnightFromList(kb, plain, &plainCount);
    EXPECT_EQ(plainCount, 2);

    // A knight a jump away from its own king is never without a way out with the flag 0.
    auto jump = Position("7k/5n2/8/8/8/8/8/K7 b - - 0 1");
    EXPECT_FALSE(IsBlackKnightWithoutSafeJump(jump->Root(), 5, 6, 0));
    auto cornered = Position("n6k/8/3P4/P7/8/8/8/K7 b - - 0 1");
    EXPECT_TRUE(IsBlackKnightWithoutSafeJump(cornered->Root(), 0, 7, 1));
    // Free neighbours count the squares without a figure of the figure's own colour.
    auto around = Position("7k/8/8/2pRp3/3p4/8/8/K7 w - - 0 1");
    EXPECT_EQ(CountFreeOrthogonalNeighbours(around->Root(), Sq("d5")), 4);
    EXPECT_EQ(CountFreeDiagonalNeighbours(around->Root(), Sq("d5")), 4);
    u8 marked[64] = {};
    marked[Sq("c6")] = 1;
    auto touch = Position("7k/8/2q5/3n4/8/8/8/K7 b - - 0 1");
    EXPECT_TRUE(IsFieldTouchedByMarkedFigureOfNoLowerValue(touch->Root(), Sq("d5"), marked));
}

} // namespace
