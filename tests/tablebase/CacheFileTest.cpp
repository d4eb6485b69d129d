// The ".lichess" files: their record layout, reading them back into the cache, and files that are cut, bad or
// cannot be written.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <iterator>
#include <random>
#include <thread>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "core/ChessboardId.h"
#include "core/Fen.h"
#include "tablebase/LiChessAnswerParser.h"
#include "tests/tablebase/TablebaseTestSupport.h"

namespace {

const std::string kKeyA = "4k3/8/8/8/8/8/4P3/3K4_w_-_-_0_64";
const std::string kKeyB = "6k1/5rp1/8/8/8/8/P7/1K1Q3R_b_-_-_0_64";

TLiChessResult AnswerWithMoves(int moves, i8 result = 1)
{
    TLiChessResult answer;
    answer.Result = result;
    answer.Dtm = 37;
    answer.Dtz = 2;
    for (int i = 0; i < moves; ++i) {
        TLiChessMove move;
        move.From = (u8)(i % 60);
        move.To = (u8)(i % 60 + 1);
        move.Promotion = i % 2 ? 12 : 0;
        move.Category = (i8)(i % 3 - 1);
        move.SetDtm((u16)(65536 - i - 1));
        move.Dtz = (u8)i;
        answer.Moves.push_back(move);
    }
    answer.MoveCount = (i16)moves;
    return answer;
}

using TablebaseCacheFile = TTablebaseFolderTest;

TEST_F(TablebaseCacheFile, RecordLayout)
{
    const TLiChessResult answer = AnswerWithMoves(2, -1);
    const std::string record = EncodeTablebaseCacheRecord(kKeyA, answer);
    const size_t L = kKeyA.size();
    ASSERT_EQ(record.size(), L + 8 + 16);
    EXPECT_EQ((u8)record[0], L);
    EXPECT_EQ((u8)record[1], 2);
    EXPECT_EQ(record.substr(2, L), kKeyA);
    EXPECT_EQ((i8)record[2 + L], -1);
    EXPECT_EQ((u8)record[3 + L], 37);
    EXPECT_EQ((u8)record[4 + L], 0);
    EXPECT_EQ((u8)record[5 + L], 2);
    EXPECT_EQ((u8)record[6 + L], 2);
    EXPECT_EQ((u8)record[7 + L], 0);
    // Second move: from 1, to 2, queen, 0, category 0, dtm 65534 little-endian, dtz 1.
    const std::string second = record.substr(L + 16, 8);
    EXPECT_EQ(second, std::string("\x01\x02\x0C\x00\x00\xFE\xFF\x01", 8));

    EXPECT_TRUE(EncodeTablebaseCacheRecord("", answer).empty());
    EXPECT_TRUE(EncodeTablebaseCacheRecord(std::string(256, 'k'), answer).empty());
    EXPECT_TRUE(EncodeTablebaseCacheRecord(kKeyA, TLiChessResult::Failed()).empty());
}

TEST_F(TablebaseCacheFile, AnswersSurviveARestartThroughTheFile)
{
    const TChessboard start = TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4");
    const std::string fileName = GetTablebaseCacheFileName(start);
    ASSERT_TRUE(AppendTablebaseCacheEntry(kKeyA, AnswerWithMoves(3), fileName));  // creates the folder
    ASSERT_TRUE(AppendTablebaseCacheEntry(kKeyB, AnswerWithMoves(0, 0), fileName));
    EXPECT_FALSE(FindTablebaseCacheEntry(start));

    ASSERT_TRUE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(GetTablebaseCache().GetSize(), 2u);
    // Found whatever move number the board derives.
    TChessboard later = start;
    later.RootPliesLeft = 41;
    const auto entry = FindTablebaseCacheEntry(later);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->MoveCount, 3);
    EXPECT_EQ(entry->Moves[2].GetDtm(), 65533);
    EXPECT_EQ(entry->Moves[1].Promotion, 12);
    const auto other = FindTablebaseCacheEntry(TablebaseBoard("6k1/5rp1/8/8/8/8/P7/1K1Q3R", false));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Result, 0);
    EXPECT_FALSE(FindTablebaseCacheEntry(TablebaseBoard("6k1/5rp1/8/8/8/8/P7/1K1Q3R", true)));
}

