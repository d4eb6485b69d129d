#include "search/boardtests/WhitePromotionTests.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardtests/CheckGiving.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/shortsearches/FullMoveLists.h"

namespace {

bool MayMove(const TChessboard& b, int from, int to) { return !IsPinnedForCapture(b, true, from, to); }

// With the pawn on `pawn` lifted, no black figure but the king takes on X, and the king either
// stands two squares away or meets a white guard.
bool IsLandingSafe(const TChessboard& b, int pawn, int xf, int xr)
{
    TChessboard lifted = b;
    lifted.Fields[pawn] = EMPTY;
    lifted.FigureFieldsValid = 0;
    u8 taker;
    if (lifted.FindBlackAttackerOfFieldExceptKing(xf, xr, &taker)) return false;
    return KingDistance(xf, xr, b.BlackKingFile, b.BlackKingRank) >= 2 || IsFieldAttackedByWhite(lifted, xf, xr);
}

// A capture onto the promotion rank that is not safe still wins when a second pawn takes as well
// and fewer than two black figures bear on the square.
// Both tests run with the capturing pawn lifted, as the promotion tests of the move preparation and the
// key-figure rules make them: on the board as it stands the capturing pawn itself attacks the square, so
// "a free white pawn attacks it" would hold with no second pawn at all, and a capture that one black
// figure simply retakes would count as a safe promotion.
bool SecondPawnWinsCapture(const TChessboard& b, int pawn, int xf, int xr, int secondFile)
{
    if (secondFile < 0 || secondFile > 7) return false;
    TChessboard lifted = b;
    lifted.Fields[pawn] = EMPTY;
    lifted.FigureFieldsValid = 0;
    if (lifted.Fields[MakeSquare(secondFile, 6)] != WPAWN || !IsFieldAttackedByFreeWhitePawn(lifted, xf, xr)) return false;
    lifted.Fields[MakeSquare(secondFile, 6)] = EMPTY;
    u8 list[16];
    return lifted.ListBlackFiguresAttackingField(xf, xr, list) < 2;
}

bool SeventhRankPawnPromotes(const TChessboard& b, int pawn)
{
    const int f = SquareFile(pawn);
    if (b.WhiteKingChecker >= 0) {
        const int checker = b.WhiteKingChecker;
        if (checker == DoubleCheck || SquareRank(checker) != 7 || AbsInt(SquareFile(checker) - f) != 1) return false;
        return IsLandingSafe(b, pawn, SquareFile(checker), 7) && MayMove(b, pawn, checker);
    }
    if (b.Fields[MakeSquare(f, 7)] == EMPTY && IsLandingSafe(b, pawn, f, 7) && MayMove(b, pawn, MakeSquare(f, 7))) return true;
    for (int side : {-1, 1}) {
        const int xf = f + side;
        if (xf < 0 || xf > 7 || !IsBlackFigure(b.Fields[MakeSquare(xf, 7)])) continue;
        if (IsLandingSafe(b, pawn, xf, 7)) {
            if (MayMove(b, pawn, MakeSquare(xf, 7))) return true;
        } else if (SecondPawnWinsCapture(b, pawn, xf, 7, xf + side)) {
            return true;
        }
    }
    return false;
}


// The pawn's step to the 7th rank, played on the child: Black then neither covers the promotion
// square nor can bring a figure to bear on it, nor (with `checkTest`) give check.
bool TwoStepCandidateWins(TChessboard& b, int pawn, int to, bool checkTest)
{
    const int tf = SquareFile(to);
    if (b.IsFieldAttackedByBlack(tf, 6)) return false;
    TChessboard& child = CopyIntoChildSlot(b);
    TMove m{(u8)pawn, (u8)to, 0, 0};
    if (!child.MakeWhiteMove(&m)) return false;
    if (child.IsFieldAttackedByBlack(tf, 7)) return false;
    if (CanOtherBlackFigureBearOnField(child, tf, 7)) return false;
    return !checkTest || !CanBlackGiveCheck(child);
}

bool SixthRankPawnPromotes(TChessboard& b, int pawn, bool checkTest)
{
    const int f = SquareFile(pawn);
    if (IsSixthRankWhitePawnEscorted(b, pawn)) return true;
    for (int side : {-1, 1}) {
        const int xf = f + side;
        if (xf < 0 || xf > 7) continue;
        if (IsBlackFigure(b.Fields[MakeSquare(xf, 6)]) && b.Fields[MakeSquare(xf, 7)] == EMPTY &&
            TwoStepCandidateWins(b, pawn, MakeSquare(xf, 6), checkTest))
            return true;
    }
    return b.Fields[MakeSquare(f, 6)] == EMPTY && b.Fields[MakeSquare(f, 7)] == EMPTY && TwoStepCandidateWins(b, pawn, MakeSquare(f, 6), checkTest);
}

bool WhiteToMovePromotes(TChessboard& b, bool checkTest)
{
    for (int sq = 48; sq < 56; ++sq)
        if (b.Fields[sq] == WPAWN && SeventhRankPawnPromotes(b, sq)) return true;
    if (b.WhiteKingChecker >= 0) return HasRunningWhitePawnOnSeventhRank(b);
    // Two moves are needed from the 6th rank.
    if (b.PliesLeft == 1) return false;
    for (int sq = 40; sq < 48; ++sq)
        if (b.Fields[sq] == WPAWN && SixthRankPawnPromotes(b, sq, checkTest)) return true;
    return false;
}

// Every legal Black reply leaves White a safe promotion; the recursion stops on White's turn.
bool CanPromoteAfterEveryReply(TChessboard& b, bool checkTest)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(b, moves);
    bool accepted = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return false;
        accepted = true;
        if (child.PliesLeft == 0 || !WhiteToMovePromotes(child, checkTest)) return false;
    }
    return accepted;
}

