// The figure-trap analysis record: the early return on a free black king, the first mode that fails on a
// black figure that is not held, and the collecting mode that lists such figures but never the kept one.
#include "search/figuretraps/FigureTrapAnalysis.h"

#include "core/PlyStack.h"
#include "tests/search/BoardPredicateTestSupport.h"

#include <cstring>

namespace {

TEST(FigureTrapAnalysis, Record)
{
    const struct {
        const char* Fen;
        const char* Kept;  // the root record's trap field in the ply stack; nullptr: none
        u8 KeptMark;       // the mark that the record is kept: collecting mode; clear: the first mode
        int FreeCount;     // -1: the free list in the ply stack is not written
        const char* What;
    } kCases[] = {
        {"7k/8/8/8/8/8/8/K7 w - -", nullptr, 0, -1, "the black king has a flight field: nothing is done"},
        {"k7/n1K5/8/8/8/8/8/8 w - -", nullptr, 0, -1, "a knight with a free jump fails the first mode"},
        {"k7/n1K5/8/8/8/8/8/8 w - -", "h1", 1, 1, "collecting mode lists the free knight"},
        {"k7/n1K5/8/8/8/8/8/8 w - -", "a7", 1, 0, "the figure of the kept record is never listed"},
        {"7k/8/8/8/8/8/8/K7 w - -", "h1", 0, -1, "a record not marked as kept: the first mode, nothing is done"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        TSearchStateData& d = b->PlyStack->SearchState.Data;
        d.SeaSnakeFreeFigureCount = 77;
        d.SeaSnakeRecord = EmptySeaSnakeRecord();
        if (c.Kept) d.SeaSnakeRecord.PendulumField2 = (u8)Sq(c.Kept);
        d.bSeaSnakeRecordKept = c.KeptMark;
        TSeaSnakeRecord record;
        TFigureTrapLists lists;
        const TChessboard before = *b;
        FillFigureTrapAnalysisRecord(*b, record, 9, lists);
        EXPECT_EQ(record.PendulumField2, c.KeptMark ? Sq(c.Kept) : NoSquare) << c.What;
        EXPECT_EQ(lists.B.Count, 0) << c.What;
        if (c.FreeCount < 0) {
            EXPECT_EQ(d.SeaSnakeFreeFigureCount, 77) << c.What;
        } else {
            ASSERT_EQ(d.SeaSnakeFreeFigureCount, c.FreeCount) << c.What;
            if (c.FreeCount) {
                EXPECT_EQ(d.SeaSnakeFreeFigureFields[0], Sq("a7")) << c.What;
            }
        }
        EXPECT_EQ(std::memcmp(before.Fields, b->Fields, 64), 0) << c.What;
    }
}

} // namespace

namespace {

// A rook between g8 and h8, boxed in by its own stuck pawns and a bishop they shut in: the rook is the
// pendulum figure. Its pawns must really be stuck: unprotected blockers they can take, or a file open below
// the rook, leave no pattern.
TEST(FigureTrapAnalysis, PendulumRook)
{
    const struct {
        const char* Fen;
        const char* Field2;  // nullptr: no pendulum figure
        const char* Field1;
        const char* What;
    } kCases[] = {
        {"k4br1/Pp2p1pp/1P2P1PP/3p1PP1/8/3P4/8/4K3 w - -", "g8", "h8", "rook between g8 and h8"},
        {"k4br1/Pp2p1pp/1P2P1PP/3p4/8/3P4/8/4K3 w - -", nullptr, nullptr, "g7 and h7 can take the blockers"},
        {"k4br1/Pp2p1p1/1P2P1P1/3p4/8/3P4/8/4K3 w - -", nullptr, nullptr, "the rook runs down the h-file"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        b->PlyStack->SearchState.Data.SeaSnakeRecord = EmptySeaSnakeRecord();
        TSeaSnakeRecord record;
        TFigureTrapLists lists;
        FillFigureTrapAnalysisRecord(*b, record, 9, lists);
        EXPECT_EQ(record.PendulumField2, c.Field2 ? Sq(c.Field2) : NoSquare) << c.What;
        if (c.Field1) {
            EXPECT_EQ(record.PendulumField1, Sq(c.Field1)) << c.What;
            EXPECT_TRUE(lists.B.Contains(Sq("f8"))) << c.What << ": the shut-in bishop is held";
        }
    }
}

} // namespace
