// Every data file is outside input. A plain file of the wrong size is shown to the user and used as it is:
// every look-up checks its index against the bytes of the table it reads (in memory or in the file), so no read
// goes past the table. An ".lz4" image is used with whatever decoded length it holds, up to the index count that
// the unpacking limit and the quota were asked for.
#include "globalregister/SubregisterLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/EngineSettings.h"
#include "platform/Files.h"
#include "globalregister/CombinationMapping.h"
#include "globalregister/CustomPositionType.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PackingOffer.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PrecalcMessages.h"
#include "globalregister/PrecalcSettings.h"
#include "temporaryregister/Lz4PackedImage.h"
#include "temporaryregister/RegisterFileUtils.h"

namespace {

namespace fs = std::filesystem;

struct TLoadState {
    TLoadState(TGlobalSubregister& s, bool keepAll) : S(s), KeepAll(keepAll), Settings(ReadPrecalcSettings()) {}
    TGlobalSubregister& S;
    bool KeepAll;
    TPrecalcSettings Settings;
    fs::path Names[2][4];  // [location][kind]
    bool MemoryShort = false;
};

bool KeepsAll()
{
    const TGlobalRegister* reg = GlobalRegisterInstance;
    return reg && reg->m_nKeepAllCount.load() != 0;
}

bool IsBigMaterialType(const TGlobalSubregister& s) { return !s.IsCustom() && s.GetPieceCount() >= 6; }

// Byte 0 of the file; false when it cannot be read.
bool ReadHeaderByte(const fs::path& path, u8& header)
{
    std::FILE* file = OpenRegisterFile(path, "rb");
    if (!file) return false;
    const int c = std::fgetc(file);
    std::fclose(file);
    if (c == EOF) return false;
    header = (u8)c;
    return true;
}

u64 FileSize(const fs::path& path)
{
    std::error_code error;
    const u64 size = fs::file_size(path, error);
    return error ? ~0ull : size;
}

// A table read entry by entry from its file; every packed version the settings allow may be offered.
bool KeepOnDisk(TGlobalSubregister& s, const fs::path& path, u64 size)
{
    s.m_pDiskFile.reset(OpenRegisterFile(path, "rb"));
    s.m_uDiskFileSize = size;
    if (!s.m_pDiskFile) return false;
    OfferPackedDataVersion(s, path, 3);
    return true;
}

bool OpenTwoBitCompanion(TLoadState& st, u8 nameLength)
{
    TGlobalSubregister& s = st.S;
    const fs::path details = BuildPrecalcFileName(s, PFK_PLAIN, true, false, st.Settings);
    s.m_pDetailsFile.reset(OpenRegisterFile(details, "r+b"));
    if (!s.m_pDetailsFile) return false;
    s.m_b2BitEntries = 1;
    u8 header = 0;
    s.m_uDetailsBytesRead = std::fread(&header, 1, 1, s.m_pDetailsFile.get());
    if (s.m_uDetailsBytesRead != 1) {
        s.m_pDetailsFile.reset();
        return false;
    }
    s.m_nEntryWidth = (header & PH_TWO_BYTE_ENTRIES) && nameLength >= 4 ? 2 : 1;
    return true;
}

bool WarnOnUndecidedEntries(const TGlobalSubregister& s)
{
    for (u64 i = 1; i < s.m_uDataSize; ++i)
        if (s.m_pData[i] == 255) {
            ShowIncompleteDataMessage(s.m_sPosType);
            return true;
        }
    return false;
}

// The index count of the sub-register as if its pawns were on the fields of the given scheme: the flag and the
// combination counts of its pawn groups are set for that scheme, counted, and put back.
u64 IndexCountInPawnScheme(TGlobalSubregister& s, u8 pawnFields48)
{
    const u8 ownScheme = s.m_bPawnFields48;
    const std::vector<u64> ownCounts = s.m_vCombinationCount;
    s.m_bPawnFields48 = pawnFields48;
    for (size_t i = 0; i < s.m_vCombinationMapping.size() && i < s.m_sPosType.size(); ++i) {
        const char c = s.m_sPosType[i];
        if (s.m_vCombinationMapping[i] && (c == 'P' || c == 'p'))
            s.m_vCombinationCount[i] = CombinationCount(pawnFields48 ? 48 : 64, s.m_vCombinationLength[i]);
    }
    const u64 count = s.GetIndexCount();
    s.m_vCombinationCount = ownCounts;
    s.m_bPawnFields48 = ownScheme;
    return count;
}

bool LoadPlain(TLoadState& st, const fs::path& path)
{
    TGlobalSubregister& s = st.S;
    u8 header = 255;
    const bool headerRead = ReadHeaderByte(path, header);
    // The pawn scheme decides the index, its count and the mappings of pawn groups, so it is taken from the
    // header before them, on every path, for every type (the index reads it only for pawn types). Set only once
    // the table has been read into memory, a table kept in its file would keep the sub-register's 48-field
    // scheme: a pawn table of 64 fields a pawn would then be read at the entries of the 48-field index, other
    // positions' values (a plainly wrong mate length).
    const u8 pawnFieldsAsBuilt = s.m_bPawnFields48;
    if (headerRead) s.m_bPawnFields48 = header & PH_PAWN_FIELDS_48;
    if (IsBigMaterialType(s)) {
        s.m_bCombinationIndex = headerRead && (header & PH_COMBINATION_INDEX) ? 1 : 0;
        if (s.m_bCombinationIndex && !PrepareCombinationMapping(s)) return false;
    }
    const u8 nameLength = (u8)s.m_sPosType.size();
    const u8 width = !s.IsCustom() && (header & PH_TWO_BYTE_ENTRIES) && nameLength >= 4 ? 2 : 1;
    s.m_nEntryWidth = width;
    const u64 n = s.GetIndexCount();
    const u64 size = FileSize(path);
    // The expected size of the warning is counted with the pawn scheme the sub-register held before this file's
    // header was seen, so a pawn table of 64 fields a pawn is shown as of another size than expected (its header
    // leaves the usual 48-field scheme), and then used at its own size. The count is taken wholly in that scheme,
    // the pawn groups of the combination index included: their mappings were built for the file's scheme, and
    // mixed with them the count would be of neither scheme.
    const u64 expectedEntries = s.m_bPawnFields48 != pawnFieldsAsBuilt ? IndexCountInPawnScheme(s, pawnFieldsAsBuilt) : n;
    // A file of N / 4 bytes is a 2-bit table with its ".details" companion, for a custom type too: the loader
    // decides the layout from the file's size, and the rule that a custom type has no 2-bit entries speaks of
    // the sub-register as it is built, before any file is seen. The look-up reads the codes of a custom table
    // like those of any other, each index checked against the table's bytes.
    const bool twoBit = size == n / 4;
    if (twoBit) {
        if (!OpenTwoBitCompanion(st, nameLength)) return false;
    } else {
        s.m_b2BitEntries = 0;
        // The wrong size is shown, and the file is used as it is: read whole or kept on disk by the rules below.
        if (size != (u64)width * expectedEntries) ShowImproperDataFileMessage(path, size, (u64)width * expectedEntries);
    }
    const u64 quota = st.Settings.MemoryQuotaBytes;
    if (!twoBit && !st.KeepAll && size != 0 && size >= quota / 4) return KeepOnDisk(s, path, size);
    // Byte 0 is read again here: an empty file has none, and its load ends.
    std::FILE* file = OpenRegisterFile(path, "rb");
    if (!file) return false;
    const int first = std::fgetc(file);
    if (first == EOF) {
        std::fclose(file);
        return false;
    }
    // `m_pData`: any table held before goes now, on every path below (kept on disk, refused or read anew).
    s.m_pData.reset();
    s.m_uDataSize = 0;
    if (size == 0) {
        std::fclose(file);
        return false;
    }
    header = (u8)first;
    if (!twoBit && (size > GetUnpackLimit() || st.MemoryShort)) {
        std::fclose(file);
        return KeepOnDisk(s, path, size);
    }
    const bool room = CheckSubregisterMemoryQuota(size, s.m_uKey);
    if (!twoBit && !room) {
        std::fclose(file);
        return KeepOnDisk(s, path, size);
    }
    std::unique_ptr<u8[]> data(new (std::nothrow) u8[size]);
    if (!data) {
        std::fclose(file);
        return twoBit ? false : KeepOnDisk(s, path, size);
    }
    data[0] = header;
    const u64 read = std::fread(data.get() + 1, 1, size - 1, file);
    std::fclose(file);
    if (read != size - 1) return false;
    s.m_pData = std::move(data);
    s.m_uDataSize = size;
    s.m_bPawnFields48 = header & PH_PAWN_FIELDS_48;
    // The width the look-ups read: 1 for a custom type, else 2 when header bit 2 is set, whatever the number of
    // men (a table of 2-byte entries of a smaller type has been shown as of the wrong size and is read as it
    // is). The width of the size test stays only where the table has exactly that width's size and the header
    // asks for the other one (header bit 2 in a 1-byte table of a type of up to five men): read two bytes at a
    // time, every look-up would join two neighbouring entries into one value, or find nothing past the table's
    // middle, a plainly wrong mate length with no message to say so.
    const u8 readWidth = s.IsCustom() ? 1 : (header & PH_TWO_BYTE_ENTRIES) ? 2 : 1;
    if (readWidth == s.m_nEntryWidth || size != (u64)s.m_nEntryWidth * n) s.m_nEntryWidth = readWidth;
    if (!twoBit && !st.KeepAll) WarnOnUndecidedEntries(s);
    OfferPackedDataVersion(s, path, 0);
    return true;
}

// 1 loaded from an ".lz4" image, 0 a plain file was found, -1 neither.
int TryUnpackedKinds(TLoadState& st, fs::path& plain)
{
    for (int location = 0; location < 2; ++location) {
        const fs::path& lz4 = st.Names[location][PFK_LZ4];
        if (!IsExistingDataFile(lz4)) continue;
        if (LoadLz4DataFile(st.S, lz4)) return 1;
        st.MemoryShort = true;
    }
    if (IsExistingDataFile(st.Names[1][PFK_PLAIN])) plain = st.Names[1][PFK_PLAIN];
    else if (IsExistingDataFile(st.Names[0][PFK_PLAIN])) plain = st.Names[0][PFK_PLAIN];
    return plain.empty() ? -1 : 0;
}

bool MayKeepDataPacked()
{
    u8 answer = RememberedUnpackAnswer.load();
    if (answer == 255) {
        answer = AskToKeepDataPacked() ? 1 : 0;
        RememberedUnpackAnswer.store(answer);
    }
    return answer == 1;
}

// The unpacked table written as the plain file of the program folder, so that later loads read it directly.
// The file is replaced whole or not at all.
void OfferToSaveUnpacked(const TLoadState& st)
{
    const TGlobalSubregister& s = st.S;
    const fs::path& plain = st.Names[0][PFK_PLAIN];
    if (!AskToSaveUnpackedData(plain)) return;
    const bool saved = WriteFileReplacing(plain, std::string_view(reinterpret_cast<const char*>(s.m_pData.get()), s.m_uDataSize));
    ShowUnpackedDataSaved(plain, saved);
}

// The packed container unpacked in full: only when packed data are not used with random access.
bool UnpackPackedInFull(TLoadState& st)
{
    if (st.Settings.UseDataPackedForRandomAccess >= 2) return false;
    const fs::path& first = st.Names[1][PFK_PACKED_LZW];
    const fs::path& second = st.Names[0][PFK_PACKED_LZW];
    const bool loaded = (IsExistingDataFile(first) && LoadPackedSubregister(st.S, first, st.MemoryShort, false)) ||
                        (IsExistingDataFile(second) && LoadPackedSubregister(st.S, second, st.MemoryShort, st.KeepAll));
    if (!loaded) return false;
    TGlobalSubregister& s = st.S;
    // The element count comes from the file, and the unpacking in full allocates for it: a count above the
    // type's index count would allocate what the file asks for (up to thousands of times its own size), beyond
    // any table the type can have. Such a container is not unpacked, as if its data could not be.
    RandomAccessLZWBuffer::TUnpackedData unpacked;
    if (s.m_pPackedBuffer->GetElementCount() <= s.GetIndexCount()) unpacked = s.m_pPackedBuffer->UnpackAll();
    if (!unpacked.Data) {
        // While the register keeps everything the entries may stay packed and be decoded on demand, when the
        // user allows it (asked once per run); otherwise the type is not served.
        if (st.KeepAll && MayKeepDataPacked()) return true;
        // The buffer goes with the failed load: left attached, it would keep its memory (and the open
        // container) held by a sub-register recorded as having no data, a leak until that sub-register is
        // unloaded, and with packing kind 2 still set the look-up would go on reading entries from it.
        s.m_pPackedBuffer.reset();
        s.m_nPackingKind = 0;
        return false;
    }
    s.m_pData = std::move(unpacked.Data);
    s.m_uDataSize = unpacked.Count * s.m_nEntryWidth;
    if (EngineSettings.AskIfSaveAfterDecompressAllToMem) OfferToSaveUnpacked(st);
    s.m_pPackedBuffer.reset();
    s.m_nPackingKind = 0;
    return true;
}

} // namespace

