// Temporary-register files: layout, size limit, plain and packed round trips, merging, and refused files.
#include <map>

#include <gtest/gtest.h>

#include "temporaryregister/Lz4PackedImage.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "temporaryregister/TemporaryRegisterFile.h"
#include "tests/registers/RegisterTestSupport.h"

namespace {

// Writes registers of solved chess positions to files, loads them back and compares the bytes, the
// entries and the reported results. The fixture holds one register; a test fills it, saves it
// through SavePlain or directly, and loads the file, or hand-built bytes put through LoadInto,
// usually into a fresh register. Header and Record build the expected bytes, so layout tests
// compare whole files, while DumpRegister turns a register into an ordered map, so round trips
// compare contents whatever order the tables keep. The key constants place some entries in a
// sub-register beside the main table, whose key is 0.
constexpr u32 HeurK = 4096, ParamsK = 7;
// Parameters go in the upper 32 bits and heuristics in the lower: (7 << 32) | 4096 = 30064775168.
// The widening to u64 must come before the shift, since shifting a 32-bit value by 32 is
// undefined.
constexpr i64 KeyK = (i64)(((u64)ParamsK << 32) | HeurK);

// A header is 12 bytes: the mark in bytes 0 to 3 and the key in bytes 4 to 11, both low byte
// first. Key 0 announces records of the main table, another key those of that sub-register.
std::string Header(u64 key)
{
    std::string h(12, '\0');
    WriteLE32(reinterpret_cast<u8*>(h.data()), RegisterFileHeaderMark);
    WriteLE64(reinterpret_cast<u8*>(h.data()) + 4, key);
    return h;
}

// A record is 68 bytes: two 16-bit counts, then the 64 squares. In the main table the counts are
// mate and no-mate; in a sub-register they are doubtful and not doubtful, as the log's heading
// names them.
std::string Record(u16 first, u16 second, const TPosition& p)
{
    std::string r(68, '\0');
    WriteRegisterFileRecord(reinterpret_cast<u8*>(r.data()), first, second, TChessboardRegisterItem::FromFields(p.data()));
    return r;
}

// Every entry of a register: (key, position) -> counts.
using TDump = std::map<std::pair<i64, TChessboardRegisterItem>, std::pair<u16, u16>>;
// The main table goes in under key 0 and each sub-register under its own key, so one position may
// appear several times with different keys. A map would hide an entry stored twice in one table,
// which is why the tests compare element counts as well.
TDump DumpRegister(const TAggregatedTemporaryChessboardRegister& reg)
{
    TDump dump;
    auto add = [&](i64 key, const TRegisterCombinedMap& table) {
        table.ForEachEntry([&](const TChessboardRegisterItem& item, TRegisterCounts c) {
            dump[{key, item}] = {c.MovesMate, c.MovesNoMate};
            return true;
        });
    };
    add(0, reg.Table);
    for (const auto& [key, sub] : reg.SubRegisters) add(key, sub->Table);
    return dump;
}

class RegisterFileTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareRegister(Reg); }

    // Uses EXPECT rather than ASSERT because the ASSERT macros return without a value and so
    // cannot stand in a function returning a string. After a failed save the test therefore goes
    // on with whatever the read gives. The default limit of 2^30 bytes is far above what these
    // tests write.
    std::string SavePlain(i16 topLevel, u64 limit = 1ull << 30)
    {
        const TTmpRegSaveResult result = SaveTemporaryRegisterFile(Reg, "saved.tmpReg", limit, topLevel, false);
        EXPECT_TRUE(result.Written) << result.Error;
        return TScratchFolder::ReadBytes("saved.tmpReg");
    }
    // Rewrites the same file on each call, so a test can load several byte strings in turn; what
    // reg already holds is not cleared, which the merging test relies on.
    TTmpRegLoadResult LoadInto(TAggregatedTemporaryChessboardRegister& reg, const std::string& bytes, bool withLog = false)
    {
        TScratchFolder::WriteBytes("load.tmpReg", bytes);
        return LoadTemporaryRegisterFile(reg, "load.tmpReg", 9, withLog);
    }
    // A register with own and doubtful entries of levels 1 to 9.
    void FillMixed()
    {
        // Levels run through 1, 3, 5, 7, 9 by i % 5, and i % 3 picks mate, no mate or a
        // sub-register entry. For i = 8 that is level 7 under heuristics 4096 with flag 1; for i =
        // 5 it is level 1 under 4097 with flag 0. Flag 1 needs i divisible by 4, so it occurs
        // under 4096 alone.
        for (u32 i = 0; i < 300; ++i) {
            const TPosition p = MakePosition(i);
            const u16 n = (u16)(1 + 2 * (i % 5));
            if (i % 3 == 0) Reg.InsertEntryInMode(n, p.data(), true, true);
            else if (i % 3 == 1) Reg.InsertEntryInMode(n, p.data(), false, true);
            else Reg.AddWithFlag(n, p.data(), HeurK + i % 2, ParamsK, (u8)(i % 4 == 0));
        }
    }

    TScratchFolder Folder;
    TAggregatedTemporaryChessboardRegister Reg;
    // The same position as MakePosition(5). A test that stores P and also counts entries made by
    // number must leave out 5, or the two fall together into one entry.
    TPosition P = MakePosition(5);
};

