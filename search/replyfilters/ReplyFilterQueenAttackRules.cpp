// Reply filter rules: black replies that attack the white queen. Where White mates with a queen and
// little else, such a reply often wins the queen and is the defence to search first.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/QueenLinesAndPawnSpans.h"
#include "search/boardtests/WhitePromotionTests.h"
#include "search/boardfacts/CheckParrying.h"
#include "search/boardfacts/SafeWhitePromotion.h"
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
    bool attack = false, safe = true;
    int checkTerm = 0;
    switch (FigureType(s.MovingFigure)) {
    case FT_ROOK:
        attack = (df == 0 || dr == 0) && IsLineToFieldOpen(c, to, q);
        safe = node.Near8 || c.IsFieldAttackedByBlack(tf, tr);
        checkTerm = 2;
        break;
    case FT_BISHOP:
        attack = df == dr && df != 0 && IsLineToFieldOpen(c, to, q);
        safe = node.Near8 || c.IsFieldAttackedByBlack(tf, tr);
        break;
    case FT_KNIGHT:
        attack = df * dr == 2;
        safe = node.Near8 || !IsFieldAttackedByWhite(c, tf, tr);
        checkTerm = 3;
        break;
    case FT_PAWN:
        attack = tr == SquareRank(q) + 1 && df == 1;
        safe = node.Near8 || c.IsFieldAttackedByBlack(tf, tr);
        break;
    default: return;
    }
    const bool rook = FigureType(s.MovingFigure) == FT_ROOK;
    if (attack && safe) {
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

bool IsWhiteQueenAttackDecisive(TChessboard& child)
{
    const int q = child.WhiteQueenField;
    if (child.WhiteRooks != 0 || child.WhiteBishops + child.WhiteKnights > 1 || HasWhiteQueenSafeLineMove(child, q)) return false;
    return !CanWhitePromotePawnSafely(child);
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
