// Temporary-register files (".tmpReg", plain or a packed image), loaded as the window's load command does,
// with its load log ("TmpRegLoad.log") or without, as the first byte says (bit 0); bits 1-2 choose the
// stipulation. A file read with errors gives a reason (the records read stay in). What a
// load accepts is saved, loaded and saved again (plain and packed): the saves hold the same records in the
// same blocks.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "temporaryregister/TemporaryRegister.h"
#include "temporaryregister/TemporaryRegisterFile.h"

namespace {

constexpr u64 Budget = 4ull << 20;
constexpr u64 SizeLimit = 1ull << 30;

bool Load(TAggregatedTemporaryChessboardRegister& reg, const char* path, u16 plies, bool withLog)
{
    reg.SetMemoryBudget(Budget);
    const TTmpRegLoadResult result = LoadTemporaryRegisterFile(reg, path, plies, withLog);
    if (!result.Loaded) {
        FUZZ_CHECK(!result.Error.empty());
    }
    return result.Loaded;
}

// A plain file's blocks that hold records, with their records sorted: a save writes each table's records in the
// order of its buckets, which follows the order they were entered in.
std::vector<std::string> Canonical(const std::string& file)
{
    std::vector<std::string> blocks;
    std::vector<std::string> records;
    // A block without records says nothing: a sub-register left empty writes its header, and it is not made
    // again by a load.
    auto flush = [&] {
        std::sort(records.begin(), records.end());
        for (std::string& record : records) blocks.back() += record;
        if (records.empty()) blocks.pop_back();
        records.clear();
    };
    for (size_t at = 0; at < file.size();) {
        if (file.compare(at, 4, "\xFF\xFF\xFF\xFF") == 0) {
            if (!blocks.empty()) flush();
            blocks.push_back(file.substr(at, RegisterFileHeaderSize));
            at += RegisterFileHeaderSize;
        } else {
            FUZZ_CHECK(!blocks.empty());
            records.push_back(file.substr(at, RegisterFileRecordSize));
            at += RegisterFileRecordSize;
        }
    }
    if (!blocks.empty()) flush();
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (size == 0) return 0;
    const bool withLog = data[0] & 1;
    const u16 plies = (u16)(3 + 2 * ((data[0] >> 1) & 3));
    const i16 top = MakeRegisterFileTopLevel(plies);
    ClearFuzzFolder();
    WriteFuzzFile("in.tmpReg", FuzzBytes(data + 1, size - 1));
    TAggregatedTemporaryChessboardRegister first;
    if (!Load(first, "in.tmpReg", plies, withLog)) return 0;
    const TTmpRegSaveResult saved = SaveTemporaryRegisterFile(first, "a.tmpReg", SizeLimit, top, false);
    FUZZ_CHECK(saved.Written && saved.Complete);
    const std::vector<std::string> a = Canonical(ReadFuzzFile("a.tmpReg"));
    TAggregatedTemporaryChessboardRegister second;
    FUZZ_CHECK(Load(second, "a.tmpReg", plies, false));
    FUZZ_CHECK(SaveTemporaryRegisterFile(second, "b.tmpReg", SizeLimit, top, false).Complete);
    FUZZ_CHECK(Canonical(ReadFuzzFile("b.tmpReg")) == a);
    FUZZ_CHECK(SaveTemporaryRegisterFile(second, "c.tmpReg", SizeLimit, top, true).Complete);
    TAggregatedTemporaryChessboardRegister third;
    FUZZ_CHECK(Load(third, "c.tmpReg", plies, true));
    FUZZ_CHECK(SaveTemporaryRegisterFile(third, "d.tmpReg", SizeLimit, top, false).Complete);
    FUZZ_CHECK(Canonical(ReadFuzzFile("d.tmpReg")) == a);
    return 0;
}
