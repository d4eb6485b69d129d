// Custom FindForcedMate relaxation settings of a root: a mating net on the edge, or Black's promotions
// against a nearly stalemated black king.
#include "search/forcedmaterequest/FFMCustomRelaxation.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardtests/CheckGiving.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/shortsearches/WhiteUnitSafeMove.h"
#include "search/boardmeasures/BoardScans.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

constexpr u32 PromotedFigureHeuristics = SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE;

bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }

// Empties a square for the time of a test; the whole board is put back as it was.
class TLift {
public:
    TLift(TChessboard& board, int square) : Board(board), Saved(board)
    {
        const u8 code = board.Fields[square];
        board.Fields[square] = EMPTY;
        if (code == WPAWN) --board.WhitePawns;
    }
    ~TLift() { Board = Saved; }
    TLift(const TLift&) = delete;
    TLift& operator=(const TLift&) = delete;

private:
    TChessboard& Board;
    const TChessboard Saved;
};

// The pawn on `from` may go to `to` as far as a pin to the white king goes.
bool PinAllows(const TChessboard& b, int from, int to) { return !IsPinnedForCapture(b, true, from, to); }

// (the pawn already lifted) A promotion field no black figure but the king can take on, and that the
// black king cannot take on either.
bool IsUsablePromotionField(const TChessboard& b, int f)
{
    u8 attacker = 0;
    if (b.FindBlackAttackerOfFieldExceptKing(f, 7, &attacker)) return false;
    return KingDistance(b.BlackKingFile, b.BlackKingRank, f, 7) != 1 || IsFieldAttackedByWhite(b, f, 7);
}

bool IsUsableWithPawnLifted(TChessboard& b, int pawn, int f)
{
    TLift lift(b, pawn);
    return IsUsablePromotionField(b, f);
}

// A capture field that is not usable still counts when a second white pawn beside the capturer (two
// files away, on its rank) takes on it too and Black has fewer than two figures on it.
bool IsSupportedByOtherPawn(TChessboard& b, int pawn, int f, int dir)
{
    const int pf = SquareFile(pawn) + 2 * dir;
    if (!OnBoard(pf, 6) || b.Fields[MakeSquare(pf, 6)] != WPAWN) return false;
    {
        // Asked with the capturer lifted: on the board as it stands the capturer itself attacks the field,
        // so the test would answer for it and count a pinned second pawn as the support it cannot give.
        TLift lift(b, pawn);
        if (!IsFieldAttackedByFreeWhitePawn(b, f, 7)) return false;
    }
    TLift lift(b, MakeSquare(pf, 6));
    u8 list[32];
    return b.ListBlackFiguresAttackingField(f, 7, list) < 2;
}

// B1, step 1, for the pawn on the seventh rank: true when it promotes first.
bool CanSeventhRankPawnPromote(TChessboard& b, int pawn)
{
    const int f = SquareFile(pawn);
    const i8 checker = b.WhiteKingChecker;
    if (checker < 0) {
        const int push = MakeSquare(f, 7);
        if (b.Fields[push] == EMPTY && PinAllows(b, pawn, push) && IsUsableWithPawnLifted(b, pawn, f)) return true;
        for (int dir : {-1, 1}) {
            const int tf = f + dir;
            if (!OnBoard(tf, 7) || !IsBlackFigure(b.Fields[MakeSquare(tf, 7)])) continue;
            const int target = MakeSquare(tf, 7);
            if (IsUsableWithPawnLifted(b, pawn, tf)) {
                if (PinAllows(b, pawn, target)) return true;
            } else if (IsSupportedByOtherPawn(b, pawn, tf, dir)) {
                return true;
            }
        }
        return false;
    }
    if (checker >= 64 || SquareRank(checker) != 7 || std::abs(SquareFile(checker) - f) != 1) return false;
    return IsUsableWithPawnLifted(b, pawn, SquareFile(checker)) && PinAllows(b, pawn, checker);
}