// Top level 5 covers levels 5, 3 and 1. Without sub-registers each level gives one 12-byte header
// for the main table, even with no records, hence 36 bytes.
TEST_F(RegisterFileTest, EmptyRegisterGivesOneHeaderPerLevel)
{
    EXPECT_EQ(SavePlain(5), Header(0) + Header(0) + Header(0));
    EXPECT_EQ(SavePlain(5).size(), 36u);
}

TEST_F(RegisterFileTest, EachEntryIsWrittenOnceAtItsLevel)
{
    const TPosition q = MakePosition(6);
    Reg.InsertLoadedEntry(5, P.data(), true);
    Reg.InsertLoadedEntry(3, P.data(), false);
    Reg.InsertLoadedEntry(7, q.data(), false);
    Reg.AddWithFlag(3, q.data(), HeurK, ParamsK, 1);
    // Levels are written from the top down, and at each one the main table comes before the
    // sub-register. P holds 5 and 3 and is written once, at level 5, with both counts in the
    // record; level 3 does not repeat it. The sub-register's entry for q is separate from the main
    // table's and appears at level 3 with its flag-1 count in second place.
    EXPECT_EQ(SavePlain(7), Header(0) + Record(0, 7, q) + Header(KeyK) + Header(0) + Record(5, 3, P) + Header(KeyK) +
                                Header(0) + Header(KeyK) + Record(0, 3, q) + Header(0) + Header(KeyK));
    // With top level 5 the entry for q at level 7 is left out, so P's record follows the first
    // header directly. Its counts 5 and 3 stand at offset 12, low byte first.
    const std::string five = SavePlain(5);
    EXPECT_EQ(five.find(Record(0, 7, q)), std::string::npos);
    EXPECT_EQ(five.substr(12, 4), Bytes({5, 0, 3, 0}));
}

TEST_F(RegisterFileTest, LevelSelection)
{
    struct {
        u16 j, k, level;
        bool selected;
    } const cases[] = {{5, 3, 5, true}, {5, 3, 3, false}, {0, 7, 7, true}, {3, 5, 5, true}, {5, 5, 5, true},
                       {0, 6, 7, false}, {7, 0, 7, true}, {7, 9, 7, false}, {7, 9, 9, true}};
    // In these cases an entry belongs to the level equal to the larger of its two counts, which
    // keeps it from being written twice: 7 and 9 are selected at 9 but not at 7. A count of 6 is
    // not rounded up to level 7.
    for (const auto& c : cases) EXPECT_EQ(IsSelectedForLevel(c.j, c.k, c.level), c.selected) << c.j << "," << c.k << "@" << c.level;
}

