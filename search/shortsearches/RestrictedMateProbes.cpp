// The restricted mate probes of the king-edge tests.
#include "search/shortsearches/RestrictedMateProbes.h"

#include <atomic>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/KeyHash.h"
#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "globalregister/GlobalRegister.h"
#include "search/shortsearches/QuickMateSupport.h"
#include "search/shortsearches/ShortMateRegister.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/boardfacts/WhiteCaptures.h"
#include "search/searchstate/MemoCheck.h"

namespace {

constexpr u16 ThreeMovePlies = 5;
constexpr u16 TwoMovePlies = 3;

bool IsCorner(int square) { return square == 0 || square == 7 || square == 56 || square == 63; }

// The move is one of the first `count` of the list: same squares and promotion byte (the sort key is
// written by the maker, not read).
bool IsAmongFirstMoves(const TMove* moves, int count, const TMove& m)
{
    for (int j = 0; j < count; ++j)
        if (moves[j].From == m.From && moves[j].To == m.To && moves[j].Promotion == m.Promotion) return true;
    return false;
}

// The third White move: a forcing candidate after which every legal Black reply allows a mate in one
// (a checking candidate only when it leaves Black at most two legal replies).
bool IsAnsweredByForcingMove(TChessboard& reply)
{
    TMove moves[MaxMovesPerPosition];
    int n = reply.GenerateWhiteMovesWithCastling(moves);
    const int checks = n;
    // The captures of White's figures, squares a1 to h8, while the list has room.
    for (u64 w = WhiteFigureSquares(reply.Fields); w && n < MaxMovesPerPosition - 32; w &= w - 1)
        n += GenerateWhiteFigureCaptures(reply, std::countr_zero(w), moves + n);
    for (int i = 0; i < n; ++i) {
        // A checking capture comes in both lists: tried as a check, it did not answer (else the test had
        // ended), and tried again it answers the same.
        if (i >= checks && IsAmongFirstMoves(moves, checks, moves[i])) continue;
        TChessboard& after = CopyIntoChildSlot(reply);
        TMove m = moves[i];
        if (!after.MakeWhiteMove(&m)) continue;
        const bool check = after.BlackKingChecker >= 0;
        bool qualifies = check;
        if (!qualifies && reply.Fields[moves[i].To] != EMPTY)
            qualifies = IsFieldBetweenBlackKingAndWhiteSlider(after, moves[i].To) ||
                        ((FigureType(after.Fields[moves[i].To]) & (FT_BISHOP | FT_ROOK)) != 0 &&
                         IsWhiteSliderXRayingBlackKing(after, moves[i].To));
        if (!qualifies) qualifies = IsSafeQueenPromotion(after, moves[i]);
        if (!qualifies) continue;
        TMove replies[MaxMovesPerPosition];
        u8 k = GenerateFullBlackMoveList(after, replies);
        k = KeepLegalBlackMoves(after, replies, k);
        if (k == 0) {
            if (check) return true;
            continue;
        }
        if (check && k >= 3) continue;
        bool answered = true;
        for (int j = 0; j < k && answered; ++j) {
            TChessboard& next = CopyIntoChildSlot(after);
            TMove r = replies[j];
            const i8 made = next.MakeBlackMove(&r, false);
            answered = made >= 0 && (made == 0 || next.HasWhiteMateInOne());
        }
        if (answered) return true;
    }
    return false;
}

// The search itself, without the register: its answer, and the result it stores (depth and exactness).
struct TRestrictedResult {
    bool IsMate;
    bool Exact;
    u16 StoreDepth;
};

TRestrictedResult SearchMateInThreeRestricted(TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    bool exact = true;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        bool thirdLevel = false, legalSeen = false, failed = false;
        TMove replies[MaxMovesPerPosition];
        const u8 k = GenerateFullBlackMoveList(child, replies);
        for (int j = 0; j < k && !failed; ++j) {
            TChessboard& reply = CopyIntoChildSlot(child);
            TMove r = replies[j];
            const i8 made = reply.MakeBlackMove(&r, false);
            if (made == 0) continue;
            if (made != 1) {
                exact = false;
                failed = true;
                break;
            }
            legalSeen = true;
            if (reply.HasWhiteMateInOne()) continue;
            if (reply.PliesLeft <= 1) {
                failed = true;
                break;
            }
            thirdLevel = true;
            if (!IsAnsweredByForcingMove(reply)) failed = true;
        }
        if (failed) continue;
        if (legalSeen || child.BlackKingChecker >= 0) return {true, true, thirdLevel ? ThreeMovePlies : TwoMovePlies};
    }
    return {false, exact, TwoMovePlies};
}

