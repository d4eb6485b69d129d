// Saving and loading the temporary register (".tmpReg" files).
//
// A register file is outside input. The loader reads it 68 bytes at a time and enters every whole record: a
// position with a square that holds no figure code marks the load as read with errors (it is entered all the
// same), a record with both counts 0 enters nothing, and data that end inside a header or a record end the load
// read with errors (the records before stay). No value of a record indexes anything: the counts are only
// compared with the plies of a search, and the position is a key of the hash table.
#include "temporaryregister/TemporaryRegisterFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// Where the records of a load come from: the open file itself (a plain file), or the decoded bytes of a packed one.
class TRegisterLoadSource {
public:
    TRegisterLoadSource(FILE* file, u64 fileSize) : m_File(file), m_Size(fileSize) {}
    explicit TRegisterLoadSource(const std::vector<u8>& bytes) : m_Data(bytes.data()), m_Size(bytes.size()) {}

    // Up to n bytes; fewer at the end of the data.
    size_t Read(u8* out, size_t n)
    {
        size_t got;
        if (m_File) {
            got = std::fread(out, 1, n, m_File);
        } else {
            got = (size_t)std::min<u64>(n, m_Size - m_Consumed);
            if (got) std::memcpy(out, m_Data + m_Consumed, got);
        }
        m_Consumed += got;
        return got;
    }
    // Bytes of the data not yet consumed (of a file: of its size as the caller gave it).
    u64 Left() const { return m_Consumed < m_Size ? m_Size - m_Consumed : 0; }

private:
    FILE* m_File = nullptr;
    const u8* m_Data = nullptr;
    u64 m_Size = 0;
    u64 m_Consumed = 0;
};

