// The LZW bucket coder, the random-access packed buffers and their containers: coded bytes of known
// inputs, round trips over bucket boundaries in memory and on disk, generated tables packed and read back
// through the register, damaged containers refused, and failed packs that replace nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>

#include "bench/LzwSortedEncoder.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "search/boardtests/GlobalRegisterCoverage.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/LzwBucketCodec.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PrecalcPacking.h"
#include "globalregister/PackingOffer.h"
#include "globalregister/RandomAccessPackedBuffer.h"
#include "globalregister/SubregisterLoader.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

namespace fs = std::filesystem;

using ByteDictionary = CLZWDictionary<u8, 4096>;
using WordDictionary = CLZWDictionary<u16, 4096>;

template <class TElement>
std::vector<u8> Encode(const std::vector<TElement>& input, bool plain)
{
    auto preset = std::make_unique<CLZWDictionary<TElement, 4096>>();
    auto work = std::make_unique<CLZWDictionary<TElement, 4096>>();
    if (plain) InitPlainLzwDictionary(*preset);
    else InitExtendedLzwDictionary(*preset);
    CLZWEncoderIndex<4096> index;
    std::vector<u8> out(input.size() * 2 + 16, 0);
    const u32 n = EncodeLzwBucket(*work, *preset, index, out.data(), out.size(), input.data(), (u32)input.size());
    out.resize(n);
    return out;
}

template <class TElement>
std::vector<TElement> Decode(const std::vector<u8>& coded, bool plain, u32 wanted, u32 capacity = 16384)
{
    auto preset = std::make_unique<CLZWDictionary<TElement, 4096>>();
    auto work = std::make_unique<CLZWDictionary<TElement, 4096>>();
    if (plain) InitPlainLzwDictionary(*preset);
    else InitExtendedLzwDictionary(*preset);
    std::vector<TElement> out(capacity);
    out.resize(DecodeLzwBucket(*work, *preset, coded.data(), coded.size(), wanted, out.data(), capacity));
    return out;
}

