/*
 * Checks how the options travel between options.ini and the global settings, and on to the
 * tablebase client. Tests write a file into a temporary program folder, call LoadOptions and
 * compare EngineSettings; others change the settings, save them and read single keys back. Several
 * keys have a different form in the file than in memory, and the memory quotas are computed from
 * the loaded ratios. Messages to the user go through a hook that collects them, so a test can also
 * demand that none was shown. The tablebase tests need ApplyTablebaseOptions after LoadOptions
 * before they look at the client.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "TempFolder.h"
#include "platform/TextUtils.h"
#include "platform/Options.h"
#include "platform/UserNotice.h"
#include "platform/IniFile.h"
#include "platform/System.h"
#include "tests/support/GlobalGuard.h"
#include "app/program/TablebaseOptions.h"
#include "tablebase/LiChessClient.h"
#include "tablebase/TablebaseCacheFile.h"
#include "tablebase/TablebaseSettings.h"

namespace {

// Stands outside the fixture because RecordNotice is a free function and has no fixture object to
// write to. The caption is dropped, so tests see the text alone.
std::vector<std::wstring> Notices;
void RecordNotice(const std::wstring&, const std::wstring& text) { Notices.push_back(text); }

// GoogleTest builds a new fixture object for each test, so m_Folder is new as well and starts
// without an options.ini. The settings, the language and the hook are global and have to be
// restored by hand.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Notices.clear();
        // The call returns the hook that was in place, which TearDown installs again.
        m_SavedHook = SetUserNoticeHook(RecordNotice);
        m_SavedLanguage = LanguageId;
        ResetOptionsToDefaults();
    }
    void TearDown() override
    {
        SetUserNoticeHook(m_SavedHook);
        ResetOptionsToDefaults();
        // Comes after the reset, so that the reset cannot overwrite the language that was in force
        // before the test.
        LanguageId = m_SavedLanguage;
    }
    void WriteFile(const std::string& content)
    {
        // Replaces the whole file, so keys from an earlier write in the same test are gone. Binary
        // mode keeps the line ends as given, which the byte comparison with ReadFile relies on,
        // and the temporary stream closes at the end of the statement, before LoadOptions runs.
        std::ofstream(m_Folder.Path() / "options.ini", std::ios::binary) << content;
    }
    std::string ReadFile()
    {
        std::ifstream in(m_Folder.Path() / "options.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // -12345 is returned for a missing key, which lets a test tell an absent key from a stored 0.
    int FileInt(const wchar_t* key) { return ReadIniInt(GetOptionsFilePath(), L"chess", key, -12345); }

    TTempProgramFolder m_Folder;
    TUserNoticeHook m_SavedHook = nullptr;
    int m_SavedLanguage = 1;
};

TEST_F(OptionsTest, MissingFileGivesDefaultsAndCreatesNothing)
{
    // Two values are moved off their defaults first, so the expectations show that LoadOptions
    // itself sets them and does not merely leave what SetUp did.
    LanguageId = 0;
    EngineSettings.SchedulerLevels = 0;
    LoadOptions();
    EXPECT_EQ(LanguageId, 1);
    EXPECT_EQ(EngineSettings.SchedulerLevels, 6);
    EXPECT_EQ(EngineSettings.LichessLevels, 1);
    EXPECT_EQ(EngineSettings.MinimizeToTray, 2);
    EXPECT_EQ(EngineSettings.WarnAboutSecondInstanceOfProgram, 2);
    EXPECT_EQ(EngineSettings.MaxMemRatioForTempReg, 20);
    EXPECT_EQ(EngineSettings.MaxMemRatioForPrecalculatedData, 20);
    EXPECT_TRUE(EngineSettings.QuickMode);
    EXPECT_TRUE(EngineSettings.LogToFileTmpRegLoad);
    EXPECT_EQ(EngineSettings.MultithreadingLevels, 1);
    EXPECT_TRUE(EngineSettings.PrecalcPath.empty());
    EXPECT_TRUE(Notices.empty());
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Path() / "options.ini"));
}

TEST_F(OptionsTest, EmptyAndMalformedFilesGiveDefaults)
{
    // In the third text LogMoves=1 follows broken section headers and must not count as a [chess]
    // key. The last text has keys without a value, and those fall back to the default.
    for (const std::string& content : {std::string(), std::string("[chess]\n"),
                                      std::string("garbage\n=\n[chess\nQuickMode\n\xff\xfe\x01[other]\nLogMoves=1\n"),
                                      std::string("[chess]\nMaxMemRatioForTempReg=\nLanguageId=\n")}) {
        ResetOptionsToDefaults();
        WriteFile(content);
        LoadOptions();
        EXPECT_EQ(LanguageId, 1) << content;
        EXPECT_EQ(EngineSettings.MaxMemRatioForTempReg, 20) << content;
        EXPECT_FALSE(EngineSettings.LogMoves) << content;
        EXPECT_EQ(EngineSettings.SchedulerLevels, 6) << content;
    }
    // A value that is no number reads as the Windows integer reading reads it: 0, not the default.
    ResetOptionsToDefaults();
    // Unlike a key left without a value, letters give 0, and digits are read up to the first other
    // character.
    WriteFile("[chess]\nMaxMemRatioForTempReg=abc\nSchedulerLevels=4x\n");
    LoadOptions();
    EXPECT_EQ(EngineSettings.MaxMemRatioForTempReg, 0);
    EXPECT_EQ(EngineSettings.SchedulerLevels, 5) << "read as 4, stored plus one";
}

// The values whose defaults the missing-file test lists are mostly changed here, so a key that was
// not saved or not loaded would show its default and fail.
TEST_F(OptionsTest, SaveAndLoadRoundTrip)
{
    EngineSettings.QuickMode = false;
    EngineSettings.SchedulerLevels = 3;
    EngineSettings.CustomScheduler = false;
    EngineSettings.ObserverLevels = 4;
    EngineSettings.LichessLevels = -1;
    EngineSettings.WarnAboutSecondInstanceOfProgram = 1;
    EngineSettings.PromptHeuristics = true;
    EngineSettings.MaxMemRatioForTempReg = 37;
    EngineSettings.ClearRegisterOnStartSolving = false;
    EngineSettings.GlobalRegisterForceDiskAccess = false;
    EngineSettings.MaxMemRatioForPrecalculatedData = 0;
    EngineSettings.CommentCompatibilityMode = true;
    EngineSettings.ShowMainVariant = false;
    EngineSettings.UseMainVariantAsSortIndications = true;
    EngineSettings.LetAnalyzeTheSameMoveInTwoThreads = false;
    EngineSettings.RegisterInfoLog = true;
    EngineSettings.TryRelaxSpecialHeuristicsLog = true;
    EngineSettings.MinimizeToTray = 0;
    EngineSettings.MultithreadingLevels = 1;
    EngineSettings.EnableManualEngineControl = true;
    SaveOptions();

    // Without this reset the load could skip a key and the old value in memory would still pass.
    ResetOptionsToDefaults();
    LoadOptions();
    EXPECT_FALSE(EngineSettings.QuickMode);
    EXPECT_EQ(EngineSettings.SchedulerLevels, 3);
    EXPECT_FALSE(EngineSettings.CustomScheduler);
    EXPECT_EQ(EngineSettings.ObserverLevels, 4);
    EXPECT_EQ(EngineSettings.LichessLevels, -1);
    EXPECT_EQ(EngineSettings.WarnAboutSecondInstanceOfProgram, 1);
    EXPECT_TRUE(EngineSettings.PromptHeuristics);
    EXPECT_EQ(EngineSettings.MaxMemRatioForTempReg, 37);
    EXPECT_FALSE(EngineSettings.ClearRegisterOnStartSolving);
    EXPECT_FALSE(EngineSettings.GlobalRegisterForceDiskAccess);
    EXPECT_EQ(EngineSettings.MaxMemRatioForPrecalculatedData, 0);
    // Not stored as a key here: the load derives it from the ratio of 0.
    EXPECT_EQ(EngineSettings.PrecalcMemoryQuotaBytes, 0u);
    EXPECT_TRUE(EngineSettings.CommentCompatibilityMode);
    EXPECT_FALSE(EngineSettings.ShowMainVariant);
    EXPECT_TRUE(EngineSettings.UseMainVariantAsSortIndications);
    EXPECT_FALSE(EngineSettings.LetAnalyzeTheSameMoveInTwoThreads);
    EXPECT_TRUE(EngineSettings.RegisterInfoLog);
    EXPECT_TRUE(EngineSettings.TryRelaxSpecialHeuristicsLog);
    EXPECT_EQ(EngineSettings.MinimizeToTray, 0);
    EXPECT_TRUE(EngineSettings.EnableManualEngineControl);
    // Keys that SaveOptions does not own stay out of the file.
    EXPECT_EQ(FileInt(L"LanguageId"), -12345);
    EXPECT_EQ(FileInt(L"CheckTempRegCoherency"), -12345);
    EXPECT_EQ(FileInt(L"ScalingWarningDismissed"), -12345);
    // Adding a saved key or dropping one has to change this number too.
    EXPECT_EQ(GetSavedOptionKeys().size(), 21u);
}

// The forms are not symmetric. A scheduler value of 0 in the file is 1 in memory and is saved as 0
// again, but a warning choice of 7 stays 7 in memory and is saved as 2.
TEST_F(OptionsTest, StoredFormsOfSpecialKeys)
{
    WriteFile("[chess]\nSchedulerLevels=0\nWarnAboutSecondInstanceOfProgram=7\nMultithreadingLevels=5\n"
              "MaxMemRatioForTempReg=300\n");
    LoadOptions();
    EXPECT_EQ(EngineSettings.SchedulerLevels, 1);                   // held as the file's value plus one
    EXPECT_EQ(EngineSettings.WarnAboutSecondInstanceOfProgram, 7);  // kept in memory as read
    EXPECT_EQ(EngineSettings.MultithreadingLevels, 1);              // read as a flag
    // 300 - 256 = 44, so a ratio that is too large is neither refused nor held at 100 when it
    // comes from the file.
    EXPECT_EQ(EngineSettings.MaxMemRatioForTempReg, 300 & 0xFF);    // low 8 bits
    // Saving writes the number itself although loading takes the key as a flag, so the 2 reaches
    // the file here.
    EngineSettings.MultithreadingLevels = 2;
    SaveOptions();
    EXPECT_EQ(FileInt(L"SchedulerLevels"), 0);
    EXPECT_EQ(FileInt(L"WarnAboutSecondInstanceOfProgram"), 2);
    EXPECT_EQ(FileInt(L"MultithreadingLevels"), 2);

    WriteFile("[chess]\nSchedulerLevels=-1\n");
    LoadOptions();
    // The plus-one rule again: -1 + 1 = 0, the value in memory that switches the scheduler off.
    EXPECT_EQ(EngineSettings.SchedulerLevels, 0);  // off
}

// The 2 is held as 1 in memory, with one notice that names the key. The file keeps its 2, byte for
// byte, because loading must not rewrite what the user has stored.
TEST_F(OptionsTest, RecompressionClampWarnsAndWritesNothing)
{
    const std::string content = "[chess]\nAskForGlobalRegisterRecompression=2\nUseDataPackedForRandomAccess=1\n";
    WriteFile(content);
    LoadOptions();
    EXPECT_EQ(EngineSettings.AskForGlobalRegisterRecompression, 1);
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_NE(Notices[0].find(L"AskForGlobalRegisterRecompression"), std::wstring::npos);
    EXPECT_EQ(ReadFile(), content);
}

// LanguageId stands after LogMoves in the file, yet the notice is already Polish. The language
// must therefore be in force before the text of the warning is chosen.
TEST_F(OptionsTest, MovesLogWarningInTheCurrentLanguage)
{
    WriteFile("[chess]\nLogMoves=1\nLanguageId=0\n");
    LoadOptions();
    EXPECT_TRUE(EngineSettings.LogMoves);
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_NE(Notices[0].find(L"dziennik"), std::wstring::npos);
}

TEST_F(OptionsTest, PrecalcPathIsCutTo254Characters)
{
    const std::string longPath(300, 'p');
    WriteFile("[chess]\nPrecalcPath=" + longPath + "\n");
    EngineSettings.PrecalcPath = L"old";
    LoadOptions();
    EXPECT_EQ(EngineSettings.PrecalcPath, std::wstring(254, L'p'));

    // A key with an empty value clears the path, so the 254 characters from the load before must
    // not survive.
    WriteFile("[chess]\nPrecalcPath=\n");
    LoadOptions();
    EXPECT_TRUE(EngineSettings.PrecalcPath.empty());
}

// QuickMode is true in memory after the reset but 0 in the file. That it stays 0 shows that
// writing one key does not carry the other settings along. LanguageId and ScalingWarningDismissed
// are keys that SaveOptions leaves out, so this call is how they reach the file.
TEST_F(OptionsTest, WriteOptionValueTouchesOneKey)
{
    WriteFile("[chess]\nQuickMode=0\n");
    LanguageId = 2;
    EXPECT_TRUE(WriteOptionValue(L"LanguageId"));
    EXPECT_EQ(FileInt(L"LanguageId"), 2);
    EXPECT_EQ(FileInt(L"QuickMode"), 0);
    EXPECT_FALSE(WriteOptionValue(L"NoSuchKey"));
    EngineSettings.ScalingWarningDismissed = true;
    EXPECT_TRUE(WriteOptionValue(L"ScalingWarningDismissed"));
    EXPECT_EQ(FileInt(L"ScalingWarningDismissed"), 1);
}

TEST_F(OptionsTest, DerivedSizesFollowTheRatios)
{
    WriteFile("[chess]\nMaxMemRatioForTempReg=10\nMaxMemRatioForPrecalculatedData=0\n");
    LoadOptions();
    const uint64_t total = GetTotalPhysicalMemory();
    // Bytes become whole megabytes before the percentage is taken, and both steps round down;
    // another order could differ by one.
    EXPECT_EQ(EngineSettings.TempRegMemoryQuotaMB, (uint32_t)((total >> 20) * 10 / 100));
    // The scheduler's share is 20% although the file has no key for it.
    EXPECT_EQ(EngineSettings.SchedulerMemoryQuotaMB, (uint32_t)((total >> 20) * 20 / 100));
    EXPECT_EQ(EngineSettings.PrecalcMemoryQuotaBytes, 0u);
    // 16 GiB is 16,384 MB, and 20% of that is 3,276.8, cut to 3,276. The precalculated quota is
    // counted in bytes instead, so 50% of 1,000 is 500.
    EXPECT_EQ(ComputeTempRegQuotaMB(20, 16ull << 30), 3276u);
    EXPECT_EQ(ComputePrecalcQuotaBytes(50, 1000), 500u);
}

// Rows with one level get as many threads as there are cores. On two levels the count multiplies:
// 5 x 5 = 25 fits 32 cores where 6 x 6 = 36 would not. 6/12 and 6/6 differ in logical processors
// alone, and that decides between two levels and one.
TEST(ThreadDefaults, FromProcessorCounts)
{
    struct {
        uint64_t cores, logical, threads;
        bool bTwoLevels;
    } cases[] = {
        {8, 8, 4, true},   {16, 32, 4, true}, {32, 64, 5, true}, {64, 128, 8, true},
        {6, 12, 4, true},  {6, 6, 6, false},  {4, 8, 4, false},  {1, 1, 1, false},
    };
    for (const auto& c : cases) {
        const TThreadDefaults defaults = ComputeThreadDefaults(c.cores, c.logical);
        EXPECT_EQ(defaults.threadsPerLevel, c.threads) << c.cores << "/" << c.logical;
        EXPECT_EQ(defaults.bForceTwoLevels, c.bTwoLevels) << c.cores << "/" << c.logical;
    }
    // There is no fixture here, so the guards put both settings back when the test ends. They need
    // names, since an unnamed guard would end with its own statement.
    const TGlobalGuard levels(EngineSettings.MultithreadingLevels, 0);
    const TGlobalGuard threads(EngineSettings.ThreadsPerLevel);
    ApplyDefaultThreadSettings(6, 6);
    EXPECT_EQ(EngineSettings.MultithreadingLevels, 0);  // the file's value stays
    ApplyDefaultThreadSettings(32, 32);
    EXPECT_EQ(EngineSettings.MultithreadingLevels, 2);
    EXPECT_EQ(EngineSettings.ThreadsPerLevel, 5u);
}

}  // namespace

namespace {

// Adds the cleanup of the tablebase client, which is shared between tests, to that of the options.
class TablebaseOptionsTest : public OptionsTest {
protected:
    void TearDown() override
    {
        EngineSettings.Tablebase = TTablebaseSettings{};
        SetTablebaseMessageHook(nullptr);
        SetTablebaseBoxHook(nullptr);
        // Runs after the settings and hooks are reset, so that the client does not keep the host
        // of the last test.
        ReconnectLiChessClient();
        // The base version has to be called explicitly, as the override hides it; otherwise the
        // notice hook and the language would stay changed.
        OptionsTest::TearDown();
    }
};

TEST_F(TablebaseOptionsTest, OptionsReachTheTablebaseClient)
{
    WriteFile("[chess]\nLichessLevels=-1\nWarningOnLichessDataRepetition=1\nTablebaseService=tablebase.example.org\n");
    LoadOptions();
    // The argument says whether this is a second instance of the program, and it arrives in the
    // tablebase settings next to the service read from the file.
    ApplyTablebaseOptions(true);
    EXPECT_EQ(EngineSettings.LichessLevels, -1);
    EXPECT_TRUE(EngineSettings.WarningOnLichessDataRepetition);
    EXPECT_TRUE(EngineSettings.Tablebase.IsSecondInstance);
    EXPECT_EQ(EngineSettings.Tablebase.Service.Scheme, "http");
    EXPECT_EQ(EngineSettings.Tablebase.Service.Host, "tablebase.example.org");
    EXPECT_EQ(EngineSettings.Tablebase.Service.Port, 80);
    EXPECT_TRUE(Notices.empty());
    // The client's file messages reach the user through the notice hook.
    ShowTablebaseNotice(TTablebaseMessageOwner::MainWindow, "Error", "Error reading file y");
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_EQ(Notices[0], L"Error reading file y");
}

// With the window's box hook the owner the client names reaches the box: the main window, or none.
TEST_F(TablebaseOptionsTest, TablebaseBoxesGetTheOwnerTheClientNames)
{
    // Static, so that the lambda can use it without a capture. It therefore outlives the test and
    // is cleared first, in case the test is repeated in one run.
    static std::vector<std::pair<bool, std::wstring>> boxes;
    boxes.clear();
    // The bar joins caption and text, so one comparison covers both.
    SetTablebaseBoxHook([](bool bOwned, const std::wstring& caption, const std::wstring& text) { boxes.emplace_back(bOwned, caption + L"|" + text); });
    ShowTablebaseNotice(TTablebaseMessageOwner::MainWindow, "Warning", "Duplicate entry k");
    ShowTablebaseNotice(TTablebaseMessageOwner::None, "", "Error writing do file f");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], std::make_pair(true, std::wstring(L"Warning|Duplicate entry k")));
    EXPECT_EQ(boxes[1], std::make_pair(false, std::wstring(L"|Error writing do file f")));
    EXPECT_TRUE(Notices.empty()) << "the boxes replace the notices";
}

// The key names the host alone: the port stays 80 and the scheme plain HTTP. A text that is no host name (an
// address with scheme or port among them) leaves the client without a connection, so nothing is sent, and shows
// no message.
TEST_F(TablebaseOptionsTest, ServiceKeyNamesTheHostAlone)
{
    for (const char* bad : {"http://127.0.0.1:8443", "127.0.0.1:8443", "evil host", "ftp://127.0.0.1"}) {
        // Cleared for each address, so that a message is blamed on the text that caused it.
        Notices.clear();
        WriteFile(std::string("[chess]\nTablebaseService=") + bad + "\n");
        LoadOptions();
        ApplyTablebaseOptions(false);
        EXPECT_EQ(EngineSettings.Tablebase.Service.Port, 80) << bad;
        EXPECT_FALSE(GetLiChessClient().IsConnected()) << bad;
        EXPECT_TRUE(Notices.empty()) << bad;
    }
    // Without the key the default host is back, so a bad name from an earlier load does not stick.
    WriteFile("[chess]\n");
    LoadOptions();
    ApplyTablebaseOptions(false);
    EXPECT_EQ(EngineSettings.Tablebase.Service.Host, "tablebase.lichess.ovh");
    EXPECT_EQ(EngineSettings.LichessLevels, 1);
    EXPECT_FALSE(EngineSettings.Tablebase.IsSecondInstance);
}

}  // namespace
