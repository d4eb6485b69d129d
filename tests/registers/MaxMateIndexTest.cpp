// The longest mates of a type: scans of every storage against the generated tables, the cache files with
// their round trip and the reading of damaged ones, and the walk through the listed positions.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/MaxMateIndexes.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PrecalcPacking.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

namespace fs = std::filesystem;

class MaxMateIndexes : public TPrecalcFixture {
protected:
    // The generated table's longest mate and every index that holds it.
    static std::set<u64> Reference(const std::string& type, u8& longest)
    {
        const TGeneratedTable& table = *SharedGenerator().Find(type);
        longest = table.LongestMate;
        std::set<u64> indexes;
        for (u64 i = 1; i < table.White.size(); ++i)
            if (table.White[i] == longest) indexes.insert(i);
        return indexes;
    }
    // A board of the type that the register answers from its files.
    static TChessboard AnyBoard(const std::string& type)
    {
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
        u64 i = 1000;
        while (!IndexToBoard(shape, i, board)) ++i;
        return BoardOfFields(board.Fields);
    }
    TGlobalSubregister* Load(const std::string& type)
    {
        m_Board = AnyBoard(type);
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(m_Board);
        EXPECT_NE(sub, nullptr);
        m_Held.push_back(sub);
        return sub;
    }
    void PackAndDropPlain(const std::string& type)
    {
        WriteGenerated(type);
        std::string error;
        ASSERT_TRUE(PackPrecalcFileLzw(TGlobalSubregister(PosTypeToMaterialKey(type)), PlainPath(type), error)) << error;
        fs::remove(PlainPath(type));
    }
    fs::path CachePath(const std::string& type) const
    {
        return m_Folder->Path() / "MaxMateIndexesCache" / (PosTypeToFileStem(type) + ".idx");
    }
    std::vector<u8> ReadAll(const fs::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
    }
    // Gives back the references of Load, also after a failed assertion (unloading waits for them).
    void Release(TGlobalSubregister* sub)
    {
        m_Held.erase(std::find(m_Held.begin(), m_Held.end(), sub));
        ReleaseGlobalSubregister(sub);
    }
    void TearDown() override
    {
        for (TGlobalSubregister* sub : m_Held) ReleaseGlobalSubregister(sub);
        ResetMaxMatePositions();
        TPrecalcFixture::TearDown();
    }
    TChessboard m_Board;
    std::vector<TGlobalSubregister*> m_Held;
};

TEST_F(MaxMateIndexes, EveryStorageFindsTheGeneratedLongestMates)
{
    for (const char* type : {"Q", "R"}) {
        u8 longest = 0;
        const std::set<u64> expected = Reference(type, longest);
        ASSERT_GT(longest, 5);
        WriteGenerated(type);
        for (const bool onDisk : {false, true}) {
            EngineSettings.GlobalRegisterForceDiskAccess = onDisk;
            TGlobalSubregister* sub = Load(type);
            ASSERT_EQ(sub->IsOnDisk(), onDisk);
            std::set<u64> all;
            EXPECT_EQ(GetMaxMateIndexes(*sub, all, 0xFFFFFFFFu, false), longest) << type;
            EXPECT_EQ(all, expected) << type << " disk " << onDisk;
            std::set<u64> two;
            EXPECT_EQ(GetMaxMateIndexes(*sub, two, 2, false), longest);
            EXPECT_EQ(two, (std::set<u64>{*expected.begin(), *std::next(expected.begin())}));
            std::set<u64> none;
            EXPECT_EQ(GetMaxMateIndexes(*sub, none, 0, false), longest) << "the value alone";
            EXPECT_TRUE(none.empty());
            Release(sub);
            ReleaseGlobalRegisterBuffers(m_Register, false);
        }
        EXPECT_FALSE(fs::exists(CachePath(type))) << "no cache asked for";
    }
    PackAndDropPlain("Q");
    u8 longest = 0;
    const std::set<u64> expected = Reference("Q", longest);
    TGlobalSubregister* sub = Load("Q");
    ASSERT_TRUE(sub->IsPacked());
    std::set<u64> packed;
    EXPECT_EQ(GetMaxMateIndexes(*sub, packed, 0xFFFFFFFFu, false), longest);
    EXPECT_EQ(packed, expected);
    Release(sub);
}