// ---------------------------------------------------------------------------------------------------
// The memo of the restricted mate in three.
//
// The king-edge tests ask the same position again and again from different lines (transpositions of the
// probes' moves), and the register cannot answer a failure (it is stored at 3 plies and asked at 5). The
// search is a function of what it reads, so its result is kept per thread and given again for the same
// question. What the search reads, and how the key covers it:
// - the board: every byte but the pointers (squares, PliesLeft and so the side to move, Heur, HeurParams,
//   node, position and mode flags, Pass, kings, checkers, counters, figure squares, the last move with its
//   en-passant flag, DontLetFigureUnblock) -> in the key;
// - the parent board: below, only whether there is one is read of it (the en-passant tests ask only that
//   the board has a parent, and read its own last move; the draw tests and the single-queen-mate rule read
//   the last moves and squares of the boards one and two plies up from a board two or more plies below,
//   which are boards of the search or the board itself) -> a flag in the key; the readers that walk further
//   up the line are kept out by the gates below: castling (RootBoard and the whole line), one-colour mode 3
//   (Parent->Parent and the bishop wall); the origin of a promoted black figure (a walk of the line) reads
//   above the board only the squares it tracks, and which of them end on a black pawn is in the key
//   (WriteTraceKey);
// - the thread's search state (the makers' heuristic fields, the key-figure and key-field rules, the
//   blocking-unit lists, the pawn-blocking ply, the edge-exception allowance, the deepening and probe
//   marks...): the whole TSearchStateData is compared byte for byte with the image of the last call; any
//   difference starts a new generation (or goes back to the generation of one of the last contexts it
//   equals), and the generation is in the key. Left out of the image: the per-ply words (the search only
//   writes zeros into them, it never reads them), the per-ply move records of the search above
//   (MoveIndex, ReplyIndex, MoveCount, MoveList: the makers and tests below never read them), the stop
//   marks (the memo is not used at all while one is set), the capture slots (written below, never read
//   there) and the fields of the searches above that nothing below reads (MaskedRanges says why);
// - the root board's bytes, so that a new solve on boards at the same addresses starts a new generation;
// - the registers: the look-up of this search stays first, and the memo answers only where it gave
//   nothing. The answers are kept under the global register's count of filed types (a load, an
//   unavailable type, an unload each count): a new count starts a new generation, and a search during
//   which the count moved is not kept, so a hit never leaves out a load the search would have made. The nested searches that ask a register or another table (the light-material mate in two,
//   the key-white-figure test, the single-queen-mate hook with its list and global-register coverage) are
//   gated out: the memo is not used where one of them can run.
// Writes, replayed on a hit: the bytes of the search state the search changed (the edge-exception depth,
// the blocking-unit list, the mate-test moves...) are kept as a list of (offset, value), the capture-slot
// bytes it wrote with their values;
// the per-ply words it cleared are kept as a mask; the register store is made again with the same depth,
// answer and exactness. A search that changed the board itself, the per-ply records, or more bytes than the
// list holds is not kept, nor one during which a stop or cancel came up. The boards the search leaves in the
// child slots are scratch: every reader copies its board into the slot before reading it.
// KV_MEMO_CHECK=1 (read once) recomputes every hit and aborts on a different answer, exactness or search
// state.

constexpr int BoardKeyBytes = 120;          // the board without its three pointers
constexpr int MemoDiffCapacity = 32;
constexpr int MemoEntries = 16384;          // about 4.5 MB per thread, two to a bucket
constexpr int MemoMaxPlies = 64;            // the per-ply word mask is one u64

