// The final material tests of the position test: material that cannot mate within the plies left.
//
// The verdict SHV_PRUNE_MATERIAL is read by the search as a proof ("White cannot mate here in time") and
// may end up as a fact in the register, so it is given only where it is proved: a bare black king, no
// white pawn, and White's figures a lone rook or at most two minor figures of which a mate can only
// happen with the black king on an edge line and the white king at king distance 2 (or no mate at all).
// Where the rules below would prune without such a proof (black men that might block their own king,
// white pawns that might still cover a field), they prune with SHV_PRUNE, which the heuristic passes
// read and no fact rests on.
#include <algorithm>
#include <bit>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/ChessCoreHooks.h"
#include "core/FieldList.h"
#include "search/kingwalks/BlackKingZoneCounts.h"
#include "search/heuristictests/FinalMaterialTests.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/KingZoneProximity.h"
#include "search/quickmates/GlobalRegisterReduction.h"
#include "search/boardfacts/KingZoneGeometry.h"

namespace {

bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

// A white pawn on one of the 8k fields that end with field 55: it may still promote within k moves.
bool IsWhitePawnInReach(const TChessboard& board, int k)
{
    // The squares from `end` up to field 55, as one set.
    const int end = std::max(0, 56 - 8 * k);
    const u64 fields = ((1ull << 56) - 1) & ~((1ull << end) - 1);
    return (SquaresWithCode(board.Fields, WPAWN) & fields) != 0;
}

int BlackFigures(const TChessboard& b) { return b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights; }

// IsBlackFigureNearBlackKing, whose window scan is asked only where Black has a unit besides the king: a bare
// king has none near it.
bool IsBlackUnitNearBlackKing(const TChessboard& b, int radius)
{
    if ((BlackFigureSquares(b.Fields) & ~(1ull << b.BlackKingSquare())) == 0) return false;
    return IsBlackFigureNearBlackKing(b, radius);
}

} // namespace

bool IsMateOutOfReachProved(const TChessboard& board)
{
    const int plies = board.PliesLeft;
    if (plies == 0) return false;
    if (BlackFigures(board) != 0 || board.BlackPawns != 0 || board.WhitePawns != 0 || board.WhiteQueens != 0) return false;
    const int whiteMoves = (plies + 1) / 2;  // the last of them mates
    const int blackMoves = plies / 2;        // Black's moves before White's last one
    const int e = board.BlackKingEdgeDistance();
    const int d = KingDistance(board.WhiteKingFile, board.WhiteKingRank, board.BlackKingFile, board.BlackKingRank);
    const int minors = board.WhiteBishops + board.WhiteKnights;
    if (board.WhiteRooks == 0 && minors <= 1) return true;  // a lone minor figure (or none) never mates a bare king
    // Every mate of a bare king by a rook, or by two minor figures, has the black king on an edge line and the
    // white king at king distance 2. The black king moves at most one line per move; the white king closes in
    // by one field per move, and the black king by one more.
    const bool rookAlone = board.WhiteRooks == 1 && minors == 0;
    const bool twoMinors = board.WhiteRooks == 0 && minors == 2;
    if (!rookAlone && !twoMinors) return false;
    if (e > blackMoves) return true;
    // The rook's finer bound: the black king's way to the edge and the white king's way to it together.
    // It holds on every placement of the three men (it can only apply with at most ten White moves left).
    if (rookAlone && d + 2 * (e - 1) > whiteMoves) return true;
    // A minor figure's mating move is its own (the white king never gives check); a rook's may be a king move
    // that uncovers the rook.
    const int kingMoves = rookAlone ? whiteMoves : whiteMoves - 1;
    return d - kingMoves - blackMoves > 2;
}

