// The temporary register's files as the window's commands save and load them: a complete file or none (the
// old one kept), an empty register writes a file without records, and a damaged file is read record by record
// and reported as read with errors.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/program/TempRegisterFiles.h"
#include "platform/Files.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "tests/app/TempFolder.h"
#include "tests/registers/RegisterTestSupport.h"

namespace {

constexpr u32 HeurK = 4096, ParamsK = 7;

std::string FileBytes(const std::filesystem::path& path)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

TEST(TempRegisterFiles, SavedRegistersLoadBackPackedAndPlain)
{
    TTempProgramFolder folder;
    for (const bool bPacked : {true, false}) {
        TAggregatedTemporaryChessboardRegister reg;
        PrepareRegister(reg);
        for (u32 i = 0; i < 50; ++i) reg.Add(9, MakePosition(i).data(), HeurK, ParamsK);
        const std::filesystem::path path = folder.Path() / (bPacked ? "packed.tmpReg" : "plain.tmpReg");
        const TTempRegisterSaveResult saved = SaveTemporaryRegisterFile(reg, path, 1, bPacked, 9);
        ASSERT_EQ(saved.Status, TTempRegisterSaveStatus::Written) << bPacked;
        EXPECT_TRUE(saved.bAllLevels);
        EXPECT_EQ(saved.Bytes, FileBytes(path).size());

        TAggregatedTemporaryChessboardRegister loaded;
        PrepareRegister(loaded);
        std::string error;
        EXPECT_EQ(LoadTemporaryRegisterFile(loaded, path, 16384, false, error), TTempRegisterLoadStatus::Loaded) << error;
        for (u32 i = 0; i < 50; ++i)
            EXPECT_EQ(loaded.Find(5, MakePosition(i).data(), HeurK, ParamsK), reg.Find(5, MakePosition(i).data(), HeurK, ParamsK)) << i;
        EXPECT_EQ(loaded.GetElementsCount(), reg.GetElementsCount());
    }
}

TEST(TempRegisterFiles, AnEmptyRegisterIsSavedAsAFileWithoutRecords)
{
    TTempProgramFolder folder;
    const std::filesystem::path path = folder.Path() / "kept.tmpReg";
    TAggregatedTemporaryChessboardRegister full;
    PrepareRegister(full);
    full.Add(9, MakePosition(1).data(), HeurK, ParamsK);
    ASSERT_EQ(SaveTemporaryRegisterFile(full, path, 1, true, 9).Status, TTempRegisterSaveStatus::Written);
    ASSERT_FALSE(FileBytes(path).empty());

    TAggregatedTemporaryChessboardRegister empty;
    PrepareRegister(empty);
    for (const bool bPacked : {true, false}) {
        const std::filesystem::path target = folder.Path() / (bPacked ? "kept.tmpReg" : "new.tmpReg");
        const TTempRegisterSaveResult saved = SaveTemporaryRegisterFile(empty, target, 1, bPacked, 9);
        EXPECT_EQ(saved.Status, TTempRegisterSaveStatus::Written) << bPacked;
        EXPECT_TRUE(DoesFileExist(target)) << bPacked;
        // The file holds the levels' block headers and no record: it loads back as an empty register.
        TAggregatedTemporaryChessboardRegister loaded;
        PrepareRegister(loaded);
        std::string error;
        EXPECT_EQ(LoadTemporaryRegisterFile(loaded, target, 16384, false, error), TTempRegisterLoadStatus::Loaded) << error;
        EXPECT_EQ(loaded.GetElementsCount(), 0u) << bPacked;
        EXPECT_FALSE(DoesFileExist(folder.Path() / (target.filename().string() + ".new")));
    }
}

// A plain save writes the levels that fit within its limit and no more.
TEST(TempRegisterFiles, APlainSaveStaysWithinItsLimit)
{
    TTempProgramFolder folder;
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg);
    // About 20000 records of 68 bytes: more than one megabyte.
    for (u32 i = 0; i < 20000; ++i) reg.Add((u16)(1 + 2 * (i % 5)), MakePosition(i).data(), 0, 0);
    const std::filesystem::path path = folder.Path() / "limited.tmpReg";
    const TTempRegisterSaveResult saved = SaveTemporaryRegisterFile(reg, path, 1, false, 9);
    ASSERT_EQ(saved.Status, TTempRegisterSaveStatus::Written);
    EXPECT_LE(FileBytes(path).size(), (size_t)1 << 20);
    EXPECT_FALSE(saved.bAllLevels);
}

