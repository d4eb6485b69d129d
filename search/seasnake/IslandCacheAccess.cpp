#include "search/seasnake/IslandCacheAccess.h"

#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/seasnake/IslandCacheEntry.h"

namespace {

const TSeaSnakeRecord* PlyStackRecord(const TChessboard& board)
{
    return board.PlyStack ? &board.PlyStack->SearchState.Data.SeaSnakeRecord : nullptr;
}

// The figure beside `centre` that fits a step between the pendulum fields: a bishop-like one diagonally
// beside it on the other field's file or rank, a rook-like one straight beside it on neither.
u8 FindFigureBeside(const TChessboard& board, u8 code, int centre, int other, bool leftOutOnly)
{
    const int cf = SquareFile(centre), cr = SquareRank(centre);
    const int of = SquareFile(other), orank = SquareRank(other);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = cf + df, r = cr + dr;
            if ((!df && !dr) || !IsOnBoard(f, r)) continue;
            const int s = MakeSquare(f, r);
            const u8 there = board.Fields[s];
            if (leftOutOnly ? !IsBlackFigure(there) : there != code) continue;
            const bool diagonal = df != 0 && dr != 0;
            const u8 c = leftOutOnly ? there : code;
            if ((c & FT_BISHOP) && diagonal && (f == of || r == orank)) return (u8)s;
            if ((c & FT_ROOK) && !diagonal && f != of && r != orank) return (u8)s;
        }
    return NoSquare;
}

// The process-wide island cache lock, created at start-up (not on first use).
TPlatformRecursiveLock IslandCacheSection{4000};

} // namespace

TPlatformRecursiveLock& IslandCacheLock() { return IslandCacheSection; }

u8 FindAdjacentFigureOfRecord(const TChessboard& board, const TSeaSnakeRecord& record)
{
    if (record.BishopRegionLarge) {
        for (int i = 0; i < record.BishopRegionCount && i < 23; ++i) {
            const u8 s = record.BishopRegionFields[i];
            if (s < 64 && board.Fields[s] == record.PendulumFigure) return s;
        }
        return NoSquare;
    }
    // A field that is 255 is no square. Both looks compare the file and rank of the square beside one field
    // with those of the other field, and 255 has neither: a file and rank made up from 255 (file 7, rank 31)
    // would let a figure on the h-file pass the bishop's rule beside the other field, a figure named that
    // the record does not describe. So no figure stands beside the record's fields then.
    if (record.PendulumField2 >= 64 || record.PendulumField1 >= 64) return NoSquare;
    const u8 first = FindFigureBeside(board, record.PendulumFigure, record.PendulumField1, record.PendulumField2, false);
    if (first != NoSquare) return first;
    return FindFigureBeside(board, record.PendulumFigure, record.PendulumField2, record.PendulumField1, false);
}

bool MakeKey(const TChessboard& board, u8 square1, u8 square2, TIslandKey& key)
{
    std::memcpy(key.data(), board.Fields, 64);
    for (u8& code : key)
        if (code == WKING) code = EMPTY;
    const TSeaSnakeRecord* record = PlyStackRecord(board);
    if (record && record->HasPattern()) {
        u8 s = NoSquare;
        if (board.Fields[record->PendulumField2] == record->PendulumFigure) s = record->PendulumField2;
        else if (record->PendulumField1 < 64 && board.Fields[record->PendulumField1] == record->PendulumFigure) s = record->PendulumField1;
        else s = FindAdjacentFigureOfRecord(board, *record);
        if (s >= 64) return false;
        key[s] = EMPTY;
        return true;
    }
    for (u8 s : {square1, square2})
        if (s < 64 && IsBlackFigure(board.Fields[s]) && board.Fields[s] != BPAWN) {
            key[s] = EMPTY;
            return true;
        }
    if (square1 >= 64 || square2 >= 64) return false;
    for (const auto& [centre, other] : {std::pair<u8, u8>{square2, square1}, std::pair<u8, u8>{square1, square2}}) {
        const u8 s = FindFigureBeside(board, 0, centre, other, true);
        if (s != NoSquare) {
            key[s] = EMPTY;
            return true;
        }
    }
    return false;
}

TIslandCache::TSnapshot GetWhiteKingIsland(TChessboard& board, u8 square1, u8 square2)
{
    if (!board.Problem) return nullptr;
    TIslandCache& cache = board.Problem->IslandCache;
    TIslandKey key;
    MakeKey(board, square1, square2, key);
    // The look-up and the growing of the entry under the lock: no other thread stores under the key meanwhile.
    // The entry grows as a copy that takes its place, so that a reader still holding the old one reads it
    // unchanged.
    const std::lock_guard<TPlatformRecursiveLock> guard(IslandCacheLock());
    TIslandCache::TSnapshot entry = cache.Find(key);
    if (!entry || entry->ReachedSquares.Contains(board.WhiteKingSquare())) return entry;
    auto extended = std::make_shared<TIslandCacheEntry>();
    extended->Assign(*entry);
    const TSeaSnakeRecord* record = PlyStackRecord(board);
    EnumerateReachableFields(board, *extended, record ? record->SeaSnakeApproachField : NoSquare);
    cache.Replace(key, entry, extended);
    return extended;
}

namespace {

// The store of the two record routines: `forPathSearch` replaces a final entry, the other keeps it and
// computes nothing; without `store` (or a problem) the island is only computed.
TIslandCache::TSnapshot StoreWhiteKingIsland(TChessboard& board, const u8* map, u8 square1, u8 square2, u8 approach,
                                             const TKingExitMap& exits, bool forPathSearch, bool store)
{
    const bool bStore = board.Problem && store;
    TIslandKey key;
    if (bStore) {
        MakeKey(board, square1, square2, key);
        // A final entry stands against every store but the path search's: it is not computed again.
        if (!forPathSearch) {
            const std::lock_guard<TPlatformRecursiveLock> guard(IslandCacheLock());
            TIslandCache::TSnapshot kept = board.Problem->IslandCache.Find(key);
            if (kept && kept->Provisional == 0) return kept;
        }
    }
    // Computed outside the lock (unless the caller holds it).
    auto entry = std::make_shared<TIslandCacheEntry>();
    std::memcpy(entry->SquareClasses, map, sizeof entry->SquareClasses);
    entry->VisitedSquares = exits;
    EnumerateReachableFields(board, *entry, approach);
    entry->Provisional = board.PliesLeft < 9 ? 1 : 0;
    if (bStore) {
        // The new island takes the key whatever it holds now: one another thread stored meanwhile, final or
        // not, is replaced; the later store wins.
        const std::lock_guard<TPlatformRecursiveLock> guard(IslandCacheLock());
        board.Problem->IslandCache.Store(key, entry, true);
    }
    return entry;
}

} // namespace

TIslandCache::TSnapshot GetWhiteKingIslandRecord(TChessboard& board, const u8* map, u8 square1, u8 square2, u8 approach,
                                                 const TKingExitMap& exits)
{
    return StoreWhiteKingIsland(board, map, square1, square2, approach, exits, false, true);
}

TIslandCache::TSnapshot GetWhiteKingIslandRecordForPathSearch(TChessboard& board, const u8* map, u8 square1, u8 square2,
                                                              u8 approach, const TKingExitMap& exits)
{
    return StoreWhiteKingIsland(board, map, square1, square2, approach, exits, true, true);
}

TIslandCache::TSnapshot ComputeWhiteKingIsland(TChessboard& board, const u8* map, u8 approach, const TKingExitMap& exits)
{
    return StoreWhiteKingIsland(board, map, NoSquare, NoSquare, approach, exits, false, false);
}
