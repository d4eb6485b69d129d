/*
 * Turns boards into text keys and keeps one sorted map of answers behind one lock. A position is
 * normally claimed first, which leaves a pending entry, and its answer later overwrites that entry
 * under the same key. Look-ups match by key prefix, while stores use the exact key.
 */
#include "tablebase/TablebaseCache.h"

#include <algorithm>

std::string MakeTablebaseKey(const TChessboard& board)
{
    char buffer[TChessboard::FenBufferSize];
    std::string key = board.WriteFENChars(buffer, false, 64);
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

std::string CutTablebaseKey(const std::string& key)
{
    const size_t last = key.rfind('_');
    return last == std::string::npos ? std::string() : key.substr(0, last + 1);
}

bool TablebaseKeyNamesBoard(const std::string& key, const TChessboard& board)
{
    const size_t last = key.rfind('_');
    const size_t length = last == std::string::npos ? key.size() : last;
    const std::string own = MakeTablebaseKey(board);
    return own.size() >= length && own.compare(0, length, key, 0, length) == 0;
}

std::map<std::string, TTablebaseCacheEntry>::const_iterator TTablebaseCache::FindTablebaseCacheEntryLocked(const std::string& key) const
{
    const std::string cut = CutTablebaseKey(key);
    if (cut.empty()) return m_Entries.end();
    // Keys with a common prefix stand together in the sorted map, so the first key not below the
    // cut is a match if there is one. With "..._0_1" and "..._0_64" both stored, a query ending in
    // "_0_30" is cut to "..._0_" and finds "..._0_1".
    const auto found = m_Entries.lower_bound(cut);
    if (found == m_Entries.end() || found->first.compare(0, cut.size(), cut) != 0) return m_Entries.end();
    return found;
}

std::optional<TTablebaseCacheEntry> TTablebaseCache::Find(const std::string& key) const
{
    TPlatformLockGuard guard(m_Lock);
    const auto found = FindTablebaseCacheEntryLocked(key);
    if (found == m_Entries.end()) return std::nullopt;
    return found->second;
}

void TTablebaseCache::Clear()
{
    TPlatformLockGuard guard(m_Lock);
    m_Entries.clear();
}

size_t TTablebaseCache::GetSize() const
{
    TPlatformLockGuard guard(m_Lock);
    return m_Entries.size();
}

bool TTablebaseCache::ClaimForRequest(const std::string& key, const std::function<void()>& whileKnown)
{
    // One lock spans the look-up and the insertion, so two threads asking about the same position
    // cannot both get true.
    TPlatformLockGuard guard(m_Lock);
    if (FindTablebaseCacheEntryLocked(key) != m_Entries.end()) {
        if (whileKnown) whileKnown();
        return false;
    }
    m_Entries[key] = TTablebaseCacheEntry{};
    return true;
}

void TTablebaseCache::StoreAnswer(const std::string& key, const TLiChessResult& answer)
{
    TPlatformLockGuard guard(m_Lock);
    // Creates the entry if the cache was cleared while the request ran, so a late answer is still
    // kept.
    TTablebaseCacheEntry& entry = m_Entries[key];
    entry.Answer = answer;
    entry.State = TTablebaseEntryState::Answered;
}

std::optional<TTablebaseCacheEntry> TTablebaseCache::StoreLoaded(const std::string& key, const TLiChessResult& answer)
{
    TPlatformLockGuard guard(m_Lock);
    return StoreLoadedLocked(key, answer);
}

std::optional<TTablebaseCacheEntry> TTablebaseCache::StoreLoadedLocked(const std::string& key, const TLiChessResult& answer)
{
    std::optional<TTablebaseCacheEntry> previous;
    // The match is exact here: keys differing only after the last '_' stay separate entries and
    // count as no repetition. The old entry is copied before the next line overwrites it.
    if (const auto found = m_Entries.find(key); found != m_Entries.end()) previous = found->second;
    m_Entries[key] = TTablebaseCacheEntry{answer, TTablebaseEntryState::Answered};
    return previous;
}

TTablebaseCache& GetTablebaseCache()
{
    static TTablebaseCache cache;
    return cache;
}

std::optional<TLiChessResult> FindTablebaseCacheEntry(const TChessboard& board)
{
    char buffer[TChessboard::FenBufferSize];
    // The last argument differs from the 64 of stored keys, which is harmless because Find ignores
    // the move number.
    std::string key = board.WriteFENChars(buffer, false, 0);
    std::replace(key.begin(), key.end(), ' ', '_');
    auto entry = GetTablebaseCache().Find(key);
    if (!entry) return std::nullopt;
    return std::move(entry->Answer);
}

void ClearTablebaseCache() { GetTablebaseCache().Clear(); }
