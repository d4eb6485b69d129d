// Whole-table ".lz4" data files, loaded through LoadLz4DataFile as the register does: the index count against
// the memory quota and the stated size against the index count before anything is allocated, the decoded size
// against the stated one after; a table of any length up to the index count is used. The first byte
// chooses the type (low bits) and, with bit 4, a quota too small for the table. A table that loads, written
// again as one run of literals (an image the program's sequence writer makes, unlike the fuzzer's) and loaded
// again, is the same. The packer's own search for matches is fuzzed by fuzz_lz4_image: over a whole table it
// would take most of each run.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzPrecalc.h"
#include "globalregister/SubregisterLoader.h"
#include "temporaryregister/Lz4PackedImage.h"
#include "temporaryregister/RegisterFileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPrecalcSetUp();
    if (size == 0) return 0;
    if (data[0] & 0x10) EngineSettings.PrecalcMemoryQuotaBytes = 64 << 10;
    ClearFuzzFolder();
    const std::filesystem::path path = "in.precalc.lz4";
    WriteFuzzFile(path, FuzzBytes(data + 1, size - 1));
    TGlobalSubregister sub(FuzzPrecalcKey(data[0]));
    if (!LoadLz4DataFile(sub, path)) {
        FUZZ_CHECK(!sub.m_pData);
        return 0;
    }
    FUZZ_CHECK(sub.m_pData && sub.m_uDataSize <= sub.GetIndexCount());
    std::vector<u8> image(Lz4PackedImageBound(sub.m_uDataSize));
    std::memcpy(image.data(), "LZ4 ", 4);
    WriteLE32(image.data() + 4, (u32)sub.m_uDataSize);
    const u64 length = Lz4ImageHeaderSize + EmitLz4Sequence(image.data() + Lz4ImageHeaderSize, sub.m_uDataSize, 0,
                                                            sub.m_pData.get(), 0);
    WriteLE32(image.data() + 8, (u32)length);
    WriteFuzzFile("again.precalc.lz4", std::string_view(reinterpret_cast<const char*>(image.data()), length));
    TGlobalSubregister again(FuzzPrecalcKey(data[0]));
    FUZZ_CHECK(LoadLz4DataFile(again, "again.precalc.lz4"));
    FUZZ_CHECK(again.m_uDataSize == sub.m_uDataSize);
    FUZZ_CHECK(std::memcmp(again.m_pData.get(), sub.m_pData.get(), sub.m_uDataSize) == 0);
    return 0;
}
