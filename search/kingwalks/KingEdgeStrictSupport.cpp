/*
 * Answers separate yes-or-no questions about a position with White to move. One group reads the
 * last moves back through the parent chain to judge a blocked check or a capture; the other runs
 * short mate searches through one shared helper that handles the ply limits. The functions share
 * no state, and a unit is lifted only on a copy.
 */
#include "search/kingwalks/KingEdgeStrictSupport.h"

#include "core/SpecialHeuristicNames.h"
#include "search/quickmates/MateInThreeCandidates.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/shortsearches/RestrictedMateProbes.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

u8 TakenBy(const TChessboard* board)
{
    if (!board || !board->Parent) return EMPTY;
    return board->Parent->Fields[board->LastMove.To];
}

// Lowers the counter of the white unit `code` (not a king) on the copy.
void LowerWhiteCounter(TChessboard& b, u8 code)
{
    switch (FigureType(code)) {
    case FT_QUEEN: --b.WhiteQueens; break;
    case FT_ROOK: --b.WhiteRooks; break;
    case FT_BISHOP: --b.WhiteBishops; break;
    case FT_KNIGHT: --b.WhiteKnights; break;
    case FT_PAWN: --b.WhitePawns; break;
    default: break;
    }
}

template <typename TSearch>
bool MatesWithin(TChessboard& board, u16 plies, TSearch search)
{
    // No plies means no mate, and a single ply leaves room only for a mate in one, so the passed
    // search starts at two plies.
    if (board.PliesLeft < 1) return false;
    if (board.PliesLeft == 1) return board.HasWhiteMateInOne();
    return search(CappedCopy(board, plies));
}

} // namespace

bool IsCheckBlockStanding(const TChessboard& b)
{
    if (!b.Parent) return false;
    const TChessboard& p = *b.Parent;
    const int checker = p.BlackKingChecker;
    const int to = b.LastMove.To;
    // No single checker (below 0 or 64), a captured checker and a king move are all not blocks.
    if (checker < 0 || checker >= 64 || to == checker || b.Fields[to] == BKING) return false;
    if (BlackFigureTakes(b, to)) return false;
    const int tf = SquareFile(to), tr = SquareRank(to);
    if (KingDistance(tf, tr, b.BlackKingFile, b.BlackKingRank) > 1) return true;
    // Next to the king: can another White unit take the blocker?
    TChessboard lifted = b;
    const u8 code = lifted.Fields[checker];
    if (!IsWhiteFigure(code) || FigureType(code) == FT_KING) return false;
    // Lifting the checker leaves only other White units as takers, including one behind it whose
    // line now opens. Field, counter and figure list must all be updated before attackers are
    // looked up.
    lifted.Fields[checker] = EMPTY;
    LowerWhiteCounter(lifted, code);
    lifted.RebuildWhiteFigureFields();
    u8 out = 0;
    return !lifted.FindWhiteAttackerOfField(tf, tr, &out);
}

// Here b follows Black's reply, p follows White's capture and g precedes it, so TakenBy(p) reads
// White's capture and TakenBy(g) the Black move before it.
bool DidWhiteJustWinMaterial(const TChessboard& b, bool seaSnakeRule)
{
    const TChessboard* p = b.Parent;
    if (!p || !p->Parent) return false;
    const TChessboard* g = p->Parent;
    const u8 took = TakenBy(p);
    if (!IsBlackFigure(took)) return false;
    if (took == BPAWN) {
        const TChessboard* gg = g->Parent;
        const TChessboard* ggg = gg ? gg->Parent : nullptr;
        if (ggg && ggg->Fields[p->LastMove.To] == BPAWN) return false;
    }
    if (b.RootPliesLeft - b.PliesLeft < 3) return true;
    // If Black had just captured too, White's gain may be only half of an exchange.
    const u8 blackTook = TakenBy(g);
    if (blackTook == EMPTY) return true;
    return seaSnakeRule && (b.Heur & SH_SEASNAKE) && FigureType(blackTook) < FT_BISHOP;
}

// A mate in two takes 3 plies and a mate in three takes 5; the candidate search is allowed 9.
bool MatesByCheckingMateInTwo(TChessboard& b) { return MatesWithin(b, 3, [](TChessboard& x) { return HasWhiteMateInTwoByForcingCheck(x); }); }
bool MatesByCastlingMateInTwo(TChessboard& b) { return MatesWithin(b, 3, [](TChessboard& x) { return HasWhiteMateInTwoWithCastling(x); }); }
bool MatesByRestrictedMateInThree(TChessboard& b) { return MatesWithin(b, 5, [](TChessboard& x) { return HasWhiteMateInThreeRestricted(x); }); }
bool MatesByCandidateMateInThree(TChessboard& b) { return MatesWithin(b, 9, [](TChessboard& x) { return HasWhiteMateInThreeWithCandidates(x); }); }
