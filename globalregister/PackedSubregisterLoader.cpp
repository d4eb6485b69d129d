// A ".packed.lzw" container as a sub-register's packed buffer. Its header is outside input: the buffer answers
// "undecided" for an index past its elements and reads only the buckets an index below the type's count falls
// in; what it allocates on loading is bounded by the file's size. Only the unpacking in full allocates from the
// element count, so a container of more elements than the type's index count is refused there (the loader).
#include <cstdio>

#include "globalregister/CombinationMapping.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PrecalcSettings.h"
#include "globalregister/SubregisterLoader.h"
#include "temporaryregister/RegisterFileUtils.h"

bool LoadPackedSubregister(TGlobalSubregister& s, const std::filesystem::path& path, bool bOnDisk, bool bSkipQuota)
{
    u8 header[RandomAccessLZWBuffer::PackedHeaderSize];
    std::FILE* file = OpenRegisterFile(path, "rb");
    if (!file) return false;
    const size_t read = std::fread(header, 1, sizeof(header), file);
    std::fclose(file);
    if (read != sizeof(header)) return false;
    const u64 sizeWord = ReadLE64(header);
    const bool plainDictionary = (sizeWord & RandomAccessLZWBuffer::PackedDictionaryFlag) != 0;
    const u64 imageSize = sizeWord & ~RandomAccessLZWBuffer::PackedDictionaryFlag;
    const u16 flags = ReadLE16(header + 24);
    s.m_bCombinationIndex = (flags & RandomAccessLZWBuffer::PackedFlagCombinationIndex) ? 1 : 0;
    if (s.m_bCombinationIndex && !PrepareCombinationMapping(s)) return false;
    const bool twoBytes = (flags & RandomAccessLZWBuffer::PackedFlagTwoByteElements) && s.m_sPosType.size() >= 4;
    const u32 bucketSize = ReadLE32(header + 16) == 8192 ? 8192 : 16384;
    std::unique_ptr<CRandomAccessPackedBufferBase> buffer = CreateRandomAccessLzwBuffer(twoBytes, bucketSize, plainDictionary);
    s.m_nEntryWidth = twoBytes ? 2 : 1;
    const u64 quota = ReadPrecalcSettings().MemoryQuotaBytes;
    if (!buffer || !buffer->Load(path, bOnDisk || imageSize > quota / 4)) return false;
    if (!bSkipQuota && !CheckSubregisterMemoryQuota(buffer->GetMemoryUsage(), s.m_uKey)) return false;
    s.m_pPackedBuffer = std::move(buffer);
    s.m_b2BitEntries = 0;
    s.m_nPackingKind = 2;
    return true;
}
