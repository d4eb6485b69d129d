/*
 * Turns a table of one-byte entries into a block-wise run-length image and writes it
 * LZ4e-compressed beside the data file. Packing first brings the table into memory, then codes the
 * stream and block offsets, asks the user with the ratio reached, and only then lays out,
 * compresses and writes the image. Coding and layout are separate steps because the image size is
 * already known from the stream and the offsets. The output goes through a temporary name, so a
 * failed write does not touch an existing file.
 */
#include "globalregister/SimpleRandomAccessPacking.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/Lz4eEncoder.h"
#include "globalregister/PackingOffer.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/TemporaryFiles.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "temporaryregister/RegisterHooks.h"

namespace {

namespace fs = std::filesystem;

const wchar_t* ByLanguage(const wchar_t* polish, const wchar_t* english) { return LanguageId == 0 ? polish : english; }

// Its notices are message boxes without an owner window, shown on the thread that loads the table (ShowRegisterMessage).

// The entries in memory; a table read from disk is read whole first and then held in memory.
bool TakeEntriesIntoMemory(TGlobalSubregister& s, u64 count)
{
    // Also true when there is neither a file nor a table, so the caller has to check the table
    // pointer itself.
    if (!s.m_pDiskFile || s.m_pData) return true;
    std::unique_ptr<u8[]> bytes(new (std::nothrow) u8[count]);
    if (!bytes) {
        ShowRegisterMessage(L"Not enough memory", Tr(TMsg::CaptionError), TRegisterMessageIcon::Information);
        return false;
    }
    std::FILE* file = s.m_pDiskFile.get();
    std::rewind(file);
    if (std::fread(bytes.get(), 1, count, file) != count) {
        ShowRegisterMessage(ByLanguage(L"B\u0142\u0105d odczytu danych", L"Error reading data from disk"), Tr(TMsg::CaptionError),
                            TRegisterMessageIcon::Information);
        return false;
    }
    // The file is let go only after the full read; on either failure above, the sub-register still
    // reads from disk.
    s.m_pDiskFile.reset();
    s.m_uDiskFileSize = 0;
    s.m_pData = std::move(bytes);
    s.m_uDataSize = count;
    return true;
}

bool WriteWholeFile(const fs::path& path, const u8* data, u64 size)
{
    const fs::path temporary = TemporaryNameFor(path);
    std::FILE* file = OpenRegisterFile(temporary, "wb");
    if (!file) return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    // The close comes first in the expression so that it also runs after a failed write; its
    // result counts because buffered bytes may reach the disk only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        DiscardTemporaryFile(temporary);
        return false;
    }
    return CommitTemporaryFile(temporary, path);
}

} // namespace

bool BuildSimpleRandomAccessStream(const u8* entries, u64 count, TSimpleRandomAccessStream& coded)
{
    coded.Stream.clear();
    coded.Offsets.clear();
    // Rounded up: 2,049 entries make 2 blocks, and 0 entries make none.
    const u64 blocks = (count + SimplePackingBlock - 1) / SimplePackingBlock;
    if (blocks > 0x3FFFFFFFull) return false;
    std::vector<u8>& stream = coded.Stream;
    std::vector<u32>& offsets = coded.Offsets;
    offsets.assign((size_t)blocks, 0);
    stream.reserve((size_t)(count / 2));
    u64 blockEnd = SimplePackingBlock - 1, block = 0;
    for (u64 i = 0; i < count; ++i) {
        const u8 b = entries[i];
        // These values would read back as repeat codes. The stream built so far stays in the
        // output, so it must not be used after false.
        if (b >= 128 && b <= 254) return false;
        stream.push_back(b);
        u32 run = 1;
        // A run stops at 128 entries, the longest that one repeat code holds, and at the block's
        // last entry, so that each block decodes without the one before it.
        while (i + 1 < count && entries[i + 1] == b && run < 128 && i < blockEnd) {
            ++run;
            ++i;
        }
        // Two equal entries give code 128, and 128 give 254. For 300 entries of 5 inside one block
        // the stream is 5, 254, 5, 254, 5, 170 (128 + 128 + 44).
        if (run > 1) stream.push_back((u8)(run + 126));
        if (i == blockEnd) {
            blockEnd += SimplePackingBlock;
            // When the count is a multiple of 2,048, the last block's end has no successor and no
            // offset is stored. The first offset stays 0 from the assignment above.
            if (++block < blocks) {
                if (stream.size() > 0xFFFFFFFFull) return false;
                offsets[(size_t)block] = (u32)stream.size();
            }
        }
    }
    return coded.ImageSize() <= 0xFFFFFFFFull;
}

