// Saving and loading the temporary register (".tmpReg" files).
//
// A register file is outside input. The layout has no room for a signature, so the loader checks every
// header and record (against the file size, the count range and the figure codes) and enters each record only
// once it passed: the records before the first fault are read, nothing after it, and the load then reports
// the file as read with errors. A file that is not a register at all fails at its first bytes and changes
// nothing.
#include "temporaryregister/TemporaryRegisterFile.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

#include "platform/Files.h"
#include "temporaryregister/Lz4PackedImage.h"
#include "temporaryregister/RegisterFileUtils.h"

namespace {

constexpr const char* LoadLogName = "TmpRegLoad.log";
constexpr const char* DecodedDumpName = "UncompressedTmpRegLoadData.tmpReg";
constexpr u32 LoadLogLinesPerOpen = 65536;

void MakeBlockHeader(u8* out, u64 key)
{
    WriteLE32(out, RegisterFileHeaderMark);
    WriteLE64(out + 4, key);
}

// One 68-byte record of a register file, read in place, with the key of the block it stands in.
struct TRegisterFileRecord {
    u64 Key;
    u16 First;
    u16 Second;
    const u8* Position;
};

// Walks a plain register image: empty text when it is well formed, else the fault. `use` gets each record.
template <class TUse>
std::string ParseRegisterImage(const u8* data, u64 size, TUse&& use)
{
    if (size > 0 && size < 4) return "the file is too short to hold a block";
    u64 pos = 0;
    // A leading record of zeros carries nothing (files of earlier programs may start with one).
    if (size >= RegisterFileRecordSize && std::all_of(data, data + 66, [](u8 b) { return b == 0; }))
        pos = RegisterFileRecordSize;
    u64 key = 0;
    while (pos < size) {
        const u64 left = size - pos;
        const std::string where = " at byte " + std::to_string(pos);
        if (left >= 4 && ReadLE32(data + pos) == RegisterFileHeaderMark) {
            if (left < RegisterFileHeaderSize) return "the file ends inside a block header" + where;
            key = ReadLE64(data + pos + 4);
            pos += RegisterFileHeaderSize;
            continue;
        }
        if (left < RegisterFileRecordSize) return "the file ends inside a record" + where;
        const TRegisterFileRecord r{key, ReadLE16(data + pos), ReadLE16(data + pos + 2), data + pos + 4};
        if (r.First == 0 && r.Second == 0) return "a record without counts" + where;
        if (r.First > MaxRegisterDepth || r.Second > MaxRegisterDepth) return "a count out of range" + where;
        if (!AreValidRegisterSquares(r.Position)) return "a square holds no figure code" + where;
        use(r);
        pos += RegisterFileRecordSize;
    }
    return {};
}

std::vector<u8> ReadWholeOpenFile(FILE* file, u64 size)
{
    std::vector<u8> bytes;
    try {
        bytes.resize(size + 16);  // room the packed path may use beyond the image
    } catch (const std::bad_alloc&) {
        throw std::string("Error allocating memory");
    }
    if (size && std::fread(bytes.data(), 1, size, file) != size) throw std::string("Error reading file");
    bytes.resize(size);
    return bytes;
}

void WriteDecodedDump(const std::vector<u8>& bytes)
{
    FILE* dump = std::fopen(DecodedDumpName, "wb");
    if (!dump) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), dump);
    std::fclose(dump);
}

} // namespace

void LogTmpRegLoadLine(i16 first, i16 second, i32 heur, i32 heurParams, const u8* position)
{
    static std::mutex lock;
    static FILE* file = nullptr;
    static u64 lines = 0;
    std::lock_guard guard(lock);
    if (!file) {
        file = std::fopen(LoadLogName, "a");
        if (!file) return;
        if (lines == 0) std::fputs("nMovesMate/Doubtful,nMovesNoMate/NotDoubtful,Heuristics,HeurParams,FEN\n", file);
    }
    std::fprintf(file, "%d,%d,%d,%d,%s\n", (int)first, (int)second, (int)heur, (int)heurParams,
                 FormatPlacement(position).c_str());
    std::fflush(file);
    if (++lines % LoadLogLinesPerOpen == 0) {
        std::fclose(file);
        file = nullptr;
    }
}

bool TAggregatedTemporaryChessboardRegister::SaveAllLevels(FILE* file, i64 sizeLimit, u64* byteCount, i16 topLevel,
                                                           u16* levelReached)
{
    for (i32 level = topLevel; level >= 1; level -= 2) {
        if (!SaveExact(file, sizeLimit, byteCount, (u16)level)) {
            *levelReached = (u16)level;
            return false;
        }
    }
    return true;
}