TEST_F(RegisterFileTest, SizeLimitStopsAfterTheRecordReaching933)
{
    for (u32 i = 0; i < 20; ++i) Reg.InsertLoadedEntry(5, MakePosition(i).data(), true);
    // Thirteen records give 12 + 13 * 68 = 896 bytes, leaving room for another; the fourteenth
    // gives 964, and one more would make 1032, above the limit of 1000. A save cut short this way
    // still counts as written, and Complete tells the caller that entries were left out.
    const TTmpRegSaveResult result = SaveTemporaryRegisterFile(Reg, "limited.tmpReg", 1000, 5, false);
    EXPECT_TRUE(result.Written);
    EXPECT_FALSE(result.Complete);
    EXPECT_EQ(result.LevelReached, 5);
    EXPECT_EQ(result.Bytes, 12u + 14 * 68);
    EXPECT_EQ(TScratchFolder::ReadBytes("limited.tmpReg").size(), 12u + 14 * 68);
}

TEST_F(RegisterFileTest, PlainAndPackedRoundTrips)
{
    FillMixed();
    const TDump original = DumpRegister(Reg);
    // Guards the comparisons below: two nearly empty registers would also compare equal.
    ASSERT_GT(original.size(), 250u);
    for (bool packed : {false, true}) {
        const TTmpRegSaveResult saved = SaveTemporaryRegisterFile(Reg, "round.tmpReg", 1ull << 30, 9, packed);
        ASSERT_TRUE(saved.Written) << saved.Error;
        EXPECT_TRUE(saved.Complete);
        const std::string bytes = TScratchFolder::ReadBytes("round.tmpReg");
        EXPECT_EQ(bytes.compare(0, 4, "LZ4 ") == 0, packed);
        // Bytes reports the size of the plain form, also for a packed save, so it is compared with
        // the packed file's size here.
        if (packed) {
            EXPECT_LT(bytes.size(), saved.Bytes);
        }
        // A new register for each form, since entries left from the plain load would hide any that
        // the packed load failed to restore.
        TAggregatedTemporaryChessboardRegister loaded;
        PrepareRegister(loaded);
        const TTmpRegLoadResult result = LoadTemporaryRegisterFile(loaded, "round.tmpReg", 9, false);
        ASSERT_TRUE(result.Loaded) << result.Error;
        EXPECT_EQ(DumpRegister(loaded), original) << (packed ? "packed" : "plain");
        EXPECT_EQ(loaded.GetElementsCount(), Reg.GetElementsCount());
    }
}

// Results of the top level alone: the file ends with the headers of the four levels below, without records,
// and loads back whole.
TEST_F(RegisterFileTest, RoundTripsEndingWithLevelsWithoutRecords)
{
    // Odd numbers go to the sub-register, even ones to the main table, as mate when divisible by 4
    // and otherwise as no mate, so both tables have records at level 9.
    for (u32 i = 0; i < 40; ++i) {
        if (i % 2) Reg.AddWithFlag(9, MakePosition(i).data(), HeurK, ParamsK, 1);
        else Reg.InsertEntryInMode(9, MakePosition(i).data(), i % 4 == 0, true);
    }
    const TDump original = DumpRegister(Reg);
    for (bool packed : {false, true}) {
        const TTmpRegSaveResult saved = SaveTemporaryRegisterFile(Reg, "top.tmpReg", 1ull << 30, 9, packed);
        ASSERT_TRUE(saved.Written) << saved.Error;
        // Five levels with two headers each make 120 bytes, and 40 records make 2720, together
        // 2840. The eight headers after the last record take 96 bytes, more than one record, so a
        // loader going by remaining length alone would take them for data.
        EXPECT_EQ(saved.Bytes, 5 * 2 * 12u + 40 * 68);
        TAggregatedTemporaryChessboardRegister loaded;
        PrepareRegister(loaded);
        const TTmpRegLoadResult result = LoadTemporaryRegisterFile(loaded, "top.tmpReg", 9, false);
        EXPECT_TRUE(result.Loaded) << (packed ? "packed: " : "plain: ") << result.Error;
        EXPECT_EQ(DumpRegister(loaded), original) << (packed ? "packed" : "plain");
        EXPECT_EQ(loaded.GetElementsCount(), Reg.GetElementsCount());
    }
}

