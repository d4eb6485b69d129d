// The check of precalculated data: the generated tables agree with their successors everywhere, an entry
// corrupted on purpose is found, and a fix writes only the value the engine's search confirms.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "bench/PrecalcTools.h"
#include "core/GlobalRegisterCoverageHook.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PrecalcVerification.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/support/GlobalGuard.h"
#include "tests/support/TestBoards.h"

namespace {

class PrecalcVerification : public TPrecalcFixture {
protected:
    void TearDown() override
    {
        if (m_Sub) ReleaseGlobalSubregister(m_Sub);
        ConfirmPrecalcValueHook = nullptr;
        TPrecalcFixture::TearDown();
    }
    TGlobalSubregister& Load(const std::string& type)
    {
        WriteGenerated(type);
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
        u64 i = 1000;
        while (!IndexToBoard(shape, i, board)) ++i;
        m_Sub = GetOrLoadSubregisterByMaterial(BoardOfFields(board.Fields));
        EXPECT_NE(m_Sub, nullptr);
        EXPECT_TRUE(IsGlobalSubregisterInMemory(m_Sub));
        return *m_Sub;
    }
    // An index of the type whose generated value is `moves`, a position with Black not in check.
    static u64 IndexWithMate(const std::string& type, u8 moves)
    {
        const TGeneratedTable& table = *SharedGenerator().Find(type);
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
        for (u64 i = 5000; i < table.White.size(); ++i)
            if (table.White[i] == moves && IndexToBoard(shape, i, board) && BoardOfFields(board.Fields).BlackKingChecker < 0) return i;
        return 0;
    }
    static TPrecalcVerificationOptions At(u64 index, bool fix)
    {
        TPrecalcVerificationOptions options;
        options.First = index;
        options.End = index + 1;
        options.bFix = fix;
        return options;
    }
    TGlobalSubregister* m_Sub = nullptr;
};

TEST_F(PrecalcVerification, GeneratedTablesAgreeWithTheirSuccessors)
{
    for (const char* type : {"Q", "R", "N"}) {
        TGlobalSubregister& s = Load(type);
        u64 reported = 0;
        TPrecalcVerificationOptions options;
        options.Progress = [&](u64 done, u64) { reported = done; };
        const TPrecalcVerificationReport report = VerifyPrecalculatedData(s, options);
        EXPECT_TRUE(report.Error.empty()) << report.Error;
        EXPECT_TRUE(report.Faults.empty()) << type << ": " << (report.Faults.empty() ? "" : report.Faults[0].Fen);
        EXPECT_GT(report.Checked, 20000u) << type;
        EXPECT_GT(report.Skipped, 0u) << "indexes of no position, or with Black in check";
        EXPECT_EQ(reported, s.GetIndexCount() - 1);
        ReleaseGlobalSubregister(m_Sub);
        m_Sub = nullptr;
        ReleaseGlobalRegisterBuffers(m_Register, false);
    }
}

TEST_F(PrecalcVerification, CorruptedEntryIsFoundAndFixedOnlyWhenTheSearchConfirms)
{
    TGlobalSubregister& s = Load("R");
    const u64 index = IndexWithMate("R", 3);
    ASSERT_NE(index, 0u);
    struct Case {
        u8 corrupted;
        TConfirmPrecalcValue confirm;
        bool fixed;
        const char* what;
    };
    const Case cases[] = {
        {1, nullptr, false, "no search to confirm: nothing written"},
        {1, [](const TChessboard&, i16, i16) { return false; }, false, "the search refuses: nothing written"},
        {1, ConfirmPrecalcValueBySearch, true, "a too short mate, mended by the confirmed value"},
        {0, ConfirmPrecalcValueBySearch, true, "a lost mate, mended"},
        {7, ConfirmPrecalcValueBySearch, true, "a too long mate, mended"},
    };
    for (const Case& c : cases) {
        s.m_pData[index] = c.corrupted;
        ConfirmPrecalcValueHook = c.confirm;
        const TPrecalcVerificationReport look = VerifyPrecalculatedData(s, At(index, false));
        ASSERT_EQ(look.Faults.size(), 1u) << c.what;
        EXPECT_EQ(look.Faults[0].Index, index);
        EXPECT_EQ(look.Faults[0].Stored, c.corrupted);
        EXPECT_EQ(look.Faults[0].Computed, 3);
        EXPECT_EQ(s.m_pData[index], c.corrupted) << "looking writes nothing";
        const TPrecalcVerificationReport fix = VerifyPrecalculatedData(s, At(index, true));
        ASSERT_EQ(fix.Faults.size(), 1u);
        EXPECT_EQ(fix.Faults[0].Fixed, c.fixed) << c.what;
        EXPECT_EQ(fix.FixesRefused, c.fixed ? 0u : 1u);
        EXPECT_EQ(s.m_pData[index], c.fixed ? 3 : c.corrupted) << c.what;
    }
    EXPECT_TRUE(VerifyPrecalculatedData(s, At(index, false)).Faults.empty());
}

// A wrong successor makes the recomputed value of its predecessor wrong; the search does not confirm it,
// so the fix leaves the predecessor alone instead of writing a false mate.
TEST_F(PrecalcVerification, FixNeverWritesAValueTheSearchDoesNotConfirm)
{
    TGlobalSubregister& s = Load("R");
    const u64 index = IndexWithMate("R", 3);
    ASSERT_NE(index, 0u);
    // Every position of the type claims a mate in one, except the one under check.
    std::vector<u8> saved(s.m_pData.get(), s.m_pData.get() + s.m_uDataSize);
    for (u64 i = 1; i < s.m_uDataSize; ++i)
        if (i != index && s.m_pData[i] != 0) s.m_pData[i] = 1;
    ConfirmPrecalcValueHook = ConfirmPrecalcValueBySearch;
    const TPrecalcVerificationReport report = VerifyPrecalculatedData(s, At(index, true));
    ASSERT_EQ(report.Faults.size(), 1u);
    EXPECT_EQ(report.Faults[0].Computed, 2) << "successors claiming mates in one give a mate in two";
    EXPECT_FALSE(report.Faults[0].Fixed);
    EXPECT_EQ(s.m_pData[index], 3);
    std::copy(saved.begin(), saved.end(), s.m_pData.get());
}

TEST_F(PrecalcVerification, StopEndsTheRun)
{
    TGlobalSubregister& s = Load("Q");
    std::atomic<bool> stop{true};
    TPrecalcVerificationOptions options;
    options.Stop = &stop;
    const TPrecalcVerificationReport report = VerifyPrecalculatedData(s, options);
    EXPECT_TRUE(report.Stopped);
    EXPECT_EQ(report.Checked, 0u);
}

// A successor whose type has no data and whose material decides nothing ends the evaluation: its placement is
// on the clipboard before the message (owned by the main window) is shown, and the message is thrown.
TEST_F(PrecalcVerification, UndecidableSuccessorPutsItsPlacementOnTheClipboardAndThrows)
{
    static std::string clipboard;
    static std::wstring shown, caption;
    static std::string clipboardWhenShown;
    static TRegisterMessageIcon icon = TRegisterMessageIcon::None;
    static bool owned = false;
    clipboard.clear();
    clipboardWhenShown = "unset";
    const TGlobalGuard undecided(DecideMateWithoutRegisterHook, [](TChessboard&) -> i8 { return -1; });
    const TGlobalGuard copy(RegisterClipboardHook, [](const std::string& text) { clipboard = text; });
    const TGlobalGuard message(RegisterMessageHook, [](const std::wstring& text, const std::wstring& title,
                                                       TRegisterMessageIcon kind, bool byMainWindow) {
        shown = text;
        caption = title;
        icon = kind;
        owned = byMainWindow;
        clipboardWhenShown = clipboard;
    });
    // No sub-register for the position's own type: its first successor already has no data.
    TChessboard root;
    root.InitEmpty(true);
    std::memcpy(root.Fields, BoardFromPlacement("4k3/8/8/8/8/8/8/R3K3").Fields, 64);
    ASSERT_TRUE(root.RecomputeFromSquares(false));
    root.PliesLeft = root.RootPliesLeft = 13;
    std::string thrown;
    try {
        VerifyPrecalculatedPosition(root, nullptr);
    } catch (const std::string& text) {
        thrown = text;
    }
    root.ReleasePlyStack();
    ASSERT_FALSE(clipboard.empty());
    EXPECT_EQ(clipboard.find_first_not_of("KRk12345678/"), std::string::npos) << clipboard << ": a successor's placement";
    EXPECT_EQ(clipboard.find(' '), std::string::npos) << "the placement alone";
    EXPECT_EQ(clipboardWhenShown, clipboard) << "copied before the box is shown";
    const std::string expected = "Register not found or loaded for position " + clipboard + " !";
    EXPECT_EQ(shown, std::wstring(expected.begin(), expected.end()));
    EXPECT_EQ(caption, L"Info");
    EXPECT_EQ(icon, TRegisterMessageIcon::Information);
    EXPECT_TRUE(owned);
    EXPECT_EQ(thrown, expected);
}

// The run over a type ends at the register error and reports its text as the reason, instead of letting it
// pass through the run with its ply stack still held.
TEST_F(PrecalcVerification, RegisterErrorEndsTheRunWithItsText)
{
    // A table of "no mate" everywhere: White's captures of the black queen lead to the type of a lone white
    // queen, which has no data here and which the hook leaves undecided.
    TGlobalSubregister s(PosTypeToMaterialKey("Qq"));
    const u64 count = s.GetIndexCount();
    s.m_pData.reset(new u8[count]());
    s.m_uDataSize = count;
    static std::wstring shown;
    shown.clear();
    const TGlobalGuard undecided(DecideMateWithoutRegisterHook, [](TChessboard&) -> i8 { return -1; });
    const TGlobalGuard copy(RegisterClipboardHook, [](const std::string&) {});
    const TGlobalGuard message(RegisterMessageHook,
                               [](const std::wstring& text, const std::wstring&, TRegisterMessageIcon, bool) { shown = text; });
    TPrecalcVerificationOptions options;
    options.End = 1000000;
    TPrecalcVerificationReport report;
    ASSERT_NO_THROW(report = VerifyPrecalculatedData(s, options));
    ASSERT_FALSE(report.Error.empty());
    EXPECT_EQ(report.Error.rfind("Register not found or loaded for position ", 0), 0u) << report.Error;
    EXPECT_EQ(std::wstring(report.Error.begin(), report.Error.end()), shown);
    EXPECT_LT(report.Checked + report.Skipped + 1, options.End) << "the run ended at the error";
}

// A line of the verification: the root (White to move, 13 plies, its own ply stack), White's move into the
// root's child slot and Black's reply into the next one.
class TVerificationLine {
public:
    explicit TVerificationLine(const char* placement, u16 positionFlags = 0)
    {
        m_Root.InitEmpty(true);
        std::memcpy(m_Root.Fields, BoardFromPlacement(placement).Fields, 64);
        m_Valid = m_Root.RecomputeFromSquares(false);
        m_Root.PositionFlags |= positionFlags;
        m_Root.PliesLeft = m_Root.RootPliesLeft = 13;
    }
    ~TVerificationLine() { m_Root.ReleasePlyStack(); }
    TVerificationLine(const TVerificationLine&) = delete;
    TVerificationLine& operator=(const TVerificationLine&) = delete;