TEST(LzwBucketCodec, KnownCodings)
{
    struct Case {
        std::vector<u8> input;
        bool plain;
        std::vector<u8> coded;
        const char* what;
    };
    const Case cases[] = {
        {{7, 7, 7}, true, {0x07, 0x00, 0x02}, "code 7, then the entry the decoder adds at that very step"},
        {{255, 255, 255, 255, 255}, false, {0x17, 0x01}, "the preset run of five 255s, code 279"},
        {{42}, true, {42, 0}, "one symbol: one code of the preset width"},
        {{3, 255}, false, {6, 0}, "the preset pair (3, 255) is code 6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.input, c.plain), c.coded) << c.what;
        EXPECT_EQ(Decode<u8>(c.coded, c.plain, (u32)c.input.size()), c.input) << c.what;
    }
    // A decode asked for one symbol writes the whole first string.
    EXPECT_EQ(Decode<u8>({0x17, 0x01}, false, 1).size(), 5u);
    EXPECT_EQ(Encode(std::vector<u8>{}, true), (std::vector<u8>{0, 0})) << "no symbol: the one code 0";
}

// The output's capacity bounds every byte the coder writes: a code's write takes the three bytes from its first
// byte, so 07 07 07 (18 bits in three bytes) needs four bytes of room; with three it fails and writes nothing past
// them.
TEST(LzwBucketCodec, CodesStayWithinTheCapacity)
{
    auto preset = std::make_unique<ByteDictionary>();
    auto work = std::make_unique<ByteDictionary>();
    InitPlainLzwDictionary(*preset);
    CLZWEncoderIndex<4096> index;
    const std::vector<u8> input = {7, 7, 7};
    for (const u64 capacity : {2ull, 3ull, 4ull, 5ull}) {
        std::vector<u8> out(capacity + 4, 0);
        out[capacity] = 0xAB;
        const u32 n = EncodeLzwBucket(*work, *preset, index, out.data(), capacity, input.data(), (u32)input.size());
        EXPECT_EQ(n, capacity >= 4 ? 3u : 0u) << capacity;
        EXPECT_EQ(out[capacity], 0xAB) << capacity << ": the byte past the output";
    }
}

// The encoder's look-up of (prefix code, symbol) pairs writes the codes of the sorted-strings form and packs
// faster (ten times and more in Release; half of the sorted form's time is asked here, so that loaded machines
// and sanitizers still pass).
TEST(LzwBucketCodec, ThePairLookUpCodesAsTheSortedOneAndFaster)
{
    std::mt19937 random(3);
    std::vector<u8> table(64 * 16384, 0);
    for (size_t i = 0; i < table.size(); ++i)
        if (random() % 5 == 0) table[i] = (u8)(1 + random() % 12);
    const TLzwEncoderTimes times = MeasureLzwEncoders(table, 3);
    EXPECT_TRUE(times.Same);
    EXPECT_LT(times.Program * 2, times.Sorted) << times.Program << " s against " << times.Sorted << " s";
}

TEST(LzwBucketCodec, SixteenBitPresetsAndRoundTrips)
{
    auto extended = std::make_unique<WordDictionary>();
    InitExtendedLzwDictionary(*extended);
    EXPECT_EQ(extended->Count, 1172u);
    EXPECT_EQ(extended->Width, 11u);
    EXPECT_EQ(Encode<u16>({0xFFFF}, false), (std::vector<u8>{0, 0})) << "0xFFFF alone is code 0";
    EXPECT_EQ(Encode<u16>({0}, false), (std::vector<u8>{128, 0}));
    EXPECT_TRUE(Encode<u16>({1024}, false).empty()) << "a symbol without a preset code fails like a full output";
    EXPECT_TRUE(Encode<u16>({0xFFFF}, true).empty());

    std::mt19937 random(5);
    for (bool plain : {true, false}) {
        std::vector<u16> words(16384);
        for (u16& w : words) w = (random() % 8 == 0) ? (plain ? 1023 : 0xFFFF) : (u16)(random() % 30);
        EXPECT_EQ(Decode<u16>(Encode(words, plain), plain, 16384), words);
    }
}

TEST(LzwBucketCodec, FullDictionaryAndDamagedInput)
{
    std::mt19937 random(7);
    std::vector<u8> noise(16384);
    for (u8& b : noise) b = (u8)random();
    const std::vector<u8> coded = Encode(noise, true);
    ASSERT_FALSE(coded.empty());
    EXPECT_EQ(Decode<u8>(coded, true, 16384), noise) << "past 4,096 codes every code has 13 bits";
    // The bytes end before the symbols do, a code names no entry, the output has no room: nothing is read
    // or written out of bounds and the decode reports 0.
    EXPECT_TRUE(Decode<u8>(std::vector<u8>(coded.begin(), coded.begin() + 100), true, 16384).empty());
    EXPECT_TRUE(Decode<u8>({0xFF, 0xFF, 0xFF}, true, 2).empty());
    EXPECT_TRUE(Decode<u8>(coded, true, 16384, 100).empty());
    EXPECT_TRUE(Decode<u8>({}, true, 1).empty());
}

class PackedBuffers : public TPrecalcFixture {
protected:
    fs::path Scratch(const char* name) const { return m_Folder->Path() / name; }

    static std::vector<u8> ReadAll(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(PackedBuffers, PackSaveLoadRoundTripInMemoryAndOnDisk)
{
    std::mt19937 random(11);
    for (const u64 count : {16384ull, 16385ull, 40000ull, 3ull}) {
        std::vector<u8> data(count);
        for (u8& b : data) b = (random() % 4 == 0) ? (u8)(random() % 20) : 0;
        auto packer = CreatePackingLzwBuffer(false);
        ASSERT_TRUE(packer->Pack(count, data.data(), false, 0, 0, 1));
        const fs::path path = Scratch("round.packed.lzw");
        ASSERT_TRUE(packer->Save(path, true, 0));
        const std::vector<u8> file = ReadAll(path);
        ASSERT_GE(file.size(), 40u);
        EXPECT_EQ(ReadLE64(file.data()), file.size() | (1ull << 63)) << "size word with the plain dictionary's bit";
        EXPECT_FALSE(fs::exists(Scratch("round.packed.lzw.part")));
        for (const bool onDisk : {false, true}) {
            auto reader = CreateRandomAccessLzwBuffer(false, 16384, true);
            ASSERT_TRUE(reader->Load(path, onDisk)) << count;
            EXPECT_EQ(reader->IsOnDisk(), onDisk);
            const u64 buckets = (count + 16383) / 16384;
            EXPECT_EQ(reader->GetMemoryUsage(), onDisk ? 8 * buckets + 40 : file.size() + 8);
            // Every bucket's first and last element, and a spread between.
            for (u64 i = 0; i < count; i += (i % 16384 == 0 || i % 16384 == 16383) ? 1 : 61)
                ASSERT_EQ(reader->Get(i), data[i]) << count << " " << i << " disk " << onDisk;
            EXPECT_EQ(reader->Get(count - 1), data[count - 1]);
            EXPECT_EQ(reader->Get(count), 255u) << "past the end: never computed";
            RandomAccessLZWBuffer::TUnpackedData all = reader->UnpackAll();
            ASSERT_EQ(all.Count, count);
            EXPECT_TRUE(std::equal(data.begin(), data.end(), all.Data.get()));
        }
    }
    auto wrongBuckets = CreateRandomAccessLzwBuffer(false, 8192, true);
    EXPECT_FALSE(wrongBuckets->Load(Scratch("round.packed.lzw"), false)) << "a header of 16,384-element buckets";
    EXPECT_THROW(wrongBuckets->Update(0, 1), const char*);
}

// A pack takes the room of its buckets at once: (the larger of minBucketBytes and 16,384, plus 8) bytes a bucket,
// 32 more, and the header with the offsets. A bucket that does not fit into what the buckets before it left fails
// the pack, which then holds no image.
TEST_F(PackedBuffers, PackTakesItsRoomAtOnceAndFailsWhenABucketDoesNotFit)
{
    std::mt19937 random(5);
    std::vector<u8> sparse(64 * 16384, 0);
    for (u64 i = 0; i < sparse.size(); i += 977) sparse[i] = (u8)(1 + i % 7);
    std::vector<u8> noise(3 * 16384 + 5);
    for (u8& b : noise) b = (u8)random();
    const auto room = [](u64 count, u64 minBucketBytes) {
        const u64 buckets = (count + 16383) / 16384;
        return (std::max<u64>(minBucketBytes, 16384) + 8) * buckets + 32 + 8 * (buckets + 4);
    };
    struct Case {
        const std::vector<u8>* data;
        u64 count;
        bool shrink;
        u32 minBucketBytes, extraBytes, repeat;
        bool packed;
        const char* what;
    };
    const Case cases[] = {
        {&sparse, sparse.size(), false, 0, 0, 1, true, "a sparse table"},
        {&noise, noise.size(), false, 0, 0, 1, false, "noise codes longer than its room"},
        {&noise, 16384, false, 30000, 0, 1, true, "noise in buckets of at least 30,000 bytes"},
        {&sparse, 16384, false, 0, 100, 1, true, "100 bytes more in the size word"},
        {&sparse, 16384, false, 0, 1u << 30, 1, true, "extra bytes up to the block's end"},
        {&sparse, 3 * 16384, true, 0, 0, 1, true, "shrunk to the size word"},
        {&sparse, 16384, false, 0, 0, 3, true, "three repetitions of whole buckets"},
        {&sparse, 10000, false, 0, 0, 3, true, "three repetitions across the buckets"},
    };
    auto packer = CreatePackingLzwBuffer(false);
    for (const Case& c : cases) {
        const bool packed = packer->Pack(c.count, c.data->data(), c.shrink, c.minBucketBytes, c.extraBytes, c.repeat);
        ASSERT_EQ(packed, c.packed) << c.what;
        if (!packed) {
            EXPECT_EQ(packer->GetImageCapacity(), 0u) << c.what << ": no image";
            EXPECT_EQ(packer->GetPackedSize(), 8u) << c.what;
            continue;
        }
        const u64 elements = c.count * c.repeat;
        const u64 buckets = (elements + 16383) / 16384;
        const u64 size = packer->GetPackedSize() - 8;
        EXPECT_EQ(packer->GetElementCount(), elements) << c.what;
        EXPECT_EQ(packer->GetImageCapacity(), c.shrink ? size : room(elements, c.minBucketBytes)) << c.what;
        if (c.minBucketBytes) EXPECT_EQ(size, 32 + 8 * buckets + c.minBucketBytes) << c.what;
        if (c.extraBytes >= (1u << 30)) EXPECT_EQ(size, room(elements, 0)) << c.what;
        for (u64 i = 0; i < elements; i += (i % 16384 == 0 || i % 16384 == 16383) ? 1 : 97)
            ASSERT_EQ(packer->Get(i), (*c.data)[i % c.count]) << c.what << " " << i;
    }
    ASSERT_TRUE(packer->Pack(16384, sparse.data(), false, 0, 0, 1));
    const u64 plain = packer->GetPackedSize();
    ASSERT_TRUE(packer->Pack(16384, sparse.data(), false, 0, 100, 1));
    EXPECT_EQ(packer->GetPackedSize(), plain + 100) << "the size word grows by the extra bytes";
}

TEST_F(PackedBuffers, PackFileChunksAndLargestValues)
{
    const std::vector<u8> data = {0, 7, 3, 7, 255, 7};
    const fs::path plain = Scratch("six.bin");
    WriteFile(plain, data);
    std::FILE* source = std::fopen(plain.string().c_str(), "rb");
    auto packer = CreatePackingLzwBuffer(false);
    ASSERT_TRUE(packer->PackFile(Scratch("six.packed.lzw"), source, 6, 0));
    std::fclose(source);
    const std::vector<u8> file = ReadAll(Scratch("six.packed.lzw"));
    EXPECT_EQ(ReadLE64(file.data()) & ~(1ull << 63), file.size());
    EXPECT_EQ(ReadLE64(file.data() + 16), 16384u) << "bucket size as a u64";
    EXPECT_EQ(std::vector<u8>(file.end() - 8, file.end()), std::vector<u8>(8, 0)) << "the chunk's 8 zero bytes";
    auto reader = CreateRandomAccessLzwBuffer(false, 16384, true);
    ASSERT_TRUE(reader->Load(Scratch("six.packed.lzw"), false));
    std::set<u64> indexes;
    EXPECT_EQ(reader->GetMaxValueIndexes(indexes, 2), 7u);
    EXPECT_EQ(indexes, (std::set<u64>{1, 3})) << "index 0 not looked at, 255 ignored, at most two";

    std::FILE* empty = std::fopen(plain.string().c_str(), "rb");
    ASSERT_TRUE(packer->PackFile(Scratch("empty.packed.lzw"), empty, 0, 0));
    std::fclose(empty);
    EXPECT_EQ(ReadAll(Scratch("empty.packed.lzw")).size(), 32u);
}

TEST_F(PackedBuffers, FailedPackReplacesNothing)
{
    const fs::path plain = Scratch("short.bin");
    WriteFile(plain, std::vector<u8>(100, 1));
    const fs::path out = Scratch("short.packed.lzw");
    WriteFile(out, {1, 2, 3});
    auto packer = CreatePackingLzwBuffer(false);
    std::FILE* source = std::fopen(plain.string().c_str(), "rb");
    EXPECT_FALSE(packer->PackFile(out, source, 200, 0)) << "the source ends early";
    std::rewind(source);
    EXPECT_FALSE(packer->PackFile(out, source, 50, RandomAccessLZWBuffer::PackedFlagTwoByteElements)) << "width mismatch";
    std::fclose(source);
    EXPECT_EQ(ReadAll(out), (std::vector<u8>{1, 2, 3}));
    EXPECT_FALSE(fs::exists(Scratch("short.packed.lzw.part")));

    // The tool refuses a plain file of the wrong size before anything is written.
    WriteGenerated("Q");
    std::string error;
    TGlobalSubregister q(PosTypeToMaterialKey("Q"));
    WriteFile(PlainPath("Q"), std::vector<u8>(1000, 0));
    EXPECT_FALSE(PackPrecalcFileLzw(q, PlainPath("Q"), error));
    EXPECT_NE(error.find("1000"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(BuildPackedFileName(PlainPath("Q"), true)));
}

// Every position of the generated types answers the same from the packed container as from the table,
// read from memory and with the buckets left on disk.
TEST_F(PackedBuffers, GeneratedTypesRoundTripThroughTheRegister)
{
    for (const char* type : {"Q", "R", "N"}) {
        WriteGenerated(type);
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        std::string error;
        ASSERT_TRUE(PackPrecalcFileLzw(shape, PlainPath(type), error)) << error;
        EXPECT_LT(fs::file_size(BuildPackedFileName(PlainPath(type), true)), fs::file_size(PlainPath(type)));
        fs::remove(PlainPath(type));
        const TGeneratedTable& table = *SharedGenerator().Find(type);
        for (const bool onDisk : {false, true}) {
            EngineSettings.GlobalRegisterForceDiskAccess = onDisk;
            TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
            u64 checked = 0;
            for (u64 i = 1; i < table.White.size(); ++i) {
                if (!IndexToBoard(shape, i, board)) continue;
                const TChessboard b = BoardOfFields(board.Fields);
                TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(b);
                ASSERT_NE(sub, nullptr) << type;
                EXPECT_TRUE(sub->IsPacked());
                EXPECT_EQ(sub->GetPackedBuffer()->IsOnDisk(), onDisk);
                EXPECT_EQ(IsGlobalSubregisterInMemory(sub), !onDisk) << "a buffer that reads its buckets from the file";
                const u16 v = IsMateByIndex(sub, b);
                ReleaseGlobalSubregister(sub);
                ASSERT_EQ(v, table.White[i] ? 2 * table.White[i] - 1 : 0) << type << " index " << i;
                ++checked;
            }
            EXPECT_GT(checked, 20000u);
            ReleaseGlobalRegisterBuffers(m_Register, false);
        }
    }
    EXPECT_TRUE(PrecalcMessages.empty());
}

// A packed table whose buckets stay in the file covers a node as one read entry by entry does: only with 13
// plies or more left, in a deepening search too; read into memory it covers from 11 plies on.
TEST_F(PackedBuffers, ABufferOnDiskCoversOnlyLongNodes)
{
    WriteGenerated("Q");
    const TGlobalSubregister shape(PosTypeToMaterialKey("Q"));
    std::string error;
    ASSERT_TRUE(PackPrecalcFileLzw(shape, PlainPath("Q"), error)) << error;
    fs::remove(PlainPath("Q"));
    EngineSettings.MaxMemRatioForPrecalculatedData = 20;
    for (const bool onDisk : {false, true}) {
        EngineSettings.GlobalRegisterForceDiskAccess = onDisk;
        TChessboard board = BoardFromPlacement("8/8/8/8/8/2k5/8/K6Q");
        board.RecomputeFromSquares(false);
        TGlobalSubregister* held = GetOrLoadSubregisterByMaterial(board);  // loaded before the nodes ask
        ASSERT_NE(held, nullptr);
        ASSERT_EQ(held->GetPackedBuffer() != nullptr && held->GetPackedBuffer()->IsOnDisk(), onDisk);
        TPlyStack* const ownStack = board.PlyStack;
        for (const bool deepening : {false, true}) {
            if (deepening) board.PlyStack = new TPlyStack(&board);
            if (deepening) {
                board.PlyStack->SearchState.Data.InDeepeningSearch = 1;
                board.PlyStack->SearchState.Data.DeepeningDepth = 5;
            }
            for (const u16 plies : {11, 12, 13, 15}) {
                board.PliesLeft = board.RootPliesLeft = plies;
                board.NodeFlags = (u16)(board.NodeFlags ^ NF_GLOBAL_REGISTER_COVERED);
                const bool found = ComputeGlobalRegisterCoverageFindingSubregister(board);
                const bool expected = !onDisk || plies >= 13;
                EXPECT_TRUE(found) << "on disk " << onDisk << ", plies " << plies << ", deepening " << deepening;
                EXPECT_EQ((board.NodeFlags & NF_GLOBAL_REGISTER_COVERED) != 0, expected)
                    << "on disk " << onDisk << ", plies " << plies << ", deepening " << deepening;
            }
            if (deepening) delete board.PlyStack;
            board.PlyStack = ownStack;
        }
        ReleaseGlobalSubregister(held);
        ReleaseGlobalRegisterBuffers(m_Register, false);
    }
    EXPECT_TRUE(PrecalcMessages.empty());
}

// Damaged containers of a real type: refused with a message, or (a damaged bucket) answered as undecided;
// never decoded past a buffer (the sanitizer runs watch that).
TEST_F(PackedBuffers, DamagedContainersAreRefusedOrReadAsUndecided)
{
    WriteGenerated("Q");
    const TGlobalSubregister shape(PosTypeToMaterialKey("Q"));
    std::string error;
    ASSERT_TRUE(PackPrecalcFileLzw(shape, PlainPath("Q"), error)) << error;
    fs::remove(PlainPath("Q"));
    const fs::path packed = BuildPackedFileName(PlainPath("Q"), true);
    const std::vector<u8> good = ReadAll(packed);
    const u64 buckets = (good.size() > 40) ? (ReadLE64(good.data() + 8) + 16383) / 16384 : 0;
    ASSERT_GT(buckets, 2u);
    struct Damage {
        const char* what;
        std::function<void(std::vector<u8>&)> apply;
    };
    const Damage refused[] = {
        {"cut short", [](std::vector<u8>& f) { f.resize(f.size() - 100); }},
        {"header only", [](std::vector<u8>& f) { f.resize(20); }},
        {"size word too large", [](std::vector<u8>& f) { WriteLE64(f.data(), ReadLE64(f.data()) + 1000); }},
        {"huge element count", [](std::vector<u8>& f) { WriteLE64(f.data() + 8, ~0ull >> 2); }},
        {"offset past the file", [](std::vector<u8>& f) { WriteLE64(f.data() + 40, f.size() + 10); }},
        {"offsets falling", [](std::vector<u8>& f) { WriteLE64(f.data() + 48, ReadLE64(f.data() + 32)); WriteLE64(f.data() + 40, f.size() - 9); }},
        {"offset inside the table", [](std::vector<u8>& f) { WriteLE64(f.data() + 32, 8); }},
        {"unknown bucket size", [](std::vector<u8>& f) { WriteLE32(f.data() + 16, 4096); }},
    };
    TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
    u64 some = 12345;
    while (!IndexToBoard(shape, some, board)) ++some;
    const TChessboard b = BoardOfFields(board.Fields);
    for (const Damage& d : refused) {
        std::vector<u8> file = good;
        d.apply(file);
        WriteFile(packed, file);
        PrecalcMessages.clear();
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(b);
        EXPECT_EQ(sub, nullptr) << d.what;
        ReleaseGlobalSubregister(sub);
        EXPECT_TRUE(PrecalcMessages.empty()) << d.what << ": refused in silence, like a type without data";
        UnloadSubregisterOfBoard(b);
    }
    // A container of more elements than the type has indexes is read with random access at the type's indexes,
    // but never unpacked in full (that would allocate for the file's count): with the unpacking in full asked
    // for, the load fails, while the sound container unpacks.
    {
        std::vector<u8> file = good;
        WriteLE64(file.data() + 8, ReadLE64(file.data() + 8) + 1);
        WriteFile(packed, file);
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(b);
        ASSERT_NE(sub, nullptr) << "more elements, random access";
        EXPECT_NE(sub->GetPackedBuffer(), nullptr);
        ReleaseGlobalSubregister(sub);
        UnloadSubregisterOfBoard(b);
        const TGlobalGuard forceDisk(EngineSettings.GlobalRegisterForceDiskAccess, false);
        const TGlobalGuard randomAccess(EngineSettings.UseDataPackedForRandomAccess, (u8)1);
        sub = GetOrLoadSubregisterByMaterial(b);
        EXPECT_EQ(sub, nullptr) << "more elements, unpacked in full";
        ReleaseGlobalSubregister(sub);
        UnloadSubregisterOfBoard(b);
        WriteFile(packed, good);
        sub = GetOrLoadSubregisterByMaterial(b);
        ASSERT_NE(sub, nullptr) << "the sound container, unpacked in full";
        EXPECT_EQ(sub->GetPackedBuffer(), nullptr);
        ReleaseGlobalSubregister(sub);
        UnloadSubregisterOfBoard(b);
    }
    // A container of fewer elements than the type has indexes is used as it is: past its last element every
    // look-up answers undecided.
    {
        std::vector<u8> file = good;
        const u64 count = ReadLE64(file.data() + 8);
        WriteLE64(file.data() + 8, count - 1);
        WriteFile(packed, file);
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(b);
        ASSERT_NE(sub, nullptr) << "fewer elements";
        EXPECT_EQ(sub->m_pPackedBuffer->GetElementCount(), count - 1);
        EXPECT_EQ(ReadMateByIndex(*sub, count - 1), GlobalRegisterNoAnswer);
        ReleaseGlobalSubregister(sub);
        UnloadSubregisterOfBoard(b);
    }
    // Garbage inside every bucket: the container loads, each look-up answers undecided or some value, and
    // nothing reads out of bounds.
    std::vector<u8> file = good;
    for (size_t i = 32 + 8 * buckets; i < file.size(); ++i) file[i] = (u8)(i * 131 + 7);
    WriteFile(packed, file);
    for (const bool onDisk : {false, true}) {
        EngineSettings.GlobalRegisterForceDiskAccess = onDisk;
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(b);
        ASSERT_NE(sub, nullptr);
        for (u64 i = 1; i < shape.GetIndexCount(); i += 997) (void)ReadMateByIndex(*sub, i);
        if (sub->GetPackedBuffer()) EXPECT_FALSE(sub->GetPackedBuffer()->UnpackAll().Data);
        else ADD_FAILURE() << "the damaged container is not held packed";
        ReleaseGlobalSubregister(sub);
        UnloadSubregisterOfBoard(b);
    }
}

// Questions of a container unpacked in full (packed data not used with random access), answered by the test.
struct TUnpackQuestions {
    static inline std::vector<std::wstring> Asked;
    static inline bool Yes = false;
    static bool Answer(const std::wstring& text, const std::wstring&)
    {
        Asked.push_back(text);
        return Yes;
    }
};

bool Mentions(const std::vector<std::wstring>& texts, const wchar_t* part)
{
    return std::any_of(texts.begin(), texts.end(), [part](const std::wstring& t) { return t.find(part) != std::wstring::npos; });
}

// With the option set, the unpacked table may be saved as the plain file of the program folder: only a Yes
// writes it, byte for byte the table the container was made of, and the next load reads that file.
TEST_F(PackedBuffers, AContainerUnpackedInFullMayBeSavedAsThePlainFile)
{
    WriteGenerated("Q");
    const std::vector<u8> plainBytes = ReadAll(PlainPath("Q"));
    const TGlobalSubregister shape(PosTypeToMaterialKey("Q"));
    std::string error;
    ASSERT_TRUE(PackPrecalcFileLzw(shape, PlainPath("Q"), error)) << error;
    fs::remove(PlainPath("Q"));
    EngineSettings.UseDataPackedForRandomAccess = 1;
    EngineSettings.AskIfSaveAfterDecompressAllToMem = true;
    const TGlobalGuard hook(PrecalcQuestionHook, &TUnpackQuestions::Answer);
    TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
    u64 some = 777;
    while (!IndexToBoard(shape, some, board)) ++some;
    const TChessboard b = BoardOfFields(board.Fields);
    for (const bool yes : {false, true}) {
        TUnpackQuestions::Asked.clear();
        TUnpackQuestions::Yes = yes;
        PrecalcMessages.clear();
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(b);
        ASSERT_NE(sub, nullptr);
        EXPECT_FALSE(sub->IsPacked()) << "unpacked into memory";
        ASSERT_EQ(TUnpackQuestions::Asked.size(), 1u);
        EXPECT_NE(TUnpackQuestions::Asked[0].find(L"Save full decompressed data file "), std::wstring::npos);
        EXPECT_NE(TUnpackQuestions::Asked[0].find(PlainPath("Q").filename().wstring() + L"?"), std::wstring::npos) << "the plain name";
        ReleaseGlobalSubregister(sub);
        UnloadSubregisterOfBoard(b);
        EXPECT_EQ(fs::exists(PlainPath("Q")), yes);
        EXPECT_EQ(Mentions(PrecalcMessages, L"File saved."), yes);
    }
    EXPECT_EQ(ReadAll(PlainPath("Q")), plainBytes);
    // The plain file comes first now: nothing is unpacked, nothing asked.
    TUnpackQuestions::Asked.clear();
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(b);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(TUnpackQuestions::Asked.empty());
    ReleaseGlobalSubregister(sub);
    UnloadSubregisterOfBoard(b);
    // A file that cannot be written says so; the table is still served from memory.
    fs::remove(PlainPath("Q"));
    fs::create_directories(PlainPath("Q") / "in-the-way");
    TUnpackQuestions::Yes = true;
    PrecalcMessages.clear();
    sub = GetOrLoadSubregisterByMaterial(b);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(Mentions(PrecalcMessages, L"Error saving file "));
    ReleaseGlobalSubregister(sub);
    UnloadSubregisterOfBoard(b);
    EngineSettings.AskIfSaveAfterDecompressAllToMem = false;
}

// A container that cannot be unpacked in full is kept packed only while the register keeps everything and
// only when the user allows it; the answer is asked once and holds for the rest of the run.
TEST_F(PackedBuffers, AContainerThatCannotBeUnpackedIsKeptPackedOnlyWhenAllowed)
{
    WriteGenerated("Q");
    const TGlobalSubregister shape(PosTypeToMaterialKey("Q"));
    std::string error;
    ASSERT_TRUE(PackPrecalcFileLzw(shape, PlainPath("Q"), error)) << error;
    fs::remove(PlainPath("Q"));
    const fs::path packed = BuildPackedFileName(PlainPath("Q"), true);
    std::vector<u8> file = ReadAll(packed);
    const u64 buckets = (ReadLE64(file.data() + 8) + 16383) / 16384;
    for (size_t i = 32 + 8 * buckets; i < file.size(); ++i) file[i] = (u8)(i * 131 + 7);
    WriteFile(packed, file);
    EngineSettings.UseDataPackedForRandomAccess = 1;
    const TGlobalGuard hook(PrecalcQuestionHook, &TUnpackQuestions::Answer);
    const TGlobalGuard remembered(RememberedUnpackAnswer);
    TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
    u64 some = 777;
    while (!IndexToBoard(shape, some, board)) ++some;
    const TChessboard b = BoardOfFields(board.Fields);
    const auto load = [&] {
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(b);
        const bool packedKept = sub && sub->IsPacked();
        EXPECT_TRUE(!sub || packedKept);
        ReleaseGlobalSubregister(sub);
        UnloadSubregisterOfBoard(b);
        return packedKept;
    };
    for (const bool yes : {false, true}) {
        RememberedUnpackAnswer = 255;
        TUnpackQuestions::Yes = yes;
        TUnpackQuestions::Asked.clear();
        EXPECT_FALSE(load()) << "the register keeps nothing: not served, nothing asked";
        EXPECT_TRUE(TUnpackQuestions::Asked.empty());
        CountGlobalRegisterUse("Q", true);
        EXPECT_EQ(load(), yes);
        ASSERT_EQ(TUnpackQuestions::Asked.size(), 1u);
        EXPECT_NE(TUnpackQuestions::Asked[0].find(L"Not enough memory to load all the data unpacked."), std::wstring::npos);
        TUnpackQuestions::Yes = !yes;
        EXPECT_EQ(load(), yes) << "the first answer holds";
        EXPECT_EQ(TUnpackQuestions::Asked.size(), 1u) << "asked once";
        CountGlobalRegisterUse("Q", false);
    }
}

} // namespace
