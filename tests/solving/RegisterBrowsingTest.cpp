// Browsing the global register on generated tables: the texts of the status message and the status line,
// the index text a user pastes, stepping by index, a given index, the longest-mate positions, and the
// status line after an edit.
#include <gtest/gtest.h>

#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/MaxMateIndexes.h"
#include "globalregister/PositionIndex.h"
#include "solving/progress/ProgressPanelTexts.h"
#include "solving/tools/RegisterBrowsing.h"
#include "tests/registers/PrecalcTestSupport.h"

namespace {

// Stands in for the window: the commands get callbacks that record what they would show, and the
// questions are answered from a list prepared by the test.
struct TRecordingUi {
    std::vector<std::wstring> Messages;
    // Answers are used up from the front, one for each message asked. Once the list is empty every
    // question gets No, so a test that expects a Yes has to queue it first.
    std::vector<TPrecalcAnswer> Answers;
    std::wstring Status;
    std::vector<std::wstring> Painted;  // the status text at each paint made at once
    // The callbacks hold a pointer to this recorder, so it must outlive the returned object and
    // stay where it is. Each call builds a new set of callbacks over the same records, which is
    // why messages add up over several commands in one test.
    TPrecalcCheckUi Ui()
    {
        TPrecalcCheckUi ui;
        ui.Ask = [this](const std::wstring& text, const std::wstring&, TPrecalcButtons, TPrecalcIcon) {
            Messages.push_back(text);
            if (Answers.empty()) return TPrecalcAnswer::No;
            const TPrecalcAnswer a = Answers.front();
            Answers.erase(Answers.begin());
            return a;
        };
        ui.SetStatus = [this](const std::wstring& text) { Status = text; };
        // The status is copied as it stands at the paint. A text set afterwards is missing from
        // the list, and so the list proves which text was visible before the work began.
        ui.PaintNow = [this] { Painted.push_back(Status); };
        return ui;
    }
};

TEST(RegisterBrowsingTexts, StatusMessage)
{
    std::map<std::string, TSubregisterListEntry> details;
    // The arguments are the bytes held, the number of loads pending, the details by type, and the
    // present time in milliseconds.
    EXPECT_EQ(FormatGlobalRegisterStatus(5u << 20, 0, details, 0), L"Current size of global register in memory: 5 MB");
    EXPECT_EQ(FormatGlobalRegisterStatus(0, 2, details, 0), L"Current size of global register in memory: 0 MB\nLoading 2 register(s) pending.");
    // A type whose second value is nonzero shows that as its AllocCount; at zero the time since
    // its last access, the third value, is shown instead.
    details["QR"] = TSubregisterListEntry{3 << 20, 2, 0, nullptr};
    details["R"] = TSubregisterListEntry{(1 << 20) + 5, 0, 10000, nullptr};
    // A size of -1 marks a type without data. Rn goes in before Qq, but the map is ordered by
    // name, so the shared line lists Qq first.
    details["Rn"] = TSubregisterListEntry{-1, 0, 0, nullptr};
    details["Qq"] = TSubregisterListEntry{-1, 0, 0, nullptr};
    // 14,499 ms since the last use round to 14 seconds, 14,500 to 15. The types without data share one line.
    EXPECT_EQ(FormatGlobalRegisterStatus(4u << 20, 0, details, 24499),
              L"Current size of global register in memory: 4 MB\n\nDetails:\nQR 3 MB AllocCount=2\nR 1 MB LastAccess 14 sec(s). ago\n"
              L"Qq Rn - unavailable/redundant/not enough memory\n");
    EXPECT_NE(FormatGlobalRegisterStatus(0, 0, details, 24500).find(L"LastAccess 15 sec(s). ago"), std::wstring::npos);
}

TEST(RegisterBrowsingTexts, VerdictsAndIndexText)
{
    // The value counts plies to mate: 5 plies are White's third move, hence "#3". Two values are
    // special, 0 for no mate and 65535 for no data. The index is printed unsigned, up to the
    // highest 64-bit value.
    EXPECT_EQ(FormatPositionVerdict(0, 7), L"Brak mata w tej pozycji (indeks tej pozycji: 7)");
    EXPECT_EQ(FormatPositionVerdict(65535, 8), L"Brak danych o tej pozycji (indeks tej pozycji: 8)");
    EXPECT_EQ(FormatPositionVerdict(5, 18446744073709551615ull), L"#3 (indeks tej pozycji: 18446744073709551615)");
    // The first two numbers are the men of each side. The verdict follows only when the flag is
    // set and there is data; 0 counts as data and gives the no-mate text, while 65535 leaves the
    // material alone.
    EXPECT_EQ(FormatMaterialVerdict(2, 1, true, 5), L"2+1  DB: #3");
    EXPECT_EQ(FormatMaterialVerdict(2, 1, true, 0), L"2+1  DB: Brak mata w tej pozycji");
    EXPECT_EQ(FormatMaterialVerdict(2, 1, true, 65535), L"2+1");
    EXPECT_EQ(FormatMaterialVerdict(3, 2, false, 5), L"3+2");

    // Blanks are dropped at the ends but not inside, and signs are refused, even a plus. The
    // number 18446744073709551616 is two to the 64th, one more than fits, and must be refused
    // instead of wrapping to 0.
    const struct {
        const char* text;
        bool ok;
        u64 index;
    } cases[] = {
        {"12", true, 12}, {"  12  ", true, 12}, {"0", true, 0}, {"18446744073709551615", true, 18446744073709551615ull},
        {"18446744073709551616", false, 0}, {"1a", false, 0}, {"-3", false, 0}, {"+3", false, 0}, {"", false, 0}, {"   ", false, 0},
        {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        u64 index = 99;
        EXPECT_EQ(ParsePositionIndexText(c.text, index), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(index, c.index) << c.text;
        }
    }
}

class RegisterBrowsing : public TPrecalcFixture {
protected:
    void SetUp() override
    {
        TPrecalcFixture::SetUp();
        WriteGenerated("R");
        // The walk through the longest mates is kept between calls, outside any board. It is
        // dropped before and after each test, because one test counts on there being no list yet.
        ResetMaxMateBrowsing();
        // A subregister made from the material key alone, without asking the register for it. The
        // tests use it to turn indexes into squares, independently of the copy that the commands
        // load.
        m_Shape = std::make_unique<TGlobalSubregister>(PosTypeToMaterialKey("R"));
    }
    void TearDown() override
    {
        ResetMaxMateBrowsing();
        TPrecalcFixture::TearDown();
    }
    // The board of a decodable index, White to move with a few plies.
    TChessboard BoardOfIndex(u64 index) const
    {
        TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
        EXPECT_TRUE(IndexToBoard(*m_Shape, index, board)) << index;
        // The decoded squares are made into a board anew, with 5 plies left unless a test changes
        // them; an odd number means White is to move.
        return BoardOfFields(board.Fields, 5);
    }
    // Steps before it looks, so the index passed in is never the result. Unsigned wrap-around
    // makes both ends reachable: the highest value plus 1 starts at index 0, and the index count
    // with step -1 starts at the last index. There is no bound, so a decodable index has to lie in
    // the direction taken.
    u64 NextDecodable(u64 index, int step) const
    {
        TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
        // Decoding alone is not enough: the squares must also be accepted by RecomputeFromSquares
        // when a board is built from them.
        do index += step;
        while (!IndexToBoard(*m_Shape, index, board) || !BoardOfFields(board.Fields).RecomputeFromSquares(false));
        return index;
    }
    std::unique_ptr<TGlobalSubregister> m_Shape;
};

TEST_F(RegisterBrowsing, PositionInformationShowsVerdictAndIndex)
{
    const TGeneratedTable& table = *SharedGenerator().Find("R");
    const u64 index = NextDecodable(20000, 1);
    TChessboard board = BoardOfIndex(index);
    TRecordingUi ui;
    ShowPositionInformation(board, ui.Ui());
    // The table counts White's moves and the verdict takes plies, so a mate in 3 becomes 2 * 3 - 1
    // = 5. A 0 in the table is passed on unchanged, as no mate.
    EXPECT_EQ(ui.Status, FormatPositionVerdict(table.White[index] ? 2 * table.White[index] - 1 : 0, index));

    // An even number of plies left puts Black on the move. The answer is then a message, not a
    // status text.
    board.PliesLeft = 4;
    ShowPositionInformation(board, ui.Ui());
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], L"No information about positions before Black's move");