TEST_F(RegisterFileTest, LoadingTwiceMergesIntoOneEntry)
{
    Reg.InsertLoadedEntry(9, P.data(), true);
    const std::string first = SavePlain(9);
    // The register is emptied and prepared again so that the second file carries 7 and 3 for P
    // without the 9 of the first.
    Reg.Clear(0, true);
    PrepareRegister(Reg);
    Reg.InsertLoadedEntry(7, P.data(), true);
    Reg.InsertLoadedEntry(3, P.data(), false);
    const std::string second = SavePlain(9);
    TAggregatedTemporaryChessboardRegister target;
    PrepareRegister(target, ChooseRegisterBucketCount(9));
    ASSERT_TRUE(LoadInto(target, first).Loaded);
    ASSERT_TRUE(LoadInto(target, second).Loaded);
    // Loading the same file again must change nothing. The mate count falls from 9 to 7 with the
    // first load of this file, the no-mate count becomes 3, and both stay there.
    ASSERT_TRUE(LoadInto(target, second).Loaded);
    EXPECT_EQ(target.TableCount.load(), 1u);
    const TDump dump = DumpRegister(target);
    EXPECT_EQ(dump.begin()->second, (std::pair<u16, u16>{7, 3}));
}

TEST_F(RegisterFileTest, LeadingZeroRecordAndShortTails)
{
    const std::string zeros(68, '\0');
    TAggregatedTemporaryChessboardRegister a, b, c;
    // These registers get just a memory budget instead of the full PrepareRegister, so the loads
    // below must work from that setup.
    for (auto* reg : {&a, &b, &c}) reg->SetMemoryBudget(1ull << 20);
    // The 68 zero bytes in front of the first header are accepted as a record that enters nothing,
    // and the real record behind the header is still found.
    ASSERT_TRUE(LoadInto(a, zeros + Header(0) + Record(5, 0, P)).Loaded);
    EXPECT_EQ(a.TableCount.load(), 1u);

    // One header and one record, 12 + 68 = 80 bytes, under a sub-register key. The entry is then
    // found through that key's heuristics and parameters.
    const std::string eighty = Header(KeyK) + Record(0, 7, P);
    ASSERT_EQ(eighty.size(), 80u);
    ASSERT_TRUE(LoadInto(b, eighty).Loaded);
    EXPECT_EQ(b.Find(7, P.data(), HeurK, ParamsK), TR_DOUBTFUL);

    EXPECT_TRUE(LoadInto(c, "").Loaded);
    EXPECT_EQ(c.GetElementsCount(), 0u);
}

