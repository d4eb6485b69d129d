// Rook-and-pawn ending probe.
#include "search/shortsearches/RookPawnEndingProbe.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/AttacksGeometry.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionType.h"
#include "globalregister/SubregisterLoader.h"
#include "search/shortsearches/AttackerFinders.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

// The table is published through an atomic pointer after its load under the mutex; the failure flag is
// atomic too, so that the unlocked first check of both is a well-defined read.
std::mutex KingPawnTableMutex;
// Owns the loaded table. It changes only under the mutex, while the atomic pointer below gives
// readers the same object without a lock.
std::unique_ptr<TGlobalSubregister> KingPawnTableOwner;
std::atomic<TGlobalSubregister*> KingPawnTableSubregister{nullptr};
std::atomic<bool> KingPawnTableLoadFailed{false};

// Takes the tracked rook field only when it is marked valid, lies on the board and really holds a
// white rook. Otherwise it scans from square 0 and returns the first rook found, or -1 when there
// is none.
int FindWhiteRook(const TChessboard& b)
{
    if (b.FigureFieldsValid && b.WhiteRookFields[0] >= 0 && b.WhiteRookFields[0] < 64 && b.Fields[(int)b.WhiteRookFields[0]] == WROOK)
        return b.WhiteRookFields[0];
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WROOK) return sq;
    return -1;
}

}  // namespace

std::filesystem::path GetKingPawnTableRelativePath() { return std::filesystem::path("CustomPrecalc") / "P_no_move.precalc.lz4"; }

TGlobalSubregister* GetKingPawnTable(const TChessboard& reduced)
{
    // The acquire pairs with the release store after the load, so a thread that sees the pointer
    // also sees the finished table.
    if (TGlobalSubregister* table = KingPawnTableSubregister.load(std::memory_order_acquire)) return table;
    if (KingPawnTableLoadFailed.load(std::memory_order_acquire)) return nullptr;
    std::lock_guard guard(KingPawnTableMutex);
    // Both checks are repeated because another thread may have finished or failed the load while
    // this one waited. The mutex already orders these reads, so relaxed is enough.
    if (TGlobalSubregister* table = KingPawnTableSubregister.load(std::memory_order_relaxed)) return table;
    if (KingPawnTableLoadFailed.load(std::memory_order_relaxed)) return nullptr;
    try {
        // The material key comes from the board of the first call only. Later callers get this
        // same table whatever their board holds, so they must all pass the same reduced material.
        auto table = std::make_unique<TGlobalSubregister>(GetMaterialKey(reduced));
        table->m_wsDataFilePath = GetKingPawnTableRelativePath().wstring();
        if (LoadSubregister(*table, false, false)) {
            // Ownership moves before the pointer is published; if this scope ended first, the
            // table would be destroyed with its local owner.
            KingPawnTableOwner = std::move(table);
            KingPawnTableSubregister.store(KingPawnTableOwner.get(), std::memory_order_release);
            return KingPawnTableOwner.get();
        }
    } catch (...) {
    }
    // Reached when the load returns false and also when it throws, so an exception never leaves
    // this function and later calls return null at once.
    KingPawnTableLoadFailed.store(true, std::memory_order_release);
    return nullptr;
}

void ResetKingPawnTable()
{
    std::lock_guard guard(KingPawnTableMutex);
    // The pointer is withdrawn before the table is destroyed. The lock does not hold back a probe
    // that already took the raw pointer, which is why none may be running.
    KingPawnTableSubregister.store(nullptr, std::memory_order_release);
    KingPawnTableLoadFailed.store(false, std::memory_order_release);
    KingPawnTableOwner.reset();
}

bool IsFirstRankRookAgainstSplitPawns(const TChessboard& b)
{
    if (b.WhiteRooks != 1 || b.WhitePawns != 1 || b.WhiteQueens + b.WhiteBishops + b.WhiteKnights != 0) return false;
    if (b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights != 0 || b.BlackPawns < 2) return false;
    const int rook = FindWhiteRook(b);
    if (rook < 0 || rook > 7) return false;
    if (b.BlackPawns) {
        // Black pawns capture downwards, so only the second-rank squares diagonally above the rook
        // matter: for a rook on c1 (2) these are b2 (9) and d2 (11). A pawn that a pin keeps from
        // leaving its line is no threat.
        for (int df : {-1, 1}) {
            const int x = SquareFile(rook) + df;
            if (x < 0 || x > 7) continue;
            const int p = MakeSquare(x, 1);
            if (b.Fields[p] == BPAWN && MayFigureLeaveForPinLine(b, false, p, rook)) return false;
        }
    }
    if (KingDistance(rook, b.BlackKingSquare()) < 2) return false;
    int listed = 0, low = 0;
    bool files[8] = {};
    for (int sq = 8; sq < 56; ++sq) {
        if (b.Fields[sq] != BPAWN) continue;
        ++listed;
        if (sq <= 16) ++low;
        files[SquareFile(sq)] = true;
    }
    if (listed < 2 || low < 2) return false;
    // Pawns on b2 and d2 pass, pawns on b2 and c2 do not. Two pawns on one file count as split.
    for (int f = 0; f < 7; ++f)
        if (files[f] && files[f + 1]) return false;
    return true;
}

