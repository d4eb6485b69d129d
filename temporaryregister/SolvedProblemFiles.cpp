// The solved-problem files of a problem's start position: ".cspdb" (the entries of the plain register)
// and ".cpdb" (the summary of the last solve).
//
// Neither file has room for a header, so every record is checked before anything is used: a file that is
// truncated or holds a record this program cannot have written is refused whole.
#include <cstddef>
#include <ctime>
#include <vector>

#include "platform/Files.h"
#include "temporaryregister/ChessboardRegister.h"
#include "temporaryregister/RegisterFileUtils.h"

namespace {

constexpr size_t SolvedRecordSize = 76;
constexpr size_t SummarySize = sizeof(TSolvedProblemSummary);

static_assert(offsetof(TSolvedProblemSummary, PartialDate) == 4);
static_assert(offsetof(TSolvedProblemSummary, PartialKeyFrom) == 24);
static_assert(offsetof(TSolvedProblemSummary, CompleteDate) == 28);
static_assert(offsetof(TSolvedProblemSummary, CompleteMoveCount) == 44);

// One 76-byte record of a ".cspdb" file, read in place: position, depth, move, result.
struct TSolvedProblemRecord {
    const u8* Position;
    u16 Depth;
    u32 Value;
    bool Result;
};

TSolvedProblemRecord ReadSolvedRecord(const u8* p)
{
    return TSolvedProblemRecord{p, ReadLE16(p + 64), ReadLE32(p + 68), p[72] != 0};
}

// Empty when the record may have been written by this program; else why not.
std::string CheckSolvedRecord(const u8* p)
{
    const u16 depth = ReadLE16(p + 64);
    if (depth == 0 || depth > MaxRegisterDepth) return "depth " + std::to_string(depth) + " out of range";
    if (p[72] > 1) return "result byte " + std::to_string(p[72]);
    if (!AreValidRegisterSquares(p)) return "a square holds no figure code";
    return {};
}

void AppendSolvedRecord(std::string& out, const TChessboardRegisterItem& item, const TSubproblemRegisterInfo<bool>& info)
{
    u8 record[SolvedRecordSize] = {};
    std::memcpy(record, item.Fields, 64);
    WriteLE16(record + 64, info.Depth);
    WriteLE16(record + 66, info.Revision);
    WriteLE32(record + 68, info.Value);
    record[72] = info.Result ? 1 : 0;
    out.append(reinterpret_cast<const char*>(record), sizeof record);
}

void StampLocalNow(u32& date, u32& time)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    date = (u32)((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
    time = (u32)(local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec);
}

std::string MakeCorruptFileText(const std::string& name, const std::string& reason)
{
    return "Corrupt solved-problem file " + name + ": " + reason;
}

} // namespace

void TChessboardRegister<bool>::ClearUnderLock()
{
    TExclusiveSpinLockGuard guard(Lock);
    Clear();
}

void TChessboardRegister<bool>::SetPositionAndLoad(const u8* position)
{
    if (std::memcmp(position, RootPosition.Fields, 64) == 0) return;
    RootId.FromChessboard(position);
    RootPosition = TChessboardRegisterItem::FromFields(position);
    ClearUnderLock();
    FileError.clear();
    if (bTemporary) return;
    SolvedFileName = RootId.GetSolvedProblemFileName();
    SummaryFileName = RootId.GetSolvedProblemAuxFileName();
    ClearUnderLock();
    LoadSolvedProblemRecords();
    LoadCpdbFile();
}

void TChessboardRegister<bool>::LoadSolvedProblemRecords()
{
    std::string bytes;
    if (!ReadWholeFile(ToRegisterFilePath(SolvedFileName), bytes)) return;
    const u8* data = reinterpret_cast<const u8*>(bytes.data());
    if (bytes.size() % SolvedRecordSize != 0) {
        FileError = MakeCorruptFileText(SolvedFileName, "the file ends inside a record");
        throw FileError;
    }
    for (size_t offset = 0; offset < bytes.size(); offset += SolvedRecordSize) {
        const std::string reason = CheckSolvedRecord(data + offset);
        if (reason.empty()) continue;
        FileError = MakeCorruptFileText(SolvedFileName, reason + " in the record at byte " + std::to_string(offset));
        throw FileError;
    }
    bPruneImpliedEntries = 0;
    try {
        // The defences first: they do not count against the capacity, but a full register takes no more of
        // them. Read after the results that filled it, the file's defences would be lost or kept by the
        // order of its records, and a save (which writes by depth) would read back as something else.
        for (const bool defences : {true, false})
            for (size_t offset = 0; offset < bytes.size(); offset += SolvedRecordSize) {
                const TSolvedProblemRecord r = ReadSolvedRecord(data + offset);
                if (((r.Depth & 1) == 0) != defences) continue;
                if (defences) InsertDefence(r.Depth, r.Position, r.Result, &r.Value, false);
                else Insert(r.Depth, r.Position, r.Result, &r.Value, false);
            }
    } catch (...) {
        // A file that contradicts itself is not used at all.
        bPruneImpliedEntries = 1;
        ClearUnderLock();
        throw;
    }
    bPruneImpliedEntries = 1;
}

bool TChessboardRegister<bool>::SaveSolvedProblemFile()
{
    if (bTemporary) return false;
    TExclusiveSpinLockGuard guard(Lock);
    std::string bytes;
    for (const auto& [depth, map] : DepthMaps)
        for (const auto& [item, info] : map) AppendSolvedRecord(bytes, item, info);
    return ReplaceFileKeepingBak(ToRegisterFilePath(SolvedFileName), bytes);
}

bool TChessboardRegister<bool>::LoadCpdbFile()
{
    if (bTemporary) return false;
    std::string bytes;
    if (!ReadWholeFile(ToRegisterFilePath(SummaryFileName), bytes)) return false;
    const u8* data = reinterpret_cast<const u8*>(bytes.data());
    std::string reason;
    u64 count = 0;
    if (bytes.size() < SummarySize) {
        reason = "shorter than its summary";
    } else {
        count = ReadLE32(data + 44);
        if (data[2] > 1 || data[3] > 1) reason = "invalid result marks";
        else if (bytes.size() - SummarySize != 4 * count) reason = "the number of key moves does not match the file size";
    }
    for (u64 i = 0; reason.empty() && i < count; ++i) {
        const u8* move = data + SummarySize + 4 * i;
        if (move[0] >= 64 || move[1] >= 64) reason = "a key move leaves the board";
    }
    TExclusiveSpinLockGuard guard(Lock);
    if (!reason.empty()) {
        ResetSummary();
        FileError = MakeCorruptFileText(SummaryFileName, reason);
        return false;
    }
    std::memcpy(&Summary, data, SummarySize);
    SummaryMoves.assign(count, 0);
    for (u64 i = 0; i < count; ++i) SummaryMoves[i] = ReadLE32(data + SummarySize + 4 * i);
    return true;
}

bool TChessboardRegister<bool>::SaveCpdbFile()
{
    if (bTemporary) return false;
    std::string bytes;
    {
        TSharedSpinLockGuard guard(Lock);
        bytes.assign(reinterpret_cast<const char*>(&Summary), SummarySize);
        // The count always says how many moves follow, so that the file is read back whole.
        const u32 moveCount = Summary.HasCompleteResult == 1 ? (u32)SummaryMoves.size() : 0;
        WriteLE32(reinterpret_cast<u8*>(bytes.data()) + 44, moveCount);
        for (u32 i = 0; i < moveCount; ++i) {
            u8 le[4];
            WriteLE32(le, SummaryMoves[i]);
            bytes.append(reinterpret_cast<const char*>(le), 4);
        }
    }
    // The old file becomes the ".BAK" copy as always, but only after the new contents stand complete beside
    // it: renamed first and then written in place, a failed write (a full disk) would leave a half-written
    // file, which the next load refuses, so that the stored results would be lost with it.
    return ReplaceFileKeepingBak(ToRegisterFilePath(SummaryFileName), bytes);
}

void TChessboardRegister<bool>::RecordPartialResult(u16 plies, u32 milliseconds, const TMove* keyMove)
{
    const u8 promotion = keyMove ? (u8)(keyMove->Promotion & FT_TYPE_MASK) : 0;
    TExclusiveSpinLockGuard guard(Lock);
    // The same key found again leaves the record and its file as they are. Only a valid record that says a key
    // was found counts: the key bytes of an invalid record are zero, and those of a record without a key are the
    // left-over of an earlier key, so comparing with them would keep "no key" (or no record) for a key found now.
    if (keyMove && Summary.HasPartialResult == 1 && Summary.PartialHasKeyMove == 1 &&
        Summary.PartialKeyFrom == keyMove->From && Summary.PartialKeyTo == keyMove->To &&
        Summary.PartialKeyPromotion == promotion)
        return;
    Summary.Plies = plies;
    Summary.HasPartialResult = 1;
    StampLocalNow(Summary.PartialDate, Summary.PartialTime);
    Summary.PartialMilliseconds = milliseconds;
    Summary.PartialRevision = RegisterRevisionStamp;
    Summary.PartialHasKeyMove = keyMove ? 1 : 0;
    // Without a key the key bytes of the record before stay; only the found field says there is none.
    if (!keyMove) return;
    Summary.PartialKeyFrom = keyMove->From;
    Summary.PartialKeyTo = keyMove->To;
    Summary.PartialKeyPromotion = promotion;
}

void TChessboardRegister<bool>::RecordCompleteResult(u16 plies, u32 milliseconds, const std::vector<u32>& keyMoves,
                                                     u8 movesFlag)
{
    TExclusiveSpinLockGuard guard(Lock);
    Summary.Plies = plies;
    Summary.HasCompleteResult = 1;
    StampLocalNow(Summary.CompleteDate, Summary.CompleteTime);
    Summary.CompleteMilliseconds = milliseconds;
    Summary.CompleteRevision = RegisterRevisionStamp;
    Summary.CompleteMoveCount = (u32)keyMoves.size();
    SummaryMoves = keyMoves;
    SummaryMovesFlag = movesFlag;
}