TEST_F(TablebaseCacheFile, BadRecordStopsTheReadingWithAMessage)
{
    const TChessboard start = TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4");
    const std::string fileName = GetTablebaseCacheFileName(start);
    ASSERT_TRUE(AppendTablebaseCacheEntry(kKeyA, AnswerWithMoves(1), fileName));
    std::string bad = EncodeTablebaseCacheRecord(kKeyB, AnswerWithMoves(1));
    bad[2 + kKeyB.size()] = 5;  // result byte
    std::string bytes = TTestFolder::ReadBytes(fileName) + bad +
                        EncodeTablebaseCacheRecord("8/8/8/8/8/8/8/K1k5_w_-_-_0_64", AnswerWithMoves(0, 0));
    TTestFolder::WriteBytes(fileName, bytes);

    // The box belongs to the window that asked for the load: the main window's own loads, none for the solving
    // start-up.
    for (const TTablebaseMessageOwner owner : {TTablebaseMessageOwner::MainWindow, TTablebaseMessageOwner::None}) {
        ClearTablebaseCache();
        Messages().clear();
        Owners().clear();
        EXPECT_FALSE(LoadTablebaseCacheFile(owner, start, true));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], "Error|Error reading file " + fileName);
        EXPECT_EQ(Owners()[0], owner);
        EXPECT_EQ(GetTablebaseCache().GetSize(), 1u);
        EXPECT_TRUE(GetTablebaseCache().Find(kKeyA));
    }
}

TEST_F(TablebaseCacheFile, RecordRulesOnReading)
{
    struct TCase {
        const char* what;
        std::string key;
        void (*spoil)(std::string& record, size_t keyLength);
    } cases[] = {
        {"no FEN", "not_a_fen_0_64", nullptr},
        {"count bytes differ", kKeyA, [](std::string& r, size_t L) { r[6 + L] = 2; }},
        {"category 3", kKeyA, [](std::string& r, size_t L) { r[8 + L + 4] = 3; }},
        {"from equals to", kKeyA, [](std::string& r, size_t L) { r[8 + L + 1] = r[8 + L]; }},
        {"square 64", kKeyA, [](std::string& r, size_t L) { r[8 + L + 1] = 64; }},
    };
    for (const TCase& c : cases) {
        std::string record = EncodeTablebaseCacheRecord(c.key, AnswerWithMoves(1));
        if (c.spoil) c.spoil(record, c.key.size());
        std::vector<TTablebaseCacheRecord> records;
        EXPECT_FALSE(DecodeTablebaseCacheRecords(record, true, records)) << c.what;
        EXPECT_TRUE(records.empty()) << c.what;
    }
    // The promotion byte is not among the rules: it names a figure type, and nothing indexes by it.
    std::string record = EncodeTablebaseCacheRecord(kKeyA, AnswerWithMoves(1));
    record[8 + kKeyA.size() + 2] = 3;
    std::vector<TTablebaseCacheRecord> records;
    EXPECT_TRUE(DecodeTablebaseCacheRecords(record, true, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Answer.Moves[0].Promotion, 3);
}

TEST_F(TablebaseCacheFile, CutFileLoadsTheWholeRecordsBeforeTheCut)
{
    const TChessboard start = TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4");
    const std::string fileName = GetTablebaseCacheFileName(start);
    const std::string whole = EncodeTablebaseCacheRecord(kKeyA, AnswerWithMoves(2));
    const std::string next = EncodeTablebaseCacheRecord(kKeyB, AnswerWithMoves(4));
    for (size_t cut = 1; cut < next.size(); cut += 7) {
        ClearTablebaseCache();
        Messages().clear();
        std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
        TTestFolder::WriteBytes(fileName, whole + next.substr(0, cut));
        EXPECT_FALSE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true)) << cut;
        EXPECT_EQ(Messages().size(), 1u) << cut;
        EXPECT_EQ(GetTablebaseCache().GetSize(), 1u) << cut;
    }
}