bool TAggregatedTemporaryChessboardRegister::SaveExact(FILE* file, i64 sizeLimit, u64* byteCount, u16 level)
{
    TSharedSpinLockGuard guard(Lock);
    auto saveTable = [&](u64 key, const TRegisterCombinedMap& table, TRecursiveRWSpinLock& tableLock) {
        u8 header[RegisterFileHeaderSize];
        MakeBlockHeader(header, key);
        if (std::fwrite(header, 1, sizeof header, file) != sizeof header)
            throw std::string("Cannot write in TAggregatedTemporaryChessboardRegister::SaveExact");
        *byteCount += sizeof header;
        TSharedSpinLockGuard tableGuard(tableLock);
        return table.SaveExact(file, sizeLimit, byteCount, level);
    };
    if (!saveTable(0, Table, TableLock)) return false;
    for (const auto& [key, sub] : SubRegisters)
        if (!saveTable((u64)key, sub->Table, sub->TableLock)) return false;
    return true;
}

bool TAggregatedTemporaryChessboardRegister::SaveAllLevelsToMemory(u8* buffer, u64 bufferSize, u64* byteCount,
                                                                   i16 topLevel, u16* levelReached)
{
    for (i32 level = topLevel; level >= 1; level -= 2) {
        if (!SaveExactToMemory(buffer, bufferSize, byteCount, (u16)level)) {
            *levelReached = (u16)level;
            return false;
        }
    }
    return true;
}

bool TAggregatedTemporaryChessboardRegister::SaveExactToMemory(u8* buffer, u64 bufferSize, u64* byteCount, u16 level)
{
    TSharedSpinLockGuard guard(Lock);
    auto saveTable = [&](u64 key, const TRegisterCombinedMap& table, TRecursiveRWSpinLock& tableLock) {
        if (*byteCount > bufferSize || bufferSize - *byteCount < RegisterFileHeaderSize) return false;
        MakeBlockHeader(buffer + *byteCount, key);
        *byteCount += RegisterFileHeaderSize;
        TSharedSpinLockGuard tableGuard(tableLock);
        return table.SaveExactToMemory(buffer, bufferSize, byteCount, level);
    };
    if (!saveTable(0, Table, TableLock)) return false;
    for (const auto& [key, sub] : SubRegisters)
        if (!saveTable((u64)key, sub->Table, sub->TableLock)) return false;
    return true;
}

bool TAggregatedTemporaryChessboardRegister::Load(FILE* file, u32 bucketCount, u64 fileSize)
{
    return LoadRecords(file, bucketCount, fileSize, true);
}

bool TAggregatedTemporaryChessboardRegister::LoadWithoutLog(FILE* file, u32 bucketCount, u64 fileSize)
{
    return LoadRecords(file, bucketCount, fileSize, false);
}

bool TAggregatedTemporaryChessboardRegister::LoadRecords(FILE* file, u32 bucketCount, u64 fileSize, bool withLog)
{
    std::vector<u8> bytes = ReadWholeOpenFile(file, fileSize);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "LZ4 ", 4) == 0) {
        // The packer records the image size in the header: a packed register file fills its file exactly.
        if (bytes.size() < Lz4ImageHeaderSize || ReadLE32(bytes.data() + 8) != bytes.size()) return false;
        std::vector<u8> decoded;
        if (!DecodeLz4PackedImage(bytes.data(), bytes.size(), decoded)) return false;
        bytes.swap(decoded);
        if (withLog) WriteDecodedDump(bytes);
    }
    // The bucket count is set with the first record that passed, so that a file with none changes nothing.
    bool bBucketsSet = false;
    const std::string fault = ParseRegisterImage(bytes.data(), bytes.size(), [&](const TRegisterFileRecord& r) {
        if (!bBucketsSet) {
            SetBucketCount(bucketCount, true);
            bBucketsSet = true;
        }
        const u32 heur = (u32)r.Key, heurParams = (u32)(r.Key >> 32);
        auto insert = [&](u16 count, bool isMate) {
            if (count == 0) return;
            if (r.Key != 0) AddWithFlag(count, r.Position, heur, heurParams, isMate ? 0 : 1);
            else if (MakeRoomForEntry()) InsertLoadedEntry(count, r.Position, isMate);
        };
        insert(r.First, true);
        insert(r.Second, false);
        if (withLog) LogTmpRegLoadLine((i16)r.First, (i16)r.Second, (i32)heur, (i32)heurParams, r.Position);
    });
    if (!bBucketsSet && fault.empty()) SetBucketCount(bucketCount, true);
    return fault.empty();
}

