// Plain data files of the global register ("Precalc/<type>.precalc"), loaded through LoadSubregister as a look-up
// does: the header byte (pawn scheme, combination index, two-byte entries) and the size against the type's index
// count, then memory or the open file. The first byte chooses the type (low bits), everything kept (bit 4) and
// disk access forced (bit 5); the rest is the file. A file of the wrong size is used as it is: a table that loads
// holds the file's bytes, and look-ups at its ends and beyond stay inside it.
#include <filesystem>

#include "fuzz/FuzzPrecalc.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PrecalcSettings.h"
#include "globalregister/SubregisterLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPrecalcSetUp();
    if (size == 0) return 0;
    EngineSettings.GlobalRegisterForceDiskAccess = (data[0] & 0x20) != 0;
    ClearFuzzFolder();
    TGlobalSubregister sub(FuzzPrecalcKey(data[0]));
    const std::filesystem::path path = BuildPrecalcFileName(sub, PFK_PLAIN, false, false, ReadPrecalcSettings());
    WriteFuzzFile(path, FuzzBytes(data + 1, size - 1));
    if (!LoadSubregister(sub, (data[0] & 0x10) != 0, false)) return 0;
    const u64 bytes = size - 1;
    if (sub.m_b2BitEntries) FUZZ_CHECK(bytes == sub.GetIndexCount() / 4);
    else if (sub.IsOnDisk()) FUZZ_CHECK(sub.m_uDiskFileSize == bytes);
    else FUZZ_CHECK(sub.m_pData && sub.m_uDataSize == bytes);
    const u64 count = sub.GetIndexCount();
    for (const u64 index : {(u64)0, bytes / 2, bytes / 2 + 1, bytes, bytes + 1, count - 1, count}) (void)ReadMateByIndex(sub, index);
    return 0;
}
