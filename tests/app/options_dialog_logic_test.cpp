/*
 * Checks how the text typed into the options dialog becomes engine settings, and what the user is
 * told about it. The fixture puts the global settings into a known state and reads them into a
 * dialog input; a test edits that input, passes it to ApplyOptionsDialogInput and compares the
 * returned flags and notices, and then EngineSettings itself, with what it expects. A refusal
 * leaves the settings as they were, while a warning alone does not stop the apply. The last test
 * calls the text helpers directly.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/Options.h"
#include "platform/System.h"
#include "solving/dialogs/OptionsDialogLogic.h"

namespace {

// EngineSettings and LanguageId are global, so the fixture has to clean up after each test, or one
// test's values would leak into the next.
class OptionsDialogLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedLanguage = LanguageId;
        // The tests look for English fragments in the notices, so the language is fixed first.
        LanguageId = 1;
        ResetOptionsToDefaults();
        // 4 threads on 2 levels make 4 + 16 = 20 threads, well within the budget, so a test that
        // edits another field is not refused because of its threads.
        EngineSettings.ThreadsPerLevel = 4;
        EngineSettings.MultithreadingLevels = 2;
        RecomputeMemoryQuotas();
        // Read last, so that the input mirrors the settings made above and applying it untouched
        // changes nothing.
        m_Input = ReadOptionsIntoDialogInput();
    }
    void TearDown() override
    {
        ResetOptionsToDefaults();
        // Put back after the reset, so that whatever the reset does to the language cannot outlast
        // the test.
        LanguageId = m_SavedLanguage;
    }
    // Kind and fragment must match in the same notice: a warning with the right words does not
    // count as a refusal.
    static bool HasNotice(const TOptionsApplyResult& result, TNoticeKind kind, const std::wstring& part)
    {
        for (const TOptionsNotice& notice : result.notices)
            if (notice.kind == kind && notice.text.find(part) != std::wstring::npos) return true;
        return false;
    }

    TOptionsDialogInput m_Input;
    int m_SavedLanguage = 1;
};

TEST_F(OptionsDialogLogicTest, UnchangedInputApplies)
{
    const TOptionsApplyResult result = ApplyOptionsDialogInput(m_Input);
    EXPECT_TRUE(result.bApplied);
    EXPECT_FALSE(result.bThreadSettingsChanged);
    EXPECT_FALSE(result.bManualEngineControlChanged);
    EXPECT_TRUE(result.notices.empty());
}

// A ratio is a whole number from 0 to 100, with blanks allowed around it. The long row of nines
// does not fit in 64 bits and must be refused, not wrapped into the range.
TEST_F(OptionsDialogLogicTest, RatioFields)
{
    const struct {
        const wchar_t* text;
        bool bAccepted;
    } cases[] = {{L" 50 ", true}, {L"100", true}, {L"0", true}, {L"101", false}, {L"5a", false},
                 {L"-5", false},  {L"", false},   {L"   ", false}, {L"99999999999999999999999", false}};
    for (const auto& c : cases) {
        ResetOptionsToDefaults();
        TOptionsDialogInput input = m_Input;
        input.tempRegRatio = c.text;
        TOptionsApplyResult result = ApplyOptionsDialogInput(input);
        EXPECT_EQ(result.bApplied, c.bAccepted) << WideToUtf8(c.text);
        if (!c.bAccepted) {
            EXPECT_TRUE(HasNotice(result, TNoticeKind::Refusal, L"temporary data"));
        }
        // Starts again from the fixture's input, so that the text tried in the other field cannot
        // decide this result.
        input = m_Input;
        input.precalcRatio = c.text;
        result = ApplyOptionsDialogInput(input);
        EXPECT_EQ(result.bApplied, c.bAccepted) << WideToUtf8(c.text);
        if (!c.bAccepted) {
            EXPECT_TRUE(HasNotice(result, TNoticeKind::Refusal, L"precalculated data"));
        }
    }
    m_Input.tempRegRatio = L" 50 ";
    ASSERT_TRUE(ApplyOptionsDialogInput(m_Input).bApplied);
    EXPECT_EQ(EngineSettings.MaxMemRatioForTempReg, 50);
    // The quota is derived from the ratio, so an apply has to recompute it along with storing the
    // percentage.
    EXPECT_EQ(EngineSettings.TempRegMemoryQuotaMB, ComputeTempRegQuotaMB(50, GetTotalPhysicalMemory()));
}

// The scheduler field takes a leading number, so "7x" counts as 7, where the ratio fields refuse
// "5a". 257 would pass as 1 if it were cut to 8 bits before the range check, and "x" must not pass
// as 0.
TEST_F(OptionsDialogLogicTest, SchedulerAndTablebaseLevels)
{
    const struct {
        const wchar_t* scheduler;
        bool bAccepted;
        int stored;
    } schedulerCases[] = {{L"0", true, 0}, {L"9", true, 9}, {L"7x", true, 7}, {L"10", false, 0},
                          {L"257", false, 0}, {L"x", false, 0}, {L"", false, 0}, {L"-1", false, 0}};
    for (const auto& c : schedulerCases) {
        // Brings back the default of 6 levels, so a value stored by an earlier row cannot satisfy
        // this one.
        ResetOptionsToDefaults();
        TOptionsDialogInput input = m_Input;
        input.schedulerLevels = c.scheduler;
        const TOptionsApplyResult result = ApplyOptionsDialogInput(input);
        EXPECT_EQ(result.bApplied, c.bAccepted) << WideToUtf8(c.scheduler);
        if (c.bAccepted) {
            EXPECT_EQ(EngineSettings.SchedulerLevels, c.stored);
        } else {
            EXPECT_TRUE(HasNotice(result, TNoticeKind::Refusal, L"(min=0, max=9)."));
        }
    }
    // -1 and 255 are both valid and have the same low 8 bits, so the check needs a wider type.
    // 65535 has the bits of a 16-bit -1 and is still refused.
    const struct {
        const wchar_t* levels;
        bool bAccepted;
    } lichessCases[] = {{L"-1", true}, {L"255", true}, {L"0", true}, {L"-2", false}, {L"256", false}, {L"65535", false}};
    for (const auto& c : lichessCases) {
        TOptionsDialogInput input = m_Input;
        input.lichessLevels = c.levels;
        const TOptionsApplyResult result = ApplyOptionsDialogInput(input);
        EXPECT_EQ(result.bApplied, c.bAccepted) << WideToUtf8(c.levels);
        if (!c.bAccepted) {
            EXPECT_TRUE(HasNotice(result, TNoticeKind::Refusal,
                                  GetTablebaseServiceHostText() + L" (min=-1, max=255)."));
        }
    }
}

TEST_F(OptionsDialogLogicTest, SchedulerOffWithCustomSchedulerWarns)
{
    m_Input.schedulerLevels = L"0";
    m_Input.bCustomScheduler = true;
    const TOptionsApplyResult result = ApplyOptionsDialogInput(m_Input);
    EXPECT_TRUE(result.bApplied);
    EXPECT_TRUE(HasNotice(result, TNoticeKind::Warning, L"Note: Due to SchedulerLevels=0, Custom scheduler will be off"));
}

// A thread count below 2, or a text without a number, becomes 1. The 7 levels typed with it then
// become 1 as well, without the truncation remark.
TEST_F(OptionsDialogLogicTest, ThreadCountsAreClamped)
{
    for (const wchar_t* threads : {L"1", L"0", L"", L"abc", L"-3"}) {
        TOptionsDialogInput input = m_Input;
        input.threadsPerLevel = threads;
        input.multithreadingLevels = L"7";
        const TOptionsApplyResult result = ApplyOptionsDialogInput(input);
        EXPECT_TRUE(result.bApplied) << WideToUtf8(threads);
        EXPECT_EQ(EngineSettings.ThreadsPerLevel, 1u) << WideToUtf8(threads);
        EXPECT_EQ(EngineSettings.MultithreadingLevels, 1) << WideToUtf8(threads);
        EXPECT_FALSE(HasNotice(result, TNoticeKind::Remark, L"truncated")) << WideToUtf8(threads);
    }
    // The loop left 1 thread on 1 level, so this apply changes both numbers and raises the flag.
    // 64 is the highest count and is stored as typed, hence no notice.
    m_Input.threadsPerLevel = L"64";
    m_Input.multithreadingLevels = L"2";
    TOptionsApplyResult result = ApplyOptionsDialogInput(m_Input);
    EXPECT_TRUE(result.bApplied);
    EXPECT_EQ(EngineSettings.ThreadsPerLevel, 64u);
    EXPECT_TRUE(result.bThreadSettingsChanged);
    EXPECT_TRUE(result.notices.empty());
}

// A thread count above 64 becomes 64: 100 threads pass on 2 levels (4,160 threads) and are refused only on 3,
// with every option typed in the same apply kept at its previous value.
TEST_F(OptionsDialogLogicTest, ThreadCountsAboveTheLimitBecomeTheLimit)
{
    const struct {
        const wchar_t* threads;
        const wchar_t* levels;
        bool bApplied;
        uint64_t stored;
    } cases[] = {{L"65", L"1", true, 64}, {L"100", L"2", true, 64}, {L"100", L"3", false, 4}, {L"46", L"1", true, 46}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.threads) + "^" + WideToUtf8(c.levels));
        TOptionsDialogInput input = m_Input;
        input.threadsPerLevel = c.threads;
        input.multithreadingLevels = c.levels;
        // 3 differs from the default 6, so this field shows whether the rest of the input was
        // stored or put back together with the threads.
        input.schedulerLevels = L"3";
        const TOptionsApplyResult result = ApplyOptionsDialogInput(input);
        EXPECT_EQ(result.bApplied, c.bApplied);
        EXPECT_EQ(EngineSettings.ThreadsPerLevel, c.stored);
        EXPECT_EQ(EngineSettings.SchedulerLevels, c.bApplied ? 3 : 6);
        if (c.bApplied) EXPECT_TRUE(result.notices.empty());
        else EXPECT_TRUE(HasNotice(result, TNoticeKind::Refusal, L"Too many threads and/or multithreading levels."));
        // Restores the previous values that the refused row expects to find. Without this, 100
        // threads on 3 levels would come back to the 64 threads and 3 scheduler levels stored by
        // the row before.
        ResetOptionsToDefaults();
        EngineSettings.ThreadsPerLevel = 4;
        EngineSettings.MultithreadingLevels = 2;
    }
}

// 0 levels become 1 with a remark, whereas -4 becomes 1 without one.
TEST_F(OptionsDialogLogicTest, LevelsAreAdjustedWithARemark)
{
    const struct {
        const wchar_t* levels;
        int stored;
        bool bRemark;
    } cases[] = {{L"0", 1, true}, {L"65", 64, false}, {L"-4", 1, false}, {L"3", 3, false}};
    for (const auto& c : cases) {
        TOptionsDialogInput input = m_Input;
        // With 4 threads the accepted rows stay far within the budget: 3 levels make 4 + 16 + 64 =
        // 84 threads.
        input.threadsPerLevel = c.stored == 64 ? L"2" : L"4";
        input.multithreadingLevels = c.levels;
        const TOptionsApplyResult result = ApplyOptionsDialogInput(input);
        if (c.stored == 64) {
            // 2^1 + ... + 2^64 is far beyond the budget: refused, nothing changed; the remark of the
            // adjusted levels comes first.
            EXPECT_FALSE(result.bApplied);
            ASSERT_EQ(result.notices.size(), 2u);
            EXPECT_EQ(result.notices[0].kind, TNoticeKind::Remark);
            EXPECT_NE(result.notices[0].text.find(L"truncated/adjusted"), std::wstring::npos);
            EXPECT_EQ(result.notices[1].text, L"Too many threads and/or multithreading levels.");
            // The branch has checked the notices itself, so bRemark is not compared for this row.
            continue;
        }
        EXPECT_TRUE(result.bApplied) << WideToUtf8(c.levels);
        EXPECT_EQ(EngineSettings.MultithreadingLevels, c.stored) << WideToUtf8(c.levels);
        EXPECT_EQ(HasNotice(result, TNoticeKind::Remark, L"truncated/adjusted"), c.bRemark) << WideToUtf8(c.levels);
    }
}

// The numbers beside the calls are sums over the levels: 31 + 961 + 29,791 = 30,783 passes and 32
// + 1,024 + 32,768 = 33,824 does not, so the limit lies between them.
TEST_F(OptionsDialogLogicTest, ThreadBudget)
{
    EXPECT_TRUE(IsThreadBudgetAcceptable(4, 2));
    EXPECT_TRUE(IsThreadBudgetAcceptable(31, 3));   // 30,783
    EXPECT_FALSE(IsThreadBudgetAcceptable(32, 3));  // 33,824
    EXPECT_TRUE(IsThreadBudgetAcceptable(64, 2));   // 4,160
    // 64^64 is 2^384, so the answer must hold even where a plain 64-bit sum would overflow.
    EXPECT_FALSE(IsThreadBudgetAcceptable(64, 64));
}

// The typed values all differ from the current ones and are valid by themselves. It is the thread
// total, 64 + 4,096 + 262,144 = 266,304, that refuses the input, and the other fields must go back
// with it.
TEST_F(OptionsDialogLogicTest, RefusalPutsEveryOptionBack)
{
    EngineSettings.MaxMemRatioForTempReg = 20;
    EngineSettings.SchedulerLevels = 6;
    EngineSettings.LichessLevels = 1;
    const uint64_t threadsBefore = EngineSettings.ThreadsPerLevel;
    m_Input.tempRegRatio = L"33";
    m_Input.precalcRatio = L"44";
    m_Input.schedulerLevels = L"3";
    m_Input.lichessLevels = L"5";
    m_Input.threadsPerLevel = L"64";
    m_Input.multithreadingLevels = L"3";
    const TOptionsApplyResult result = ApplyOptionsDialogInput(m_Input);
    EXPECT_FALSE(result.bApplied);
    // 64 threads and 3 levels are within their own limits, so no remark about an adjustment joins
    // the refusal.
    ASSERT_EQ(result.notices.size(), 1u);
    EXPECT_EQ(result.notices[0].text, L"Too many threads and/or multithreading levels.");
    EXPECT_EQ(EngineSettings.MaxMemRatioForTempReg, 20);
    EXPECT_EQ(EngineSettings.MaxMemRatioForPrecalculatedData, 20);
    EXPECT_EQ(EngineSettings.SchedulerLevels, 6);
    EXPECT_EQ(EngineSettings.LichessLevels, 1);
    EXPECT_EQ(EngineSettings.ThreadsPerLevel, threadsBefore);
    EXPECT_EQ(EngineSettings.MultithreadingLevels, 2);
}

TEST_F(OptionsDialogLogicTest, ManualEngineControlWarnsOnlyWhenSwitchedOn)
{
    m_Input.bEnableManualEngineControl = true;
    TOptionsApplyResult result = ApplyOptionsDialogInput(m_Input);
    EXPECT_TRUE(result.bManualEngineControlChanged);
    EXPECT_TRUE(HasNotice(result, TNoticeKind::Warning, L"manual engine control"));
    // The setting is on by now, so the same input is no change and brings no second warning.
    result = ApplyOptionsDialogInput(m_Input);
    EXPECT_FALSE(result.bManualEngineControlChanged);
    EXPECT_TRUE(result.notices.empty());
}

TEST_F(OptionsDialogLogicTest, ChoicesAndLogWarning)
{
    m_Input.bLogMoves = true;
    m_Input.minimizeToTray = 0;
    m_Input.warnAboutSecondInstance = 1;
    m_Input.bQuickMode = false;
    const TOptionsApplyResult result = ApplyOptionsDialogInput(m_Input);
    EXPECT_TRUE(result.bApplied);
    EXPECT_TRUE(EngineSettings.LogMoves);
    EXPECT_EQ(EngineSettings.MinimizeToTray, 0);
    EXPECT_EQ(EngineSettings.WarnAboutSecondInstanceOfProgram, 1);
    EXPECT_FALSE(EngineSettings.QuickMode);
    EXPECT_TRUE(HasNotice(result, TNoticeKind::Warning, L"switch off scheduler"));
}

// The two readers differ in strictness: ReadDialogNumberText allows blanks around the digits but
// no sign and no gap, while ReadLeadingNumber skips blanks, takes a minus sign and stops at the
// first character that is no digit.
TEST(OptionsDialogTexts, NumbersAndQuotas)
{
    uint64_t value = 0;
    EXPECT_TRUE(ReadDialogNumberText(" 42 ", value));
    EXPECT_EQ(value, 42u);
    EXPECT_FALSE(ReadDialogNumberText("+4", value));
    EXPECT_FALSE(ReadDialogNumberText("4 2", value));
    const TLeadingNumber number = ReadLeadingNumber("  -12abc");
    EXPECT_EQ(number.value, -12);
    EXPECT_FALSE(number.bStartsWithDigitZero);
    // The two flags let a caller tell a typed 0 from a text without a number.
    EXPECT_TRUE(ReadLeadingNumber("0").bStartsWithDigitZero);
    EXPECT_TRUE(ReadLeadingNumber(" ").bEmpty);

    const uint64_t sixteenGiB = 16ull << 30;
    // The units are binary: 20% of 16 GiB is 3,276.8 MiB, which is 3.2 GiB, and 5% is 819.2 MiB,
    // shown without its fraction.
    EXPECT_EQ(FormatMemoryQuotaText(20 * sixteenGiB / 100), "3.2 GB");
    EXPECT_EQ(FormatMemoryQuotaText(5 * sixteenGiB / 100), "819 MB");
    EXPECT_EQ(FormatMemoryQuotaText(0), "0 MB");
}

}  // namespace