TSpecialHeuristicsVerdict TestFinalMaterial(TSpecialHeuristicsTestContext& c, i32& reason)
{
    TChessboard& b = c.Board;
    const int plies = b.PliesLeft;
    // T0 (no plies left), and the material no rule looks at.
    if (IsKeptByFinalMaterialAtOnce(b)) return SHV_KEEP;
    const int k = (plies + 1) / 2;
    const int e = b.BlackKingEdgeDistance();
    const int d = KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank);
    // The rules run with and without special heuristics. With them, a rule prunes as heuristics do (SHV_PRUNE),
    // and with the proof as a fact (SHV_PRUNE_MATERIAL). Without them the pass is exact: a rule prunes only
    // where the proof holds, since an unproved prune there could cut a mate in the pass that has the last word
    // (the exactness rules); where the proof fails the position is kept. The proof is looked for only where a
    // rule prunes.
    const bool exact = b.Heur == 0;
    const auto material = [&](i32 code) {
        if (IsMateOutOfReachProved(b)) {
            reason = code;
            return SHV_PRUNE_MATERIAL;
        }
        if (exact) return SHV_KEEP;
        reason = code;
        return SHV_PRUNE;
    };
    const auto heuristic = [&](i32 code) {
        // Without heuristics a rule of the heuristic kind prunes only where the proof holds, and then with the
        // proof's verdict: a heuristic verdict in the pass without heuristics would read as an unproved cut
        // there, and the pass that has the last word would no longer be exact.
        if (exact) return material(code);
        reason = code;
        return SHV_PRUNE;
    };
    // Scanned only where a rule reads it, and once.
    i8 inReach = -1;
    const auto pawnInReach = [&] {
        if (inReach < 0) inReach = IsWhitePawnInReach(b, k) ? 1 : 0;
        return inReach == 1;
    };
    const int minors = b.WhiteBishops + b.WhiteKnights;

    bool toT3 = false;
    // T1: at most a rook.
    if (b.WhiteRooks <= 1 && b.WhiteQueens == 0 && minors == 0) {
        if (!pawnInReach()) {
            if (d + 2 * (e - 1) <= k || IsBlackUnitNearBlackKing(b, plies / 2 + 1) || CountWhitePawnsWithinRadiusOfBlackKing(b, k + 1) > 1)
                toT3 = true;
            else
                return material(-2);
        }
    }
    // T2: no rook, no queen.
    if (!toT3 && b.WhiteRooks == 0 && b.WhiteQueens == 0) {
        if (minors == 1 && plies >= 2) {
            bool toT2a = false;
            if (b.WhitePawns != 0 && !CoreHook::AreWhitePawnsTooSlowToPromote(b)) {
                // on to T2b
            } else if (b.BlackPawns != 0 && CountBlackPawnsWithinRadiusOfBlackKing(b, plies / 2) != 0) {
                toT2a = true;
            } else {
                // With the figure fields tracked, or no black officer next to the king, the lone figure is
                // given up. Black figures may still block their own king, so only the proof gives the
                // verdict 2; without it the prune is a heuristic's.
                if (b.FigureFieldsValid || CountBlackOfficersNextToBlackKing(b) == 0) return material(-3);
                toT2a = true;
            }
            // The free fields are counted only where one of the two rules reads them: off the edge, or with a
            // black officer and the king off the corners.
            if (toT2a && (e != 0 || (BlackFigures(b) != 0 && !IsCorner(b.BlackKingFile, b.BlackKingRank)))) {
                const int free = FreeFieldsOfLiftedBlackKing(b);
                if (e != 0 && free > 4) return heuristic(-4);
                // The two plain tests before the scan of the black officers, which changes nothing.
                TFieldList<23> scratch{};
                if (BlackFigures(b) != 0 && free > 2 && !IsCorner(b.BlackKingFile, b.BlackKingRank) &&
                    !AreBlackOfficersBlockedIn(b, scratch))
                    return heuristic(-5);
            }
        }
        // T2b
        bool toT2d = b.WhiteBishops > 2 || b.WhiteKnights > 1;
        if (!toT2d) {
            if (e < k || inReach == 1 || IsBlackUnitNearBlackKing(b, plies / 2 + 1) ||
                CountWhitePawnsWithinRadiusOfBlackKing(b, k + 1) != 0 || pawnInReach())
                toT2d = true;
            else
                return material(-6);
        }
        // T2d: two knights, no bishop.
        if (b.WhiteKnights == 2 && b.WhiteBishops == 0) {
            if (d > k + 1 && !pawnInReach() && CountWhitePawnsWithinRadiusOfBlackKing(b, k + 1) == 0 &&
                CountBlackFiguresAroundBlackKing(b) + b.CountBlackPawnsNearBlackKing() <= 1)
                return material(-9);
        }
    }
    // T3: no pawn, no rook.
    if (b.WhitePawns != 0 || b.WhiteRooks != 0) return SHV_KEEP;
    if (b.WhiteQueens == 0) {
        if (b.WhiteKnights == 1 && b.WhiteBishops == 1 && e >= 1 && d + e > k && CountBlackFiguresNextToBlackKing(b) <= 1)
            return heuristic(-10);
        if (b.WhiteBishops == 2 && b.WhiteKnights == 0 && b.BlackPawns <= 1 && e >= k) return heuristic(-11);
        if (minors == 2 && b.BlackRooks != 0 && e != 0 && b.BlackPawns <= 1 && CountBlackFiguresNextToBlackKing(b) == 0 &&
            IsBlackRookSafeFromWhiteMinors(b))
            return heuristic(-12);
        return SHV_KEEP;
    }
    // T4: a lone queen against a black queen that cannot be won.
    if (b.WhiteQueens != 1 || minors != 0 || b.BlackQueens == 0 || d < 4) return SHV_KEEP;
    // The black queen on the lowest square, as a walk up the board meets it first.
    const u64 queens = SquaresWithCode(b.Fields, BQUEEN);
    if (!queens) return SHV_KEEP;
    const int queen = std::countr_zero(queens);
    const int qf = SquareFile(queen), qr = SquareRank(queen);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    // The free fields are counted past the queen's line to the king, which keeps the position without them.
    if (KingDistance(qf, qr, kf, kr) <= 1) {
        if (FreeFieldsOfLiftedBlackKing(b) <= 2) return SHV_KEEP;
    } else {
        if (AreOnOneLine(qf, qr, kf, kr) || FreeFieldsOfLiftedBlackKing(b) < 4) return SHV_KEEP;
    }
    if (!HasBlackQueenNoSafeSquare(b, queen) && !IsFieldAttackedByWhite(b, qf, qr)) return heuristic(-13);
    return SHV_KEEP;
}
