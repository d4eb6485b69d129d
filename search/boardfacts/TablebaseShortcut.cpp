// The tablebase and precalculated-data shortcut of White's move preparation.
#include "search/boardfacts/TablebaseShortcut.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/MoveText.h"
#include "platform/EngineSettings.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "search/searchstate/SolveStatePolling.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/PositionType.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseLookup.h"

namespace {

u16 NormaliseForWhite(i8 result, u16 dtm)
{
    if (dtm == kLiChessNoDtm) {
        if (result <= -2) return kTablebaseUndecided;
        if (result == 0) return kTablebaseDraw;
        return result == -1 ? kTablebaseWinNoDistance : kTablebaseNoWin;
    }
    if (dtm == 0) {
        // Black is mated (or lost) on the board after the move: a win without a usable distance. It is
        // kept like any undistanced win, and never counted as a mate proved by the answer: the search
        // proves the mate on the board itself.
        if (result == -1) return kTablebaseWinNoDistance;
        return result >= 1 ? kTablebaseNoWin : kTablebaseDraw;
    }
    u16 v = (u16)(-(i16)dtm);
    if (v >= 1 && v <= 32766 && (v & 1) == 0) ++v;
    return v;
}

u16 NormaliseForBlack(i8 result, u16 dtm)
{
    if (dtm == kLiChessNoDtm) {
        if (result <= -2) return kTablebaseUndecided;
        if (result == 0) return kTablebaseDraw;
        return result >= 1 ? kTablebaseWinNoDistance : kTablebaseNoWin;
    }
    if (dtm == 0) {
        if (result >= 1) return kTablebaseWinNoDistance;
        return result == -1 ? kTablebaseNoWin : kTablebaseDraw;
    }
    return dtm;
}

bool IsWinInTime(u16 v, int plies) { return v == kTablebaseUndecided || v == kTablebaseWinNoDistance || (v >= 1 && v <= plies); }

using TEntrySet = std::set<TTablebaseMoveEntry>;

bool Contains(const TEntrySet& set, const TMove& m) { return set.count(TTablebaseMoveEntry{m, 0}) != 0; }

// The moves the answer rates as winning in time (with their dtz bytes) and those it rates otherwise.
void SplitByTime(const TTablebaseMoveMap& map, int plies, std::map<TTablebaseMoveEntry, u8>& winning, TEntrySet& losing)
{
    for (const auto& [v, entries] : map)
        for (const TTablebaseMoveEntry& e : entries) {
            if (IsWinInTime(v, plies)) winning[e] = e.Dtz;
            else losing.insert(e);
        }
    // A move listed twice keeps its better rating.
    for (const auto& [e, dtz] : winning) losing.erase(e);
}

int RemoveMoves(TMove* moves, int count, const TEntrySet& drop)
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (!Contains(drop, moves[i])) moves[kept++] = moves[i];
    return kept;
}

// The look-up of the board's position. It is not asked on this thread and waited for in one call: a request
// may take seconds, and a stop, skip or pause would wait for the network's answer, far beyond the 100 ms in
// which it must take hold. The request runs in the background and the wait polls the solve state; a stop or
// skip ends the wait at once (the answer still reaches the cache for a later look-up), a pause is waited out
// inside the poll. Only when no background thread can start does the look-up run on this thread.
void AskTablebaseUnlessStopped(TChessboard& board)
{
    constexpr u32 PollMs = 2;
    TSolvePhaseScope phase(board.Problem, TSolvePhase::Tablebase);
    const auto done = std::make_shared<std::atomic<bool>>(false);
    const int8_t started = StartLiChessLookupAsync(board, [done](const std::string&, int) { done->store(true, std::memory_order_release); });
    if (started == kLookupThreadFailed) {
        LiChessLookupSync(board);
        return;
    }
    if (started != kLookupStarted) return;
    while (!done->load(std::memory_order_acquire)) {
        if (ShouldLeaveProbe(board)) return;
        SleepMilliseconds(PollMs);
    }
}

}  // namespace