constexpr int TraceKeyBytes = 8;            // the black figures traced to a black pawn above the board
constexpr int ParentKeyBytes = 8;           // whether the board has a parent
constexpr int KeyBytes = BoardKeyBytes + ParentKeyBytes + TraceKeyBytes;
constexpr int CaptureSlotBytes = 12;        // White's and Black's capture slots, one after the other
constexpr u8 CaptureSlotPoison = 0xEE;      // neither a square nor a figure code

struct TRestrictedMemoEntry {
    u64 Generation;                         // 0: empty
    u8 Key[KeyBytes];                       // the board, whether it has a parent, the traced squares
    u64 ClearedPlyWords;
    TRestrictedResult Result;
    u16 SlotsWritten;                       // the capture-slot bytes the search wrote, and their values
    u8 SlotValue[CaptureSlotBytes];
    u8 DiffCount;
    u16 DiffOffset[MemoDiffCapacity];
    u8 DiffValue[MemoDiffCapacity];
};

constexpr int RecentContextCount = 8;

struct TRestrictedMemo {
    std::unique_ptr<TRestrictedMemoEntry[]> Entries;
    std::vector<u8> Context;                // masked image of the search state and the root board, last call
    std::vector<u8> Scratch;
    std::vector<u8> Before;                 // unmasked image of the search state before a computed call
    u64 Generation = 0;                     // the generation of Context
    u64 LastGeneration = 0;                 // the last generation given out
    u64 Epoch = 0;
    u64 TypesVersion = 0;                   // the global register's filed types when Context was made
    const TSearchStateData* ContextOwner = nullptr;
    // The last contexts seen, with their generations: a search state that comes back to one of them (a
    // probe's nesting mark raised and lowered again) finds the answers of that context again.
    std::vector<u8> Recent[RecentContextCount];
    u64 RecentGeneration[RecentContextCount] = {};
    int RecentNext = 0;
};

// The memo of a ply stack's thread, made on its first use and freed with the stack (a thread_local object
// with a destructor is what the Windows runtime cannot end a thread with).
TRestrictedMemo& MemoOf(TPlyStack& stack)
{
    if (!stack.SearchMemo) {
        stack.SearchMemo = new TRestrictedMemo();
        stack.FreeSearchMemo = [](void* memo) { delete static_cast<TRestrictedMemo*>(memo); };
    }
    return *static_cast<TRestrictedMemo*>(stack.SearchMemo);
}

// Bumped at each solve's start; a memo that saw another value starts a new generation.
std::atomic<u64> SolveEpoch{0};

void WriteBoardKey(const TChessboard& b, u8* out)
{
    const u8* p = reinterpret_cast<const u8*>(&b);
    std::memcpy(out, p, offsetof(TChessboard, Problem));
    std::memcpy(out + 64, p + offsetof(TChessboard, DontLetFigureUnblock), sizeof b.DontLetFigureUnblock);
    constexpr size_t tail = offsetof(TChessboard, LastMove);
    std::memcpy(out + 72, p + tail, sizeof(TChessboard) - tail);
}
static_assert(offsetof(TChessboard, Problem) == 64 && sizeof(TChessboard) - offsetof(TChessboard, LastMove) == 48);

// The promotion walk of the White maker (asked when White takes a black figure other than a pawn while one
// or two black promotions are counted, or after a black promotion below the board) follows the taken
// figure's square back through the Black moves of the line (the last moves of every other board, from the
// board the White move is made on), up to the line's start, to a black pawn. Below the board the walk reads
// the boards of the search (the key), and every White move below is made on a board whose Parent is the
// board it was copied from (the copy with its grandparent as Parent, of the light-material probe, is
// gated out), so the walk meets the board itself at the same parity and goes on above it with the square
// where the taken figure stood on the board: a black figure other than a pawn or the king (Black does not
// castle below: gated out). So what it reads above the board is the set of those figures' squares whose
// walk, continued from the board, ends on a black pawn: the squares are followed all at once, up the chain.
u64 SquaresTracedToBlackPawn(const TChessboard* p)
{
    u64 at[64];                             // at[t]: the start squares now tracked on square t
    for (int i = 0; i < 64; ++i) at[i] = 1ull << i;
    u64 found = 0;
    while (p) {
        const int to = p->LastMove.To, from = p->LastMove.From;
        if (to < 64 && from < 64 && at[to]) {
            const u64 starts = at[to];
            at[to] = 0;
            if (p->Parent && p->Parent->Fields[from] == BPAWN) found |= starts;
            else at[from] |= starts;
        }
        const TChessboard* up = p->Parent;
        if (!up) break;
        p = up->Parent;
    }
    return found;
}

