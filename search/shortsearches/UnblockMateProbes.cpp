// The mate probes against an unblocking move and their guard.
#include "search/shortsearches/UnblockMateProbes.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/shortsearches/ShortMateRegister.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardfacts/UnblockListTests.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

// Register depths in plies for the two questions asked here: White, Black, White is 3, and one
// more move for each side makes 5.
constexpr u16 TwoMovePlies = 3;
constexpr u16 ThreeMovePlies = 5;

// List values of 128 and above are turned into -1, so callers test the sign before using the
// result as an index into Fields.
int EntrySquare(const TChessboard& b, int i) { return b.DontLetFigureUnblock[i] >= 128 ? -1 : b.DontLetFigureUnblock[i]; }

bool IsNear(int a, int b) { return KingDistance(SquareFile(a), SquareRank(a), SquareFile(b), SquareRank(b)) <= 2; }

// Compares the current value of each other listed figure with that of entry i. If entry i has left
// the board, its value comes from its root field on the root board. With neither available v stays
// 0, so the value comparison then excludes next to nothing.
bool HasListFigureNear(const TChessboard& b, int i, bool equalCounts)
{
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    if (d.UnblockCount <= 1) return false;
    const int s = EntrySquare(b, i);
    const int r = d.UnblockRootFields[i];
    int v = 0;
    if (s >= 0) v = FigureValue(b.Fields[s]);
    else if (d.RootBoard && r < 64) v = FigureValue(d.RootBoard->Fields[r]);
    for (int j = 0; j < d.UnblockCount && j < 8; ++j) {
        if (j == i) continue;
        const int t = EntrySquare(b, j);
        if (t < 0) continue;
        const int vt = FigureValue(b.Fields[t]);
        if (equalCounts ? vt < v : vt <= v) continue;
        // Being near either the entry's present square or its root field is enough. A missing
        // square (-1) or root field (64 and above) drops out of the test before IsNear can use it.
        // For example, squares 0 and 18 lie two king steps apart and count as near.
        if ((s < 0 || !IsNear(t, s)) && (r >= 64 || !IsNear(t, r))) continue;
        if (TestUnblockListFigureAgainstRootField(b, j, i)) return true;
    }
    return false;
}

// The reply (made on `reply`, from `before`) escaped the mate: tolerated unless it captured or the guard
// counts it as a defence.
bool IsTolerated(const TChessboard& before, TChessboard& reply, const TMove& r, int entry)
{
    // Both boards are needed: `before` shows whether the target was occupied, while the guard
    // judges the position after the reply.
    return before.Fields[r.To] == EMPTY && !CheckUnblockListEntry(reply, entry);
}

// A check leaving Black at most two legal replies, each of which allows a mate in one.
bool IsAnsweredByCheck(TChessboard& reply)
{
    TMove checks[MaxMovesPerPosition];
    const u8 n = reply.GenerateWhiteMovesWithCastling(checks);
    for (int i = 0; i < n; ++i) {
        TChessboard& after = CopyIntoChildSlot(reply);
        TMove m = checks[i];
        if (!after.MakeWhiteMove(&m) || after.BlackKingChecker < 0) continue;
        TMove replies[MaxMovesPerPosition];
        u8 k = GenerateFullBlackMoveList(after, replies);
        k = KeepLegalBlackMoves(after, replies, k);
        // No legal reply is mate here, not stalemate, because moves that give no check were
        // skipped above.
        if (k == 0) return true;
        if (k >= 3) continue;
        bool answered = true;
        for (int j = 0; j < k && answered; ++j) {
            TChessboard& next = CopyIntoChildSlot(after);
            TMove r = replies[j];
            const i8 made = next.MakeBlackMove(&r, false);
            // A reply answered 0 is no legal move and needs no mate, a negative answer counts as
            // an escape, and after any other White must mate at once.
            answered = made >= 0 && (made == 0 || next.HasWhiteMateInOne());
        }
        if (answered) return true;
    }
    return false;
}

// Runs both register-backed probes; thirdLevel only adds the forcing check as a second way to
// answer a reply. A White move that mates ends the search with 1, while a tolerated escape is
// merely remembered, since a later move may still mate.
u8 SearchAgainstUnblock(TChessboard& board, int entry, bool thirdLevel)
{
    if (!board.PlyStack || board.PliesLeft < 1) return 0;
    if (ProbeShortMateRegister(board, thirdLevel ? ThreeMovePlies : TwoMovePlies, true) == 1) return 1;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    bool toleratedFound = false, exact = true;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        // These flags belong to one White move. One refuting reply outweighs any number of
        // tolerated ones, so with two replies mated and a third tolerated the move counts towards
        // 2, but a fourth that truly defends discards it.
        bool toleratedSeen = false, legalSeen = false, refuted = false;
        TMove replies[MaxMovesPerPosition];
        const u8 k = GenerateFullBlackMoveList(child, replies);
        for (int j = 0; j < k && !refuted; ++j) {
            TChessboard& reply = CopyIntoChildSlot(child);
            // The move maker gets a copy, so replies[j] is still the generated move when
            // IsTolerated reads its target.
            TMove r = replies[j];
            const i8 made = reply.MakeBlackMove(&r, false);
            if (made == 0) continue;
            // A negative answer ends this White move as refuted without a look at the position, so
            // the final no-mate is no longer passed on as exact.
            if (made != 1) {
                exact = false;
                refuted = true;
                break;
            }
            legalSeen = true;
            if (reply.HasWhiteMateInOne()) continue;
            // The extra level makes two more moves below `reply`, so it needs at least two plies
            // left there.
            if (thirdLevel && reply.PliesLeft > 1 && IsAnsweredByCheck(reply)) continue;
            if (IsTolerated(child, reply, replies[j], entry)) toleratedSeen = true;
            else refuted = true;
        }
        if (refuted) continue;
        if (toleratedSeen) {
            toleratedFound = true;
            continue;
        }
        // Reached when no legal reply escaped. With no legal reply at all, only a check makes it
        // mate; a stalemate falls through to the next White move.
        if (legalSeen || child.BlackKingChecker >= 0) return 1;
    }
    // Returning here keeps result 2 out of the register. The no-mate below is stored at 3 plies
    // even for the third level, because checks leaving at most two replies do not exhaust the
    // mates in three.
    if (toleratedFound) return 2;
    // Every White move left Black a reply without a mate in one: no mate in two.
    StoreShortMateResult(board, TwoMovePlies, false, exact);
    return 0;
}

} // namespace