bool LoadSubregister(TGlobalSubregister& s, bool bKeepAll, bool bIgnoreForceDisk)
{
    if (s.m_sPosType.empty()) return false;
    // A custom type's name is outside input: a definition whose index could leave the table (more free men
    // than the index holds, pawn ranges off the board) is refused before any of its files is read, in silence
    // like a type without data.
    if (s.IsCustom()) {
        std::string error;
        if (!CheckCustomTypeDefinition(s, error)) return false;
    }
    TLoadState st(s, bKeepAll);
    for (int location = 0; location < 2; ++location)
        for (int kind = 0; kind < 4; ++kind)
            st.Names[location][kind] = BuildPrecalcFileName(s, (PrecalcFileKind)kind, false, location == 1, st.Settings);
    const u64 n = s.GetIndexCount();
    if (st.Settings.ForceDiskAccess && !bIgnoreForceDisk) {
        st.MemoryShort = true;
    } else if (!bKeepAll) {
        st.MemoryShort = n >= st.Settings.MemoryQuotaBytes || !HasRoomForSubregister(s.m_uKey, n);
        if (st.MemoryShort && KeepsAll()) ShowQuotaExceededMessage();
    }
    fs::path plain;
    if (!st.MemoryShort) {
        const int found = TryUnpackedKinds(st, plain);
        if (found == 1) return true;
        if (found == 0) return LoadPlain(st, plain);
    }
    if (st.Settings.UseDataPackedForRandomAccess >= 2) {
        for (int location = 1; location >= 0; --location)
            if (IsExistingDataFile(st.Names[location][PFK_PACKED_LZW]))
                return LoadPackedSubregister(s, st.Names[location][PFK_PACKED_LZW], st.MemoryShort, false);
    }
    if (st.Settings.UseDataPackedForRandomAccess >= 3 &&
        (IsExistingDataFile(st.Names[1][PFK_PACKED_LZ4]) || IsExistingDataFile(st.Names[0][PFK_PACKED_LZ4])))
        return false;
    if (!st.MemoryShort) return UnpackPackedInFull(st);
    const int found = TryUnpackedKinds(st, plain);
    if (found == 1) return true;
    if (found == 0) return LoadPlain(st, plain);
    if (!bKeepAll || s.m_b2BitEntries) return false;
    return UnpackPackedInFull(st);
}

