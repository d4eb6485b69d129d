// The forcing mate in two: the checks of the mate in one's candidate walk, the kinds that can force mate a
// move later tested two moves deep, and battery-building captures.
#include "search/quickmates/ForcingMateInTwo.h"

#include "core/AttacksGeometry.h"
#include "core/MateInOneCandidates.h"
#include "core/PlyStack.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/boardfacts/WhiteCaptures.h"

namespace {

bool IsLineFigure(u8 code) { return IsWhiteFigure(code) && (FigureType(code) & (FT_BISHOP | FT_ROOK)) != 0; }

// A capture (or capturing evasion) that comes next to the black king, stands between it and a white
// slider, or x-rays it with a bishop, rook or queen. `nearKingCounts`: the evasion rule also takes a
// capture next to the black king.
bool BearsOnBlackKing(const TChessboard& child, int to, bool nearKingCounts)
{
    if (nearKingCounts && KingDistance(SquareFile(to), SquareRank(to), child.BlackKingFile, child.BlackKingRank) <= 1) return true;
    if (IsFieldBetweenBlackKingAndWhiteSlider(child, to)) return true;
    return IsLineFigure(child.Fields[to]) && IsWhiteSliderXRayingBlackKing(child, to);
}

bool InCheckRule(TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = board.GenerateWhiteCheckEvasions(moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        const bool captures = board.Fields[moves[i].To] != EMPTY;
        if (!child.MakeWhiteMove(&m)) continue;
        if (child.BlackKingChecker >= 0) {
            if (!child.CanBlackParryCheck()) return true;
            continue;
        }
        if (captures && BearsOnBlackKing(child, moves[i].To, true) && DoAllBlackMovesAllowMateInOne(child)) return true;
    }
    return false;
}

// The walk's candidates, each probed by its kind: a direct check must mate at once; a castling, a
// promotion, an en-passant capture and a check by another figure than the moved one (discovered or double
// check) may also force mate a move later.
struct TForcingMateInTwoTester {
    TChessboard& B;
    bool Promotion(int from, int to, u8 promotionType)
    {
        if (promotionType != 0) return DoesWhitePromotionForceMateInTwo(B, from, to, promotionType);
        TChessboard& child = CopyIntoChildSlot(B);
        TMove m{(u8)from, (u8)to, 0, 0};
        if (!child.MakeWhiteMove(&m) || child.BlackKingChecker < 0) return false;
        if (!child.CanBlackParryCheck()) return true;
        const bool later = child.BlackKingChecker == DoubleCheck || child.BlackKingChecker != (i8)to;
        return later && B.PliesLeft > 1 && DoAllBlackMovesAllowMateInOne(child);
    }
    bool Move(int from, int to) { return DoesWhiteMoveForceMateInTwo(B, from, to); }
    bool FileRank(int f, int r, int tf, int tr) { return DoesWhiteMoveMateByCoordinates(B, f, r, tf, tr); }
    bool FromE1(int to) { return DoesWhiteMoveFromE1ForceMateInTwo(B, to); }
    bool InPlace(int from, int to) { return FileRank(SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)); }
    bool RookInPlace(int from, int to) { return InPlace(from, to); }
    bool BishopInPlace(int from, int to) { return InPlace(from, to); }
    bool KnightInPlace(int from, int to) { return InPlace(from, to); }
};

} // namespace

bool DoesWhiteMoveMateByCoordinates(TChessboard& board, int fromFile, int fromRank, int toFile, int toRank)
{
    TChessboard& child = CopyIntoChildSlot(board);
    TMove m{(u8)MakeSquare(fromFile, fromRank), (u8)MakeSquare(toFile, toRank), 0, 0};
    return child.MakeWhiteMove(&m) && child.BlackKingChecker >= 0 && !child.CanBlackParryCheck();
}

bool DoesWhitePromotionForceMateInTwo(TChessboard& board, int from, int to, u8 promotionType)
{
    TChessboard& child = CopyIntoChildSlot(board);
    TMove m{(u8)from, (u8)to, promotionType, 0};
    if (!child.MakeWhiteMove(&m) || child.BlackKingChecker < 0) return false;
    if (!child.CanBlackParryCheck()) return true;
    return board.PliesLeft > 1 && DoAllBlackMovesAllowMateInOne(child);
}

bool DoesWhiteMoveForceMateInTwo(TChessboard& board, int from, int to)
{
    return DoesWhitePromotionForceMateInTwo(board, from, to, 0);
}

bool DoesWhiteMoveFromE1ForceMateInTwo(TChessboard& board, int to) { return DoesWhiteMoveForceMateInTwo(board, 4, to); }

bool HasWhiteForcingMateInTwo(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 1) return false;
    if (board.WhiteKingChecker >= 0) return InCheckRule(board);
    const int pre = PreTestWhiteChecksByFreeFields(board);
    if (pre == 0) return false;
    // The checks of the mate in one's candidate walk: each white figure's own checks (only the pawns' when
    // the pre-test leaves no figure check), then its discovered checks, square by square.
    TForcingMateInTwoTester tester{board};
    if (MateInOneCandidates::TCandidateWalk<TForcingMateInTwoTester>(board, tester, nullptr).Run(pre == 2)) return true;
    if (board.PliesLeft < 2) return false;
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsWhiteFigure(board.Fields[sq])) continue;
        TMove captures[MaxMovesPerPosition];
        const u8 c = GenerateWhiteFigureCaptures(board, sq, captures);
        for (int i = 0; i < c; ++i) {
            TChessboard& child = CopyIntoChildSlot(board);
            TMove m = captures[i];
            if (!child.MakeWhiteMove(&m)) continue;
            if (BearsOnBlackKing(child, captures[i].To, false) && DoAllBlackMovesAllowMateInOne(child)) return true;
        }
    }
    return false;
}
