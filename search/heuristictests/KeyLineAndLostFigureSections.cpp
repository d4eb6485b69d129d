// Sections of the position test that each guard one White plan: the key file and the key diagonal that a
// line piece may not move along, a black queen that keeps checking, and White units lost without
// compensation.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/probes/ForcingLineMates.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardmeasures/LastMoveRecaptureTests.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

constexpr u16 kDontLoseFiguresStrict = 0x2000;  // PositionFlags: the strict form of SH_DONTLOSEANYFIGURES

} // namespace

// Judges the last move by both its ends: a piece that starts and finishes on the key file or key
// diagonal is cut if its code carries the tested bit. PrunedBit is set before each Prune, so the
// two rules stay distinguishable to whoever reads the context.
TSectionOutcome TestKeyLineAndDiagonal(TSpecialHeuristicsTestContext& c)
{
    const TChessboard& b = c.Board;
    const TProblemContext* problem = b.Problem;
    if (!problem) return TSectionOutcome::Continue;
    const int from = b.LastMove.From, to = b.LastMove.To;
    const u8 moved = b.Fields[to];
    // A parameter outside 0 to 7 switches the file rule off. With 3, a move from file 3 to file 3
    // is caught, while one from file 3 to file 4 passes.
    if ((b.Heur & SH_KEYLINE) && problem->HeuristicParam1 >= 0 && problem->HeuristicParam1 < 8) {
        const int file = problem->HeuristicParam1;
        if (SquareFile(from) == file && SquareFile(to) == file && (moved & 0x08)) {
            c.PrunedBit = SH_KEYLINE;
            return TSectionOutcome::Prune;
        }
    }
    if ((b.Heur & SH_KEYDIAGONAL) && problem->HeuristicParam2 >= 0) {
        // The two fields of the key diagonal, packed as a move.
        const u16 ends = (u16)problem->HeuristicParam2;
        // The low byte is one end and the high byte the other: 0x3F00 gives fields 0 and 63. An
        // end of 64 or more disables the rule.
        const int a = ends & 0xFF, z = ends >> 8;
        if (a < 64 && z < 64 && IsMoveOnDiagonalThroughField(from, ends) && IsMoveOnDiagonalThroughField(to, ends) && (moved & 0x04)) {
            c.PrunedBit = SH_KEYDIAGONAL;
            return TSectionOutcome::Prune;
        }
    }
    return TSectionOutcome::Continue;
}

TSectionOutcome TestBlackQueenCheckTwice(TSpecialHeuristicsTestContext& c)
{
    const TChessboard& b = c.Board;
    const int from = b.LastMove.From, to = b.LastMove.To;
    if (b.WhiteKingChecker < 0 || b.Fields[to] != BQUEEN) return TSectionOutcome::Continue;
    const TChessboard* g = b.Parent ? b.Parent->Parent : nullptr;
    const TChessboard* gg = g ? g->Parent : nullptr;
    // Two plies back the white king must already have been in check, either a double check or one
    // from the field the queen has just left.
    if (!gg || !(g->WhiteKingChecker == DoubleCheck || (g->WhiteKingChecker >= 0 && g->WhiteKingChecker == from)))
        return TSectionOutcome::Continue;
    const int tf = SquareFile(to);
    // A one-step queen move onto the rim lets the line go on: 49 to 57 passes here, 41 to 57 is
    // tested further.
    if ((to < 9 || tf == 0 || tf == 7 || to > 54) && KingDistance(from, to) < 2) return TSectionOutcome::Continue;
    const int d = KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank);
    // With two white queens, or kings fewer than three steps apart, two checks are not enough:
    // White must also have been in check four plies back.
    if (b.WhiteQueens >= 2 || d < 3) {
        const TChessboard* g3 = gg->Parent;
        if (!g3 || !g3->Parent || g3->WhiteKingChecker < 0) return TSectionOutcome::Continue;
    }
    if (MatchesQueenPawnCornerPattern(b) && !HasBlackQueenGivenRepeatedChecks(b, BlackQueenCheckRun)) return TSectionOutcome::Continue;
    if (CanWhiteWinLastMovedFigure(b)) return TSectionOutcome::Continue;
    u8 attacker = 0;
    if (b.WhiteQueens >= 2 && b.FindWhiteAttackerOfFieldExceptKing(tf, SquareRank(to), &attacker)) return TSectionOutcome::Continue;
    return TSectionOutcome::Prune;
}

