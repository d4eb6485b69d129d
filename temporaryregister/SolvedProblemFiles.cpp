// The solved-problem files of a problem's start position: ".cspdb" (the entries of the plain register)
// and ".cpdb" (the summary of the last solve).
//
// Neither file has room for a header. The records of a ".cspdb" file are read until a read fails; a record
// that contradicts an earlier one ends the load with the register's text, the records before it kept. The only
// values checked are those that reach a board: the squares of defence moves and of key moves; a record or key
// that fails the check is left out and the rest is read.
#include <cstddef>
#include <cstdio>
#include <filesystem>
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

// A defence move of a ".cspdb" record is handed to the best-defence analysis as a move of the position (from
// square in byte 0, to square in byte 1).
bool IsMoveOnTheBoard(u32 move) { return (move & 0xFF) < 64 && ((move >> 8) & 0xFF) < 64; }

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
    if (bTemporary) return;
    SolvedFileName = RootId.GetSolvedProblemFileName();
    SummaryFileName = RootId.GetSolvedProblemAuxFileName();
    ClearUnderLock();
    LoadSolvedProblemRecords();
    LoadCpdbFile();
}

void TChessboardRegister<bool>::LoadSolvedProblemRecords()
{
    FILE* file = OpenRegisterFile(ToRegisterFilePath(SolvedFileName), "rb");
    if (!file) return;  // no file: the register stays empty
    struct TLoadScope {
        TChessboardRegister<bool>& Reg;
        FILE* File;
        ~TLoadScope()
        {
            std::fclose(File);
            Reg.bPruneImpliedEntries = 1;
        }
    } scope{*this, file};
    bPruneImpliedEntries = 0;
    u8 position[64];
    u8 info[12];
    // A file that ends inside a record ends the load after the last whole one.
    while (std::fread(position, 1, sizeof position, file) == sizeof position &&
           std::fread(info, 1, sizeof info, file) == sizeof info) {
        const u16 depth = ReadLE16(info);
        const u32 value = ReadLE32(info + 4);
        const bool result = info[8] != 0;
        if (depth % 2 != 0) {
            Insert(depth, position, result, &value, false);
        } else if (IsMoveOnTheBoard(value)) {
            InsertDefence(depth, position, result, &value, false);
        }
        // A record whose defence move leaves the board is left out: the analysis would index past the board
        // when it shows or plays this move as the stored defence. The rest of the file and the summary are
        // still read.
    }
}

bool TChessboardRegister<bool>::SaveSolvedProblemFile()
{
    if (bTemporary) return false;
    // As with the summary (SaveCpdbFile): the new file stands complete before the old one becomes the ".BAK"
    // copy, so that a failed write never leaves a half-written file in place of the stored results.
    TExclusiveSpinLockGuard guard(Lock);
    std::string bytes;
    for (const auto& [depth, map] : DepthMaps)
        for (const auto& [item, info] : map) AppendSolvedRecord(bytes, item, info);
    return ReplaceFileKeepingBak(ToRegisterFilePath(SolvedFileName), bytes);
}

bool TChessboardRegister<bool>::LoadCpdbFile()
{
    if (bTemporary) return false;
    const std::filesystem::path path = ToRegisterFilePath(SummaryFileName);
    FILE* file = OpenRegisterFile(path, "rb");
    if (!file) return false;
    struct TCloser {
        FILE* File;
        ~TCloser() { std::fclose(File); }
    } closer{file};
    // Read apart and taken only whole: a short file read straight into the summary would leave its first bytes
    // there, the two result marks among them, and a mark set by a broken file would read as a stored solve.
    u8 head[SummarySize];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) return false;
    // Bytes after the key moves are not read.
    std::error_code error;
    const u64 fileSize = std::filesystem::file_size(path, error);
    const u64 rest = !error && fileSize > SummarySize ? fileSize - SummarySize : 0;
    const u32 count = ReadLE32(head + 44);
    std::vector<u32> moves;
    // Refused: a file that ends before its key moves, or a key move off the board.
    bool bRefused = false;
    if (count > rest / 4) {
        bRefused = true;
    } else if (count > 0) {
        std::vector<u8> bytes(4 * (size_t)count);
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bRefused = true;
        for (u32 i = 0; !bRefused && i < count; ++i) moves.push_back(ReadLE32(bytes.data() + 4 * i));
    }
    // The key moves are played on the start position when the stored result is used: a square of 64 or more
    // would index past the board.
    for (const u32 move : moves)
        if (!IsMoveOnTheBoard(move)) bRefused = true;
    TExclusiveSpinLockGuard guard(Lock);
    std::memcpy(&Summary, head, SummarySize);
    const bool bPartialKeyOff = Summary.PartialHasKeyMove != 0 && (Summary.PartialKeyFrom >= 64 || Summary.PartialKeyTo >= 64);
    if (bPartialKeyOff) {
        // The same for the key of a partial result: that result is not used (the file was read all the same).
        Summary.HasPartialResult = 0;
    }
    if (bRefused) {
        SummaryMoves.clear();
        // Left set without its moves, the mark would read as a complete solve that found no key: a file whose
        // moves cannot be read would answer "no solution" without a search.
        Summary.HasCompleteResult = 0;
        return false;
    }
    SummaryMoves = std::move(moves);
    return true;
}

bool TChessboardRegister<bool>::SaveCpdbFile()
{
    if (bTemporary) return false;
    std::string bytes;
    {
        TSharedSpinLockGuard guard(Lock);
        bytes.assign(reinterpret_cast<const char*>(&Summary), SummarySize);
        // The count always says how many moves follow. Written as held, a count without the complete mark
        // (left by a file whose moves could not be read) would stand before no moves, and the reader refuses such
        // a file as ending before its key moves: the program could not read back its own summary.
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
    // Without a key the key bytes of the record before stay; only the found field says there is none. The
    // record stores the key move that is given, and none is given here. Every reader takes the key bytes only
    // under the found field (the stored-result look-up, and the match above), so the bytes left over change
    // no answer and no "no key" result can read as a key.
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