    // The fixture generated only the rook table, so a queen position has the right side to move
    // but no data behind it.
    TChessboard queen = BoardFromPlacement("4k3/8/8/8/8/8/8/3QK3");
    queen.PliesLeft = queen.RootPliesLeft = 5;
    ShowPositionInformation(queen, ui.Ui());
    EXPECT_EQ(ui.Messages.back(), L"No information about positions of this type");
}

TEST_F(RegisterBrowsing, StepsByIndexStopAtTheEnds)
{
    const u64 start = NextDecodable(30000, 1);
    TChessboard board = BoardOfIndex(start);
    TRecordingUi ui;
    ASSERT_TRUE(GoToAdjacentPositionOfType(board, 1, ui.Ui()));
    // This takes a hold on the table, returned by the release at the end; the pointer is used for
    // all the index checks in between.
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(board);
    ASSERT_NE(sub, nullptr);
    // The command changed the board in place. Its index must be the next one that decodes, since
    // indexes without a valid position are passed over.
    EXPECT_EQ(GetPositionIndexOfType(*sub, board), NextDecodable(start, 1));
    ASSERT_TRUE(GoToAdjacentPositionOfType(board, -1, ui.Ui()));
    EXPECT_EQ(GetPositionIndexOfType(*sub, board), start);

    // The first decodable index has nothing before it; the last nothing after it.
    const u64 first = NextDecodable((u64)-1, 1);
    board = BoardOfIndex(first);
    EXPECT_FALSE(GoToAdjacentPositionOfType(board, -1, ui.Ui()));
    // A step that fails leaves the board where it was, and as the check on the messages below
    // shows, it does so without telling the user.
    EXPECT_EQ(GetPositionIndexOfType(*sub, board), first);
    const u64 last = NextDecodable(sub->GetIndexCount(), -1);
    board = BoardOfIndex(last);
    EXPECT_FALSE(GoToAdjacentPositionOfType(board, 1, ui.Ui()));
    EXPECT_EQ(GetPositionIndexOfType(*sub, board), last);
    EXPECT_TRUE(ui.Messages.empty());
    ReleaseGlobalSubregister(sub);
}