bool BuildTablebaseMoveMap(const TLiChessResult* answer, TTablebaseMoveMap& map, const TChessboard& board)
{
    // An answer whose move count differs from the moves it holds was cut short or damaged (in the cache
    // file or on the way): keying and cutting the list from it would trust ratings it may not hold, so it
    // is refused like a failed one.
    if (!answer || answer->MoveCount < 0 || (size_t)answer->MoveCount != answer->Moves.size()) return false;
    const bool white = board.IsWhiteToMove();
    for (const TLiChessMove& m : answer->Moves) {
        const u16 v = white ? NormaliseForWhite(m.Category, m.GetDtm()) : NormaliseForBlack(m.Category, m.GetDtm());
        map[v].insert(TTablebaseMoveEntry{m.AsMove(), m.Dtz});
    }
    return true;
}

int OrderMovesByTablebaseMap(const TChessboard& board, TMove* moves, int count, const TTablebaseMoveMap& map)
{
    std::map<TTablebaseMoveEntry, u8> winning;
    TEntrySet losing;
    SplitByTime(map, board.PliesLeft, winning, losing);
    if (winning.empty()) return count;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        TMove m = moves[i];
        const auto it = winning.find(TTablebaseMoveEntry{m, 0});
        if (it != winning.end()) m.SortKey = it->second;
        else if (Contains(losing, m)) continue;
        // A move the answer does not list (castling, for one) was never judged by it: it stays, with no key
        // from the answer. Removing it would lose a key that castles, and
        // with it the mate, whenever the listed moves that stay do not mate in time.
        else m.SortKey = 255;
        moves[kept++] = m;
    }
    return kept;
}

int FilterMovesByTablebaseMap(const TChessboard& board, TMove* moves, int count, const TTablebaseMoveMap& map)
{
    TEntrySet keep, listed;
    for (const auto& [v, entries] : map)
        for (const TTablebaseMoveEntry& e : entries) {
            listed.insert(e);
            if (IsWinInTime(v, board.PliesLeft)) keep.insert(e);
        }
    if (keep.empty()) return count;
    // The plain cut (keep only the moves the answer rates as winning in time) loses keys in two ways, and
    // both are mended here. A move the answer does not list (castling, for one, which the answer never
    // judges) would go, and with it a key that castles: such a move stays. An answer that keeps none of the
    // given moves (one made for another list) would leave the root without first moves, and the solve would
    // report no key although the list's mates are there: then the list is left whole.
    const auto stays = [&](const TMove& m) { return Contains(keep, m) || !Contains(listed, m); };
    if (std::none_of(moves, moves + count, stays)) return count;
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (stays(moves[i])) moves[kept++] = moves[i];
    return kept;
}

bool HasDecisiveTablebaseEntry(const TTablebaseMoveMap& map)
{
    for (const auto& [v, entries] : map) {
        const i16 s = (i16)v;
        if (!entries.empty() && s != 0 && s != 32767 && s != -32768 && s != -32767) return true;
    }
    return false;
}

std::pair<int, int> SelectTablebaseMovesAndMateValue(const TChessboard& board, TMove* moves, int count, const TTablebaseMoveMap& map)
{
    const int plies = board.PliesLeft;
    TEntrySet inTime, drop, lost;
    bool winsWithoutDistance = false;
    for (const auto& [v, entries] : map) {
        const i16 s = (i16)v;
        for (const TTablebaseMoveEntry& e : entries) {
            if (v >= 1 && v <= plies) inTime.insert(e);
            else if (v == kTablebaseWinNoDistance) winsWithoutDistance = true;
            else if (s == 0 || s > plies) drop.insert(e);  // a draw or a mate that comes too late
            else if (v != kTablebaseUndecided) lost.insert(e);  // no win, or the other side mates
        }
    }
    // With a win in sight the moves that do not win go too; without one only the draws and the late mates,
    // the moves the answer rates lost stay with the undecided ones. An undecided or unlisted move is never
    // dropped, not even beside a win: the answer did not judge it, and it may be a key (all solutions) or,
    // beside wins without a distance that come too late, the only mate in time.
    if (!inTime.empty() || winsWithoutDistance) drop.insert(lost.begin(), lost.end());
    for (const TTablebaseMoveEntry& e : inTime) drop.erase(e);
    count = RemoveMoves(moves, count, drop);
    const auto mid = std::stable_partition(moves, moves + count, [&](const TMove& m) { return Contains(inTime, m); });
    // The mates counted are the moves of the list that mate in time, not the answer's entries: an entry for
    // a move the list no longer holds would report a mate that no move of the list proves.
    return {count, (int)(mid - moves)};
}

