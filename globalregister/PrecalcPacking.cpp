/*
 * Turns a plain table into a packed container, after checking that the file has exactly the size
 * its type demands. The sub-register supplies the index count, the entry width and the header
 * flags; its loaded data is not touched here.
 */
#include "globalregister/PrecalcPacking.h"

#include <cstdio>

#include "globalregister/GlobalSubregister.h"
#include "globalregister/PrecalcFiles.h"
#include "temporaryregister/RegisterFileUtils.h"

u16 PackedHeaderFlags(const TGlobalSubregister& s)
{
    u16 flags = 0;
    if (s.m_bCombinationIndex) flags |= RandomAccessLZWBuffer::PackedFlagCombinationIndex;
    if (s.m_nEntryWidth == 2) flags |= RandomAccessLZWBuffer::PackedFlagTwoByteElements;
    return flags;
}

bool PackPrecalcFileLzw(const TGlobalSubregister& s, const std::filesystem::path& plainPath, std::string& error)
{
    const u64 count = s.GetIndexCount();
    std::error_code sizeError;
    const u64 size = std::filesystem::file_size(plainPath, sizeError);
    if (sizeError) {
        error = "cannot read " + DescribeRegisterPath(plainPath);
        return false;
    }
    // Example: 1000 indexes with two-byte entries need 2000 bytes. A file of another size is
    // refused before a packer is created.
    if (size != count * s.m_nEntryWidth) {
        error = DescribeRegisterPath(plainPath) + " holds " + std::to_string(size) + " bytes, the type needs " +
                std::to_string(count * s.m_nEntryWidth);
        return false;
    }
    std::FILE* source = OpenRegisterFile(plainPath, "rb");
    if (!source) {
        error = "cannot open " + DescribeRegisterPath(plainPath);
        return false;
    }
    // The element width of the packer must agree with the two-byte flag in the header; both come
    // from m_nEntryWidth.
    std::unique_ptr<CRandomAccessPackedBufferBase> buffer = CreatePackingLzwBuffer(s.m_nEntryWidth == 2);
    const bool ok = buffer->PackFile(BuildPackedFileName(plainPath, true), source, count, PackedHeaderFlags(s));
    // The source is opened here and closed here, whether or not the packing succeeded.
    std::fclose(source);
    if (!ok) error = "packing " + DescribeRegisterPath(plainPath) + " failed";
    return ok;
}