TEST_F(RegisterBrowsing, PastedIndexSelectsItsPosition)
{
    const u64 index = NextDecodable(12000, 1);
    // The board starts at another position, so a paste that did nothing could not pass.
    TChessboard board = BoardOfIndex(NextDecodable(100, 1));
    TRecordingUi ui;
    ASSERT_TRUE(PastePositionOfTypeByIndex(board, "  " + std::to_string(index) + " ", ui.Ui()));
    EXPECT_EQ(std::string(PlacementOfFields(board.Fields)), PlacementOfFields(BoardOfIndex(index).Fields));
    const TChessboard kept = board;
    for (const char* text : {"12a", "-1", ""}) {
        EXPECT_FALSE(PastePositionOfTypeByIndex(board, text, ui.Ui())) << text;
        EXPECT_EQ(ui.Messages.back(), L"Expected a integer number") << text;
    }
    // Kings side by side (index 0) decode to no position.
    EXPECT_FALSE(PastePositionOfTypeByIndex(board, "0", ui.Ui()));
    // Compared with the copy taken before the refused texts, this shows that neither they nor
    // index 0 touched the board.
    EXPECT_EQ(PlacementOfFields(board.Fields), PlacementOfFields(kept.Fields));
    // The index is not compared with the type's count: one beyond the type shows the position of its remainder
    // (the count is the product of the radixes of this type).
    const u64 count = m_Shape->GetIndexCount();
    // One count too many, 64 counts too many, and the highest 64-bit value, whose remainder must
    // itself decode for this to pass.
    for (const u64 pasted : {count + index, 64 * count + index, (u64)~0ull}) {
        const u64 remainder = pasted % count;
        ASSERT_TRUE(PastePositionOfTypeByIndex(board, std::to_string(pasted), ui.Ui())) << pasted;
        EXPECT_EQ(PlacementOfFields(board.Fields), PlacementOfFields(BoardOfIndex(remainder).Fields)) << pasted;
    }
}

