// The tablebase-answer cache files (".lichess"), read into the cache as a problem's solving starts. The
// records of a file that reads whole with the record rules are appended again to a new file by the writer,
// which must give the same bytes.
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseCacheFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const std::string_view bytes = FuzzBytes(data, size);
    const std::string file = "SavedTmpSyzygyData/in.lichess", copy = "SavedTmpSyzygyData/out.lichess";
    ClearFuzzFolder();
    WriteFuzzFile(file, bytes);
    ClearTablebaseCache();
    const bool whole = LoadTablebaseCacheFileNamed(file, true);
    std::vector<TTablebaseCacheRecord> records;
    const bool decoded = DecodeTablebaseCacheRecords(bytes, true, records);
    if (!bytes.empty()) FUZZ_CHECK(decoded == whole);
    FUZZ_CHECK(GetTablebaseCache().GetSize() <= records.size());
    ClearTablebaseCache();
    std::vector<TTablebaseCacheRecord> loose;
    DecodeTablebaseCacheRecords(bytes, false, loose);
    LoadTablebaseCacheFileNamed(file, false);
    ClearTablebaseCache();
    if (!decoded) return 0;
    for (const TTablebaseCacheRecord& record : records) FUZZ_CHECK(AppendTablebaseCacheEntry(record.Key, record.Answer, copy));
    FUZZ_CHECK(ReadFuzzFile(copy) == bytes);
    return 0;
}
