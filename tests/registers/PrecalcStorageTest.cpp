// File names, the reading of every storage kind, loading from plain and ".lz4" files with their checks,
// and the memory quota.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <thread>

#include "core/PlyStack.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PackingOffer.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PrecalcMessages.h"
#include "globalregister/PrecalcSettings.h"
#include "platform/EngineSettings.h"
#include "globalregister/SubregisterLoader.h"
#include "temporaryregister/Lz4PackedImage.h"
#include "platform/TextUtils.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

namespace fs = std::filesystem;

TGlobalSubregister Type(const char* name) { return TGlobalSubregister(PosTypeToMaterialKey(name)); }

TChessboard Placement(const std::string& placement)
{
    TChessboard board = BoardFromPlacement(placement);
    board.RecomputeFromSquares(false);
    return board;
}

void SetTable(TGlobalSubregister& s, const std::vector<u8>& bytes)
{
    s.m_pData.reset(new u8[bytes.size()]);
    std::memcpy(s.m_pData.get(), bytes.data(), bytes.size());
    s.m_uDataSize = bytes.size();
}

using PrecalcFiles = TPrecalcFixture;

TEST_F(PrecalcFiles, NamesOfDataFiles)
{
    TPrecalcSettings settings = ReadPrecalcSettings();
    const fs::path root = m_Folder->Path();
    // Subfolders are looked for once per run: these exist before the first name is built.
    fs::create_directories(root / "Precalc" / "5pieces-pawns");
    fs::create_directories(root / "data" / "4pieces+pawns");
    EXPECT_EQ(BuildPrecalcFileName(Type("Qq"), PFK_PLAIN, false, false, settings), root / "Precalc" / "Qq_.precalc");
    const TGlobalSubregister qrq = Type("QRq");
    EXPECT_TRUE(BuildPrecalcFileName(qrq, PFK_PACKED_LZW, false, true, settings).empty()) << "no EngineSettings.PrecalcPath";
    settings.PrecalcPath = root / "data";
    EXPECT_EQ(BuildPrecalcFileName(qrq, PFK_PACKED_LZW, false, true, settings), root / "data" / "QRq_.precalc.packed.lzw");
    EXPECT_EQ(BuildPrecalcFileName(qrq, PFK_LZ4, true, false, settings),
              root / "Precalc" / "5pieces-pawns" / "QRq_.precalc.details.lz4");
    EXPECT_EQ(BuildPrecalcFileName(Type("Qp"), PFK_PLAIN, false, true, settings), root / "data" / "4pieces+pawns" / "Qp_.precalc");

    TGlobalSubregister named = Type("Q");
    named.m_wsDataFilePath = L"CustomPrecalc/X.precalc.lz4";
    EXPECT_EQ(BuildPrecalcFileName(named, PFK_PLAIN, false, false, settings), root / "CustomPrecalc/X.precalc.lz4");
    EXPECT_EQ(BuildPrecalcFileName(named, PFK_LZ4, false, true, settings), root / "CustomPrecalc/X.precalc.lz4");
    EXPECT_EQ(BuildPrecalcFileName(named, PFK_PACKED_LZW, false, false, settings).string(),
              (root / "CustomPrecalc/X.precalc.lz4").string() + "_SKIPTHIS");

    EXPECT_EQ(BuildPackedFileName("x.precalc", true), fs::path("x.precalc.packed.lzw"));
    EXPECT_EQ(BuildPackedFileName("x.precalc.lz4", true), fs::path("x.precalc.packed.lzw"));
    EXPECT_EQ(BuildPackedFileName("x.precalc.LZ4", true), fs::path("x.precalc.packed.lzw"));
    EXPECT_EQ(BuildPackedFileName("x.precalc.lz4", false), fs::path("x.precalc.packed.lz4"));

    std::unique_ptr<u8[]> buffer;
    u64 capacity = 0, length = 0;
    WriteFile(root / "empty", {});
    EXPECT_FALSE(ReadWholeFile(root / "empty", buffer, capacity, length));
    EXPECT_FALSE(buffer);
    WriteFile(root / "three", {1, 2, 3});
    ASSERT_TRUE(ReadWholeFile(root / "three", buffer, capacity, length));
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(capacity, 19u);
}

// The folder test is remembered per exact spelling of the name: another spelling of the same folder is tested
// afresh, so a folder made after the first test is found under it.
TEST_F(PrecalcFiles, FolderTestsAreRememberedPerSpelling)
{
    const fs::path root = m_Folder->Path();
    const fs::path first = root / "Later";
    EXPECT_FALSE(GetCachedFileAttributes(first));
    fs::create_directories(first);
    EXPECT_FALSE(GetCachedFileAttributes(first)) << "remembered";
    const fs::path doubled = fs::path(root.wstring() + L"//Later");
    ASSERT_EQ(doubled, first) << "one folder, compared part by part";
    EXPECT_TRUE(GetCachedFileAttributes(doubled));
}

