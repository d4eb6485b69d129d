// ".packed.lz4" containers (LZ4e buckets), read by the checking tools: Open checks the header and every
// offset, each bucket must decode to its exact size. The data of a container that reads whole, packed again
// by the program's packer, read back the same with the same flags.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "globalregister/Lz4eBucketContainer.h"

namespace {

// Bounds what one input may make the reader decode (a header may state up to 2^64 bytes).
constexpr u64 ReadLimit = 64u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    ClearFuzzFolder();
    WriteFuzzFile("in.packed.lz4", FuzzBytes(data, size));
    TLz4eBucketReader reader;
    std::string error;
    if (!reader.Open("in.packed.lz4", error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    u8 value = 0;
    reader.ReadByte(0, value);
    reader.ReadByte(reader.GetSize() - 1, value);
    reader.ReadByte(reader.GetSize(), value);
    if (reader.GetSize() > ReadLimit) return 0;
    std::vector<u8> whole, bucket;
    for (u64 b = 0; b < reader.GetBucketCount(); ++b) {
        if (!reader.ReadBucket(b, bucket)) return 0;
        whole.insert(whole.end(), bucket.begin(), bucket.end());
    }
    FUZZ_CHECK(whole.size() == reader.GetSize());
    // The packer reads its source from an open file: one in the scratch folder, which is in memory.
    std::FILE* source = std::fopen("whole.bin", "w+b");
    FUZZ_CHECK(source != nullptr);
    FUZZ_CHECK(std::fwrite(whole.data(), 1, whole.size(), source) == whole.size());
    std::rewind(source);
    const bool packed = PackLz4eBuckets("again.packed.lz4", source, whole.size(), reader.GetFlags());
    std::fclose(source);
    FUZZ_CHECK(packed);
    TLz4eBucketReader again;
    FUZZ_CHECK(again.Open("again.packed.lz4", error));
    FUZZ_CHECK(again.GetSize() == whole.size() && again.GetFlags() == reader.GetFlags());
    std::vector<u8> back;
    for (u64 b = 0; b < again.GetBucketCount(); ++b) {
        FUZZ_CHECK(again.ReadBucket(b, bucket));
        back.insert(back.end(), bucket.begin(), bucket.end());
    }
    FUZZ_CHECK(back == whole);
    return 0;
}