void WriteTraceKey(const TChessboard& b, u8* out)
{
    u64 traced = 0;
    // The count stops at 3, and the walk is asked only at 1 or 2.
    const u8 promoted = b.PositionFlags & PF_BLACK_PROMOTIONS_MASK;
    if (promoted < 3 && (promoted != 0 || b.BlackPawns != 0)) {
        u64 officers = 0;
        for (u64 black = BlackFigureSquares(b.Fields); black; black &= black - 1) {
            const int sq = std::countr_zero(black);
            if (b.Fields[sq] != BPAWN && b.Fields[sq] != BKING) officers |= 1ull << sq;
        }
        if (officers) traced = SquaresTracedToBlackPawn(&b) & officers;
    }
    std::memcpy(out, &traced, sizeof traced);
}

struct TMaskedRange {
    size_t Offset, Size;
};

// The parts of the search state left out of the context image (see above).
constexpr int CaptureSlotRange = 6;
constexpr int MaskedRangeCount = 27;
void MaskedRanges(const TSearchStateData& d, TMaskedRange (&r)[MaskedRangeCount])
{
    const u8* base = reinterpret_cast<const u8*>(&d);
    auto at = [&](const void* p, size_t size) { return TMaskedRange{(size_t)(reinterpret_cast<const u8*>(p) - base), size}; };
    r[0] = at(d.PerPlyWord, sizeof d.PerPlyWord);
    r[1] = at(d.MoveIndex, sizeof d.MoveIndex);
    r[2] = at(d.ReplyIndex, sizeof d.ReplyIndex);
    r[3] = at(d.MoveCount, sizeof d.MoveCount);
    r[4] = at(d.MoveList, sizeof d.MoveList);
    r[5] = at(&d.StopLevel, sizeof d.StopLevel + sizeof d.CancelCount);
    r[CaptureSlotRange] = at(&d.WhiteCaptureSlots, CaptureSlotBytes);
    // Fields the searches above keep for themselves, which nothing below reads (their readers are the
    // search nodes, the reply filters, the probes, the move preparation, the forced-mate steps, the
    // quicker-mate analyses, the drivers and the threads, none of which runs below; the filtered look-up of
    // the global register that reads ReplyFilterRunning decides only what is loaded and the coverage flag of
    // a board below, which nothing below reads). A search below that wrote one is not kept (RecordEntry).
    r[7] = at(&d.FirstMove, sizeof d.FirstMove);
    r[8] = at(&d.LastProgressTick, sizeof d.LastProgressTick);
    r[9] = at(&d.MateProbeStartPlies, sizeof d.MateProbeStartPlies);
    r[10] = at(&d.DepthLimitedSearchDepth, sizeof d.DepthLimitedSearchDepth);
    r[11] = at(&d.ProbeBudget, sizeof d.ProbeBudget);
    r[12] = at(&d.DepthReduction, sizeof d.DepthReduction);
    r[13] = at(&d.EvaluatorDepthCap, sizeof d.EvaluatorDepthCap);
    r[14] = at(&d.RepetitionCuts, sizeof d.RepetitionCuts);
    r[15] = at(&d.SkipCutsMet, sizeof d.SkipCutsMet);
    r[16] = at(&d.ReplyFilterRunning, sizeof d.ReplyFilterRunning);
    r[17] = at(&d.ReplyFilterBoard, sizeof d.ReplyFilterBoard);
    r[18] = at(&d.DoubtfulReason, sizeof d.DoubtfulReason);
    r[19] = at(&d.LostWhiteFigureField, sizeof d.LostWhiteFigureField);
    r[20] = at(&d.EvaluatorScoring, sizeof d.EvaluatorScoring);
    r[21] = at(&d.PreparationNesting, sizeof d.PreparationNesting);
    r[22] = at(&d.LastPruneReason, sizeof d.LastPruneReason);
    // The deepening marks: below, only the global register's loading reads them (and the coverage flag it
    // sets, which nothing below reads); the probe nesting mark, only the single-queen-mate hook, which under
    // the gates of IsMemoUsable is either not reached or leaves at once whatever the mark's value (the gate
    // lets the memo be used, where the hook can be reached, only with a deepening or a probe running).
    r[23] = at(&d.DeepeningNesting, sizeof d.DeepeningNesting);
    r[24] = at(&d.OutermostDeepeningBoard, sizeof d.OutermostDeepeningBoard);
    r[25] = at(&d.OutermostDeepeningPlies, sizeof d.OutermostDeepeningPlies);
    r[26] = at(&d.MateProbeNesting, sizeof d.MateProbeNesting);
}
static_assert(offsetof(TSearchStateData, BlackCaptureSlots) ==
                  offsetof(TSearchStateData, WhiteCaptureSlots) + sizeof(TSearchStateData::TWhiteCaptureSlots) &&
              sizeof(TSearchStateData::TWhiteCaptureSlots) + sizeof(TSearchStateData::BlackCaptureSlots) == CaptureSlotBytes);

