// Stalemate tests against exhaustive play on seeded positions; locked positions and pawn chains by
// tables of cases.
#include "core/PlyStack.h"
#include "search/boardtests/StalemateTests.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Reads four characters such as "e2e4": the first two give the start field, the next two the
// destination. The remaining members stay 0, so a promotion cannot be written this way.
TMove MoveOf(const char* text) { return {Sq(text), Sq(text + 2), 0, 0}; }

// The yardstick for the predicates under test: no checker of the black king and an empty legal
// move list. The board must have Black to move, because the list is made for the side to move. The
// check term keeps mate apart from stalemate.
bool StalematedByPlay(TChessboard& b) { return b.BlackKingChecker < 0 && ListLegalMoves(b).empty(); }

// Sampled positions and every position one White move after them: the children are where stalemates are.
TEST(StalemateTests, StalemateAgreesWithTheMoveGenerator)
{
    int stalemates = 0, positions = 0;
    for (int men : {1, 3, 6}) {
        // The seed differs with the number of men (5125, 5127, 5130), so the three samples are
        // distinct and a failure can be repeated.
        TPositionSampler sampler(5124 + men, men);
        for (int round = 0; round < 3000; ++round) {
            auto position = Position(sampler.NextFen(true, false), 9);
            TChessboard& b = position->Root();
            ForEachLegalMove(b, [&](const TMove&, TChessboard& child) {
                const bool expected = StalematedByPlay(child);
                // The bool adds 0 or 1. The total is needed after the loops to show that the
                // sample was not one-sided.
                stalemates += expected;
                ++positions;
                EXPECT_EQ(IsBlackStalemated(child), expected) << FieldsText(child);
            });
            // Stops after the first root with a mismatch, once all its children have been
            // compared, so one error does not flood the output.
            if (HasFailure()) return;
        }
    }
    // Without this bound a predicate that answers false everywhere could pass on a sample with no
    // stalemate in it.
    EXPECT_GT(stalemates, 20) << "the sample holds stalemates among " << positions << " positions";
}

TEST(StalemateTests, StalemateCases)
{
    struct TCase {
        const char* Fen;
        bool Stalemate;
        const char* Why;
    } cases[] = {
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", true, "the king alone, every field covered"},
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", false, "in check with no move is mate, not stalemate"},
        {"k7/2Q5/1K6/8/8/8/7p/8 b - - 0 1", false, "a pawn can promote"},
        {"k7/2Q5/1K6/8/8/8/p7/R7 b - - 0 1", true, "a blocked pawn"},
        {"k1K5/1r6/1P6/8/4B3/8/8/8 b - - 0 1", true, "the rook is pinned by the bishop"},
        {"k1K5/1r6/1P6/8/8/8/8/8 b - - 0 1", false, "the same rook unpinned"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 8);
        // The predicate is compared with play and then with the value written in the table, so a
        // wrong table entry can be told from a wrong predicate: if only the second check fails,
        // play and predicate agree against the table.
        EXPECT_EQ(IsBlackStalemated(*b), StalematedByPlay(*b)) << "play disagrees: " << c.Why;
        EXPECT_EQ(IsBlackStalemated(*b), c.Stalemate) << c.Why;
    }
}

TEST(StalemateTests, EnPassantIsAMove)
{
    // The black pawn on d4 has no move but to take en passant after e2-e4; after e3-e4 Black is stalemated.
    for (const char* line : {"e2e4", "e3e4"}) {
        // The start rank in the move text picks the root. In both, d3 blocks the pawn on d4, while
        // the king on c8 and the knight on c6 cover a7, b7 and b8. Only the double step from e2
        // allows d4xe3 en passant, so the expected answer is true just for the line starting on
        // rank 3.
        TFenBoard root(line[1] == '2' ? "k1K5/8/2N5/8/3p4/3P4/4P3/8 w - - 0 1" : "k1K5/8/2N5/8/3p4/3PP3/8/8 w - - 0 1", 9);
        TChessboard child{};
        ASSERT_TRUE(MakeMoveAsChess(*root, child, MoveOf(line)));
        EXPECT_EQ(IsBlackStalemated(child), line[1] == '3') << line;
        EXPECT_EQ(IsBlackStalemated(child), StalematedByPlay(child)) << line;
    }
}

