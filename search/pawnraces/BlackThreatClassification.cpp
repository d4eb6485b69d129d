#include "search/pawnraces/BlackThreatClassification.h"

#include <algorithm>

#include "search/boardfacts/LegalityFilters.h"
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/WhiteOtherFigureMoves.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/pawnraces/FieldPairSelection.h"

namespace {

// Black takes the white figure on F and White, with that figure tied down, has no other move.
bool IsWhiteFigureLostWithoutResource(const TChessboard& b, int f)
{
    const int F = MakeSquare(f, 0), G = MakeSquare(f, 1);
    const bool kingTakes = KingDistance(b.BlackKingSquare(), F) == 1 && !IsFieldAttackedByWhite(b, f, 0);
    if (!kingTakes && !b.IsFieldAttackedByBlackExceptKing(f, 0)) return false;
    const bool gGuarded = KingDistance(b.BlackKingSquare(), G) == 1 || b.IsFieldAttackedByBlackExceptKing(f, 1);
    if (!gGuarded && IsFieldAttackedByWhite(b, f, 1)) return false;
    return !HasWhiteLegalMoveWithOtherFigure(b, f, 0);
}

bool SameMove(const TMove& a, const TMove& b)
{
    return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType();
}

// Keeps the entries of `first` that every other list holds too.
u8 KeepCommonMoves(TMove* first, u8 n, const TMove (*others)[MaxMovesPerPosition], const u8* counts, int lists)
{
    u8 kept = 0;
    for (int i = 0; i < n; ++i) {
        bool everywhere = true;
        for (int l = 0; l < lists && everywhere; ++l)
            everywhere = std::any_of(others[l], others[l] + counts[l], [&](const TMove& m) { return SameMove(m, first[i]); });
        if (everywhere) first[kept++] = first[i];
    }
    return kept;
}

u8 JudgeAnswers(const TMove* moves, u8 n)
{
    if (moves[0].SortKey == 0) return BlackThreatNone;
    if (moves[n - 1].SortKey == 2) return BlackThreatAnswered;
    return BlackThreatUnclear;
}

// The pawn on G may make its promotion move to `to` as far as a pin to the black king goes: the exchange
// lists' unpinned-move test, which also lets an edge unit go while the black king stands off the edge.
bool MayPawnPromoteOnto(const TChessboard& b, int G, int to)
{
    return MayBlackFigureMove(b, SquareFile(G), SquareRank(G), SquareFile(to), SquareRank(to));
}

} // namespace

u8 ClassifyBlackThreatAgainstField(const TChessboard& board, int f, u8 mode)
{
    // No field of rank 1 outside files 0-7 (its squares would be read off the board); the answers are
    // tried as moves in the ply stack's slots (none without one), and they are White's moves, which a board
    // with Black to move would play out of turn.
    if (f < 0 || f > 7 || !board.PlyStack || !board.IsWhiteToMove()) return BlackThreatNone;
    // The answers are tried in the ply stack's slots below the board; the board itself is not written.
    TChessboard& b = const_cast<TChessboard&>(board);
    const int F = MakeSquare(f, 0), G = MakeSquare(f, 1);
    // The white king on F cannot be taken there: the lost-figure test asks about White's other figures.
    if (IsWhiteFigure(b.Fields[F]) && b.Fields[F] != WKING && IsWhiteForceShort(b) && IsWhiteFigureLostWithoutResource(b, f))
        return BlackThreatUnclear;
    if (mode != 1 || b.Fields[G] != BPAWN) return BlackThreatNone;
    int targets[3], options = 0;
    if (b.Fields[F] == EMPTY && MayPawnPromoteOnto(b, G, F)) targets[options++] = F;
    if (f > 0 && IsWhiteFigure(b.Fields[F - 1]) && MayPawnPromoteOnto(b, G, F - 1)) targets[options++] = F - 1;
    if (f < 7 && IsWhiteFigure(b.Fields[F + 1]) && MayPawnPromoteOnto(b, G, F + 1)) targets[options++] = F + 1;
    if (options == 0) return BlackThreatNone;
    TMove lists[3][MaxMovesPerPosition];
    u8 counts[3] = {0, 0, 0};
    for (int i = 0; i < options; ++i) {
        // White's checks, and pins of the pawn that keep it off the promotion square.
        counts[i] = SelectWhiteMovesForFieldPair(b, f, 1, SquareFile(targets[i]), 0, lists[i]);
        if (counts[i] == 0) return BlackThreatUnstoppable;
    }
    if (options == 1) return JudgeAnswers(lists[0], counts[0]);
    const u8 n = KeepCommonMoves(lists[0], counts[0], lists + 1, counts + 1, options - 1);
    if (n == 0) return BlackThreatUnstoppable;
    std::stable_sort(lists[0], lists[0] + n, [](const TMove& a, const TMove& c) { return a.SortKey < c.SortKey; });
    return JudgeAnswers(lists[0], n);
}
