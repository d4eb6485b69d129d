// Material-gain look-aheads.
#include "search/quickmates/MaterialGainLookAheads.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/KeyHash.h"
#include "core/BoardQueries.h"
#include "core/CastlingRule.h"
#include "core/SpecialHeuristicNames.h"
#include "core/MaterialCounts.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "platform/Sync.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/quickmates/MaterialGainSearches.h"
#include "search/quickmates/QuietWhiteMoveLists.h"
#include "search/quickmates/SideMoveLists.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardfacts/StaticExchange.h"

namespace {

int Recovery(const TChessboard& b) { return std::max(GetBestBlackPromotionGain(b), GetValueBlackCanCapture(b)); }
int PromotionGain(const TMove& m, int less) { return m.PromotionType() ? FigureValue(m.PromotionType()) - less : 0; }

// A White move that takes nothing and promotes nothing: making it changes no capture record and calls no
// capture or promotion hook.
bool IsQuietWhiteMove(const TChessboard& b, const TMove& m)
{
    if (m.PromotionType() || b.Fields[m.To] != EMPTY) return false;
    return !(b.Fields[m.From] == WPAWN && SquareFile(m.From) != SquareFile(m.To));
}

// The board can take a move of the look-ahead whose side to move `plies` names.
bool CanSearch(const TChessboard& b, int plies)
{
    return plies > 0 && b.PlyStack && b.PliesLeft > 0 && ((plies & 1) != 0) == b.IsWhiteToMove();
}

} // namespace

namespace {

// The deepest look-ahead the memo below serves: that of the move preparation, five plies.
constexpr int TracedPlies = 5;

// What a look-ahead leaves behind besides its answer, by ply below the board it starts from (0 the board's
// own move): the line of the last make tried on each ply (the board that ply's slot keeps), the plies on
// which a make went through (each cleared the repetition word of its child's ply), and the last black
// capture tried (the maker writes it into the capture slot its board counts, before it tests the capture).
struct TWinTrace {
    TMove Path[TracedPlies];
    TMove LastLine[TracedPlies][TracedPlies];
    u8 Tried = 0;
    u8 Cleared = 0;
    bool Left = false;
    i8 CaptureSlot = -1;
    u8 CaptureSquare = 0;
    u8 CaptureCode = 0;

