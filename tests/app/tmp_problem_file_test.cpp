// The problem files that carry a position to a new instance: free names, the folder made on first use,
// and the text written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/program/TmpProblemFile.h"
#include "tests/app/TempFolder.h"

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TmpProblemFile, NamesCountUpAndTheFolderIsMadeOnFirstUse)
{
    TTempProgramFolder folder;
    const std::wstring text = L"1 #2\n{\n\tDescription: \u017a\n}\n";
    const auto first = WriteTextToTmpFile(folder.Path(), "12_", &text, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, folder.Path() / "tmp" / "12_1.cp");
    EXPECT_EQ(ReadAll(*first), "UTF-8\r\n\r\n1 #2\r\n{\r\n\tDescription: \xc5\xba\r\n}\r\n");
    const auto second = WriteTextToTmpFile(folder.Path(), "12_", &text, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->filename(), "12_2.cp");
    std::filesystem::create_directory(folder.Path() / "tmp" / "3.cpx");  // a folder takes the name too
    const auto third = WriteTextToTmpFile(folder.Path(), "", nullptr, true);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->filename(), "1.cpx");
    EXPECT_EQ(FindFreeTmpProblemFileName(folder.Path(), "", true).filename(), "2.cpx");
    EXPECT_EQ(ReadAll(*third), "");
}

// The text is written as a text-mode write writes it: every line feed gets its carriage return, one that already
// follows a carriage return too.
TEST(TmpProblemFile, EveryLineFeedIsWrittenAsCrLf)
{
    TTempProgramFolder folder;
    const std::wstring text = L"a\nb\r\nc\r\r\n";
    const auto file = WriteTextToTmpFile(folder.Path(), "", &text, false);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(*file), "UTF-8\r\n\r\na\r\nb\r\r\nc\r\r\r\n");
}

TEST(TmpProblemFile, UnwritableFolderGivesNoFile)
{
    TTempProgramFolder folder;
    std::ofstream(folder.Path() / "tmp") << "a file where the folder should be";
    const std::wstring text = L"x";
    EXPECT_FALSE(WriteTextToTmpFile(folder.Path(), "1_", &text, false));
}

}  // namespace
