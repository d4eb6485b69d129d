/*
 * Numbers the ways k equal men can stand on a set of fields, so that a group takes one index digit
 * instead of k. The constructor lists all increasing tuples in lexicographic order, and the
 * ranking function computes a tuple's row number without searching that list; the two must keep
 * the same order. PrepareCombinationMapping splits a type name into runs of equal letters and
 * stores a mapping for each run at its first letter.
 */
#include "globalregister/CombinationMapping.h"

#include <new>

#include "globalregister/GlobalSubregister.h"

template <int SetSize, int N, typename TElement, int FirstField>
CMappingCombinationIndexIntoSet<SetSize, N, TElement, FirstField>::CMappingCombinationIndexIntoSet()
{
    TElement tuple[N];
    for (int i = 0; i < N; ++i) tuple[i] = (TElement)i;
    size_t row = 0;
    for (;;) {
        for (int i = 0; i < N; ++i) CombinationTable[row * N + i] = tuple[i];
        ++row;
        if (tuple[N - 1] < SetSize - 1) {
            ++tuple[N - 1];
            continue;
        }
        // Slot i can hold at most SetSize - N + i, since larger values must still fit behind it.
        // With 64 fields and three men, (0, 62, 63) steps to (1, 2, 3).
        int i = N - 2;
        while (i >= 0 && tuple[i] >= SetSize - N + i) --i;
        if (i < 0) break;
        ++tuple[i];
        for (int j = i + 1; j < N; ++j) tuple[j] = (TElement)(tuple[j - 1] + 1);
    }
    // The base pointer points into this same object, so a copy would still refer to the source's
    // table.
    m_pTable = CombinationTable;
    m_nRowLength = N;
    BuildRankTable();
}

template <int SetSize, int N, typename TElement, int FirstField>
void CMappingCombinationIndexIntoSet<SetSize, N, TElement, FirstField>::BuildRankTable()
{
    for (int n = 0; n <= SetSize; ++n)
        for (int k = 0; k <= N; ++k) RankTable[n][k] = Binomial(n, k);
}

template <int SetSize, int N, typename TElement, int FirstField>
u64 CMappingCombinationIndexIntoSet<SetSize, N, TElement, FirstField>::GetIndexOfCombination(const u8* fields) const
{
    int b = FirstField, n = SetSize, k = N, p = 0;
    u64 rank = 0;
    while (k > 2) {
        const int a = fields[p++];
        // Skips the tuples whose next element is smaller than a. For fields 1, 2, 3 of 64 this
        // adds C(64, 3) - C(63, 3) = 1953, the triples that begin with 0.
        if (a > b) rank += RankTable[n][k] - RankTable[n - (a - b)][k];
        n -= a + 1 - b;
        b = a + 1;
        --k;
    }
    const u64 d = (u64)(fields[p] - b);
    const u64 c = (u64)(fields[p + 1] - b);
    // The last pair needs no table: fields 1 and 3 of 64 give 1 * 126 / 2 + 3 - 1 - 1 = 64, after
    // the 63 pairs with 0 and the pair (1, 2).
    return rank + d * (2 * (u64)n - d - 1) / 2 + c - d - 1;
}

template class CMappingCombinationIndexIntoSet<64, 2, unsigned char, 0>;
template class CMappingCombinationIndexIntoSet<64, 3, unsigned char, 0>;
template class CMappingCombinationIndexIntoSet<64, 4, unsigned char, 0>;
template class CMappingCombinationIndexIntoSet<64, 5, unsigned char, 0>;
template class CMappingCombinationIndexIntoSet<48, 2, unsigned char, 8>;
template class CMappingCombinationIndexIntoSet<48, 3, unsigned char, 8>;
template class CMappingCombinationIndexIntoSet<48, 4, unsigned char, 8>;
template class CMappingCombinationIndexIntoSet<48, 5, unsigned char, 8>;

std::unique_ptr<CMappingCombinationIndexIntoSetBase> CreateCombinationMapping(int n, bool pawns)
{
    if (pawns) {
        switch (n) {
        case 2: return std::make_unique<CMappingCombinationIndexIntoSet<48, 2, unsigned char, 8>>();
        case 3: return std::make_unique<CMappingCombinationIndexIntoSet<48, 3, unsigned char, 8>>();
        case 4: return std::make_unique<CMappingCombinationIndexIntoSet<48, 4, unsigned char, 8>>();
        case 5: return std::make_unique<CMappingCombinationIndexIntoSet<48, 5, unsigned char, 8>>();
        }
    } else {
        switch (n) {
        case 2: return std::make_unique<CMappingCombinationIndexIntoSet<64, 2, unsigned char, 0>>();
        case 3: return std::make_unique<CMappingCombinationIndexIntoSet<64, 3, unsigned char, 0>>();
        case 4: return std::make_unique<CMappingCombinationIndexIntoSet<64, 4, unsigned char, 0>>();
        case 5: return std::make_unique<CMappingCombinationIndexIntoSet<64, 5, unsigned char, 0>>();
        }
    }
    return nullptr;
}

u64 CombinationCount(int setSize, int n) { return CMappingCombinationIndexIntoSet<64, 2, unsigned char, 0>::Binomial(setSize, n); }

bool PrepareCombinationMapping(TGlobalSubregister& s)
{
    try {
        const std::string& name = s.m_sPosType;
        const size_t length = name.size();
        s.m_vCombinationMapping.resize(length);
        s.m_vCombinationLength.resize(length, 0);
        s.m_vCombinationCount.resize(length, 0);
        if (length + 2 < 6) return false;
        bool any = false;
        for (size_t i = 0; i + 1 < length;) {
            if (name[i] != name[i + 1]) {
                ++i;
                continue;
            }
            // A run stops at five, the largest group with a mapping; of six equal letters the
            // sixth stays single.
            size_t run = 1;
            while (i + run < length && name[i + run] == name[i] && run < 5) ++run;
            auto mapping = CreateCombinationMapping((int)run, (name[i] == 'P' || name[i] == 'p') && s.m_bPawnFields48);
            if (!mapping) return false;
            s.m_vCombinationCount[i] = mapping->GetCombinationCount();
            s.m_vCombinationLength[i] = (u8)run;
            s.m_vCombinationMapping[i] = std::move(mapping);
            any = true;
            i += run;
        }
        return any;
    } catch (...) {
        // Groups stored before a failed allocation stay in the vectors, so the result decides, not
        // their content.
        return false;
    }
}