    void Try(int ply, const TMove& move)
    {
        Path[ply] = move;
        std::memcpy(LastLine[ply], Path, sizeof(TMove) * (size_t)(ply + 1));
        Tried = (u8)(Tried | 1u << ply);
    }
    void Made(int ply) { Cleared = (u8)(Cleared | 1u << ply); }
    void Capture(int slot, int square, u8 code)
    {
        CaptureSlot = (i8)slot;
        CaptureSquare = (u8)square;
        CaptureCode = code;
    }
    // What the look-ahead from the board reached on `ply` left behind (`sub`, by ply below that board),
    // added as if it had been traced from here along the present line.
    void Merge(int ply, const TWinTrace& sub)
    {
        for (int k = 0; ply + k < TracedPlies; ++k) {
            if (!(sub.Tried & 1u << k)) continue;
            std::memcpy(LastLine[ply + k], Path, sizeof(TMove) * (size_t)ply);
            std::memcpy(LastLine[ply + k] + ply, sub.LastLine[k], sizeof(TMove) * (size_t)(k + 1));
        }
        Tried = (u8)(Tried | sub.Tried << ply);
        Cleared = (u8)(Cleared | sub.Cleared << ply);
        if (sub.CaptureSlot >= 0) Capture(sub.CaptureSlot, sub.CaptureSquare, sub.CaptureCode);
        Left = Left || sub.Left;
    }
};

// The memo of the look-ahead on king and rook against the bare king.
//
// There the look-ahead reads nothing but the board's squares and the fields the board record derives from
// them, its flags and mode bytes: no black man but the king and no pawn leave no en passant, promotion or
// pawn rule; the reference board gives White no castling; the heuristics that make the makers read
// the search state or play lines of their own are off (the one that reads the exception mark of a black
// move never meets it: the generators write no mark), and so are the endings marked for the draw tests, so
// that a black move runs those tests only when it takes the rook, which leaves king against king: a draw
// whenever more than 2 plies are left, as they are for every move of a look-ahead of `plies` from a board
// with at least plies + 2 left. The plies left, the line above the board (Parent, last move) and the problem
// are read only by the polls, and nothing is stored but the boards of the child slots, the repetition words
// cleared and the black capture slot. So the answer and the moves recorded are those of any board with the
// same key (and the same plies, target and gain), and what the look-ahead leaves behind is made again on a
// hit: the last line tried on each ply is made again (each ply's slot then holds what it held), the cleared
// words are cleared and the last capture tried is written. The memo serves the boards of three plies and
// more; below, a look-ahead costs little more than its replay would. A scheduler's worker, whose stack lives for
// one move and whose memory is budgeted at about a megabyte, searches without it.
constexpr int WinMemoEntries = 16384;         // about 4.5 MB per thread
constexpr int WinMemoMoves = 8;
constexpr size_t KeyTail = offsetof(TChessboard, Heur);
constexpr size_t WinKeyBytes = 64 + sizeof(TChessboard) - KeyTail + 8;
static_assert(offsetof(TChessboard, Fields) == 0 && KeyTail > offsetof(TChessboard, PliesLeft) &&
              KeyTail > offsetof(TChessboard, Parent) && KeyTail > offsetof(TChessboard, LastMove));
static_assert(WinKeyBytes % 8 == 0);

struct TWinMemoEntry {
    bool Used = false;
    u8 Key[WinKeyBytes];
    u8 Count;
    TMove Moves[WinMemoMoves];
    TWinTrace Trace;
};

struct TWinMemo {
    std::unique_ptr<TWinMemoEntry[]> Entries{new (std::nothrow) TWinMemoEntry[WinMemoEntries]};
};

// The memos no stack holds. A stack takes one on its first use and gives it back when it ends: a memo's boards
// hold nothing of a problem or a solve (any board with the key has the answer), so the stack of a later worker
// starts with what earlier ones stored, and the memory stays at one memo for each stack alive at once. The pool
// is never destroyed: a stack may end while the process ends.
struct TWinMemoPool {
    TPlatformLock Lock;
    std::vector<TWinMemo*> Free;
};

TWinMemoPool& WinMemoPool()
{
    static TWinMemoPool* const pool = new TWinMemoPool();
    return *pool;
}

void GiveBackWinMemo(void* memo)
{
    TWinMemoPool& pool = WinMemoPool();
    const TPlatformLockGuard<TPlatformLock> guard(pool.Lock);
    try {
        pool.Free.push_back(static_cast<TWinMemo*>(memo));
    } catch (...) {
        delete static_cast<TWinMemo*>(memo);
    }
}

// The stack's memo: one from the pool or a new one on its first use; null when the memory for it is not there
// (the look-ahead then searches without it, as it would anyway).
TWinMemo* WinMemoOf(TPlyStack& stack)
{
    if (!stack.LookAheadMemo) {
        TWinMemo* memo = nullptr;
        {
            TWinMemoPool& pool = WinMemoPool();
            const TPlatformLockGuard<TPlatformLock> guard(pool.Lock);
            if (!pool.Free.empty()) {
                memo = pool.Free.back();
                pool.Free.pop_back();
            }
        }
        if (!memo) {
            std::unique_ptr<TWinMemo> made(new (std::nothrow) TWinMemo());
            if (!made || !made->Entries) return nullptr;
            memo = made.release();
        }
        stack.LookAheadMemo = memo;
        stack.FreeLookAheadMemo = GiveBackWinMemo;
    }
    return static_cast<TWinMemo*>(stack.LookAheadMemo);
}

// The board's squares, its fields from Heur on, then the plies, target and gain of the look-ahead.
void WriteWinKey(const TChessboard& b, u8 plies, i16 target, i16 gained, bool recorded, u8* out)
{
    std::memcpy(out, b.Fields, 64);
    std::memcpy(out + 64, reinterpret_cast<const u8*>(&b) + KeyTail, sizeof(TChessboard) - KeyTail);
    u8* rest = out + 64 + (sizeof(TChessboard) - KeyTail);
    std::memset(rest, 0, 8);
    rest[0] = plies;
    rest[1] = recorded ? 1 : 0;
    std::memcpy(rest + 2, &target, sizeof target);
    std::memcpy(rest + 4, &gained, sizeof gained);
}

u64 HashWinKey(const u8* key) { return HashKeyWords(key, WinKeyBytes); }

// The board and the look-ahead of `plies` from it are ones the memo serves: see WinMemoEntries.
bool IsMemoBoard(const TChessboard& b, int plies)
{
    if (b.WhiteRooks != 1 || b.WhiteQueens + b.WhiteBishops + b.WhiteKnights + b.WhitePawns != 0) return false;
    if (b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights + b.BlackPawns != 0) return false;
    if (b.Heur & (SH_SINGLEQUEENMATE | SH_KEYWHITEFIGURE | SH_DONTLETFIGUREUNBLOCK)) return false;
    if (b.OneColourMode() != 0 || (b.PositionFlags & (PF_LIGHT_MATERIAL_ENDING | PF_WRONG_BISHOP_ENDING))) return false;
    if (b.PliesLeft < plies + 2 || !b.PlyStack) return false;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    if (d.SchedulerKey != 0) return false;
    // Every slot the look-ahead writes is one of the ply slots, none the board itself.
    if (d.SecondBlockLimit != SecondBlockUnused && b.PliesLeft - (plies - 1) <= d.SecondBlockLimit) return false;
    if (b.PlyStack->ChildSlot(b.PliesLeft) == &b) return false;
    const TChessboard* ref = CastlingRule::ReferenceBoard(b);
    return !ref || ref->Fields[4] != WKING || (ref->Fields[0] != WROOK && ref->Fields[7] != WROOK);
}

// Leaves behind what the look-ahead from the board left (`t`): the last line tried on each ply made again,
// deepest first, from the deepest slot that already holds a prefix of it; the cleared words; the capture slot.
void ReplayTrace(TChessboard& board, const TWinTrace& t)
{
    TMove held[TracedPlies];
    int heldPlies = 0;
    for (int ply = TracedPlies - 1; ply >= 0; --ply) {
        if (!(t.Tried & 1u << ply)) continue;
        const TMove* line = t.LastLine[ply];
        int same = 0;
        while (same < heldPlies && same <= ply && line[same].From == held[same].From && line[same].To == held[same].To &&
               line[same].Promotion == held[same].Promotion)
            ++same;
        if (same > ply) continue;
        for (int i = same; i <= ply; ++i) {
            TChessboard& parent = i == 0 ? board : *board.PlyStack->ChildSlot((u16)(board.PliesLeft - i + 1));
            TChessboard& child = CopyIntoChildSlot(parent);
            TMove move = line[i];
            if (parent.IsWhiteToMove()) child.MakeWhiteMove(&move);
            else child.MakeBlackMove(&move, false);
            held[i] = line[i];
        }
        heldPlies = ply + 1;
    }
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    for (int ply = 0; ply < TracedPlies; ++ply)
        if (t.Cleared & 1u << ply) d.PerPlyWord[board.PliesLeft - 1 - ply] = 0;
    if (t.CaptureSlot >= 0) {
        d.BlackCaptureSlots[t.CaptureSlot].Square = t.CaptureSquare;
        d.BlackCaptureSlots[t.CaptureSlot].Code = t.CaptureCode;
    }
}

template <bool Traced>
u8 SearchWin(TChessboard& board, u8 plies, i16 target, i16 gained, TMove* record, TWinTrace* trace, int ply);

// The look-ahead from a board reached on `ply` of a traced one (`trace`), through the memo where it serves.
u8 SearchWinThroughMemo(TChessboard& board, u8 plies, i16 target, i16 gained, TMove* record, TWinTrace* trace, int ply)
{
    if (plies < 3 || plies > TracedPlies || !IsMemoBoard(board, plies)) return SearchWin<true>(board, plies, target, gained, record, trace, ply);
    u8 key[WinKeyBytes];
    WriteWinKey(board, plies, target, gained, record != nullptr, key);
    TWinMemo* memo = WinMemoOf(*board.PlyStack);
    if (!memo) return SearchWin<true>(board, plies, target, gained, record, trace, ply);
    TWinMemoEntry& e = memo->Entries[HashWinKey(key) % WinMemoEntries];
    // The look-ahead's first poll, once for the whole replay: a stop or skip leaves it to the search.
    if (e.Used && std::memcmp(e.Key, key, WinKeyBytes) == 0 && !ShouldLeaveProbe(board)) {
        ReplayTrace(board, e.Trace);
        if (record) std::memcpy(record, e.Moves, sizeof(TMove) * e.Count);
        trace->Merge(ply, e.Trace);
        return e.Count;
    }
    TWinTrace own;
    const u8 count = SearchWin<true>(board, plies, target, gained, record, &own, 0);
    trace->Merge(ply, own);
    if (own.Left || count > WinMemoMoves) return count;
    e.Used = true;
    std::memcpy(e.Key, key, WinKeyBytes);
    e.Count = count;
    if (record) std::memcpy(e.Moves, record, sizeof(TMove) * count);
    e.Trace = own;
    return count;
}

// The look-ahead itself; `Traced`: through the memo, with what it leaves behind written to `trace` from `ply` on.
template <bool Traced>
u8 SearchWin(TChessboard& board, u8 plies, i16 target, i16 gained, TMove* record, TWinTrace* trace, int ply)
{
    if (!CanSearch(board, plies)) return 0;
    auto deeper = [&](TChessboard& child, i16 total) {
        if constexpr (Traced) return SearchWinThroughMemo(child, (u8)(plies - 1), target, total, nullptr, trace, ply + 1);
        else return SearchWin<false>(child, (u8)(plies - 1), target, total, nullptr, nullptr, 0);
    };
    TMove moves[MaxMovesPerPosition];
    if (plies & 1) {
        // At the last ply a quiet move below the target wins nothing. What making it leaves behind is the
        // child slot, which the next move overwrites whole, and the cleared repetition word of the child's
        // ply, which every move made clears alike. So once a move has been made, such a move is passed over,
        // except the list's last, whose position the slot keeps. Not where the child slot is the board itself.
        const bool lastPly = plies == 1 && board.PlyStack->ChildSlot(board.PliesLeft) != &board;
        // With quiet moves only and the target above what is won, all the loop leaves is the last move's
        // make and, when a move was made, the cleared word: a last move that is made leaves both.
        if (lastPly && gained < target) {
            TMove last;
            if (FindLastMoveOfQuietWhiteList(board, last)) {
                if constexpr (Traced) trace->Try(ply, last);
                TChessboard& child = CopyIntoChildSlot(board);
                if (child.MakeWhiteMove(&last)) {
                    if constexpr (Traced) trace->Made(ply);
                    return 0;
                }
            }
        }
        const u8 count = ListWhiteMoves(board, moves);
        u8 recorded = 0;
        bool madeOne = false;
        for (int i = 0; i < count; ++i) {
            // A stop or skip ends the look-ahead with no win claimed beyond those recorded.
            if (plies >= 3 && ShouldLeaveProbe(board)) {
                if constexpr (Traced) trace->Left = true;
                break;
            }
            const int total = gained + FigureValue(FigureTakenBy(board, moves[i])) + PromotionGain(moves[i], 1);
            if (lastPly && madeOne && total < target && i + 1 < count && IsQuietWhiteMove(board, moves[i])) continue;
            if constexpr (Traced) trace->Try(ply, moves[i]);
            TChessboard& child = CopyIntoChildSlot(board);
            TMove move = moves[i];
            if (!child.MakeWhiteMove(&move)) continue;
            if constexpr (Traced) trace->Made(ply);
            madeOne = true;
            bool won = false;
            if (total >= target) {
                const int net = total - Recovery(child);
                won = net >= target && (BlackOfficers(child) == 0 || net >= 11);
            }
            if (!won && plies > 1) won = deeper(child, (i16)total) == 1;
            if (!won) continue;
            if (!record) return 1;
            record[recorded++] = moves[i];
        }
        return recorded;
    }
    const bool inCheck = board.BlackKingChecker >= 0;
    const u8 count = ListBlackMoves(board, moves);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (plies >= 3 && ShouldLeaveProbe(board)) {
            if constexpr (Traced) trace->Left = true;
            return 0;
        }
        const int loss = FigureValue(FigureTakenBy(board, moves[i])) + PromotionGain(moves[i], 1);
        if constexpr (Traced) {
            trace->Try(ply, moves[i]);
            const u8 taken = board.Fields[moves[i].To];
            const int slot = (board.ModeFlags & MF_BLACK_CAPTURES_MASK) >> MF_BLACK_CAPTURES_SHIFT;
            if (taken != EMPTY && slot < 3) trace->Capture(slot, moves[i].To, taken);
        }
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return 0;
        if constexpr (Traced) trace->Made(ply);
        any = true;
        if (deeper(child, (i16)(gained - loss)) != 1) return 0;
    }
    return any || inCheck ? 1 : 0;
}

} // namespace

