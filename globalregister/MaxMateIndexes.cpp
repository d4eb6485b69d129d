#include "globalregister/MaxMateIndexes.h"

#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "core/Chessboard.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PositionType.h"
#include "globalregister/PrecalcSettings.h"
#include "globalregister/TemporaryFiles.h"
#include "temporaryregister/RegisterFileUtils.h"

std::set<u64> MaxMateIndexSet;
std::set<u64>::const_iterator MaxMateCursor = MaxMateIndexSet.end();

namespace {

namespace fs = std::filesystem;

constexpr u32 CacheBlock = 2048;
constexpr u32 NoLimit = 0xFFFFFFFFu;

bool DecodeIndex(const TGlobalSubregister& s, u64 index, TChessboard& board)
{
    return s.m_bHasPawns ? IndexToBoardMapped(s, index, board) : IndexToBoard(s, index, board);
}

// Lists indexes into the output; with de-duplication only the first index of each position.
class TIndexLister {
public:
    TIndexLister(const TGlobalSubregister& s, std::set<u64>& out)
        : m_S(s), m_Out(out), m_bDeduplicate(s.HasRepeatedLetter() && !s.m_bCombinationIndex)
    {
    }
    bool Deduplicates() const { return m_bDeduplicate; }
    void List(u64 index)
    {
        if (m_bDeduplicate) {
            TChessboard board{};
            board.InitEmpty(false);
            DecodeIndex(m_S, index, board);
            std::array<u8, 64> fields;
            std::copy(board.Fields, board.Fields + 64, fields.begin());
            if (!m_Seen.insert(fields).second) return;
        }
        m_Out.insert(index);
    }

private:
    const TGlobalSubregister& m_S;
    std::set<u64>& m_Out;
    bool m_bDeduplicate;
    std::set<std::array<u8, 64>> m_Seen;
};

i32 EntryValue(const TGlobalSubregister& s, const u8* p) { return s.m_nEntryWidth == 2 ? (i32)(i16)ReadLE16(p) : (i32)*p; }
bool IsUnknown(const TGlobalSubregister& s, i32 value) { return s.m_nEntryWidth == 1 && value == 255; }

u16 ScanDiskEntries(TGlobalSubregister& s, std::set<u64>& out, u32 maxCount, bool bUseCache, TIndexLister& lister)
{
    const u32 limit = !lister.Deduplicates() ? maxCount : (maxCount >= 536870912u ? NoLimit : 8 * maxCount);
    TPlatformLockGuard guard(PrecalcDiskReadLock);
    std::FILE* file = s.m_pDiskFile.get();
    if (std::fseek(file, 0, SEEK_SET) != 0) return 0;
    // A read buffer that cannot be had ends the scan with the value 0 and nothing listed.
    constexpr size_t ReadBufferSize = 262144;
    std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[ReadBufferSize]);
    if (!buffer) return 0;
    const u64 total = s.m_nEntryWidth * s.GetIndexCount();
    i32 best = 0;
    std::vector<u64> candidates;
    u64 done = 0, index = 0;
    while (done < total) {
        const size_t want = (size_t)std::min<u64>(total - done, ReadBufferSize);
        const size_t got = std::fread(buffer.get(), 1, want, file);
        for (size_t p = 0; p + s.m_nEntryWidth <= got; p += s.m_nEntryWidth, ++index) {
            const i32 v = EntryValue(s, &buffer[p]);
            if (index == 0 || IsUnknown(s, v)) continue;
            if (v > best) {
                best = v;
                candidates.assign(1, index);
            } else if (v == best && best > 0 && candidates.size() < limit) {
                candidates.push_back(index);
            }
        }
        done += got;
        if (got < want) break;
    }
    for (u64 c : candidates) {
        if (out.size() >= maxCount) break;
        lister.List(c);
    }
    if (!out.empty() && bUseCache) SaveMaxMateIndexes(s, (i16)best, out);
    return (u16)best;
}

