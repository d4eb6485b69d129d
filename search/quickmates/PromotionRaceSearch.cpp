// Promotion race search.
#include "search/quickmates/PromotionRaceSearch.h"

#include <vector>

#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/shortsearches/PromotionGuards.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/shortsearches/WhiteOtherFigureMoves.h"
#include "search/boardfacts/Attackers.h"
#include "search/quickmates/MaterialGainSearches.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardfacts/WhiteCaptures.h"
#include "search/shortsearches/KingZoneMeasures.h"
#include "search/quickmates/SideMoveLists.h"

namespace {

bool IsWhiteOfficer(u8 code) { return code == WBISHOP || code == WROOK || code == WQUEEN || code == WKNIGHT; }
int PromotionGain(const TMove& m) { return m.PromotionType() ? FigureValue(m.PromotionType()) - 1 : 0; }

// The material shortcut with `missing` = 4 - balance: -1 not tried, else whether White wins the rest.
int MaterialShortcut(TChessboard& board, int missing)
{
    const int o = BlackOfficers(board);
    bool tried;
    if (missing >= 10) tried = false;
    else if (missing <= 0) tried = true;
    else if (missing == 1) tried = o == 1 || (o == 0 && board.BlackPawns > 0);
    else if (missing <= 3) tried = o == 1;
    else if (missing <= 5) tried = o == 1 && board.BlackRooks + board.BlackQueens == 1;
    else tried = o == 1 && board.BlackQueens == 1;
    if (!tried) return -1;
    return CanWinMaterialLeavingBlackWithoutOfficers(board, 3, (i16)missing, 0) ? 1 : 0;
}

// The candidates of one White turn, kept in a pool shared by the levels of one top call: a level's list
// starts where the level above left off and is given back when the level returns. A fixed list of 512 moves
// silently dropped candidates: with a single guard and no move onto it, one seventh-rank pawn alone adds all
// of White's legal moves of its other figures, and several such pawns go past any small bound, so the pool
// grows as needed. Moves are read by index, as a deeper level may move the pool.
struct TCandidates {
    std::vector<TMove>& Pool;
    size_t Base;
    int Count = 0;
    TCandidates(std::vector<TMove>& pool) : Pool(pool), Base(pool.size()) {}
    ~TCandidates() { Pool.resize(Base); }
    TCandidates(const TCandidates&) = delete;
    TCandidates& operator=(const TCandidates&) = delete;
    // Room for `n` more moves after the listed ones.
    TMove* Room(int n)
    {
        Pool.resize(Base + Count + n);
        return Pool.data() + Base + Count;
    }
    void Add(const TMove& m) { *Room(1) = m, ++Count; }
    TMove At(int i) const { return Pool[Base + i]; }
};

// White's moves onto the square, or, when there are none, the legal moves of White's other figures.
void AddMovesOnto(const TChessboard& board, int square, TCandidates& c)
{
    const u8 n = CollectWhiteLegalMovesToField(board, square, c.Room(MaxMovesPerPosition));
    if (n > 0) {
        c.Count += n;
        return;
    }
    c.Count += GenerateWhiteLegalMovesOfOtherFigures(board, SquareFile(square), SquareRank(square), c.Room(MaxMovesPerPosition));
}

void CollectCandidates(const TChessboard& board, TCandidates& c)
{
    for (int p = 48; p < 56; ++p) {
        if (board.Fields[p] != WPAWN) continue;
        const int front = p + 8;
        u8 guards[20];
        const u8 n = ListBlackFiguresAttackingFieldExceptKingWithXRay(board, SquareFile(front), SquareRank(front), guards);
        if (n >= 2) continue;
        if (n == 1) AddMovesOnto(board, guards[0] & 63, c);
        const u8 code = board.Fields[front];
        if (code == EMPTY) continue;
        if (IsWhiteFigure(code)) {
            c.Count += board.GenerateWhiteFigureMoves(front, c.Room(MaxMovesPerPosition));
        } else {
            AddMovesOnto(board, front, c);
        }
    }
    for (int s = 0; s < 64; ++s) {
        const u8 code = board.Fields[s];
        if (code != BBISHOP && code != BROOK && code != BQUEEN && code != BKNIGHT) continue;
        u8 takers[20];
        const u8 n = ListWhiteFiguresAttackingFieldSafeFromRecapture(board, SquareFile(s), SquareRank(s), takers);
        for (int i = 0; i < n; ++i) {
            const u8 x = takers[i] & 63;
            if (board.Fields[x] == WPAWN && x >= 48 && x < 56) {
                for (u8 promotion : {FT_QUEEN, FT_ROOK, FT_BISHOP, FT_KNIGHT}) c.Add(TMove{x, (u8)s, promotion, 0});
            } else {
                c.Add(TMove{x, (u8)s, 0, 0});
            }
        }
    }
}

bool HasWhitePawnOnLastRanks(const TChessboard& board)
{
    for (int p = 48; p < 64; ++p)
        if (board.Fields[p] == WPAWN) return true;
    return false;
}

u8 Search(TChessboard& board, u16 plies, TMove* record, i16 balance, std::vector<TMove>& pool);

u8 BlackNode(TChessboard& board, u16 plies, i16 balance, std::vector<TMove>& pool)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = ListBlackMoves(board, moves);
    if (count == 0) return 1;
    for (int i = 0; i < count; ++i) {
        // A stop or skip ends the race with no win claimed.
        if (ShouldLeaveProbe(board)) return 0;
        // An en-passant capture takes the pawn beside its empty destination.
        const u8 taken = FigureTakenBy(board, moves[i]);
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return 0;
        const int b = balance - FigureValue(taken) - PromotionGain(moves[i]);
        if (IsWhiteOfficer(taken) && !(b >= 4 && BlackOfficers(child) == 0)) {
            if (plies > 2 && MaterialShortcut(child, 4 - b) == 1) continue;
            // A mate in one only keeps the line open: the move took something, so it is looked at deeper.
            if (!child.HasWhiteMateInOne()) return 0;
        }
        const int to = moves[i].To;
        // The moved figure still bears on a promotion when it guards the promotion square of a white pawn on
        // the seventh rank (attacks it by its kind, or stands on it), or when it can go onto an empty
        // promotion square that no other black figure guards and the black king does not hold.
        const bool deeper = child.WhiteKingChecker < 0 || taken != EMPTY || child.BlackRooks + child.BlackQueens > 0 ||
                            CountWhiteKingFreeFields(child) < 4 || CanBlackFigureGuardPromotionField(child, to) ||
                            CanBlackFigureGuardWhitePromotionField(child, to);
        if (!deeper) continue;
        if (Search(child, (u16)(plies - 1), nullptr, (i16)b, pool) == 0) return 0;
    }
    return 1;
}