u8 SearchWhiteMaterialWin(TChessboard& board, u8 plies, i16 target, i16 gained, TMove* record, void*, void*)
{
    if (plies > TracedPlies || !IsMemoBoard(board, plies)) return SearchWin<false>(board, plies, target, gained, record, nullptr, 0);
    TWinTrace trace;
    return SearchWinThroughMemo(board, plies, target, gained, record, &trace, 0);
}

bool CanWhiteWinMaterialWithin(TChessboard& board, u8 plies, i16 target, i16 gained, void*, void*)
{
    return CanKeepMaterialGainWithinDepth(board, plies, target, gained);
}

bool CanWhiteRegainMaterialAfterEachReply(TChessboard& board, u8 plies, u16)
{
    if (!board.PlyStack || board.PliesLeft == 0 || board.IsWhiteToMove()) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = ListBlackMoves(board, moves);
    if (count == 0) return board.BlackKingChecker >= 0;
    for (int i = 0; i < count; ++i) {
        const u8 taken = FigureTakenBy(board, moves[i]);
        const int value = taken == WPAWN && SquareRank(moves[i].To) == 6 ? 3 : FigureValue(taken);
        const i16 wanted = (i16)(2 + PromotionGain(moves[i], 1) + value);
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return false;
        if (CanWinMaterialByCaptureWithinDepth(child, plies, wanted, 0)) continue;
        const bool noRealGain = board.PliesLeft > plies + 4 && StaticExchangeOfLastBlackMove(child) &&
                                (child.WhiteKingChecker >= 0 || DoesBlackFigureAttackWhiteNonPawnFigure(child, moves[i].To)) &&
                                CanWinMaterialByCaptureWithinDepth(child, (u8)(plies + 2), wanted, 0);
        if (!noRealGain) return false;
    }
    return true;
}