// The run-length image: literals below 128 are values, 128 to 254 repeat the literal before them.
u16 ScanRunLengthImage(const TGlobalSubregister& s, u32 maxCount, TIndexLister& lister, std::set<u64>& out)
{
    const u8* image = s.m_pData.get();
    const u64 size = std::min<u64>(s.m_uPackedSize, s.m_uDataSize);
    if (!image || size < 8) return 0;
    const u64 streamStart = 8 + 4ull * ReadLE32(image + 4);
    if (streamStart > size) return 0;
    u8 best = 0;
    for (u64 p = streamStart; p < size; ++p)
        if (image[p] < 128 && image[p] > best) best = image[p];
    if (best == 0 || maxCount == 0) return best;
    u64 index = 0;
    u8 literal = 255;
    for (u64 p = streamStart; p < size && out.size() < maxCount; ++p) {
        const u8 b = image[p];
        const u64 n = (b >= 128 && b <= 254) ? (u64)(b - 127) : 1;
        if (n == 1) literal = b;
        for (u64 k = 0; k < n && out.size() < maxCount; ++k, ++index)
            if (index > 0 && literal == best) lister.List(index);
    }
    return best;
}

u16 ScanMemoryEntries(const TGlobalSubregister& s, u32 maxCount, TIndexLister& lister, std::set<u64>& out)
{
    const u64 n = std::min<u64>(s.GetIndexCount(), s.m_uDataSize / s.m_nEntryWidth);
    if (n < 2) return 0;
    i32 best = 0;
    for (u64 i = 1; i < n; ++i) {
        const i32 v = EntryValue(s, &s.m_pData[i * s.m_nEntryWidth]);
        if (!IsUnknown(s, v) && v > best) best = v;
    }
    if (best <= 0 || maxCount == 0) return (u16)best;
    for (u64 i = 1; i < n && out.size() < maxCount; ++i)
        if (EntryValue(s, &s.m_pData[i * s.m_nEntryWidth]) == best) lister.List(i);
    return (u16)best;
}

// Mate length in moves of a listed index.
i32 ValueOfIndex(const TGlobalSubregister& s, u64 index)
{
    const i16 plies = (i16)ReadMateByIndex(s, index);
    return plies == 0 ? 0 : plies / 2 + 1;
}

bool Passes(const TChessboard& board, const TFieldList<23>* fields)
{
    if (!fields) return true;
    for (int i = 0; i < fields->Count; ++i)
        if (board.Fields[fields->Fields[i]] != 0x82) return false;
    return true;
}

void FillListIfEmpty(TGlobalSubregister& s)
{
    if (!MaxMateIndexSet.empty()) return;
    GetMaxMateIndexes(s, MaxMateIndexSet, 2048, true);
    MaxMateCursor = MaxMateIndexSet.begin();
}

} // namespace

// A wide path: the program folder converted to the ANSI code page loses every character outside it (they
// become '?'), so in a folder whose name holds one the cache file could never be opened or written, and a
// replacement that happens to name another folder would read or replace that folder's file.
fs::path BuildMaxMateIndexesFileName(const TGlobalSubregister& s)
{
    return ReadPrecalcSettings().ProgramFolder / "MaxMateIndexesCache" / (PosTypeToFileStem(s.m_sPosType) + ".idx");
}

bool SaveMaxMateIndexes(const TGlobalSubregister& s, i16 value, const std::set<u64>& indexes)
{
    const fs::path path = BuildMaxMateIndexesFileName(s);
    const fs::path temporary = TemporaryNameFor(path);
    std::FILE* file = OpenRegisterFile(temporary, "wb");
    if (!file) return false;
    std::vector<u8> block(8 * CacheBlock);
    WriteLE64(block.data(), (u64)(i64)value);
    bool ok = std::fwrite(block.data(), 1, 8, file) == 8;
    size_t filled = 0;
    for (auto it = indexes.begin(); ok && it != indexes.end();) {
        WriteLE64(&block[8 * filled++], *it);
        if (++it == indexes.end() || filled == CacheBlock) {
            ok = std::fwrite(block.data(), 8, filled, file) == filled;
            filled = 0;
        }
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        DiscardTemporaryFile(temporary);
        return false;
    }
    return CommitTemporaryFile(temporary, path);
}