u8* CaptureSlotBytesOf(TSearchStateData& d) { return reinterpret_cast<u8*>(&d.WhiteCaptureSlots); }

bool IsStopMarked(const TSearchStateData& d)
{
    return d.StopLevel.load(std::memory_order_relaxed) != 0 || d.CancelCount.load(std::memory_order_relaxed) != 0 ||
           d.OwnStop != 0;
}

// The memo is used only where the search reads nothing beyond the key (see above).
bool IsMemoUsable(const TChessboard& b, const TSearchStateData& d)
{
    if (b.PliesLeft >= MemoMaxPlies || IsStopMarked(d)) return false;
    // Castling: a king on its square with a rook that is or may come (a promotion) into a corner.
    if (b.WhiteKingSquare() == 4 && b.WhiteRooks + b.WhitePawns != 0) return false;
    if (b.BlackKingSquare() == 60 && b.BlackRooks + b.BlackPawns != 0) return false;
    if (b.OneColourMode() == 3) return false;
    // The promotion walk's start test reads the problem at the search root.
    if (b.PliesLeft == b.RootPliesLeft || (b.Parent && b.Parent->PliesLeft == b.RootPliesLeft)) return false;
    // The light-material test's mate in two needs two white knights.
    if (b.WhiteKnights + b.WhitePawns >= 2) return false;
    if (b.Heur & SH_KEYWHITEFIGURE) return false;
    // The single-queen-mate hook: after a Black move with 10 plies left or more, in the first pass, outside
    // the deepening searches and probes, with one white queen and no rook or pawn, which a board below has
    // where this one has a queen (Black may take a rook and one of two queens) or a pawn (it may promote).
    if (b.PliesLeft >= 12 && b.Pass == 1 && !d.InDeepeningSearch && !d.MateProbeNesting &&
        (b.WhitePawns != 0 || b.WhiteQueens != 0))
        return false;
    return true;
}

// The parts of the search state in the context image, in order (the complement of the masked ranges).
struct TKeptSegments {
    int Count = 0;
    TMaskedRange Segment[MaskedRangeCount + 1];
};

const TKeptSegments& KeptSegments(const TSearchStateData& d)
{
    static const TKeptSegments kept = [&] {
        TMaskedRange ranges[MaskedRangeCount];
        MaskedRanges(d, ranges);
        std::vector<u8> masked(sizeof(TSearchStateData), 0);
        for (const TMaskedRange& r : ranges) std::memset(masked.data() + r.Offset, 1, r.Size);
        TKeptSegments k;
        for (size_t i = 0; i < masked.size();) {
            if (masked[i]) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < masked.size() && !masked[j]) ++j;
            k.Segment[k.Count++] = TMaskedRange{i, j - i};
            i = j;
        }
        return k;
    }();
    return kept;
}

