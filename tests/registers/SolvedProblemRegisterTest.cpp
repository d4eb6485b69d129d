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

// A clear sets only the two result marks of the summary; the fields behind them are read by nothing then.
TEST_F(SolvedProblemRegisterTest, ClearSetsOnlyTheResultMarks)
{
    Reg.RecordCompleteResult(9, 1234, {0x0C1C}, 1);
    const TMove key{12, 28, 0, 0};
    Reg.RecordPartialResult(9, 50, &key);
    Reg.Insert(5, P.data(), true, nullptr, false);
    Reg.bStoreShortEntries.store(0);
    EXPECT_EQ(Reg.Clear(), 1u);
    EXPECT_EQ(Reg.Summary.HasPartialResult, 0);
    EXPECT_EQ(Reg.Summary.HasCompleteResult, 0);
    EXPECT_EQ(Reg.Summary.Plies, 9);
    EXPECT_EQ(Reg.Summary.CompleteMilliseconds, 1234u);
    EXPECT_EQ(Reg.Summary.PartialKeyFrom, 12);
    EXPECT_TRUE(Reg.SummaryMoves.empty());
    EXPECT_TRUE(Reg.DepthMaps.empty());
    EXPECT_EQ(Reg.bStoreShortEntries.load(), 1);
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
    EXPECT_TRUE(other.LoadCpdbFile());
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

std::string SolvedRecord(const TPosition& p, u16 depth, u32 value, bool result, u8 resultByte = 255)
{
    std::string record(p.begin(), p.end());
    record += Bytes({depth & 0xFF, depth >> 8, 0xCA, 0x03, (int)(value & 0xFF), (int)((value >> 8) & 0xFF),
                     (int)((value >> 16) & 0xFF), (int)(value >> 24), resultByte != 255 ? resultByte : (result ? 1 : 0), 0, 0, 0});
    return record;
}

// A ".cspdb" file is read record by record in file order until a read fails: no record is checked but for
// the squares of a defence move (a stored defence is played on the board; such a record is left out and the
// rest read), a record the register already answers the same way adds nothing, and a contradiction ends the
// load with its text, the records before it kept.
TEST_F(SolvedProblemFilesTest, DamagedFilesAreReadRecordByRecord)
{
    Reg.SetPositionAndLoad(P.data());
    const TPosition p1 = MakePosition(1), p2 = MakePosition(2), p3 = MakePosition(3);
    TPosition noFigure = p1;
    noFigure[10] = 0x13;
    const std::string good = SolvedRecord(p1, 5, 0, true);
    struct TAnswer {
        const TPosition* Position;
        u16 Depth;
        u8 Expected;
    };
    struct TCase {
        const char* Name;
        std::string Bytes;
        bool Throws;
        u32 Results;
        std::vector<TAnswer> Answers;
        u64 Budget = 64ull << 20;
    };
    const TCase cases[] = {
        {"ends inside a record", good.substr(0, 75), false, 0, {{&p1, 5, ProbeNoAnswer}}},
        {"a byte after the last record", good + "x", false, 1, {{&p1, 5, 1}}},
        {"a square without a figure code", SolvedRecord(noFigure, 5, 0, true), false, 1, {{&noFigure, 5, 1}}},
        {"a result byte of 2", SolvedRecord(p1, 5, 0, true, 2), false, 1, {{&p1, 5, 1}}},
        {"depth 0", SolvedRecord(p1, 0, 0, true), false, 0, {{&p1, 0, 1}}},
        {"contradiction: the records before it stay, none after it",
         good + SolvedRecord(p1, 3, 0, false) + SolvedRecord(p1, 7, 0, false) + SolvedRecord(p2, 9, 0, true), true, 2,
         {{&p1, 5, 1}, {&p1, 3, 0}, {&p2, 9, ProbeNoAnswer}}},
        {"a defence move off the board is left out, the rest read",
         SolvedRecord(p2, 6, 0x4000, false) + SolvedRecord(p3, 6, 0x0C1C, false) + good, false, 1,
         {{&p2, 6, ProbeNoAnswer}, {&p3, 6, 0}, {&p1, 5, 1}}},
        {"implied records add nothing", good + SolvedRecord(p1, 9, 0, true) + SolvedRecord(p2, 9, 0, false) +
         SolvedRecord(p2, 7, 0, false), false, 2, {{&p1, 9, 1}, {&p2, 7, 0}}},
        {"file order: a full register takes nothing after the result that filled it",
         good + SolvedRecord(p2, 6, 0, false), false, 1, {{&p1, 5, 1}, {&p2, 6, ProbeNoAnswer}},
         (u64)(RegisterBytesPerEntry / 0.73) + 1},
    };
    for (const TCase& c : cases) {
        TScratchFolder::WriteBytes(CspdbPath(), c.Bytes);
        PlainRegister other;
        other.SetMemoryBudget(c.Budget);
        bool thrown = false;
        try {
            other.SetPositionAndLoad(P.data());
        } catch (const std::string& text) {
            thrown = true;
            EXPECT_FALSE(text.empty()) << c.Name;
        }
        EXPECT_EQ(thrown, c.Throws) << c.Name;
        EXPECT_EQ(other.bPruneImpliedEntries, 1) << c.Name;
        EXPECT_EQ(other.GetElementsCount(), c.Results) << c.Name;
        for (const TAnswer& a : c.Answers) {
            const u8 answer = a.Depth % 2 ? other.Find(a.Depth, a.Position->data()) : other.FindDefence(a.Depth, a.Position->data(), nullptr);
            EXPECT_EQ(answer, a.Expected) << c.Name << ", depth " << a.Depth;
        }
    }
    // A record left out still lets the summary load.
    TScratchFolder::WriteBytes(CspdbPath(), SolvedRecord(p2, 6, 0x4000, false) + good);
    std::string summary(48, '\0');
    summary[0] = 9;
    TScratchFolder::WriteBytes(CpdbPath(), summary);
    PlainRegister withSummary;
    withSummary.SetMemoryBudget(64ull << 20);
    EXPECT_NO_THROW(withSummary.SetPositionAndLoad(P.data()));
    EXPECT_EQ(withSummary.Summary.Plies, 9);
    EXPECT_EQ(withSummary.FindDefence(6, p2.data(), nullptr), ProbeNoAnswer) << "the record off the board is left out";
    std::filesystem::remove(CpdbPath());

    // Loaded, the records that later ones imply stay: a mate in 9 plies, then in 5.
    TScratchFolder::WriteBytes(CspdbPath(), SolvedRecord(p1, 9, 0, true) + good);
    PlainRegister both;
    both.SetPositionAndLoad(P.data());
    EXPECT_EQ(both.GetElementsCount(), 2u);
}

// A file that reads is saved; read back, the save gives the same answers, and its own save reads back as saved.
TEST_F(SolvedProblemFilesTest, SavedFileReadsBackWithTheSameAnswers)
{
    Reg.SetPositionAndLoad(P.data());
    // The ".cspdb" part of a fuzzer's input: a mate in 239 plies, later the same position's mate in 5, which
    // implies it. The save writes the shorter mate first, and read back the longer one adds nothing.
    const std::initializer_list<std::pair<int, u8>> a = {{0, WKING}, {1, BKING}, {2, WQUEEN}};
    const std::initializer_list<std::pair<int, u8>> b = {{0, WQUEEN}, {1, WKING}, {2, BKING}};
    const std::initializer_list<std::pair<int, u8>> c = {{0, WQUEEN}, {2, WKING}, {3, BKING}};
    const std::initializer_list<std::pair<int, u8>> d = {{0, WQUEEN}, {2, WKING}, {3, BKING}, {40, BROOK}};
    const std::string fuzzed = SolvedRecord(a, 2, 0, true) + SolvedRecord(b, 239, 0x101, true) +
                               SolvedRecord(c, 70, 0x202, false) + SolvedRecord(a, 2, 0, true) +
                               SolvedRecord(b, 5, 0x101, true) + SolvedRecord(d, 70, 0x202, false);
    auto positionOf = [](std::initializer_list<std::pair<int, u8>> men) {
        TPosition p{};
        for (const auto& [square, code] : men) p[square] = code;
        return p;
    };
    const TPosition positions[] = {positionOf(a), positionOf(b), positionOf(c), positionOf(d)};
    auto answers = [&](const PlainRegister& reg) {
        std::vector<u8> all;
        for (const TPosition& p : positions)
            for (u16 depth = 1; depth <= 241; ++depth)
                all.push_back(depth % 2 ? reg.Find(depth, p.data()) : reg.FindDefence(depth, p.data(), nullptr));
        return all;
    };
    const struct {
        const char* Name;
        std::string Bytes;
        u32 Results;
        size_t Records;
    } cases[] = {
        {"implied mate after the one it implies", fuzzed, 2, 5},
        {"no mate after one it implies", SolvedRecord(b, 9, 0, false) + SolvedRecord(b, 7, 0, false), 1, 1},
    };
    for (const auto& k : cases) {
        TScratchFolder::WriteBytes(CspdbPath(), k.Bytes);
        PlainRegister first;
        ASSERT_NO_THROW(first.SetPositionAndLoad(P.data())) << k.Name;
        EXPECT_EQ(first.GetElementsCount(), k.Results) << k.Name;
        ASSERT_TRUE(first.SaveSolvedProblemFile()) << k.Name;
        EXPECT_EQ(TScratchFolder::ReadBytes(CspdbPath()).size(), 76 * k.Records) << k.Name;
        PlainRegister second;
        ASSERT_NO_THROW(second.SetPositionAndLoad(P.data())) << k.Name;
        EXPECT_EQ(answers(second), answers(first)) << k.Name;
        ASSERT_TRUE(second.SaveSolvedProblemFile()) << k.Name;
        const std::string saved = TScratchFolder::ReadBytes(CspdbPath());
        PlainRegister third;
        ASSERT_NO_THROW(third.SetPositionAndLoad(P.data())) << k.Name;
        ASSERT_TRUE(third.SaveSolvedProblemFile()) << k.Name;
        EXPECT_EQ(TScratchFolder::ReadBytes(CspdbPath()), saved) << k.Name;
    }
}

// The save flag rewrites the file also when the result adds nothing.
TEST_F(SolvedProblemFilesTest, SaveFlagWritesEvenWhenNothingIsAdded)
{
    Reg.SetPositionAndLoad(P.data());
    Reg.Insert(5, MakePosition(1).data(), true, nullptr, false);
    ASSERT_FALSE(std::filesystem::exists(CspdbPath()));
    Reg.Insert(7, MakePosition(1).data(), true, nullptr, true);  // implied by the mate in 5
    EXPECT_EQ(Reg.GetElementsCount(), 1u);
    EXPECT_EQ(TScratchFolder::ReadBytes(CspdbPath()).size(), 76u);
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

    auto withMoves = [&](std::string head, u8 count, std::initializer_list<u32> moves) {
        head[44] = (char)count;
        for (const u32 m : moves) head += Bytes({(int)(m & 0xFF), (int)((m >> 8) & 0xFF), (int)((m >> 16) & 0xFF), (int)(m >> 24)});
        return head;
    };
    std::string complete = summary;
    complete[3] = 1;
    std::string partialOff = summary;
    partialOff[2] = 1;
    partialOff[20] = 1;   // a key move was given
    partialOff[24] = 70;  // from a square off the board
    std::string oddMarks = summary;
    oddMarks[2] = 7;
    oddMarks[3] = 0;
    const struct {
        const char* Name;
        std::string Bytes;
        bool Loaded;
        std::vector<u32> Moves;
        u8 PartialMark, CompleteMark;
    } cases[] = {
        {"three moves announced, two follow", withMoves(complete, 3, {0x0C1C, 0x0814}), false, {}, 0, 0},
        {"bytes after the moves are ignored", withMoves(complete, 1, {0x0C1C}) + "junk", true, {0x0C1C}, 0, 1},
        {"marks are not checked", oddMarks + "xyz", true, {}, 7, 0},
        {"a key move off the board", withMoves(complete, 2, {0x0C1C, 0x0840}), false, {}, 0, 0},
        {"the partial key off the board: that result is not used", partialOff, true, {}, 0, 0},
        {"shorter than the summary", summary.substr(0, 47), false, {}, 0, 0},
    };
    for (const auto& c : cases) {
        PlainRegister reg;
        reg.SetPositionAndLoad(P.data());
        TScratchFolder::WriteBytes(CpdbPath(), c.Bytes);
        EXPECT_EQ(reg.LoadCpdbFile(), c.Loaded) << c.Name;
        EXPECT_EQ(reg.SummaryMoves, c.Moves) << c.Name;
        EXPECT_EQ(reg.Summary.HasPartialResult, c.PartialMark) << c.Name;
        // A complete mark without its moves would read as a solve that found no key.
        EXPECT_EQ(reg.Summary.HasCompleteResult, c.CompleteMark) << c.Name;
        if (c.Bytes.size() >= 48) EXPECT_EQ(reg.Summary.Plies, 9) << c.Name << ": the 48 bytes read stay";
    }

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