bool CanPromote(TChessboard& b, bool checkTest)
{
    if (b.WhitePawns == 0) return false;
    // A Black-to-move leaf has no White move left to promote with.
    if (!b.IsWhiteToMove()) return b.PliesLeft > 0 && CanPromoteAfterEveryReply(b, checkTest);
    return WhiteToMovePromotes(b, checkTest);
}

int FreeBlackOfficers(const TChessboard& b)
{
    return (i8)(b.BlackQueens - CountTrappedBlackQueens(b)) + (i8)(b.BlackRooks - CountTrappedBlackRooks(b)) +
           (i8)(b.BlackBishops - CountTrappedBlackBishops(b)) + (i8)(b.BlackKnights - CountTrappedBlackKnights(b));
}

// The king race of step 3: 1 true, 0 undecided (the material rules decide).
int KingRace(const TChessboard& b, int f, int r, int moves)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (kr < r) return 7 - r <= moves / 2 ? 1 : 0;
    if (WhiteOfficers(b) == 0) return 0;
    if (KingDistance(b.WhiteKingFile, b.WhiteKingRank, f, r) >= (moves & ~1) / 3) return 0;
    if (kr > r && AbsInt(kf - f) <= 1) return 7 - r <= moves / 4 ? 1 : 0;
    return 7 - r <= moves / 2 ? 1 : 0;
}

bool IsDarkSquare(int sq) { return SquareColour(sq) == 0; }

bool IsUnstoppable(const TChessboard& b, int square, int officerAdjustment)
{
    const int f = SquareFile(square), r = SquareRank(square);
    const int moves = b.PliesLeft + 1;
    if (r == 6) {
        if (b.Fields[MakeSquare(f, 7)] == EMPTY && !b.IsFieldAttackedByBlack(f, 7)) return true;
        for (int xf : {f - 1, f + 1})
            if (xf >= 0 && xf <= 7 && IsBlackFigure(b.Fields[MakeSquare(xf, 7)]) && !b.IsFieldAttackedByBlack(xf, 7)) return true;
    }
    if (FreeBlackOfficers(b) + officerAdjustment <= 0 && !IsWhitePawnPathBlockedByBlackPawns(b, f, r) && KingRace(b, f, r, moves) == 1)
        return true;
    if (b.BlackQueens || b.BlackRooks || b.BlackBishops || b.BlackKnights >= 2) return false;
    const int base = std::max(0, 7 - std::min(moves / 2, 127) / 2);
    int t = base;
    if (b.BlackKingRank > r && AbsInt(b.BlackKingFile - f) <= 1) ++t;
    if (r < t) return false;
    if (!IsWhitePawnPathBlockedByBlackPawns(b, f, r)) return true;
    if (WhiteOfficers(b) < 2 || b.BlackKnights > 0 || r < base + 2) return false;
    if (f >= 2 && f <= 5 && CountBlackPawnsAheadOfWhitePawn(b, f, r) <= 1) return true;
    const int heavy = b.WhiteQueens + b.WhiteRooks + b.WhiteKnights;
    if (heavy >= 2) return true;
    if (heavy == 0) return false;
    // One heavy piece and a bishop: a black pawn next to the path on the bishop's other colour holds.
    const int bishop = b.WhiteBishopFields[0];
    if (bishop < 0 || bishop > 63) return true;
    for (int sq = MakeSquare(0, r); sq < 64; ++sq)
        if (b.Fields[sq] == BPAWN && AbsInt(SquareFile(sq) - f) <= 1 && IsDarkSquare(sq) != IsDarkSquare(bishop)) return false;
    return true;
}

bool IsPawnOutOfKingReach(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (AbsInt(kf - f) > 2 || kr < r) return true;
    if (kr != r || AbsInt(kf - f) != 2) return false;
    if (r == 6) return true;
    u8 list[16];
    return b.ListWhiteFiguresAttackingField((f + kf) / 2, r + 1, list) > 1;
}