// Every legal White move onto a field stalemates Black, by play, for every field of sampled positions.
TEST(StalemateTests, AllMovesOntoFieldStalemateAgreesWithPlay)
{
    int fieldsWithMoves = 0, stalematingFields = 0;
    TPositionSampler sampler(51240, 3);
    for (int round = 0; round < 1500; ++round) {
        auto position = Position(sampler.NextFen(true, false), 9);
        TChessboard& b = position->Root();
        const std::vector<TMove> moves = ListLegalMoves(b);
        for (int f = 0; f < 64; ++f) {
            const u8 code = b.Fields[f];
            // Fields holding a white figure or the black king cannot be the destination of a legal
            // White move.
            if (IsWhiteFigure(code) || code == BKING) continue;
            // The answer starts as true, so a field that no move reaches counts as stalemating.
            // The separate flag records whether a move was seen at all.
            bool expected = true, any = false;
            bool refused = false;
            for (const TMove& m : moves) {
                if (m.To != f) continue;
                // A capture that the engine refuses for its material rules is no move for the test.
                TChessboard engine = b;
                engine.Parent = &b;
                TMove made = m;
                // Tried on a copy, so the node's board stays as it was. One refusal is enough to
                // drop the whole field below, since the engine and the legal move list would then
                // be judging different sets of moves.
                refused |= !engine.MakeWhiteMove(&made);
                TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
                ASSERT_TRUE(MakeMoveAsChess(b, *child, m));
                any = true;
                // A single move that does not stalemate settles the field as false, whatever the
                // other moves do.
                expected = expected && StalematedByPlay(*child);
            }
            if (refused) continue;
            fieldsWithMoves += any;
            // Fields without a move are left out here, although their expected value is true;
            // otherwise they alone would satisfy the final check.
            stalematingFields += any && expected;
            ASSERT_EQ(DoAllWhiteMovesToFieldStalemate(b, (u8)f), expected) << FieldsText(b) << " field " << SquareName(f);
        }
    }
    EXPECT_GT(fieldsWithMoves, 0);
    EXPECT_GT(stalematingFields, 0) << "some field stalemates in the sample";
}

TEST(StalemateTests, AllMovesOntoFieldCases)
{
    TFenBoard queen("k7/8/3K4/8/8/8/8/1Q6 w - - 0 1", 9);
    EXPECT_TRUE(DoAllWhiteMovesToFieldStalemate(*queen, Sq("b6"))) << "Qb6 stalemates";
    EXPECT_TRUE(DoAllWhiteMovesToFieldStalemate(*queen, Sq("h5"))) << "no White move goes to h5";
    // With the king on c6, both Qb6 and Kb6 are possible. Qb6 still stalemates, but one move that
    // does not is enough for false.
    TFenBoard king("k7/8/2K5/8/8/8/8/1Q6 w - - 0 1", 9);
    EXPECT_FALSE(DoAllWhiteMovesToFieldStalemate(*king, Sq("b6"))) << "after Kb6 the king blocks the queen's file: b8 is free";
    TFenBoard withKnight("k7/8/3K4/3N4/8/8/8/1Q6 w - - 0 1", 9);
    EXPECT_FALSE(DoAllWhiteMovesToFieldStalemate(*withKnight, Sq("b6"))) << "Nb6+ is no stalemate";
}

