// The LZ4e packer and its bucket container, the run-length "simple" packing, and the offer to pack a table
// while it loads: coded bytes of known inputs, round trips over every index of generated tables, damaged
// containers refused, and failed packs that leave nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <random>

#include "platform/TextUtils.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/Lz4eBucketContainer.h"
#include "globalregister/Lz4eEncoder.h"
#include "globalregister/PackingOffer.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/RandomAccessPackedBuffer.h"
#include "globalregister/SimpleRandomAccessPacking.h"
#include "globalregister/SubregisterLoader.h"
#include "temporaryregister/Lz4PackedImage.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "search/boardmeasures/BlockingUnitSquares.h"
#include "globalregister/CustomPositionType.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

namespace fs = std::filesystem;

// EncodeLz4ePackedImage hands back a buffer that the caller owns and must release with std::free,
// so the bytes are copied into a vector first. The check is an EXPECT because an ASSERT cannot be
// used in a function that returns a value; if it fails with the initial null and 0 left in place,
// the result is an empty vector.
std::vector<u8> EncodeImage(const std::vector<u8>& data)
{
    u8* image = nullptr;
    u64 length = 0;
    EXPECT_TRUE(EncodeLz4ePackedImage(data.data(), data.size(), &image, &length));
    std::vector<u8> result(image, image + length);
    std::free(image);
    return result;
}

// Drops the 16 header bytes and leaves the token stream. The image must hold at least those 16
// bytes, or the iterators cross.
std::vector<u8> Stream(const std::vector<u8>& image) { return std::vector<u8>(image.begin() + 16, image.end()); }

// The C++ standard fixes the output sequence of mt19937, so a seed names the same bytes on each
// platform and the size comparisons below are repeatable.
std::vector<u8> RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<u8> bytes(n);
    for (u8& b : bytes) b = (u8)random();
    return bytes;
}

// Encodes, checks the header against the real sizes, decodes and compares. An ASSERT that fails in
// here returns only from this helper, and the calling test goes on with its next line.
void ExpectRoundTrip(const std::vector<u8>& data, const char* what)
{
    const std::vector<u8> image = EncodeImage(data);
    // 16 header bytes and at least one token. The header reads below rely on this having passed.
    ASSERT_GE(image.size(), 17u) << what;
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "LZ4e") << what;
    EXPECT_EQ(ReadLE32(image.data() + 4), data.size()) << what;
    // The word at 8 counts the whole image, header included, while the word at 4 counts the
    // unpacked bytes.
    EXPECT_EQ(ReadLE32(image.data() + 8), image.size()) << what;
    EXPECT_LE(image.size(), Lz4ePackedImageCapacity(data.size())) << what;
    std::vector<u8> decoded;
    ASSERT_TRUE(DecodeLz4PackedImage(image.data(), image.size(), decoded)) << what;
    EXPECT_TRUE(decoded == data) << what;
}

// A file that cannot be opened reads as an empty vector, so a missing file shows up as a failed
// comparison with the expected bytes.
std::vector<u8> ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

TEST(Lz4eEncoder, KnownImages)
{
    // Nothing: the header and the single token 0.
    const std::vector<u8> empty = EncodeImage({});
    EXPECT_EQ(empty.size(), 17u);
    EXPECT_EQ(ReadLE32(empty.data() + 8), 17u);
    EXPECT_EQ(empty[16], 0);
    // 20 bytes without a repeated group: one sequence of literals.
    std::vector<u8> distinct(20);
    // Gives 1, 8, 15 and so on up to 134: 20 different values, so no group of bytes comes twice.
    for (int i = 0; i < 20; ++i) distinct[i] = (u8)(i * 7 + 1);
    const std::vector<u8> literal = EncodeImage(distinct);
    // 16 for the header, 1 token, 1 byte of extra literal length and 20 literals. The token's high
    // half holds 15 at most, so the remaining 20 - 15 = 5 goes into the byte after it.
    EXPECT_EQ(literal.size(), 38u);
    EXPECT_EQ(literal[16], 0xF0);
    EXPECT_EQ(literal[17], 5);
    // "abc" ten times: nearer candidates skipped or capped, the farther longer one taken.
    std::string abc;
    for (int i = 0; i < 10; ++i) abc += "abc";
    const std::vector<u8> image = EncodeImage(std::vector<u8>(abc.begin(), abc.end()));
    // Traced: 0x62 is 6 literals and a match of 2 + 4 = 6 bytes at offset 6, which makes 12 bytes;
    // 0x08 copies 8 + 4 = 12 from 12 back, which makes 24; 0x02 copies 6 from 6 back and reaches
    // 30; the token 0 closes the stream. These 16 bytes and the header give the 32 checked below.
    const std::vector<u8> expected = {0x62, 'a', 'b', 'c', 'a', 'b', 'c', 6, 0, 0x08, 12, 0, 0x02, 6, 0, 0x00};
    EXPECT_EQ(Stream(image), expected);
    EXPECT_EQ(ReadLE32(image.data() + 8), 32u);
}

