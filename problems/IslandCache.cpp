/*
 * Keeps snapshots by key in a map guarded by a mutex, so that threads can share one cache.
 * Replaced contents move into locals declared before the guard; locals die in reverse order, so
 * they are released after the mutex.
 */
#include "problems/IslandCache.h"

#include <new>

TIslandCache::TIslandCache(const TIslandCache& source)
{
    std::lock_guard<std::mutex> guard(source.Lock);
    Entries = source.Entries;
}

TIslandCache& TIslandCache::operator=(const TIslandCache& source)
{
    if (this == &source) return *this;
    // The source is copied under its own lock and swapped in under this one. As both are never
    // held together, two threads assigning in opposite directions cannot deadlock.
    std::map<TIslandKey, TSnapshot> entries;
    {
        std::lock_guard<std::mutex> guard(source.Lock);
        entries = source.Entries;
    }
    std::lock_guard<std::mutex> guard(Lock);
    Entries.swap(entries);
    return *this;
}

TIslandCache::TSnapshot TIslandCache::Find(const TIslandKey& key) const
{
    std::lock_guard<std::mutex> guard(Lock);
    const auto it = Entries.find(key);
    return it == Entries.end() ? nullptr : it->second;
}

bool TIslandCache::Store(const TIslandKey& key, TSnapshot entry, bool replaceFinal)
{
    if (!entry) return false;
    TSnapshot displaced;  // freed after the lock is left
    std::lock_guard<std::mutex> guard(Lock);
    const auto it = Entries.find(key);
    if (it == Entries.end()) {
        try {
            Entries.emplace(key, std::move(entry));
        } catch (const std::bad_alloc&) {
            // Running out of memory only means that the entry is not cached.
            return false;
        }
        return true;
    }
    // The path search's store always takes the key: its island is the newer one, computed for the
    // position as it now stands.
    if (it->second->Provisional == 0 && !replaceFinal) return false;
    displaced = std::move(it->second);
    it->second = std::move(entry);
    return true;
}

// Swaps only while the key still holds what the caller saw; an entry stored meanwhile by another
// thread is kept, and the answer is false.
bool TIslandCache::Replace(const TIslandKey& key, const TSnapshot& expected, TSnapshot extended)
{
    if (!extended) return false;
    TSnapshot displaced;
    std::lock_guard<std::mutex> guard(Lock);
    const auto it = Entries.find(key);
    if (it == Entries.end() || it->second != expected) return false;
    displaced = std::move(it->second);
    it->second = std::move(extended);
    return true;
}

void TIslandCache::Clear()
{
    std::map<TIslandKey, TSnapshot> entries;
    std::lock_guard<std::mutex> guard(Lock);
    Entries.swap(entries);
}

std::size_t TIslandCache::Size() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Entries.size();
}
