/*
 * Exercises the file helpers against the real file system, mostly inside a TTestFolder of each
 * test's own. The tests check return values together with what is on disk afterwards, so a call
 * that reports failure must also have left things as they were. The last two tests look at the
 * folders the program itself works from.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "tests/support/TestFolder.h"

TEST(PlatformFiles, CreatesNestedFoldersAndTellsFilesFromFolders)
{
    TTestFolder folder;
    const auto nested = folder / "SavedTmpRegisterData" / "a" / "b";
    EXPECT_FALSE(DoesFolderExist(nested));
    ASSERT_TRUE(CreateFolder(nested));
    EXPECT_TRUE(CreateFolder(nested)) << "an existing folder is fine";
    EXPECT_TRUE(DoesFolderExist(nested));
    EXPECT_FALSE(DoesFileExist(nested));

    const auto file = nested / "data.bin";
    ASSERT_TRUE(WriteFileReplacing(file, "x"));
    EXPECT_TRUE(DoesFileExist(file));
    EXPECT_FALSE(DoesFolderExist(file));
    // A regular file cannot be a parent folder, so this creation has to fail.
    EXPECT_FALSE(CreateFolder(file / "below a file"));
}

TEST(PlatformFiles, WritesAndReadsBytesUnchanged)
{
    TTestFolder folder;
    const auto file = folder / "bytes.bin";
    // The length is given because the text holds a zero byte, where a plain literal would end
    // after 11 bytes. Line ends and 0x1A are what a Windows text-mode stream would alter.
    const std::string bytes("line\r\nnext\n\0\x1A\xFF end", 18);
    ASSERT_TRUE(WriteFileReplacing(file, bytes));
    std::string read;
    ASSERT_TRUE(ReadWholeFile(file, read));
    EXPECT_EQ(read, bytes);

    // Seven bytes replace eighteen; an old tail left in place would show up in the comparison.
    ASSERT_TRUE(WriteFileReplacing(file, "shorter"));
    ASSERT_TRUE(ReadWholeFile(file, read));
    EXPECT_EQ(read, "shorter");

    // The string still holds "shorter" here, so reading an empty file must succeed and also clear
    // it. A missing file differs: it gives false.
    ASSERT_TRUE(WriteFileReplacing(file, ""));
    ASSERT_TRUE(ReadWholeFile(file, read));
    EXPECT_EQ(read, "");
    EXPECT_FALSE(ReadWholeFile(folder / "missing.bin", read));
}

TEST(PlatformFiles, FailedWritesLeaveTheOldFileAndNoLeftovers)
{
    TTestFolder folder;
    EXPECT_FALSE(WriteFileReplacing(folder / "no folder" / "x.bin", "data"));
    EXPECT_FALSE(WriteFileReplacing(folder.Path(), "data")) << "a folder is not replaced";
    ASSERT_TRUE(CreateFolder(folder / "sub"));
    EXPECT_FALSE(WriteFileReplacing(folder / "sub", "data"));
    // The iterator does not descend, so this counts direct entries only; a temporary file left by
    // a failed write would make it 2.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "only the folder made above";
}

TEST(PlatformFiles, MovesReplacingAndRemoves)
{
    TTestFolder folder;
    const auto from = folder / "new.tmpReg";
    const auto to = folder / "old.tmpReg";
    ASSERT_TRUE(WriteFileReplacing(from, "new"));
    ASSERT_TRUE(WriteFileReplacing(to, "old"));
    ASSERT_TRUE(MoveFileReplacing(from, to));
    EXPECT_FALSE(DoesFileExist(from));
    EXPECT_EQ(TTestFolder::ReadBytes(to), "new");
    EXPECT_FALSE(MoveFileReplacing(from, to)) << "the source is gone";
    EXPECT_EQ(TTestFolder::ReadBytes(to), "new");

    EXPECT_TRUE(RemoveFile(to));
    EXPECT_FALSE(DoesFileExist(to));
    EXPECT_FALSE(RemoveFile(to));
    EXPECT_FALSE(RemoveFile(folder.Path())) << "folders are not removed as files";
    EXPECT_TRUE(DoesFolderExist(folder.Path()));
}

TEST(PlatformFiles, ProgramFolderIsTheCurrentDirectory)
{
    // Both sides are resolved first, so links or dots in one spelling do not make equal folders
    // differ.
    EXPECT_EQ(std::filesystem::weakly_canonical(GetProgramFolder()),
              std::filesystem::weakly_canonical(std::filesystem::current_path()));
}

// kvbench finds the tables beside itself whatever the current directory: the folder of the running program.
TEST(PlatformFiles, ExecutableFolderHoldsTheRunningProgram)
{
    const std::filesystem::path folder = GetExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_TRUE(DoesFolderExist(folder)) << folder;
    bool found = false;
    // The stem drops the extension, so the name matches with or without ".exe". Renaming the test
    // program means changing it here too.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().stem() == "kvtests_platform") found = true;
    EXPECT_TRUE(found) << "no kvtests_platform in " << folder;
}
