#include "tablebase/TablebaseCacheFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "core/ChessboardId.h"
#include "platform/Files.h"
#include "problems/FenReader.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseSettings.h"

namespace {

constexpr size_t kRecordHead = 8;  // L, count byte, result, dtm (2), dtz, count (2) beside the key

std::atomic<TTablebaseMessageHook> MessageHook{nullptr};

// No two threads of the process read or append cache files at the same time; taken before the cache's lock.
// A spin lock: 0 free. A waiter spins while it is held, and after 4,000 spins yields the processor on every
// further spin.
std::atomic<int32_t> TablebaseFileLock{0};

class TTablebaseFileLockGuard {
public:
    TTablebaseFileLockGuard()
    {
        for (;;) {
            for (u32 spins = 0; TablebaseFileLock.load() > 0; ++spins)
                if (spins >= 4000) std::this_thread::yield();
            if (TablebaseFileLock.fetch_add(1) + 1 <= 1) return;
            TablebaseFileLock.fetch_sub(1);
        }
    }
    ~TTablebaseFileLockGuard() { TablebaseFileLock.fetch_sub(1); }
    TTablebaseFileLockGuard(const TTablebaseFileLockGuard&) = delete;
    TTablebaseFileLockGuard& operator=(const TTablebaseFileLockGuard&) = delete;
};
// The name of the last file whose opening for append failed (under the file lock): a failure to open the same
// file again is not reported again.
std::string LastFailedAppendFile;

void ShowTablebaseMessage(TTablebaseMessageOwner owner, const std::string& caption, const std::string& text)
{
    if (const TTablebaseMessageHook hook = MessageHook.load()) {
        hook(owner, caption, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

u16 ReadU16(const unsigned char* p) { return (u16)(p[0] | (p[1] << 8)); }

// A board with its own ply stack on which the keys of a file are parsed, made once per file. The board the
// caller hands in is left untouched: its ply stack is the one the caller's searches and the window read, and a
// key parsed into its root would stand there in place of their position until it was restored (a wrong board
// for every reader meanwhile), and for good when the parser's error ended the reading before the restore.
class TScratchBoard {
public:
    TScratchBoard()
    {
        std::memset(static_cast<void*>(&m_Board), 0, sizeof m_Board);
        m_Board.InitEmpty(true);
    }
    ~TScratchBoard() { m_Board.ReleasePlyStack(); }
    TScratchBoard(const TScratchBoard&) = delete;
    TScratchBoard& operator=(const TScratchBoard&) = delete;

    bool IsFen(const std::string& text)
    {
        m_Board.PliesLeft = m_Board.RootPliesLeft = 1;
        bool restricted = false, enPassant = false;
        return ParseFEN(m_Board, text.c_str(), restricted, enPassant);
    }

private:
    TChessboard m_Board;
};

bool IsValidRecord(const TTablebaseCacheRecord& record, u8 countByte, i16 moveCount, TScratchBoard& scratch)
{
    std::string fen = record.Key;
    std::replace(fen.begin(), fen.end(), '_', ' ');
    if (!scratch.IsFen(fen)) return false;
    const TLiChessResult& answer = record.Answer;
    if (answer.Result < kLiChessNoValue || answer.Result > kLiChessWin) return false;
    if ((u16)moveCount > kMaxLiChessMoves || (u16)moveCount != countByte) return false;
    return std::all_of(answer.Moves.begin(), answer.Moves.end(), [](const TLiChessMove& move) {
        return move.Category >= kLiChessNoValue && move.Category <= kLiChessWin && move.From != move.To &&
               move.From < 64 && move.To < 64;
    });
}

bool SameMove(const TLiChessMove& a, const TLiChessMove& b)
{
    return a.From == b.From && a.To == b.To && (a.Promotion & 31) == (b.Promotion & 31) &&
           a.Category == b.Category && a.GetDtm() == b.GetDtm() && a.Dtz == b.Dtz;
}

bool SameAnswer(const TLiChessResult& a, const TLiChessResult& b)
{
    return a.Result == b.Result && a.Dtm == b.Dtm && a.Dtz == b.Dtz && a.MoveCount == b.MoveCount &&
           std::equal(a.Moves.begin(), a.Moves.end(), b.Moves.begin(), b.Moves.end(), SameMove);
}

std::string CurrentFolderText()
{
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

}  // namespace

TTablebaseMessageHook SetTablebaseMessageHook(TTablebaseMessageHook hook) { return MessageHook.exchange(hook); }

std::string GetTablebaseCacheFileName(const TChessboard& startBoard)
{
    TChessboardId id;
    id.FromChessboard(startBoard.Fields);
    return id.GetLiChessCacheFileName();
}

std::string EncodeTablebaseCacheRecord(const std::string& key, const TLiChessResult& answer)
{
    if (key.empty() || key.size() > 255 || answer.MoveCount < 0 || answer.MoveCount > kMaxLiChessMoves ||
        (size_t)answer.MoveCount != answer.Moves.size())
        return {};
    std::string record;
    record.reserve(kRecordHead + key.size() + 8 * answer.Moves.size());
    record.push_back((char)key.size());
    record.push_back((char)answer.MoveCount);
    record += key;
    record.push_back((char)answer.Result);
    record.push_back((char)(answer.Dtm & 0xFF));
    record.push_back((char)(answer.Dtm >> 8));
    record.push_back((char)answer.Dtz);
    record.push_back((char)(answer.MoveCount & 0xFF));
    record.push_back((char)((u16)answer.MoveCount >> 8));
    if (!answer.Moves.empty())
        record.append(reinterpret_cast<const char*>(answer.Moves.data()), answer.Moves.size() * sizeof(TLiChessMove));
    return record;
}

namespace {

enum class TRecordRead { Whole, Cut, Bad };

// The record at the start of the bytes: Whole (in `record`, taking `size` bytes), Cut when it runs past the
// bytes, Bad for a key length of 0 or, with a scratch board to check it on, one breaking the record rules.
TRecordRead DecodeRecord(std::string_view bytes, TScratchBoard* scratch, TTablebaseCacheRecord& record, size_t& size)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t left = bytes.size();
    if (left < 2) return TRecordRead::Cut;
    const size_t keyLength = data[0];
    const u8 countByte = data[1];
    if (keyLength == 0) return TRecordRead::Bad;
    size = kRecordHead + keyLength + 8 * (size_t)countByte;
    if (left < size) return TRecordRead::Cut;
    const unsigned char* p = data + 2;
    record = TTablebaseCacheRecord{};
    record.Key.assign(reinterpret_cast<const char*>(p), keyLength);
    p += keyLength;
    record.Answer.Result = (i8)p[0];
    record.Answer.Dtm = ReadU16(p + 1);
    record.Answer.Dtz = p[3];
    const i16 moveCount = (i16)ReadU16(p + 4);
    record.Answer.Moves.resize(countByte);
    if (countByte > 0) std::memcpy(record.Answer.Moves.data(), p + 6, 8 * (size_t)countByte);
    // The record holds as many moves as its low count byte says, and so many are counted. A validated record
    // has its 16-bit move count equal to that byte; in an unchecked one a different count would make the
    // answer's readers index its moves past the array (a read past a buffer) or leave moves uncounted.
    record.Answer.MoveCount = countByte;
    if (scratch && !IsValidRecord(record, countByte, moveCount, *scratch)) return TRecordRead::Bad;
    return TRecordRead::Whole;
}

// The whole records at the start of the bytes: true when every one of them is sound (or no check was asked for);
// `used` tells how many bytes they take, the rest being the start of a record that runs past the bytes. False at
// the first bad record.
bool DecodeWholeRecords(std::string_view bytes, TScratchBoard* scratch, std::vector<TTablebaseCacheRecord>& records,
                        size_t& used)
{
    used = 0;
    while (used < bytes.size()) {
        TTablebaseCacheRecord record;
        size_t size = 0;
        const TRecordRead read = DecodeRecord(bytes.substr(used), scratch, record, size);
        if (read == TRecordRead::Bad) return false;
        if (read == TRecordRead::Cut) return true;
        records.push_back(std::move(record));
        used += size;
    }
    return true;
}

std::unique_ptr<TScratchBoard> MakeScratchBoard(bool validate)
{
    if (!validate) return nullptr;
    return std::make_unique<TScratchBoard>();
}

}  // namespace

bool DecodeTablebaseCacheRecords(std::string_view bytes, bool validate, std::vector<TTablebaseCacheRecord>& records)
{
    std::unique_ptr<TScratchBoard> scratch;
    if (validate && !bytes.empty()) {
        try {
            scratch = MakeScratchBoard(true);
        } catch (...) {
            return false;  // no memory to check the keys with: nothing is taken
        }
    }
    size_t used = 0;
    return DecodeWholeRecords(bytes, scratch.get(), records, used) && used == bytes.size();
}

namespace {

// The messages of an append or a load are gathered under the locks and shown after they are released: a box
// shown under the cache's lock would hold every look-up of a running solve for as long as it stays open, and one
// under the file lock every append and load.
struct TTablebaseMessage {
    std::string Caption;
    std::string Text;
};

// The work of an append under the file lock; the message, if any, is shown by the caller after the lock.
bool AppendRecordLocked(const std::string& record, const std::string& fileName, std::vector<TTablebaseMessage>& messages)
{
    const TTablebaseFileLockGuard guard;
    const std::filesystem::path path(fileName);
    if (path.has_parent_path() && !DoesFolderExist(path.parent_path())) CreateFolder(path.parent_path());
    std::FILE* file = std::fopen(fileName.c_str(), "ab");
    if (!file) {
        if (fileName == LastFailedAppendFile) return false;
        messages.push_back(
            {"", "Error writing do file " + fileName + "\n\nCurrent directory = " + CurrentFolderText()});
        LastFailedAppendFile = fileName;
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    const long sizeBefore = std::ftell(file);
    const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    // Leave only whole records behind: a later reading would stop at a cut one.
    std::error_code error;
    if (sizeBefore >= 0) std::filesystem::resize_file(path, (uintmax_t)sizeBefore, error);
    return false;
}

constexpr size_t kReadBlock = 16384;
// Below this many unread bytes the buffer is refilled; the buffer has room for a block and that much.
constexpr size_t kRefillBelow = 1024;
constexpr size_t kBufferBytes = kReadBlock + kRefillBelow;

// The caller holds `TablebaseCacheLock`. A duplicate's warning is only gathered here, not shown: a box shown
// under that lock would hang every engine thread and look-up thread that asks the cache until it is closed.
void StoreRecordLocked(TTablebaseCache& cache, const TTablebaseCacheRecord& record, const std::string& fileName,
                       std::vector<TTablebaseMessage>& messages)
{
    const auto previous = cache.StoreLoadedLocked(record.Key, record.Answer);
    if (previous && EngineSettings.WarningOnLichessDataRepetition)
        messages.push_back({"Warning", "Duplicate entry " + record.Key + "\nwhile reading file " + fileName +
                                           (SameAnswer(previous->Answer, record.Answer) ? "\n\nBoth entries are the same"
                                                                                        : "\n\nEntries differ")});
}

// The file is read into a buffer of 17,408 bytes, 16,384 at first. The records are taken one after the other
// from the buffer; once fewer than 1,024 bytes of it are unread (and it held at least that many, and the last
// read gave data), the unread bytes move to its front and the file fills it up behind them to 16,384 bytes. A
// record that runs past the bytes read (one of more than 1,024 bytes near the end of the buffer) is completed
// from the file the same way before it is taken; the longest record, 2,303 bytes, always fits.
bool LoadFileLocked(const std::string& fileName, bool validate, std::vector<TTablebaseMessage>& messages)
{
    const TTablebaseFileLockGuard guard;
    // A file that does not open (most problems have none) is no error; a folder of its name counts as such a file
    // on every system.
    if (DoesFolderExist(fileName)) return false;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), std::fclose);
    if (!file) return false;
    std::unique_ptr<TScratchBoard> scratch;
    std::unique_ptr<char[]> buffer;
    try {
        scratch = MakeScratchBoard(validate);
        buffer = std::make_unique<char[]>(kBufferBytes);
    } catch (...) {
        messages.push_back({"Error", "Error reading file " + fileName});
        return false;  // no memory to check the keys with or to read into: nothing is taken
    }
    TTablebaseCache& cache = GetTablebaseCache();
    // `TablebaseCacheLock` is held while the file is parsed and released only around each read of the file, so
    // that the cache's other users wait for no disk read. The error and warning boxes are shown by the caller
    // once both locks are released: under the cache's lock a box left open would hang every solving thread that
    // asks the cache.
    std::unique_lock<TPlatformLock> cacheLock(cache.GetLock(), std::defer_lock);
    size_t filled = 0, at = 0, lastRead = 0;
    // Moves the unread bytes to the front and reads behind them up to a block. A file that opens and then cannot
    // be read is not read to its end: it is reported like a bad record, as the records after the failed read
    // would be lost without a word.
    const auto refill = [&]() -> bool {
        const size_t unread = filled - at;
        std::memmove(buffer.get(), buffer.get() + at, unread);
        filled = unread;
        at = 0;
        if (cacheLock.owns_lock()) cacheLock.unlock();
        const size_t want = kReadBlock > unread ? kReadBlock - unread : 0;
        lastRead = want ? std::fread(buffer.get() + filled, 1, want, file.get()) : 0;
        cacheLock.lock();
        filled += lastRead;
        if (lastRead < want && std::ferror(file.get())) {
            messages.push_back({"Error", "Error reading file " + fileName});
            return false;
        }
        return true;
    };
    if (!refill()) return false;
    while (at < filled) {
        TTablebaseCacheRecord record;
        size_t size = 0;
        const TRecordRead read = DecodeRecord(std::string_view(buffer.get() + at, filled - at), scratch.get(), record, size);
        if (read == TRecordRead::Cut && lastRead > 0) {
            if (!refill()) return false;
            continue;
        }
        // A bad record, or one cut by the end of the file: the reading stops there; the records before it stay.
        if (read != TRecordRead::Whole) {
            messages.push_back({"Error", "Error reading file " + fileName});
            return false;
        }
        StoreRecordLocked(cache, record, fileName, messages);
        at += size;
        if (filled - at < kRefillBelow && filled >= kRefillBelow && lastRead > 0 && !refill()) return false;
    }
    return true;
}

void ShowMessages(TTablebaseMessageOwner owner, const std::vector<TTablebaseMessage>& messages)
{
    for (const TTablebaseMessage& message : messages) ShowTablebaseMessage(owner, message.Caption, message.Text);
}

}  // namespace

bool AppendTablebaseCacheEntry(const std::string& key, const TLiChessResult& answer, const std::string& fileName)
{
    if (EngineSettings.Tablebase.IsSecondInstance || fileName.empty()) return false;
    const std::string record = EncodeTablebaseCacheRecord(key, answer);
    if (record.empty()) return false;
    std::vector<TTablebaseMessage> messages;
    const bool written = AppendRecordLocked(record, fileName, messages);
    ShowMessages(TTablebaseMessageOwner::None, messages);
    return written;
}

bool LoadTablebaseCacheFileNamed(const std::string& fileName, bool validate, TTablebaseMessageOwner owner)
{
    std::vector<TTablebaseMessage> messages;
    const bool whole = LoadFileLocked(fileName, validate, messages);
    ShowMessages(owner, messages);
    return whole;
}

bool LoadTablebaseCacheFile(TTablebaseMessageOwner owner, const TChessboard& startBoard, bool validate)
{
    try {
        return LoadTablebaseCacheFileNamed(GetTablebaseCacheFileName(startBoard), validate, owner);
    } catch (const std::string&) {
        return false;  // no position id for this board: it has no cache file
    }
}
