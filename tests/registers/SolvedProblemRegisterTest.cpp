// The plain register's per-depth maps and the solved-problem files with their ".BAK" copies.
#include <gtest/gtest.h>

#include "platform/TextUtils.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "tests/registers/RegisterTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

class PlainRegister : public TChessboardRegister<bool> {
public:
    PlainRegister() { SetMemoryBudget(64ull << 20); }
};

class SolvedProblemRegisterTest : public ::testing::Test {
protected:
    void SetUp() override { LanguageId = 1; }
    void TearDown() override { LanguageId = 1; }

    PlainRegister Reg;
    TPosition P = MakePosition(20);
};

TEST_F(SolvedProblemRegisterTest, ShortResultsDroppedWhenSwitchedOff)
{
    Reg.bStoreShortEntries.store(0);
    Reg.Insert(3, P.data(), true, nullptr, false);
    EXPECT_EQ(Reg.Find(3, P.data()), ProbeNoAnswer);
    Reg.Insert(5, P.data(), true, nullptr, false);
    EXPECT_EQ(Reg.Find(5, P.data()), 1);
    EXPECT_EQ(Reg.GetElementsCount(), 1u);
}

TEST_F(SolvedProblemRegisterTest, LongerNoMateReplacesShorterOnes)
{
    Reg.Insert(3, P.data(), false, nullptr, false);
    Reg.Insert(5, P.data(), false, nullptr, false);
    Reg.Insert(7, P.data(), false, nullptr, false);
    EXPECT_EQ(Reg.GetElementsCount(), 1u);
    for (u16 n = 1; n <= 7; ++n) EXPECT_EQ(Reg.Find(n, P.data()), 0) << n;
    EXPECT_EQ(Reg.Find(9, P.data()), ProbeNoAnswer);
    EXPECT_EQ(Reg.DepthMaps[3].size(), 0u) << "emptied depth maps stay";
}

TEST_F(SolvedProblemRegisterTest, ShorterMateReplacesLongerOnes)
{
    Reg.Insert(9, P.data(), true, nullptr, false);
    Reg.Insert(5, P.data(), true, nullptr, false);
    EXPECT_EQ(Reg.GetElementsCount(), 1u);
    for (u16 n : {5, 7, 9, 11}) EXPECT_EQ(Reg.Find(n, P.data()), 1) << n;
    EXPECT_EQ(Reg.Find(3, P.data()), ProbeNoAnswer);
}

TEST_F(SolvedProblemRegisterTest, ContradictionsThrowInTheChosenLanguage)
{
    const TGlobalGuard language(LanguageId);
    Reg.Insert(7, P.data(), false, nullptr, false);
    try {
        Reg.Insert(5, P.data(), true, nullptr, false);
        FAIL() << "no exception";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "Incoherent information in TChessboardRegister::Insert()");
    }
    EXPECT_FALSE(Reg.Lock.Locked.load()) << "the lock is released";
    Reg.Insert(7, P.data(), false, nullptr, false);
    EXPECT_EQ(Reg.GetElementsCount(), 1u);

    LanguageId = 0;
    Reg.InsertDefence(6, P.data(), false, nullptr, false);
    EXPECT_THROW(
        {
            try {
                Reg.InsertDefence(8, P.data(), true, nullptr, false);
            } catch (const std::string& text) {
                EXPECT_EQ(text, "Sprzeczna informacja w TChessboardRegister::InsertDefence()");
                throw;
            }
        },
        std::string);
}

TEST_F(SolvedProblemRegisterTest, DefenceResultsAndValues)
{
    const u32 move = 0x00000C34;
    Reg.InsertDefence(6, P.data(), true, &move, false);
    u32 value = 0;
    EXPECT_EQ(Reg.FindDefence(6, P.data(), &value), 1);
    EXPECT_EQ(value, move);
    EXPECT_EQ(Reg.FindDefence(4, P.data(), nullptr), 1);
    EXPECT_EQ(Reg.FindDefence(8, P.data(), nullptr), ProbeNoAnswer);
    Reg.InsertDefence(4, P.data(), true, nullptr, false);
    EXPECT_TRUE(Reg.DepthMaps[4].empty()) << "implied by the longer defence";
    EXPECT_EQ(Reg.GetElementsCount(), 0u) << "defences are not counted";
}

