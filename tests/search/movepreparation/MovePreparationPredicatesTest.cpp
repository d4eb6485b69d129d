// The small position tests of White's move preparation: tables of hand positions with their edge cases.
#include <cstring>
#include <set>
#include <vector>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/probes/MovePreparationPredicates.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"
#include "tests/support/PositionSampler.h"
#include "tests/support/FenPositions.h"

namespace {

// "d4" a plain entry, "b1x" an x-ray entry.
std::set<std::string> EntryNames(const u8* list, int count)
{
    std::set<std::string> names;
    // An entry holds the square number in its low six bits and uses 128 as the x-ray mark. The
    // names go into a set, so the order of the list is not compared and a square listed twice
    // shows up once.
    for (int i = 0; i < count; ++i) names.insert(SquareName(list[i] & 63) + ((list[i] & 128) ? "x" : ""));
    return names;
}

// An x-ray entry does not depend on the figure in front of it being listed. With the rook on e4
// pinned to e1 by the rook on e8, c4 gets only "h4x": the pinned rook may not leave the file and
// is dropped, while the queen behind it on the same rank still counts.
TEST(WhiteAttackersWithXRay, TableOfPositions)
{
    struct TCase {
        const char* Fen;
        const char* Target;
        std::set<std::string> Expected;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/8/K7 w", "e4", {}, "no white figure"},
        {"k7/8/8/8/8/3P4/8/1B5K w", "e4", {"d3", "b1x"}, "a bishop behind the attacking pawn"},
        {"k7/8/8/8/8/4R3/8/4Q2K w", "e5", {"e3", "e1x"}, "a queen behind the rook on the file"},
        {"k7/8/8/8/8/4R3/4n3/4Q2K w", "e5", {"e3"}, "a black figure between them ends the ray"},
        {"7k/8/5b2/8/8/2B5/8/K7 w", "d4", {"c3"}, "pinned along the very diagonal that runs through the target"},
        {"7k/8/5b2/8/8/2B5/8/K7 w", "b4", {}, "pinned, leaving the pin diagonal"},
        {"4r2k/8/8/8/4R2Q/8/8/4K3 w", "c4", {"h4x"}, "a pinned rook is left out, the queen behind it is an x-ray entry"},
        {"7k/8/8/8/8/8/4K3/4R3 w", "e4", {}, "the white king ends the ray"},
        {"7k/8/8/8/8/1P6/7P/K7 w", "a4", {"b3"}, "a-file target: the pawn on h2 does not wrap round"},
        {"7k/8/8/8/P7/6P1/8/K7 w", "h4", {"g3"}, "h-file target: the pawn on a4 does not wrap round"},
        {"7k/8/8/8/8/8/2N5/K7 w", "d4", {"c2"}, "a knight"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        const u8 t = Sq(c.Target);
        // The function is given no buffer size, so the array must have room for the longest
        // answer. Only the first n entries are meaningful afterwards.
        u8 list[16];
        const u8 n = ListWhiteFiguresAttackingFieldExceptKingWithXRay(b, (i8)SquareFile(t), (u8)SquareRank(t), list);
        EXPECT_EQ(EntryNames(list, n), c.Expected) << c.Why;
    }
}

TEST(WhiteAttackersWithXRay, OnlyTheTwoTrackedKnights)
{
    TChessboard b = PlainBoard("7k/8/8/2N5/8/2N5/3N4/K7 w");
    // Three knights are not tracked by the board itself; the two tracked squares stand for what a board
    // that once had two knights would still hold.
    b.RebuildWhiteFigureFields();
    // Set by hand, the flag makes the function take the knights from the tracked squares, so just
    // two of the three that reach e4 are found. The test checks the number and leaves open which
    // one is missed. Clearing the flag below makes the same call find all three.
    b.FigureFieldsValid = 1;
    u8 list[16];
    const u8 n = ListWhiteFiguresAttackingFieldExceptKingWithXRay(b, 4, 3, list);  // e4: c3, c5 and d2 jump there
    EXPECT_EQ(n, 2);
    b.FigureFieldsValid = 0;
    EXPECT_EQ(ListWhiteFiguresAttackingFieldExceptKingWithXRay(b, 4, 3, list), 3) << "without tracked squares every knight is found";
}

// The plain entries are the white figures other than the king with a legal capture on a black figure's
// square (White to move, not in check, so that a legal capture is one no pin forbids).
TEST(WhiteAttackersWithXRay, PlainEntriesAgainstLegalCaptures)
{
    TPositionSampler sampler(5171, 16);
    int xrays = 0, compared = 0;
    for (int round = 0; round < 300; ++round) {
        auto position = Position(sampler.NextFen(true, false), 9);
        TChessboard& b = position->Root();
        const std::vector<TMove> legal = ListLegalMoves(b);
        for (int t = 0; t < 64; ++t) {
            // No legal move captures a king, so the black king's square would have no takers to
            // compare with and is skipped as a target.
            if (!IsBlackFigure(b.Fields[t]) || b.Fields[t] == BKING) continue;
            // A set of start squares, because a pawn capturing on the last rank appears once per
            // promotion figure in the legal moves but once in the list. Captures by the king are
            // left out since the function does not report the king.
            std::set<int> takers;
            for (const TMove& m : legal)
                if (m.To == t && b.Fields[m.From] != WKING) takers.insert(m.From);
            u8 list[16];
            const u8 n = ListWhiteFiguresAttackingFieldExceptKingWithXRay(b, (i8)SquareFile(t), (u8)SquareRank(t), list);
            std::set<int> plain;
            for (int i = 0; i < n; ++i) {
                // An x-ray supporter cannot capture while another figure stands in its way, so the
                // legal moves say nothing about it. The check is limited to the entry naming a
                // white figure other than the king.
                if (list[i] & 128) {
                    ++xrays;
                    EXPECT_TRUE(IsWhiteFigure(b.Fields[list[i] & 63]) && b.Fields[list[i] & 63] != WKING) << FieldsText(b);
                } else {
                    plain.insert(list[i]);
                }
            }
            EXPECT_EQ(plain, takers) << FieldsText(b) << " target " << SquareName(t);
            ++compared;
        }
    }
    // The comparisons sit inside loops and conditions, so a sample without suitable targets would
    // pass without testing anything. These two counts make such an empty run fail.
    EXPECT_GT(compared, 300);
    EXPECT_GT(xrays, 0) << "the sample holds x-ray supporters";
}

// Flight squares are the black king's legal moves (no castling in the sample).
TEST(BlackKingFlightSquares, AgainstLegalKingMoves)
{
    TPositionSampler sampler(5172, 14);
    for (int round = 0; round < 300; ++round) {
        auto position = Position(sampler.NextFen(false, true), 8);
        TChessboard& b = position->Root();
        int moves = 0;
        for (const TMove& m : ListLegalMoves(b)) moves += m.From == b.BlackKingSquare();
        // Trying every threshold from 0 to 8 pins the exact number of flights. With three king
        // moves the answer must be true for 0, 1 and 2 and false from 3 on; for 8 it must be false
        // in every position, as a king has at most eight neighbours.
        for (u8 n = 0; n <= 8; ++n) EXPECT_EQ(HasBlackKingMoreFlightSquaresThan(b, n), moves > n) << FieldsText(b) << " n " << (int)n;
    }
}

// The first two rows bracket the count. The king on e4 loses e3 to the rook on e1, and e5 as well
// once the king no longer shields it, which leaves six flights: more than 5, not more than 6. If
// the king stayed on the board as a blocker, e5 would look free and the second row would give
// true.
TEST(BlackKingFlightSquares, KingSquareEmptiedForTheTest)
{
    struct TCase {
        const char* Fen;
        u8 N;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"8/8/8/8/4k3/8/8/K3R3 b", 5, true, "six flights: d3..d5 and f3..f5"},
        {"8/8/8/8/4k3/8/8/K3R3 b", 6, false, "e5 behind the king on the rook's file counts as attacked"},
        {"6Rk/6pp/8/8/8/8/8/K7 b", 0, true, "an undefended white rook next to the king is a flight"},
        {"6Rk/5Kpp/8/8/8/8/8/8 b", 0, false, "every neighbour attacked or held by a black figure"},
    };
    for (const TCase& c : cases) {
        TChessboard b = PlainBoard(c.Fen);
        const TChessboard before = b;
        EXPECT_EQ(HasBlackKingMoreFlightSquaresThan(b, c.N), c.Expected) << c.Why;
        // The comparison covers the whole board object, so a counter or tracked square left
        // changed fails the test just as a missing king would.
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0) << "the board is restored: " << c.Why;
    }
}