TEST_F(MaxMateIndexes, CacheFilesRoundTripAndAreReadAsTheyStand)
{
    u8 longest = 0;
    const std::set<u64> expected = Reference("Q", longest);
    PackAndDropPlain("Q");
    fs::create_directories(CachePath("Q").parent_path());
    TGlobalSubregister* sub = Load("Q");
    std::set<u64> first;
    EXPECT_EQ(GetMaxMateIndexes(*sub, first, 2048, true), longest);
    EXPECT_EQ(first, expected) << "a cache is written with every index, whatever the limit";
    const std::vector<u8> good = ReadAll(CachePath("Q"));
    ASSERT_EQ(good.size(), 8 + 8 * expected.size());
    EXPECT_EQ(ReadLE64(good.data()), longest);
    std::set<u64> cached;
    EXPECT_EQ(LoadMaxMateIndexes(*sub, cached), longest);
    EXPECT_EQ(cached, expected);

    // A file shorter than its value is no cache: the data are scanned again and a sound file is written.
    {
        std::vector<u8> file = good;
        file.resize(5);
        WriteFile(CachePath("Q"), file);
        std::set<u64> refused;
        EXPECT_EQ(LoadMaxMateIndexes(*sub, refused), 65535);
        EXPECT_TRUE(refused.empty());
        std::set<u64> again;
        EXPECT_EQ(GetMaxMateIndexes(*sub, again, 2048, true), longest);
        EXPECT_EQ(again, expected);
        EXPECT_EQ(ReadAll(CachePath("Q")), good) << "the scan writes the file again";
    }

    // Any other file is read as it stands: its value's low 16 bits and every whole index, a trailing piece
    // shorter than an index left out.
    const u64 count = sub->GetIndexCount();
    const u64 firstIndex = *expected.begin(), lastIndex = *expected.rbegin();
    u64 otherIndex = 1;
    while (expected.count(otherIndex)) ++otherIndex;
    const auto without = [&](u64 gone, std::initializer_list<u64> added) {
        std::set<u64> set = expected;
        set.erase(gone);
        set.insert(added);
        return set;
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<u8>&)> apply;
        u16 value;
        std::set<u64> indexes;
    };
    const Case cases[] = {
        {"cut inside an index", [](std::vector<u8>& f) { f.resize(f.size() - 3); }, longest, without(lastIndex, {})},
        {"no mate as the value", [](std::vector<u8>& f) { WriteLE64(f.data(), 0); }, 0, expected},
        {"a value no byte table holds", [](std::vector<u8>& f) { WriteLE64(f.data(), 300); }, 300, expected},
        {"index 0", [](std::vector<u8>& f) { WriteLE64(f.data() + 8, 0); }, longest, without(firstIndex, {0})},
        {"index past the type", [count](std::vector<u8>& f) { WriteLE64(f.data() + f.size() - 8, count); }, longest, without(lastIndex, {count})},
        {"indexes out of order", [](std::vector<u8>& f) { std::swap_ranges(f.begin() + 8, f.begin() + 16, f.begin() + 16); }, longest, expected},
        {"an index without that mate", [otherIndex](std::vector<u8>& f) { WriteLE64(f.data() + 8, otherIndex); }, longest,
         without(firstIndex, {otherIndex})},
    };
    for (const Case& c : cases) {
        std::vector<u8> file = good;
        c.apply(file);
        WriteFile(CachePath("Q"), file);
        std::set<u64> read;
        EXPECT_EQ(LoadMaxMateIndexes(*sub, read), c.value) << c.what;
        EXPECT_EQ(read, c.indexes) << c.what;
        std::set<u64> cached;
        EXPECT_EQ(GetMaxMateIndexes(*sub, cached, 2048, true), c.value) << c.what << ": the cache spares the scan";
        EXPECT_EQ(cached, c.indexes) << c.what;
        EXPECT_EQ(ReadAll(CachePath("Q")), file) << c.what << ": a cache file is never rewritten";
        // The navigation shows an index past the type with whatever its decoder writes; its look-up stays
        // inside the table.
        ResetMaxMatePositions();
        TChessboard shown = m_Board;
        u64 skipped = 0;
        for (size_t k = 0; k < c.indexes.size(); ++k) (void)GetNextMaxMatePosition(*sub, shown, nullptr, skipped);
        EXPECT_EQ(GetNextMaxMatePosition(*sub, shown, nullptr, skipped), 0) << c.what;
        ResetMaxMatePositions();
    }
    Release(sub);
}

// The cache file lies below a program folder of any name, also one with letters outside the ANSI code page.
// Windows only: the native build's paths are narrow texts of the C locale, which holds no such letter.
TEST_F(MaxMateIndexes, CacheFilesLiveBelowAProgramFolderOfAnyName)
{
#ifndef _WIN32
    GTEST_SKIP() << "folder names outside ASCII are a Windows matter";
#endif
    const fs::path folder = m_Folder->Path() / fs::path(L"Wie\u017Ca \u0434\u0456\u043C");
    fs::create_directories(folder / "MaxMateIndexesCache");
    const TGlobalGuard programFolder(EngineSettings.ProgramFolder, folder.wstring());
    const TGlobalSubregister sub(PosTypeToMaterialKey("Q"));
    ASSERT_TRUE(SaveMaxMateIndexes(sub, 4, {17, 90}));
    EXPECT_EQ(fs::file_size(folder / "MaxMateIndexesCache" / (PosTypeToFileStem("Q") + ".idx")), 24u);
    std::set<u64> read;
    EXPECT_EQ(LoadMaxMateIndexes(sub, read), 4);
    EXPECT_EQ(read, (std::set<u64>{17, 90}));
}

