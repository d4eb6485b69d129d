/*
 * Judges whether White can promote and whether a black pawn that has just advanced can be stopped.
 * Attack, pin and distance tests come first, often on a copy with the promoting pawn lifted so
 * that lines through its square are open. Where that does not settle the matter, moves are made in
 * the ply stack's child slot and the resulting position is tested. That slot is chosen by the
 * plies left, so successive tries from one board overwrite each other and a child must be used
 * before the next is made.
 */
#include "search/pawnraces/PawnRacesAndPromotions.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "search/boardfacts/IslandKingPath.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/pawnraces/MatePossibility.h"
#include "search/boardtests/PositionTestPawnTests.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/shortsearches/FieldPawnQueries.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/BlackKingFlights.h"
#include "search/shortsearches/PassProbes.h"
#include "search/boardfacts/WhiteCaptures.h"

namespace {

// A negative number becomes a huge unsigned one, so a single comparison covers both ends.
bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }

int BlackUnits(const TChessboard& b)
{
    return b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights + b.BlackPawns;
}

// The board must have a ply stack, as this does not check for one. The parent link is written
// after the copy so that the copied value cannot replace it.
TChessboard& ChildOf(TChessboard& b)
{
    TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
    child = b;
    child.Parent = &b;
    return child;
}

bool CanBlackFigureTake(const TChessboard& b, int f, int r)
{
    u8 out = 0;
    return b.FindBlackAttackerOfFieldExceptKing(f, r, &out);
}

// The promotion square (f, 7) is safe from Black on the board given (the pawn already lifted).
bool IsPromotionSquareSafe(const TChessboard& b, int f)
{
    // The black king threatens the square only from one step away, and even then may not take a
    // figure that White guards.
    const bool kingAway = KingDistance(f, 7, b.BlackKingFile, b.BlackKingRank) >= 2 || IsFieldAttackedByWhite(b, f, 7);
    return kingAway && !CanBlackFigureTake(b, f, 7);
}

bool PinBlocks(const TChessboard& b, int from, int to, bool white)
{
    return IsMoveBlockedByPin(b, from, white ? b.WhiteKingSquare() : b.BlackKingSquare(), to, white);
}

// Tries the queen promotions of the pawn on `p`: check, or a mate threat after a black pass.
bool TryPromotions(TChessboard& b, int p)
{
    const int f = SquareFile(p);
    int targets[3], n = 0;
    if (b.Fields[MakeSquare(f, 7)] == EMPTY) targets[n++] = MakeSquare(f, 7);
    if (f > 0 && IsBlackFigure(b.Fields[MakeSquare(f - 1, 7)])) targets[n++] = MakeSquare(f - 1, 7);
    if (f < 7 && IsBlackFigure(b.Fields[MakeSquare(f + 1, 7)])) targets[n++] = MakeSquare(f + 1, 7);
    // A fresh child is taken for each target, since making a move changes the board. A direct
    // check is accepted at once; otherwise the mate threat after a black pass decides.
    for (int i = 0; i < n; ++i) {
        if (CanBlackReachFieldWithFigureRemoved(b, SquareFile(targets[i]), 7, p)) continue;
        TChessboard& child = ChildOf(b);
        TMove m{(u8)p, (u8)targets[i], FT_QUEEN, 0};
        if (!child.MakeWhiteMove(&m)) continue;
        if (child.BlackKingChecker >= 0 || TestMateThreatAfterBlackPass(child)) return true;
    }
    return false;
}

// A capture-promotion square that is not safe still passes when a second white pawn, on the 7th rank of
// `helperFile`, covers it and, with both pawns lifted, fewer than two black figures attack it.
bool IsSquareHeldBySecondPawn(const TChessboard& lifted, int target, int helperFile)
{
    if (!OnBoard(helperFile, 6)) return false;
    const int helper = MakeSquare(helperFile, 6);
    if (lifted.Fields[helper] != WPAWN) return false;
    if (!IsFieldAttackedByFreeWhitePawn(lifted, SquareFile(target), 7)) return false;
    TChessboard both = lifted;
    both.Fields[helper] = EMPTY;
    // The pawn count is lowered together with the field so that the two stay in agreement.
    --both.WhitePawns;
    u8 list[16];
    // With both pawns gone, attackers standing behind them are seen too. One attacker is tolerated
    // because the second pawn can take back; a second attacker could capture again.
    return both.ListBlackFiguresAttackingField(SquareFile(target), 7, list) < 2;
}

