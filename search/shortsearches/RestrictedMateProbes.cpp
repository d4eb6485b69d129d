// The restricted mate probes of the king-edge tests.
#include "search/shortsearches/RestrictedMateProbes.h"

#include <bit>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/shortsearches/QuickMateSupport.h"
#include "search/shortsearches/ShortMateRegister.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/boardfacts/WhiteCaptures.h"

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

} // namespace

bool HasWhiteMateInThreeRestricted(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 1) return false;
    const int known = ProbeShortMateRegister(board, ThreeMovePlies);
    if (known >= 0) return known == 1;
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
        if (legalSeen || child.BlackKingChecker >= 0) {
            StoreShortMateResult(board, thirdLevel ? ThreeMovePlies : TwoMovePlies, true, true);
            return true;
        }
    }
    StoreShortMateResult(board, TwoMovePlies, false, exact);
    return false;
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