// The position after White's king move `from`-`to` on a child of the set-up position.
struct TAfterKingMove {
    TFenBoard Root;
    // Points into the ply stack reached through Root, so it is to be used only while this object
    // lives. It stays null when the move maker refuses the move, and callers check that first.
    TChessboard* Child = nullptr;
    TAfterKingMove(const char* fen, const char* from, const char* to) : Root(fen)
    {
        TChessboard& child = *Root->PlyStack->ChildSlot(Root->PliesLeft);
        child = *Root;
        // Must follow the copy, which would overwrite it with the root's own parent. The link
        // gives access to the board before the king moved.
        child.Parent = &*Root;
        TMove m{Sq(from), Sq(to), 0, 0};
        if (child.MakeWhiteMove(&m)) Child = &child;
    }
};

// The first two rows end in the same placement, with the king on e7, the pawn on d7 and the rook
// on a8, yet expect different answers. The result therefore depends on where the king came from:
// e6 does not touch d8, while e8 does.
TEST(KingMoveSupportsPromotion, TableOfPositions)
{
    struct TCase {
        const char* Fen;
        const char* From;
        const char* To;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"r7/3P4/4K3/8/8/8/8/7k w - - 0 1", "e6", "e7", true, "d8 held by a single black rook, the king comes to support"},
        {"r3K3/3P4/8/8/8/8/8/7k w - - 0 1", "e8", "e7", false, "the king stood next to d8 already"},
        {"r7/8/4K3/8/8/8/8/7k w - - 0 1", "e6", "e7", false, "no pawn beside the king"},
        {"r1b5/3P4/4K3/8/8/8/8/7k w - - 0 1", "e6", "e7", false, "a black figure on c8: the pawn could capture, so it is no candidate"},
        {"r7/3P4/4K3/8/8/8/8/7k w - - 0 1", "e6", "f6", false, "the king stays below the seventh rank"},
    };
    for (const TCase& c : cases) {
        TAfterKingMove p(c.Fen, c.From, c.To);
        // Stops the test at a refused move, before the null child is dereferenced below.
        ASSERT_NE(p.Child, nullptr) << c.Why;
        EXPECT_EQ(DidWhiteKingMoveSupportPromotion(*p.Child), c.Expected) << c.Why;
    }
}