TEST_F(RegisterBrowsing, LongestMatePositionsAreWalkedAndStartedAgain)
{
    TChessboard board = BoardOfIndex(NextDecodable(100, 1));
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(board);
    ASSERT_NE(sub, nullptr);
    // The set is sorted, so its first element is the lowest index, and that is where the walk is
    // expected to begin.
    std::set<u64> all;
    const u16 longest = GetMaxMateIndexes(*sub, all, 2048, false);
    ReleaseGlobalSubregister(sub);
    ASSERT_GT(longest, 10);
    // With a single position the first and last status texts would both read 1/1, and the walk
    // would prove nothing.
    ASSERT_GT(all.size(), 1u);
    const std::wstring size = std::to_wstring(all.size());

    TRecordingUi ui;
    TChessboard target = board;
    EXPECT_FALSE(GoToMaxMatePositionOfType(board, target, true, ui.Ui())) << "no list yet: previous does nothing";
    ASSERT_TRUE(GoToMaxMatePositionOfType(board, target, false, ui.Ui()));
    EXPECT_EQ(ui.Status, L"#" + std::to_wstring(longest) + L" (1/" + size + L")");
    EXPECT_EQ(PlacementOfFields(target.Fields), PlacementOfFields(BoardOfIndex(*all.begin()).Fields));
    // One position is already shown, so size - 1 further steps reach the last. The same board is
    // passed each time and only the target moves, so the place in the walk does not come from the
    // board.
    for (size_t i = 1; i < all.size(); ++i) ASSERT_TRUE(GoToMaxMatePositionOfType(board, target, false, ui.Ui()));
    EXPECT_EQ(ui.Status, L"#" + std::to_wstring(longest) + L" (" + size + L"/" + size + L")");
    EXPECT_TRUE(ui.Messages.empty());

    // A step past the last position asks first. No leaves the walk at its end, so the next step
    // asks again, and Yes then shows the first position.
    ui.Answers = {TPrecalcAnswer::No};
    EXPECT_FALSE(GoToMaxMatePositionOfType(board, target, false, ui.Ui()));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], L"Nie ma więcej takich pozycji. Czy zacząć poszukiwanie od początku?");
    ui.Answers = {TPrecalcAnswer::Yes};
    ASSERT_TRUE(GoToMaxMatePositionOfType(board, target, false, ui.Ui()));
    EXPECT_EQ(ui.Status, L"#" + std::to_wstring(longest) + L" (1/" + size + L")");
    EXPECT_EQ(PlacementOfFields(target.Fields), PlacementOfFields(BoardOfIndex(*all.begin()).Fields));
}

// A type without any mate (king and knight against king) has no longest-mate positions: the walk gives length
// 0 without a position, and the command changes nothing and shows nothing.
TEST_F(RegisterBrowsing, ATypeWithoutMatesHasNoLongestMatePositions)
{
    WriteGenerated("N");
    // The fixture's shape is for the rook, as is NextDecodable, so this type needs its own shape
    // and its own search for a position.
    const TGlobalSubregister shape(PosTypeToMaterialKey("N"));
    TChessboard decoded = BoardFromPlacement("8/8/8/8/8/8/8/8");
    u64 index = 100;
    while (!IndexToBoard(shape, index, decoded) || !BoardOfFields(decoded.Fields).RecomputeFromSquares(false)) ++index;
    const TChessboard board = BoardOfFields(decoded.Fields, 5);
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(board);
    ASSERT_NE(sub, nullptr);
    std::set<u64> all;
    EXPECT_EQ(GetMaxMateIndexes(*sub, all, 2048, false), 0);
    ReleaseGlobalSubregister(sub);
    EXPECT_TRUE(all.empty());

    TRecordingUi ui;
    ui.Status = L"before";
    TChessboard target = board;
    // Going on is tried again after going back, so an empty list from the first attempt must not
    // pass for a walk in progress.
    for (const bool previous : {false, true, false}) {
        EXPECT_FALSE(GoToMaxMatePositionOfType(board, target, previous, ui.Ui())) << previous;
        EXPECT_EQ(ui.Status, L"before");
        EXPECT_EQ(PlacementOfFields(target.Fields), PlacementOfFields(board.Fields));
        EXPECT_TRUE(ui.Messages.empty());
    }
}