// Whether the call's context is the one of the last call, compared in place.
bool IsSameContext(const TRestrictedMemo& Memo, const TSearchStateData& d, u64 epoch, u64 types)
{
    const size_t size = sizeof(TSearchStateData);
    if (Memo.ContextOwner != &d || Memo.Epoch != epoch || Memo.TypesVersion != types ||
        Memo.Context.size() != size + BoardKeyBytes)
        return false;
    const u8* now = reinterpret_cast<const u8*>(&d);
    const TKeptSegments& kept = KeptSegments(d);
    for (int i = 0; i < kept.Count; ++i) {
        const TMaskedRange& r = kept.Segment[i];
        if (std::memcmp(now + r.Offset, Memo.Context.data() + r.Offset, r.Size) != 0) return false;
    }
    u8 root[BoardKeyBytes];
    if (d.RootBoard) WriteBoardKey(*d.RootBoard, root);
    else std::memset(root, 0, BoardKeyBytes);
    return std::memcmp(root, Memo.Context.data() + size, BoardKeyBytes) == 0;
}

// Builds the context image of the call into Scratch and moves to a new generation when it differs from
// the last one.
void UpdateContext(TRestrictedMemo& Memo, const TSearchStateData& d)
{
    const size_t size = sizeof(TSearchStateData);
    const u64 epoch = SolveEpoch.load(std::memory_order_acquire);
    const u64 types = GlobalRegisterTypesVersion();
    if (IsSameContext(Memo, d, epoch, types)) return;
    std::vector<u8>& img = Memo.Scratch;
    img.resize(size + BoardKeyBytes);
    std::memcpy(img.data(), reinterpret_cast<const u8*>(&d), size);
    TMaskedRange ranges[MaskedRangeCount];
    MaskedRanges(d, ranges);
    for (const TMaskedRange& r : ranges) std::memset(img.data() + r.Offset, 0, r.Size);
    if (d.RootBoard) WriteBoardKey(*d.RootBoard, img.data() + size);
    else std::memset(img.data() + size, 0, BoardKeyBytes);
    {
        if (Memo.ContextOwner != &d || Memo.Epoch != epoch || Memo.TypesVersion != types)
            for (u64& g : Memo.RecentGeneration) g = 0;
        Memo.Context.swap(img);
        Memo.ContextOwner = &d;
        Memo.Epoch = epoch;
        Memo.TypesVersion = types;
        for (int i = 0; i < RecentContextCount; ++i)
            if (Memo.RecentGeneration[i] != 0 && Memo.Recent[i] == Memo.Context) {
                Memo.Generation = Memo.RecentGeneration[i];
                return;
            }
        Memo.Generation = ++Memo.LastGeneration;
        Memo.Recent[Memo.RecentNext] = Memo.Context;
        Memo.RecentGeneration[Memo.RecentNext] = Memo.Generation;
        Memo.RecentNext = (Memo.RecentNext + 1) % RecentContextCount;
    }
}

u64 HashKey(const u8* key) { return HashKeyWords(key, KeyBytes); }

void ReplayEntry(const TRestrictedMemoEntry& e, TSearchStateData& d, u16 plies)
{
    u8* base = reinterpret_cast<u8*>(&d);
    for (int i = 0; i < e.DiffCount; ++i) base[e.DiffOffset[i]] = e.DiffValue[i];
    u8* slots = CaptureSlotBytesOf(d);
    for (int i = 0; i < CaptureSlotBytes; ++i)
        if (e.SlotsWritten & (1u << i)) slots[i] = e.SlotValue[i];
    for (u64 m = e.ClearedPlyWords; m; m &= m - 1) {
        const int ply = std::countr_zero(m);
        if (ply < plies) d.PerPlyWord[ply] = 0;
    }
}