// B1, step 3, for the pawn on the sixth rank: true when it gets through.
bool CanSixthRankPawnBreakThrough(TChessboard& b, int pawn)
{
    const int f = SquareFile(pawn);
    const int front = MakeSquare(f, 6), last = MakeSquare(f, 7);
    if (b.BlackKingRank == 7 && std::abs(b.BlackKingFile - f) == 1) {
        const bool free = PinAllows(b, pawn, front);
        TLift lift(b, pawn);
        u8 attacker = 0;
        if (free && IsFieldAttackedByWhite(b, f, 6) && IsFieldAttackedByWhite(b, f, 7) &&
            !FindBlackAttackerOfFieldExceptKingMarkPinned(b, f, 6, &attacker) &&
            !FindBlackAttackerOfFieldExceptKingMarkPinned(b, f, 7, &attacker))
            return true;
    }
    int seventh[3];
    int n = 0;
    if (b.Fields[front] == EMPTY && b.Fields[last] == EMPTY) seventh[n++] = front;
    for (int dir : {-1, 1}) {
        const int tf = f + dir;
        if (OnBoard(tf, 6) && IsBlackFigure(b.Fields[MakeSquare(tf, 6)]) && b.Fields[MakeSquare(tf, 7)] == EMPTY)
            seventh[n++] = MakeSquare(tf, 6);
    }
    for (int i = 0; i < n; ++i) {
        const int s = seventh[i], tf = SquareFile(s);
        if (b.IsFieldAttackedByBlack(tf, 6)) continue;
        TChessboard& c = CopyIntoChildSlot(b);
        TMove m{(u8)pawn, (u8)s, 0, 0};
        if (!c.MakeWhiteMove(&m)) continue;
        if (!c.IsFieldAttackedByBlack(tf, 7) && !HasBlackLegalMoveWithOtherFigure(c, tf, 7) && !CanBlackGiveCheck(c))
            return true;
    }
    return false;
}

// B1: White to move must not promote first. True when the position goes on to B3.
bool PassesWhiteToMoveTest(TChessboard& b)
{
    for (int sq = 48; sq < 56; ++sq)
        if (b.Fields[sq] == WPAWN && CanSeventhRankPawnPromote(b, sq)) return false;
    if (b.WhiteKingChecker >= 0) return !HasRunningWhitePawnOnSeventhRank(b);
    if (b.PliesLeft > 1)
        for (int sq = 40; sq < 48; ++sq)
            if (b.Fields[sq] == WPAWN && CanSixthRankPawnBreakThrough(b, sq)) return false;
    return true;
}

// B2: Black to move must have a reply after which White cannot promote safely. True when the
// position goes on to B3.
bool PassesBlackToMoveTest(TChessboard& b)
{
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(b, replies);
    bool anyReply = false;
    for (u8 i = 0; i < count; ++i) {
        TChessboard& c = CopyIntoChildSlot(b);
        TMove m = replies[i];
        const i8 made = c.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return true;
        anyReply = true;
        if (!CanWhitePromotePawnSafely(c)) return true;
    }
    return !anyReply;
}

// B3: the black king has at most one free field, and White's queen (if any, one at most) is attacked
// and has no safe move.
bool PassesFinalTest(TChessboard& b)
{
    int free = 0;
    {
        TLift lift(b, b.BlackKingSquare());
        free = CountBlackKingFreeFields(b);
    }
    if (free > 1) return false;
    if (b.WhiteQueens == 0) return true;
    if (b.WhiteQueens != 1) return false;
    int queen = -1;
    for (int sq = 0; sq < 64 && queen < 0; ++sq)
        if (b.Fields[sq] == WQUEEN) queen = sq;
    if (queen < 0 || !b.IsFieldAttackedByBlackExceptKing(SquareFile(queen), SquareRank(queen))) return false;
    return !HasWhiteUnitSafeMove(b, queen);
}

} // namespace

void SetFFMCustomRelaxation(TChessboard& board)
{
    TChessboard& b = board;
    if (!b.PlyStack) return;
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    const bool promotedRules = (b.Heur & PromotedFigureHeuristics) != 0;
    const int officers = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights;
    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && b.BlackKingEdgeDistance() == 0 && officers <= 2 &&
        KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank) <= 3) {
        d.CustomThreatLevel = 1;
        d.FFMCustomRelaxationSteps = d.FFMRelaxationCount;
        if (d.FFMCustomRelaxationSteps >= 3) return;
        if (promotedRules && d.ChoiceBlackMaterial >= 25 && CountBlackPawnsOnLowRanks(b.Fields, 2) >= 3) d.FFMCustomRelaxationSteps = 3;
        return;
    }
    if (!(b.Heur & SH_DONTLETBLACKQUEENCHECKTWICE) || !promotedRules || CountBlackPawnsOnLowRanks(b.Fields, 1) < 3) return;
    if (b.IsWhiteToMove()) {
        if (!PassesWhiteToMoveTest(b)) return;
    } else if (b.WhitePawns > 0) {
        if (!PassesBlackToMoveTest(b)) return;
    }
    if (!PassesFinalTest(b)) return;
    d.CustomThreatLevel = 1;
    d.FFMCustomRelaxationSteps = d.FFMRelaxationCount;
}
