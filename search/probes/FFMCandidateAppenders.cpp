#include "search/probes/FFMCandidateAppenders.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/boardtests/RelaxationPositionTests.h"
#include "search/probes/FFMCandidateGenerators.h"
#include "search/searchstate/CandidateListAppend.h"
#include "search/boardfacts/FFMPawnCandidates.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/probes/WhiteMovesRestrictingBlack.h"

namespace {

// Room for the White moves onto one square (promotions as four moves).
constexpr int MovesToFieldRoom = 32;

// White's moves onto the square as the listing services give them (ListWhiteMovesToField, or its variant
// over the tracked fields): pseudo-legal, as they stand. A capture by a pinned figure stays in the list; it
// can neither count as a move nor "mate": every list these captures join is tried move by move through
// MakeWhiteMove, which refuses an illegal move (the FindForcedMate steps and their workers, the look-ahead
// searches, the depth-limited search, whose list of nothing but refused moves answers doubtful as an empty
// one does), the pass roots search only their kept move, made after it was found among White's moves, and
// the reply filters' existence forms only count.
u8 ListWhiteMovesOnto(const TChessboard& b, int square, TMove* out)
{
    return b.FigureFieldsValid ? b.ListWhiteMovesToFieldVariant(out, square) : b.ListWhiteMovesToField(out, square);
}

bool IsNearKingTarget(u8 code, int df, int dr)
{
    if (!IsBlackFigure(code)) return false;
    if (IsBlackLineSlider(code)) return true;
    return (code == BBISHOP || code == BKNIGHT) && AbsInt(df) <= 2 && AbsInt(dr) <= 2;
}

// Level 3's renewal test on the position after the pawn move: after every Black move White has a move
// that threatens mate in one.
bool CanWhiteRenewMateInOneThreat(TChessboard& child)
{
    if (child.PliesLeft <= 2) return false;
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateBlackReplies(child, replies);
    for (int i = 0; i < n; ++i) {
        TChessboard& after = CopyIntoChildSlot(child);
        TMove m = replies[i];
        const i8 made = after.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0 || !HasWhiteMoveWithMateThreat(after)) return false;
    }
    return true;
}

template <int Level>
bool RenewsThreat(TChessboard& child)
{
    if constexpr (Level == 3) return CanWhiteRenewMateInOneThreat(child);
    else if constexpr (Level == 4) return CanWhiteRenewThreatAfterEveryBlackMove<IsMateThreatWithMakeMoveAfterBlackPass>(child);
    else if constexpr (Level == 5) return CanWhiteRenewThreatAfterEveryBlackMove<IsMateInTwoThreatAfterBlackPass>(child);
    else if constexpr (Level == 6) return CanWhiteRenewThreatAfterEveryBlackMove<IsMateInTwoExtendedThreatAfterBlackPass>(child);
    else if constexpr (Level == 7) return CanWhiteRenewThreatAfterEveryBlackMove<IsMateInThreeThreatAfterBlackPass>(child);
    else if constexpr (Level == 8) return CanWhiteRenewThreatAfterEveryBlackMove<HasMateThreatWithinRemainingPlies>(child);
    else return CanWhiteRenewThreatAfterEveryBlackMove<IsNinePlyMateThreatAfterBlackPass>(child);
}

} // namespace

u8 AppendFFMExceptionCandidates(TChessboard& board, u8 count, TMove* list)
{
    return CollectRestrictingWhiteMoves(board, count, list, TRestrictingMoveRules{true, false, false});
}

