// The rook-and-pawn ending probe: its recogniser, the passed-pawn test, and the custom table's one-time load
// (a missing file, a table the project generates, many threads at the first probe).
#include <thread>

#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/PositionIndex.h"
#include "temporaryregister/Lz4PackedImage.h"
#include "search/shortsearches/RookPawnEndingProbe.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Checks the ending's recogniser and the passed-pawn test on plain boards, then the loading and
// reading of the custom king-and-pawn table. The table is loaded at the first request, and the
// outcome, failure included, is kept until ResetKingPawnTable. Tests that need the table therefore
// write its file before anything asks for it.
TEST(RookPawnEndingProbe, RecognisesTheEnding)
{
    struct TCase {
        const char* Fen;
        // The two low pawns may stand as high as the third rank but not on neighbouring files: b2
        // with d2 passes, b2 with c2 does not. A pawn on g2 spoils the ending because it attacks
        // h1.
        bool Expected;
        const char* Why;
    } cases[] = {
        {"4k3/8/8/8/8/7P/1p1p4/4K2R w - - 0 1", true, "pawns on b2 and d2, the rook on h1 untouched"},
        {"4k3/8/8/8/8/7P/1pp5/4K2R w - - 0 1", false, "pawns on neighbouring files"},
        {"4k3/8/8/8/8/p6P/2p5/4K2R w - - 0 1", true, "a pawn on a3 is one of the two low pawns"},
        {"4k3/8/8/8/8/7P/1p1p2p1/4K2R w - - 0 1", false, "the g2 pawn takes the rook"},
        {"4k3/8/8/8/8/R6P/1p1p4/4K3 w - - 0 1", false, "the rook off the first rank"},
        {"4k3/8/8/8/8/8/1p1p4/4K2R w - - 0 1", false, "White has no pawn"},
        {"4k3/1p1p4/8/8/8/7P/8/4K2R w - - 0 1", false, "no pawn low on the board"},
        {"8/8/8/8/8/7P/1p1p2k1/4K2R w - - 0 1", false, "the rook next to the black king"},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsFirstRankRookAgainstSplitPawns(PlainBoard(c.Fen)), c.Expected) << c.Why;
}

// The scan goes down from the field, passing over other figures until it meets a pawn. Black pawns
// are looked for above the white pawn, even beyond the field: d7 spoils e2 when asked from e5.
TEST(RookPawnEndingProbe, PassedPawnBelowField)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e5", true, "a free pawn below"},
        {"4k3/3p4/8/8/8/8/4P3/4K3 w - - 0 1", "e5", false, "a black pawn on a neighbouring file above it"},
        {"4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1", "e6", false, "a black pawn met first on the way down"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", false, "a field below the third rank"},
        {"4k3/8/8/8/8/4N3/4P3/4K3 w - - 0 1", "e5", true, "other figures are passed over"},
    };
    for (const TCase& c : cases) EXPECT_EQ(HasWhitePassedPawnBelowField(PlainBoard(c.Fen), Sq(c.Field)), c.Expected) << c.Why;
}

// Resets the table around each test, since its load state outlives a single test and would carry
// over into the next.
class KingPawnTable : public TPrecalcFixture {
protected:
    void SetUp() override
    {
        TPrecalcFixture::SetUp();
        ResetKingPawnTable();
    }
    void TearDown() override
    {
        ResetKingPawnTable();
        TPrecalcFixture::TearDown();
    }
    // The generated queen table as the custom table's whole-file image.
    void WriteCustomTable()
    {
        // A copy, because the next line changes it and the shared generator's table serves as the
        // reference in other tests.
        std::vector<u8> bytes = SharedGenerator().Find("Q")->White;
        bytes[0] = 1;
        std::vector<u8> image;
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(EncodeLz4PackedImage(bytes.data(), bytes.size(), image));
        WriteFile(m_Folder->Path() / GetKingPawnTableRelativePath(), image);
    }
};

TEST_F(KingPawnTable, MissingFileFailsOnceAndForAll)
{
    const TChessboard b = PlainBoard("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(GetKingPawnTable(b), nullptr);
    WriteCustomTable();
    EXPECT_EQ(GetKingPawnTable(b), nullptr) << "a failed load is not tried again";
    ResetKingPawnTable();
    EXPECT_NE(GetKingPawnTable(b), nullptr);
}

TEST_F(KingPawnTable, GeneratedTableAnswersThroughTheProbe)
{
    WriteCustomTable();
    const TGeneratedTable& table = *SharedGenerator().Find("Q");
    const TGlobalSubregister shape(PosTypeToMaterialKey("Q"));
    TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
    TGlobalSubregister* loaded = nullptr;
    u64 checked = 0;
    // Samples every 97th index from 1, leaving out index 0, whose byte was changed in the written
    // copy.
    for (u64 i = 1; i < table.White.size(); i += 97) {
        if (!IndexToBoard(shape, i, board)) continue;
        TChessboard b = BoardOfFields(board.Fields);
        TGlobalSubregister* t = GetKingPawnTable(b);
        ASSERT_NE(t, nullptr);
        if (loaded) {
            EXPECT_EQ(t, loaded) << "loaded once";
        }
        loaded = t;
        // The table stores moves and the probe answers in plies: 3 becomes 2 * 3 - 1 = 5, and 0
        // stays 0.
        EXPECT_EQ(IsMateByIndex(t, b), table.White[i] ? 2 * table.White[i] - 1 : 0) << i;
        ++checked;
    }
    // Guards against a run in which nearly all indexes were skipped and nothing was compared.
    EXPECT_GT(checked, 100u);
}

TEST_F(KingPawnTable, ManyThreadsAtTheFirstProbeShareOneLoad)
{
    WriteCustomTable();
    const TChessboard b = PlainBoard("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    // Sized before the threads start, so each writes its own element without a lock; the values
    // are read only after the joins.
    std::vector<TGlobalSubregister*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = GetKingPawnTable(b); });
    for (std::thread& t : threads) t.join();
    // Without this, eight failed loads would pass as equal null pointers.
    ASSERT_NE(seen[0], nullptr);
    for (TGlobalSubregister* t : seen) EXPECT_EQ(t, seen[0]);
}

// Without coverage, and on a board with no ply left for Black's moves (a move there would lie outside the
// ply stack), the probe answers nothing and leaves the board as it was.
TEST_F(KingPawnTable, ProbeWithoutCoverageOrPliesAnswersNothingAndRestoresTheBoard)
{
    for (const u16 plies : {10, 0}) {
        TFenBoard b("4k3/8/8/8/8/7P/p1p5/4K2R b - - 0 1", plies);
        const TChessboard before = *b;
        EXPECT_EQ(GetReducedKingPawnMateLength(*b), 0) << plies;
        EXPECT_EQ(std::memcmp(&before, &*b, sizeof before), 0) << plies;
    }
}

}  // namespace
