// The process-wide cache of tablebase answers, keyed by the position's FEN (blanks as '_').
//
// Readers get copies made under the cache's lock: an entry can be replaced (its answer arrives) or the cache
// cleared at any time, so no reader ever holds a pointer into the cache.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/Chessboard.h"
#include "platform/Sync.h"
#include "tablebase/LiChessResult.h"

enum class TTablebaseEntryState : uint8_t {
    // Asked and not answered: while the request runs, and for good when it failed or its answer was refused
    // (until the cache is emptied), so that a position is asked at most once per filling of the cache.
    Pending,
    Answered,  // an accepted answer (from the service or a cache file)
};

struct TTablebaseCacheEntry {
    TLiChessResult Answer;  // the failed record (MoveCount -1) while pending
    TTablebaseEntryState State = TTablebaseEntryState::Pending;
};

// The key of a board: its full FEN with the move number 64, every blank as '_'.
std::string MakeTablebaseKey(const TChessboard& board);
// The part of a key that look-ups compare: up to and with its last '_' (the move number goes); empty when the
// key has no '_'.
std::string CutTablebaseKey(const std::string& key);
// True when the board's key agrees with the given key up to (not including) the given key's last '_' (the
// whole key when it has none): the answer to that key is the board's, whatever its move number.
bool TablebaseKeyNamesBoard(const std::string& key, const TChessboard& board);

class TTablebaseCache {
public:
    // The entry whose key agrees with the query up to the query's last '_'.
    std::optional<TTablebaseCacheEntry> Find(const std::string& key) const;
    void Clear();
    size_t GetSize() const;

    // Stores a pending entry under the key unless the position is known (answered or pending, also after a
    // failed request): true when the caller is to ask. For a known position `whileKnown` (if given) runs while
    // the cache's lock is held; it must not take that lock itself.
    bool ClaimForRequest(const std::string& key, const std::function<void()>& whileKnown = {});
    void StoreAnswer(const std::string& key, const TLiChessResult& answer);
    // A record read from a cache file, stored under its exact key; returns the entry it replaced, if any.
    std::optional<TTablebaseCacheEntry> StoreLoaded(const std::string& key, const TLiChessResult& answer);
    // The same for a loader that holds the cache's lock (`TablebaseCacheLock`, from GetLock) while it parses.
    std::optional<TTablebaseCacheEntry> StoreLoadedLocked(const std::string& key, const TLiChessResult& answer);
    // `TablebaseCacheLock`: the cache file loader holds it while it parses a file, releasing it only around each
    // read of the file.
    TPlatformLock& GetLock() const { return m_Lock; }

private:
    // The key match of every look-up (cut at the query's last '_'); the caller holds m_Lock.
    std::map<std::string, TTablebaseCacheEntry>::const_iterator FindTablebaseCacheEntryLocked(const std::string& key) const;

    mutable TPlatformLock m_Lock{0};
    std::map<std::string, TTablebaseCacheEntry> m_Entries;
};

TTablebaseCache& GetTablebaseCache();

// The cached answer of the board's position (also a pending one, MoveCount -1), or none.
std::optional<TLiChessResult> FindTablebaseCacheEntry(const TChessboard& board);
void ClearTablebaseCache();