u8 HasWhiteMateInTwoAgainstUnblock(TChessboard& board, int entry) { return SearchAgainstUnblock(board, entry, false); }

u8 HasWhiteMateInThreeAgainstUnblock(TChessboard& board, int entry) { return SearchAgainstUnblock(board, entry, true); }

// Follows only White moves that leave exactly one legal reply. Other moves are passed over
// unexamined, so a 0 proves nothing about the position and is not stored.
u8 HasWhiteMateInTwoByForcingCheckAgainstUnblock(TChessboard& board, int entry)
{
    if (!board.PlyStack || board.PliesLeft < 1) return 0;
    if (ProbeShortMateRegister(board, TwoMovePlies, true) == 1) return 1;
    TMove checks[MaxMovesPerPosition];
    const u8 n = board.GenerateWhiteMovesWithCastling(checks);
    bool toleratedFound = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = checks[i];
        if (!child.MakeWhiteMove(&m)) continue;
        TMove replies[MaxMovesPerPosition];
        u8 k = GenerateFullBlackMoveList(child, replies);
        k = KeepLegalBlackMoves(child, replies, k);
        if (k == 0) {
            if (child.BlackKingChecker >= 0) return 1;
            continue;
        }
        const TMove r0 = replies[0];
        const int corner = r0.To;
        const bool kingMove = r0.From == child.BlackKingSquare();
        // A lone reply that captures is not followed, and a lone king move is followed only into a
        // corner (0, 7, 56 or 63). Replies by other figures may go to any empty square.
        if (k != 1 || child.Fields[r0.To] != EMPTY) continue;
        if (kingMove && corner != 0 && corner != 7 && corner != 56 && corner != 63) continue;
        // The mate after the reply is the third ply. A mate by the first move was already found
        // above and needs no such depth.
        if (board.PliesLeft < 3) continue;
        TChessboard& reply = CopyIntoChildSlot(child);
        TMove r = r0;
        const i8 made = reply.MakeBlackMove(&r, false);
        // The move maker rejected the only reply left by the filter, so Black has no move: mate if
        // in check, otherwise stalemate.
        if (made == 0) {
            if (child.BlackKingChecker >= 0) return 1;
            continue;
        }
        if (made != 1) continue;
        if (reply.HasWhiteMateInOne()) return 1;
        if (!CheckUnblockListEntry(reply, entry)) toleratedFound = true;
    }
    return toleratedFound ? 2 : 0;
}

// Judges the position after Black's reply. True makes the probes treat the escape as a real
// defence, false lets them tolerate it.
bool CheckUnblockListEntry(TChessboard& board, int entry)
{
    // Without a list to consult, or with an index outside its eight slots, the reply counts as a
    // defence, so nothing is tolerated by default.
    if (!board.PlyStack || entry < 0 || entry >= 8) return true;
    const int s = EntrySquare(board, entry);
    // The watched figure is gone from the board, so only a more valuable listed figure nearby
    // makes the reply a defence.
    if (s < 0) return HasHigherUnblockListFigureNear(board, entry);
    const int r = board.PlyStack->SearchState.Data.UnblockRootFields[entry];
    const bool captured = board.Parent && board.Parent->Fields[board.LastMove.To] != EMPTY;
    // A figure still within one king step of its root field, after a reply that took nothing, has
    // hardly left its post. That is no defence unless it checks White or another figure does, and
    // even then an equal or higher figure must be near. From root field 36, square 27 is one step
    // away and comes in here, while 18 is two away and goes straight to the test below.
    if (r < 64 && KingDistance(SquareFile(s), SquareRank(s), SquareFile(r), SquareRank(r)) <= 1 && !captured) {
        if (board.WhiteKingChecker < 0) return false;
        if (!HasEqualOrHigherUnblockListFigureNear(board, entry)) return false;
    }
    // A figure White cannot safely go to is a defence at once; one that White can reach safely
    // needs an equal or higher listed figure nearby.
    if (!CanWhiteSafelyMoveToField(board, SquareFile(s), SquareRank(s))) return true;
    return HasEqualOrHigherUnblockListFigureNear(board, entry);
}

// The ply stack is tested first because HasListFigureNear reads the list through it unchecked. The
// same holds for the wrapper below.
bool HasHigherUnblockListFigureNear(const TChessboard& board, int entry)
{
    return board.PlyStack && HasListFigureNear(board, entry, false);
}

bool HasEqualOrHigherUnblockListFigureNear(const TChessboard& board, int entry)
{
    return board.PlyStack && HasListFigureNear(board, entry, true);
}
