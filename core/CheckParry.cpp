// Whether Black has a legal reply to a check: the second half of every mate test.
//
// No moves are generated: one parry is looked for in a fixed order (king step, capture of the
// checker, interposition, en passant of a checking pawn) and the first found ends the test.
#include <bit>

#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/Chessboard.h"
#include "core/MoveWriter.h"

namespace {

// A black figure on an edge square can be pinned only along that edge, and only when the king
// shares that edge line with it.
bool CannotBePinnedOnEdge(const TChessboard& b, int f, int r)
{
    if (!IsEdgeSquare(f, r)) return false;
    if (b.BlackKingEdgeDistance() != 0) return true;
    const bool sharesFile = (f == 0 || f == 7) && f == b.BlackKingFile;
    const bool sharesRank = (r == 0 || r == 7) && r == b.BlackKingRank;
    return !sharesFile && !sharesRank;
}

} // namespace

bool TChessboard::CanBlackParryCheck()
{
    const int kf = BlackKingFile, kr = BlackKingRank;
    const int king = MakeSquare(kf, kr);
    const int checker = BlackKingChecker;

    // King steps. Against a slider the king is looked through, or the square behind it on the checking
    // line would look safe.
    const bool lift = checker == DoubleCheck || (checker >= 0 && (Fields[checker] & 0x0C) != 0);
    bool flight = false;
    if (IsOnBoard(kf, kr)) {
        // The squares the white king, pawns and knights cover are taken whatever the sliders do: only the
        // others are asked about the sliders, with the king's square counted empty when it is looked through.
        u64 occupied = OccupiedSquares(Fields);
        if (lift) occupied &= ~(1ull << king);
        u64 open = StepTargets.King[king] & ~BlackFigureSquares(Fields) & ~AttackScan::WhiteKingPawnKnightAttacks(*this);
        for (; open; open &= open - 1)
            if (!AttackScan::IsAttackedByWhiteSlider(*this, std::countr_zero(open), occupied)) {
                flight = true;
                break;
            }
    } else {
        if (lift) Fields[king] = EMPTY;
        for (const auto& s : MoveWriter::KingSteps) {
            const int x = kf + s[0], y = kr + s[1];
            if (!IsOnBoard(x, y) || IsBlackFigure(Fields[MakeSquare(x, y)])) continue;
            if (!IsFieldAttackedByWhite(*this, x, y)) {
                flight = true;
                break;
            }
        }
        if (lift) Fields[king] = BKING;
    }
    if (flight) return true;
    if (checker == DoubleCheck || checker < 0) return false;

    // Capture of the checking figure by a black figure other than the king.
    const int cf = SquareFile(checker), cr = SquareRank(checker);
    u8 pairs[64];
    u8 count = 0;
    LocateBlackAttackersOfField(cf, cr, pairs, &count);
    for (int i = 0; i < count; ++i) {
        const int af = pairs[2 * i], ar = pairs[2 * i + 1];
        if (!AreOnOneLine(af, ar, kf, kr)) return true;
        if (CannotBePinnedOnEdge(*this, af, ar)) return true;
        if ((af - cf) * (ar - kr) == (ar - cr) * (af - kf)) return true;
        if (!IsPinnedToBlackKing(af, ar)) return true;
    }

    // Interposition on the squares between king and a sliding checker, from the king outwards.
    const int df = cf - kf, dr = cr - kr;
    const bool diagonal = df != 0 && AbsInt(df) == AbsInt(dr);
    const bool straightFar = (df == 0 || dr == 0) && (AbsInt(df) >= 2 || AbsInt(dr) >= 2);
    if (diagonal || straightFar) {
        const int sf = Sign(df), sr = Sign(dr);
        for (int x = kf + sf, y = kr + sr; x != cf || y != cr; x += sf, y += sr) {
            u8 found[2];
            if (FindBlackFigureMovingToField(x, y, found)) return true;
        }
    }

    // En passant of a white pawn that checks right after its double step.
    if (cr == 3 && Fields[checker] == WPAWN && LastMove.From == checker - 16 && LastMove.To == checker) {
        for (int side : {-1, 1}) {
            const int pf = cf + side;
            // A pawn with the blocked mark (0xA2) counts: it may capture, only not advance. Read as code 0x82
            // alone, a check that Black parries by this capture (which the move maker accepts) would be a mate.
            if (pf < 0 || pf > 7 || !IsBlackPawnCode(Fields[MakeSquare(pf, 3)])) continue;
            if (!AreOnOneLine(pf, 3, kf, kr)) return true;
            if (CannotBePinnedOnEdge(*this, pf, 3)) return true;
            if (!IsPinnedToBlackKing(pf, 3)) return true;
        }
    }
    return false;
}