// Checks the coding of single sequences apart from the search for matches, so the lengths and
// offsets on either side of a coding limit can be given directly.
TEST(Lz4eEncoder, SequenceCodings)
{
    struct TCase {
        // Match is the full length in bytes; the token stores it less 4. A Match of 0 means
        // literals only, and then no offset is written.
        u64 Literals, Match, Offset;
        std::vector<u8> Coded;
    };
    const u8 lit[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // The token's low half covers matches up to 18 bytes; from 19 on it is 15 and extra length
    // bytes follow, placed before the offset. The first of them carries 7 bits of length, and 127
    // there means another byte follows: 146 - 19 = 127 gives 127, 0, while 145 gives just 126, and
    // 401 - 19 = 382 gives 127, 255, 0. Its top bit marks a 3-byte offset: 70,000 is 0x011170,
    // stored low byte first after 0x80.
    const TCase cases[] = {
        {1, 4, 5, {0x10, 1, 5, 0}},
        {0, 146, 300, {0x0F, 127, 0, 0x2C, 0x01}},
        {0, 145, 300, {0x0F, 126, 0x2C, 0x01}},
        {0, 19, 70000, {0x0F, 0x80, 0x70, 0x11, 0x01}},
        {15, 0, 0, {0xF0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {0, 401, 8, {0x0F, 127, 255, 0, 8, 0}},
    };
    for (const TCase& c : cases) {
        // The longest case takes 17 bytes, so 64 leaves ample room.
        u8 out[64] = {};
        const u64 n = EmitLz4eSequence(out, c.Literals, c.Match, lit, c.Offset);
        EXPECT_EQ(std::vector<u8>(out, out + n), c.Coded) << c.Literals << "/" << c.Match << "/" << c.Offset;
    }
}

TEST(Lz4eEncoder, FarMatchesNeedLength)
{
    // A repeat 70,000 bytes back is taken at 30 bytes (a 3-byte offset), but not at 18: then the image is as
    // long as with unrelated bytes in its place.
    const std::vector<u8> noise = RandomBytes(70000, 5), unrelated = RandomBytes(30, 6);
    // An 18-byte match is coded in the token alone (14 + 4), so it has no extra length byte whose
    // top bit could announce a 3-byte offset. 30 bytes do have one.
    for (size_t repeat : {30u, 18u}) {
        std::vector<u8> data = noise, control = noise;
        data.insert(data.end(), noise.begin(), noise.begin() + (std::ptrdiff_t)repeat);
        // The control has the same length and differs only in its tail, so a difference in image
        // size can come only from how that tail is coded.
        control.insert(control.end(), unrelated.begin(), unrelated.begin() + (std::ptrdiff_t)repeat);
        ExpectRoundTrip(data, "far repeat");
        const size_t packed = EncodeImage(data).size(), plain = EncodeImage(control).size();
        // The match takes one length byte, three offset bytes and a closing token where 30
        // literals stood, a gain of about 25 bytes; asking for 20 leaves a small margin.
        if (repeat == 30) EXPECT_LE(packed + 20, plain);
        else EXPECT_EQ(packed, plain);
    }
}

TEST(Lz4eEncoder, RoundTrips)
{
    ExpectRoundTrip(RandomBytes(100000, 1), "noise");
    std::vector<u8> sparse(300000, 0);
    std::mt19937 random(9);
    // Positions may repeat and the value may be 0, so at most 3,000 of the 300,000 bytes differ
    // from zero, with long and uneven runs of zeros between them.
    for (int i = 0; i < 3000; ++i) sparse[random() % sparse.size()] = (u8)(random() % 20);
    ExpectRoundTrip(sparse, "sparse values");
    std::vector<u8> runs;
    // Run lengths go from 1 to 37 and values from 0 to 4 in turn. Neighbouring runs always differ
    // in value, and a length meets the same value again only after 37 * 5 = 185 runs.
    for (int i = 0; i < 5000; ++i) runs.insert(runs.end(), (size_t)(i % 37 + 1), (u8)(i % 5));
    ExpectRoundTrip(runs, "short runs");
    ExpectRoundTrip(std::vector<u8>(1000, 7), "one value");
    // Shorter than 4 bytes, the least length a match can have, so there is nothing but literals.
    ExpectRoundTrip({1, 2, 3}, "three bytes");
}

// A 3-byte offset ends at 16 MiB - 1. The distance of 16 MiB + 50 used here would lose its top bit
// and point 50 bytes back, so such a match must not be taken at all.
TEST(Lz4eEncoder, NothingFromSixteenMebibytesBack)
{
    // The same image length whether the block at the start comes again 16 MiB later or other bytes do.
    std::vector<u8> head = RandomBytes(64, 3), other = RandomBytes(64, 4);
    // A first byte other than zero ends the run of zeros before the block at the same place in
    // both inputs. A random first byte of 0 in just one of them could lengthen that run and change
    // the image size for a reason this test is not about.
    head.front() = head.back() = other.front() = other.back() = 0x5A;
    const std::vector<u8> marker = RandomBytes(16, 7);
    // The marker stops the run of zeros just past 16 MiB, where the chains are trimmed; the block at 1,000
    // is younger than that trim and stays filed, 16 MiB + 50 bytes before the last block.
    auto build = [&](const std::vector<u8>& last) {
        // Layout: zeros up to 1,000, the 64 bytes of head, zeros up to the window + 500, the
        // 16-byte marker, zeros up to the window + 1,050, then the last block. The first block is
        // head in both inputs; only the last one varies.
        std::vector<u8> data(1000, 0);
        data.insert(data.end(), head.begin(), head.end());
        data.resize(Lz4eWindow + 500, 0);
        data.insert(data.end(), marker.begin(), marker.end());
        data.resize(Lz4eWindow + 1050, 0);
        data.insert(data.end(), last.begin(), last.end());
        return data;
    };
    const std::vector<u8> repeating = build(head), fresh = build(other);
    // Had the early block been used, the 64 last bytes would have shrunk to a few and the two
    // sizes would differ.
    EXPECT_EQ(EncodeImage(repeating).size(), EncodeImage(fresh).size());
    ExpectRoundTrip(repeating, "16 MiB apart");
}

// As the checks show, an image starts with its total size and its block count, then one 32-bit
// start per block, counted from the first coded byte. Coded bytes thus begin at 12 for one block
// and at 16 for two. A code from 128 to 254 repeats the literal before it (code - 127) times, so a
// literal and 254 stand for 1 + 127 = 128 entries.
TEST(SimplePacking, RunLengthImages)
{
    std::vector<u8> image;
    // Block 0 of 2,048 equal entries: 16 pairs of a literal and 254; block 1 starts at 32.
    std::vector<u8> equal(2050, 9);
    ASSERT_TRUE(BuildSimpleRandomAccessImage(equal.data(), equal.size(), image));
    EXPECT_EQ(ReadLE32(image.data() + 4), 2u);
    // 2,048 / 128 = 16 pairs of 2 bytes, so block 1 starts at 32.
    EXPECT_EQ(ReadLE32(image.data() + 12), 32u);
    EXPECT_EQ(image[16], 9);
    EXPECT_EQ(image[17], 254);
    EXPECT_EQ(ReadLE32(image.data()), image.size());
    // 129 equal entries: literal, 254, literal.
    std::vector<u8> run(129, 3);
    ASSERT_TRUE(BuildSimpleRandomAccessImage(run.data(), run.size(), image));
    // The literal and 254 cover 128 entries; the one left over is cheapest as a literal again.
    EXPECT_EQ(std::vector<u8>(image.begin() + 12, image.end()), (std::vector<u8>{3, 254, 3}));
    // A run stops at a block end.
    std::vector<u8> across(4096, 1);
    // Entries 2,046 and 2,047 close block 0, and 2,048 and 2,049 open block 1.
    for (size_t i = 2046; i <= 2049; ++i) across[i] = 7;
    ASSERT_TRUE(BuildSimpleRandomAccessImage(across.data(), across.size(), image));
    const u64 stream = 16, second = ReadLE32(image.data() + 12);
    // Two 7s on each side of the border become 7, 128 twice. A run code at the start of block 1
    // would have no literal before it within its block, so the block could not be read from its
    // own start.
    EXPECT_EQ(image[stream + second - 2], 7);
    EXPECT_EQ(image[stream + second - 1], 128);
    EXPECT_EQ(image[stream + second], 7);
    EXPECT_EQ(image[stream + second + 1], 128);
    // 255 is a literal; 200 cannot be coded.
    std::vector<u8> unknown = {0, 255, 255, 4};
    ASSERT_TRUE(BuildSimpleRandomAccessImage(unknown.data(), unknown.size(), image));
    EXPECT_EQ(std::vector<u8>(image.begin() + 12, image.end()), (std::vector<u8>{0, 255, 128, 4}));
    std::vector<u8> bad = {0, 200};
    // As a code, 200 would mean 73 more copies of the 0 before it. The build must fail, since the
    // table would otherwise read back wrong.
    EXPECT_FALSE(BuildSimpleRandomAccessImage(bad.data(), bad.size(), image));
}

class PackedWriters : public TPrecalcFixture {
protected:
    // Leaves the plain file in the fixture's folder as well, and tests go on to open it as the
    // source of a pack.
    std::vector<u8> GeneratedTable(const std::string& type)
    {
        WriteGenerated(type);
        return ReadFileBytes(PlainPath(type));
    }
};

TEST_F(PackedWriters, SimplePackingReadsBackEveryIndex)
{
    for (const char* type : {"Q", "R", "N"}) {
        const std::vector<u8> table = GeneratedTable(type);
        TGlobalSubregister plain(PosTypeToMaterialKey(type));
        plain.m_pData.reset(new u8[table.size()]);
        std::copy(table.begin(), table.end(), plain.m_pData.get());
        plain.m_uDataSize = table.size();
        // One byte per index, which lets the loop below use the file size as the index range.
        ASSERT_EQ(table.size(), plain.GetIndexCount());
        std::vector<u8> image;
        ASSERT_TRUE(BuildSimpleRandomAccessImage(table.data(), table.size(), image)) << type;
        const fs::path file = m_Folder->Path() / (std::string(type) + ".simple");
        // On disk the run-length image is wrapped once more in an LZ4 image; in memory it is used
        // without that wrapping. The decode below checks that nothing changes on the way.
        ASSERT_TRUE(WriteCompressedDataFile(image.data(), image.size(), file));
        const std::vector<u8> stored = ReadFileBytes(file);
        std::vector<u8> unpacked;
        ASSERT_TRUE(DecodeLz4PackedImage(stored.data(), stored.size(), unpacked));
        ASSERT_TRUE(unpacked == image);
        TGlobalSubregister packed(PosTypeToMaterialKey(type));
        packed.m_pData.reset(new u8[image.size()]);
        std::copy(image.begin(), image.end(), packed.m_pData.get());
        packed.m_uDataSize = image.size();
        // The kind and the packed size are what tell this object from the plain one, so
        // ReadMateByIndex has to decode its data rather than take a byte straight from it.
        packed.m_uPackedSize = (u32)image.size();
        packed.m_nPackingKind = 1;
        u64 mismatches = 0;
        // Differences are counted and checked once per type, so a broken reader gives one failure
        // and not one for each index.
        for (u64 i = 0; i < table.size(); ++i) mismatches += ReadMateByIndex(packed, i) != ReadMateByIndex(plain, i);
        EXPECT_EQ(mismatches, 0u) << type;
        EXPECT_LT(stored.size(), table.size() / 2) << type;
    }
}

TEST_F(PackedWriters, SimplePackingOfATableOnDiskAsksAndKeepsItInMemory)
{
    const std::vector<u8> table = GeneratedTable("R");
    int questions = 0;
    bool answer = false;
    // The hook's lambda captures nothing, so it reaches the locals of this test through static
    // pointers. They must be set before the hook can be called.
    static int* asked;
    static bool* yes;
    asked = &questions;
    yes = &answer;
    const TGlobalGuard hook(PrecalcQuestionHook, [](const std::wstring& text, const std::wstring&) {
        ++*asked;
        EXPECT_NE(text.find(L"Possible mem.save ratio = "), std::wstring::npos);
        return *yes;
    });
    // No comes first: the file written after Yes stays on disk and would make the check for a
    // missing file fail if the order were turned round.
    for (bool accept : {false, true}) {
        answer = accept;
        TGlobalSubregister sub(PosTypeToMaterialKey("R"));
        sub.m_pDiskFile.reset(OpenRegisterFile(PlainPath("R"), "rb"));
        sub.m_uDiskFileSize = table.size();
        EXPECT_EQ(PackSimpleRandomAccess(sub, PlainPath("R")), accept);
        // The table is read into memory before the question is put, so it stays there after No as
        // well.
        EXPECT_FALSE(sub.IsOnDisk());
        ASSERT_TRUE(sub.m_pData);
        EXPECT_TRUE(std::equal(table.begin(), table.end(), sub.m_pData.get()));
        EXPECT_EQ(fs::exists(BuildPackedFileName(PlainPath("R"), false)), accept);
    }
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(PrecalcMessageBoxes.empty());

    // A file shorter than the table: the read is refused with a box of its own, and the table stays on disk.
    const TGlobalGuard language(LanguageId, 1);
    // One byte less, with m_uDiskFileSize below set to match, so the file agrees with its stated
    // size but not with the index count of the type.
    WriteFile(PlainPath("R"), std::vector<u8>(table.begin(), table.end() - 1));
    TGlobalSubregister sub(PosTypeToMaterialKey("R"));
    sub.m_pDiskFile.reset(OpenRegisterFile(PlainPath("R"), "rb"));
    sub.m_uDiskFileSize = table.size() - 1;
    EXPECT_FALSE(PackSimpleRandomAccess(sub, PlainPath("R")));
    EXPECT_TRUE(sub.IsOnDisk());
    // Still 2 from the loop above: the read fails before anything is asked.
    EXPECT_EQ(questions, 2);
    ASSERT_EQ(PrecalcMessageBoxes.size(), 1u);
    const TPrecalcMessageBox& box = PrecalcMessageBoxes[0];
    EXPECT_EQ(box.Text, L"Error reading data from disk");
    EXPECT_EQ(box.Caption, L"Error");
    EXPECT_EQ(box.Icon, TRegisterMessageIcon::Information);
    EXPECT_FALSE(box.OwnedByMainWindow);
    EXPECT_EQ(box.Thread, std::this_thread::get_id());
}

// The container is checked through the reader and also in its raw header words: the whole file's
// size at 0, the unpacked size at 8, the bucket size at 16 and the magic at 28, with the bucket
// offsets from 32.
TEST_F(PackedWriters, Lz4eContainerReadsBackEveryIndex)
{
    for (const char* type : {"Q", "R", "N"}) {
        const std::vector<u8> table = GeneratedTable(type);
        const fs::path out = BuildPackedFileName(PlainPath(type), false);
        std::FILE* source = OpenRegisterFile(PlainPath(type), "rb");
        ASSERT_TRUE(source);
        ASSERT_TRUE(PackLz4eBuckets(out, source, table.size(), 6));
        std::fclose(source);
        TLz4eBucketReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(out, error)) << error;
        EXPECT_EQ(reader.GetSize(), table.size());
        // The 6 is the last argument given to the writer; it has to come back unchanged.
        EXPECT_EQ(reader.GetFlags(), 6);
        const std::vector<u8> file = ReadFileBytes(out);
        EXPECT_EQ(ReadLE64(file.data()), file.size());
        EXPECT_EQ(ReadLE64(file.data() + 16), Lz4eBucketBytes);
        u64 mismatches = 0;
        for (u64 i = 0; i < table.size(); ++i) {
            u8 value = 0;
            // A refused read counts as a mismatch too, even where the table's value is the 0 that
            // value starts with.
            mismatches += !reader.ReadByte(i, value) || value != table[i];
        }
        EXPECT_EQ(mismatches, 0u) << type;
        u8 value;
        EXPECT_FALSE(reader.ReadByte(table.size(), value));
        const fs::path log = out.string() + ".log";
        std::ifstream progress(log);
        std::string line;
        std::getline(progress, line);
        // rfind with position 0 finds the text only at the very start of the line, so this is a
        // prefix test. The compression ratio that follows is left open.
        EXPECT_EQ(line.rfind("Compressed bucket 0. Packed " + std::to_string(table.size()) + " of " + std::to_string(table.size()) + " (100%)", 0), 0u)
            << line;
    }
}

TEST_F(PackedWriters, Lz4eContainerEdgeSizes)
{
    const fs::path out = m_Folder->Path() / "x.packed.lz4";
    const fs::path log = out.string() + ".log";
    // An empty source: the header alone, no progress line.
    std::FILE* empty = OpenRegisterFile(m_Folder->Path() / "empty", "w+b");
    ASSERT_TRUE(PackLz4eBuckets(out, empty, 0, 0));
    std::fclose(empty);
    std::vector<u8> file = ReadFileBytes(out);
    // With no buckets there are no offsets either, so the file ends with the magic at bytes 28 to
    // 31.
    ASSERT_EQ(file.size(), 32u);
    EXPECT_EQ(ReadLE64(file.data()), 32u);
    EXPECT_EQ(ReadLE64(file.data() + 8), 0u);
    EXPECT_EQ(std::string(file.begin() + 28, file.end()), "LZ4e");
    EXPECT_FALSE(fs::exists(log));
    // One byte past a bucket: two buckets, the progress file rewritten for each.
    const fs::path bigPath = m_Folder->Path() / "big";
    {
        // The block around this vector frees its 16 MiB before packing starts.
        std::vector<u8> big(Lz4eBucketBytes + 1, 0);
        big[5] = 1;
        big.back() = 42;
        WriteFile(bigPath, big);
    }
    std::FILE* source = OpenRegisterFile(bigPath, "rb");
    ASSERT_TRUE(PackLz4eBuckets(out, source, Lz4eBucketBytes + 1, 4));
    std::fclose(source);
    TLz4eBucketReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(out, error)) << error;
    EXPECT_EQ(reader.GetBucketCount(), 2u);
    u8 value = 0;
    // This index is the first byte of bucket 1. The read of index 5 after it makes the reader go
    // back to bucket 0.
    EXPECT_TRUE(reader.ReadByte(Lz4eBucketBytes, value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(reader.ReadByte(5, value));
    EXPECT_EQ(value, 1);
    std::ifstream progress(log);
    std::string line, more;
    std::getline(progress, line);
    EXPECT_EQ(line.rfind("Compressed bucket 1. Packed 16777217 of 16777217 (100%). Compression ratio ", 0), 0u) << line;
    // A second line would mean that the progress of bucket 0 was kept and the new line appended.
    EXPECT_FALSE(std::getline(progress, more));
}

TEST_F(PackedWriters, FailedPackReplacesNothing)
{
    const std::vector<u8> table = GeneratedTable("Q");
    const fs::path out = BuildPackedFileName(PlainPath("Q"), false);
    // Three bytes in the place of an older container, enough to show whether a failed pack touches
    // it.
    WriteFile(out, {1, 2, 3});
    std::FILE* source = OpenRegisterFile(PlainPath("Q"), "rb");
    // The source ends before the size the writer is told: a short read.
    EXPECT_FALSE(PackLz4eBuckets(out, source, table.size() + 10, 0));
    std::fclose(source);
    EXPECT_EQ(ReadFileBytes(out), (std::vector<u8>{1, 2, 3}));
    // The failed bucket still gets its progress line, with the bytes its read got (none at all included).
    const auto progressLine = [](const fs::path& container) {
        std::ifstream progress(container.string() + ".log");
        std::string line;
        std::getline(progress, line);
        return line;
    };
    // Whole-number division rounds down, as in the progress line: a table of 1,000 bytes would
    // give 100,000 / 1,010 = 99.
    const u64 percent = table.size() * 100 / (table.size() + 10);
    EXPECT_EQ(progressLine(out).rfind("Compressed bucket 0. Packed " + std::to_string(table.size()) + " of " +
                                          std::to_string(table.size() + 10) + " (" + std::to_string(percent) + "%). Compression ratio ",
                                      0),
              0u)
        << progressLine(out);
    std::FILE* nothing = OpenRegisterFile(m_Folder->Path() / "nothing", "w+b");
    const fs::path unread = m_Folder->Path() / "unread.packed.lz4";
    EXPECT_FALSE(PackLz4eBuckets(unread, nothing, 5, 0));
    std::fclose(nothing);
    EXPECT_EQ(progressLine(unread).rfind("Compressed bucket 0. Packed 0 of 5 (0%). Compression ratio ", 0), 0u) << progressLine(unread);
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
    EXPECT_EQ(ReadFileBytes(PlainPath("Q")), table);
    // A container that cannot take its place (a folder holds the name) is a failure, and leaves no part.
    const fs::path blocked = m_Folder->Path() / "blocked.packed.lz4";
    // The folder is not empty, so neither a rename onto it nor a plain remove can clear the name.
    fs::create_directories(blocked / "occupied");
    source = OpenRegisterFile(PlainPath("Q"), "rb");
    EXPECT_FALSE(PackLz4eBuckets(blocked, source, table.size(), 0));
    std::fclose(source);
    EXPECT_FALSE(fs::exists(blocked.string() + ".part"));
    EXPECT_FALSE(WriteCompressedDataFile(table.data(), table.size(), blocked));
    // A compressed data file that cannot be written leaves the older one.
    EXPECT_FALSE(WriteCompressedDataFile(table.data(), table.size(), m_Folder->Path() / "missing" / "folder" / "Q.lz4"));
}

TEST_F(PackedWriters, DamagedContainersAreRefused)
{
    const std::vector<u8> table = GeneratedTable("R");
    const fs::path good = m_Folder->Path() / "good.packed.lz4";
    std::FILE* source = OpenRegisterFile(PlainPath("R"), "rb");
    ASSERT_TRUE(PackLz4eBuckets(good, source, table.size(), 0));
    std::fclose(source);
    const std::vector<u8> original = ReadFileBytes(good);
    // One kind of damage. OpenFails tells where it must be noticed: true when Open has to refuse
    // the file, false when the header still looks right and the first read must fail instead.
    struct TDamage {
        const char* What;
        std::function<void(std::vector<u8>&)> Apply;
        bool OpenFails;
    };
    // Where a damage sets a word, the rest stays valid, so that one check is met alone. A data
    // size of 1 << 40 would need 65,536 buckets of 16 MiB, and as many offsets.
    const TDamage damages[] = {
        {"short header", [](std::vector<u8>& f) { f.resize(20); }, true},
        {"size word", [](std::vector<u8>& f) { WriteLE64(f.data(), f.size() + 1); }, true},
        {"magic", [](std::vector<u8>& f) { f[28] = 'X'; }, true},
        {"bucket size", [](std::vector<u8>& f) { WriteLE64(f.data() + 16, 4096); }, true},
        {"data size beyond the offsets", [](std::vector<u8>& f) { WriteLE64(f.data() + 8, 1ull << 40); }, true},
        {"offset past the end", [](std::vector<u8>& f) { WriteLE64(f.data() + 32, f.size()); }, true},
        {"offset into the table", [](std::vector<u8>& f) { WriteLE64(f.data() + 32, 8); }, true},
        {"stream cut short",
         [](std::vector<u8>& f) {
             // The size word is rewritten after the cut. Without that, Open would refuse the file
             // for its size and the decoder would never see the short stream.
             f.resize(f.size() - 7);
             WriteLE64(f.data(), f.size());
         },
         false},
        {"larger data size than the bucket holds", [](std::vector<u8>& f) { WriteLE64(f.data() + 8, ReadLE64(f.data() + 8) + 1); }, false},
    };
    for (const TDamage& d : damages) {
        // Each damage starts from a fresh copy, so they do not add up.
        std::vector<u8> bytes = original;
        d.Apply(bytes);
        const fs::path bad = m_Folder->Path() / "bad.packed.lz4";
        WriteFile(bad, bytes);
        TLz4eBucketReader reader;
        std::string error;
        const bool opened = reader.Open(bad, error);
        EXPECT_EQ(opened, !d.OpenFails) << d.What;
        if (!opened) {
            EXPECT_FALSE(error.empty()) << d.What;
            continue;
        }
        u8 value;
        // Index 0 is refused although the damage lies at the far end: a bucket is accepted as a
        // whole or not at all, and one that decodes to fewer bytes than the header promises counts
        // as damaged.
        EXPECT_FALSE(reader.ReadByte(0, value)) << d.What;
    }
}

// A custom type: its name is long enough for the offer, and its table is small.
class PackingOffer : public TPrecalcFixture {
protected:
    // Builds the board, its key and its blocked squares, then writes a made-up table under the
    // name the loader looks for. The name and size are taken from a probe object, so they follow
    // the type's own rules.
    void SetUp() override
    {
        TPrecalcFixture::SetUp();
        // The pawns on a2 and a3 and on b3 and b4 stand head to head and cannot advance.
        m_Board = BoardFromPlacement("4k3/8/8/8/1p6/pP6/P1R5/3Q3K");
        m_Board.RecomputeFromSquares(false);
        TFieldList<64> fixed, undefended;
        CollectBlockingUnitSquares(m_Board, fixed, undefended);
        m_uKey = BuildCustomTypeKey(m_Board, fixed, undefended);
        for (int i = 0; i < fixed.Count; ++i) m_Fixed.insert((i8)fixed.Fields[i]);
        TGlobalSubregister probe(m_uKey, m_Board, m_Fixed);
        m_Plain = m_Folder->Path() / "CustomPrecalc" / (PosTypeToFileStem(probe.m_sPosType) + ".precalc");
        m_Table.resize(probe.GetIndexCount());
        // Values go from 0 to 29 at each 97th index and are 0 elsewhere: index 97 holds 1, index
        // 2,813 holds 29, and index 2,910 holds 0 again.
        for (size_t i = 0; i < m_Table.size(); ++i) m_Table[i] = (u8)(i % 97 == 0 ? (i / 97) % 30 : 0);
        WriteFile(m_Plain, m_Table);
        EngineSettings.GlobalRegisterForceDiskAccess = true;
        EngineSettings.UseDataPackedForRandomAccess = 3;
        Questions.clear();
    }
    void TearDown() override
    {
        // Taken out before the base class cleans up, so no later test meets this hook.
        PrecalcQuestionHook = nullptr;
        TPrecalcFixture::TearDown();
    }
    bool Load()
    {
        // A new object for each call, so a load sees just the files on disk and the settings, not
        // what an earlier load left in memory.
        TGlobalSubregister sub(m_uKey, m_Board, m_Fixed);
        return LoadSubregister(sub, false, false);
    }

    // Static because Ask is installed as a plain function and has no object. SetUp clears
    // Questions but not Answer, so a test that expects questions must set Answer itself.
    static inline std::vector<std::wstring> Questions;
    static inline bool Answer = true;
    static bool Ask(const std::wstring& text, const std::wstring&)
    {
        Questions.push_back(text);
        return Answer;
    }

    TChessboard m_Board{};
    u64 m_uKey = 0;
    std::set<i8> m_Fixed;
    fs::path m_Plain;
    std::vector<u8> m_Table;
};

TEST_F(PackingOffer, AsksUpToItsLevelAndPacksWhatIsAccepted)
{
    PrecalcQuestionHook = &PackingOffer::Ask;
    const fs::path lzw = BuildPackedFileName(m_Plain, true), lz4 = BuildPackedFileName(m_Plain, false);
    // Level 0: nothing asked.
    EngineSettings.AskForGlobalRegisterRecompression = 0;
    ASSERT_TRUE(Load());
    EXPECT_TRUE(Questions.empty());
    // Level 3, answered No: both asked, nothing written.
    EngineSettings.AskForGlobalRegisterRecompression = 3;
    Answer = false;
    // Declining the offer is not a failure of the load.
    ASSERT_TRUE(Load());
    ASSERT_EQ(Questions.size(), 2u);
    EXPECT_NE(Questions[0].find(L"(LZW for random access)"), std::wstring::npos);
    EXPECT_NE(Questions[1].find(L"(LZ4e for random access)"), std::wstring::npos);
    EXPECT_FALSE(fs::exists(lzw));
    EXPECT_FALSE(fs::exists(lz4));
    // Level 2 (the LZW container only), answered Yes.
    Questions.clear();
    Answer = true;
    EngineSettings.AskForGlobalRegisterRecompression = 2;
    ASSERT_TRUE(Load());
    EXPECT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(fs::exists(lzw));
    EXPECT_FALSE(fs::exists(lz4));
    // Level 3, Yes: the LZ4e container too, from the rewound file (with the LZW container present the
    // loader would read that instead of the plain file).
    const std::vector<u8> firstLzw = ReadFileBytes(lzw);
    fs::remove(lzw);
    EngineSettings.AskForGlobalRegisterRecompression = 3;
    ASSERT_TRUE(Load());
    // Packing the same table again must give the same bytes.
    EXPECT_EQ(ReadFileBytes(lzw), firstLzw);
    ASSERT_TRUE(fs::exists(lz4));
    EXPECT_TRUE(PrecalcMessages.empty());

    std::unique_ptr<CRandomAccessPackedBufferBase> buffer = CreateRandomAccessLzwBuffer(false, 16384, true);
    ASSERT_TRUE(buffer->Load(lzw, false));
    TLz4eBucketReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(lz4, error)) << error;
    u64 mismatches = 0;
    for (u64 i = 0; i < m_Table.size(); ++i) {
        u8 value = 0;
        // Both packed forms are compared with the table in one count, so 0 means that each of them
        // agrees at every index.
        mismatches += buffer->Get(i) != m_Table[i];
        mismatches += !reader.ReadByte(i, value) || value != m_Table[i];
    }
    EXPECT_EQ(mismatches, 0u);
    // The plain file served as the source of both packs and must not have changed.
    EXPECT_EQ(ReadFileBytes(m_Plain), m_Table);
}

// The offer's notices are message boxes without an owner window, raised on the loading thread.
TEST_F(PackingOffer, AFailedPackSaysSoAndLeavesThePlainFile)
{
    PrecalcQuestionHook = &PackingOffer::Ask;
    Answer = true;
    const TGlobalGuard language(LanguageId, 1);
    EngineSettings.AskForGlobalRegisterRecompression = 2;
    // A folder where the container should go: the finished file cannot take its place.
    const fs::path lzw = BuildPackedFileName(m_Plain, true);
    fs::create_directories(lzw / "occupied");
    // The load succeeds although the pack failed, since the plain file is still there to be read.
    EXPECT_TRUE(Load());
    EXPECT_EQ(Questions.size(), 1u);
    ASSERT_EQ(PrecalcMessageBoxes.size(), 1u);
    const TPrecalcMessageBox& box = PrecalcMessageBoxes[0];
    EXPECT_EQ(box.Text, L"An error occurred.");
    EXPECT_EQ(box.Caption, L"Information");
    EXPECT_EQ(box.Icon, TRegisterMessageIcon::Information);
    EXPECT_FALSE(box.OwnedByMainWindow);
    EXPECT_EQ(box.Thread, std::this_thread::get_id());
    // The folder in the way must survive with its content.
    EXPECT_TRUE(fs::is_directory(lzw / "occupied"));
    EXPECT_FALSE(fs::exists(lzw.string() + ".part"));
    EXPECT_EQ(ReadFileBytes(m_Plain), m_Table);
}

// The precalculated-data check turns random-access reading off for its run; the recompression option was
// clamped when the options were read, so the tables that run loads are still offered packing.
TEST_F(PackingOffer, ARunWithRandomAccessTurnedOffStillAsks)
{
    PrecalcQuestionHook = &PackingOffer::Ask;
    Answer = false;
    EngineSettings.AskForGlobalRegisterRecompression = 3;
    // Replaces the 3 that SetUp put there, after which both questions must come just as before.
    EngineSettings.UseDataPackedForRandomAccess = 0;
    ASSERT_TRUE(Load());
    ASSERT_EQ(Questions.size(), 2u);
    EXPECT_NE(Questions[0].find(L"(LZW for random access)"), std::wstring::npos);
    EXPECT_NE(Questions[1].find(L"(LZ4e for random access)"), std::wstring::npos);
}

// No hook is installed here, although level 3 would offer both containers. The load must still
// succeed, and the missing answer must not be taken as a Yes.
TEST_F(PackingOffer, WithoutTheWindowNothingIsAsked)
{
    EngineSettings.AskForGlobalRegisterRecompression = 3;
    ASSERT_TRUE(Load());
    EXPECT_FALSE(fs::exists(BuildPackedFileName(m_Plain, true)));
    EXPECT_FALSE(fs::exists(BuildPackedFileName(m_Plain, false)));
}

} // namespace