namespace {

// The packed save builds the plain form in memory first: up to five times the size limit (packing shrinks
// register files a lot), at most 1 GiB.
constexpr u64 PackedPlainFactor = 5;
constexpr u64 MaxPackedPlainBytes = 1ull << 30;

// Bytes the plain form of the register takes at most: every entry is written once at most.
u64 EstimatePlainSize(const TAggregatedTemporaryChessboardRegister& reg, i16 topLevel)
{
    TSharedSpinLockGuard guard(reg.Lock);
    const u64 levels = topLevel >= 1 ? (u64)(topLevel + 1) / 2 : 0;
    const u64 blocks = levels * (1 + reg.SubRegisters.size());
    const u64 entries = (u64)reg.TableCount.load() + (u64)reg.DoubtfulElementsIn.load();
    return blocks * RegisterFileHeaderSize + entries * RegisterFileRecordSize;
}

// False when the plain form cannot be built or packed in memory; the caller then saves plain.
bool SavePacked(TAggregatedTemporaryChessboardRegister& reg, const std::filesystem::path& path, u64 sizeLimitBytes,
                i16 topLevel, TTmpRegSaveResult& result)
{
    const u64 plainLimit = sizeLimitBytes >= MaxPackedPlainBytes / PackedPlainFactor ? MaxPackedPlainBytes
                                                                                      : sizeLimitBytes * PackedPlainFactor;
    std::vector<u8> plain, image;
    u64 room = std::min(plainLimit, EstimatePlainSize(reg, topLevel));
    for (;;) {
        try {
            plain.assign(room, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        result = TTmpRegSaveResult{};
        result.Complete = reg.SaveAllLevelsToMemory(plain.data(), plain.size(), &result.Bytes, topLevel, &result.LevelReached);
        if (result.Complete || room >= plainLimit) break;
        room = plainLimit;  // the counts were a moment old: try again with all the room allowed
    }
    // With no level to save the file stays empty.
    if (result.Bytes > 0 && !EncodeLz4PackedImage(plain.data(), result.Bytes, image)) return false;
    plain = std::vector<u8>();
    const std::string_view view(reinterpret_cast<const char*>(image.data()), image.size());
    if (!WriteFileReplacing(path, view)) result.Error = "Cannot write the file " + DescribeRegisterPath(path);
    result.Written = result.Error.empty();
    return true;
}

TTmpRegSaveResult SavePlain(TAggregatedTemporaryChessboardRegister& reg, const std::filesystem::path& path,
                            u64 sizeLimitBytes, i16 topLevel)
{
    TTmpRegSaveResult result;
    std::filesystem::path fresh = path;
    fresh += ".new";
    FILE* file = OpenRegisterFile(fresh, "wb");
    if (!file) {
        result.Error = "Cannot create the file " + DescribeRegisterPath(fresh);
        return result;
    }
    try {
        const i64 limit = (i64)std::min<u64>(sizeLimitBytes, (u64)INT64_MAX);
        result.Complete = reg.SaveAllLevels(file, limit, &result.Bytes, topLevel, &result.LevelReached);
    } catch (const std::string& error) {
        result.Error = error;
    }
    if (std::fflush(file) != 0 && result.Error.empty()) result.Error = "Cannot write the file " + DescribeRegisterPath(fresh);
    if (std::fclose(file) != 0 && result.Error.empty()) result.Error = "Cannot write the file " + DescribeRegisterPath(fresh);
    if (result.Error.empty() && !MoveFileReplacing(fresh, path))
        result.Error = "Cannot replace the file " + DescribeRegisterPath(path);
    if (!result.Error.empty()) RemoveFile(fresh);
    result.Written = result.Error.empty();
    return result;
}

} // namespace

TTmpRegSaveResult SaveTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister& reg, const std::filesystem::path& path,
                                            u64 sizeLimitBytes, i16 topLevel, bool packed)
{
    TTmpRegSaveResult result;
    if (packed && SavePacked(reg, path, sizeLimitBytes, topLevel, result)) return result;
    return SavePlain(reg, path, sizeLimitBytes, topLevel);
}

TTmpRegLoadResult LoadTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister& reg, const std::filesystem::path& path,
                                            u16 plies, bool withLog)
{
    TTmpRegLoadResult result;
    std::error_code error;
    const u64 size = std::filesystem::file_size(path, error);
    FILE* file = error ? nullptr : OpenRegisterFile(path, "rb");
    if (!file) {
        result.Error = "Cannot open the file " + DescribeRegisterPath(path);
        return result;
    }
    const u32 buckets = ChooseRegisterBucketCount(plies);
    try {
        result.Loaded = withLog ? reg.Load(file, buckets, size) : reg.LoadWithoutLog(file, buckets, size);
        if (!result.Loaded)
            result.Error = "Corrupt register file (read up to its first invalid record, or not unpacked): " + DescribeRegisterPath(path);
    } catch (const std::string& text) {
        result.Error = text;
    }
    std::fclose(file);
    return result;
}