// A black pawn beside (f, k + 1) could take on (f, k).
bool IsCoveredByBlackPawn(const TChessboard& b, int f, int k)
{
    // On the top rank there is no higher rank from which a black pawn could take.
    if (k + 1 > 7) return false;
    for (int side : {-1, 1}) {
        const int pf = f + side;
        if (!OnBoard(pf, k + 1) || b.Fields[MakeSquare(pf, k + 1)] != BPAWN) continue;
        // A pinned pawn does not cover the square unless the capture stays within its pin.
        if (!PinBlocks(b, MakeSquare(pf, k + 1), MakeSquare(f, k), false)) return true;
    }
    return false;
}

} // namespace

bool HasBlackReplyKeepingMatePossible(TChessboard& board)
{
    // Every legal reply is accepted as it is made: only the make-move's own verdict (a position White can
    // no longer mate) gives false; a stalemate gives false too.
    bool stalemate = false;
    return AreAllRepliesAnswered(board, [](TChessboard&) { return true; }, stalemate);
}

bool CanWhiteReachPromotionAgainstBareKing(TChessboard& b)
{
    if (b.WhitePawns == 0 || WhiteOfficers(b) < 2) return false;
    const int n = BlackUnits(b);
    // Against a bare king no capture is needed, so this answer works without a ply stack.
    if (n == 0) return CanWhitePawnPromoteInTime(b);
    if (n > 1 || !b.PlyStack) return false;
    // One black unit is left besides the king, so any capture made here removes it and the
    // promotion test then runs against a bare king.
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsWhiteFigure(b.Fields[sq])) continue;
        TMove captures[MaxMovesPerPosition];
        const u8 count = GenerateWhiteFigureCaptures(b, sq, captures);
        for (int i = 0; i < count; ++i) {
            TChessboard& child = ChildOf(b);
            TMove m = captures[i];
            if (child.MakeWhiteMove(&m) && CanWhitePawnPromoteInTime(child)) return true;
        }
    }
    return false;
}

// The rank argument is ignored, as the square is taken to be on rank index 7. The pawn is lifted
// first to reveal attackers behind it. No attacker passes and two fail; a single one passes if
// White can capture it where it stands.
bool IsCapturePromotionFieldSafe(const TChessboard& b, int file, int, int pawn)
{
    if (!OnBoard(file, 7) || pawn < 0 || pawn > 63) return false;
    TChessboard lifted = b;
    lifted.Fields[pawn] = EMPTY;
    u8 list[16];
    const u8 n = ListBlackFiguresAttackingFieldExceptKingWithXRay(lifted, file, 7, list);
    if (n == 0) return true;
    if (n >= 2) return false;
    const int a = list[0] & 63;
    return CanWhiteCaptureOnField(lifted, SquareFile(a), SquareRank(a));
}

bool HasWhiteSafePromotionWithCheckOrThreat(TChessboard& b)
{
    if (!b.PlyStack) return false;
    // Squares 48 to 55 are the rank from which a white pawn promotes.
    for (int p = 48; p < 56; ++p) {
        if (b.Fields[p] != WPAWN) continue;
        const int f = SquareFile(p);
        TChessboard lifted = b;
        lifted.Fields[p] = EMPTY;
        --lifted.WhitePawns;
        bool tryIt = false;
        if (b.WhiteKingChecker >= 0) {
            const int c = b.WhiteKingChecker;
            // When White is in check, the pawn is considered only if it can capture the checker on
            // the last rank, so the checker must stand one file to its left or right.
            if (c > 63 || SquareRank(c) != 7 || (SquareFile(c) != f - 1 && SquareFile(c) != f + 1)) continue;
            const bool kingDefends = KingDistance(SquareFile(c), 7, b.BlackKingFile, b.BlackKingRank) <= 1 &&
                                     !IsFieldAttackedByWhite(lifted, SquareFile(c), 7);
            if (kingDefends || CanBlackFigureTake(lifted, SquareFile(c), 7)) continue;
            if (PinBlocks(b, p, c, true)) continue;
            tryIt = true;
        } else {
            const int push = MakeSquare(f, 7);
            if (b.Fields[push] == EMPTY && IsPromotionSquareSafe(lifted, f) && !PinBlocks(b, p, push, true)) tryIt = true;
            for (int side : {-1, 1}) {
                if (tryIt) break;
                const int tf = f + side;
                if (!OnBoard(tf, 7) || !IsBlackFigure(b.Fields[MakeSquare(tf, 7)])) continue;
                const int target = MakeSquare(tf, 7);
                // The helper is on the far side of the target: a pawn on e7 taking on d8 has file
                // 4 and side -1, which gives file 2, a second pawn on c7.
                const bool safe = IsPromotionSquareSafe(lifted, tf) || IsSquareHeldBySecondPawn(lifted, target, f + 2 * side);
                if (safe && !PinBlocks(b, p, target, true)) tryIt = true;
            }
        }
        // The tests above only decide whether the pawn is worth trying. All its promotion targets
        // are then gone through again, so the one that succeeds need not be the one that passed
        // here.
        if (tryIt && TryPromotions(b, p)) return true;
    }
    return false;
}