void FillSimpleRandomAccessImage(const TSimpleRandomAccessStream& coded, std::vector<u8>& image)
{
    const u64 blocks = coded.Offsets.size();
    const u64 size = coded.ImageSize();
    image.resize((size_t)size);
    // The 32-bit casts lose nothing for a stream that was built successfully, since its image size
    // was checked against that range.
    WriteLE32(image.data(), (u32)size);
    WriteLE32(image.data() + 4, (u32)blocks);
    for (u64 k = 0; k < blocks; ++k) WriteLE32(image.data() + 8 + 4 * k, coded.Offsets[(size_t)k]);
    std::copy(coded.Stream.begin(), coded.Stream.end(), image.begin() + (std::ptrdiff_t)(8 + 4 * blocks));
}

bool BuildSimpleRandomAccessImage(const u8* entries, u64 count, std::vector<u8>& image)
{
    image.clear();
    TSimpleRandomAccessStream coded;
    if (!BuildSimpleRandomAccessStream(entries, count, coded)) return false;
    FillSimpleRandomAccessImage(coded, image);
    return true;
}

bool WriteCompressedDataFile(const u8* data, u64 size, const fs::path& path)
{
    u8* image = nullptr;
    u64 length = 0;
    if (!EncodeLz4ePackedImage(data, size, &image, &length) || length == 0) {
        // The encoder's buffer is released with free on both paths; it may still be null here,
        // which free accepts.
        std::free(image);
        return false;
    }
    const bool ok = WriteWholeFile(path, image, length);
    std::free(image);
    return ok;
}

bool PackSimpleRandomAccess(TGlobalSubregister& s, const fs::path& path)
{
    const u64 count = s.GetIndexCount();
    // Whole-byte entries only: the run-length stream codes bytes.
    if (s.m_nEntryWidth != 1 || s.m_b2BitEntries || count == 0) return false;
    if (!TakeEntriesIntoMemory(s, count)) return false;
    // The coder reads N entries from the table: without one, or with one shorter than the container names, it
    // would read past its end.
    if (!s.m_pData || s.m_uDataSize < count) return false;
    const wchar_t* failure = ByLanguage(L"Wyst\u0105pi\u0142 b\u0142\u0105d", L"An error occurred");
    try {
        // The stream and its block table first; the image is made only after the user has agreed to the ratio.
        TSimpleRandomAccessStream coded;
        if (!BuildSimpleRandomAccessStream(s.m_pData.get(), count, coded)) return false;
        char ratio[96];
        // The ratio is that of the run-length image before LZ4e. For 2,048 equal entries, 16 runs
        // take 32 bytes and the header and one offset 12, so 44 bytes show as 2.15%.
        std::snprintf(ratio, sizeof ratio, "Possible mem.save ratio = %0.2f%%. Continue?", (double)coded.ImageSize() * 100.0 / (double)count);
        if (!AskPrecalcQuestion(AnsiToWide(ratio))) return false;
        const fs::path out = BuildPackedFileName(path, false);
        // An empty name counts as a failure and is reported like a failed write, whereas an entry
        // that cannot be coded or a refusal by the user ends without a message.
        bool ok = !out.empty();
        if (ok) {
            std::vector<u8> image;
            FillSimpleRandomAccessImage(coded, image);
            ok = WriteCompressedDataFile(image.data(), image.size(), out);
        }
        if (!ok) {
            ShowRegisterMessage(failure, Tr(TMsg::CaptionInformation), TRegisterMessageIcon::Information);
            return false;
        }
    } catch (const std::bad_alloc&) {
        ShowRegisterMessage(failure, Tr(TMsg::CaptionInformation), TRegisterMessageIcon::Information);
        return false;
    }
    return true;
}
