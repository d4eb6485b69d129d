// The forcing mate in two: checks from White's checking-move list, the kinds that can force mate a move
// later tested two moves deep, and battery-building captures.
#include "search/lookaheads/ForcingMateInTwo.h"

#include "core/AttacksGeometry.h"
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

// A check that can force mate one move later, not only mate at once: castling, a promotion, an en-passant
// capture, or a check by another figure than the moved one (discovered or double check).
bool MayForceLater(const TChessboard& board, const TChessboard& child, const TMove& m)
{
    const u8 mover = board.Fields[m.From];
    if (mover == WKING && std::abs(SquareFile(m.From) - SquareFile(m.To)) == 2) return true;
    if (m.PromotionType() != 0) return true;
    if (mover == WPAWN && SquareFile(m.From) != SquareFile(m.To) && board.Fields[m.To] == EMPTY) return true;
    return child.BlackKingChecker == DoubleCheck || child.BlackKingChecker != (i8)m.To;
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

} // namespace

bool HasWhiteForcingMateInTwo(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 1) return false;
    if (board.WhiteKingChecker >= 0) return InCheckRule(board);
    const int pre = PreTestWhiteChecksByFreeFields(board);
    if (pre == 0) return false;
    const bool figureChecks = pre == 2;
    const bool twoMoves = board.PliesLeft > 1;

    TMove moves[MaxMovesPerPosition];
    const u8 n = board.GenerateWhiteMovesWithCastling(moves);
    for (int i = 0; i < n; ++i) {
        const u8 mover = board.Fields[moves[i].From];
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m) || child.BlackKingChecker < 0) continue;
        const bool later = MayForceLater(board, child, moves[i]);
        // Without figure checks only pawns' own checks and the checks a move uncovers are tried.
        if (!figureChecks && !later && mover != WPAWN) continue;
        if (!child.CanBlackParryCheck()) return true;
        if (later && twoMoves && DoAllBlackMovesAllowMateInOne(child)) return true;
    }
    if (!twoMoves) return false;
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