TEST_F(TablebaseCacheFile, LongFileIsReadWhole)
{
    const TChessboard start = TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4");
    const std::string fileName = GetTablebaseCacheFileName(start);
    // Distinct keys by the black king's square, 50 moves each: well over 16,384 bytes.
    int stored = 0;
    for (int square = 0; square < 64; ++square) {
        std::string placement = "8/8/8/8/8/8/8/8";
        TChessboard board = BoardFromPlacement(placement);
        board.Fields[square] = FigureCodeByLetter[(u8)'k'];
        board.Fields[square < 32 ? 63 : 0] = FigureCodeByLetter[(u8)'K'];
        if (!board.RecomputeFromSquares(true)) continue;
        board.PliesLeft = board.RootPliesLeft = 1;
        if (!CheckFENText(GetFENString(board, false))) continue;
        ASSERT_TRUE(AppendTablebaseCacheEntry(MakeTablebaseKey(board), AnswerWithMoves(50), fileName));
        ++stored;
    }
    ASSERT_GT(std::filesystem::file_size(fileName), 16384u);
    ASSERT_TRUE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true));
    EXPECT_EQ(GetTablebaseCache().GetSize(), (size_t)stored);

    // A bad record behind the first block, or a cut one at the end: every whole record before it is in the cache,
    // from the earlier blocks and from its own, and the reading stops there with its message.
    const std::string good = TTestFolder::ReadBytes(fileName);
    std::string bad = EncodeTablebaseCacheRecord(kKeyB, AnswerWithMoves(1));
    bad[2 + kKeyB.size()] = 5;  // result byte
    const std::string after = EncodeTablebaseCacheRecord(kKeyA, AnswerWithMoves(0, 0));
    for (const std::string& tail : {bad + after, after.substr(0, after.size() - 3)}) {
        ClearTablebaseCache();
        Messages().clear();
        TTestFolder::WriteBytes(fileName, good + tail);
        EXPECT_FALSE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], "Error|Error reading file " + fileName);
        EXPECT_EQ(GetTablebaseCache().GetSize(), (size_t)stored);
        EXPECT_FALSE(GetTablebaseCache().Find(kKeyA));
    }
}

// Records longer than the 1,024 bytes below which the buffer is refilled (up to the longest, of 255 moves) and
// short ones, in files of many blocks: a record that runs past the bytes read is completed from the file before
// it is taken, wherever the refills fall.
TEST_F(TablebaseCacheFile, LongRecordsAcrossTheRefillsAreReadWhole)
{
    const TChessboard start = TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4");
    const std::string fileName = GetTablebaseCacheFileName(start);
    for (const int moves : {255, 200, 127, 1}) {
        SCOPED_TRACE(moves);
        ClearTablebaseCache();
        Messages().clear();
        std::filesystem::remove(fileName);
        std::vector<std::string> keys;
        for (int square = 0; square < 64; ++square) {
            TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
            board.Fields[square] = FigureCodeByLetter[(u8)'k'];
            board.Fields[square < 32 ? 63 : 0] = FigureCodeByLetter[(u8)'K'];
            if (!board.RecomputeFromSquares(true)) continue;
            board.PliesLeft = board.RootPliesLeft = 1;
            if (!CheckFENText(GetFENString(board, false))) continue;
            keys.push_back(MakeTablebaseKey(board));
            ASSERT_TRUE(AppendTablebaseCacheEntry(keys.back(), AnswerWithMoves(moves), fileName));
        }
        ASSERT_TRUE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true));
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(GetTablebaseCache().GetSize(), keys.size());
        for (const std::string& key : keys) {
            const auto entry = GetTablebaseCache().Find(key);
            ASSERT_TRUE(entry) << key;
            ASSERT_EQ(entry->Answer.MoveCount, moves) << key;
            EXPECT_EQ(entry->Answer.Moves.back().Dtz, (u8)(moves - 1)) << key;
        }
    }
}

// The loader holds the cache's lock while it parses, but its warning and error boxes come after both locks are
// released: a box shown under the cache's lock would hold every look-up for as long as it stays open.
std::atomic<int> BoxesShownWithTheCacheFree{0}, BoxesShown{0};
void ProbeTheCacheLock(TTablebaseMessageOwner, const std::string&, const std::string&)
{
    ++BoxesShown;
    std::thread probe([] {
        TPlatformLock& lock = GetTablebaseCache().GetLock();
        if (lock.try_lock()) {
            lock.unlock();
            ++BoxesShownWithTheCacheFree;
        }
    });
    probe.join();
}

TEST_F(TablebaseCacheFile, LoadBoxesComeAfterTheCacheLockIsReleased)
{
    EngineSettings.WarningOnLichessDataRepetition = true;
    const TChessboard start = TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4");
    const std::string fileName = GetTablebaseCacheFileName(start);
    ASSERT_TRUE(AppendTablebaseCacheEntry(kKeyA, AnswerWithMoves(2), fileName));
    ASSERT_TRUE(AppendTablebaseCacheEntry(kKeyA, AnswerWithMoves(3), fileName));
    {
        std::FILE* file = std::fopen(fileName.c_str(), "ab");
        ASSERT_NE(file, nullptr);
        std::fputc(0, file);  // a key length of 0: a bad record after the duplicate
        std::fclose(file);
    }
    const TTablebaseMessageHook previous = SetTablebaseMessageHook(ProbeTheCacheLock);
    BoxesShown = BoxesShownWithTheCacheFree = 0;
    EXPECT_FALSE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true));
    SetTablebaseMessageHook(previous);
    EngineSettings.WarningOnLichessDataRepetition = false;
    EXPECT_EQ(BoxesShown.load(), 2);
    EXPECT_EQ(BoxesShownWithTheCacheFree.load(), 2);
    EXPECT_EQ(GetTablebaseCache().Find(kKeyA)->Answer.MoveCount, 3);
}

