// The packed image: the worked examples byte for byte, round trips and refused images.
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "temporaryregister/Lz4PackedImage.h"
#include "tests/registers/RegisterTestSupport.h"

namespace {

// EXPECT is used because gtest's ASSERT macros need a function returning void; after a failed
// encode the caller still gets whatever the image holds.
std::vector<u8> Pack(const std::string& text)
{
    std::vector<u8> image;
    EXPECT_TRUE(EncodeLz4PackedImage(reinterpret_cast<const u8*>(text.data()), text.size(), image));
    return image;
}

// Builds 16 bytes: the magic, the variant, then three little-endian u32 at offsets 4, 8 and 12.
// The last one is 0 unless a test patches it.
std::vector<u8> Header(char variant, u32 unpacked, u32 imageSize)
{
    std::vector<u8> h = {'L', 'Z', '4', (u8)variant};
    for (u32 v : {unpacked, imageSize, 0u})
        for (int i = 0; i < 4; ++i) h.push_back((u8)(v >> (8 * i)));
    return h;
}

std::vector<u8> Concat(std::vector<u8> a, const std::vector<u8>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Lz4PackedImage, EmptySource)
{
    const std::vector<u8> image = Pack("");
    // 17 is the 16-byte header plus one token without literals or match.
    EXPECT_EQ(image, Concat(Header(' ', 0, 17), {0x00}));
    // Filled beforehand so that the check also proves old contents are dropped.
    std::vector<u8> unpacked{1, 2, 3};
    ASSERT_TRUE(DecodeLz4PackedImage(image.data(), image.size(), unpacked));
    EXPECT_TRUE(unpacked.empty());
}

TEST(Lz4PackedImage, TwentyLettersA)
{
    const std::vector<u8> image = Pack(std::string(20, 'a'));
    // Token 0x40 gives 4 literals and a match of 0 + 4 bytes from 4 back, 8 bytes so far. Token
    // 0x04 copies 4 + 4 from 8 back, making 16, and token 0x00 copies 4 more, making 20. The last
    // 0x00 is an empty closing sequence. Size: 16 + 14 = 30.
    EXPECT_EQ(image, Concat(Header(' ', 20, 30), {0x40, 'a', 'a', 'a', 'a', 0x04, 0x00, 0x04, 0x08, 0x00, 0x00, 0x04,
                                                  0x00, 0x00}));
}

TEST(Lz4PackedImage, FourTimesAbcd)
{
    const std::vector<u8> image = Pack("abcdabcdabcdabcd");
    EXPECT_EQ(image, Concat(Header(' ', 16, 27), {0x40, 'a', 'b', 'c', 'd', 0x04, 0x00, 0x04, 0x08, 0x00, 0x00}));
}

TEST(Lz4PackedImage, LiteralCountExtensions)
{
    // A nibble of 15 means extension bytes follow, added up until one is below 255. So 15 needs a
    // closing 0x00, 269 = 15 + 254, and 270 = 15 + 255 + 0.
    const struct {
        u64 count;
        std::vector<u8> extension;
    } cases[] = {{15, {0x00}}, {269, {0xFE}}, {270, {0xFF, 0x00}}};
    for (const auto& c : cases) {
        std::vector<u8> literals(c.count, 7);
        std::vector<u8> out(c.count + 16);
        const u64 written = EmitLz4Sequence(out.data(), c.count, 0, literals.data(), 0);
        ASSERT_EQ(written, 1 + c.extension.size() + c.count) << c.count;
        EXPECT_EQ(out[0], 0xF0);
        EXPECT_TRUE(std::equal(c.extension.begin(), c.extension.end(), out.begin() + 1)) << c.count;
    }
    // Match lengths: below 19 in the token, from 19 on with an extension after the offset.
    std::vector<u8> out(16);
    EXPECT_EQ(EmitLz4Sequence(out.data(), 0, 18, nullptr, 5), 3u);
    EXPECT_EQ(out[0], 14);
    // 274 - 4 - 15 leaves 255, hence 0xFF and a closing 0x00: token, two offset bytes, two
    // extension bytes.
    EXPECT_EQ(EmitLz4Sequence(out.data(), 0, 19 + 255, nullptr, 5), 5u);
    EXPECT_EQ(out[0], 15);
    EXPECT_EQ(out[3], 0xFF);
    EXPECT_EQ(out[4], 0x00);
}

TEST(Lz4PackedImage, ExtendedVariantLongOffset)
{
    // 74,565 literal bytes, then a 19-byte match from 74,565 bytes back.
    const u32 distance = 74565;
    std::vector<u8> literals(distance);
    // With i * 7 alone the bytes would repeat every 256, and an offset cut to its low 16 bits
    // would copy the same values. The second term prevents that: byte 0 is 0, byte 65536 is 5.
    for (u32 i = 0; i < distance; ++i) literals[i] = (u8)(i * 7 + i / 251);
    std::vector<u8> body = {0xFF};  // 15 literals and more; match nibble 15: an extension byte follows
    u64 rest = distance - 15;
    for (; rest >= 255; rest -= 255) body.push_back(255);
    // Written even when it is 0, since a byte below 255 ends the count. Here 74,550 gives 292
    // bytes of 255 and then 90.
    body.push_back((u8)rest);
    body.insert(body.end(), literals.begin(), literals.end());
    // The extension byte stands before the offset here, while plain sequences have it after.
    body.insert(body.end(), {0x80, 0x45, 0x23, 0x01});  // 19 bytes, three offset bytes: 0x012345
    const std::vector<u8> image = Concat(Header('e', distance + 19, 0), body);
    std::vector<u8> unpacked;
    ASSERT_TRUE(DecodeLz4PackedImage(image.data(), image.size(), unpacked));
    ASSERT_EQ(unpacked.size(), distance + 19u);
    EXPECT_TRUE(std::equal(literals.begin(), literals.begin() + 19, unpacked.begin() + distance));
}

TEST(Lz4PackedImage, VariantTwoTakesTheSizeFromBytes12To15)
{
    // 999 is a decoy: decoding to 4 bytes shows that bytes 4-7 are not used as the size.
    std::vector<u8> image = Header('2', 999, 0);
    image[12] = 4;
    image.insert(image.end(), {0x40, 'w', 'x', 'y', 'z'});
    std::vector<u8> unpacked;
    ASSERT_TRUE(DecodeLz4PackedImage(image.data(), image.size(), unpacked));
    EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), "wxyz");
}