bool LoadLz4DataFile(TGlobalSubregister& s, const std::filesystem::path& path)
{
    const u64 n = s.GetIndexCount();
    // Both bounds are asked for the index count, also for a table of 2-bit codes that decodes to N / 4 bytes.
    if (n > GetUnpackLimit()) return false;
    if (!CheckSubregisterMemoryQuota(n, s.m_uKey)) return false;
    s.m_pData.reset();
    s.m_uDataSize = 0;
    std::unique_ptr<u8[]> image;
    u64 capacity = 0, length = 0;
    if (!ReadWholeFile(path, image, capacity, length) || length == 0) return false;
    // The decoded length is read from the image's header: an image shorter than the header has none, and
    // reading it would go past the image.
    if (length < Lz4ImageHeaderSize) return false;
    // The stated length drives the allocation: beyond the index count it would ask for memory that neither the
    // unpacking limit nor the quota was asked for (a damaged header can ask for gigabytes for a small type).
    // Any length up to it is used as it is; a shorter table answers undecided past its end.
    const u64 stated = ReadLE32(image.get() + (image[3] == '2' ? 12 : 4));
    if (stated > n) return false;
    // One block of the decoded length and 32 bytes more (the decoder's copies in 16-byte steps), decoded into
    // and kept as the table.
    std::unique_ptr<u8[]> data(new (std::nothrow) u8[stated + 32]);
    if (!data || image[0] != 'L' || image[1] != 'Z' || image[2] != '4') return false;
    u64 decoded = 0;
    u8* output = data.get();
    // The decoder refuses a stream that would read past the image or write past the stated length, and one
    // that ends short of it: the bytes it left unwritten would be read as entries.
    if (!DecodeLz4PackedImage(image.get(), length, &output, &decoded, stated + 32) || decoded != stated) return false;
    image.reset();
    // The entry layout stays as the sub-register was built: 1-byte entries for types of up to five men and for
    // custom types, 2-bit entries for the other types of six or more men; the image's header byte is not read.
    s.m_pData = std::move(data);
    s.m_uDataSize = decoded;
    OfferPackedDataVersion(s, path, 0);
    const TDeveloperKeysHook keys = DeveloperKeysHook.load();
    if (EngineSettings.CustomizedVersion && keys && keys()) {
        std::filesystem::path copy = path;
        copy += ".unpacked";
        (void)WriteFileReplacing(copy, std::string_view(reinterpret_cast<const char*>(s.m_pData.get()), decoded));
    }
    return true;
}

std::atomic<TDeveloperKeysHook> DeveloperKeysHook{nullptr};
std::atomic<u8> RememberedUnpackAnswer{255};