// The fields in question are those next to both A and B: d7, e7 and f7 for e8 and e6, only b2 for
// a1 and c3. One uncovered field is enough for false. Two squares without a common neighbour, such
// as a1 and h8, give true because nothing is left uncovered.
TEST(CommonNeighbourFields, CoveredByWhite)
{
    struct TCase {
        const char* Fen;
        const char* A;
        const char* B;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"4k3/R7/8/8/8/8/8/K7 w", "e8", "e6", true, "the rook covers d7, e7 and f7"},
        {"4k3/8/8/8/8/8/8/K7 w", "e8", "e6", false, "nothing covers d7"},
        {"4k3/8/8/8/8/8/8/K7 w", "a1", "h8", true, "no common neighbour at all"},
        {"4k3/8/8/8/8/8/K7/8 w", "a1", "c3", true, "the white king covers b2"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        const u8 a = Sq(c.A), d = Sq(c.B);
        EXPECT_EQ(AreCommonNeighbourFieldsCoveredByWhite(b, (u8)SquareFile(a), (u8)SquareRank(a), (u8)SquareFile(d), (u8)SquareRank(d)),
                  c.Expected)
            << c.Why;
    }
}

// The template argument is the smallest distance that counts as far. With the king on h5 the
// distance is taken in ranks: e7 is two away, so the answer is 1 for <2> and 0 for <3>, while e2
// is three away and gives 1 for both. With the king on e1 files are counted instead. A king in the
// corner belongs to two edges and gets the separate answer 255, so a caller must not read the
// result as a plain bool.
TEST(EdgeDistanceFromBlackKing, AlongTheKingsEdge)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        u8 Two, Three;
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K7 w", "a1", 255, 255, "king in the corner"},
        {"8/8/8/7k/8/8/8/K7 w", "c5", 0, 0, "h-file king, same rank"},
        {"8/8/8/7k/8/8/8/K7 w", "e7", 1, 0, "two ranks away"},
        {"8/8/8/7k/8/8/8/K7 w", "e2", 1, 1, "three ranks away"},
        {"8/8/8/8/8/8/8/K3k3 w", "f6", 0, 0, "king on the first rank: measured along the rank"},
        {"8/8/8/8/8/8/8/K3k3 w", "h6", 1, 1, "three files away"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        EXPECT_EQ(IsFarAlongEdgeFromBlackKing<2>(b, (i8)Sq(c.Field)), c.Two) << c.Why;
        EXPECT_EQ(IsFarAlongEdgeFromBlackKing<3>(b, (i8)Sq(c.Field)), c.Three) << c.Why;
    }
}

