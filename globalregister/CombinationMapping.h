// Combination mappings: a group of k equal men on S allowed fields indexed as one rank among the C(S, k)
// strictly increasing k-tuples (lexicographic order), instead of k field digits. Types of six men or more
// whose data files ask for it use them (header bit 1).
#pragma once
#include <memory>
#include <vector>

#include "core/Types.h"

class TGlobalSubregister;

class CMappingCombinationIndexIntoSetBase {
public:
    virtual ~CMappingCombinationIndexIntoSetBase() = default;
    virtual u64 GetCombinationCount() const = 0;
    // Row of the combination table: N values counted from the first allowed field. No range check.
    virtual const u8* GetCombinationByIndex(u64 index) const = 0;
    // Rank of N strictly increasing allowed field numbers (absolute). Reads exactly N bytes.
    virtual u64 GetIndexOfCombination(const u8* fields) const = 0;

    const u8* m_pTable = nullptr;  // first row of the combination table
    u8 m_nRowLength = 0;           // N
};

template <int SetSize, int N, typename TElement, int FirstField>
class CMappingCombinationIndexIntoSet final : public CMappingCombinationIndexIntoSetBase {
    static_assert(N >= 2 && N <= 5 && SetSize <= 64);

public:
    static constexpr u64 Binomial(int n, int k)
    {
        if (k < 0 || n < k) return 0;
        u64 r = 1;
        for (int i = 1; i <= k; ++i) r = r * (u64)(n - k + i) / (u64)i;
        return r;
    }
    static constexpr u64 CombinationCount = Binomial(SetSize, N);

    CMappingCombinationIndexIntoSet();
    u64 GetCombinationCount() const override { return CombinationCount; }
    const u8* GetCombinationByIndex(u64 index) const override { return &CombinationTable[index * N]; }
    u64 GetIndexOfCombination(const u8* fields) const override;
    void BuildRankTable();

private:
    // Both tables live in the object, which is allocated in one piece (up to some 38 MB for five figures).
    TElement CombinationTable[CombinationCount * N];
    // RankTable[n][k]: C(n, k); T(n, k, d) = C(n, k) - C(n - d, k) (subsets of an n-run whose smallest
    // element lies among its first d values).
    u64 RankTable[SetSize + 1][N + 1] = {};
};

// C(setSize, n): the combinations of n equal men on setSize fields.
u64 CombinationCount(int setSize, int n);
// Builds the group table of the sub-register (one mapping per run of equal letters); true when at least one
// group got a mapping. Types below six men get none. Allocation failures give false.
bool PrepareCombinationMapping(TGlobalSubregister& subregister);
// The mapping object for a group of N equal men (pawns: the 48 fields of ranks 2 to 7).
std::unique_ptr<CMappingCombinationIndexIntoSetBase> CreateCombinationMapping(int n, bool pawns);