// Fills the entry from the search state before and after a computed call; false when the call is not to
// be kept.
bool RecordEntry(TRestrictedMemoEntry& e, const u8* before, const TSearchStateData& d, u16 plies)
{
    const u8* after = reinterpret_cast<const u8*>(&d);
    TMaskedRange ranges[MaskedRangeCount];
    MaskedRanges(d, ranges);
    const size_t size = sizeof(TSearchStateData);
    int count = 0;
    u64 cleared = 0;
    for (size_t i = 0; i < size; ++i) {
        // Eight bytes at a time where they are equal.
        if ((i & 7) == 0 && i + 8 <= size && std::memcmp(before + i, after + i, 8) == 0) {
            i += 7;
            continue;
        }
        if (before[i] == after[i]) continue;
        int inRange = -1;
        for (int r = 0; r < MaskedRangeCount; ++r)
            if (i >= ranges[r].Offset && i < ranges[r].Offset + ranges[r].Size) inRange = r;
        if (inRange == 0) {
            const size_t ply = (i - ranges[0].Offset) / sizeof(u16);
            if (ply >= plies || d.PerPlyWord[ply] != 0) return false;
            cleared |= 1ull << ply;
            continue;
        }
        if (inRange == CaptureSlotRange) continue;   // kept apart (see MemoisedMateInThreeRestricted)
        if (inRange >= 0 || count == MemoDiffCapacity || i > 0xFFFF) return false;
        e.DiffOffset[count] = (u16)i;
        e.DiffValue[count] = after[i];
        ++count;
    }
    // A per-ply word that was already zero may have been cleared too: clearing it again is the same.
    for (u16 ply = 0; ply < plies; ++ply)
        if (d.PerPlyWord[ply] == 0) cleared |= 1ull << ply;
    e.DiffCount = (u8)count;
    e.ClearedPlyWords = cleared;
    return true;
}

[[noreturn]] void MemoCheckFailed(const char* what)
{
    std::fprintf(stderr, "restricted mate memo: replayed %s differs from the computed one\n", what);
    std::abort();
}

TRestrictedResult MemoisedMateInThreeRestricted(TChessboard& board)
{
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    if (!IsMemoUsable(board, d)) return SearchMateInThreeRestricted(board);
    TRestrictedMemo& Memo = MemoOf(*board.PlyStack);
    UpdateContext(Memo, d);
    if (!Memo.Entries) {
        Memo.Entries.reset(new TRestrictedMemoEntry[MemoEntries]);
        for (int i = 0; i < MemoEntries; ++i) Memo.Entries[i].Generation = 0;
    }
    u8 key[KeyBytes];
    WriteBoardKey(board, key);
    const u64 hasParent = board.Parent != nullptr;
    std::memcpy(key + BoardKeyBytes, &hasParent, ParentKeyBytes);
    WriteTraceKey(board, key + BoardKeyBytes + ParentKeyBytes);
    TRestrictedMemoEntry* bucket = &Memo.Entries[(HashKey(key) & (MemoEntries / 2 - 1)) * 2];
    auto holds = [&](const TRestrictedMemoEntry& e) {
        return e.Generation == Memo.Generation && std::memcmp(e.Key, key, sizeof key) == 0;
    };
    const size_t size = sizeof(TSearchStateData);
    if (holds(bucket[0]) || holds(bucket[1])) {
        const TRestrictedMemoEntry& e = holds(bucket[0]) ? bucket[0] : bucket[1];
        if (!IsMemoCheckOn()) {
            ReplayEntry(e, d, board.PliesLeft);
            return e.Result;
        }
        std::vector<u8> before(size), computed(size);
        std::memcpy(before.data(), reinterpret_cast<const u8*>(&d), size);
        const TRestrictedResult r = SearchMateInThreeRestricted(board);
        std::memcpy(computed.data(), reinterpret_cast<const u8*>(&d), size);
        std::memcpy(reinterpret_cast<u8*>(&d), before.data(), size);
        ReplayEntry(e, d, board.PliesLeft);
        if (r.IsMate != e.Result.IsMate) MemoCheckFailed("answer");
        if (r.Exact != e.Result.Exact || r.StoreDepth != e.Result.StoreDepth) MemoCheckFailed("exactness or depth");
        if (std::memcmp(computed.data(), reinterpret_cast<const u8*>(&d), size) != 0) MemoCheckFailed("search state");
        return r;
    }
    Memo.Before.resize(size);
    std::memcpy(Memo.Before.data(), reinterpret_cast<const u8*>(&d), size);
    u8 boardBefore[sizeof(TChessboard)];
    std::memcpy(boardBefore, &board, sizeof board);
    // The capture slots are written below but never read (their one reader is the repetition test of the
    // forced-mate step and the look-ahead searches, none of which runs below): they are not in the context.
    // What the search writes there is found by filling them with a value it never writes; the others get
    // their values back.
    u8* slots = CaptureSlotBytesOf(d);
    u8 slotsBefore[CaptureSlotBytes];
    std::memcpy(slotsBefore, slots, CaptureSlotBytes);
    std::memset(slots, CaptureSlotPoison, CaptureSlotBytes);
    const TRestrictedResult r = SearchMateInThreeRestricted(board);
    u16 slotsWritten = 0;
    u8 slotValues[CaptureSlotBytes];
    for (int i = 0; i < CaptureSlotBytes; ++i) {
        slotValues[i] = slots[i];
        if (slots[i] != CaptureSlotPoison) slotsWritten |= (u16)(1u << i);
        else slots[i] = slotsBefore[i];
    }
    // A search that loaded a type of the global register (or saw one loaded or unloaded meanwhile) is not
    // kept: given again, its answer would leave that load undone.
    if (IsStopMarked(d) || std::memcmp(boardBefore, &board, sizeof board) != 0 ||
        GlobalRegisterTypesVersion() != Memo.TypesVersion)
        return r;
    // The new answer takes a free place of its bucket (empty or of another generation); in a full bucket it
    // goes first and the first moves second, in place of the older one.
    TRestrictedMemoEntry* place = &bucket[0];
    if (bucket[0].Generation == Memo.Generation) {
        if (bucket[1].Generation == Memo.Generation) bucket[1] = bucket[0];
        else place = &bucket[1];
    }
    TRestrictedMemoEntry& e = *place;
    e.Generation = 0;
    if (!RecordEntry(e, Memo.Before.data(), d, board.PliesLeft)) return r;
    std::memcpy(e.Key, key, sizeof key);
    e.SlotsWritten = slotsWritten;
    std::memcpy(e.SlotValue, slotValues, CaptureSlotBytes);
    e.Result = r;
    e.Generation = Memo.Generation;
    return r;
}

} // namespace