template <bool White>
u8 ListCaptures(const TChessboard& b, int target, TMove* out)
{
    const int checker = White ? b.WhiteKingChecker : b.BlackKingChecker;
    if (checker >= 0 && checker != target) return 0;
    const int tf = SquareFile(target), tr = SquareRank(target);
    u8 list[16];
    const u8 n = White ? ListWhiteFiguresAttackingFieldExceptKing(b, tf, tr, list) : b.ListBlackFiguresAttackingFieldExceptKing(tf, tr, list);
    u8 count = 0;
    for (int i = 0; i < n && i < 16; ++i) {
        const int from = list[i] & 63;
        if (IsPinnedForCapture(b, White, from, target)) continue;
        const bool promotes = FigureType(b.Fields[from]) == FT_PAWN && tr == (White ? 7 : 0);
        out[count].From = (u8)from;
        out[count].To = (u8)target;
        out[count].Promotion = promotes ? FT_KNIGHT : 0;
        ++count;
    }
    return count;
}

bool PromotionPreconditions(const TChessboard& b, int pf, int pr, int tf, int tr)
{
    const int target = MakeSquare(tf, tr);
    if (b.WhiteKingChecker >= 0 && b.WhiteKingChecker != target) return false;
    return MayMove(b, MakeSquare(pf, pr), target);
}

}  // namespace

bool IsSixthRankWhitePawnEscorted(const TChessboard& b, int pawn)
{
    const int f = SquareFile(pawn);
    if (b.BlackKingRank != 7 || AbsInt(b.BlackKingFile - f) != 1) return false;
    TChessboard lifted = b;
    lifted.Fields[pawn] = EMPTY;
    lifted.FigureFieldsValid = 0;
    if (!IsFieldAttackedByWhite(lifted, f, 6) || !IsFieldAttackedByWhite(lifted, f, 7)) return false;
    if (IsPinnedForCapture(b, true, pawn, MakeSquare(f, 6))) return false;
    u8 out;
    // A black rook or queen behind the pawn reaches both fields once the pawn has moved on.
    return !FindBlackAttackerOfFieldExceptKingMarkPinned(lifted, f, 6, &out) && !FindBlackAttackerOfFieldExceptKingMarkPinned(lifted, f, 7, &out);
}

bool CanWhitePromotePawnSafely(TChessboard& b) { return CanPromote(b, true); }

bool CanWhitePromotePawnSafelyNoCheckTest(TChessboard& b) { return CanPromote(b, false); }

bool CanWhitePawnPromoteFromSeventhRank(const TChessboard& b)
{
    for (int sq = 48; sq < 56; ++sq)
        if (b.Fields[sq] == WPAWN && SeventhRankPawnPromotes(b, sq)) return true;
    return false;
}

bool IsWhitePawnUnstoppable(const TChessboard& b, int square) { return IsUnstoppable(b, square, 0); }

bool IsWhitePawnUnstoppableWithOneOfficerLess(const TChessboard& b, int square) { return IsUnstoppable(b, square, -1); }

u8 HasUnstoppableWhitePawn(const TChessboard& b, u8* outOfReach)
{
    if (b.WhitePawns == 0) return 0;
    if (outOfReach) *outOfReach = 1;
    u8 answer = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (b.Fields[sq] != WPAWN || !IsWhitePawnUnstoppable(b, sq)) continue;
        if (!outOfReach) return 1;
        answer = 1;
        if (IsPawnOutOfKingReach(b, sq)) {
            *outOfReach = 0;
            return 1;
        }
    }
    return answer;
}

bool HasWhitePawnInReachOfPromotion(const TChessboard& b)
{
    if (b.WhitePawns == 0) return false;
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WPAWN && IsWhitePawnFreeRunner(b, SquareFile(sq), SquareRank(sq)) && 7 - SquareRank(sq) <= b.PliesLeft / 2 + 1)
            return true;
    return false;
}

u8 FindLastWhitePawnSquare(const TChessboard& b)
{
    if (b.WhitePawns == 0) return NoSquare;
    for (int sq = 63; sq >= 0; --sq)
        if (b.Fields[sq] == WPAWN) return (u8)sq;
    return NoSquare;
}

u8 ListWhiteCapturesOnField(const TChessboard& b, int target, TMove* out) { return ListCaptures<true>(b, target, out); }

u8 ListBlackRecapturesOnField(const TChessboard& b, int target, TMove* out) { return ListCaptures<false>(b, target, out); }

bool IsWhitePromotionSquareSafe(const TChessboard& b, int pf, int pr, int tf, int tr)
{
    if (!PromotionPreconditions(b, pf, pr, tf, tr)) return false;
    return IsLandingSafe(b, MakeSquare(pf, pr), tf, tr);
}

bool IsWhitePromotionWithLineCheckSafe(const TChessboard& b, int pf, int pr, int tf, int tr)
{
    if (!PromotionPreconditions(b, pf, pr, tf, tr)) return false;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (!AreOnOneLine(tf, tr, kf, kr) || (tf == kf && tr == kr)) return false;
    TChessboard lifted = b;
    lifted.Fields[MakeSquare(pf, pr)] = EMPTY;
    if (!IsLineBetweenEmpty(lifted.Fields, tf, tr, kf, kr)) return false;
    return IsLandingSafe(b, MakeSquare(pf, pr), tf, tr);
}

