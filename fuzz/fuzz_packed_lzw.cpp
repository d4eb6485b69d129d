// ".packed.lzw" containers of precalculated data, loaded through LoadPackedSubregister as the register does:
// the header's flags (combination index, two-byte elements, dictionary), bucket size and element count against
// the type. The first byte chooses the type (low bits), the buckets kept on disk (bit 4) and the skipped quota
// check (bit 5). A container that loads is read at every index of the type (every read past its elements
// answers never computed); one of exactly that count, packed again by the program's own packer and loaded again,
// has the same entries, unless they code too long to pack.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzPrecalc.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PrecalcPacking.h"
#include "globalregister/SubregisterLoader.h"

namespace {

// Small enough to unpack and pack again on every accepted input.
constexpr u64 RoundTripLimit = 1u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPrecalcSetUp();
    if (size == 0) return 0;
    ClearFuzzFolder();
    const std::filesystem::path path = "in.packed.lzw";
    WriteFuzzFile(path, FuzzBytes(data + 1, size - 1));
    TGlobalSubregister sub(FuzzPrecalcKey(data[0]));
    if (!LoadPackedSubregister(sub, path, (data[0] & 0x10) != 0, (data[0] & 0x20) != 0)) return 0;
    CRandomAccessPackedBufferBase* buffer = sub.GetPackedBuffer();
    FUZZ_CHECK(buffer != nullptr);
    const u64 count = buffer->GetElementCount();
    buffer->Get(0);
    if (count) buffer->Get(count - 1);
    buffer->Get(count / 2, true);
    buffer->Get(sub.GetIndexCount() - 1);
    if (count != sub.GetIndexCount() || count > RoundTripLimit) return 0;
    RandomAccessLZWBuffer::TUnpackedData unpacked = buffer->UnpackAll();
    if (!unpacked.Data) return 0;  // a bucket that does not decode: its entries read as never computed
    FUZZ_CHECK(unpacked.Count == count);
    const u64 bytes = count * sub.m_nEntryWidth;
    const std::filesystem::path plain = "again.precalc";
    WriteFuzzFile(plain, std::string_view(reinterpret_cast<const char*>(unpacked.Data.get()), bytes));
    std::string error;
    if (!PackPrecalcFileLzw(sub, plain, error)) {
        // Entries that code longer than the room a pack takes for them (noise does) do not pack: the pack fails
        // and leaves no container behind.
        FUZZ_CHECK(error.rfind("packing ", 0) == 0);
        FUZZ_CHECK(!std::filesystem::exists(BuildPackedFileName(plain, true)));
        return 0;
    }
    TGlobalSubregister again(FuzzPrecalcKey(data[0]));
    FUZZ_CHECK(LoadPackedSubregister(again, BuildPackedFileName(plain, true), false, true));
    FUZZ_CHECK(again.m_bCombinationIndex == sub.m_bCombinationIndex && again.m_nEntryWidth == sub.m_nEntryWidth);
    RandomAccessLZWBuffer::TUnpackedData back = again.GetPackedBuffer()->UnpackAll();
    FUZZ_CHECK(back.Data && back.Count == count);
    FUZZ_CHECK(std::memcmp(back.Data.get(), unpacked.Data.get(), bytes) == 0);
    return 0;
}
