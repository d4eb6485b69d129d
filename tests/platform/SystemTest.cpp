/*
 * Checks system queries whose exact values depend on the machine, so the tests use bounds,
 * relations between values and the shape of the text. Time and process id are compared with
 * independent readings where possible.
 */
#include <cstdio>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "platform/System.h"
#include "platform/Threads.h"

TEST(PlatformSystem, CountsProcessors)
{
    uint32_t logical = GetLogicalProcessorCount();
    uint32_t physical = GetPhysicalCoreCount();
    EXPECT_GE(logical, 1u);
    EXPECT_GE(physical, 1u);
    EXPECT_LE(physical, logical);
}

TEST(PlatformSystem, ReadsPhysicalMemory)
{
    TMemoryStatus status = GetMemoryStatus();
    EXPECT_GT(status.TotalPhysicalBytes, 64ull << 20);
    EXPECT_GT(status.AvailablePhysicalBytes, 0u);
    EXPECT_LE(status.AvailablePhysicalBytes, status.TotalPhysicalBytes);
    EXPECT_EQ(GetTotalPhysicalMemory(), status.TotalPhysicalBytes);
}

TEST(PlatformSystem, FormatsLocalTimeForLogs)
{
    std::time_t now = std::time(nullptr);
    std::string text = FormatLocalTimeNow();
    // A date of 10 characters, a blank and a time of 8 make 19.
    ASSERT_EQ(text.size(), 19u) << text;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    // The final %c would match any leftover character and raise the count to 7.
    ASSERT_EQ(std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &tail), 6)
        << text;
    // sscanf lets numbers start with blanks or a sign, so the separators are checked by position
    // as well.
    for (size_t at : {4u, 7u})
        EXPECT_EQ(text[at], '-') << text;
    EXPECT_EQ(text[10], ' ') << text;
    EXPECT_EQ(text[13], ':') << text;
    EXPECT_EQ(text[16], ':') << text;
    const std::tm* local = std::localtime(&now);
    EXPECT_EQ(year, local->tm_year + 1900);
    // A second of 60 is allowed for leap seconds.
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 60) << text;

    std::string prefix = MakeLogLinePrefix();
    // After the 19 characters of time, process 1234 would give ", 1234: ".
    EXPECT_EQ(prefix.substr(19), ", " + std::to_string(GetOwnProcessId()) + ": ");
    EXPECT_GT(GetOwnProcessId(), 0u);
}

TEST(PlatformSystem, TickCountFollowsSleeps)
{
    uint64_t before = GetTickCountMs();
    SleepMilliseconds(50);
    uint64_t elapsed = GetTickCountMs() - before;
    // Windows tick counts move in steps of about 16 ms, so either end may be read up to one step late.
    EXPECT_GE(elapsed, 25u);
    // The upper limit is wide because a busy machine may wake the thread late.
    EXPECT_LT(elapsed, 5000u);
}
