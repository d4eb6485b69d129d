// The data of the white king's islands, kept by the problem's island cache: for one position (keyed without
// the white king) the squares the king can reach on its island, and from each of them the length and first
// step of its walk to the square in question, with the triangles of free squares marked (where the king can
// lose a move). The searches that fill an entry live in the search; the entry is plain data here so that
// the problem object can own the cache.
#pragma once
#include <map>
#include <vector>

#include "core/FieldList.h"
#include "core/Types.h"
#include "temporaryregister/RegisterLocks.h"

// The squares a walk may leave a square for: an entry for s lets a walk standing on s step only to a
// listed square. Readers take the lock shared for each look-up; writers take it exclusively.
struct TKingExitMap {
    std::map<i8, TFieldList<23>> Exits;
    mutable TRecursiveRWSpinLock Lock;

    TKingExitMap() = default;
    // A copy takes the source's map under its shared lock; the lock itself starts free.
    TKingExitMap(const TKingExitMap& source) { CopyFrom(source); }
    TKingExitMap& operator=(const TKingExitMap& source)
    {
        if (this != &source) CopyFrom(source);
        return *this;
    }
    void CopyFrom(const TKingExitMap& source);

    // The entry of `square` copied into `out` under the shared lock; false when the square has none.
    bool Find(u8 square, TFieldList<23>& out) const;
    bool HasEntry(u8 square) const;
};

// The duties of the white figures of a sea-snake pattern, keyed by a white figure's square at the search
// root: per black figure it helps to hold (its square at the root), the squares that black figure would
// reach once this white figure stops covering them. The sea-snake moves keep those squares covered.
struct TSeaSnakeFigureDuty {
    u8 BlackFigureField;
    TFieldList<23> Fields;

    bool operator==(const TSeaSnakeFigureDuty& other) const
    {
        return BlackFigureField == other.BlackFigureField && Fields.Equals(other.Fields);
    }
};
using TSeaSnakeFigureMap = std::map<u8, std::vector<TSeaSnakeFigureDuty>>;

// Square classes of an entry (given by the cache's caller before the fill): 1 to 127 free; 255 free once
// every black pawn that attacks the square stands on the king's path already; 0 and 128 to 254 blocked.
// The fill marks the squares of triangles with IslandTriangleSquare.
constexpr u8 IslandPawnGuardedSquare = 255;
constexpr u8 IslandTriangleSquare = 2;

struct TIslandCacheEntry {
    u8 SquareClasses[64];
    // Per reached square the answer of the path search from it to the square in question: the number
    // of squares of the walk, -1 for none.
    i8 PathResults[64];
    // Per square with a walk: the square in question when the walk is that square alone, else the walk's
    // second square; 255 for none.
    u8 FirstSteps[64];
    // The squares the white king has been found to reach, each once, in the order found.
    TFieldList<64> ReachedSquares;
    // Set when the entry was computed with fewer than 9 plies left: the next store computes it again.
    u8 Provisional;
    // The visited-square map of the path searches, with the lock of the entry.
    TKingExitMap VisitedSquares;

    TIslandCacheEntry();
    TIslandCacheEntry(const TIslandCacheEntry&) = delete;
    TIslandCacheEntry& operator=(const TIslandCacheEntry&) = delete;

    // Copies `source` into this entry under both locks (the source's shared, this entry's exclusive);
    // this entry's lock itself is not copied.
    void Assign(const TIslandCacheEntry& source);
};
