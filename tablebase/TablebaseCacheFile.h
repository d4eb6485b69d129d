// The ".lichess" files: the answers asked during the solving of one problem, appended one record at a time to
// the file named by the problem's start position in "SavedTmpSyzygyData", and read back into the cache.
//
// Record (little-endian): key length L (1..255), move count low byte, the key (L bytes), result (i8), dtm (16
// bits), dtz (u8), move count (i16, 0..255), then 8 bytes per move (TLiChessMove). No header.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Chessboard.h"
#include "tablebase/LiChessResult.h"

// The window that owns a message box about the cache files: none, or the main window. The engine cannot reach
// the window; the program's hook knows it.
enum class TTablebaseMessageOwner : uint8_t { None, MainWindow };
// How the tablebase client tells the user about its files (caption "Error", "Warning" or empty; the information
// icon). The program installs a message box; without a hook the text goes to the standard error stream.
using TTablebaseMessageHook = void (*)(TTablebaseMessageOwner owner, const std::string& caption, const std::string& text);
TTablebaseMessageHook SetTablebaseMessageHook(TTablebaseMessageHook hook);

// The cache file of a problem whose start position is the board (relative to the program folder).
std::string GetTablebaseCacheFileName(const TChessboard& startBoard);

// The bytes of one record; empty when the key or the answer cannot be stored (key of 0 or more than 255
// bytes, a failed answer, more than 255 moves).
std::string EncodeTablebaseCacheRecord(const std::string& key, const TLiChessResult& answer);

struct TTablebaseCacheRecord {
    std::string Key;
    TLiChessResult Answer;
};
// Reads the records of a file's bytes. Stops at the first record that runs past the end or (with validate)
// breaks the record rules; false then, with the records before it in `records`.
bool DecodeTablebaseCacheRecords(std::string_view bytes, bool validate, std::vector<TTablebaseCacheRecord>& records);

// Appends one record to the file; true when the whole record was written. A second instance writes nothing.
// A failed open is reported (a box without an owner) unless the last append that failed to open was of the same
// file; a short write is taken back, so that the file keeps only whole records.
bool AppendTablebaseCacheEntry(const std::string& key, const TLiChessResult& answer, const std::string& fileName);

// Reads the cache file of the board's position into the cache; true when it was read to its end. A file that
// does not open (missing, locked or barred) is false without a message; a failed read or a bad or cut
// record stops the reading with "Error reading file " and the file name, and what was read before it stays in
// the cache. The owner owns the message boxes: none for the solving start-up, the main window for the window's
// own loads.
bool LoadTablebaseCacheFile(TTablebaseMessageOwner owner, const TChessboard& startBoard, bool validate);
bool LoadTablebaseCacheFileNamed(const std::string& fileName, bool validate,
                                 TTablebaseMessageOwner owner = TTablebaseMessageOwner::None);