u8 WhiteNode(TChessboard& board, u16 plies, TMove* record, i16 balance, std::vector<TMove>& pool)
{
    if (!record && board.PliesLeft > 1) {
        if (balance >= 4 && BlackOfficers(board) == 0) return 1;
        if (MaterialShortcut(board, 4 - balance) == 1) return 1;
    }
    TCandidates c(pool);
    if (board.WhiteKingChecker >= 0) {
        if (plies == 1 || !HasWhitePawnOnLastRanks(board)) return 0;
        c.Count = board.GenerateWhiteCheckEvasions(c.Room(MaxMovesPerPosition));
    } else {
        if (CanWhitePawnPromoteFromSeventh(board)) return record ? 0 : 1;
        if (!record && balance >= 4 && BlackOfficers(board) == 0) return 1;
        if (plies == 1) return 0;
        CollectCandidates(board, c);
    }
    u8 recorded = 0;
    for (int i = 0; i < c.Count; ++i) {
        if (ShouldLeaveProbe(board)) break;
        const TMove candidate = c.At(i);
        const int b = balance + FigureValue(FigureTakenBy(board, candidate)) + PromotionGain(candidate);
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = candidate;
        if (!child.MakeWhiteMove(&move)) continue;
        if (Search(child, (u16)(plies - 1), nullptr, (i16)b, pool) == 0) continue;
        if (!record) return 1;
        // Every success is appended, a move listed twice among the candidates twice. The count is a byte
        // and the callers' records hold 256 moves: past 255 the next move would overflow the count and
        // write beyond the record, so the record stops growing there (the search still goes on).
        if (recorded < 255) record[recorded++] = candidate;
    }
    return record ? recorded : 0;
}

u8 Search(TChessboard& board, u16 plies, TMove* record, i16 balance, std::vector<TMove>& pool)
{
    if (plies == 0 || !board.PlyStack || board.PliesLeft == 0) return 0;
    if (((plies & 1) != 0) != board.IsWhiteToMove()) return 0;
    return (plies & 1) ? WhiteNode(board, plies, record, balance, pool) : BlackNode(board, plies, balance, pool);
}

} // namespace

u8 SearchPawnPromotionWin(TChessboard& board, u16 plies, TMove* record, i16 balance)
{
    std::vector<TMove> pool;
    pool.reserve(4 * MaxMovesPerPosition);
    return Search(board, plies, record, balance, pool);
}
