// Sections of the position test for a black knight White must win and for the key White figure that pins
// a black figure to its king.
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/ForcingLineMates.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/quickmates/ShortMateLookAheads.h"

namespace {

// Distance of a file or rank index to the nearer board edge: index 5 gives 2, index 0 or 7 gives
// 0.
constexpr int kEdgeDistance[8] = {0, 1, 2, 3, 3, 2, 1, 0};

TSectionOutcome KeepOnMateInOne(TChessboard& b) { return b.HasWhiteMateInOne() ? TSectionOutcome::Keep : TSectionOutcome::Prune; }

bool OnUnblockList(const TChessboard& b, int field)
{
    for (const u8 f : b.DontLetFigureUnblock)
        if (f == field) return true;
    return false;
}

} // namespace

// KeyWhiteFigureIsRook picks one of two tests. Zero judges a single knight by its distance from
// kings, rook and edges; any other value compares every knight with its square in the root
// position.
TSectionOutcome TestCaptureKnight(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack) return TSectionOutcome::Continue;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (s.KeyWhiteFigureIsRook == 0) {
        if (b.BlackPawns != 0) return TSectionOutcome::Continue;
        const int d = KingsDistance(b);
        // With the black king on an edge, outside a corner, and the white king two squares away on
        // the same file or rank, such as e8 and e6, nothing is pruned.
        if (!IsCornerField(kf, kr) && b.BlackKingEdgeDistance() == 0 && d == 2 && (b.WhiteKingFile == kf || b.WhiteKingRank == kr))
            return TSectionOutcome::Continue;
        if (b.BlackKnights == 0 || WhiteFigureCount(b) >= 2) return TSectionOutcome::Continue;
        int knight = -1;
        // The loop stops at the first knight in square order, so a second knight plays no part
        // below.
        for (int sq = 0; sq < 64 && knight < 0; ++sq)
            if (b.Fields[sq] == BKNIGHT) knight = sq;
        if (knight < 0) return TSectionOutcome::Continue;
        const int nf = SquareFile(knight), nr = SquareRank(knight);
        // Only the first listed rook counts. Sharing a file or rank with the knight is enough,
        // whatever stands between them.
        if (b.WhiteRooks > 0 && b.WhiteRookFields[0] >= 0) {
            const int rf = SquareFile(b.WhiteRookFields[0]), rr = SquareRank(b.WhiteRookFields[0]);
            if (rf == nf || rr == nr) return TSectionOutcome::Continue;
        }
        // The knight must be far from its king on both axes, two or more from every edge and three
        // or more from the white king. Black king a8, knight d4, white king g1: differences 3 and
        // 4, edge distances 3 and 3, king distance 3, so the position is pruned.
        if (std::abs(nf - kf) >= 3 && std::abs(nr - kr) >= 3 && kEdgeDistance[nf] >= 2 && kEdgeDistance[nr] >= 2 &&
            KingDistance(nf, nr, b.WhiteKingFile, b.WhiteKingRank) >= 3)
            return TSectionOutcome::Prune;
        return TSectionOutcome::Continue;
    }
    const TChessboard* root = b.PlyStack->SearchState.Data.RootBoard;
    if (!root) return TSectionOutcome::Continue;
    for (int sq = 0; sq < 64; ++sq) {
        if (b.Fields[sq] != BKNIGHT || OnUnblockList(b, sq)) continue;
        const int r = GetOriginalFieldOfFigure(b, sq);
        // A knight whose origin held something else at the root, such as a pawn that has since
        // promoted, is not judged.
        if (r >= 64 || root->Fields[r] != BKNIGHT) continue;
        // Files 0 to 3 form one wing and 4 to 7 the other. A knight from b8 now on f6 has crossed
        // (1 to 5) and is pruned unless White can capture it there.
        const bool crossed = (SquareFile(sq) > 3) != (SquareFile(r) > 3);
        if (crossed && !CanWhiteCaptureOnField(b, SquareFile(sq), SquareRank(sq))) return TSectionOutcome::Prune;
    }
    return TSectionOutcome::Continue;
}

TSectionOutcome TestKeyWhiteFigure(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack || !b.Parent) return TSectionOutcome::Continue;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int to = b.LastMove.To;
    // The key figure's field as the search last found it (the depth-limited search follows the pinning
    // figure on its key line), not the field the figure was chosen on: a key figure that White has moved
    // since is looked for where it stands now.
    const int key = s.KeyLineField < 64 ? s.KeyLineField : -1;
    // Values of 64 and above mean no field and become -1, so both must be tested before they index
    // the board.
    const int pinned = s.KeyBlockedFigureField < 64 ? s.KeyBlockedFigureField : -1;
    if (key >= 0) {
        if (to == key) return KeepOnMateInOne(b);
        const int king = b.BlackKingSquare();
        // Handles a black figure stepping between key figure and king, for example to e5 with the
        // key on e1 and the king on e8. A figure of the same kind as the pinned one is left out.
        if (to != pinned && IsFieldBetweenFields(to, key, king) && (pinned < 0 || b.Fields[to] != b.Fields[pinned])) {
            u8 list[16];
            const u8 n = ListBlackFiguresAttackingFieldLegal(b, SquareFile(to), SquareRank(to), list);
            // A single recapturing figure needs a further check, while two or more suffice.
            // list[0] is read only when n is 1, so it is always filled.
            const bool goOn = n > 1 || (n == 1 && b.PliesLeft > 1 && CanRecaptureAvoidMateInOne(b, key, to, list[0]));
            if (!goOn) return TSectionOutcome::Continue;
            if (pinned >= 0 && IsBlackFigure(b.Fields[pinned]) && !b.IsFieldAttackedByBlack(SquareFile(pinned), SquareRank(pinned)))
                return TSectionOutcome::Continue;
            if (HasWhiteMateInOneWithMakeMove(b) || SearchOnlyDefenceMate(b, 5)) return TSectionOutcome::Keep;
            return TSectionOutcome::Prune;
        }
        return TSectionOutcome::Continue;
    }
    // No key field recorded: the key figure may have just moved and been taken at once.
    const TChessboard& p = *b.Parent;
    // p is the position before Black's move and g the one before White's. The pin is looked up in
    // g because the key figure had not yet left its square there.
    const TChessboard* g = p.Parent;
    if (!g || to != p.LastMove.To || !IsWhiteFigure(p.Fields[to])) return TSectionOutcome::Continue;
    if (!(g->Heur & SH_KEYWHITEFIGURE)) return TSectionOutcome::Continue;
    const TKeyFigurePin pin = FindPinByKeyWhiteFigure(*g);
    if (pin.Square >= 64 || p.LastMove.From != pin.Square) return TSectionOutcome::Continue;
    const u8 taker = b.Fields[to];
    // If White attacks the square, a capture by a figure passes; a capture by a pawn still goes to
    // the mate test.
    if (taker != BPAWN && IsFieldAttackedByWhite(b, SquareFile(to), SquareRank(to))) return TSectionOutcome::Continue;
    return KeepOnMateInOne(b);
}