// The rectangle runs from FirstFile to LastFile and from rank 0 to LastRank, zero-based. Emptying
// c1 opens the rook's way from h1 to a1 and b1; naming a5, which is empty anyway, leaves the
// knight in the way. An empty range gives false here, whereas the common-neighbour test answers
// true when it has no field to check.
TEST(RegionTests, FieldEmptiedAndBoardKept)
{
    struct TCase {
        const char* Fen;
        i8 FirstFile, LastFile, LastRank;
        const char* Emptied;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/8/7K/8/2N4R w", 0, 1, 0, "c1", true, "the rook sees a1 and b1 once the knight is lifted"},
        {"7k/8/8/8/8/7K/8/2N4R w", 0, 1, 0, "a5", false, "the knight blocks the rook"},
        {"7k/8/8/8/8/7K/8/2N4R w", 1, 0, 0, "c1", false, "empty range of files"},
        {"7k/8/8/8/8/7K/8/2N4R w", 0, 1, -1, "c1", false, "empty range of ranks"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        const TChessboard before = b;
        EXPECT_EQ(IsRectangleAttackedByWhiteWithFieldEmptied(b, c.FirstFile, 0, c.LastFile, c.LastRank, Sq(c.Emptied)), c.Expected) << c.Why;
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0) << c.Why;
    }
    // The figure taken off for the area test comes back with its counters and tracked squares.
    for (const char* field : {"c1", "h1", "a5"}) {
        TChessboard b = PlainBoard("7k/8/8/8/8/7K/8/2N4R w");
        const TChessboard before = b;
        // The answer is ignored on purpose, as only the state of the board afterwards matters. The
        // three fields cover a knight, a rook and a field with nothing to take off.
        HasWhiteControlledFieldInAreaWithoutFigure(b, 0, 0, 3, 1, Sq(field));
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0) << field;
    }
}