// A damaged file is read record by record: data that end inside a header or a record end the load as read with
// errors (the records before stay), a record with both counts 0 enters nothing, a position with a byte that is
// no figure code is entered and marks the load as read with errors, and counts have no upper limit. The headers
// of levels without records after the last record are whole blocks, however many there are.
TEST_F(RegisterFileTest, DamagedFilesAreReadRecordByRecord)
{
    const std::string good = Header(0) + Record(9, 0, MakePosition(1)) + Record(7, 0, MakePosition(2));
    TPosition bad = MakePosition(3);
    bad[17] = 0x43;  // no figure code
    TPosition blocked = MakePosition(5);
    blocked[17] = 0xA2;  // a blocked black pawn: a figure code, written 'e' in a FEN placement
    // A record whose counts read "LZ4e": a packed image of variant 'e' is no packed register file.
    const std::string variantE = Record(0x5A4C, 0x6534, MakePosition(6));
    // Counts are stored low byte first: 0x5A4C gives the bytes 4C 5A and 0x6534 gives 34 65, which
    // read as L, Z, 4 and e.
    ASSERT_EQ(variantE.substr(0, 4), "LZ4e");
    // The text is 65 bytes, below the 68 of a record. Doubled it is 130 bytes: one whole record's
    // worth, which is entered, and 62 bytes that end inside the next.
    const std::string text = "This is a text file, not a register of solved positions at all.\r\n";
    // RecordsRead is the number of entries the load adds, so the record with both counts 0 is not
    // in it. The header-only cases lie on both sides of a record's length: five headers take 60
    // bytes, six take 72.
    const struct {
        const char* Name;
        std::string Bytes;
        u32 RecordsRead;
        bool Loaded;
    } cases[] = {
        {"ends inside a record", good.substr(0, good.size() - 1), 1, false},
        {"ends inside a header", good + Header(0).substr(0, 7), 2, false},
        {"two empty levels after the last record", good + Header(KeyK) + Header(0) + Header(KeyK), 2, true},
        {"four empty levels after the last record", good + Header(KeyK) + Header(0) + Header(KeyK) + Header(0) +
                                                        Header(KeyK) + Header(0) + Header(KeyK) + Header(0) + Header(KeyK),
         2, true},
        {"six headers alone", Header(0) + Header(KeyK) + Header(0) + Header(KeyK) + Header(0) + Header(KeyK), 0, true},
        {"one header alone", Header(0), 0, true},
        {"five headers alone, shorter than a record", Header(0) + Header(KeyK) + Header(0) + Header(KeyK) + Header(0), 0, true},
        {"the first four bytes of a record alone", Record(5, 0, P).substr(0, 4), 0, false},
        {"a header and a record cut short", Header(0) + Record(5, 0, MakePosition(8)).substr(0, 40), 0, false},
        {"a blocked black pawn", good + Record(5, 0, blocked), 3, true},
        {"empty levels, then a cut header", good + Header(KeyK) + Header(0) + Header(KeyK) + Header(0).substr(0, 5), 2, false},
        {"a square without a figure code", good + Record(5, 0, bad) + Record(5, 0, MakePosition(8)), 4, false},
        {"a record without counts", good + Record(0, 0, MakePosition(4)) + Record(5, 0, MakePosition(8)), 3, true},
        {"a count above any stipulation", good + Record(5000, 0, MakePosition(4)), 3, true},
        {"variant 'e' read as plain records", variantE, 1, true},
        {"too short for a block", "LZ", 0, true},
        {"a text shorter than a record", text.substr(0, 67), 0, false},
        {"a text of whole records", text + text, 1, false},
    };
    for (const auto& c : cases) {
        TAggregatedTemporaryChessboardRegister reg;
        PrepareRegister(reg, ChooseRegisterBucketCount(9));
        // An entry present before the load shows that a damaged file does not disturb existing
        // contents; it is the 1 in the expected count below.
        reg.InsertLoadedEntry(5, P.data(), true);
        const TTmpRegLoadResult result = LoadInto(reg, c.Bytes);
        EXPECT_EQ(result.Loaded, c.Loaded) << c.Name;
        EXPECT_EQ(result.Error.empty(), c.Loaded) << c.Name << ": " << result.Error;
        EXPECT_EQ(reg.TableCount.load(), 1u + c.RecordsRead) << c.Name;
        // Searching backwards from position 0 tests whether the bytes start with Header(0). Each
        // such case with a record begins with the same first record, so position 1 must be a mate
        // at level 9 even when the load reports an error.
        if (c.RecordsRead >= 1 && c.Bytes.rfind(Header(0), 0) == 0)
            EXPECT_EQ(reg.Find(9, MakePosition(1).data(), 0, 0), TR_MATE) << c.Name;
    }
    {
        TAggregatedTemporaryChessboardRegister reg;
        PrepareRegister(reg, ChooseRegisterBucketCount(9));
        ASSERT_TRUE(LoadInto(reg, variantE).Loaded);
        TRegisterCounts counts;
        const TPosition six = MakePosition(6);
        // The table is read directly because Find on the register answers for a level and does not
        // give the stored counts. The file holds mate 23116 and no-mate 25908; the two contradict
        // each other, and the no-mate count is lowered to 23114.
        ASSERT_TRUE(reg.Table.Find(TChessboardRegisterItem::FromFields(six.data()), ChessboardHash(six.data()), counts));
        EXPECT_EQ(counts.MovesMate, 0x5A4C);
        EXPECT_EQ(counts.MovesNoMate, 0x5A4C - 2) << "a loaded no-mate count gives way to the mate count";
    }
    // A header whose record the file cannot complete: the read error goes to the caller, what was read stays.
    {
        TAggregatedTemporaryChessboardRegister reg;
        PrepareRegister(reg, ChooseRegisterBucketCount(9));
        // The last record has 60 of its 68 bytes. The complete one before it stays in the main
        // table, and nothing of the cut one reaches the sub-register, so the doubtful count
        // remains 0.
        const std::string cut = Header(0) + Record(9, 0, MakePosition(1)) + Header(KeyK) + Record(0, 7, P).substr(0, 60);
        const TTmpRegLoadResult result = LoadInto(reg, cut);
        EXPECT_FALSE(result.Loaded);
        EXPECT_EQ(result.Error, "Error reading file in TAggregatedTemporaryChessboardRegister::Load");
        EXPECT_EQ(reg.TableCount.load(), 1u);
        EXPECT_EQ(reg.DoubtfulElementsIn.load(), 0u);
    }
    std::vector<u8> image;
    ASSERT_TRUE(EncodeLz4PackedImage(reinterpret_cast<const u8*>(good.data()), good.size(), image));
    // Two bytes off the end spoil the compressed data. Unlike a damaged plain file, which keeps
    // the records before the damage, this one enters nothing.
    image.resize(image.size() - 2);
    const TTmpRegLoadResult result = LoadInto(Reg, std::string(image.begin(), image.end()));
    EXPECT_FALSE(result.Loaded);
    EXPECT_FALSE(result.Error.empty());
    EXPECT_EQ(Reg.TableCount.load(), 0u) << "a packed image that cannot be unpacked loads nothing";
}