TEST(TempRegisterFiles, AFileThatCannotBeCreatedIsAnOpenFailure)
{
    TTempProgramFolder folder;
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg);
    reg.Add(9, MakePosition(3).data(), HeurK, ParamsK);
    // The default folder is not created by the save: the file cannot be opened and nothing appears.
    const std::filesystem::path path = folder.Path() / "missing" / "x.tmpReg";
    for (const bool bPacked : {true, false}) {
        EXPECT_EQ(SaveTemporaryRegisterFile(reg, path, 1, bPacked, 9).Status, TTempRegisterSaveStatus::OpenFailed);
        EXPECT_FALSE(DoesFileExist(path));
    }
}

TEST(TempRegisterFiles, DamagedFilesAreReadWithErrors)
{
    TTempProgramFolder folder;
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg, 16384);
    reg.Add(9, MakePosition(4).data(), HeurK, ParamsK);
    const u32 count = reg.GetElementsCount();
    std::string error;
    EXPECT_EQ(LoadTemporaryRegisterFile(reg, folder.Path() / "none.tmpReg", 16384, false, error), TTempRegisterLoadStatus::OpenFailed);

    // A file that is no register at all: read with errors, nothing crashes, and what the register held stays.
    // Its seven whole records hold one position of bytes that are no figure codes, entered once (no board
    // ever meets it); the 24 bytes after them are no whole record.
    const std::filesystem::path text = folder.Path() / "text.tmpReg";
    ASSERT_TRUE(WriteFileReplacing(text, std::string(500, 'x')));
    EXPECT_EQ(LoadTemporaryRegisterFile(reg, text, 16384, false, error), TTempRegisterLoadStatus::LoadedWithErrors);
    EXPECT_EQ(reg.GetElementsCount(), count + 1);
    EXPECT_EQ(reg.Find(9, MakePosition(4).data(), HeurK, ParamsK), TR_DOUBTFUL);

    // A good file cut short in the middle of its records: the records before the cut are read.
    TAggregatedTemporaryChessboardRegister source;
    PrepareRegister(source);
    for (u32 i = 10; i < 40; ++i) source.Add(9, MakePosition(i).data(), HeurK, ParamsK);
    const std::filesystem::path good = folder.Path() / "good.tmpReg";
    ASSERT_EQ(SaveTemporaryRegisterFile(source, good, 1, false, 9).Status, TTempRegisterSaveStatus::Written);
    const std::string bytes = FileBytes(good);
    const std::filesystem::path cut = folder.Path() / "cut.tmpReg";
    ASSERT_TRUE(WriteFileReplacing(cut, std::string_view(bytes).substr(0, bytes.size() / 2 + 3)));
    const u32 before = reg.GetElementsCount();
    EXPECT_EQ(LoadTemporaryRegisterFile(reg, cut, 16384, false, error), TTempRegisterLoadStatus::LoadedWithErrors);
    EXPECT_GT(reg.GetElementsCount(), before);
    EXPECT_LT(reg.GetElementsCount(), before + 30);
}

TEST(TempRegisterFiles, DefaultFilesFollowThePosition)
{
    TTempProgramFolder folder;
    TProblemContext a, b;
    a.StartBoard->Fields[10] = 0x41;
    b.StartBoard->Fields[11] = 0x41;
    const std::filesystem::path pathA = GetDefaultTempRegisterPath(a);
    EXPECT_EQ(pathA.parent_path(), folder.Path() / "SavedTmpRegisterData");
    EXPECT_EQ(pathA.extension(), ".tmpReg");
    EXPECT_NE(pathA, GetDefaultTempRegisterPath(b));
    EXPECT_EQ(pathA, GetDefaultTempRegisterPath(a));
}

TEST(TempRegisterFiles, TheNoteNamesTheLevelsThatFitted)
{
    EXPECT_EQ(FormatSavedLevelsNote(9, 4), L"\n\nPositions that fitted in the required size start from #5 to #3.");
    EXPECT_EQ(FormatSavedLevelsNote(5, 1), L"\n\nPositions that fitted in the required size start from #3 to #1.");
}

}  // namespace
