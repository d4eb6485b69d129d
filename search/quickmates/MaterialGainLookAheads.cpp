// Material-gain look-aheads.
#include "search/quickmates/MaterialGainLookAheads.h"

#include <algorithm>

#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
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

u8 SearchWhiteMaterialWin(TChessboard& board, u8 plies, i16 target, i16 gained, TMove* record, void*, void*)
{
    if (!CanSearch(board, plies)) return 0;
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
                TChessboard& child = CopyIntoChildSlot(board);
                if (child.MakeWhiteMove(&last)) return 0;
            }
        }
        const u8 count = ListWhiteMoves(board, moves);
        u8 recorded = 0;
        bool madeOne = false;
        for (int i = 0; i < count; ++i) {
            // A stop or skip ends the look-ahead with no win claimed beyond those recorded.
            if (plies >= 3 && ShouldLeaveProbe(board)) break;
            const int total = gained + FigureValue(FigureTakenBy(board, moves[i])) + PromotionGain(moves[i], 1);
            if (lastPly && madeOne && total < target && i + 1 < count && IsQuietWhiteMove(board, moves[i])) continue;
            TChessboard& child = CopyIntoChildSlot(board);
            TMove move = moves[i];
            if (!child.MakeWhiteMove(&move)) continue;
            madeOne = true;
            bool won = false;
            if (total >= target) {
                const int net = total - Recovery(child);
                won = net >= target && (BlackOfficers(child) == 0 || net >= 11);
            }
            if (!won && plies > 1) won = SearchWhiteMaterialWin(child, (u8)(plies - 1), target, (i16)total, nullptr) == 1;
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
        if (plies >= 3 && ShouldLeaveProbe(board)) return 0;
        const int loss = FigureValue(FigureTakenBy(board, moves[i])) + PromotionGain(moves[i], 1);
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return 0;
        any = true;
        if (SearchWhiteMaterialWin(child, (u8)(plies - 1), target, (i16)(gained - loss), nullptr) != 1) return 0;
    }
    return any || inCheck ? 1 : 0;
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
