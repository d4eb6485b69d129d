// Reading and writing one entry of a sub-register. Every read is checked against the size of the storage
// it reads, so an index past the table answers "undecided" instead of reading beyond it.
#include "globalregister/GlobalRegisterMateIndex.h"

#include <cstdio>
#include <stdexcept>

#include "platform/Files.h"
#include "globalregister/CustomPositionType.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionIndex.h"
#include "temporaryregister/RegisterFileUtils.h"

namespace {

// Turns a stored move count into plies: an entry of 3 gives 2 * 3 - 1 = 5, and 0 stays 0 for no
// mate. The value 255 means undecided in byte tables alone; in a two-byte table it is a real
// length, 509 plies.
u16 EntryToVerdict(u32 entry, bool byteEntries)
{
    if (entry == 0) return 0;
    if (byteEntries && entry == 255) return GlobalRegisterNoAnswer;
    return (u16)(2 * entry - 1);
}

u16 ReadFromDisk(const TGlobalSubregister& s, u64 index)
{
    const u64 offset = index * s.m_nEntryWidth;
    if (offset + s.m_nEntryWidth > s.m_uDiskFileSize) return GlobalRegisterNoAnswer;
    u8 bytes[2] = {0, 0};
    size_t read;
    {
        // Seek and read share the one position of the FILE, so both stay under the lock; another
        // thread's seek between them would deliver the wrong entry.
        TPlatformLockGuard guard(PrecalcDiskReadLock);
        std::FILE* file = s.m_pDiskFile.get();
        read = SeekFileTo(file, offset) ? std::fread(bytes, 1, s.m_nEntryWidth, file) : 0;
    }
    if (read != s.m_nEntryWidth) return GlobalRegisterNoAnswer;
    return EntryToVerdict((u32)(bytes[0] | (bytes[1] << 8)), s.m_nEntryWidth == 1);
}

// Run-length blocks of 2048 indexes: literals (0-127, 255) and runs (128-254) repeating the literal before.
u16 ReadRunLengthBlocks(const TGlobalSubregister& s, u64 index)
{
    const u8* image = s.m_pData.get();
    const u64 size = s.m_uDataSize;
    if (!image || size < 8) return GlobalRegisterNoAnswer;
    const u64 blocks = ReadLE32(image + 4);
    const u64 block = index / 2048;
    if (block >= blocks || 8 + 4 * blocks > size) return GlobalRegisterNoAnswer;
    // The offset table starts at byte 8 and its values count from the table's end. Index 5000 lies
    // in block 2 with target 904, as 5000 = 2 * 2048 + 904.
    u64 at = 8 + 4 * blocks + ReadLE32(image + 8 + 4 * block);
    u64 position = 0;
    const u64 target = index % 2048;
    int literal = -1;
    while (at < size) {
        const u8 c = image[at++];
        if (c < 128 || c == 255) {
            literal = c;
            if (position == target) return EntryToVerdict((u32)literal, true);
            ++position;
        } else {
            // A block has to open with a literal; a run with nothing to repeat gives no answer.
            if (literal < 0) return GlobalRegisterNoAnswer;
            // A run byte adds c - 127 copies: after a literal at position 0, c = 130 covers
            // positions 1 to 3 and moves position to 4. Position is the next entry to decode,
            // hence the strict comparison. The literal is kept, so runs may follow each other.
            position += (u64)(c - 127);
            if (position > target) return EntryToVerdict((u32)literal, true);
        }
    }
    return GlobalRegisterNoAnswer;
}

} // namespace

u16 ReadMateByIndex(const TGlobalSubregister& s, u64 index)
{
    if (s.m_pDiskFile) return ReadFromDisk(s, index);
    if (s.m_b2BitEntries) {
        if (index / 4 >= s.m_uDataSize) return GlobalRegisterNoAnswer;
        // The two-bit code is returned as stored, 0 to 3, without EntryToVerdict. Index 6 is in
        // byte 1, bits 4 and 5.
        return (u16)((s.m_pData[index / 4] >> (2 * (index % 4))) & 3);
    }
    switch (s.m_nPackingKind) {
    case 0:
        if (s.m_nEntryWidth == 2) {
            if (2 * index + 1 >= s.m_uDataSize) return GlobalRegisterNoAnswer;
            return EntryToVerdict((u32)ReadLE16(&s.m_pData[2 * index]), false);
        }
        if (index >= s.m_uDataSize) return GlobalRegisterNoAnswer;
        return EntryToVerdict(s.m_pData[index], true);
    case 1:
        return ReadRunLengthBlocks(s, index);
    case 2: {
        CRandomAccessPackedBufferBase* buffer = s.m_pPackedBuffer.get();
        if (!buffer) return GlobalRegisterNoAnswer;
        const i16 e = (i16)buffer->Get(index);
        if (buffer->GetElementSize() == 1 && (u8)e == 255) return GlobalRegisterNoAnswer;
        // Zero and negative entries are not doubled: 0 stays no mate, and -1 becomes 65535, the
        // no-answer value.
        if (e <= 0) return (u16)e;
        return (u16)(2 * e - 1);
    }
    default:
        throw "Unknown random access buffer in TGlobalRegister::IsMateByIndex()";
    }
}

u16 TGlobalRegister::IsMateByIndex(TGlobalSubregister* subregister, const TChessboard& board)
{
    if (subregister->IsCustom()) {
        u64 index;
        if (!FindCustomPositionIndex(*subregister, board, index)) return GlobalRegisterNoAnswer;
        return ReadMateByIndex(*subregister, index);
    }
    return ReadMateByIndex(*subregister, GetPositionIndexOfType(*subregister, board));
}

u16 IsMateByIndex(TGlobalSubregister* subregister, const TChessboard& board)
{
    return TGlobalRegister::IsMateByIndex(subregister, board);
}

void TGlobalRegister::SetMateByIndex(TGlobalSubregister* subregister, u64 index, i16 value)
{
    TGlobalSubregister& s = *subregister;
    if (s.m_b2BitEntries) {
        if (index / 4 >= s.m_uDataSize) return;
        // Four indexes share a byte, so the read-modify-write needs the lock, or two writers could
        // lose one value. The bits are ORed in: the slot must still be 0 and the value at most 3,
        // since 1 written over 2 leaves 3.
        TPlatformLockGuard guard(TwoBitWriteLock);
        s.m_pData[index / 4] |= (u8)((value & 0xFF) << (2 * (index % 4)));
        return;
    }
    // Has to precede the packing-kind test below, which would drop the write for a packed buffer.
    if (s.m_pPackedBuffer) {
        if (!s.m_pPackedBuffer->Update(index, value))
            throw "Error (no mem.) in call to CRandomAccessPackedBufferBase::Update in TGlobalRegister::SetMateByIndex()";
        return;
    }
    // A table read from disk or held as run-length blocks has no place for a written entry.
    if (s.m_pDiskFile || s.m_nPackingKind != 0) return;
    if (s.m_nEntryWidth == 2) {
        if (2 * index + 1 < s.m_uDataSize) WriteLE16(&s.m_pData[2 * index], (u16)value);
    } else if (index < s.m_uDataSize) {
        s.m_pData[index] = (u8)value;
    }
}
