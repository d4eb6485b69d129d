// Ordering of White's moves and the black node of the queen-against-rook searches.
#include "search/probes/QueenRookLookAheads.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/probes/QueenRookWinSearches.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/boardfacts/WhiteQueenField.h"

namespace {

constexpr u8 KeyMate = 128, KeyRookCapture = 192, KeyStrongCheck = 224;

// Black cannot take the queen, and it does not stand unprotected next to the black king.
bool IsQueenSafe(const TChessboard& child, u8 queen)
{
    if (queen == 255) return false;
    const int f = SquareFile(queen), r = SquareRank(queen);
    u8 attacker;
    if (child.FindBlackAttackerOfFieldExceptKing(f, r, &attacker)) return false;
    return KingDistance(queen, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(child, f, r);
}

u8 KeyOfLegalMove(const TChessboard& b, TChessboard& child, const TMove& m)
{
    if (child.BlackKingChecker >= 0 && !child.CanBlackParryCheck()) return KeyMate;
    if (b.Fields[m.To] == BROOK) {
        if (b.WhiteQueens == 0 || IsQueenSafe(child, FindWhiteQueenField(child))) return KeyRookCapture;
        return m.SortKey;
    }
    if (child.BlackKingChecker == DoubleCheck) return KeyStrongCheck;
    // The checking queen counts whether it moved or another figure uncovered its line.
    const int checker = child.BlackKingChecker;
    if (checker >= 0 && checker < 64 && child.Fields[checker] == WQUEEN && IsQueenSafe(child, (u8)checker)) return KeyStrongCheck;
    return m.SortKey;
}

// White mates in one, or (with the plies for it) in two by the register-backed checking search, which
// takes castling into account.
bool AllowsShortMate(TChessboard& child)
{
    if (child.HasWhiteMateInOne()) return true;
    if (child.PliesLeft >= 4) {
        // A copy of the same position with three plies: the mate in two asked without a deeper search.
        TChessboard& capped = CopyIntoChildSlot(child);
        capped.Parent = child.Parent;
        capped.PliesLeft = 3;
        return HasWhiteMateInTwoWithCastling(capped);
    }
    if (child.PliesLeft >= 2) return HasWhiteMateInTwoWithCastling(child);
    return false;
}

bool CanWhiteSafelyTakeOn(const TChessboard& b, int field)
{
    u8 list[32];
    return b.FindSafeWhiteCaptureOnField(SquareFile(field), SquareRank(field), list);
}

int FirstFieldHolding(const TChessboard& b, u8 code)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == code) return sq;
    return -1;
}

} // namespace

void SortMovesByOrderingKey(TMove* list, u8 count)
{
    std::stable_sort(list, list + count, [](const TMove& a, const TMove& b) { return (i8)a.SortKey < (i8)b.SortKey; });
}

u8 KeyWhiteMovesByMateCheckAndRookCapture(TChessboard& board, TMove* list, u8 count)
{
    if (!board.PlyStack) return 0;
    u8 legal = 0;
    for (int i = 0; i < count; ++i) {
        TMove m = list[i];
        TChessboard& child = CopyIntoChildSlot(board);
        if (!child.MakeWhiteMove(&m)) {
            list[i].SortKey = PrunedSortKey;
            continue;
        }
        ++legal;
        list[i].SortKey = KeyOfLegalMove(board, child, list[i]);
    }
    SortMovesByOrderingKey(list, count);
    return legal;
}

bool DoAllBlackRepliesLoseWithinDepth(TChessboard& board, u16 depth)
{
    if (!board.PlyStack || board.IsWhiteToMove()) return false;
    const bool inCheck = board.BlackKingChecker >= 0;
    TMove replies[MaxMovesPerPosition]{};
    u8 n = GenerateFullBlackMoveList(board, replies);
    // With no ply left a reply cannot be made: the child's unsigned ply count would wrap and the make-move
    // hooks index past the ply stack. A king with no move to try is answered below as it stands; with
    // moves to try, whose legality only making them shows, nothing is proved.
    if (board.PliesLeft < 1 && n > 0) return false;
    if (depth > 2 && n > 0) {
        const u8 kept = ScoreAndSortBlackReplies(board, n, replies);
        if (kept == 255) return false;
        n = std::min(kept, n);
    }
    if (n == 0) return inCheck;
    bool legal = false;
    for (int i = 0; i < n; ++i) {
        TMove m = replies[i];
        TChessboard& child = CopyIntoChildSlot(board);
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return false;
        legal = true;
        if (depth <= 2 && IsBlackReplyRefutation(child)) return false;
        if (!CanWhiteWinBlackRookWithinDepth(child, (u16)(depth - 1))) return false;
    }
    return legal || inCheck;
}

bool DoAllRepliesToTargetMoveAllowShortMate(TChessboard& board)
{
    if (!board.PlyStack || board.IsWhiteToMove()) return false;
    const int t = board.PlyStack->SearchState.Data.TargetField;
    if (t < 0 || board.LastMove.To != t || board.BlackKingChecker >= 0) return false;
    TMove moves[MaxMovesPerPosition]{};
    const u8 n = GenerateFullBlackMoveList(board, moves);
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        const bool pawn = board.Fields[m.From] == BPAWN;
        TChessboard& child = CopyIntoChildSlot(board);
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return false;
        if (pawn) {
            if (moves[i].To == t) return false;
            if (moves[i].To < 8 && !CanWhiteSafelyTakeOn(child, moves[i].To)) return false;
            continue;
        }
        if (AllowsShortMate(child)) continue;
        const int rook = child.BlackRooks == 1 && child.BlackQueens == 0 ? FirstFieldHolding(child, BROOK) : -1;
        if (rook < 0 || !CanWhiteSafelyTakeOn(child, rook)) return false;
    }
    return true;
}
