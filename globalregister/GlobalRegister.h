// TGlobalRegister: the one process-wide store of precalculated mate lengths, one sub-register per position
// type, loaded on first demand within the memory quota and kept with reference counts.
//
// Every non-null get carries one reference, given back exactly once (ReleaseGlobalSubregister or the end of
// a TSubregisterReference). References are taken while the loaded map is locked, and unloading first takes
// the sub-register out of that map and then waits until its references are gone, so no thread reads a freed
// sub-register and no stale pointer is ever found again.
//
// Lock order: GlobalRegisterLoadLock, m_csLoaded, m_csReferences; PendingLoadLock innermost and brief.
#pragma once
#include <atomic>
#include <map>
#include <string>

#include "core/Types.h"
#include "platform/Sync.h"

struct TChessboard;
class TGlobalSubregister;

struct TSubregisterUse {
    i32 m_nUseCount = 0;
    u64 m_uLastUseTick = 0;  // tick of the last release, 0 until then
    bool m_bPinned = false;  // loaded while the register keeps everything: not unloaded to make room
};

struct TSubregisterListEntry {
    i64 Size = -1;  // -1 for a type recorded as unavailable
    i32 UseCount = 0;
    u64 LastUseTick = 0;
    TGlobalSubregister* Subregister = nullptr;
};

class TGlobalRegister;

// Scoped holder of one reference; its end gives the reference back.
class TSubregisterReference {
public:
    TSubregisterReference() = default;
    ~TSubregisterReference();
    TSubregisterReference(const TSubregisterReference&) = delete;
    TSubregisterReference& operator=(const TSubregisterReference&) = delete;
    TGlobalSubregister* Get() const { return m_pSubregister; }

    TGlobalSubregister* m_pSubregister = nullptr;
    TGlobalRegister* m_pRegister = nullptr;
};

class TGlobalRegister {
public:
    TGlobalRegister();
    ~TGlobalRegister();
    TGlobalRegister(const TGlobalRegister&) = delete;
    TGlobalRegister& operator=(const TGlobalRegister&) = delete;

    bool AddSubregisterReference(TGlobalSubregister* subregister);
    void ReleaseSubregister(TGlobalSubregister* subregister, bool bForce);
    void ReleaseBufferReference(TSubregisterReference* holder);
    // Without a reference and never loading: only a test whether the board's material type is in memory.
    TGlobalSubregister* FindLoadedSubregister(const TChessboard& board);
    void ListLoadedSubregisters(std::map<std::string, TSubregisterListEntry>& out);
    // Bytes of all loaded sub-registers plus the claims of the other loads in progress. The caller holds
    // m_csLoaded and PendingLoadLock.
    u64 GetLoadedDataSize(u64 typeKey);

    // Plies to mate for the board (White to move): 2N-1 for a mate in N, 0 no mate, 65535 undecided.
    static u16 IsMateByIndex(TGlobalSubregister* subregister, const TChessboard& board);
    // Writes the entry (moves, not plies) of an index.
    static void SetMateByIndex(TGlobalSubregister* subregister, u64 index, i16 value);

    std::map<u64, TGlobalSubregister*> m_mapLoaded;  // null: the type's load failed
    std::atomic<u8> m_nKeepAllCount{0};
    std::map<std::string, i64> m_mapUseCount;
    std::map<TGlobalSubregister*, TSubregisterUse> m_mapReferences;
    TPlatformRecursiveLock m_csReferences{4000};
    TPlatformRecursiveLock m_csLoaded{4000};
};

// The register of the process (set by the program entry, by tests and by tools); null: no data at all.
extern TGlobalRegister* GlobalRegisterInstance;

// Counts the changes of the register's filed types (a type loaded, a type found unavailable, a type unloaded).
// A cache of answers whose searches may load a type keeps them only while the count stays the same: a search
// that loads nothing on a count leaves every type as it found it, and so would its repetition.
u64 GlobalRegisterTypesVersion();

extern TPlatformLock GlobalRegisterLoadLock;
extern TPlatformLock PendingLoadLock;
extern std::map<u64, u64> PendingLoadMap;  // type key -> bytes claimed by its load in progress
extern TPlatformLock PrecalcDiskReadLock;
extern TPlatformLock TwoBitWriteLock;
extern TPlatformLock GlobalRegisterUseLock;

// Destroys the sub-register after taking it out of the loaded map and waiting for its references; one that is
// no longer in the map (another unload took it) is left to that unload.
void UnloadSubregister(TGlobalRegister& reg, TGlobalSubregister* subregister, bool bForce);
// Unloads all sub-registers (waiting for their references), or only those nobody references.
void ReleaseGlobalRegisterBuffers(TGlobalRegister& reg, bool bOnlyUnused);
// Raises or lowers the keep-everything count (with the type's use count).
void CountGlobalRegisterUse(const std::string& posType, bool bIncrement);
// With exactly one type in use (CountGlobalRegisterUse) that is the sub-register's type with one letter
// turned into a pawn of its colour: the position in `name` of that letter; else 255.
u8 FindRemovableLetterForRelatedPosType(const TGlobalSubregister& subregister, const std::string& name);