// In the second row the king on f7 covers g7 and g8 and the pawn on g6 covers h7, so Black, with
// nothing but the king on h8, has no legal move. The last two rows add one black rook to that
// position.
TEST(SafePromotionStep, TableOfPositions)
{
    struct TCase {
        const char* Fen;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"7k/P7/8/8/8/8/8/K7 w", false, "Black still has a legal move"},
        {"7k/P4K2/6P1/8/8/8/8/8 w", true, "the black king is boxed in and a8 is free"},
        {"r6k/P4K2/6P1/8/8/8/8/8 w", false, "a8 is occupied"},
        {"1r5k/P4K2/6P1/8/8/8/8/8 w", false, "the rook attacks a8"},
    };
    for (const TCase& c : cases) EXPECT_EQ(HasSafeWhitePromotionStep(PlainBoard(c.Fen)), c.Expected) << c.Why;
}

// A hand-made line of play: each step moves one figure (a promotion letter turns it into a black queen)
// and links the new board to the one before, as the search's children are linked.
struct TLine {
    // The Parent links point into this vector's storage. Copying a TLine, or appending so that the
    // vector reallocates, would leave them pointing at the old boards.
    std::vector<TChessboard> Boards;
    TLine(const char* fen, u16 rootPlies, const std::vector<const char*>& moves)
    {
        Boards.reserve(moves.size() + 1);
        Boards.push_back(PlainBoard(fen));
        // Equal values mark the first board as the root. The later boards lower PliesLeft only, so
        // they count as positions below it.
        Boards[0].PliesLeft = Boards[0].RootPliesLeft = rootPlies;
        for (const char* m : moves) {
            // Only Fields, LastMove and PliesLeft are changed afterwards, and no legality is
            // checked. Anything else the board holds stays as it was set up, so these lines suit
            // functions that read the figures and the history.
            TChessboard next = Boards.back();
            const u8 from = Sq(m), to = Sq(m + 2);
            // For a four-letter move m[4] is the terminating null character, so the read stays
            // inside the string and the figure keeps its kind.
            next.Fields[to] = m[4] == 'q' ? (u8)BQUEEN : next.Fields[from];
            next.Fields[from] = EMPTY;
            next.LastMove = TMove{from, to, 0, 0};
            next.PliesLeft = (u16)(next.PliesLeft - 1);
            Boards.push_back(next);
        }
        // Linked only once every board is in its final place; inside the loop, Parent would still
        // be the value copied from the board before.
        for (size_t i = 1; i < Boards.size(); ++i) Boards[i].Parent = &Boards[i - 1];
    }
    TChessboard& Last() { return Boards.back(); }
};

// The promotion is Black's first move and each queen move adds another, so QueenMoves 6 makes
// seven black moves in total and 7 makes eight. The two rows fix the bound: the search back
// through the history covers seven black moves and no more.
TEST(FigureFromRecentBlackPawn, TracedThroughBlacksMoves)
{
    struct TCase {
        int QueenMoves;
        bool Expected;
        const char* Why;
    } cases[] = {
        {0, true, "the pawn promoted on Black's last move"},
        {1, true, "promoted on the black move before last, then moved once more"},
        {6, true, "promoted seven black moves back"},
        {7, false, "promoted eight black moves back: beyond the bound"},
    };
    for (const TCase& c : cases) {
        // White shuffles its king; Black promotes on b1 and then moves the queen between b1 and c1.
        std::vector<const char*> moves{"h3h4", "b2b1q"};
        // Each round appends a white and then a black move, so White is to move at the end. The
        // king is on h4 after the opening move, hence round 0 takes it back to h3. The longest
        // line has 2 + 2 * 7 = 16 moves, which leaves 15 of the 31 plies.
        for (int i = 0; i < c.QueenMoves; ++i) {
            moves.push_back(i % 2 ? "h3h4" : "h4h3");
            moves.push_back(i % 2 ? "c1b1" : "b1c1");
        }
        TLine line("7k/8/8/8/8/7K/1p6/8 w", 31, moves);
        ASSERT_TRUE(line.Last().IsWhiteToMove());
        // The queen goes to c1 first and back to b1 next, so an odd number of moves leaves it on
        // c1.
        const u8 queen = c.QueenMoves % 2 ? Sq("c1") : Sq("b1");
        ASSERT_EQ(line.Last().Fields[queen], BQUEEN);
        EXPECT_EQ(IsFigureFromRecentBlackPawn(line.Last(), (i8)queen), c.Expected) << c.Why;
    }
}