// Only 'e' has the extended sequences: any other variant byte reads plain sequences with the size at bytes 4-7.
TEST(Lz4PackedImage, EveryOtherVariantHasPlainSequences)
{
    const std::string text = "abcdabcdabcdabcd";
    for (const char variant : {' ', 'x', 'E', '\0', (char)0xFF}) {
        std::vector<u8> image = Pack(text);
        image[3] = (u8)variant;
        std::vector<u8> unpacked;
        ASSERT_TRUE(DecodeLz4PackedImage(image.data(), image.size(), unpacked)) << (int)variant;
        EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), text) << (int)variant;
    }
}

TEST(Lz4PackedImage, RoundTripsOfMixedData)
{
    std::mt19937 random(12345);
    for (u64 size : {1u, 3u, 15u, 20u, 300u, 70000u, 200000u}) {
        std::vector<u8> source(size);
        // In every 192 bytes the first 64 are random and the rest repeat with period 11, so the
        // sizes up to 20 are purely random.
        for (u64 i = 0; i < size; ++i) source[i] = (i / 64) % 3 == 0 ? (u8)random() : (u8)(i % 11);
        std::vector<u8> image, unpacked;
        ASSERT_TRUE(EncodeLz4PackedImage(source.data(), size, image)) << size;
        EXPECT_LE(image.size(), Lz4PackedImageBound(size));
        ASSERT_TRUE(DecodeLz4PackedImage(image.data(), image.size(), unpacked)) << size;
        EXPECT_EQ(unpacked, source) << size;
    }
    // Incompressible small sources need more room than 105% + 16 bytes.
    std::vector<u8> source(20);
    for (u8 i = 0; i < 20; ++i) source[i] = i;
    u8* image = nullptr;
    u64 imageSize = 0;
    ASSERT_TRUE(EncodeLz4PackedImage(source.data(), source.size(), &image, &imageSize));
    // Header, token, one extension byte (20 - 15 = 5) and 20 literals make 38, one more than 105%
    // + 16 = 37.
    EXPECT_EQ(imageSize, 16u + 1 + 1 + 20);
    // Given a null pointer, this overload allocates the image and the caller frees it.
    std::free(image);
}

TEST(Lz4PackedImage, RefusedImages)
{
    const std::vector<u8> good = Pack("abcdabcdabcdabcd");
    std::vector<u8> unpacked;
    auto refused = [&](std::vector<u8> image) { return !DecodeLz4PackedImage(image.data(), image.size(), unpacked); };
    // A match reaching before the start of the output.
    EXPECT_TRUE(refused(Concat(Header(' ', 8, 0), {0x40, 'a', 'b', 'c', 'd', 0x05, 0x00})));
    EXPECT_TRUE(refused(Concat(Header(' ', 8, 0), {0x40, 'a', 'b', 'c', 'd', 0x00, 0x00})));  // offset 0
    std::vector<u8> magic = good;
    magic[1] = 'X';
    EXPECT_TRUE(refused(magic));
    // The cut removes the second match's offset and the closing token, so the body ends on a bare
    // 0x04.
    std::vector<u8> truncated(good.begin(), good.end() - 3);
    EXPECT_TRUE(refused(truncated));
    std::vector<u8> tooSmall = good;
    tooSmall[4] = 10;  // the output would pass the stated size
    EXPECT_TRUE(refused(tooSmall));
    std::vector<u8> hugeClaim = Header(' ', 0xFFFFFFF0u, 0);
    hugeClaim.push_back(0);
    EXPECT_TRUE(refused(hugeClaim)) << "a tiny image cannot unpack to 4 GB";
    EXPECT_TRUE(refused({'L', 'Z', '4'}));
    // A given buffer smaller than the stated size is refused, not overrun.
    u8 small[4];
    u8* out = small;
    u64 size = 0;
    EXPECT_FALSE(DecodeLz4PackedImage(good.data(), good.size(), &out, &size, sizeof small));
    // The needed size is reported even though the call fails.
    EXPECT_EQ(size, 16u);
}

} // namespace