u16 GetReducedKingPawnMateLength(TChessboard& x)
{
    // Black's moves are made into the child slot below this board: with no ply left a move would count the
    // plies below zero and its child would lie outside the ply stack, so such a board gets no answer.
    if (!x.PlyStack || x.IsWhiteToMove() || x.PliesLeft < 1) return 0;
    const TChessboard saved = x;
    // The destructor copies the saved board back on every way out, so the early returns below need
    // no cleanup of their own.
    struct TRestore {
        TChessboard& Board;
        const TChessboard& Saved;
        ~TRestore() { std::memcpy(static_cast<void*>(&Board), &Saved, sizeof Board); }
    } restore{x, saved};
    const int rook = FindWhiteRook(x);
    if (rook >= 0) {
        x.Fields[rook] = EMPTY;
        UncountFigure(x, WROOK, (u8)rook);  // the counter, and the tracked rook fields kept in step
        if (x.BlackKingChecker == rook) x.BlackKingChecker = -1;  // the check went with the rook
    }
    for (int sq = 8; sq < 56; ++sq)
        if (x.Fields[sq] == BPAWN) {
            x.Fields[sq] = EMPTY;
            --x.BlackPawns;
        }
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateBlackReplies(x, moves);
    // Starts at 1 because 0 is reserved for "not proved".
    u16 best = 1;
    for (int i = 0; i < n; ++i) {
        TChessboard& c = CopyIntoChildSlot(x);
        TMove m = moves[i];
        const i8 made = c.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return 0;
        // Black's king took the last pawn: bare kings cannot mate, so this reply escapes.
        if (c.WhiteQueens + c.WhiteRooks + c.WhiteBishops + c.WhiteKnights + c.WhitePawns + c.BlackQueens + c.BlackRooks +
                c.BlackBishops + c.BlackKnights + c.BlackPawns ==
            0)
            return 0;
        // Only the existence of a covering subregister counts here: it is noted on the child and
        // released at once, while the mate length is read from the custom table.
        TGlobalSubregister* covering = GetOrLoadSubregisterUnfiltered(c);
        if (!covering) return 0;
        c.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
        ReleaseGlobalSubregister(covering);
        if (!HasNoCastlingOrEnPassantRights(c)) continue;
        TGlobalSubregister* table = GetKingPawnTable(c);
        if (!table) return 0;
        const i16 v = (i16)IsMateByIndex(table, c);
        // One unproved or too long reply spoils the whole answer. With 3 plies left the limit is
        // 5: replies mated in 3 and 5 give 5, but a 7 gives 0.
        if (v == 0 || v > x.PliesLeft + 2) return 0;
        if (v > 0) best = std::max<u16>(best, (u16)v);
    }
    return best;
}

bool HasWhitePassedPawnBelowField(const TChessboard& b, u8 f)
{
    // Below square 16 there is no room for a white pawn under the field, as pawns stand on the
    // second rank or higher.
    if (f < 16 || f > 63) return false;
    for (int sq = f - 8; sq >= 8; sq -= 8) {
        const u8 code = b.Fields[sq];
        // A black pawn met on the way down blocks every white pawn beneath it, so the walk can
        // end.
        if (code == BPAWN) return false;
        if (code != WPAWN) continue;
        const int file = SquareFile(sq), rank = SquareRank(sq);
        bool stopped = false;
        // For a field d5 (35) and a pawn on d3 (19) this looks at c4 to c7, d4 to d7 and e4 to e7.
        // Black pawns level with the white pawn or behind it cannot stop it and are not looked at.
        for (int x = std::max(file - 1, 0); x <= std::min(file + 1, 7) && !stopped; ++x)
            for (int y = rank + 1; y <= 6 && !stopped; ++y) stopped = b.Fields[MakeSquare(x, y)] == BPAWN;
        if (!stopped) return true;
    }
    return false;
}