TEST_F(MaxMateIndexes, WalkForwardsAndBackwardsWithAFieldFilter)
{
    WriteGenerated("R");
    u8 longest = 0;
    const std::set<u64> expected = Reference("R", longest);
    TGlobalSubregister* sub = Load("R");
    ASSERT_GE(expected.size(), 3u) << "mates in " << (int)longest;
    const std::vector<u64> abc(expected.begin(), std::next(expected.begin(), 3));
    ASSERT_GE(expected.size(), 3u);
    MaxMateIndexSet.insert(abc.begin(), abc.end());
    MaxMateCursor = MaxMateIndexSet.begin();
    TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
    u64 skipped = 0;
    auto indexShown = [&] { return GetPositionIndex(*sub, BoardOfFields(board.Fields)); };
    for (u64 index : abc) {
        ASSERT_EQ(GetNextMaxMatePosition(*sub, board, nullptr, skipped), longest);
        EXPECT_EQ(indexShown(), index);
    }
    const TChessboard lastShown = board;
    EXPECT_EQ(GetNextMaxMatePosition(*sub, board, nullptr, skipped), 0) << "none left";
    EXPECT_EQ(std::memcmp(board.Fields, lastShown.Fields, 64), 0) << "the board untouched";
    ASSERT_EQ(GetPreviousMaxMatePosition(*sub, board, nullptr, skipped), longest);
    EXPECT_EQ(indexShown(), abc[1]);
    ASSERT_EQ(GetPreviousMaxMatePosition(*sub, board, nullptr, skipped), longest);
    EXPECT_EQ(indexShown(), abc[0]);
    EXPECT_EQ(GetPreviousMaxMatePosition(*sub, board, nullptr, skipped), -1);
    ASSERT_EQ(GetNextMaxMatePosition(*sub, board, nullptr, skipped), longest);
    EXPECT_EQ(indexShown(), abc[1]) << "forwards after a backward step";
    EXPECT_EQ(skipped, 0u);

    // A field list that no position of the type meets (it holds no black pawn): every index is passed over.
    ResetMaxMatePositions();
    TFieldList<23> fields;
    fields.AddUnique(27);
    EXPECT_EQ(GetNextMaxMatePosition(*sub, board, &fields, skipped), 0);
    EXPECT_EQ(skipped, expected.size()) << "the list was built anew, with every index";
    Release(sub);
}

// A backward step that builds the list: the last position first, and when the field list rejects it, the one
// before it. A table of the type p (a black pawn), whose longest mates stand at two indexes a < b.
TEST_F(MaxMateIndexes, ABackwardStepThatBuildsTheListLooksBeforeARejectedLastPosition)
{
    const TGlobalSubregister shape(PosTypeToMaterialKey("p"));
    const u64 count = shape.GetIndexCount();
    TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
    auto pawnField = [&](u64 index) {
        if (!IndexToBoardMapped(shape, index, board)) return -1;
        for (int f = 0; f < 64; ++f)
            if (board.Fields[f] == 0x82) return f;
        return -1;
    };
    u64 a = 1000;
    while (pawnField(a) < 0) ++a;
    const int fieldOfA = pawnField(a);
    u64 b = a + 1;
    while (pawnField(b) < 0 || pawnField(b) == fieldOfA) ++b;
    const int fieldOfB = pawnField(b);
    int neither = 8;
    while (neither == fieldOfA || neither == fieldOfB) ++neither;
    std::vector<u8> table(count, 0);
    table[0] = PH_PAWN_FIELDS_48;
    table[a] = table[b] = 5;
    WriteFile(PlainPath("p"), table);
    m_Board = BoardFromPlacement("4k3/8/8/8/8/8/p7/4K3");
    m_Board.RecomputeFromSquares(false);
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(m_Board);
    ASSERT_NE(sub, nullptr);
    m_Held.push_back(sub);
    ASSERT_EQ(sub->GetIndexCount(), count);

    const struct {
        int Field;
        i32 Result;
        u64 Shown, Skipped;
    } cases[] = {
        {fieldOfB, 5, b, 0},      // the last position passes
        {fieldOfA, 5, a, 1},      // the last is passed over, the one before it is shown
        {neither, -1, 0, 2},      // both passed over: nothing earlier is left
    };
    for (const auto& c : cases) {
        ResetMaxMatePositions();
        TFieldList<23> fields;
        fields.AddUnique((u8)c.Field);
        u64 skipped = 0;
        EXPECT_EQ(GetPreviousMaxMatePosition(*sub, board, &fields, skipped), c.Result) << "field " << c.Field;
        EXPECT_EQ(skipped, c.Skipped) << "field " << c.Field;
        if (c.Result > 0) {
            TChessboard expected = BoardFromPlacement("8/8/8/8/8/8/8/8");
            ASSERT_TRUE(IndexToBoardMapped(shape, c.Shown, expected));
            EXPECT_EQ(std::memcmp(board.Fields, expected.Fields, 64), 0) << "field " << c.Field;
        }
    }
    Release(sub);
}

} // namespace