// The packed path: the whole file, its first four bytes already read, in a buffer 16 bytes larger than the file.
std::vector<u8> ReadPackedFile(FILE* file, const u8* firstFour, u64 fileSize)
{
    // The four bytes were read from the file, so it holds at least four whatever size the caller gave.
    const u64 size = std::max<u64>(fileSize, 4);
    std::vector<u8> bytes;
    try {
        bytes.resize(size + 16);
    } catch (const std::bad_alloc&) {
        throw std::string("Error allocating memory");
    }
    std::memcpy(bytes.data(), firstFour, 4);
    if (size > 4 && std::fread(bytes.data() + 4, 1, size - 4, file) != size - 4) throw std::string("Error reading file");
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
    // Loads on several threads (a solve's workers) write lines here: without the lock two lines would mix.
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
    // The register and each table are held shared while they are written: a solve inserting meanwhile would
    // grow or rehash a bucket under the writer, which would read freed entries (a crash or a torn file).
    TSharedSpinLockGuard guard(Lock);
    auto saveTable = [&](u64 key, const TRegisterCombinedMap& table, TRecursiveRWSpinLock& tableLock,
                         TRegisterStripeLocks& stripeLocks) {
        u8 header[RegisterFileHeaderSize];
        MakeBlockHeader(header, key);
        if (std::fwrite(header, 1, sizeof header, file) != sizeof header)
            throw std::string("Cannot write in TAggregatedTemporaryChessboardRegister::SaveExact");
        *byteCount += sizeof header;
        TSharedSpinLockGuard tableGuard(tableLock);
        TRegisterAllStripesGuard stripes(stripeLocks);
        return table.SaveExact(file, sizeLimit, byteCount, level);
    };
    if (!saveTable(0, Table, TableLock, Stripes)) return false;
    for (const auto& [key, sub] : SubRegisters)
        if (!saveTable((u64)key, sub->Table, sub->TableLock, sub->Stripes)) return false;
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
    auto saveTable = [&](u64 key, const TRegisterCombinedMap& table, TRecursiveRWSpinLock& tableLock,
                         TRegisterStripeLocks& stripeLocks) {
        if (*byteCount > bufferSize || bufferSize - *byteCount < RegisterFileHeaderSize) return false;
        MakeBlockHeader(buffer + *byteCount, key);
        *byteCount += RegisterFileHeaderSize;
        TSharedSpinLockGuard tableGuard(tableLock);
        TRegisterAllStripesGuard stripes(stripeLocks);
        return table.SaveExactToMemory(buffer, bufferSize, byteCount, level);
    };
    if (!saveTable(0, Table, TableLock, Stripes)) return false;
    for (const auto& [key, sub] : SubRegisters)
        if (!saveTable((u64)key, sub->Table, sub->TableLock, sub->Stripes)) return false;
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
    // A register of the same size keeps its entries and the file is merged into them.
    SetBucketCount(bucketCount, true);
    u8 first[4];
    if (std::fread(first, 1, 4, file) < 4) return true;  // a file of fewer than 4 bytes holds no record
    std::vector<u8> decoded;
    const bool packed = std::memcmp(first, "LZ4 ", 4) == 0;
    if (packed) {
        // The image size at bytes 8-11 is not compared with the file: the decoder needs the image only up to
        // the file's end, and the stream must give exactly the stated unpacked size.
        const std::vector<u8> image = ReadPackedFile(file, first, fileSize);
        if (!DecodeLz4PackedImage(image.data(), image.size(), decoded)) return false;
        if (withLog) WriteDecodedDump(decoded);
    } else if (std::fseek(file, 0, SEEK_SET) != 0) {
        throw std::string("Error reading file");
    }
    TRegisterLoadSource source = packed ? TRegisterLoadSource(decoded) : TRegisterLoadSource(file, fileSize);

    bool bFaulty = false;
    u64 key = 0;
    u8 record[RegisterFileRecordSize];
    // The bytes of `record` that came from the data: a whole record, or fewer where the data end.
    size_t held = source.Read(record, sizeof record);
    // A leading record of zeros carries nothing (files of earlier programs may start with one).
    if (held == sizeof record && std::all_of(record, record + 66, [](u8 b) { return b == 0; }))
        held = source.Read(record, sizeof record);
    // Every save ends after a whole header or record, often with the headers of a few levels without records,
    // fewer bytes than a record. A header's record is therefore completed with at most the bytes the data still
    // hold: twelve bytes asked for in any case would make such a file (records followed by four or more empty
    // levels) end in a read error. Only bytes left over after the last whole header or record tell a cut file.
    bool bHeaderCompletionShort = false;
    for (;;) {
        while (held >= 4 && ReadLE32(record) == RegisterFileHeaderMark) {
            if (held < RegisterFileHeaderSize) break;  // a header cut by the end of the data
            key = ReadLE64(record + 4);
            std::memmove(record, record + RegisterFileHeaderSize, sizeof record - RegisterFileHeaderSize);
            held -= RegisterFileHeaderSize;
            if (held == sizeof record - RegisterFileHeaderSize) {
                // At most the bytes the data still hold; fewer than those is a read error.
                const size_t wanted = (size_t)std::min<u64>(RegisterFileHeaderSize, source.Left());
                const size_t got = wanted > 0 ? source.Read(record + held, wanted) : 0;
                if (got < wanted) throw std::string("Error reading file in TAggregatedTemporaryChessboardRegister::Load");
                if (got > 0 && got < RegisterFileHeaderSize) bHeaderCompletionShort = true;
                held += got;
            }
        }
        if (held == 0) break;  // the data ended after a whole header or record
        if (held < sizeof record) {
            // The data end inside a header or a record; the records before it stay in the register. Where the
            // bytes that complete a header's record run out, that is the read error of the caller. Ending here
            // quietly with success would hide lost data: a file cut short (a copy broken off) has lost the
            // records after the cut, and the window's "File has been read" would report that failure as a
            // complete load. It is read with errors instead. Every save ends after a whole header or record,
            // so a whole file never ends here: one of 4 to 67 bytes that holds only headers (an empty register
            // saved with few levels) ends after its last header above and still loads as read.
            if (bHeaderCompletionShort) throw std::string("Error reading file in TAggregatedTemporaryChessboardRegister::Load");
            bFaulty = true;
            break;
        }
        const u16 firstCount = ReadLE16(record), secondCount = ReadLE16(record + 2);
        const u8* position = record + 4;
        // A square that holds no figure code: the position cannot come from a search; it is loaded all the
        // same (no position of a board ever meets it) and the load reports the file as read with errors.
        // The squares are tested against the figure codes themselves, not for an 'e' in the FEN placement: the
        // blocked black pawn 0xA2 is a figure code of the board and is written 'e' there, so a file of a solve
        // with blocked pawns would be reported as read with errors; and a byte without the colour bits is
        // written 'E', so such a damaged record would pass as sound.
        if (!AreValidRegisterSquares(position)) bFaulty = true;
        const u32 heur = (u32)key, heurParams = (u32)(key >> 32);
        auto insert = [&](u16 count, bool isMate) {
            if (count == 0) return;
            if (key != 0) AddWithFlag(count, position, heur, heurParams, isMate ? 0 : 1);
            else if (MakeRoomForEntry()) InsertLoadedEntry(count, position, isMate);
        };
        insert(firstCount, true);
        insert(secondCount, false);
        if (withLog) LogTmpRegLoadLine((i16)firstCount, (i16)secondCount, (i32)heur, (i32)heurParams, position);
        held = source.Read(record, sizeof record);
    }
    return !bFaulty;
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
            result.Error = "Register file read with errors (a position with a square that holds no figure code, or a file "
                           "that ends inside a record), or a packed image that cannot be unpacked: " + DescribeRegisterPath(path);
    } catch (const std::string& text) {
        result.Error = text;
    }
    std::fclose(file);
    return result;
}