// The image size the packer records at bytes 8-11 is not compared with the file: an image that unpacks to its
// stated size loads, also with another size recorded there.
TEST_F(RegisterFileTest, PackedFileIsReadWhateverItsRecordedImageSize)
{
    const std::string plain = Header(0) + Record(9, 0, MakePosition(1));
    std::vector<u8> image;
    ASSERT_TRUE(EncodeLz4PackedImage(reinterpret_cast<const u8*>(plain.data()), plain.size(), image));
    const std::string packed(image.begin(), image.end());
    std::string otherSize = packed;
    WriteLE32(reinterpret_cast<u8*>(otherSize.data()) + 8, 12345);
    // The untouched image runs first as a control, so a failure with the altered size alone points
    // to that field.
    for (const std::string& bytes : {packed, otherSize}) {
        TAggregatedTemporaryChessboardRegister reg;
        PrepareRegister(reg);
        const TTmpRegLoadResult result = LoadInto(reg, bytes);
        EXPECT_TRUE(result.Loaded) << bytes.size() << ": " << result.Error;
        EXPECT_EQ(reg.TableCount.load(), 1u) << bytes.size();
    }
}

// Packed, the plain form may take five times the size limit before it is packed.
TEST_F(RegisterFileTest, PackedSaveWithASizeLimit)
{
    // All 200 records would take 13612 bytes, well above the 5000 allowed here. 73 records make
    // 4976, and one more would make 5044.
    for (u32 i = 0; i < 200; ++i) Reg.InsertLoadedEntry(5, MakePosition(i).data(), true);
    const TTmpRegSaveResult saved = SaveTemporaryRegisterFile(Reg, "packed.tmpReg", 1000, 5, true);
    ASSERT_TRUE(saved.Written) << saved.Error;
    EXPECT_FALSE(saved.Complete);
    EXPECT_EQ(saved.LevelReached, 5);
    EXPECT_EQ(saved.Bytes, 12u + 73 * 68) << "as many whole records as fit in 5,000 bytes";
    TAggregatedTemporaryChessboardRegister loaded;
    PrepareRegister(loaded);
    ASSERT_TRUE(LoadTemporaryRegisterFile(loaded, "packed.tmpReg", 5, false).Loaded);
    EXPECT_EQ(loaded.TableCount.load(), 73u);

    // With no level to save (top level below 1) the file is created empty, and loads as empty.
    const TTmpRegSaveResult none = SaveTemporaryRegisterFile(Reg, "none.tmpReg", 1000, 0, true);
    ASSERT_TRUE(none.Written);
    EXPECT_TRUE(none.Complete);
    // The file has no bytes at all, not even the packed mark, although packing was requested.
    EXPECT_EQ(TScratchFolder::ReadBytes("none.tmpReg"), "");
}