    bool Valid() const { return m_Valid; }
    TChessboard& Root() { return m_Root; }
    TChessboard& Child() { return *m_Root.PlyStack->ChildSlot(m_Root.PliesLeft); }
    TChessboard& Grandchild() { return *m_Root.PlyStack->ChildSlot(Child().PliesLeft); }
    static TMove Move(const char* text) { return TMove{Sq(text), Sq(text + 2), 0, 0}; }

    bool White(const char* move, bool (*maker)(TChessboard&, TMove&) = MakeWhiteMoveForVerification)
    {
        TChessboard& child = Child();
        child = m_Root;
        child.Parent = &m_Root;
        TMove m = Move(move);
        return maker(child, m);
    }
    i8 Black(const char* move, i8 (*maker)(TChessboard&, TMove&) = MakeBlackMoveForVerification)
    {
        TChessboard& child = Child();
        TChessboard& grandchild = Grandchild();
        grandchild = child;
        grandchild.Parent = &child;
        TMove m = Move(move);
        return maker(grandchild, m);
    }

private:
    TChessboard m_Root;
    bool m_Valid = false;
};

// After Black's move the material, the black king's surroundings and short mate tests decide whether White can
// still mate: -1 ends the White move at once.
TEST(PrecalcVerificationMoves, BlackMoveEndingVerdict)
{
    struct Case {
        const char* placement;  // White to move
        u16 flags;              // the ending already watched in the line
        const char* white;
        const char* black;
        i8 verdict;
        const char* what;
    };
    const Case cases[] = {
        {"5nkr/8/8/7N/8/3B4/8/K7", 0, "a1b1", "h8h5", 1, "lone bishop, king on g8 with one black man beside it"},
        {"r1kn4/8/8/N7/8/8/4B3/7K", 0, "h1h2", "a8a5", -1, "lone bishop, the same with the king on c8"},
        {"6kr/8/8/7N/8/3B4/8/K7", 0, "a1b1", "h8h5", -1, "lone bishop, no black man beside the king"},
        {"7k/5B2/8/8/3N4/2N5/8/K7", 0, "f7g8", "h8g8", 1, "two knights, the last white bishop taken on the edge"},
        {"7k/8/8/8/3N4/2N5/8/K7", PF_LIGHT_MATERIAL_ENDING, "a1b1", "h8g7", -1, "two knights, the bare king off the edge"},
        {"7k/8/8/8/3N4/2N5/8/K7", PF_LIGHT_MATERIAL_ENDING, "a1b1", "h8g8", -1, "two knights, the bare king on the edge, no capture"},
        {"n5rk/7b/8/8/8/2N5/8/K7", PF_LIGHT_MATERIAL_ENDING, "a1a2", "a8b6", 1, "lone knight, the cornered king walled in"},
        {"n7/8/8/3rkb2/8/2N5/8/K7", PF_LIGHT_MATERIAL_ENDING, "a1a2", "a8b6", -1, "lone knight, the king in the open"},
        {"6kr/8/8/7N/8/3Q4/8/K7", 0, "a1b1", "h8h5", 1, "White keeps a queen"},
        {"6k1/8/8/7R/8/8/8/K7", 0, "h5h8", "g8h8", -1, "the bare kings"},
    };
    for (const Case& c : cases) {
        TVerificationLine line(c.placement, c.flags);
        ASSERT_TRUE(line.Valid()) << c.what;
        ASSERT_TRUE(line.White(c.white)) << c.what;
        EXPECT_EQ(line.Black(c.black), c.verdict) << c.what;
    }
}

// Black's promotion in the verification brings the men up to date and leaves the count of Black's promotions,
// which only the search's rules read, as it was.
TEST(PrecalcVerificationMoves, BlackPromotionCountsOnlyTheMen)
{
    TVerificationLine line("7k/8/8/8/8/3Q4/p7/4K3");
    ASSERT_TRUE(line.Valid());
    ASSERT_TRUE(line.White("e1f2"));
    TChessboard& child = line.Child();
    TChessboard& grandchild = line.Grandchild();
    grandchild = child;
    grandchild.Parent = &child;
    TMove promotion = TVerificationLine::Move("a2a1");
    promotion.Promotion = FT_QUEEN;
    ASSERT_EQ(MakeBlackMoveForVerification(grandchild, promotion), 1);
    EXPECT_EQ(grandchild.Fields[Sq("a1")], (u8)(FC_BLACK | FT_QUEEN));
    EXPECT_EQ(grandchild.BlackQueens, 1);
    EXPECT_EQ(grandchild.BlackPawns, 0);
    EXPECT_EQ(grandchild.PositionFlags & PF_BLACK_PROMOTIONS_MASK, child.PositionFlags & PF_BLACK_PROMOTIONS_MASK);
}

// A White capture that leaves White only knights (at most two) and no pawn on the board is kept only where
// knights can still mate.
TEST(PrecalcVerificationMoves, WhiteKnightsOnlyCutAfterACapture)
{
    struct Case {
        const char* placement;
        const char* white;
        bool made;
        const char* what;
    };
    const Case cases[] = {
        {"7k/8/3r4/5N2/8/8/8/K7", "f5d6", false, "one knight against the bare king"},
        {"7k/5r2/5NK1/4N3/8/8/8/8", "e5f7", true, "two knights, check on the edge without flight"},
        {"7k/8/5NK1/8/8/r7/8/1N6", "b1a3", false, "two knights against the bare king, no check"},
        {"q6k/8/8/8/8/r7/8/1N1N2K1", "b1a3", false, "two knights against a queen, no check"},
        {"b6k/8/8/8/8/r7/8/1N1N2K1", "b1a3", true, "two knights against a bishop"},
        {"7k/8/3r4/5N2/8/8/8/K5R1", "f5d6", true, "a rook stays beside the knight"},
        {"7k/8/8/8/8/8/8/4K2R", "e1g1", false, "castling"},
    };
    for (const Case& c : cases) {
        TVerificationLine line(c.placement);
        ASSERT_TRUE(line.Valid()) << c.what;
        EXPECT_EQ(line.White(c.white), c.made) << c.what;
    }
}

// The verification's moves consult no register and no special heuristic: the global-register coverage, which the
// window's move makers run after a change of material, is never asked.
TEST(PrecalcVerificationMoves, AskNoRegisterAndNoHeuristic)
{
    static int asked = 0;
    const TGlobalGuard coverage(GlobalRegisterCoverageHook, [](TChessboard&) { ++asked; });
    const auto gui = [](TChessboard& b, TMove& m) { return b.MakeWhiteMoveForGUI(&m); };
    const auto guiBlack = [](TChessboard& b, TMove& m) { return b.MakeBlackMoveForGUIVariant(&m); };
    {
        TVerificationLine line("7k/8/8/8/8/3r4/8/K2Q4");
        ASSERT_TRUE(line.Valid());
        asked = 0;
        ASSERT_TRUE(line.White("d1d3"));
        EXPECT_EQ(asked, 0) << "White's capture";
        ASSERT_TRUE(line.White("d1d3", gui));
        EXPECT_GT(asked, 0) << "the window's maker asks";
    }
    {
        // With the single-queen mate heuristic on, the window's maker asks for the coverage after a black capture.
        TVerificationLine line("7k/7N/8/8/8/3b4/8/K2Q4");
        ASSERT_TRUE(line.Valid());
        line.Root().Heur |= SH_SINGLEQUEENMATE;
        ASSERT_TRUE(line.White("a1a2"));
        asked = 0;
        EXPECT_EQ(line.Black("d3h7"), 1);
        EXPECT_EQ(asked, 0) << "Black's capture";
        ASSERT_EQ(line.Black("d3h7", guiBlack), 1);
        EXPECT_GT(asked, 0) << "the window's maker asks";
    }
}

} // namespace