TEST(PrecalcStorage, VerdictsOfEveryStorage)
{
    TGlobalSubregister bytes = Type("Q");
    SetTable(bytes, {0, 1, 2, 255, 127});
    const u16 byteVerdicts[] = {0, 1, 3, 65535, 253, 65535};
    for (u64 i = 0; i < 6; ++i) EXPECT_EQ(ReadMateByIndex(bytes, i), byteVerdicts[i]) << i << " (5 is past the table)";

    TGlobalSubregister words = Type("Q");
    words.m_nEntryWidth = 2;
    SetTable(words, {0x2C, 0x01, 0xFF, 0xFF, 0xFF, 0x00});
    EXPECT_EQ(ReadMateByIndex(words, 0), 599);
    EXPECT_EQ(ReadMateByIndex(words, 1), 65533);
    EXPECT_EQ(ReadMateByIndex(words, 2), 509);
    EXPECT_EQ(ReadMateByIndex(words, 3), 65535);

    TGlobalSubregister twoBit = Type("Q");
    twoBit.m_b2BitEntries = 1;
    SetTable(twoBit, {0x00, 0xE4});
    for (u64 i = 0; i < 4; ++i) EXPECT_EQ(ReadMateByIndex(twoBit, 4 + i), i);
    EXPECT_EQ(ReadMateByIndex(twoBit, 8), 65535);
    TGlobalRegister::SetMateByIndex(&twoBit, 1, 2);
    EXPECT_EQ(twoBit.m_pData[0], 0x08);

    // Run-length blocks: size, block count, offsets, then the stream.
    TGlobalSubregister runs = Type("Q");
    runs.m_nPackingKind = 1;
    std::vector<u8> image = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 5, 130, 0, 7, 255, 128};
    SetTable(runs, image);
    const u16 runVerdicts[] = {9, 9, 9, 9, 0, 13};
    for (u64 i = 0; i < 6; ++i) EXPECT_EQ(ReadMateByIndex(runs, i), runVerdicts[i]) << i;
    EXPECT_EQ(ReadMateByIndex(runs, 2048), 65535);
    EXPECT_EQ(ReadMateByIndex(runs, 2049), 65535);
    EXPECT_EQ(ReadMateByIndex(runs, 2050), 65535) << "past the end of the stream";
    EXPECT_EQ(ReadMateByIndex(runs, 3 * 2048), 65535) << "past the last block";
}

TEST_F(PrecalcFiles, DiskReadsAnswerUndecidedPastTheEnd)
{
    const fs::path path = m_Folder->Path() / "disk.bin";
    WriteFile(path, {0, 1, 2, 255, 0xFF, 0x00});
    TGlobalSubregister s = Type("Q");
    s.m_pDiskFile.reset(std::fopen(path.string().c_str(), "rb"));
    s.m_uDiskFileSize = 6;
    const u16 verdicts[] = {0, 1, 3, 65535, 65535, 0, 65535};
    for (u64 i = 0; i < 7; ++i) EXPECT_EQ(ReadMateByIndex(s, i), verdicts[i]) << i;
    s.m_nEntryWidth = 2;
    EXPECT_EQ(ReadMateByIndex(s, 2), 509);
    EXPECT_EQ(ReadMateByIndex(s, 3), 65535);
}

// Look-ups through the register answer the generated mate lengths for every position of the type.
void ExpectTableAnswers(const std::string& type, bool expectInMemory)
{
    const TGeneratedTable& table = *SharedGenerator().Find(type);
    const TGlobalSubregister shape(PosTypeToMaterialKey(type));
    TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
    u64 checked = 0;
    for (u64 i = 1; i < table.White.size(); ++i) {
        if (!IndexToBoard(shape, i, board)) continue;
        TChessboard b = BoardOfFields(board.Fields);
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(b);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(IsGlobalSubregisterInMemory(sub), expectInMemory);
        const u16 v = IsMateByIndex(sub, b);
        ReleaseGlobalSubregister(sub);
        ASSERT_EQ(v, table.White[i] ? 2 * table.White[i] - 1 : 0) << type << " index " << i;
        ++checked;
    }
    EXPECT_GT(checked, 20000u);
}

TEST_F(PrecalcFiles, PlainTablesAnswerFromMemoryAndFromDisk)
{
    WriteGenerated("Q");
    ExpectTableAnswers("Q", true);
    EXPECT_TRUE(IsLoadedPlainSubregister(PosTypeToMaterialKey("Q")));
    ReleaseGlobalRegisterBuffers(m_Register, false);
    EngineSettings.GlobalRegisterForceDiskAccess = true;
    WriteGenerated("R");
    ExpectTableAnswers("R", false);
    EXPECT_FALSE(IsLoadedPlainSubregister(PosTypeToMaterialKey("R")));
    std::map<std::string, TSubregisterListEntry> listing;
    m_Register.ListLoadedSubregisters(listing);
    ASSERT_EQ(listing.count("R"), 1u);
    EXPECT_EQ(listing["R"].Size, 0) << "a table read from its file holds no memory";
    EXPECT_TRUE(PrecalcMessages.empty());
}