TEST(FigureFromRecentBlackPawn, PawnMoveAndRoot)
{
    TLine pawnStep("7k/2p5/8/8/8/7K/8/8 w", 9, {"h3h4", "c7c6"});
    EXPECT_TRUE(IsFigureFromRecentBlackPawn(pawnStep.Last(), (i8)Sq("c6"))) << "a pawn that moved there came from a pawn's square";
    EXPECT_FALSE(IsFigureFromRecentBlackPawn(pawnStep.Last(), (i8)Sq("h8"))) << "the king never was a pawn";
    // At the root with the problem's flag clear the history is not read.
    TChessboard& last = pawnStep.Last();
    // Makes the last board look like the root. Its Parent link is still in place, so the false
    // answer below shows that the history was not consulted, not that it was lacking.
    last.RootPliesLeft = last.PliesLeft;
    // A board without a problem is answered as if the flag were clear.
    last.Problem = nullptr;
    EXPECT_FALSE(IsFigureFromRecentBlackPawn(last, (i8)Sq("c6")));
    TProblemContext problem;
    problem.ContinuationAnalysisActive = 1;
    last.Problem = &problem;
    EXPECT_TRUE(IsFigureFromRecentBlackPawn(last, (i8)Sq("c6"))) << "the flag opens the history at the root";
}

// True needs everything at once: a listed figure that is also a candidate, has no black defender
// and stands next to the field. The first row meets all of this, and each later row breaks one
// condition, for example the pawn on e6 that guards d5.
TEST(UndefendedListedFigure, UnblockListAndCandidates)
{
    struct TCase {
        const char* Fen;
        const char* Listed;      // nullptr: empty list
        const char* Candidate;   // nullptr: no candidates
        const char* Field;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"7k/8/8/3n4/8/8/8/K7 w", "d5", "d5", "e4", true, "a listed undefended knight next to the field"},
        {"7k/8/4p3/3n4/8/8/8/K7 w", "d5", "d5", "e4", false, "the pawn defends the knight"},
        {"7k/8/8/3n4/8/8/8/K7 w", "d5", nullptr, "e4", false, "no candidates"},
        {"7k/8/8/3n4/8/8/8/K7 w", nullptr, "d5", "e4", false, "empty unblock list"},
        {"7k/8/8/3n4/8/8/8/K7 w", "d5", "d5", "f3", false, "the field is two steps away"},
        {"7k/8/8/3n4/8/8/8/K7 w", "d5", "c5", "e4", false, "the figure is not among the candidates"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(std::string(c.Fen) + " - - 0 1");
        TSearchStateData& s = b->PlyStack->SearchState.Data;
        // 0xFF is no square number, so unused slots match no figure. Zero would not do, as it is
        // the number of a real square.
        std::memset(b->DontLetFigureUnblock, 0xFF, sizeof b->DontLetFigureUnblock);
        s.UnblockCount = 0;
        s.UnblockCandidateCount = 0;
        if (c.Listed) {
            // The listed square is entered twice, in the board's own array and in the search state
            // shared through the ply stack, and the count is kept in the latter. Rows with a null
            // Listed leave the array filled with 0xFF and the count at zero.
            b->DontLetFigureUnblock[0] = Sq(c.Listed);
            s.UnblockCurrentFields[0] = Sq(c.Listed);
            s.UnblockCount = 1;
        }
        if (c.Candidate) {
            s.UnblockCandidateFields[0] = Sq(c.Candidate);
            s.UnblockCandidateCount = 1;
        }
        EXPECT_EQ(HasUndefendedListedFigureNearField(*b, (i8)Sq(c.Field)), c.Expected) << c.Why;
    }
}

}  // namespace