class SolvedProblemFilesTest : public SolvedProblemRegisterTest {
protected:
    void SetUp() override
    {
        SolvedProblemRegisterTest::SetUp();
        std::filesystem::create_directory("SolvedProblemsDB");
    }
    std::filesystem::path CspdbPath() { return ToRegisterFilePath(Reg.SolvedFileName); }
    std::filesystem::path CpdbPath() { return ToRegisterFilePath(Reg.SummaryFileName); }

    TScratchFolder Folder;
};

TEST_F(SolvedProblemFilesTest, SaveAndLoadWithBackup)
{
    Reg.SetPositionAndLoad(P.data());
    EXPECT_NE(Reg.SolvedFileName.find(".cspdb"), std::string::npos);
    const TPosition a = MakePosition(1), b = MakePosition(2);
    const u32 move = 0x0000241C;
    Reg.Insert(7, a.data(), true, &move, false);
    Reg.InsertDefence(6, b.data(), false, &move, true);
    const std::string first = TScratchFolder::ReadBytes(CspdbPath());
    ASSERT_EQ(first.size(), 152u);
    std::string expected(b.begin(), b.end());
    expected += Bytes({6, 0, 0xCA, 0x03, 0x1C, 0x24, 0, 0, 0, 0, 0, 0});
    expected.append(a.begin(), a.end());
    expected += Bytes({7, 0, 0xCA, 0x03, 0x1C, 0x24, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(first, expected);

    Reg.Insert(9, MakePosition(3).data(), false, nullptr, true);
    EXPECT_EQ(TScratchFolder::ReadBytes(CspdbPath()).size(), 228u);
    std::filesystem::path backup = CspdbPath();
    backup += ".BAK";
    EXPECT_EQ(TScratchFolder::ReadBytes(backup), first);

    PlainRegister other;
    other.SetPositionAndLoad(P.data());
    EXPECT_EQ(other.Find(7, a.data()), 1);
    u32 value = 0;
    EXPECT_EQ(other.FindDefence(6, b.data(), &value), 0);
    EXPECT_EQ(value, move);
    EXPECT_EQ(other.Find(9, MakePosition(3).data()), 0);
    EXPECT_EQ(other.bPruneImpliedEntries, 1);
}

TEST_F(SolvedProblemFilesTest, SamePositionLoadsOnce)
{
    Reg.SetPositionAndLoad(P.data());
    Reg.Insert(5, MakePosition(1).data(), true, nullptr, true);
    PlainRegister other;
    other.SetPositionAndLoad(P.data());
    std::filesystem::remove(CspdbPath());
    other.Insert(7, MakePosition(2).data(), true, nullptr, false);
    other.SetPositionAndLoad(P.data());
    EXPECT_EQ(other.Find(5, MakePosition(1).data()), 1);
    EXPECT_EQ(other.Find(7, MakePosition(2).data()), 1);
}

// The move count in a written summary always matches the moves that follow, so the file reads back.
TEST_F(SolvedProblemFilesTest, SummaryWithoutCompleteResultReadsBack)
{
    Reg.SetPositionAndLoad(P.data());
    Reg.RecordCompleteResult(9, 10, {0x0C1C}, 0);
    Reg.Summary.HasCompleteResult = 0;  // as a summary read from a file that holds moves without the mark
    ASSERT_TRUE(Reg.SaveCpdbFile());
    EXPECT_EQ(TScratchFolder::ReadBytes(CpdbPath()).size(), 48u);
    PlainRegister other;
    other.SetPositionAndLoad(P.data());
    EXPECT_TRUE(other.FileError.empty()) << other.FileError;
    EXPECT_EQ(other.Summary.Plies, 9);
}

// A register never tied to a position has no files: saving fails and touches no file of the folder.
TEST_F(SolvedProblemFilesTest, UntiedRegisterWritesNothing)
{
    TScratchFolder::WriteBytes(".new", "someone else's file");
    EXPECT_FALSE(Reg.SaveSolvedProblemFile());
    EXPECT_FALSE(Reg.SaveCpdbFile());
    EXPECT_EQ(TScratchFolder::ReadBytes(".new"), "someone else's file");
    EXPECT_TRUE(std::filesystem::is_empty(Folder.Path() / "SolvedProblemsDB"));
}

TEST_F(SolvedProblemFilesTest, MissingFolderMakesSavesFail)
{
    std::filesystem::remove_all("SolvedProblemsDB");
    Reg.SetPositionAndLoad(P.data());
    EXPECT_FALSE(Reg.SaveSolvedProblemFile());
    EXPECT_FALSE(Reg.SaveCpdbFile());
    TAggregatedTemporaryChessboardRegister temporary;
    EXPECT_FALSE(temporary.SaveSolvedProblemFile());
    EXPECT_FALSE(temporary.LoadCpdbFile());
}

TEST_F(SolvedProblemFilesTest, CorruptOrContradictoryFilesAreNotUsed)
{
    Reg.SetPositionAndLoad(P.data());
    Reg.Insert(5, MakePosition(1).data(), true, nullptr, true);
    const std::string good = TScratchFolder::ReadBytes(CspdbPath());
    std::string badSquare = good;
    badSquare[10] = 0x13;
    std::string badResult = good;
    badResult[72] = 2;
    std::string badDepth = good;
    badDepth[64] = 0;
    std::string contradiction = good;
    contradiction.append(good.substr(0, 64));
    contradiction += Bytes({3, 0, 0xCA, 0x03, 0, 0, 0, 0, 0, 0, 0, 0});  // no mate in 3 after a mate in 5: fine
    contradiction.append(good.substr(0, 64));
    contradiction += Bytes({7, 0, 0xCA, 0x03, 0, 0, 0, 0, 0, 0, 0, 0});  // no mate in 7 after a mate in 5
    const std::string cases[] = {good.substr(0, 75), good + "x", badSquare, badResult, badDepth, contradiction};
    for (const std::string& bytes : cases) {
        TScratchFolder::WriteBytes(CspdbPath(), bytes);
        PlainRegister other;
        EXPECT_THROW(other.SetPositionAndLoad(P.data()), std::string);
        EXPECT_TRUE(other.DepthMaps.empty() || other.Find(5, MakePosition(1).data()) == ProbeNoAnswer);
        EXPECT_EQ(other.GetElementsCount(), 0u);
    }
}

// One record of a ".cspdb" file: the 64 squares, then depth, revision, value and result.
std::string SolvedRecord(std::initializer_list<std::pair<int, u8>> men, u16 depth, u32 value, bool result)
{
    std::string record(76, '\0');
    for (const auto& [square, code] : men) record[square] = (char)code;
    record[64] = (char)(depth & 0xFF);
    record[65] = (char)(depth >> 8);
    record[66] = (char)0xCA;
    record[67] = 0x03;
    for (int i = 0; i < 4; ++i) record[68 + i] = (char)((value >> (8 * i)) & 0xFF);
    record[72] = result ? 1 : 0;
    return record;
}

// A file that reads is saved, and the save reads back to the same records: also where one record implies
// another that came before it in the file, and where the file fills the register.
TEST_F(SolvedProblemFilesTest, SavedFileReadsBackAsSaved)
{
    Reg.SetPositionAndLoad(P.data());
    // The ".cspdb" part of a fuzzer's input: a mate in 239 plies, later the same position's mate in 5, which
    // implies it. The save writes the shorter mate first; read back, it used to hide the longer one.
    const std::initializer_list<std::pair<int, u8>> a = {{0, WKING}, {1, BKING}, {2, WQUEEN}};
    const std::initializer_list<std::pair<int, u8>> b = {{0, WQUEEN}, {1, WKING}, {2, BKING}};
    const std::initializer_list<std::pair<int, u8>> c = {{0, WQUEEN}, {2, WKING}, {3, BKING}};
    const std::initializer_list<std::pair<int, u8>> d = {{0, WQUEEN}, {2, WKING}, {3, BKING}, {40, BROOK}};
    const std::string fuzzed = SolvedRecord(a, 2, 0, true) + SolvedRecord(b, 239, 0x101, true) +
                               SolvedRecord(c, 70, 0x202, false) + SolvedRecord(a, 2, 0, true) +
                               SolvedRecord(b, 5, 0x101, true) + SolvedRecord(d, 70, 0x202, false);
    // A defence before the result that fills a register of one result: the save writes it after that result.
    const std::string full = SolvedRecord(a, 6, 0, false) + SolvedRecord(b, 5, 0, true);
    struct TCase {
        const char* Name;
        std::string Bytes;
        u64 Budget;
        u32 Results;
        size_t Records;
    };
    const TCase cases[] = {
        {"implied mate after the one it implies", fuzzed, 64ull << 20, 2, 5},
        {"no mate after one it implies", SolvedRecord(b, 9, 0, false) + SolvedRecord(b, 7, 0, false), 64ull << 20, 2, 2},
        {"defence before the result that fills the register", full, (u64)(RegisterBytesPerEntry / 0.73) + 1, 1, 2},
    };
    for (const TCase& c : cases) {
        TScratchFolder::WriteBytes(CspdbPath(), c.Bytes);
        PlainRegister first;
        first.SetMemoryBudget(c.Budget);
        ASSERT_NO_THROW(first.SetPositionAndLoad(P.data())) << c.Name;
        EXPECT_EQ(first.GetElementsCount(), c.Results) << c.Name;
        ASSERT_TRUE(first.SaveSolvedProblemFile()) << c.Name;
        const std::string saved = TScratchFolder::ReadBytes(CspdbPath());
        EXPECT_EQ(saved.size(), 76 * c.Records) << c.Name;
        PlainRegister second;
        second.SetMemoryBudget(c.Budget);
        ASSERT_NO_THROW(second.SetPositionAndLoad(P.data())) << c.Name;
        EXPECT_EQ(second.GetElementsCount(), c.Results) << c.Name;
        ASSERT_TRUE(second.SaveSolvedProblemFile()) << c.Name;
        EXPECT_EQ(TScratchFolder::ReadBytes(CspdbPath()), saved) << c.Name;
    }
}

TEST_F(SolvedProblemFilesTest, SummaryFile)
{
    Reg.SetPositionAndLoad(P.data());
    std::string summary(48, '\0');
    summary[0] = 9;
    TScratchFolder::WriteBytes(CpdbPath(), summary);
    EXPECT_TRUE(Reg.LoadCpdbFile());
    EXPECT_EQ(Reg.Summary.Plies, 9);
    EXPECT_TRUE(Reg.SummaryMoves.empty());

    summary[3] = 1;
    summary[44] = 3;
    TScratchFolder::WriteBytes(CpdbPath(), summary + std::string(8, '\x01'));
    EXPECT_FALSE(Reg.LoadCpdbFile());
    EXPECT_TRUE(Reg.SummaryMoves.empty());
    EXPECT_FALSE(Reg.FileError.empty());
    EXPECT_EQ(Reg.Summary.Plies, 0) << "a refused summary is not used";
    EXPECT_EQ(Reg.Summary.CompleteRevision, RegisterRevisionStamp);

    TScratchFolder::WriteBytes(CpdbPath(), "previous");
    Reg.RecordCompleteResult(9, 1234, {0x0C1C, 0x0814}, 1);
    ASSERT_TRUE(Reg.SaveCpdbFile());
    std::filesystem::path backup = CpdbPath();
    backup += ".BAK";
    EXPECT_EQ(TScratchFolder::ReadBytes(backup), "previous");
    EXPECT_EQ(TScratchFolder::ReadBytes(CpdbPath()).size(), 56u);
    PlainRegister other;
    other.SetPositionAndLoad(P.data());
    EXPECT_EQ(other.Summary.HasCompleteResult, 1);
    EXPECT_EQ(other.Summary.CompleteMoveCount, 2u);
    EXPECT_EQ(other.Summary.CompleteMilliseconds, 1234u);
    EXPECT_EQ(other.SummaryMoves, (std::vector<u32>{0x0C1C, 0x0814}));
    EXPECT_GT(other.Summary.CompleteDate, 20000000u);

    TMove key{12, 28, 0, 0};
    Reg.RecordPartialResult(9, 50, &key);
    const u32 stamp = Reg.Summary.PartialMilliseconds;
    Reg.RecordPartialResult(9, 99, &key);
    EXPECT_EQ(Reg.Summary.PartialMilliseconds, stamp) << "the same key move leaves the summary unchanged";

    // A run without a key keeps the key bytes of the one before; only the found field says there is none, and
    // finding that key again is a new result.
    Reg.RecordPartialResult(9, 70, nullptr);
    EXPECT_EQ(Reg.Summary.PartialHasKeyMove, 0u);
    EXPECT_EQ(Reg.Summary.PartialKeyFrom, 12);
    EXPECT_EQ(Reg.Summary.PartialKeyTo, 28);
    Reg.RecordPartialResult(9, 80, &key);
    EXPECT_EQ(Reg.Summary.PartialHasKeyMove, 1u);
    EXPECT_EQ(Reg.Summary.PartialMilliseconds, 80u);
}

} // namespace
