// The temporary register's files as the window's commands save and load them: a complete file or none, an
// empty register writes nothing, and a bad file leaves the register as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/program/TempRegisterFiles.h"
#include "platform/Files.h"
#include "problems/ProblemContext.h"
#include "registers/temporary/TemporaryRegister.h"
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

TEST(TempRegisterFiles, AnEmptyRegisterWritesNoFileAndKeepsAnOldOne)
{
    TTempProgramFolder folder;
    const std::filesystem::path path = folder.Path() / "kept.tmpReg";
    TAggregatedTemporaryChessboardRegister full;
    PrepareRegister(full);
    full.Add(9, MakePosition(1).data(), HeurK, ParamsK);
    ASSERT_EQ(SaveTemporaryRegisterFile(full, path, 1, true, 9).Status, TTempRegisterSaveStatus::Written);
    const std::string before = FileBytes(path);

    TAggregatedTemporaryChessboardRegister empty;
    PrepareRegister(empty);
    EXPECT_EQ(SaveTemporaryRegisterFile(empty, path, 1, true, 9).Status, TTempRegisterSaveStatus::Empty);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(SaveTemporaryRegisterFile(empty, folder.Path() / "new.tmpReg", 1, false, 9).Status, TTempRegisterSaveStatus::Empty);
    EXPECT_FALSE(DoesFileExist(folder.Path() / "new.tmpReg"));
}

TEST(TempRegisterFiles, AFailedSaveLeavesNoFile)
{
    TTempProgramFolder folder;
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg);
    reg.Add(9, MakePosition(3).data(), HeurK, ParamsK);
    // The default folder is not created by the save: the write fails and nothing appears.
    const std::filesystem::path path = folder.Path() / "missing" / "x.tmpReg";
    EXPECT_EQ(SaveTemporaryRegisterFile(reg, path, 1, true, 9).Status, TTempRegisterSaveStatus::WriteFailed);
    EXPECT_FALSE(DoesFileExist(path));
}

TEST(TempRegisterFiles, MissingOrDamagedFilesLeaveTheRegisterAlone)
{
    TTempProgramFolder folder;
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg);
    reg.Add(9, MakePosition(4).data(), HeurK, ParamsK);
    const u32 count = reg.GetElementsCount();
    std::string error;
    EXPECT_EQ(LoadTemporaryRegisterFile(reg, folder.Path() / "none.tmpReg", 16384, false, error), TTempRegisterLoadStatus::OpenFailed);

    // A good file cut short in the middle of its records.
    TAggregatedTemporaryChessboardRegister source;
    PrepareRegister(source);
    for (u32 i = 10; i < 40; ++i) source.Add(9, MakePosition(i).data(), HeurK, ParamsK);
    const std::filesystem::path good = folder.Path() / "good.tmpReg";
    ASSERT_EQ(SaveTemporaryRegisterFile(source, good, 1, false, 9).Status, TTempRegisterSaveStatus::Written);
    const std::string bytes = FileBytes(good);
    const std::filesystem::path cut = folder.Path() / "cut.tmpReg";
    ASSERT_TRUE(WriteFileReplacing(cut, std::string_view(bytes).substr(0, bytes.size() / 2 + 3)));
    const TTempRegisterLoadStatus status = LoadTemporaryRegisterFile(reg, cut, 16384, false, error);
    EXPECT_NE(status, TTempRegisterLoadStatus::Loaded);
    EXPECT_EQ(reg.GetElementsCount(), count);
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