// Most rows change one thing in the first position. There the black king on a8 can go only to b8:
// b6 covers a7 and b7 is its own pawn. From b8 the white king on d7 covers c7 and c8, so it can
// only return.
TEST(StalemateTests, LockedPositionWithShuttlingBlackKing)
{
    struct TCase {
        const char* Fen;
        bool Locked;
        const char* Why;
    } cases[] = {
        {"k7/1p1K4/1P6/8/8/8/8/8 w - - 0 1", true, "a8 and b8 only, b6 blocked by b7"},
        {"k7/1p1K4/8/8/8/8/8/8 w - - 0 1", false, "two flight fields (a7 and b8)"},
        {"kn6/1p1p4/pPp5/8/8/8/8/7K w - - 0 1", false, "no flight field at all"},
        {"k7/1p1K4/1P6/8/8/8/8/7R w - - 0 1", false, "a rook on the board"},
        {"k7/3K4/1P6/8/8/8/8/8 w - - 0 1", false, "Black has no pawn"},
        {"k7/1p1K4/1P6/8/8/8/5P2/8 w - - 0 1", false, "a white pawn that can still move"},
        {"k7/1p1K4/1P6/8/8/8/8/3n4 w - - 0 1", false, "a black knight with free jumps"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        EXPECT_EQ(IsLockedPositionWithShuttlingBlackKing(b), c.Locked) << c.Why;
    }
}

// The arguments 0 and 7 are the file and rank index of a8. A knight there jumps to b6 and c7; b6
// holds a black pawn throughout, and the cases vary what stands on c7.
TEST(StalemateTests, ImmobileBlackKnights)
{
    EXPECT_TRUE(IsBlackKnightImmobile(PlainBoard("n7/2p5/1p6/8/8/8/8/K6k w - - 0 1"), 0, 7)) << "a corner knight has two jump fields";
    EXPECT_FALSE(IsBlackKnightImmobile(PlainBoard("n7/8/1p6/8/8/8/8/K6k w - - 0 1"), 0, 7)) << "c7 is empty";
    EXPECT_FALSE(IsBlackKnightImmobile(PlainBoard("n7/2k5/1p6/8/8/8/8/K7 w - - 0 1"), 0, 7)) << "the black king on c7 does not wall it in";
    EXPECT_FALSE(IsBlackKnightImmobile(PlainBoard("n7/2P5/1p6/8/8/8/8/K6k w - - 0 1"), 0, 7)) << "a white figure can be taken";
}

TEST(StalemateTests, BlackPawnsOfTheUnblockListAreCountedOnTheRootBoard)
{
    TFenBoard b("4k3/3p4/2n5/8/8/8/8/4K3 w - - 0 1", 9);
    // A reference into the state shared through the ply stack, so the entries written below are
    // what the counting function reads from the board.
    TSearchStateData& data = b->PlyStack->SearchState.Data;
    data.UnblockCount = 0;
    EXPECT_EQ(CountBlackPawnsInUnblockList(*b), 0) << "an empty list";
    data.UnblockCount = 3;
    data.UnblockRootFields[0] = Sq("d7");
    data.UnblockRootFields[1] = Sq("c6");
    // 255 lies outside the 64 fields and must be skipped, not used as an index. Of the three
    // entries, d7 holds a pawn, c6 a knight and this one nothing, which gives 1.
    data.UnblockRootFields[2] = 255;
    // The list holds fields of the root position. Equal ply counts confirm that this board is
    // itself the root, so the fields can be looked up on it directly.
    ASSERT_EQ(b->PliesLeft, b->RootPliesLeft);
    EXPECT_EQ(CountBlackPawnsInUnblockList(*b), 1) << "the pawn on d7, at the search root the board itself";
}

// The chain around the king: white pawn below it with the white king behind, white pawns beside it,
// black pawns diagonally above it.
TEST(StalemateTests, BlackKingLockedInPawnChain)
{
    // In the first row all eight fields around d5 are closed: c6 and e6 hold Black's own pawns, c5
    // and e5 attack d6, d4 guards c5 and e5, and the white king on d3 guards d4, c4 and e4. The
    // highest king rank accepted in the table is index 5; the same chain one rank up is refused.
    struct TCase {
        const char* Fen;
        bool Locked;
        const char* Why;
    } cases[] = {
        {"8/8/2p1p3/2PkP3/3P4/3K4/8/8 w - - 0 1", true, "the king on d5"},
        {"8/3p4/2p1p3/2PkP3/3P4/3K4/8/8 w - - 0 1", false, "a black pawn above the king on its file"},
        {"8/8/2p1p3/2PkP3/3P4/8/3K4/8 w - - 0 1", false, "the white king not right behind the pawn"},
        {"8/2p1p3/2PkP3/3P4/3K4/8/8/8 w - - 0 1", true, "the king on d6 (rank index 5)"},
        {"2p1p3/2PkP3/3P4/3K4/8/8/8/8 w - - 0 1", false, "the king on d7 is too high"},
        // On the b and g files the chain reaches the edge file: what stands on the far side of the board
        // (once read as file -1 or 8, that is the h or a file one rank off) does not change the answer.
        {"8/8/p1p5/PkP5/1P6/1K6/8/8 w - - 0 1", true, "the king on b5"},
        {"8/8/p1p5/PkP4p/1P5p/1K5P/8/8 w - - 0 1", true, "the king on b5, pawns on the h file"},
        {"8/8/5p1p/5PkP/6P1/6K1/8/8 w - - 0 1", true, "the king on g5"},
        {"8/8/5p1p/p4PkP/P5P1/6K1/8/8 w - - 0 1", true, "the king on g5, pawns on the a file"},
        {"8/8/1p6/1Pk5/2P5/2K5/8/8 w - - 0 1", false, "no chain beside the king on c5"},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsBlackKingLockedInPawnChain(PlainBoard(c.Fen)), c.Locked) << c.Why;
}

} // namespace