// A pawn table whose header byte leaves the 48-field pawn scheme out holds 64 fields a pawn: it is shown as of
// another size than the usual 48-field table, loads at its own size, in memory and kept in its file alike, and
// answers from the entry of the position itself.
TEST_F(PrecalcFiles, PawnTableOfSixtyFourFieldsAnswersItsOwnEntries)
{
    const TChessboard board = Placement("4k3/8/8/8/8/8/4P3/4K3");
    std::vector<u8> table(32 * 64 * 64, 255);
    table[0] = 0;  // the header byte: no 48-field pawns
    const u64 index = (11u * 64 + 59) * 32 + 3;
    table[index] = 2;
    table[(3u * 64 + 59) * 32 + 3] = 7;  // where the 48-field index of the board would read
    WriteFile(PlainPath("P"), table);
    for (const bool onDisk : {false, true}) {
        PrecalcMessageBoxes.clear();
        EngineSettings.GlobalRegisterForceDiskAccess = onDisk;
        TGlobalSubregister sub(PosTypeToMaterialKey("P"));
        ASSERT_TRUE(LoadSubregister(sub, !onDisk, false)) << onDisk;
        EXPECT_EQ(sub.IsOnDisk(), onDisk);
        EXPECT_EQ(sub.m_bPawnFields48, 0) << onDisk;
        EXPECT_EQ(sub.GetIndexCount(), table.size()) << onDisk;
        EXPECT_EQ(GetPositionIndexOfType(sub, board), index) << onDisk;
        EXPECT_EQ(TGlobalRegister::IsMateByIndex(&sub, board), 3u) << onDisk;
        ASSERT_EQ(PrecalcMessageBoxes.size(), 1u) << onDisk;
        const std::wstring sizes = L"\n\nFile size=" + std::to_wstring(table.size()) + L"\nExpected file size=" +
                                   std::to_wstring(table.size() / 4 * 3);
        const std::wstring& text = PrecalcMessageBoxes[0].Text;
        EXPECT_TRUE(text.size() > sizes.size() && text.compare(text.size() - sizes.size(), sizes.size(), sizes) == 0)
            << onDisk;
    }
}

// A six-man pawn type whose header asks for 64 fields a pawn (bit 0 clear) and for the combination index (bit 1):
// the expected size of the wrong-size message is counted wholly in the usual 48-field scheme, its group of four
// pawns as C(48, 4) combinations, not with the 64-field mappings the file's scheme built (a size of neither).
TEST_F(PrecalcFiles, ExpectedSizeOfACombinationPawnTableIsOfOneScheme)
{
    const std::vector<u8> file = {PH_COMBINATION_INDEX, 0, 0, 0, 0, 0, 0, 0};
    WriteFile(PlainPath("PPPP"), file);
    PrecalcMessageBoxes.clear();
    EngineSettings.GlobalRegisterForceDiskAccess = false;
    TGlobalSubregister sub(PosTypeToMaterialKey("PPPP"));
    ASSERT_TRUE(LoadSubregister(sub, true, false));
    EXPECT_EQ(sub.m_bPawnFields48, 0);
    EXPECT_EQ(sub.m_bCombinationIndex, 1);
    // 32 king places x 64 for the white king; four pawns on 48 fields: C(48, 4) = 194,580.
    const u64 expected = 32ull * 64 * 194580;
    EXPECT_EQ(sub.GetIndexCount(), 32ull * 64 * 635376) << "the table itself is read in the file's own scheme";
    ASSERT_EQ(PrecalcMessageBoxes.size(), 1u);
    const std::wstring sizes = L"\n\nFile size=" + std::to_wstring(file.size()) + L"\nExpected file size=" + std::to_wstring(expected);
    const std::wstring& text = PrecalcMessageBoxes[0].Text;
    EXPECT_TRUE(text.size() > sizes.size() && text.compare(text.size() - sizes.size(), sizes.size(), sizes) == 0) << std::string(text.begin(), text.end());
}

