// TGlobalSubregister: the precalculated mate lengths of one position type, as the loader left them: in
// memory (1-byte or 2-byte entries, or 2-bit codes), in an open data file read entry by entry, as
// run-length blocks, or as a random-access packed buffer. Created and destroyed by the register only.
#pragma once
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Types.h"
#include "globalregister/CombinationMapping.h"
#include "globalregister/RandomAccessPackedBuffer.h"

struct TChessboard;

struct TFileCloser {
    void operator()(std::FILE* file) const
    {
        if (file) std::fclose(file);
    }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

class TGlobalSubregister {
public:
    explicit TGlobalSubregister(u64 materialKey);
    // A custom type (odd key): the board names its men, `fixedFields` those that stand fixed.
    TGlobalSubregister(u64 customKey, const TChessboard& board, const std::set<i8>& fixedFields);
    ~TGlobalSubregister();
    TGlobalSubregister(const TGlobalSubregister&) = delete;
    TGlobalSubregister& operator=(const TGlobalSubregister&) = delete;

    bool IsLoaded() const { return m_bLoaded != 0; }
    bool IsOnDisk() const { return m_pDiskFile != nullptr; }
    CRandomAccessPackedBufferBase* GetPackedBuffer() const { return m_pPackedBuffer.get(); }
    bool IsPacked() const { return m_nPackingKind != 0; }
    bool IsCustom() const { return !m_setCustomFields.empty(); }
    bool HasRepeatedLetter() const;

    // Entries of the type's data file (one per position index).
    u64 GetIndexCount() const;
    // Men of the type, kings included.
    u8 GetPieceCount() const;
    // Bytes the sub-register holds in memory (0 while its entries are read from the file).
    u64 GetMemorySize() const;
    // Bytes of the in-memory table (m_pData), 0 without one.
    u64 GetDataSize() const { return m_uDataSize; }

    std::wstring m_wsDataFilePath;  // explicit data-file name relative to the program folder; empty: built from the type
    std::string m_sPosType;
    u64 m_uKey = 0;
    u8 m_abPawnLetter[8] = {};
    u8 m_bLoaded = 0;
    u8 m_bHasPawns = 0;
    u8 m_bPawnFields48 = 1;
    u8 m_bHasXLetter = 0;
    u8 m_bCombinationIndex = 0;
    std::vector<std::unique_ptr<CMappingCombinationIndexIntoSetBase>> m_vCombinationMapping;
    std::vector<u8> m_vCombinationLength;
    std::vector<u64> m_vCombinationCount;
    TFileHandle m_pDiskFile;
    u64 m_uDiskFileSize = 0;  // bytes of the open data file
    u8 m_b2BitEntries = 0;
    TFileHandle m_pDetailsFile;
    u64 m_uDetailsBytesRead = 0;
    u8 m_nEntryWidth = 1;
    u8 m_nPackingKind = 0;  // 0 plain, 1 run-length blocks, 2 random-access packed buffer
    u32 m_uPackedSize = 0;
    std::unique_ptr<CRandomAccessPackedBufferBase> m_pPackedBuffer;
    std::unique_ptr<u8[]> m_pData;
    u64 m_uDataSize = 0;  // bytes of m_pData the look-up may read
    std::set<i8> m_setCustomFields;
    std::unique_ptr<u8[]> m_pFieldMap;

private:
    void DeriveFlagsFromName();
};
