/*
 * Derives a position type's layout from its name and computes how many entries and bytes it takes.
 * Both constructors first settle the name and then call DeriveFlagsFromName, whose flags steer the
 * size methods. No data are loaded here: the storage fields keep their defaults until other code
 * fills them, and the sizes of an ordinary type follow the combination, packing and file fields as
 * they stand at the call.
 */
#include "globalregister/GlobalSubregister.h"

#include <new>

#include "core/FieldList.h"
#include "globalregister/CustomPositionType.h"
#include "globalregister/PositionType.h"

TGlobalSubregister::TGlobalSubregister(u64 materialKey) : m_sPosType(MaterialKeyToPosType(materialKey)), m_uKey(materialKey)
{
    DeriveFlagsFromName();
}

TGlobalSubregister::TGlobalSubregister(u64 customKey, const TChessboard& board, const std::set<i8>& fixedFields)
    : m_uKey(customKey), m_setCustomFields(fixedFields)
{
    TFieldList<64> fixed;
    for (i8 f : fixedFields) fixed.AddUnique((u8)f);
    BuildCustomTypeName(m_sPosType, board, fixed);
    m_pFieldMap.reset(new (std::nothrow) u8[64]);
    if (m_pFieldMap) {
        u8 below = 0;
        for (int f = 0; f < 64; ++f) {
            const bool isFixed = fixedFields.count((i8)f) != 0;
            // Free fields are numbered without gaps: with 3 and 10 fixed, field 4 maps to 3 and
            // field 11 to 9, while 3 and 10 themselves map to 255.
            m_pFieldMap[f] = isFixed ? 255 : (u8)(f - below);
            if (isFixed) ++below;
        }
    }
    DeriveFlagsFromName();
}

void TGlobalSubregister::DeriveFlagsFromName()
{
    for (char c : m_sPosType)
        if (c == 'X' || c == 'x') m_bHasXLetter = 1;
    for (size_t i = 0; i < m_sPosType.size() && m_sPosType[i] != '+'; ++i) {
        const bool pawn = m_sPosType[i] == 'P' || m_sPosType[i] == 'p';
        if (pawn) m_bHasPawns = 1;
        if (i < 8) m_abPawnLetter[i] = pawn ? 1 : 0;
    }
    // The name leaves out the two kings, so 2-bit entries start at four letters, that is six men.
    m_b2BitEntries = !IsCustom() && (u8)(m_sPosType.size() + 2) >= 6 ? 1 : 0;
    m_vCombinationMapping.resize(m_sPosType.size());
    m_vCombinationLength.resize(m_sPosType.size(), 0);
    m_vCombinationCount.resize(m_sPosType.size(), 0);
}

TGlobalSubregister::~TGlobalSubregister() = default;

bool TGlobalSubregister::HasRepeatedLetter() const
{
    bool seen[256] = {};
    for (char c : m_sPosType) {
        if (seen[(u8)c]) return true;
        seen[(u8)c] = true;
    }
    return false;
}

u8 TGlobalSubregister::GetPieceCount() const { return IsCustom() ? GetCustomPieceCount(*this) : (u8)(m_sPosType.size() + 2); }

u64 TGlobalSubregister::GetIndexCount() const
{
    if (IsCustom()) return GetCustomIndexCount(*this);
    const int men = GetPieceCount();
    u64 count = 10;
    for (char c : m_sPosType)
        if (c == 'P' || c == 'p' || c == 'X' || c == 'x') count = 32;
    // One man has 10 or 32 fields, each other man 64: the name Q gives 10 * 64 * 64 = 40960
    // entries.
    for (int i = 0; i < men - 1; ++i) count *= 64;
    if (m_bHasPawns && m_bPawnFields48)
        for (char c : m_sPosType)
            if (c == 'P' || c == 'p') count = count * 3 / 4;
    if (m_bHasXLetter) count /= 8;
    if (m_bCombinationIndex) {
        for (size_t i = 0; i < m_vCombinationMapping.size(); ++i) {
            if (!m_vCombinationMapping[i]) continue;
            const u64 f = (m_sPosType[i] == 'P' || m_sPosType[i] == 'p') && m_bPawnFields48 ? 48 : 64;
            // Swaps the separate fields of a group of men for its number of combinations: two men
            // on 64 fields with a count of 2016 replace the factor 4096 by 2016. The pawn
            // reduction has to come first, or dividing by 48 would not come out even.
            for (int k = 0; k < m_vCombinationLength[i]; ++k) count /= f;
            count *= m_vCombinationCount[i];
        }
    }
    return count;
}

u64 TGlobalSubregister::GetMemorySize() const
{
    if (m_pDiskFile) return 0;
    // A custom type or a type of at most four men counts its index count, whatever the storage.
    if (IsCustom() || GetPieceCount() < 5) return GetIndexCount();
    if (m_nPackingKind == 1) return m_uPackedSize;
    if (m_nPackingKind == 2) return m_pPackedBuffer ? m_pPackedBuffer->GetMemoryUsage() : 0;
    // One byte per entry, a quarter of one for 2-bit entries: the entry width is not applied.
    const u64 n = GetIndexCount();
    return m_b2BitEntries ? n / 4 : n;
}