// No index read here needs a bound of its own: the decoders and the entry look-ups that the navigation calls
// with a listed index take any 64-bit index (a look-up past the table answers "no answer").
u16 LoadMaxMateIndexes(const TGlobalSubregister& s, std::set<u64>& indexes)
{
    std::FILE* file = OpenRegisterFile(BuildMaxMateIndexesFileName(s), "rb");
    if (!file) return 65535;
    std::vector<u8> block(8 * CacheBlock);
    if (std::fread(block.data(), 1, 8, file) != 8) {
        std::fclose(file);
        return 65535;
    }
    const u64 value = ReadLE64(block.data());
    for (;;) {
        const size_t got = std::fread(block.data(), 8, CacheBlock, file);
        for (size_t k = 0; k < got; ++k) indexes.insert(ReadLE64(&block[8 * k]));
        if (got < CacheBlock) break;
    }
    std::fclose(file);
    return (u16)value;
}

u16 GetMaxMateIndexes(TGlobalSubregister& s, std::set<u64>& out, u32 maxCount, bool bUseCache)
{
    if (bUseCache) {
        const u16 cached = LoadMaxMateIndexes(s, out);
        if (cached != 65535) return cached;
        maxCount = NoLimit;
    }
    TIndexLister lister(s, out);
    if (s.m_pDiskFile) return ScanDiskEntries(s, out, maxCount, bUseCache, lister);
    if (s.m_b2BitEntries) return 0;
    switch (s.m_nPackingKind) {
    case 0:
        return ScanMemoryEntries(s, maxCount, lister, out);
    case 1:
        return ScanRunLengthImage(s, maxCount, lister, out);
    case 2: {
        if (!s.m_pPackedBuffer) return 0;
        std::set<u64> candidates;
        const u32 best = s.m_pPackedBuffer->GetMaxValueIndexes(candidates, maxCount);
        if (best > 0)
            for (u64 c : candidates) lister.List(c);
        if (!out.empty() && bUseCache) SaveMaxMateIndexes(s, (i16)best, out);
        return (u16)best;
    }
    default:
        return 0;
    }
}

void ResetMaxMatePositions()
{
    MaxMateIndexSet.clear();
    MaxMateCursor = MaxMateIndexSet.end();
}

i32 GetNextMaxMatePosition(TGlobalSubregister& s, TChessboard& board, const TFieldList<23>* fields, u64& skipped)
{
    FillListIfEmpty(s);
    while (MaxMateCursor != MaxMateIndexSet.end()) {
        const u64 index = *MaxMateCursor;
        DecodeIndex(s, index, board);
        ++MaxMateCursor;
        if (Passes(board, fields)) return ValueOfIndex(s, index);
        ++skipped;
    }
    return 0;
}

i32 GetPreviousMaxMatePosition(TGlobalSubregister& s, TChessboard& board, const TFieldList<23>* fields, u64& skipped)
{
    if (MaxMateIndexSet.empty()) {
        FillListIfEmpty(s);
        MaxMateCursor = MaxMateIndexSet.end();
        // Built by a backward step: the step shows the last position, as if the cursor stood after it. Where
        // the cursor stands after the build is this routine's own choice; placed on the last index, the steps
        // below would show the third index from the end first and never the last two, which would drop
        // positions of the longest mate from the walk (lost data).
        if (!MaxMateIndexSet.empty()) {
            const u64 last = *MaxMateIndexSet.rbegin();
            DecodeIndex(s, last, board);
            if (Passes(board, fields)) return ValueOfIndex(s, last);
            ++skipped;
            // The rejected last position counts as shown: the cursor stays after it, so that the loop below
            // looks at the index before it. On the last index the loop would step back past the
            // second-to-last one and never examine it.
        }
    }
    for (;;) {
        if (MaxMateCursor == MaxMateIndexSet.begin()) return -1;
        auto shown = std::prev(MaxMateCursor);
        if (shown == MaxMateIndexSet.begin()) return -1;
        MaxMateCursor = std::prev(shown);
        DecodeIndex(s, *MaxMateCursor, board);
        const u64 index = *MaxMateCursor;
        ++MaxMateCursor;
        if (Passes(board, fields)) return ValueOfIndex(s, index);
        ++skipped;
        // The rejected position counts as shown: the next backward step looks before it.
    }
}