// A plain load takes the pawn scheme from header bit 0 for every type (the index of a type without pawns does
// not read it), and drops a table the sub-register held before, whether it reads the file into memory or keeps
// it on disk.
TEST_F(PrecalcFiles, PlainLoadTakesThePawnSchemeAndDropsAHeldTable)
{
    WriteGenerated("Q");
    std::vector<u8> table;
    {
        std::ifstream in(PlainPath("Q"), std::ios::binary);
        table.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(table.empty());
    const TChessboard board = Placement("4k3/8/8/8/8/8/8/3QK3");
    for (const u8 pawnBit : {0, 1})
        for (const bool onDisk : {false, true}) {
            table[0] = (u8)((table[0] & ~1u) | pawnBit);
            WriteFile(PlainPath("Q"), table);
            EngineSettings.GlobalRegisterForceDiskAccess = onDisk;
            TGlobalSubregister sub(PosTypeToMaterialKey("Q"));
            sub.m_bPawnFields48 = (u8)!pawnBit;
            SetTable(sub, std::vector<u8>(16, 9));
            const u8* held = sub.m_pData.get();
            ASSERT_TRUE(LoadSubregister(sub, false, false)) << (int)pawnBit << onDisk;
            EXPECT_EQ(sub.IsOnDisk(), onDisk) << (int)pawnBit << onDisk;
            EXPECT_EQ(sub.m_bPawnFields48, pawnBit) << onDisk;
            EXPECT_EQ(sub.GetIndexCount(), table.size()) << (int)pawnBit << onDisk;
            if (onDisk) {
                EXPECT_EQ(sub.m_pData, nullptr) << (int)pawnBit;
                EXPECT_EQ(sub.m_uDataSize, 0u) << (int)pawnBit;
            } else {
                EXPECT_NE(sub.m_pData.get(), held) << (int)pawnBit;
                EXPECT_EQ(sub.m_uDataSize, table.size()) << (int)pawnBit;
            }
            const u64 index = GetPositionIndexOfType(sub, board);
            ASSERT_LT(index, table.size());
            const u16 expected = table[index] == 0 ? 0 : table[index] == 255 ? 65535 : (u16)(2 * table[index] - 1);
            EXPECT_EQ(TGlobalRegister::IsMateByIndex(&sub, board), expected) << (int)pawnBit << onDisk;
        }
    EXPECT_TRUE(PrecalcMessages.empty());
}

// The messages that name a data file keep every letter of its path, also those no single-byte code page holds.
TEST_F(PrecalcFiles, MessagesKeepANonAsciiPathWhole)
{
    const fs::path path(std::u8string(u8"dane/Za\u017c\u00f3\u0142\u0107 \u0436\u043e\u0432\u0442\u0438\u0439/Q_.precalc"));
    const std::wstring wide = L"dane/Za\u017c\u00f3\u0142\u0107 \u0436\u043e\u0432\u0442\u0438\u0439/Q_.precalc";
    static std::wstring asked;
    asked.clear();
    const TGlobalGuard hook(PrecalcQuestionHook, [](const std::wstring& text, const std::wstring&) {
        asked = text;
        return false;
    });
    PrecalcMessageBoxes.clear();
    ShowImproperDataFileMessage(path, 3, 4);
    EXPECT_FALSE(AskToSaveUnpackedData(path));
    ShowUnpackedDataSaved(path, false);
    EXPECT_EQ(asked, L"Save full decompressed data file " + wide + L"?");
    ASSERT_EQ(PrecalcMessageBoxes.size(), 2u);
    EXPECT_EQ(PrecalcMessageBoxes[0].Text,
              L"Data file size and/or its header seems improper:\n\n" + wide + L"\n\nFile size=3\nExpected file size=4");
    EXPECT_EQ(PrecalcMessageBoxes[1].Text, L"Error saving file " + wide);
}

TEST_F(PrecalcFiles, Lz4ImageComesBeforeThePlainFile)
{
    const TGeneratedTable& table = *SharedGenerator().Find("Q");
    std::vector<u8> bytes = table.White;
    bytes[0] = 1;
    std::vector<u8> image;
    ASSERT_TRUE(EncodeLz4PackedImage(bytes.data(), bytes.size(), image));
    WriteFile(PlainPath("Q").string() + ".lz4", image);
    std::vector<u8> wrongPlain(bytes.size(), 0);  // would answer "no mate" everywhere
    WriteFile(PlainPath("Q"), wrongPlain);
    ExpectTableAnswers("Q", true);
}

// The developer copy of a decoded image: only in the customised version with the keys held, the whole
// decoded table beside the image.
TEST_F(PrecalcFiles, TheDeveloperCopyOfADecodedImage)
{
    const TGeneratedTable& table = *SharedGenerator().Find("Q");
    std::vector<u8> bytes = table.White;
    bytes[0] = 1;
    std::vector<u8> image;
    ASSERT_TRUE(EncodeLz4PackedImage(bytes.data(), bytes.size(), image));
    const fs::path lz4 = PlainPath("Q").string() + ".lz4";
    WriteFile(lz4, image);
    const fs::path copy = lz4.string() + ".unpacked";
    const bool savedVersion = EngineSettings.CustomizedVersion;
    struct TCase {
        bool Customized;
        TDeveloperKeysHook Keys;
        bool Written;
    };
    const TCase cases[] = {
        {true, nullptr, false}, {true, [] { return false; }, false}, {false, [] { return true; }, false}, {true, [] { return true; }, true}};
    for (const TCase& c : cases) {
        fs::remove(copy);
        EngineSettings.CustomizedVersion = c.Customized;
        DeveloperKeysHook = c.Keys;
        TGlobalSubregister sub(PosTypeToMaterialKey("Q"));
        ASSERT_TRUE(LoadLz4DataFile(sub, lz4));
        EXPECT_EQ(fs::exists(copy), c.Written);
        if (c.Written) EXPECT_EQ(fs::file_size(copy), bytes.size());
    }
    DeveloperKeysHook = nullptr;
    EngineSettings.CustomizedVersion = savedVersion;
    fs::remove(copy);
}

struct TImageCase {
    const char* Name;
    std::vector<u8> (*Make)(const std::vector<u8>& table);
    u64 Loaded;  // bytes of the loaded table, 0 when the image is refused
};

std::vector<u8> ShortImage(const std::vector<u8>& t)
{
    std::vector<u8> image;
    EncodeLz4PackedImage(t.data(), t.size() - 100, image);
    return image;
}
std::vector<u8> LongImage(const std::vector<u8>& t)
{
    std::vector<u8> longer = t;
    longer.resize(t.size() + 100, 0);
    std::vector<u8> image;
    EncodeLz4PackedImage(longer.data(), longer.size(), image);
    return image;
}
std::vector<u8> LyingImage(const std::vector<u8>& t)
{
    std::vector<u8> image;
    EncodeLz4PackedImage(t.data(), t.size(), image);
    image[4] ^= 0x10;  // a stated length that the stream does not decode to
    return image;
}
std::vector<u8> CutImage(const std::vector<u8>& t)
{
    std::vector<u8> image;
    EncodeLz4PackedImage(t.data(), t.size(), image);
    image.resize(image.size() / 2);
    return image;
}
std::vector<u8> HeaderOnly(const std::vector<u8>&) { return {'L', 'Z', '4'}; }

// The unpacking limit and the memory quota are asked for the index count N, also for a type of 2-bit codes whose
// image decodes to N / 4 bytes: with room for N / 4 bytes only, the image is not even read.
TEST_F(PrecalcFiles, Lz4ImageOfTwoBitCodesIsBoundedByItsIndexCount)
{
    TGlobalSubregister big = Type("QRBN");
    ASSERT_TRUE(big.m_b2BitEntries);
    const u64 n = big.GetIndexCount();
    EngineSettings.PrecalcMemoryQuotaBytes = n / 2;
    const fs::path path = m_Folder->Path() / "big.precalc.lz4";
    WriteFile(path, {'L', 'Z', '4', ' ', 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(LoadLz4DataFile(big, path));
    EXPECT_TRUE(PrecalcMessages.empty()) << "refused before the image is read";
    EXPECT_FALSE(big.m_pData);
}

// A well-formed image is used with the length it decodes to, shorter than the table or not (past its end every
// look-up answers undecided); one stating more than the index count, or whose stream does not decode to what it
// states, is refused. None of them shows a message.
TEST_F(PrecalcFiles, Lz4ImagesAreUsedWithTheirOwnLengthAndDamagedOnesRefused)
{
    const std::vector<u8>& table = SharedGenerator().Find("Q")->White;
    const TImageCase cases[] = {{"image of a shorter table", ShortImage, table.size() - 100},
                                {"image of a longer table", LongImage, 0},
                                {"image stating a wrong length", LyingImage, 0},
                                {"image cut in half", CutImage, 0},
                                {"image shorter than its header", HeaderOnly, 0}};
    for (const TImageCase& c : cases) {
        ReleaseGlobalRegisterBuffers(m_Register, false);
        fs::remove_all(m_Folder->Path() / "Precalc");
        PrecalcMessages.clear();
        WriteFile(fs::path(PlainPath("Q").string() + ".lz4"), c.Make(table));
        TChessboard board = BoardFromPlacement("7Q/8/8/8/2k5/8/8/K7");
        board.RecomputeFromSquares(false);
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(board);
        EXPECT_TRUE(PrecalcMessages.empty()) << c.Name;
        if (!c.Loaded) {
            EXPECT_EQ(sub, nullptr) << c.Name;
            EXPECT_EQ(GetOrLoadSubregisterByMaterial(board), nullptr) << c.Name << ": remembered as unavailable";
            continue;
        }
        ASSERT_NE(sub, nullptr) << c.Name;
        EXPECT_EQ(sub->m_uDataSize, c.Loaded) << c.Name;
        const u64 index = GetPositionIndexOfType(*sub, board);
        const u16 expected = index < c.Loaded ? (table[index] == 0 ? 0 : table[index] == 255 ? GlobalRegisterNoAnswer : (u16)(2 * table[index] - 1))
                                              : GlobalRegisterNoAnswer;
        EXPECT_EQ(TGlobalRegister::IsMateByIndex(sub, board), expected) << c.Name;
        EXPECT_EQ(ReadMateByIndex(*sub, table.size() - 1), GlobalRegisterNoAnswer) << c.Name << ": past the decoded end";
        ReleaseGlobalSubregister(sub);
    }
}

// A plain file of the wrong size is shown ("File size=" the actual size, "Expected file size=" width x N) and then
// used as it is, in memory and on disk; every look-up stays inside the table. After the read the header decides
// the width (bit 2: two bytes per entry, whatever the number of men), except in a table of exactly the 1-byte
// size, and the search for 255 covers tables of 2-byte entries as well.
TEST_F(PrecalcFiles, PlainFilesOfTheWrongSizeAreShownAndUsedAsTheyAre)
{
    const std::vector<u8>& generated = SharedGenerator().Find("Q")->White;
    const u64 n = generated.size();
    std::vector<u8> bytes = generated;
    bytes[0] = 0;
    std::vector<u8> words(2 * n, 0);
    for (u64 i = 0; i < n; ++i) words[2 * i] = generated[i];
    words[0] = PH_TWO_BYTE_ENTRIES;
    words[2] = 255;  // index 1 (kings on a1 and b1) holds no position
    std::vector<u8> flagged = bytes;
    flagged[0] = PH_TWO_BYTE_ENTRIES;
    const struct {
        const char* Name;
        std::vector<u8> File;
        u8 Width;
        bool Wrong, Undecided;  // shown as of the wrong size; holding a 255 after byte 0
    } cases[] = {
        {"truncated", std::vector<u8>(bytes.begin(), bytes.end() - 1), 1, true, false},
        {"one byte too long", [&] { std::vector<u8> v = bytes; v.push_back(0); return v; }(), 1, true, false},
        {"two-byte entries of a small type", words, 2, true, true},
        {"header bit 2 in a 1-byte table", flagged, 1, false, false},
    };
    TChessboard board = BoardFromPlacement("7Q/8/8/8/2k5/8/8/K7");
    board.RecomputeFromSquares(false);
    for (const auto& c : cases)
        for (const bool onDisk : {false, true}) {
            ReleaseGlobalRegisterBuffers(m_Register, false);
            PrecalcMessages.clear();
            PrecalcMessageBoxes.clear();
            EngineSettings.GlobalRegisterForceDiskAccess = onDisk;
            WriteFile(PlainPath("Q"), c.File);
            const std::string what = std::string(c.Name) + (onDisk ? " (on disk)" : " (in memory)");
            TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(board);
            ASSERT_NE(sub, nullptr) << what;
            EXPECT_EQ(sub->IsOnDisk(), onDisk) << what;
            // On disk the width of the size test is used; in memory that of the header read with the table.
            const u8 width = onDisk ? 1 : c.Width;
            EXPECT_EQ(sub->m_nEntryWidth, width) << what;
            const u64 entries = c.File.size() / width;
            u64 wrongAnswers = 0;
            for (u64 i = 1; i < n + 2; ++i) {
                u16 expected = 65535;
                if (i < entries) {
                    const u32 v = width == 2 ? c.File[2 * i] | (c.File[2 * i + 1] << 8) : c.File[i];
                    expected = v == 0 ? 0 : width == 1 && v == 255 ? 65535 : (u16)(2 * v - 1);
                }
                wrongAnswers += ReadMateByIndex(*sub, i) != expected;
            }
            EXPECT_EQ(wrongAnswers, 0u) << what;
            ReleaseGlobalSubregister(sub);
            const size_t expectedCount = (c.Wrong ? 1 : 0) + (c.Undecided && !onDisk ? 1 : 0);
            ASSERT_EQ(PrecalcMessageBoxes.size(), expectedCount) << what;
            if (c.Wrong) {
                const std::wstring& text = PrecalcMessageBoxes[0].Text;
                const std::wstring sizes = L"\n\nFile size=" + std::to_wstring(c.File.size()) + L"\nExpected file size=" + std::to_wstring(n);
                EXPECT_EQ(text.rfind(L"Data file size and/or its header seems improper:\n\n", 0), 0u) << what;
                EXPECT_TRUE(text.size() > sizes.size() && text.compare(text.size() - sizes.size(), sizes.size(), sizes) == 0) << what;
                EXPECT_EQ(PrecalcMessageBoxes[0].Icon, TRegisterMessageIcon::Warning) << what;
            }
            if (c.Undecided && !onDisk) {
                EXPECT_EQ(PrecalcMessageBoxes.back().Text, L"Dane dla pozycji typu Q wygl\u0105daj\u0105 na nie do ko\u0144ca wygenerowane.") << what;
                EXPECT_EQ(PrecalcMessageBoxes.back().Icon, TRegisterMessageIcon::Information) << what;
            }
            for (const TPrecalcMessageBox& box : PrecalcMessageBoxes) {
                EXPECT_EQ(box.Caption, L"Warning") << what;
                EXPECT_FALSE(box.OwnedByMainWindow) << what;
            }
        }
    // The captions follow the language.
    const TGlobalGuard language(LanguageId, 0);
    ReleaseGlobalRegisterBuffers(m_Register, false);
    PrecalcMessageBoxes.clear();
    EngineSettings.GlobalRegisterForceDiskAccess = false;
    WriteFile(PlainPath("Q"), words);
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(board);
    ASSERT_NE(sub, nullptr);
    ReleaseGlobalSubregister(sub);
    ASSERT_EQ(PrecalcMessageBoxes.size(), 2u);
    for (const TPrecalcMessageBox& box : PrecalcMessageBoxes) EXPECT_EQ(box.Caption, L"Ostrze\u017cenie");
}

TEST_F(PrecalcFiles, IncompleteTablesWarnAndTwoBitTablesNeedTheirCompanion)
{
    std::vector<u8> table = SharedGenerator().Find("Q")->White;
    table[0] = 1;
    table[500] = 255;
    WriteFile(PlainPath("Q"), table);
    TChessboard board = BoardFromPlacement("7Q/8/8/8/2k5/8/8/K7");
    board.RecomputeFromSquares(false);
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(board);
    ASSERT_NE(sub, nullptr);
    ReleaseGlobalSubregister(sub);
    ASSERT_EQ(PrecalcMessages.size(), 1u);
    EXPECT_NE(PrecalcMessages[0].find(L"Q wygl"), std::wstring::npos);

    // A file of N / 4 bytes is 2-bit data, loaded only with its ".details" companion.
    WriteFile(PlainPath("R"), std::vector<u8>(40960 / 4, 0));
    TChessboard rook = BoardFromPlacement("7R/8/8/8/2k5/8/8/K7");
    rook.RecomputeFromSquares(false);
    EXPECT_EQ(GetOrLoadSubregisterByMaterial(rook), nullptr);
    UnloadSubregisterOfBoard(rook);
    WriteFile(PlainPath("R").string() + ".details", {0});
    sub = GetOrLoadSubregisterByMaterial(rook);
    ASSERT_NE(sub, nullptr) << "the forgotten type is tried again";
    EXPECT_TRUE(sub->m_b2BitEntries);
    EXPECT_EQ(sub->GetMemorySize(), 40960u) << "a type of at most four men counts every entry";
    ReleaseGlobalSubregister(sub);
}

TEST_F(PrecalcFiles, PrecalcPathComesFirstAndForcedDiskAccessKeepsTablesInTheirFiles)
{
    EngineSettings.PrecalcPath = (m_Folder->Path() / "second").wstring();
    WriteGenerated("Q");
    std::vector<u8> other = SharedGenerator().Find("Q")->White;
    for (size_t i = 1; i < other.size(); ++i) other[i] = other[i] ? 1 : 0;
    WriteFile(m_Folder->Path() / "second" / "Q.precalc", other);
    TChessboard board = BoardFromPlacement("8/8/8/8/8/2k5/8/K6Q");
    board.RecomputeFromSquares(false);
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(board);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(IsMateByIndex(sub, board), 1) << "the table of EngineSettings.PrecalcPath";
    ReleaseGlobalSubregister(sub);
}

// Forced disk access keeps a table in its file, except for a load asked from inside the quicker-mate
// analysis (deepening nesting raised and the analysis's plies noted), which reads it into memory; the
// material-only look-up has no search behind it and keeps to the forced access.
TEST_F(PrecalcFiles, TheQuickerMateAnalysisLoadsIntoMemoryDespiteForcedDiskAccess)
{
    EngineSettings.GlobalRegisterForceDiskAccess = true;
    WriteGenerated("Q");
    const struct {
        u8 nesting;
        u16 plies;
        bool bByMaterialOnly;
        bool bInMemory;
    } cases[] = {{0, 0, false, false}, {0, 15, false, false}, {1, 0, false, false},
                 {1, 15, false, true},  {2, 9, false, true},   {1, 15, true, false}};
    u16 firstAnswer = 0;
    for (const auto& c : cases) {
        TChessboard board = Placement("8/8/8/8/8/2k5/8/K6Q");
        board.PliesLeft = board.RootPliesLeft = 21;
        board.PlyStack = new TPlyStack(&board);
        TSearchStateData& d = board.PlyStack->SearchState.Data;
        d.DeepeningNesting = c.nesting;
        d.OutermostDeepeningPlies = c.plies;
        TGlobalSubregister* sub =
            c.bByMaterialOnly ? GetOrLoadSubregisterByMaterial(board) : GetOrLoadSubregisterByMaterialForBoard(board);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(IsGlobalSubregisterInMemory(sub), c.bInMemory)
            << "nesting " << (int)c.nesting << ", plies " << c.plies << ", by material only " << c.bByMaterialOnly;
        const u16 answer = IsMateByIndex(sub, board);
        if (firstAnswer == 0) firstAnswer = answer;
        EXPECT_EQ(answer, firstAnswer) << "the same entry from memory and from the file";
        ReleaseGlobalSubregister(sub);
        UnloadSubregisterOfBoard(board);
        delete board.PlyStack;
    }
    EXPECT_TRUE(PrecalcMessages.empty());
}

TEST_F(PrecalcFiles, QuotaUnloadsTheLongestUnusedTablesOnly)
{
    WriteGenerated("Q");
    WriteGenerated("R");
    WriteGenerated("N");
    TChessboard q = BoardFromPlacement("7Q/8/8/8/2k5/8/8/K7"), r = BoardFromPlacement("7R/8/8/8/2k5/8/8/K7"),
                n = BoardFromPlacement("7N/8/8/8/2k5/8/8/K7");
    for (TChessboard* b : {&q, &r, &n}) b->RecomputeFromSquares(false);
    // Each table stays below a quarter of the quota, so all three are read into memory.
    EngineSettings.PrecalcMemoryQuotaBytes = 4 * 40960 + 4;
    TGlobalSubregister* qs = GetOrLoadSubregisterByMaterial(q);
    ASSERT_NE(qs, nullptr);  // held through the test
    for (TChessboard* b : {&r, &n}) {
        TGlobalSubregister* s = GetOrLoadSubregisterByMaterial(*b);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(IsGlobalSubregisterInMemory(s));
        ReleaseGlobalSubregister(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // distinct last-use ticks
    }
    // Room for two more tables: the one released longest ago (R) goes, N and the held Q stay.
    EXPECT_TRUE(CheckSubregisterMemoryQuota(2 * 40960, PosTypeToMaterialKey("B")));
    EXPECT_FALSE(IsLoadedPlainSubregister(PosTypeToMaterialKey("R")));
    EXPECT_TRUE(IsLoadedPlainSubregister(PosTypeToMaterialKey("N")));
    EXPECT_TRUE(IsLoadedPlainSubregister(PosTypeToMaterialKey("Q")));
    // Nothing unreferenced is left that could make room for more.
    ReleaseGlobalSubregister(nullptr);
    EXPECT_FALSE(CheckSubregisterMemoryQuota(4 * 40960, PosTypeToMaterialKey("B"))) << "as large as the quota";
    EXPECT_FALSE(CheckSubregisterMemoryQuota(3 * 40960 + 100, PosTypeToMaterialKey("B")));
    EXPECT_TRUE(IsLoadedPlainSubregister(PosTypeToMaterialKey("Q")));
    const TGeneratedTable& table = *SharedGenerator().Find("Q");
    EXPECT_EQ(IsMateByIndex(qs, q), 2 * table.White[40580] - 1);
    ReleaseGlobalSubregister(qs);

}

// The bytes a sub-register counts against the quota: its index count N for a type of at most four men whatever
// the storage; else N for a plain table (N / 4 for 2-bit entries) without the entry width, the packed image's size,
// and nothing for a table read from its file.
TEST_F(PrecalcFiles, MemorySizeOfEachStorage)
{
    const struct {
        const char* Type;
        u8 Width;
        bool TwoBit, RunLength;
        std::vector<u8> Table;
        u64 Expected;
    } cases[] = {
        {"Q", 1, false, false, std::vector<u8>(40960, 0), 40960},
        {"Q", 2, false, false, std::vector<u8>(2 * 40960, 0), 40960},
        {"Q", 1, true, false, std::vector<u8>(40960 / 4, 0), 40960},
        {"Q", 1, false, true, std::vector<u8>(100, 0), 40960},
        {"QRq", 1, false, false, std::vector<u8>(8, 0), 167772160},
        {"QRq", 2, false, false, std::vector<u8>(8, 0), 167772160},
        {"QRq", 1, false, true, std::vector<u8>(100, 0), 100},
        {"QRBq", 1, true, false, std::vector<u8>(8, 0), 10737418240ull / 4},
    };
    for (const auto& c : cases) {
        TGlobalSubregister s = Type(c.Type);
        s.m_nEntryWidth = c.Width;
        s.m_b2BitEntries = c.TwoBit;
        SetTable(s, c.Table);
        if (c.RunLength) {
            s.m_nPackingKind = 1;
            s.m_uPackedSize = (u32)c.Table.size();
        }
        EXPECT_EQ(s.GetMemorySize(), c.Expected) << c.Type << " width " << (int)c.Width << " 2-bit " << c.TwoBit << " runs " << c.RunLength;
    }
    // A table read from its file counts nothing.
    const fs::path path = m_Folder->Path() / "disk.bin";
    WriteFile(path, {0, 1, 2});
    TGlobalSubregister onDisk = Type("Q");
    onDisk.m_pDiskFile.reset(std::fopen(path.string().c_str(), "rb"));
    EXPECT_EQ(onDisk.GetMemorySize(), 0u);
}

} // namespace