// The strict form looks only at the black king's flight squares and needs no capture. Otherwise a
// white unit must just have been taken, and the line survives through an exchange, a mate or a
// black king short of fields.
TSectionOutcome TestLostWhiteFigures(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    const int to = b.LastMove.To;
    const bool strict = (b.PositionFlags & kDontLoseFiguresStrict) != 0;
    if (strict)
        return BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank) ? TSectionOutcome::Prune : TSectionOutcome::Continue;
    if (!b.Parent || !b.PlyStack) return TSectionOutcome::Continue;
    // The parent board still shows what stood on the target field; on this board the capturer
    // covers it.
    const u8 taken = b.Parent->Fields[to];
    if (!IsWhiteFigure(taken)) return TSectionOutcome::Continue;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const bool pawn = taken == WPAWN;
    // Figures only: the line goes on while White has lost none, a queen the choice already saw in danger
    // not counted.
    if (s.DontLoseFiguresPawnMode == 0 && StartFigureCount(b, true) - s.bQueenEndangeredAtChoice - 1 <= WhiteFigureCount(b))
        return TSectionOutcome::Continue;
    // Mode 1 counts every lost pawn, mode 2 only those taken on rank index 5 or higher.
    if (pawn && !(s.DontLoseFiguresPawnMode == 1 || (s.DontLoseFiguresPawnMode == 2 && SquareRank(to) >= 5)))
        return TSectionOutcome::Continue;
    // If a black figure stood here before White's last move, White had just captured it, so
    // Black's capture completes an exchange and is not a loss.
    if (const TChessboard* g = b.Parent->Parent) {
        const u8 before = g->Fields[to];
        if (before >= 0x84 && before <= 0x9F && FigureType(before) >= 4) return TSectionOutcome::Continue;
    }
    if (b.HasWhiteMateInOne()) return TSectionOutcome::Keep;
    int v = -1;
    bool toStep7 = false;
    if (pawn) {
        if (b.WhiteRooks + b.WhiteQueens == 0) {
            toStep7 = true;
        } else {
            if (BlackFigureCount(b) == 0) return TSectionOutcome::Continue;
            v = RunDeepeningSearchWithKeepKingOnTheEdge<11>(b) ? 1 : 0;
            if (v > 0) return TSectionOutcome::Keep;
            toStep7 = true;
        }
    } else {
        const int nb = BlackFigureCount(b);
        if (nb == 1) {
            int field = -1;
            for (int sq = 0; sq < 64 && field < 0; ++sq)
                if (b.Fields[sq] > 0x83 && IsBlackFigure(b.Fields[sq]) && b.Fields[sq] != BKING && b.Fields[sq] != BPAWN) field = sq;
            // A single black figure that White cannot capture makes the deepening below be
            // skipped.
            if (field >= 0 && !CanWhiteCaptureOnField(b, SquareFile(field), SquareRank(field))) toStep7 = true;
        }
        if (!toStep7 && nb <= 1) {
            v = RunDeepeningSearchWithKeepKingOnTheEdge<9>(b) ? 1 : 0;
            if (v > 0) return TSectionOutcome::Keep;
        }
        toStep7 = true;
    }
    (void)toStep7;
    const int minors = b.WhiteBishops + b.WhiteKnights;
    // Without queen or rook, White needs two minor figures or two pawns: a knight with one pawn
    // fails, a knight with two pawns passes.
    const bool enough = WhiteFigureCount(b) >= 1 && !(b.WhiteQueens + b.WhiteRooks == 0 && minors < 2 && b.WhitePawns < 2);
    const auto mark = [&] {
        // The mark is added with OR, so other bits in Promotion survive; Move may be null.
        if (c.Move) c.Move->Promotion |= KeepMark;
        return v > 0 ? TSectionOutcome::Keep : TSectionOutcome::Continue;
    };
    if (!BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank) && enough) return mark();
    // The short search stands last, so it runs only when both cheaper counts hold.
    if (FreeFieldsOfLiftedBlackKing(b) < 2 && WhiteFigureCount(b) > 1 && ProbeWhiteMovesWithShortSearch(b, 255, 0)) return mark();
    return TSectionOutcome::Prune;
}