TEST_F(RegisterBrowsing, StatusLineAfterAnEditShowsMaterialAndVerdict)
{
    const TGeneratedTable& table = *SharedGenerator().Find("R");
    u64 index = 5000;
    TChessboard board;
    for (;; ++index) {
        // The table is read first, so only mates in 3 are decoded. Positions with the black king
        // in check are passed over, since these get no verdict, as the rook position below shows.
        if (table.White[index] != 3 || !IndexToBoard(*m_Shape, index, board)) continue;
        board = BoardOfFields(board.Fields, 9);
        if (board.BlackKingChecker < 0) break;
    }
    TRecordingUi ui;
    // The flag is cleared here and set in the check position below, so in both cases the expected
    // state can only come from the call.
    board.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
    ShowPrecalculatedResultForPosition(board, ui.Ui());
    EXPECT_EQ(ui.Status, L"2+1  DB: #3");
    EXPECT_TRUE(board.NodeFlags & NF_GLOBAL_REGISTER_COVERED);
    // The loading text was painted at once, before the look-up.
    EXPECT_EQ(ui.Painted, (std::vector<std::wstring>{L"Odczyt danych prekalkulowanych dla tego typu pozycji..."}));

    // The rook on e1 gives check to the king on e8 with White to move, so only the material is
    // shown.
    TChessboard check = BoardFromPlacement("4k3/8/8/8/8/8/8/4RK2");
    check.PliesLeft = check.RootPliesLeft = 9;
    check.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
    ShowPrecalculatedResultForPosition(check, ui.Ui());
    EXPECT_EQ(ui.Status, L"2+1");
    EXPECT_FALSE(check.NodeFlags & NF_GLOBAL_REGISTER_COVERED);

    TChessboard kings = BoardFromPlacement("4k3/8/8/8/8/8/8/5K2");
    kings.PliesLeft = kings.RootPliesLeft = 9;
    ShowPrecalculatedResultForPosition(kings, ui.Ui());
    EXPECT_EQ(ui.Status, L"1+1");
    EXPECT_TRUE(ui.Messages.empty());
}

} // namespace

// The memory figure of the register status and the progress panel: every loaded table, then every load in
// progress by its claimed size.
TEST_F(RegisterBrowsing, HeldMemoryCountsLoadedTablesAndLoadsInProgress)
{
    EXPECT_EQ(GetLoadedAndPendingDataSize(m_Register), 0u);
    TChessboard board = BoardOfIndex(NextDecodable(20000, 1));
    TGlobalSubregister* loaded = GetOrLoadSubregisterByMaterial(board);
    ASSERT_NE(loaded, nullptr);
    // The size is read while the table is held, as the pointer is not used after the release.
    // Releasing does not unload: the same bytes are still counted afterwards.
    const u64 tableBytes = loaded->GetMemorySize();
    EXPECT_GT(tableBytes, 0u);
    ReleaseGlobalSubregister(loaded);
    EXPECT_EQ(GetLoadedAndPendingDataSize(m_Register), tableBytes);
    {
        TPlatformLockGuard<TPlatformLock> claims(PendingLoadLock);
        // A claim without any table behind it adds its 4096 bytes to the figure.
        PendingLoadMap[12345] = 4096;
    }
    EXPECT_EQ(GetLoadedAndPendingDataSize(m_Register), tableBytes + 4096);
    TPlatformLockGuard<TPlatformLock> claims(PendingLoadLock);
    // The map is global, so the claim is taken out again, or later size checks in this process
    // would count it.
    PendingLoadMap.erase(12345);
}
