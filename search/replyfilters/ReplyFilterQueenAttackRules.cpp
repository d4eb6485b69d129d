// Reply filter rules: black replies that attack the white queen. Where White mates with a queen and
// little else, such a reply often wins the queen and is the defence to search first.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardfacts/QueenLinesAndPawnSpans.h"
#include "search/boardtests/CheckGiving.h"
#include "search/boardtests/WhitePromotionTests.h"
#include "search/boardfacts/CheckParrying.h"
#include "search/boardfacts/SafeWhitePromotion.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/replyfilters/ReplyFilterRules.h"

namespace {

constexpr int QueenLossTerm = 7;

// The reply costs White the queen unless White keeps other mating material or a promotion.
void ApplyQueenLossVerdict(TReplyScore& s)
{
    if (IsWhiteQueenAttackDecisive(*s.Child)) s.Main -= QueenLossTerm;
}

void ScoreDirectAttack(const TReplyFilterNode& node, TReplyScore& s, int q)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const int to = s.Reply->To, tf = SquareFile(to), tr = SquareRank(to);
    const int df = AbsInt(tf - SquareFile(q)), dr = AbsInt(tr - SquareRank(q));
    // Whether the attacker stands safe is asked only of an attack (the tests read the board and change nothing).
    bool attack = false;
    int checkTerm = 0;
    switch (FigureType(s.MovingFigure)) {
    case FT_ROOK:
        attack = (df == 0 || dr == 0) && IsLineToFieldOpen(c, to, q);
        attack = attack && (node.Near8 || c.IsFieldAttackedByBlack(tf, tr));
        checkTerm = 2;
        break;
    case FT_BISHOP:
        attack = df == dr && df != 0 && IsLineToFieldOpen(c, to, q);
        attack = attack && (node.Near8 || c.IsFieldAttackedByBlack(tf, tr));
        break;
    case FT_KNIGHT:
        attack = df * dr == 2 && (node.Near8 || !IsFieldAttackedByWhite(c, tf, tr));
        checkTerm = 3;
        break;
    case FT_PAWN:
        attack = tr == SquareRank(q) + 1 && df == 1 && (node.Near8 || c.IsFieldAttackedByBlack(tf, tr));
        break;
    default: return;
    }
    const bool rook = FigureType(s.MovingFigure) == FT_ROOK;
    if (attack) {
        if (b.NodeFlags & 0x0002) s.Main -= 1;
        else s.Fine -= 2;
        ApplyQueenLossVerdict(s);
    } else if (!(rook && (df == 0 || dr == 0))) {
        return;
    }
    if (checkTerm != 0 && c.WhiteKingChecker >= 0) {
        s.Main -= checkTerm;
        if (c.WhiteQueens + c.WhiteRooks + c.WhiteBishops + c.WhiteKnights < 3) s.Main -= 1;
    }
}

void ScoreDiscoveredAttack(TReplyScore& s, int q)
{
    TChessboard& c = *s.Child;
    const int from = s.Child->LastMove.From;
    if (from >= 64 || from == q || !AreOnOneLine(SquareFile(from), SquareRank(from), SquareFile(q), SquareRank(q))) return;
    if (!IsLineToFieldOpen(c, from, q)) return;
    if (FindSliderUnmaskedByLastMove(c, SquareFile(q), SquareRank(q)) >= 64) return;
    ApplyQueenLossVerdict(s);
}

} // namespace

namespace {

// The pawn's step to the square below the eighth-rank target `t`, played on a copy: Black then does not
// cover t, has no legal move with any figure (t is empty, so every black figure counts) and cannot give
// check.
bool TwoStepTargetWins(TChessboard& c, int pawn, int t)
{
    const int tf = SquareFile(t);
    if (c.IsFieldAttackedByBlack(tf, 6)) return false;
    TChessboard& copy = CopyIntoChildSlot(c);
    TMove m{(u8)pawn, (u8)(t - 8), 0, 0};
    if (!copy.MakeWhiteMove(&m)) return false;
    return !copy.IsFieldAttackedByBlack(tf, 7) && !HasBlackLegalMoveWithOtherFigure(copy, tf, 7) && !CanBlackGiveCheck(copy);
}

// The sixth-rank promotion test of the queen attack rule (White to move, not in check): a sixth-rank pawn
// (a6 to h6) runs escorted, or one of its two-step targets wins. Its own test, not the two-step stage of
// CanWhitePromotePawnSafely: that stage asks whether another black figure can bear on the promotion square,
// this one whether Black has a legal move at all.
bool SixthRankPawnPromotes(TChessboard& c)
{
    if (c.PliesLeft == 1) return false;
    for (int p = 40; p < 48; ++p) {
        if (c.Fields[p] != WPAWN) continue;
        if (IsSixthRankWhitePawnEscorted(c, p)) return true;
        const int f = SquareFile(p);
        for (const int xf : {f - 1, f + 1}) {
            if (xf < 0 || xf > 7) continue;
            if (IsBlackFigure(c.Fields[MakeSquare(xf, 6)]) && c.Fields[MakeSquare(xf, 7)] == EMPTY && TwoStepTargetWins(c, p, MakeSquare(xf, 7)))
                return true;
        }
        if (c.Fields[p + 8] == EMPTY && c.Fields[p + 16] == EMPTY && TwoStepTargetWins(c, p, p + 16)) return true;
    }
    return false;
}

} // namespace

bool IsWhiteQueenAttackDecisive(TChessboard& child)
{
    const int q = child.WhiteQueenField;
    if (child.WhiteRooks != 0 || child.WhiteBishops + child.WhiteKnights > 1 || HasWhiteQueenSafeLineMove(child, q)) return false;
    if (HasSafeWhitePromotion(child)) return false;
    if (child.WhiteKingChecker >= 0) return !HasRunningWhitePawnOnSeventhRank(child);
    return !SixthRankPawnPromotes(child);
}

void ScoreReplyByQueenAttackRules(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    if (b.FigureFieldsValid != 1 || c.WhiteQueens != 1 || b.WhiteQueens != 1) return;
    const int q = c.WhiteQueenField;
    if (q < 0 || q >= 64 || c.Fields[q] != WQUEEN) return;
    ScoreDirectAttack(node, s, q);
    ScoreDiscoveredAttack(s, q);
}