bool IsAdvancedBlackPawnStopped(TChessboard& b)
{
    const int to = b.LastMove.To, from = b.LastMove.From;
    // The last move must be a push by a black pawn: a change of file means it captured, and that
    // case is answered false.
    if (to > 63 || from > 63 || b.Fields[to] != BPAWN || SquareFile(from) != SquareFile(to)) return false;
    const int f = SquareFile(to), r = SquareRank(to);
    bool sideCapture = false;
    // The walk starts on the pawn's own square, where a white pawn may take it at once, and goes
    // down to the promotion square.
    for (int k = r; k >= 0 && !sideCapture; --k) {
        const bool whitePawnAttacks = k >= 1 && ((f > 0 && b.Fields[MakeSquare(f - 1, k - 1)] == WPAWN) ||
                                                 (f < 7 && b.Fields[MakeSquare(f + 1, k - 1)] == WPAWN));
        if (whitePawnAttacks) {
            // From index 6 upwards a covering black pawn would have to stand on the top rank,
            // which is impossible, so the stop holds without looking.
            if (k > 5 || b.BlackPawns == 0) return true;
            if (!IsCoveredByBlackPawn(b, f, k)) return true;
            // Black could take back here, so the pawn capture proves nothing. The walk ends and
            // the king race below is skipped.
            sideCapture = true;
            break;
        }
        if (k < r) {
            const u8 code = b.Fields[MakeSquare(f, k)];
            if (code == BPAWN) return true;
            if (IsWhiteFigure(code)) {
                if (k > 5 || b.BlackPawns == 0) return true;
                // A white figure in the way stops the pawn unless a black pawn could capture it;
                // in that case the walk continues below it.
                if (!IsCoveredByBlackPawn(b, f, k)) return true;
            }
        }
    }
    if (!sideCapture) {
        const int wf = b.WhiteKingFile, wr = b.WhiteKingRank;
        // White moves first, so a pawn on rank index 3 needs three pushes and the king may use
        // four steps, arriving just after the promotion. The plain distance can't exceed the real
        // path, so it saves building the map when the king is too far away.
        if (KingDistance(wf, wr, f, 0) <= r + 1) {
            u8 map[64];
            for (int sq = 0; sq < 64; ++sq) {
                // White's own figures block the path, but the king's starting square must stay
                // open.
                const bool free = !IsWhiteFigure(b.Fields[sq]) || sq == b.WhiteKingSquare();
                map[sq] = free && (sq == b.BlackKingSquare() || !b.IsFieldAttackedByBlackExceptKing(SquareFile(sq), SquareRank(sq))) ? 1 : 0;
            }
            const u8 length = (u8)GetKingPathLengthOnIslandMap(b, wf, wr, f, 0, map);
            if (length <= r + 1) return true;
        }
    }
    // Unless a white officer can take on a square directly beside the pawn, the mate tests are not
    // tried.
    const bool reach = (f > 0 && CanWhiteOfficerTakeOnField(b, f - 1, r)) || (f < 7 && CanWhiteOfficerTakeOnField(b, f + 1, r));
    if (!reach) return false;
    if (b.HasWhiteMateInOne()) return true;
    // Trying the moves needs a spare ply and a ply stack, and is kept to positions where the black
    // king has at most one free field.
    if (b.PliesLeft > 1 && b.PlyStack && CountBlackKingFreeFieldsAround(b, b.BlackKingFile, b.BlackKingRank) < 2) {
        TMove moves[MaxMovesPerPosition];
        const u8 count = b.GenerateWhiteMovesWithCastling(moves);
        for (int i = 0; i < count; ++i) {
            TChessboard& child = ChildOf(b);
            TMove m = moves[i];
            // One white move is enough if Black's legal replies are all accepted; a stalemate does
            // not count.
            if (child.MakeWhiteMove(&m) && HasBlackReplyKeepingMatePossible(child)) return true;
        }
    }
    return false;
}