namespace {

u8 CapturesNearBlackKing(TChessboard& b, u8 count, TMove* list)
{
    if (b.BlackKingFile < 0) return count;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    for (int df = -3; df <= 3; ++df) {
        for (int dr = -3; dr <= 3; ++dr) {
            if ((df == 0 && dr == 0) || !IsOnBoard(kf + df, kr + dr)) continue;
            const int f = kf + df, r = kr + dr, target = MakeSquare(f, r);
            if (!IsNearKingTarget(b.Fields[target], df, dr)) continue;
            const bool justArrived = b.Parent && b.LastMove.To == target;
            if (justArrived && b.PliesLeft < 5) continue;
            if (!CanFigureReachBlackKingZone(b, f, r) || b.IsFieldAttackedByBlack(f, r)) continue;
            TMove moves[MovesToFieldRoom];
            const u8 n = ListWhiteMovesOnto(b, target, moves);
            for (int i = 0; i < n && count < CandidateListCapacity; ++i) {
                if (IsCandidateListed(list, count, moves[i])) continue;
                if (justArrived) {
                    TChessboard& child = CopyIntoChildSlot(b);
                    TMove m = moves[i];
                    if (!child.MakeWhiteMove(&m) || !IsMateInTwoExtendedThreatAfterBlackPass(child)) continue;
                }
                count = AppendCandidate(list, count, moves[i]);
            }
        }
    }
    return count;
}

u8 CapturesOfLoneBlackQueen(TChessboard& b, u8 count, TMove* list)
{
    if (b.BlackQueens != 1 || b.BlackRooks != 0) return count;
    int queen = -1;
    for (int sq = 0; sq < 64 && queen < 0; ++sq)
        if (b.Fields[sq] == BQUEEN) queen = sq;
    if (queen < 0) return count;
    TMove moves[MovesToFieldRoom];
    const u8 n = ListWhiteMovesOnto(b, queen, moves);
    for (int i = 0; i < n; ++i) count = AppendCandidate(list, count, moves[i]);
    return count;
}

} // namespace

u8 AppendCapturesNearBlackKing(TChessboard& b, u8 count, TMove* list) { return CapturesNearBlackKing(b, count, list); }

u8 AppendCapturesNearBlackKingForReplyFilter(TChessboard& b, u8 count, TMove* list)
{
    return CapturesNearBlackKing(b, count, list);
}

u8 AppendCapturesOfLoneBlackQueen(TChessboard& b, u8 count, TMove* list) { return CapturesOfLoneBlackQueen(b, count, list); }

u8 AppendCapturesOfLoneBlackQueenForReplyFilter(TChessboard& b, u8 count, TMove* list)
{
    return CapturesOfLoneBlackQueen(b, count, list);
}

template <int Level>
u8 AppendPawnAdvancesAfterQueenCapture(TChessboard& b, u8 count, TMove* list)
{
    static_assert(Level >= 3 && Level <= 9);
    if (b.PliesLeft < 4) return count;
    TMove runs[48];
    int n = 0;
    for (int sq = 40; sq < 56; ++sq) {
        if (b.Fields[sq] != WPAWN) continue;
        const int x = SquareFile(sq), y = SquareRank(sq);
        for (int kind = 0; kind < 3; ++kind) {
            const int tx = kind == 0 ? x : kind == 1 ? x - 1 : x + 1;
            if (tx < 0 || tx > 7) continue;
            const int to = MakeSquare(tx, y + 1);
            const u8 there = b.Fields[to];
            if (kind == 0 ? there != EMPTY : !IsBlackFigure(there)) continue;
            if (!IsWhitePawnFreeToMove(b, x, y, tx)) continue;
            if (y == 6) {
                runs[n++] = TMove{(u8)sq, (u8)to, FT_QUEEN, 0};
                continue;
            }
            const int promotion = MakeSquare(tx, 7);
            if (b.Fields[promotion] != EMPTY) continue;
            TChessboard lifted = b;
            lifted.Fields[sq] = EMPTY;
            if (lifted.IsFieldAttackedByBlackExceptKing(tx, 7)) continue;
            runs[n++] = TMove{(u8)sq, (u8)to, 0, 0};
        }
    }
    for (int i = 0; i < n && count < CandidateListCapacity; ++i) {
        if (IsCandidateListed(list, count, runs[i])) continue;
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = runs[i];
        if (!child.MakeWhiteMove(&m)) continue;
        if (RenewsThreat<Level>(child)) count = AppendCandidate(list, count, runs[i]);
    }
    return count;
}

u8 FindFirstFFMExceptionCandidate(TChessboard& board, u8 count, TMove* list)
{
    return CollectRestrictingWhiteMoves(board, count, list, TRestrictingMoveRules{true, false, true});
}

u8 FindFirstMoveRestrictingBlack(TChessboard& board, u8 count, TMove* list)
{
    return CollectRestrictingWhiteMoves(board, count, list, TRestrictingMoveRules{true, true, true});
}

template u8 AppendPawnAdvancesAfterQueenCapture<3>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<4>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<5>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<6>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<7>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<8>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<9>(TChessboard&, u8, TMove*);
