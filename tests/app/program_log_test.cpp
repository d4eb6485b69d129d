/*
 * Writes lines through the program log into a temporary program folder and reads Wendmoor.log back
 * from that folder. The tests construct their TTempProgramFolder before the first write, because
 * the log path they check lies under its Path(). ReadLines splits the file into a vector, so that
 * a test can judge the number of lines as well as their text. The prefix of problem lines is also
 * checked as a plain string, without a file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/program/ProgramLog.h"
#include "platform/System.h"
#include "solving/results/SolveReportTexts.h"

namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Where the stream does not translate CR LF, getline leaves the CR at the end, and an
        // empty record would read as "\r" instead of "".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(ProgramLog, LinesCarryTimeAndProcessId)
{
    TTempProgramFolder folder;
    WriteLogLine("Program opened (%s)", "C:\\Karvenlode\\Karvenlode.exe");
    // Without an argument the text is no format: its %s has to reach the file unchanged.
    WriteLogLine("plain %s text without argument");
    const std::vector<std::string> lines = ReadLines(folder.Path() / "Wendmoor.log");
    ASSERT_EQ(lines.size(), 2u);
    // Group 1 is the process id, group 2 the message. The match results point into the strings of
    // lines, which must therefore outlive them.
    const std::regex prefix(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}, (\d+): (.*)$)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, prefix)) << lines[0];
    EXPECT_EQ(match[1].str(), std::to_string(GetOwnProcessId()));
    EXPECT_EQ(match[2].str(), "Program opened (C:\\Karvenlode\\Karvenlode.exe)");
    ASSERT_TRUE(std::regex_match(lines[1], match, prefix));
    EXPECT_EQ(match[2].str(), "plain %s text without argument");
}

TEST(ProgramLog, FormatCharactersInTheArgumentAreText)
{
    TTempProgramFolder folder;
    // The conversions in the argument would be interpreted if the joined text went through a
    // formatter a second time.
    WriteLogLine("Engine stopped: %s", "%s%n%d 100%");
    const std::vector<std::string> lines = ReadLines(folder.Path() / "Wendmoor.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Engine stopped: %s%n%d 100%"), std::string::npos);
}

TEST(ProgramLog, DeletedLogIsCreatedAgain)
{
    TTempProgramFolder folder;
    WriteLogLine("first");
    std::filesystem::remove(folder.Path() / "Wendmoor.log");
    WriteLogLine("second");
    const std::vector<std::string> lines = ReadLines(folder.Path() / "Wendmoor.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("second"), std::string::npos);
}

TEST(ProgramLog, UnwritableLogLosesTheLineQuietly)
{
    TTempProgramFolder folder;
    // The parent folder does not exist, so the file cannot be opened; the write must neither throw
    // nor create that folder.
    ProgramLogPath = (folder.Path() / "no such folder" / "Wendmoor.log").wstring();
    WriteLogLine("lost");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "no such folder"));
}

TEST(ProgramLog, ProblemLinePrefix)
{
    // The number passed is in plies: 5 plies are three White and two Black moves, hence #3.
    EXPECT_EQ(FormatProblemLogPrefix("8/8/8/8/8/8/8/K6k", 5, false), "8/8/8/8/8/8/8/K6k #3: ");
    EXPECT_EQ(FormatProblemLogPrefix("8/8/8/8/8/8/8/K6k", 5, true), "8/8/8/8/8/8/8/K6k #3 (AllSolutions) : ");
    TTempProgramFolder folder;
    WriteProblemLogLine("4k3/8/8/8/8/8/8/4K3", 1, "Engine has completed: %s", "Kf7 found", false);
    const std::vector<std::string> lines = ReadLines(folder.Path() / "Wendmoor.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(": 4k3/8/8/8/8/8/8/4K3 #1: Engine has completed: Kf7 found"), std::string::npos);
}

// The record of a left problem's finished solve ends in an empty line; the next record starts on its own line.
TEST(ProgramLog, LeftProblemRecordIsFollowedByAnEmptyLine)
{
    TTempProgramFolder folder;
    WriteProblemLogLine("4k3/8/8/8/8/8/8/4K3", 1, LeftProblemCompletionLogFormat(), "Kf7 found", true);
    WriteLogLine("next");
    const std::vector<std::string> lines = ReadLines(folder.Path() / "Wendmoor.log");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("4k3/8/8/8/8/8/8/4K3 #1 (AllSolutions) : Engine has completed: Kf7 found"), std::string::npos);
    EXPECT_EQ(lines[1], "");
    EXPECT_NE(lines[2].find(": next"), std::string::npos);
}

}  // namespace