bool PassesTablebaseGate(const TChessboard& board)
{
    if (!board.IsWhiteToMove()) return false;
    const int m = (board.RootPliesLeft - board.PliesLeft) / 2;
    const int levels = EngineSettings.LichessLevels.load();
    const int fileLevels = board.Problem ? board.Problem->FileLichessLevels : -1;
    if (!(m < levels || (fileLevels > 0 && m < fileLevels))) return false;
    if (CountTablebaseMen(board) > 7) return false;
    return 2 * m + 13 <= board.PliesLeft;
}

namespace {

// Precalculated data that cover the node mark it and end the look-up (true); else the mark is cleared and
// the tablebase asked, its answer reaching the cache.
bool CoverOrAskTablebase(TChessboard& board)
{
    const bool kingsOnly = CountTablebaseMen(board) == 2;
    bool lookUpLoaded = true;
    if (EngineSettings.MaxMemRatioForPrecalculatedData.load() != 0) {
        if (kingsOnly) {
            lookUpLoaded = false;
        } else if (TGlobalSubregister* sub = GetOrLoadSubregister(board)) {
            board.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
            ReleaseGlobalSubregister(sub);
            return true;
        }
    }
    if (lookUpLoaded && !kingsOnly && IsLoadedPlainSubregister(GetMaterialKey(board))) {
        board.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
        return true;
    }
    board.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
    AskTablebaseUnlessStopped(board);
    return false;
}

}  // namespace

bool IsResultKnownToTablebase(TChessboard& board)
{
    if (!PassesTablebaseGate(board) || CoverOrAskTablebase(board)) return false;
    const std::optional<TLiChessResult> answer = FindTablebaseCacheEntry(board);
    TTablebaseMoveMap map;
    return answer && BuildTablebaseMoveMap(&*answer, map, board) && HasDecisiveTablebaseEntry(map);
}

u8 ApplyTablebaseShortcut(TChessboard& board, u8 count, TMove* moves, TTablebaseShortcutResult& out)
{
    out.Used = false;
    out.Mates = 0;
    // Most nodes end at the gate: the saved keys are read only once an answer keyed the list. A node without
    // moves passes through like any other (its coverage is marked and its position asked).
    if (!PassesTablebaseGate(board)) return count;
    std::memset(out.SavedKeys, 255, sizeof out.SavedKeys);
    if (CoverOrAskTablebase(board)) return count;
    const std::optional<TLiChessResult> answer = FindTablebaseCacheEntry(board);
    if (!answer) return count;
    TTablebaseMoveMap map;
    if (!BuildTablebaseMoveMap(&*answer, map, board) || map.empty()) return count;
    int n = OrderMovesByTablebaseMap(board, moves, count, map);
    // The map is built and the list ordered: the answer is used. Its keys are the distance-to-zeroing bytes
    // the ordering wrote; when no move wins in time the ordering leaves the list and its key bytes as they
    // came, and those bytes are no answer's: every saved key stays 255 (none) then, as reading them as
    // distances would rescale every score by a byte the answer never gave.
    out.Used = true;
    const bool keyed = std::any_of(map.begin(), map.end(), [&](const auto& e) { return IsWinInTime(e.first, board.PliesLeft); });
    if (HasDecisiveTablebaseEntry(map)) {
        const auto [left, mates] = SelectTablebaseMovesAndMateValue(board, moves, n, map);
        n = left;
        out.Mates = mates;
    }
    // Taken after the selection, by the position each move then holds, so that every key follows its move.
    if (keyed)
        for (int i = 0; i < n; ++i) out.SavedKeys[i] = moves[i].SortKey;
    return (u8)n;
}

void ReorderSavedTablebaseKeys(TTablebaseShortcutResult& result, const TMove* before, const TMove* after, int count)
{
    u8 keys[256];
    std::memset(keys, 255, sizeof keys);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            if (IsSameMove(after[i], before[j])) {
                keys[i] = result.SavedKeys[j];
                break;
            }
    std::memcpy(result.SavedKeys, keys, sizeof keys);
}
