// Black pawn race tests: white officers stopping a black pawn, free runners outrunning it and the
// doubled-and-free pawn pattern against a rook. Tables of hand positions.
#include "search/pawnraces/BlackPawnRaceTests.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Checks three questions about black pawns on their way down: whether a white officer can stop
// one, whether one outruns White's free runners, and whether the pawns form a doubled pair plus a
// free pawn against a rook. The queries get a plain board and do not depend on one another.
// Neighbouring rows often differ in a single unit, so that one condition alone turns the answer.
TEST(BlackPawnRaceTests, WhiteOfficerStopsBlackPawn)
{
    struct TCase {
        const char* Fen;
        const char* Pawn;
        bool Stops;
        const char* Why;
    } cases[] = {
        {"6Q1/8/8/7k/3p4/8/8/K7 w - - 0 1", "d4", true, "a queen off the pawn's lines: d3 is free of black attacks"},
        {"6Q1/8/8/8/3p4/8/4k3/K7 w - - 0 1", "d4", false, "the black king covers d3, d2 and d1"},
        {"k7/8/8/8/3p4/8/8/K6N w - - 0 1", "d4", true, "the knight reaches d3 over f2"},
        {"k6N/8/8/8/3p4/8/8/K7 w - - 0 1", "d4", false, "the knight on h8 is too far"},
        {"k7/8/8/8/3p4/8/8/K7 w - - 0 1", "d4", false, "no officer"},
        {"k7/8/8/8/3p4/7R/8/K7 w - - 0 1", "d4", true, "the rook goes to d3"},
        // The black king covers d3 to d1: only the pawn's own square is left for the queen on d8.
        {"3Q4/8/3P4/8/3p4/8/4k3/K7 w - - 0 1", "d4", true, "the pawn on d6 cannot leave the queen's file"},
        {"3Q4/2n5/3P4/8/3p4/8/4k3/K7 w - - 0 1", "d4", false, "the pawn on d6 could step off the file to c7"},
    };
    for (const TCase& c : cases) EXPECT_EQ(CanWhiteOfficerStopBlackPawn(PlainBoard(c.Fen), Sq(c.Pawn)), c.Stops) << c.Why;
}

TEST(BlackPawnRaceTests, BlackPawnOutrunsWhiteRunners)
{
    struct TCase {
        const char* Fen;
        const char* Pawn;
        bool Outruns;
        const char* Why;
    } cases[] = {
        {"7k/8/P7/8/7p/8/8/K7 w - - 0 1", "h4", false, "a free runner one rank beyond the mirror rank"},
        {"7k/8/8/1P6/7p/8/8/K7 w - - 0 1", "h4", true, "the runner on the mirror rank does not win outright"},
        {"7k/8/8/8/7p/8/P7/K7 w - - 0 1", "h4", true, "a pawn below the mirror rank is not looked at"},
    };
    // The mirror rank is where a white pawn has as many steps left as the black one. From h4 Black
    // needs three steps, as does the runner on b5, which therefore does not refute the pawn; the
    // one on a6 needs only two and does.
    for (const TCase& c : cases) EXPECT_EQ(DoesBlackPawnOutrunWhiteRunners(PlainBoard(c.Fen), (i8)Sq(c.Pawn)), c.Outruns) << c.Why;
}

TEST(BlackPawnRaceTests, DoubledAndFreeBlackPawnFiles)
{
    struct TCase {
        const char* Fen;
        bool Found;
        // Files count from zero, so the c-file is 2 and the g-file is 6. The zeros in rows without
        // a find are placeholders that are not compared.
        u8 Doubled, Free;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/2p5/6p1/2p5/4R2K w - - 0 1", true, 2, 6, "c2 and c4 with c3 empty, g3 free"},
        {"k7/8/8/2p5/8/6p1/2p5/4R2K w - - 0 1", false, 0, 0, "c2 and c5 only: no doubled file"},
        {"k7/8/8/8/2p5/6p1/2p1R3/7K w - - 0 1", false, 0, 0, "the rook is not on the first rank"},
        {"k7/8/8/8/2p5/6p1/2pP4/4R2K w - - 0 1", false, 0, 0, "a white pawn on a file next to the doubled file"},
        {"k7/8/8/8/2p5/8/2p5/4R2K w - - 0 1", false, 0, 0, "two black pawns only"},
    };
    for (const TCase& c : cases) {
        // 9 is no file, so a find that leaves either entry unwritten fails. After a miss the
        // contents are left open.
        u8 files[2] = {9, 9};
        EXPECT_EQ(FindDoubledAndFreeBlackPawnFiles(PlainBoard(c.Fen), files), c.Found) << c.Why;
        if (c.Found) {
            EXPECT_EQ(files[0], c.Doubled) << c.Why;
            EXPECT_EQ(files[1], c.Free) << c.Why;
        }
    }
}

}  // namespace