void ForgetRestrictedMateAnswers() { SolveEpoch.fetch_add(1, std::memory_order_acq_rel); }

bool HasWhiteMateInThreeRestricted(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 1) return false;
    const int known = ProbeShortMateRegister(board, ThreeMovePlies);
    if (known >= 0) return known == 1;
    const TRestrictedResult r = MemoisedMateInThreeRestricted(board);
    StoreShortMateResult(board, r.StoreDepth, r.IsMate, r.Exact);
    return r.IsMate;
}

bool HasWhiteMateInTwoByForcingCheck(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 1) return false;
    const int known = ProbeShortMateRegister(board, TwoMovePlies);
    if (known >= 0) return known == 1;
    TMove checks[MaxMovesPerPosition];
    const u8 n = board.GenerateWhiteMovesWithCastling(checks);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = checks[i];
        if (!child.MakeWhiteMove(&m)) continue;
        TMove replies[MaxMovesPerPosition];
        u8 k = GenerateFullBlackMoveList(child, replies);
        k = KeepLegalBlackMoves(child, replies, k);
        if (k == 0) {
            // The check mates (a check leaves no stalemate); not stored.
            if (child.BlackKingChecker >= 0) return true;
            continue;
        }
        if (k != 1 || child.Fields[replies[0].To] != EMPTY) continue;
        if (replies[0].From == child.BlackKingSquare() && !IsCorner(replies[0].To)) continue;
        if (board.PliesLeft < 3) continue;
        TChessboard& reply = CopyIntoChildSlot(child);
        TMove r = replies[0];
        const i8 made = reply.MakeBlackMove(&r, false);
        if (made == 0) {
            if (child.BlackKingChecker >= 0) return true;
            continue;
        }
        if (made < 0 || !reply.HasWhiteMateInOne()) continue;
        StoreShortMateResult(board, TwoMovePlies, true, true);
        return true;
    }
    return false;
}