TEST_F(RegisterFileTest, ShortRecordsDroppedWhenShortEntriesAreOff)
{
    // With short entries off, the records with counts 3 and 1 are passed over without an error and
    // just the one with 5 is entered.
    Reg.bStoreShortEntries.store(0);
    ASSERT_TRUE(LoadInto(Reg, Header(0) + Record(3, 0, MakePosition(1)) + Record(0, 1, MakePosition(2)) +
                                  Record(5, 0, MakePosition(3)))
                    .Loaded);
    EXPECT_EQ(Reg.TableCount.load(), 1u);
}

TEST_F(RegisterFileTest, LoadWritesItsLogAndTheDecodedDump)
{
    const std::string plain = Header(0) + Record(5, 3, P) + Header(KeyK) + Record(0, 7, MakePosition(9));
    std::vector<u8> image;
    ASSERT_TRUE(EncodeLz4PackedImage(reinterpret_cast<const u8*>(plain.data()), plain.size(), image));
    ASSERT_TRUE(LoadInto(Reg, std::string(image.begin(), image.end()), true).Loaded);
    // The load with logging also writes the unpacked image to its own file, which must match the
    // bytes that were packed.
    EXPECT_EQ(TScratchFolder::ReadBytes("UncompressedTmpRegLoadData.tmpReg"), plain);
    const std::string log = TScratchFolder::ReadText("TmpRegLoad.log");
    EXPECT_EQ(log.rfind("nMovesMate/Doubtful,nMovesNoMate/NotDoubtful,Heuristics,HeurParams,FEN\n", 0), 0u);
    // A row gives both counts, heuristics, parameters and placement. The main table's key 0 prints
    // as 0,0, while KeyK is split back into 4096 and 7.
    EXPECT_NE(log.find("5,3,0,0," + FormatPlacement(P.data()) + "\n"), std::string::npos);
    EXPECT_NE(log.find("0,7,4096,7," + FormatPlacement(MakePosition(9).data()) + "\n"), std::string::npos);
}

TEST_F(RegisterFileTest, FailedSaveKeepsThePreviousFile)
{
    TScratchFolder::WriteBytes("kept.tmpReg", "previous");
    // The save writes to the target's name with .new added and replaces the target afterwards, so
    // a failure at this first step leaves the old bytes in place.
    std::filesystem::create_directory("kept.tmpReg.new");  // the new file cannot be created
    Reg.InsertLoadedEntry(5, P.data(), true);
    const TTmpRegSaveResult result = SaveTemporaryRegisterFile(Reg, "kept.tmpReg", 1ull << 30, 5, false);
    EXPECT_FALSE(result.Written);
    EXPECT_FALSE(result.Error.empty());
    EXPECT_EQ(TScratchFolder::ReadBytes("kept.tmpReg"), "previous");

    std::filesystem::create_directory("folder.tmpReg");  // a folder cannot be replaced by a file
    // Here the new file can be created but the final replacement fails, which must be reported for
    // both forms and leave the folder standing.
    for (bool packed : {false, true}) {
        const TTmpRegSaveResult again = SaveTemporaryRegisterFile(Reg, "folder.tmpReg", 1ull << 30, 5, packed);
        EXPECT_FALSE(again.Written) << packed;
        EXPECT_TRUE(std::filesystem::is_directory("folder.tmpReg"));
    }
}

} // namespace