TEST_F(TablebaseCacheFile, DuplicateKeysWarnWhenAskedAndTheLastWins)
{
    EngineSettings.WarningOnLichessDataRepetition = true;
    const TChessboard start = TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4");
    const std::string fileName = GetTablebaseCacheFileName(start);
    ASSERT_TRUE(AppendTablebaseCacheEntry(kKeyA, AnswerWithMoves(2), fileName));
    ASSERT_TRUE(AppendTablebaseCacheEntry(kKeyA, AnswerWithMoves(2), fileName));
    ASSERT_TRUE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Warning|Duplicate entry " + kKeyA + "\nwhile reading file " + fileName +
                                 "\n\nBoth entries are the same");
    EXPECT_EQ(GetTablebaseCache().GetSize(), 1u);

    ASSERT_TRUE(AppendTablebaseCacheEntry(kKeyA, AnswerWithMoves(5), fileName));
    ClearTablebaseCache();
    Messages().clear();
    ASSERT_TRUE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true));
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_NE(Messages()[1].find("\n\nEntries differ"), std::string::npos);
    EXPECT_EQ(GetTablebaseCache().Find(kKeyA)->Answer.MoveCount, 5);

    EngineSettings.WarningOnLichessDataRepetition = false;
    ClearTablebaseCache();
    Messages().clear();
    ASSERT_TRUE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TablebaseCacheFile, FailedAppendIsReportedUnlessTheLastFailureWasTheSameFile)
{
    // A file where the folder should be: neither the folder nor a cache file can be made.
    TTestFolder::WriteBytes("SavedTmpSyzygyData", "in the way");
    const std::string fileA = GetTablebaseCacheFileName(TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4"));
    const std::string fileB = GetTablebaseCacheFileName(TablebaseBoard("6k1/5rp1/8/8/8/8/P7/1K1Q3R"));
    ASSERT_NE(fileA, fileB);
    const struct {
        const std::string& file;
        bool bReported;
    } appends[] = {{fileA, true}, {fileA, false}, {fileB, true}, {fileA, true}, {fileA, false}};
    size_t reported = 0;
    for (size_t i = 0; i < std::size(appends); ++i) {
        EXPECT_FALSE(AppendTablebaseCacheEntry(kKeyA, AnswerWithMoves(1), appends[i].file)) << i;
        ASSERT_EQ(Messages().size(), reported + (appends[i].bReported ? 1 : 0)) << i;
        if (!appends[i].bReported) continue;
        const std::string expected = "|Error writing do file " + appends[i].file + "\n\nCurrent directory = ";
        EXPECT_EQ(Messages()[reported].rfind(expected, 0), 0u) << i;
        EXPECT_EQ(Owners()[reported], TTablebaseMessageOwner::None) << i << ": an append's box has no owner";
        ++reported;
    }
    EXPECT_EQ(TTestFolder::ReadBytes("SavedTmpSyzygyData"), "in the way");
}

TEST_F(TablebaseCacheFile, SecondInstanceReadsButNeverWrites)
{
    const TChessboard start = TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4");
    const std::string fileName = GetTablebaseCacheFileName(start);
    ASSERT_TRUE(AppendTablebaseCacheEntry(kKeyA, AnswerWithMoves(1), fileName));
    const std::string before = TTestFolder::ReadBytes(fileName);

    EngineSettings.Tablebase.IsSecondInstance = true;
    EXPECT_FALSE(AppendTablebaseCacheEntry(kKeyB, AnswerWithMoves(1), fileName));
    EXPECT_EQ(TTestFolder::ReadBytes(fileName), before);
    EXPECT_TRUE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true));
    EXPECT_TRUE(GetTablebaseCache().Find(kKeyA));
    EXPECT_TRUE(Messages().empty());
}

// A cache file that does not open is no error: false, and no message. A file that exists but does not open is
// made by leaving the process no free file descriptor (the tests may run with the rights to open any file).
TEST_F(TablebaseCacheFile, FileThatDoesNotOpenIsQuiet)
{
    const TChessboard start = TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4");
    const std::string fileName = GetTablebaseCacheFileName(start);
    enum class TCase { Missing, Folder, NotOpening };
    for (const TCase c : {TCase::Missing, TCase::Folder, TCase::NotOpening}) {
        std::error_code error;
        std::filesystem::remove_all("SavedTmpSyzygyData", error);
        Messages().clear();
        if (c == TCase::Folder) std::filesystem::create_directories(fileName);
        if (c == TCase::NotOpening) {
#ifdef _WIN32
            continue;
#else
            ASSERT_TRUE(AppendTablebaseCacheEntry(kKeyA, AnswerWithMoves(1), fileName));
            ClearTablebaseCache();
            rlimit limit{};
            ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
            rlimit none = limit;
            none.rlim_cur = 0;
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
            const bool loaded = LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true);
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(Messages().empty());
            EXPECT_EQ(GetTablebaseCache().GetSize(), 0u);
            // With descriptors again the same file loads.
            EXPECT_TRUE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true));
            EXPECT_EQ(GetTablebaseCache().GetSize(), 1u);
            continue;
#endif
        }
        EXPECT_FALSE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, start, true)) << (int)c;
        EXPECT_TRUE(Messages().empty()) << (int)c;
    }
}

TEST_F(TablebaseCacheFile, ReadersGetWholeCopiesWhileTheCacheChanges)
{
    // Readers copy entries under the cache's lock while another thread replaces, clears and refills them:
    // a reader never sees a freed or half-replaced move list (the sanitizer builds would catch it).
    TTablebaseCache& cache = GetTablebaseCache();
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                if (const auto entry = cache.Find(kKeyA)) {
                    const TLiChessResult& answer = entry->Answer;
                    if (answer.MoveCount >= 0) {
                        EXPECT_EQ(answer.Moves.size(), (size_t)answer.MoveCount);
                        for (const TLiChessMove& move : answer.Moves) EXPECT_EQ(move.Dtz, move.From % 60);
                    }
                }
                ++reads;
            }
        });
    // At least 3,000 changes, and on until the readers have read a while (bounded, for a machine under load).
    for (long round = 0; round < 3000 || (reads < 1000 && round < 20000000); ++round) {
        if (cache.ClaimForRequest(kKeyA) && round % 5 != 0) cache.StoreAnswer(kKeyA, AnswerWithMoves(1 + round % 50));
        if (round % 7 == 0) cache.Clear();
        if (round % 11 == 0) cache.StoreLoaded(kKeyA, AnswerWithMoves(round % 30));
    }
    stop = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_GT(reads.load(), 0);
}

TEST_F(TablebaseCacheFile, RandomBytesNeverReadPastTheEnd)
{
    std::mt19937 random(17);
    const std::string good = EncodeTablebaseCacheRecord(kKeyA, AnswerWithMoves(3));
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = good + good;
        const int flips = 1 + (int)(random() % 6);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = (char)random();
        bytes.resize(random() % (bytes.size() + 1));
        std::vector<TTablebaseCacheRecord> records;
        DecodeTablebaseCacheRecords(bytes, round % 2 == 0, records);
        for (const TTablebaseCacheRecord& record : records)
            EXPECT_EQ(record.Answer.Moves.size(), (size_t)record.Answer.MoveCount);
    }
}

}  // namespace

// The window repaints for an answer whose key names the shown board: the key agrees with the board's own up to
// its last '_' (the move number may differ), or whole when it has none.
TEST(TablebaseKeyOfBoard, AgreesUpToTheKeysLastSeparator)
{
    const TChessboard board = TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4");
    const std::string own = MakeTablebaseKey(board);
    const std::string cut = own.substr(0, own.rfind('_'));
    const struct {
        std::string key;
        bool bNames;
    } cases[] = {
        {own, true},
        {cut + "_7", true},
        {cut, cut.find('_') != std::string::npos},
        {cut.substr(0, cut.find('_')), true},
        {MakeTablebaseKey(TablebaseBoard("4k3/8/8/8/8/8/3P4/3K4")), false},
        {MakeTablebaseKey(TablebaseBoard("4k3/8/8/8/8/8/4P3/3K4", false)), false},
        {own + "9_1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TablebaseKeyNamesBoard(c.key, board), c.bNames) << c.key;
}
